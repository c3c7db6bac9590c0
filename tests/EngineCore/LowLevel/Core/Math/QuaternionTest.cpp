/*
 * Checks Quaternion's conversions to and from axis and angle, Euler angles, yaw/pitch/roll, basis
 * vectors and 16-bit packing, along with its text output. The first test fixes the direction of
 * rotation and the order of products through Matrix44, and later tests build on those conventions.
 * Most conversions are tried on hand-picked special cases first and then on seeded random input
 * that goes there and back. Results are often compared with SameRotation because q and -q describe
 * the same rotation.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "EngineCore/LowLevel/Core/Math/Matrix44.h"
#include "EngineCore/LowLevel/Core/Math/Quaternion.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "tests/support/MathTestSupport.h"

using namespace Velmora::EngineCore;
using Velmora::Test::RandomGeometry;
using Velmora::Test::SameRotation;
using Velmora::Test::VectorsNear;

namespace {

// Half of pi rounded to float, so results of quarter turns are compared with a small tolerance.
const float kHalfPi = 1.5707964f;

// Rotates through the matrix built from q, giving a second route to the result besides the
// quaternion product.
Vector3 Rotated(const Quaternion& q, const Vector3& v) {
    Matrix44 M;
    return M.CreateRotation(q).TransformVector33(v);
}

// Holds a copy of the latest text, so the test can read it after the log call has returned.
std::string gLastMessage;
void CaptureLastMessage(int, const char* text) { gLastMessage = text; }

}  // namespace

TEST(Quaternion, QuarterTurnsAreClockwiseFromTheAxisTip) {
    struct Turn {
        Vector3 axis, from, to;
    } const turns[] = {
        {Vector3(0, 0, 1), Vector3(1, 0, 0), Vector3(0, -1, 0)},
        {Vector3(0, 1, 0), Vector3(0, 0, 1), Vector3(-1, 0, 0)},
        {Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, -1)},
    };
    for (const Turn& turn : turns) {
        // In the first row a quarter turn about +Z takes +X to -Y, which is clockwise when looking
        // from the tip of the axis toward the origin.
        const Quaternion q = Quaternion().SetAxisAngle(turn.axis, kHalfPi);
        EXPECT_TRUE(VectorsNear(Rotated(q, turn.from), turn.to, 1e-6f));
        // The rule q* (v, 0) q gives the same vector as the matrix.
        const Quaternion v = q.GetConjugate() * Quaternion(turn.from.x, turn.from.y, turn.from.z, 0.0f) * q;
        EXPECT_TRUE(VectorsNear(Vector3(v.x, v.y, v.z), turn.to, 1e-6f));
    }
    // a * b rotates by a first, then b.
    const Quaternion a = Quaternion().SetAxisAngle(Vector3(0, 0, 1), kHalfPi);
    // Worked through for +X: a takes it to -Y, and b then takes -Y to +Z. In the opposite order b
    // would leave +X alone and a would end at -Y, so the check does tell the two orders apart.
    const Quaternion b = Quaternion().SetAxisAngle(Vector3(1, 0, 0), kHalfPi);
    EXPECT_TRUE(VectorsNear(Rotated(a * b, Vector3(1, 0, 0)), Rotated(b, Rotated(a, Vector3(1, 0, 0))), 1e-6f));
}

TEST(Quaternion, AxisAngleConversions) {
    // Starting from 1, 2, 3, 4 shows that an unusable axis resets the quaternion to identity
    // instead of leaving it as it was. The next line does the same for an axis of length 1e-4,
    // which already counts as too short.
    EXPECT_EQ(Quaternion(1, 2, 3, 4).SetAxisAngle(Vector3(0, 0, 0), 1.0f), Quaternion());
    EXPECT_EQ(Quaternion(1, 2, 3, 4).SetAxisAngle(Vector3(1e-4f, 0, 0), 1.0f), Quaternion());
    // The axis has length 2 and must be normalized: a half turn then gives x = sin(pi / 2) = 1 and
    // w close to 0.
    const Quaternion half = Quaternion().SetAxisAngle(Vector3(2, 0, 0), 3.1415927f);
    EXPECT_FLOAT_EQ(half.x, 1.0f);
    EXPECT_NEAR(half.w, 0.0f, 1e-7f);

    Vector3 axis(0.3f, 0.4f, 0.5f);
    float angle = 9.0f;
    // Identity has no axis of its own. The call returns false, sets the angle to 0 and keeps the
    // caller's nonzero axis; a zero axis is replaced by +Y, as checked next.
    EXPECT_FALSE(Quaternion().GetAxisAngle(axis, angle));
    EXPECT_EQ(angle, 0.0f);
    EXPECT_EQ(axis, Vector3(0.3f, 0.4f, 0.5f));
    axis = Vector3();
    EXPECT_FALSE(Quaternion().GetAxisAngle(axis, angle));
    EXPECT_EQ(axis, Vector3(0, 1, 0));

    // A full turn (w = -1) is the identity too; no division by a vanishing sine.
    axis = Vector3();
    EXPECT_FALSE(Quaternion(1e-8f, 0, 0, -1.0f).GetAxisAngle(axis, angle));
    EXPECT_EQ(axis, Vector3(0, 1, 0));

    RandomGeometry random(3);
    for (int i = 0; i < 100; ++i) {
        const Vector3 direction = random.Vector(-1, 1).GetNormalized();
        // Stays clear of 0 and of 2 pi, about 6.283, where the sine of the half angle vanishes and
        // the axis can no longer be recovered.
        const float theta = random.Uniform(0.01f, 6.2f);
        const Quaternion q = Quaternion().SetAxisAngle(direction, theta);
        ASSERT_TRUE(q.GetAxisAngle(axis, angle));
        EXPECT_NEAR(angle, theta, 2e-3f);
        EXPECT_TRUE(VectorsNear(axis, direction, 2e-3f));
    }
}

TEST(Quaternion, AnglesRoundTrip) {
    Vector3 angles;
    Quaternion().SetAngles(0.3f, 0.5f, 0.2f).GetAngles(angles);
    EXPECT_TRUE(VectorsNear(angles, Vector3(0.3f, 0.5f, 0.2f), 1e-5f));

    // SetAngles is qY(ay) * qZ(az) * qX(ax).
    const Quaternion composed = Quaternion().SetAxisAngle(Vector3(0, 1, 0), 0.5f) *
                                Quaternion().SetAxisAngle(Vector3(0, 0, 1), 0.2f) *
                                Quaternion().SetAxisAngle(Vector3(1, 0, 0), 0.3f);
    // As a product applies its left factor first, this turns about Y, then Z, then X.
    EXPECT_TRUE(SameRotation(Quaternion().SetAngles(0.3f, 0.5f, 0.2f), composed, 1e-6f));

    // With the Z angle at a quarter turn, the X and Y turns share one axis and only their
    // combination can be recovered. GetAngles settles this by reporting 0 for X.
    Quaternion().SetAngles(0.4f, 0.1f, kHalfPi).GetAngles(angles);
    EXPECT_EQ(angles.x, 0.0f);
    EXPECT_FLOAT_EQ(angles.z, kHalfPi);

    RandomGeometry random(5);
    for (int i = 0; i < 200; ++i) {
        // X and Y stay within pi and Z within half of pi, so each rotation has just one set of
        // angles in range and the input itself must come back.
        const Vector3 in(random.Uniform(-3.1f, 3.1f), random.Uniform(-3.1f, 3.1f), random.Uniform(-1.5f, 1.5f));
        Quaternion().SetAngles(in.x, in.y, in.z).GetAngles(angles);
        EXPECT_TRUE(VectorsNear(angles, in, 2e-3f)) << i;
    }
}

TEST(Quaternion, YawPitchRollRoundTrip) {
    float yaw, pitch, roll;
    Quaternion().SetYawPitchRoll(2.5f, 0.3f, -0.2f).GetYawPitchRoll(yaw, pitch, roll);
    EXPECT_NEAR(yaw, 2.5f, 1e-4f);
    EXPECT_NEAR(pitch, 0.3f, 1e-4f);
    EXPECT_NEAR(roll, -0.2f, 1e-4f);

    // The three variables still hold the angles of the previous call, so the zeros show that this
    // half turn about X writes every output.
    Quaternion(1, 0, 0, 0).GetYawPitchRoll(yaw, pitch, roll);
    EXPECT_EQ(yaw, 0.0f);
    EXPECT_EQ(pitch, 0.0f);
    EXPECT_EQ(roll, 0.0f);

    // Exact equality: a pitch and roll of 1e-7 must give the same quaternion as zeros.
    EXPECT_EQ(Quaternion().SetYawPitchRoll(0.7f, 1e-7f, 1e-7f), Quaternion().SetYawPitchRoll(0.7f, 0.0f, 0.0f));

    RandomGeometry random(17);
    for (int i = 0; i < 300; ++i) {
        const float inYaw = random.Uniform(-3.1f, 3.1f);
        // Pitch and roll keep below a quarter turn, which leaves a single way to split the
        // rotation into three angles.
        const float inPitch = random.Uniform(-1.5f, 1.5f);
        const float inRoll = random.Uniform(-1.5f, 1.5f);
        Quaternion().SetYawPitchRoll(inYaw, inPitch, inRoll).GetYawPitchRoll(yaw, pitch, roll);
        EXPECT_NEAR(yaw, inYaw, 2e-3f) << i;
        EXPECT_NEAR(pitch, inPitch, 2e-3f) << i;
        EXPECT_NEAR(roll, inRoll, 2e-3f) << i;
    }
}

TEST(Quaternion, BasisRoundTrip) {
    RandomGeometry random(19);
    for (int i = 0; i < 300; ++i) {
        const Quaternion q = random.Rotation();
        Matrix44 M;
        M.CreateRotation(q);
        // The matrix columns are the rotated basis vectors, so SetAxis has to undo CreateRotation.
        const Quaternion back = Quaternion().SetAxis(M.GetColumn3(0), M.GetColumn3(1), M.GetColumn3(2));
        EXPECT_TRUE(SameRotation(back, q, 1e-5f)) << i;
    }
    // Half turns take the branch without a positive trace, for each dominant axis.
    const Quaternion halfTurns[] = {Quaternion(1, 0, 0, 0), Quaternion(0, 1, 0, 0), Quaternion(0, 0, 1, 0)};
    // A half turn about X has the diagonal 1, -1, -1 and thus the trace -1; the other two axes
    // give the same sum.
    for (const Quaternion& q : halfTurns) {
        Matrix44 M;
        M.CreateRotation(q);
        EXPECT_TRUE(SameRotation(Quaternion().SetAxis(M.GetColumn3(0), M.GetColumn3(1), M.GetColumn3(2)), q, 1e-6f));
    }
}

TEST(Quaternion, PackingIn16Bits) {
    short a, b, c;
    // With true the largest component is dropped. For identity that is w, so the three stored
    // values are 0 and the 1 in b and c is only the tag.
    Quaternion().Compress(a, b, c, true);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(c, 1);
    EXPECT_EQ(Quaternion(5, 5, 5, 5).Uncompress(a, b, c, true), Quaternion());

    // With false w is the one left out and is rebuilt as a positive root. As w is negative here,
    // the whole quaternion is negated first, which turns z = 0.6 into -19660.
    Quaternion(0, 0, 0.6f, -0.8f).Compress(a, b, c, false);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(c, -19660);
    // Three zeros leave w = sqrt(1 - 0) = 1, which is identity.
    EXPECT_EQ(Quaternion(5, 5, 5, 5).Uncompress(0, 0, 0, false), Quaternion());

    // Each dropped component leaves its tag in bit 0 of b and c.
    struct Tagged {
        Quaternion q;
        int tag;
    } const tagged[] = {
        {Quaternion(0.1f, 0.2f, 0.3f, 0.927362f), 3},
        {Quaternion(0.1f, 0.2f, -0.927362f, 0.3f), 2},
        {Quaternion(0.1f, 0.927362f, 0.2f, 0.3f), 1},
        {Quaternion(-0.927362f, 0.1f, 0.2f, 0.3f), 0},
    };
    for (const Tagged& t : tagged) {
        t.q.Compress(a, b, c, true);
        // b carries the high bit and c the low bit: dropping z gives b odd and c even, so 2 * 1 +
        // 0 = 2.
        EXPECT_EQ(2 * (b & 1) + (c & 1), t.tag);
        EXPECT_TRUE(SameRotation(Quaternion().Uncompress(a, b, c, true), t.q, 1e-4f));
    }

    RandomGeometry random(23);
    for (int i = 0; i < 500; ++i) {
        const Quaternion q = random.Rotation();
        q.Compress(a, b, c, true);
        // A flat tolerance is enough: the largest component of a unit quaternion is at least 0.5,
        // so rebuilding it never divides the error by a small number.
        EXPECT_TRUE(SameRotation(Quaternion().Uncompress(a, b, c, true), q, 2e-4f)) << i;
        q.Compress(a, b, c, false);
        // w is rebuilt from the other three: its error grows as 1/w near 0.
        const float tolerance = std::fmin(1e-2f, 2e-4f + 1e-4f / std::fabs(q.w));
        // For w = 0.5 the tolerance is 2e-4 + 2e-4 = 4e-4; for w = 0.01 the sum would be 1.02e-2
        // and is capped at 1e-2.
        EXPECT_TRUE(SameRotation(Quaternion().Uncompress(a, b, c, false), q, tolerance)) << i;
    }
}

TEST(Quaternion, DebugPrintIsBounded) {
    // The callback is shared by the whole process, so it is cleared at the end; otherwise messages
    // from later tests would still land in gLastMessage.
    Log::SetMessageCallback(&CaptureLastMessage);
    Quaternion(1, 2, 3, 4).DebugPrint();
    EXPECT_EQ(gLastMessage, "1.000000 2.000000 3.000000 4.000000");
    // One such number takes 39 digits before the point and 6 after it, so four of them need far
    // more than the 63 characters expected below; the text has to be cut.
    Quaternion(3e38f, -3e38f, 3e38f, -3e38f).DebugPrint();
    EXPECT_EQ(gLastMessage.size(), 63u);
    Log::SetMessageCallback(nullptr);
}
