/*
 * Checks the random generators, start-up logging, polygon area, box overlap and plane and triangle
 * geometry against values worked out by hand. The generator state sits behind static Math calls
 * and carries over from draw to draw, so each random test sets a seed before it draws. The
 * start-up test routes log output through a callback into a file-level list and searches that list
 * afterwards. The geometry tests pass plain float arrays or small vector types and share no state.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "EngineCore/LowLevel/Core/Math/Math.h"
#include "EngineCore/LowLevel/Core/Math/Plane.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "tests/support/MathTestSupport.h"

using namespace Velmora::EngineCore;
using Velmora::Test::VectorsNear;

namespace {

// Filled by CaptureMessage while it is installed as the log callback; it keeps growing until a
// test clears it.
std::vector<std::string> gMessages;
void CaptureMessage(int, const char* text) { gMessages.push_back(text); }

}  // namespace

TEST(MathRandom, ParkMillerMinimalStandardSequence) {
    Math::SetRandomSeed(1);
    // One step from state 1 gives 16807, and 16807 / 2147483647 is about 7.826369e-6.
    EXPECT_FLOAT_EQ(Math::Rand(), 7.826369e-6f);
    EXPECT_EQ(Math::GetRandomSeed(), 16807);
    Math::Rand();
    // 16807 * 16807 is still below 2^31 - 1, so this second state is the plain square; the
    // reduction first matters on later steps.
    EXPECT_EQ(Math::GetRandomSeed(), 282475249);

    // The published check value of the minimal standard generator.
    Math::SetRandomSeed(1);
    for (int i = 0; i < 10000; ++i) Math::Rand();
    EXPECT_EQ(Math::GetRandomSeed(), 1043618065);
}

TEST(MathRandom, SeedZeroActsAsOneAndValuesStayInRange) {
    Math::SetRandomSeed(0);
    EXPECT_EQ(Math::GetRandomSeed(), 1);
    // NextRandomState works on its argument and returns the result, so a sequence can be replayed
    // without drawing from the stored state.
    EXPECT_EQ(Math::NextRandomState(1), 16807);
    for (int i = 0; i < 100000; ++i) {
        const float v = Math::Rand();
        // The modulus is prime and does not divide the multiplier, so a non-zero state cannot step
        // to 0.
        ASSERT_GT(v, 0.0f);
        ASSERT_LE(v, 1.0f);
    }
}

TEST(MathRandom, UpperEndOneIsReachable) {
    // 739806647 * 16807 = -1 modulo 2^31 - 1, so the next state is the largest one.
    Math::SetRandomSeed(739806647);
    // Exact equality holds because 2147483646 is not representable as a float and rounds to 2^31,
    // just as 2147483647 does.
    EXPECT_EQ(Math::Rand(), 1.0f);
    EXPECT_EQ(Math::GetRandomSeed(), 2147483646);
}

TEST(MathRandom, NegativeSeedGivesValuesAboveOne) {
    Math::SetRandomSeed(-5);
    const float v = Math::Rand();
    // -5 * 16807 is smaller in magnitude than the modulus, so it passes through unreduced, and the
    // C++ remainder keeps the negative sign.
    EXPECT_EQ(Math::GetRandomSeed(), -84035);
    EXPECT_GT(v, 1.0f);
    EXPECT_LE(v, 2.0f);
    // The most negative state wraps its product without overflow faults.
    EXPECT_EQ(Math::NextRandomState(-2147483647 - 1), static_cast<int>(0x80000000u * 16807u) % 2147483647);
}

TEST(MathRandom, ConcurrentDrawsNeitherLoseNorRepeatSteps) {
    Math::SetRandomSeed(1);
    const int perThread = 20000;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // perThread is a const int with a constant initialiser, so the lambda may read it without
        // capturing it.
        threads.emplace_back([] {
            for (int i = 0; i < perThread; ++i) Math::Rand();
        });
    }
    // All threads must finish before the state is read, or the count of steps taken would not yet
    // be 80000.
    for (std::thread& thread : threads) thread.join();
    int expected = 1;
    // The final state depends on the number of steps and not on which thread took them, so a
    // serial replay of 80000 steps predicts it. A lost or doubled update would end on another
    // state.
    for (int i = 0; i < 4 * perThread; ++i) expected = Math::NextRandomState(expected);
    EXPECT_EQ(Math::GetRandomSeed(), expected);
}

TEST(MathRandom, GaussianIsBellShapedWithinSpread) {
    Math::SetGaussianRandomSeed(0);
    EXPECT_EQ(Math::GetGaussianRandomSeed(), 1);
    // A spread of zero must return the mean exactly.
    EXPECT_EQ(Math::GaussianRand(5.0f, 0.0f), 5.0f);

    Math::SetGaussianRandomSeed(12345);
    const int count = 200000;
    double sum = 0.0;
    int centre = 0, edge = 0;
    for (int i = 0; i < count; ++i) {
        // The second argument is a hard limit on the distance from the mean, not a standard
        // deviation: 10 and 2 give values from 8 to 12.
        const float v = Math::GaussianRand(10.0f, 2.0f);
        ASSERT_GE(v, 8.0f);
        ASSERT_LE(v, 12.0f);
        sum += v;
        // Both bands cover the same total width: 9.6 to 10.4 is 0.8 wide, and the two outer strips
        // of 0.4 also add up to 0.8. A flat distribution would fill them about equally, so the
        // factor of ten below proves the bell shape.
        if (std::fabs(v - 10.0f) < 0.4f) ++centre;
        if (std::fabs(v - 10.0f) > 1.6f) ++edge;
    }
    EXPECT_NEAR(sum / count, 10.0, 0.01);
    EXPECT_GT(centre, 10 * edge);
}

TEST(Math, InitLogsFeaturesAndSeedsFromClock) {
    gMessages.clear();
    Log::SetMessageCallback(&CaptureMessage);
    EXPECT_TRUE(Math::Init());
    // Uninstalled before the checks so that later log output does not reach the list.
    Log::SetMessageCallback(nullptr);
    // These two expectations tie the test to an x86 build.
    EXPECT_TRUE(Math::SupportSSE_NotInline());
    EXPECT_FALSE(Math::SupportNEON_NotInline());
    bool logged = false;
    for (const std::string& message : gMessages) logged |= message.find("SSE Processor detected. Using fast math function") != std::string::npos;
    EXPECT_TRUE(logged);
    EXPECT_GT(Math::GetRandomSeed(), 0);
    EXPECT_NE(Math::GetGaussianRandomSeed(), 0);
}

TEST(Math, PolygonArea) {
    const float square[] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    const float reversed[] = {0, 1, 0, 1, 1, 0, 1, 0, 0, 0, 0, 0};
    EXPECT_FLOAT_EQ(Math::Calculate3DPolygonArea(square, 4), 1.0f);
    // The same square entered at corner (0, 1), so the area must not depend on which vertex comes
    // first.
    EXPECT_FLOAT_EQ(Math::Calculate3DPolygonArea(reversed, 4), 1.0f);
    EXPECT_EQ(Math::Calculate3DPolygonArea(square, 1), 0.0f);
    // With a count of zero the pointer may be null.
    EXPECT_EQ(Math::Calculate3DPolygonArea(nullptr, 0), 0.0f);

    // A tilted triangle: half the length of the cross product of two edges.
    const Vector3 A(1, 2, 3), B(4, -1, 2), C(0, 5, -2);
    const float triangle[] = {A.x, A.y, A.z, B.x, B.y, B.z, C.x, C.y, C.z};
    EXPECT_NEAR(Math::Calculate3DPolygonArea(triangle, 3), 0.5f * (B - A).Cross(C - A).GetLength(), 1e-4f);
}

TEST(Math, OrientedBoxOverlap) {
    // Half extents: the box reaches 1 from its centre along each of its axes.
    const float unit[] = {1, 1, 1};
    const float axes[] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const float origin[] = {0, 0, 0};
    const float touching[] = {2, 0, 0};
    const float apart[] = {2.001f, 0, 0};
    // The centres are 2 apart and the reaches add up to 1 + 1, so contact without penetration
    // counts as overlap.
    EXPECT_TRUE(Math::TestOBBIntersection(unit, origin, axes, unit, touching, axes));
    EXPECT_FALSE(Math::TestOBBIntersection(unit, origin, axes, unit, apart, axes));

    // Box B turned 45 degrees about Z reaches sqrt(2) from its centre along X.
    const float h = std::sqrt(0.5f);
    const float turned[] = {h, h, 0, -h, h, 0, 0, 0, 1};
    const float near[] = {2.3f, 0, 0};
    const float far[] = {2.5f, 0, 0};
    // Along X the reaches add up to 1 + 1.414 = 2.414, which lies between the two centre distances
    // 2.3 and 2.5.
    EXPECT_TRUE(Math::TestOBBIntersection(unit, origin, axes, unit, near, turned));
    EXPECT_FALSE(Math::TestOBBIntersection(unit, origin, axes, unit, far, turned));

    // Two boxes turned 45 degrees about different axes, apart and overlapping along a diagonal.
    const float aboutX[] = {1, 0, 0, 0, h, h, 0, -h, h};
    const float aboutY[] = {h, 0, -h, 0, 1, 0, h, 0, h};
    const float diagonal[] = {0, 1.45f * std::sqrt(2.0f), 1.45f * std::sqrt(2.0f)};
    const float diagonalClose[] = {0, 1.2f, 1.2f};
    // Along the first box's axis (0, h, h) the centres are 2.9 apart, while the reaches are 1 and
    // 0.5 + 0.707 + 0.5, together 2.707, so that axis separates them. The closer offset projects
    // to about 1.7.
    EXPECT_FALSE(Math::TestOBBIntersection(unit, origin, aboutX, unit, diagonal, aboutY));
    EXPECT_TRUE(Math::TestOBBIntersection(unit, origin, aboutX, unit, diagonalClose, aboutY));
}

TEST(Math, ThreePlanesMeetInAPoint) {
    Vector3 out(7, 7, 7);
    // The planes are x = 1, y = 2 and 2z = 6; the last normal has length 2, so the planes need not
    // be normalised.
    EXPECT_TRUE(Plane(1, 0, 0, -1).ComputeIntersectionPoint(Plane(0, 1, 0, -2), Plane(0, 0, 2, -6), out));
    EXPECT_TRUE(VectorsNear(out, Vector3(1, 2, 3), 1e-6f));

    const Plane p1(0.3f, -0.5f, 0.8f, 1.5f), p2(-0.7f, 0.1f, 0.4f, -2.0f), p3(0.2f, 0.9f, 0.1f, 0.3f);
    ASSERT_TRUE(p1.ComputeIntersectionPoint(p2, p3, out));
    EXPECT_NEAR(p1.GetDistance(out), 0.0f, 1e-5f);
    EXPECT_NEAR(p2.GetDistance(out), 0.0f, 1e-5f);
    EXPECT_NEAR(p3.GetDistance(out), 0.0f, 1e-5f);

    // A marker value: two parallel planes have no common point, and the failed call must leave the
    // output as it was.
    out = Vector3(7, 7, 7);
    EXPECT_FALSE(Plane(1, 0, 0, 0).ComputeIntersectionPoint(Plane(1, 0, 0, -3), Plane(0, 1, 0, 0), out));
    EXPECT_EQ(out, Vector3(7, 7, 7));
}

TEST(Math, ClosestPointOnTriangleEdges) {
    const Vector3 A(0, 0, 0), B(4, 0, 0), C(0, 4, 0);
    // Above the interior the nearest edge point is chosen, not the foot inside the triangle.
    EXPECT_TRUE(VectorsNear(Vector3(1, 1, 5).ClosestPointOnTriangle(A, B, C), Vector3(1, 0, 0), 1e-6f));
    // The point lies behind A along both edges that meet there, so the projection is clamped to
    // the corner.
    EXPECT_TRUE(VectorsNear(Vector3(-2, -3, 0).ClosestPointOnTriangle(A, B, C), A, 1e-6f));
    EXPECT_TRUE(VectorsNear(Vector3(3, 3, 0).ClosestPointOnTriangle(A, B, C), Vector3(2, 2, 0), 1e-5f));
    // Equidistant from A->B and C->A: the earlier edge wins.
    EXPECT_TRUE(VectorsNear(Vector3(1, 1, 0).ClosestPointOnTriangle(A, B, C), Vector3(1, 0, 0), 1e-6f));
}
