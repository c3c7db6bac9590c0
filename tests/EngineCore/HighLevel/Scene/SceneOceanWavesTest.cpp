// The ocean's waves: heights and normal map against FFTW's transforms of the same spectrum, the
// frame's update of the grid (fade, normals, colours, frozen and flat oceans, cameras far away or
// lost), the height and normal queries, and the rebuild when the device's drawing path changes.
#include <fftw3.h>

#include <chrono>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <limits>
#include <thread>

#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/HighLevel/Scene/SceneOceanUpdater.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/Math/IFFTransform.h"
#include "tests/support/OceanTestSupport.h"
#include "tests/support/SceneTestFixture.h"

using namespace Velmora::EngineCore;
using Velmora::Test::OceanPositions;
using Velmora::Test::OceanVertices;
using Velmora::Test::SetDevicePrograms;

namespace {

typedef std::complex<double> Complex;
const double kPi = 3.14159265358979323846;

// The ocean's spectrum rebuilt here from the same rand() sequence: h0 and the dispersion.
struct Spectrum {
    // The grid has n rows and n columns and is stored row by row, so cell (r, c) sits at r * n + c
    // in both vectors.
    u32 n;
    std::vector<Complex> h0;
    std::vector<double> omega;

    // The caller seeds rand() with the ocean's seed right before this. Each cell takes two
    // Gaussian draws, row by row, even where its amplitude ends up 0, or the later cells would get
    // other numbers than the ocean's.
    Spectrum(u32 size, double tiling, double windX, double windZ) : n(size), h0(size * size), omega(size * size) {
        // For the wind (6, 3), w * w is 45 and the length l is 45 / 9.81, about 4.59.
        const double w = std::sqrt(windX * windX + windZ * windZ), l = w * w / 9.81;
        for (u32 r = 0; r < n; ++r) {
            for (u32 c = 0; c < n; ++c) {
                // Wave number 0 lies at row and column n / 2. With n = 32 and a tiling of 20 the
                // step is about 0.314, and kx runs from -5.03 at row 0 to 4.71 at row 31.
                const double kx = (double(r) - n * 0.5) * 2 * kPi / tiling,
                             kz = (double(c) - n * 0.5) * 2 * kPi / tiling;
                const double k = std::sqrt(kx * kx + kz * kz);
                double p = 0;
                // This keeps the centre cell, where k is 0, out of the divisions below. With a
                // tiling of 20 the next smallest k is 0.314, so only the centre is dropped.
                if (k >= 0.1) {
                    const double align = -(kx * windX + kz * windZ) / (w * k);
                    p = 0.5 * std::exp(-1 / ((k * l) * (k * l))) / (k * k * k * k) * align * align;
                }
                // Two declarators are evaluated in order, so g1 surely comes first. As arguments
                // of one call their order would be unspecified, and real and imaginary parts could
                // swap.
                const double g1 = Gaussian(), g2 = Gaussian();
                h0[r * n + c] = Complex(g1 * std::sqrt(p), g2 * std::sqrt(p));
                omega[r * n + c] = std::sqrt(9.81 * k);
            }
        }
    }
    // The polar method over rand(), drawn as the ocean draws it.
    static double Gaussian() {
        for (;;) {
            // Float arithmetic is part of the match: an attempt accepted here but rejected by the
            // ocean would shift every later draw, since each attempt uses up two rand() values.
            const float u = float(std::rand()) / 2147483648.0f * 2.0f - 1.0f;
            const float v = float(std::rand()) / 2147483648.0f * 2.0f - 1.0f;
            const float s = u * u + v * v;
            // A sum of 0 must be rejected too, because it would reach log(0) and a division by
            // zero.
            if (s < 1.0f && s > 0.0f) return u * std::sqrt(-2.0 * std::log(double(s)) / s);
        }
    }
    // h0(k) e^(i w t) + conj(h0(-k)) e^(-i w t).
    std::vector<Complex> At(double t) const {
        std::vector<Complex> h(n * n);
        for (u32 i = 0; i < n * n; ++i) {
            const Complex e = std::polar(1.0, omega[i] * t);
            // The partner index mirrors both row and column: with n = 32, cell 0 pairs with 1023,
            // and cell (r, c) with (31 - r, 31 - c).
            h[i] = h0[i] * e + std::conj(h0[n * n - 1 - i]) * std::conj(e);
        }
        return h;
    }
    // FFTW's backward (e^+i) transform, its real part with the checkerboard sign: -(-1)^(row+column).
    std::vector<double> Inverse(const std::vector<Complex>& grid) const {
        std::vector<Complex> out(n * n);
        // The const_cast holds because FFTW_ESTIMATE plans without touching the arrays and an
        // out-of-place complex transform keeps its input. FFTW applies no 1 / (n * n) factor, so
        // the result is the plain sum.
        fftw_plan plan =
            fftw_plan_dft_2d(int(n), int(n), reinterpret_cast<fftw_complex*>(const_cast<Complex*>(grid.data())),
                             reinterpret_cast<fftw_complex*>(out.data()), FFTW_BACKWARD, FFTW_ESTIMATE);
        fftw_execute(plan);
        fftw_destroy_plan(plan);
        std::vector<double> real(n * n);
        // The alternating sign comes from the centred spectrum: moving wave number 0 from index 0
        // to n / 2 multiplies the output by (-1)^(r + c). Even sums get -1 here and odd ones +1.
        for (u32 r = 0; r < n; ++r)
            for (u32 c = 0; c < n; ++c) real[r * n + c] = ((r + c) & 1 ? 1.0 : -1.0) * out[r * n + c].real();
        return real;
    }
};

// An empty vector gives 0. fmax passes over a NaN, so a NaN in the values does not show in the
// result.
double MaxMagnitude(const std::vector<double>& values) {
    double m = 0;
    for (double v : values) m = std::fmax(m, std::fabs(v));
    return m;
}

class SceneOceanWavesTest : public SceneTestFixture {
protected:
    void SetUp() override {
        SceneTestFixture::SetUp();
        // The tests below repeat this position as their eye point. It is less than two units from
        // the origin in x and z, so the grid stays anchored at 0 until a test moves the camera.
        pCamera = AddObjectAt(Object::kTypeCamera, Vector3(0.3f, 4.0f, 0.7f));
        pScene->SetActiveCamera(pCamera);
    }
    // This also runs after a failed ASSERT has left a test early, so the programs a test turned on
    // do not stay on for the next one.
    void TearDown() override {
        SetDevicePrograms(false);
        SceneTestFixture::TearDown();
    }
    // Call this after a frame and before reading heights or vertices, since the updater's thread
    // may still be working on the step. It returns at once if no step is pending.
    void WaitForStep() const {
        while (pScene->IsOceanBusy()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    Object* pCamera = nullptr;
};

TEST_F(SceneOceanWavesTest, HeightsEqualFFTWOfTheSameSpectrum) {
    const u32 n = 32;
    pScene->vOceanWind = Vector2(6.0f, 3.0f);
    // The same seed is set twice, once for the ocean and once for the reference. Both must draw
    // from the start of the sequence, so nothing else may call rand() in between.
    std::srand(1234);
    ASSERT_TRUE(pScene->CreateOcean(n, 1.0f, 20.0f));
    std::srand(1234);
    const Spectrum spectrum(n, 20.0, 6.0, 3.0);

    // The maximum is carried from call to call, as the ocean's scale is. An ASSERT that fails in
    // here leaves only the lambda, not the test.
    auto compare = [&](double t, double& maximum) {
        const std::vector<double> raw = spectrum.Inverse(spectrum.At(t));
        maximum = std::fmax(maximum, MaxMagnitude(raw));
        // Without this an all-zero spectrum would agree with an all-zero ocean and the comparison
        // would prove nothing.
        ASSERT_GT(maximum, 1e-3);
        const double m = maximum + 1e-6;
        const IFFTransform* heights = pScene->GetOceanHeightTransform();
        for (u32 r = 0; r < n; ++r)
            for (u32 c = 0; c < n; ++c) {
                // Heights from -m to m are mapped to 0 to 1, with still water at 0.5: for m = 2 a
                // raw height of 1 becomes 3 / 4.
                const double expected = std::fmin(1.0, std::fmax(0.0, (raw[r * n + c] + m) / (2 * m)));
                ASSERT_NEAR(heights->GetValue(s32(r), s32(c)), expected, 2e-3) << r << "," << c;
            }
    };
    double maximum = 0;
    // At creation the wave time is pi / 4.
    compare(kPi / 4, maximum);
    // A frame hands the step at the advanced wave time to the updater; the scale only grows.
    pScene->UpdateOcean(1.5f);
    // The time advances within UpdateOcean itself, by the frame time multiplied by the frequency
    // 0.2: 0.785 + 0.3 = 1.085. The heights for it are there only after the wait.
    EXPECT_FLOAT_EQ(pScene->GetOceanWaveTime(), float(kPi / 4) + 1.5f * 0.2f);
    WaitForStep();
    compare(double(pScene->GetOceanWaveTime()), maximum);
}

TEST_F(SceneOceanWavesTest, NormalMapTexelsAndLevelsMatchTheSlopes) {
    const u32 n = 16;
    // The programs go on before creation because the grid is built for the drawing path in force;
    // a later change makes the next update rebuild it.
    SetDevicePrograms(true);
    pScene->vOceanWind = Vector2(6.0f, 3.0f);
    std::srand(99);
    ASSERT_TRUE(pScene->CreateOcean(n, 1.0f, 12.0f));
    std::srand(99);
    const Spectrum spectrum(n, 12.0, 6.0, 3.0);
    const u8* pixels = pScene->GetOceanNormalMapPixels();
    ASSERT_NE(pixels, nullptr);

    const std::vector<Complex> h = spectrum.At(kPi / 4);
    std::vector<Complex> slopeX(n * n), slopeZ(n * n);
    for (u32 i = 0; i < n; ++i)
        for (u32 j = 0; j < n; ++j) {
            // These wave numbers are per texel: they divide by n = 16 and not by the tiling of 12.
            // The unsigned i is converted to double before the subtraction, so it cannot wrap
            // below 0.
            const double ki = (i - n * 0.5) * 2 * kPi / n, kj = (j - n * 0.5) * 2 * kPi / n;
            slopeX[i * n + j] = std::conj(h[i * n + j]) * ki;
            slopeZ[i * n + j] = std::conj(h[i * n + j]) * kj;
        }
    const std::vector<double> d = spectrum.Inverse(slopeX), e = spectrum.Inverse(slopeZ);
    // Slopes near 0 would make every texel about (128, 128, 255), and the comparison would hardly
    // test anything.
    ASSERT_GT(MaxMagnitude(d), 0.1);
    for (u32 t = 0; t < n * n; ++t) {
        const double g = 1 / std::sqrt(e[t] * e[t] + d[t] * d[t] + 1);
        // Red holds the slope along columns, green the slope along rows and blue the upward part.
        // For e = 1 and d = 0, g is 0.707 and the texel is (217, 128, 217).
        const int expected[3] = {int(e[t] * g * 127 + 128), int(d[t] * g * 127 + 128), int(g * 127 + 128)};
        for (int k = 0; k < 3; ++k) ASSERT_NEAR(pixels[t * 4 + k], expected[k] & 0xFF, 2) << t << "/" << k;
    }
    // Each level halves the one before with a 2 x 2 average, down to one texel.
    const u8* level = pixels;
    // The levels lie one behind the other with four bytes a texel. For n = 16 they take 1024, 256,
    // 64, 16 and 4 bytes, and the loop compares four pairs.
    for (u32 size = n; size > 1; size /= 2) {
        const u8* next = level + size * size * 4;
        const u32 half = size / 2;
        for (u32 y = 0; y < half; ++y)
            for (u32 x = 0; x < half; ++x)
                for (u32 k = 0; k < 3; ++k) {
                    auto at = [&](u32 yy, u32 xx) { return int(level[(yy * size + xx) * 4 + k]); };
                    const double mean =
                        (at(2 * y, 2 * x) + at(2 * y, 2 * x + 1) + at(2 * y + 1, 2 * x) + at(2 * y + 1, 2 * x + 1)) /
                        4.0;
                    // The mean is taken from the stored level, not from the expected texels, so
                    // rounding does not add up from level to level. The tolerance of 1 admits both
                    // truncation and rounding.
                    ASSERT_NEAR(next[(y * half + x) * 4 + k], mean, 1.0) << size << ":" << x << "," << y;
                }
        level = next;
    }
    ASSERT_NE(pScene->GetOceanNormalMap(), nullptr);
}

TEST_F(SceneOceanWavesTest, FrameWritesFadedHeightsAndQueriesReadThem) {
    const u32 n = 32;
    pScene->vOceanWind = Vector2(6.0f, 3.0f);
    // This is the mean sea level. Vertices store their height relative to it, and the height query
    // adds it.
    pScene->vOceanOrigin.y = 2.5f;
    SetDevicePrograms(true);
    ASSERT_TRUE(pScene->CreateOcean(n, 1.0f, 20.0f));
    pScene->RunOneFrame(0.5f, 1);
    // The grid is anchored in steps of two units under the camera.
    EXPECT_EQ(pScene->vOceanOrigin.x, 0.0f);
    EXPECT_EQ(pScene->vOceanOrigin.z, 0.0f);
    EXPECT_FLOAT_EQ(pScene->GetOceanWaveTime(), float(kPi / 4) + 0.5f * 0.2f);
    WaitForStep();

    const std::vector<Vector3> p = OceanPositions(*pScene);
    const Vector3 eye(0.3f, 4.0f, 0.7f);
    u32 moved = 0;
    for (const Vector3& v : p) {
        // The 1.5 is the eye's height above the sea, 4 - 2.5. From 0.75 * 32 = 24 units on, the
        // waves must have faded to exactly 0.
        const float distance = std::sqrt((eye.x - v.x) * (eye.x - v.x) + 1.5f * 1.5f + (eye.z - v.z) * (eye.z - v.z));
        if (distance >= 0.75f * n) {
            EXPECT_EQ(v.y, 0.0f);
        }
        moved += v.y != 0.0f;
    }
    EXPECT_GT(moved, 100u);

    // At a vertex of the uniform square (rows 8 to 23), at its own place (r - 15.5 units from the
    // origin), the query gives that vertex; between four, their blend.
    const float half = float(n / 2);
    for (u32 r : {9u, 10u, 16u, 22u})
        for (u32 c : {9u, 15u, 22u}) {
            const Vector3& vertex = p[r * n + c];
            EXPECT_FLOAT_EQ(vertex.x, float(r) - 15.5f);
            EXPECT_FLOAT_EQ(pScene->GetOceanHeightAtPoint(vertex.x, vertex.z), 2.5f + vertex.y) << r << "," << c;
        }
    // The point queried below is (-5, 5). Row r lies at r - 15.5, so this is row 10.5 and column
    // 20.5, midway between four vertices that weigh a quarter each.
    const float blend = (p[10 * n + 20].y + p[10 * n + 21].y + p[11 * n + 20].y + p[11 * n + 21].y) / 4;
    EXPECT_NEAR(pScene->GetOceanHeightAtPoint(-half + 11.0f, -half + 21.0f), 2.5f + blend, 1e-5f);
    // Outside the square: the mean height. Next to its far edges the rows stay in range.
    EXPECT_EQ(pScene->GetOceanHeightAtPoint(half, 0.0f), 2.5f);
    EXPECT_EQ(pScene->GetOceanHeightAtPoint(0.0f, -half - 3), 2.5f);
    // By the same rule this point lies at row 31.4999, whose upper neighbour would be row 32, so
    // the query has to stay on the last vertex. The line below checks the same at row -0.4999 and
    // vertex 0.
    EXPECT_FLOAT_EQ(pScene->GetOceanHeightAtPoint(half - 1e-4f, half - 1e-4f), 2.5f + p[31 * n + 31].y);
    EXPECT_FLOAT_EQ(pScene->GetOceanHeightAtPoint(-half + 1e-4f, -half + 1e-4f), 2.5f + p[0].y);

    // Interior normals are (b x a) of the neighbours' directions.
    auto unit = [](const Vector3& v) { return v * (1.0f / v.GetLength()); };
    const u32 r = 12, c = 19;
    // a runs along x and b along z, and z cross x is +y. Swapping the operands would turn the
    // normal downwards.
    const Vector3 a = unit(p[(r + 1) * n + c] - p[(r - 1) * n + c]), b = unit(p[r * n + c + 1] - p[r * n + c - 1]);
    const Vector3 expected = b.Cross(a), normal = pScene->GetOceanNormalAtPoint(p[r * n + c].x, p[r * n + c].z);
    EXPECT_NEAR(normal.x, expected.x, 1e-5f);
    EXPECT_NEAR(normal.y, expected.y, 1e-5f);
    EXPECT_NEAR(normal.z, expected.z, 1e-5f);
    EXPECT_EQ(pScene->GetOceanNormalAtPoint(half + 1, 0.0f), Vector3(0.0f, 1.0f, 0.0f));
}

TEST_F(SceneOceanWavesTest, WithoutProgramsVerticesTakeTheFogColourAndNormalsAreUp) {
    const u32 n = 16;
    pScene->vOceanWind = Vector2(6.0f, 3.0f);
    pScene->SetOceanUnderwaterFogColor(GFXColor(0x10203040u));
    // A bias of 0 and a power of 1 reduce the Fresnel term to 1 minus the dot product, which the
    // expected alpha below can then use directly.
    pScene->fOceanFresnelBias = 0.0f;
    pScene->fOceanFresnelPower = 1.0f;
    ASSERT_TRUE(pScene->CreateOcean(n, 1.0f, 20.0f));
    pScene->UpdateOcean(0.1f);
    WaitForStep();
    GFXVertexBuffer* vertices = OceanVertices(*pScene);
    // The component pointers are read only between Lock and Unlock. The checks in between are
    // EXPECTs, which do not return, so the Unlock is reached even when one fails.
    ASSERT_TRUE(vertices->Lock(GFXVertexBuffer::kLockRead, 0, 0, GFXVertexBuffer::kLockOptionNone));
    // Vertex 3 is in row 0, on the border, and must be opaque white: the AND of its four bytes is
    // 0xFF only if each of them is.
    const u8* border = vertices->GetLockedComponent<u8>(GFXVertexBuffer::kColor, 3);
    EXPECT_EQ(border[0] & border[1] & border[2] & border[3], 0xFF);
    // Row 7, column 8 is an inner vertex, so its neighbours at one column and one row either way
    // exist.
    const u32 index = 7 * n + 8;
    const u8* colour = vertices->GetLockedComponent<u8>(GFXVertexBuffer::kColor, index);
    auto at = [&](u32 i) { return *vertices->GetLockedComponent<Vector3>(GFXVertexBuffer::kPosition, i); };
    auto unit = [](const Vector3& v) { return v * (1.0f / v.GetLength()); };
    const Vector3 normal = unit(at(index + 1) - at(index - 1)).Cross(unit(at(index + n) - at(index - n)));
    const Vector3 axis = pCamera->GetTransform().ComputeGlobalZAxis();
    const Vector3 v = at(index), eye(0.3f, 4.0f, 0.7f);
    // The 16 is the eye's height of 4, squared; the vertex's own height is left out. The distance
    // counts in thousandths.
    const float distance = std::sqrt((eye.x - v.x) * (eye.x - v.x) + 16 + (eye.z - v.z) * (eye.z - v.z)) / 1000.0f;
    const float sum = std::fmin(1.0f, std::fmax(0.0f, 1.0f - normal.Dot(axis))) + distance;
    EXPECT_EQ(colour[0], 0x10);
    EXPECT_EQ(colour[1], 0x20);
    EXPECT_EQ(colour[2], 0x30);
    // The fog colour's own alpha of 0x40 is not used. Adding the distance can lift the sum above
    // 1, hence the limit at 255.
    EXPECT_NEAR(colour[3], sum > 1 ? 255 : int(sum * 255), 1);
    vertices->Unlock();
    EXPECT_EQ(pScene->GetOceanNormalAtPoint(0.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f));
}

TEST_F(SceneOceanWavesTest, FrozenOceanQueuesNothingButTheReflectorFollows) {
    ASSERT_TRUE(pScene->CreateOcean(16, 1.0f, 20.0f));
    pScene->fOceanWavesFrequency = 0.0f;
    pScene->SetOceanReflectorOffset(0.5f);
    // The anchor moves in steps of two units towards zero, so 7 becomes 6 and -5 becomes -4.
    MoveTo(pCamera, Vector3(7.0f, 3.0f, -5.0f));
    const std::vector<Vector3> before = OceanPositions(*pScene);
    pScene->UpdateOcean(1.0f);
    EXPECT_FALSE(pScene->IsOceanBusy());
    EXPECT_EQ(pScene->GetOceanWaveTime(), float(kPi / 4));
    EXPECT_EQ(pScene->vOceanOrigin.x, 6.0f);
    EXPECT_EQ(pScene->vOceanOrigin.z, -4.0f);
    EXPECT_EQ(OceanPositions(*pScene)[100].y, before[100].y);
    // The reflector takes the previous frame's origin: the next frame puts it under the camera.
    pScene->UpdateOcean(1.0f);
    const Vector3 reflector = pScene->GetOceanReflector()->GetTransform().ComputeGlobalTranslation();
    EXPECT_EQ(reflector.x, 6.0f);
    EXPECT_EQ(reflector.y, 0.5f);
    EXPECT_EQ(reflector.z, -4.0f);
}

TEST_F(SceneOceanWavesTest, FlatOceanStaysFlatWhileStepsGoOn) {
    ASSERT_TRUE(pScene->CreateOcean(16, 1.0f, 20.0f));
    pScene->UpdateOcean(0.1f);
    WaitForStep();
    // The amplitude drops to 0 only after a frame with waves, so a grid that merely stopped being
    // written would keep its old heights and fail.
    pScene->SetOceanWavesAmplitude(0.0f);
    pScene->UpdateOcean(0.1f);
    WaitForStep();
    for (const Vector3& v : OceanPositions(*pScene)) ASSERT_EQ(v.y, 0.0f);
    EXPECT_EQ(pScene->GetOceanHeightAtPoint(1.0f, 1.0f), 0.0f);
}

// A tiling of 0 or no number gives a flat sea; a frequency that is no finite number stops the wave
// time, which goes on once the frequency is a number again.
TEST_F(SceneOceanWavesTest, TilingsAndFrequenciesThatAreNoNumbers) {
    SetDevicePrograms(true);
    u32 frame = 0;
    // Wave numbers divide by the tiling, so 0 would give infinities, and 0 / 0 at the centre cell.
    // Each pass replaces the ocean of the pass before.
    for (float tiling : {0.0f, std::nanf(""), INFINITY}) {
        ASSERT_TRUE(pScene->CreateOcean(16, 1.0f, tiling)) << tiling;
        pScene->RunOneFrame(0.5f, ++frame);
        WaitForStep();
        pScene->RunOneFrame(0.5f, ++frame);
        WaitForStep();
        for (const Vector3& v : OceanPositions(*pScene)) ASSERT_EQ(v.y, 0.0f) << tiling;
        EXPECT_EQ(pScene->GetOceanHeightAtPoint(1.0f, 1.0f), 0.0f) << tiling;
    }
    ASSERT_TRUE(pScene->CreateOcean(16, 1.0f, 20.0f));
    const float before = pScene->GetOceanWaveTime();
    for (float frequency : {INFINITY, std::nanf("")}) {
        pScene->fOceanWavesFrequency = frequency;
        pScene->RunOneFrame(0.5f, ++frame);
        WaitForStep();
        EXPECT_EQ(pScene->GetOceanWaveTime(), before) << frequency;
    }
    pScene->fOceanWavesFrequency = 0.2f;
    ASSERT_TRUE(pScene->CreateOcean(16, 1.0f, 20.0f));
    pScene->RunOneFrame(0.5f, ++frame);
    WaitForStep();
    // The ocean was just created anew and starts at pi / 4 again, the same time that was saved in
    // before, so one frame adds 0.1.
    EXPECT_FLOAT_EQ(pScene->GetOceanWaveTime(), before + 0.5f * 0.2f);
    pScene->RunOneFrame(0.5f, ++frame);
    WaitForStep();
    u32 moved = 0;
    for (const Vector3& v : OceanPositions(*pScene)) {
        ASSERT_TRUE(std::isfinite(v.y));
        moved += v.y != 0.0f;
    }
    EXPECT_GT(moved, 0u);
    EXPECT_TRUE(std::isfinite(pScene->GetOceanHeightAtPoint(1.0f, 1.0f)));
}

TEST_F(SceneOceanWavesTest, CamerasLostOrFarAwayAreHandled) {
    ASSERT_TRUE(pScene->CreateOcean(16, 1.0f, 20.0f));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The last two cameras are finite but have coordinates outside the range of a 32-bit integer,
    // where a plain conversion from float would be undefined.
    const Vector3 cameras[] = {Vector3(nan, 0.0f, 0.0f), Vector3(0.0f, std::numeric_limits<float>::infinity(), 0.0f),
                               Vector3(1e30f, 3.0f, -1e30f), Vector3(-3e9f, 1.0f, 5e9f)};
    for (const Vector3& camera : cameras) {
        MoveTo(pCamera, camera);
        // The origin is read anew in each pass because a finite camera moves it. One with a NaN or
        // infinite coordinate must leave it as it was.
        const Vector3 origin = pScene->vOceanOrigin;
        pScene->UpdateOcean(0.1f);
        WaitForStep();
        if (!std::isfinite(camera.x) || !std::isfinite(camera.y)) {
            EXPECT_EQ(pScene->vOceanOrigin, origin);
        } else {
            EXPECT_TRUE(std::isfinite(pScene->vOceanOrigin.x));
        }
        // The results are not checked: the queries only have to cope with such coordinates, NaN
        // among them.
        pScene->GetOceanHeightAtPoint(camera.x, camera.z);
        pScene->GetOceanNormalAtPoint(pScene->vOceanOrigin.x, pScene->vOceanOrigin.z);
    }
}

TEST_F(SceneOceanWavesTest, ChangedDrawingPathRebuildsTheGridAndKeepsTheFoamMap) {
    GFXTexture* foam = static_cast<GFXTexture*>(
        Kernel::GetInstance()->GetResourceFactory()->CreateTemporaryResource(Resource::kTypeTexture));
    pScene->SetOceanFoamMap(foam);
    ASSERT_TRUE(pScene->CreateOcean(16, 1.0f, 20.0f));
    EXPECT_FALSE(OceanVertices(*pScene)->HasComponent(GFXVertexBuffer::kNormal));
    SetDevicePrograms(true);
    // This update is the first to see the changed path. It rebuilds the grid with normals and a
    // normal map and has to carry the foam map over.
    pScene->UpdateOcean(0.1f);
    WaitForStep();
    ASSERT_TRUE(pScene->HasOcean());
    EXPECT_TRUE(OceanVertices(*pScene)->HasComponent(GFXVertexBuffer::kNormal));
    EXPECT_NE(pScene->GetOceanNormalMapPixels(), nullptr);
    EXPECT_EQ(pScene->GetOceanFoamMap(), foam);
    pScene->DestroyOcean(false);
    // The test gives up its own reference last, after the ocean that used the map is gone.
    foam->Release();
}

}  // namespace
