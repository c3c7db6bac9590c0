/*
 * Compares Perlin with ReferenceNoise, a double-precision build that draws its tables from the
 * same rand() sequence, and then checks properties of the noise itself. The reference turns each
 * coordinate into lattice indices and offsets through Axis, looks up gradients through the
 * permutation and blends them with Fade. The fixture runs Perlin::Init before each test and
 * supplies coordinates on a grid that single precision holds exactly. Further tests cover zeros at
 * lattice points, the period of 256, the octave sums of Turbulence and coordinates too large for
 * the lattice.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

#include "EngineCore/LowLevel/Core/Math/Perlin.h"

using namespace Velmora::EngineCore;

namespace {

// Independent double-precision build of the noise from its definition: srand(0), 4096 gradients
// drawn as ((rand() % 8192) - 4096) / 4096, the permutation shuffled with rand() % 4096, 8-bit
// lattice indices, coordinates offset by 4096 and truncated toward zero.
class ReferenceNoise {
public:
    // The order of the rand() calls decides every table: for each i one value for g1, two for g2
    // and three for g3, and only after all gradients the shuffle. Moving or adding a draw changes
    // everything that follows it.
    ReferenceNoise() : p(8194), g1(8194), g2(8194 * 2), g3(8194 * 3) {
        std::srand(0);
        // rand() % 8192 gives 0 to 8191, so the result runs from -1 to 4095 / 4096, just short of
        // 1.
        auto draw = [] { return static_cast<double>((std::rand() % 8192) - 4096) / 4096; };
        for (int i = 0; i < 4096; ++i) {
            p[i] = i;
            g1[i] = draw();
            // A braced list is evaluated from left to right, which fixes which draw becomes x and
            // which becomes y; function arguments would not promise that order.
            double v2[2] = {draw(), draw()};
            // The smallest nonzero component is 1 / 4096, whose square is about 6e-8, so the 1e-10
            // threshold catches only the zero vector. That vector gives exactly 1e-10 here, fails
            // the strict comparison and stays a zero gradient.
            const double l2 = v2[0] * v2[0] + v2[1] * v2[1] + 1e-10;
            for (int k = 0; k < 2; ++k) g2[2 * i + k] = l2 > 1e-10 ? v2[k] / std::sqrt(l2) : 0;
            double v3[3] = {draw(), draw(), draw()};
            const double l3 = v3[0] * v3[0] + v3[1] * v3[1] + v3[2] * v3[2];
            for (int k = 0; k < 3; ++k) g3[3 * i + k] = l3 > 1e-10 ? v3[k] / std::sqrt(l3) : 0;
        }
        for (int i = 0; i < 4096; ++i) std::swap(p[i], p[std::rand() % 4096]);
        // Repeats the tables behind themselves so that sums of a permutation value and a lattice
        // index need no wrapping: the largest is 4095 + 255 = 4350. The last two rounds read
        // entries 4096 and 4097, which the first two rounds have already written.
        for (int i = 0; i < 4098; ++i) {
            p[4096 + i] = p[i];
            g1[4096 + i] = g1[i];
            for (int k = 0; k < 2; ++k) g2[2 * (4096 + i) + k] = g2[2 * i + k];
            for (int k = 0; k < 3; ++k) g3[3 * (4096 + i) + k] = g3[3 * i + k];
        }
    }

    // Each end of the cell contributes its gradient times the signed offset from that end. On a
    // lattice point r0 and the fade weight are both 0, so the result is 0.
    double Noise(double x) const {
        const Axis a(x);
        return Blend(Fade(a.r0), a.r0 * g1[p[a.b0]], a.r1 * g1[p[a.b1]]);
    }

    double Noise(double x, double y) const {
        const Axis ax(x), ay(y);
        // Hashes a corner by chaining the permutation, first with x and then with y, and returns
        // the dot product of its gradient and the offset from that corner.
        auto at = [&](int bx, int by, double rx, double ry) {
            const double* g = &g2[2 * p[p[bx] + by]];
            return g[0] * rx + g[1] * ry;
        };
        const double sx = Fade(ax.r0);
        const double a = Blend(sx, at(ax.b0, ay.b0, ax.r0, ay.r0), at(ax.b1, ay.b0, ax.r1, ay.r0));
        const double b = Blend(sx, at(ax.b0, ay.b1, ax.r0, ay.r1), at(ax.b1, ay.b1, ax.r1, ay.r1));
        return Blend(Fade(ay.r0), a, b);
    }

    double Noise(double x, double y, double z) const {
        const Axis ax(x), ay(y), az(z);
        auto at = [&](int bx, int by, int bz, double rx, double ry, double rz) {
            const double* g = &g3[3 * (p[p[bx] + by] + bz)];
            return g[0] * rx + g[1] * ry + g[2] * rz;
        };
        // Blends the four corners of one z plane along x and then y; the caller blends the two
        // planes along z.
        auto face = [&](int bz, double rz) {
            const double sx = Fade(ax.r0);
            const double a = Blend(sx, at(ax.b0, ay.b0, bz, ax.r0, ay.r0, rz), at(ax.b1, ay.b0, bz, ax.r1, ay.r0, rz));
            const double b = Blend(sx, at(ax.b0, ay.b1, bz, ax.r0, ay.r1, rz), at(ax.b1, ay.b1, bz, ax.r1, ay.r1, rz));
            return Blend(Fade(ay.r0), a, b);
        };
        return Blend(Fade(az.r0), face(az.b0, az.r0), face(az.b1, az.r1));
    }

private:
    struct Axis {
        // For c = 2.25, t is 4098.25 and i is 4098, giving b0 = 2, b1 = 3, r0 = 0.25 and r1 =
        // -0.75. For c = -4096.5, t is -0.5 and the cast yields 0, so r0 becomes -0.5 instead of
        // lying in [0, 1).
        explicit Axis(double c) {
            const double t = c + 4096;
            const int i = static_cast<int>(t);
            b0 = i & 0xFF;
            b1 = (i + 1) & 0xFF;
            r0 = t - i;
            r1 = r0 - 1;
        }
        int b0, b1;
        double r0, r1;
    };
    // Smooth weight with zero slope at both ends: 0 stays 0, 0.5 stays 0.5, and 0.25 becomes
    // 0.15625.
    static double Fade(double r) { return r * r * (3 - 2 * r); }
    static double Blend(double w, double a, double b) { return a * (1 - w) + b * w; }

    std::vector<int> p;
    std::vector<double> g1, g2, g3;
};

class PerlinTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(Perlin::Init()); }

    // Coordinates on a 1/64 grid, so that c + 4096 is exact in single precision.
    float Coordinate(float low, float high) {
        // Coordinates in these tests stay below 2^14 in size even after 4096 is added, and the
        // fraction takes 6 bits. That makes 20 bits, within the 24 a float holds. For example,
        // 1.23 becomes 79 / 64 = 1.234375.
        return std::round(std::uniform_real_distribution<float>(low, high)(random) * 64) / 64;
    }

    // A fixed seed repeats the same coordinates on each run, and every test starts the sequence
    // afresh because it gets its own fixture object.
    std::mt19937 random{77};
};

TEST_F(PerlinTest, MatchesTheSeededConstruction) {
    const ReferenceNoise reference;
    // Runs again after the reference has consumed values from the shared rand() sequence; the
    // tables must match regardless of the generator's state.
    ASSERT_TRUE(Perlin::Init());
    for (int round = 0; round < 2000; ++round) {
        // Includes coordinates below -4096, where the lattice index is truncated toward zero.
        const float x = Coordinate(-4400, 4400), y = Coordinate(-4400, 4400), z = Coordinate(-4400, 4400);
        ASSERT_NEAR(Perlin::Noise(x), reference.Noise(x), 1e-5) << x;
        ASSERT_NEAR(Perlin::Noise(x, y), reference.Noise(x, y), 1e-5) << x << "," << y;
        ASSERT_NEAR(Perlin::Noise(x, y, z), reference.Noise(x, y, z), 1e-5) << x << "," << y << "," << z;
    }
    EXPECT_NEAR(Perlin::Noise(-4096.5f), reference.Noise(-4096.5), 1e-6);
    // -4096.5 truncates to cell 0 with offset -0.5, while 256 further on the cell is 255 with
    // offset 0.5. The period therefore does not extend below -4096.
    EXPECT_NE(Perlin::Noise(-4096.5f), Perlin::Noise(-4096.5f + 256));
}

TEST_F(PerlinTest, ZeroAtLatticePoints) {
    for (float c : {3.0f, 0.0f, -1.0f, 255.0f, 1000.0f, -5000.0f}) {
        EXPECT_EQ(Perlin::Noise(c), 0.0f) << c;
        EXPECT_EQ(Perlin::Noise(c, 7.0f), 0.0f) << c;
        EXPECT_EQ(Perlin::Noise(c, 2.0f, 5.0f), 0.0f) << c;
        EXPECT_EQ(Perlin::Noise(1.0f, c, 5.0f), 0.0f) << c;
        EXPECT_EQ(Perlin::Noise(1.0f, 2.0f, c), 0.0f) << c;
    }
    // Halfway between lattice points the noise is generally not zero.
    int nonZero = 0;
    // Adds 1 for each nonzero sample; the threshold below leaves room for a few values that happen
    // to be zero.
    for (int i = 0; i < 64; ++i) nonZero += Perlin::Noise(i + 0.5f, 0.25f, 0.75f) != 0.0f;
    EXPECT_GT(nonZero, 48);
}

TEST_F(PerlinTest, RepeatsEvery256UnitsAlongEachAxis) {
    for (int round = 0; round < 500; ++round) {
        // The lower bound keeps c + 4096 from going negative, where truncation would break the
        // period. A shift by 256 then changes only index bits that the 0xFF mask drops, so the
        // results are compared exactly.
        const float x = Coordinate(-4096, 3500), y = Coordinate(-4096, 3500), z = Coordinate(-4096, 3500);
        ASSERT_EQ(Perlin::Noise(x + 256), Perlin::Noise(x)) << x;
        ASSERT_EQ(Perlin::Noise(x + 512, y), Perlin::Noise(x, y));
        ASSERT_EQ(Perlin::Noise(x, y + 256), Perlin::Noise(x, y));
        ASSERT_EQ(Perlin::Noise(x + 256, y, z), Perlin::Noise(x, y, z));
        ASSERT_EQ(Perlin::Noise(x, y + 256, z), Perlin::Noise(x, y, z));
        ASSERT_EQ(Perlin::Noise(x, y, z + 256), Perlin::Noise(x, y, z));
    }
}

TEST_F(PerlinTest, TurbulenceSumsOctavesDownToFrequencyOne) {
    const float x = 10.3f, y = -3.7f, z = 0.61f;
    float one = 0, two = 0, three = 0;
    // Octaves are added from the highest frequency down, because float sums depend on their order
    // and the results are compared with EXPECT_EQ.
    for (float f : {8.0f, 4.0f, 2.0f, 1.0f}) {
        one += Perlin::Noise(f * x) / f;
        two += Perlin::Noise(f * x, f * y) / f;
        three += Perlin::Noise(f * x, f * y, f * z) / f;
    }
    EXPECT_EQ(Perlin::Turbulence(x, 8), one);
    EXPECT_EQ(Perlin::Turbulence(x, y, 8), two);
    EXPECT_EQ(Perlin::Turbulence(x, y, z, 8), three);
    // 8.5 halves to 4.25, 2.125, 1.0625 and stops before 0.53125; 0.5 takes only the first octave.
    float uneven = 0;
    for (float f : {8.5f, 4.25f, 2.125f, 1.0625f}) uneven += Perlin::Noise(f * x, f * y) / f;
    EXPECT_EQ(Perlin::Turbulence(x, y, 8.5f), uneven);
    // The first octave is taken even though its frequency is below 1, and dividing by 0.5 doubles
    // it.
    EXPECT_EQ(Perlin::Turbulence(x, 0.5f), Perlin::Noise(0.5f * x) / 0.5f);
    EXPECT_EQ(Perlin::Turbulence(x, y, 0.5f), Perlin::Noise(0.5f * x, 0.5f * y) / 0.5f);
    EXPECT_EQ(Perlin::Turbulence(x, y, z, 0.5f), Perlin::Noise(0.5f * x, 0.5f * y, 0.5f * z) / 0.5f);
}

TEST_F(PerlinTest, CoordinatesBeyondTheLatticeRangeStayFinite) {
    // These values do not fit an int, and casting them would be undefined in C++. Only finiteness
    // is required, and the reference, which does cast, is left out.
    for (float c : {1e20f, -1e20f, INFINITY, NAN}) {
        EXPECT_TRUE(std::isfinite(Perlin::Noise(c))) << c;
        EXPECT_TRUE(std::isfinite(Perlin::Noise(c, 0.5f))) << c;
        EXPECT_TRUE(std::isfinite(Perlin::Noise(0.5f, 0.25f, c))) << c;
    }
    // An infinite frequency ends after one octave instead of halving forever.
    EXPECT_TRUE(std::isfinite(Perlin::Turbulence(0.3f, 0.7f, INFINITY)));
}

}  // namespace
