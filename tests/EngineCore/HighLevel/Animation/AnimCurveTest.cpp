// Animation curves in memory: the interval search, evaluation of every value type (rotations
// against glm's slerp and against the blend formula written out here), baked reads, key editing,
// the constant flag, thinning, scaling, rotation continuity and copies.
#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <limits>
#include <vector>

#include "EngineCore/HighLevel/Animation/AnimCurve.h"
#include "EngineCore/LowLevel/Core/Memory/Memory.h"
#include "tests/support/FailingAllocator.h"

namespace Velmora {
namespace EngineCore {
namespace {

using Test::FailingAllocator;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// SetAngles and SetAxisAngle take radians, while the tests state their angles in degrees.
constexpr float kDegree = 3.14159265f / 180.0f;

// A quaternion holds half the angle, so yaws of 170 and -170 degrees lie at 85 and -85. Their dot
// product is cos 170, about -0.98, although the rotations are only 20 degrees apart. The tests of
// the shorter way and of continuity build on this.
Quaternion Yaw(float degrees) { return Quaternion().SetAngles(0.0f, degrees * kDegree, 0.0f); }
Quaternion AxisAngle(const Vector3& axis, float degrees) { return Quaternion().SetAxisAngle(axis, degrees * kDegree); }
// Gives the same rotation with all four components negated, which puts it on the opposite
// hemisphere.
Quaternion Negated(const Quaternion& q) { return Quaternion(-q.x, -q.y, -q.z, -q.w); }
// For unit quaternions the result is 1 for identical components and -1 for a negated copy; a
// negative sign means the two lie on different hemispheres.
float Dot(const Quaternion& a, const Quaternion& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

// Adds the keys in the order given, so callers can use unsorted lists to exercise the ordering in
// AddKey. A duplicate frame would fail the expectation. It has to be EXPECT, because ASSERT cannot
// be used in a function that returns a value. An empty list gives a curve with a key type but no
// keys.
AnimCurve FloatCurve(const std::vector<std::pair<u32, float>>& keys) {
    AnimCurve curve;
    curve.SetKeyType(AnimCurve::kKeyTypeFloat);
    for (const auto& key : keys) EXPECT_TRUE(curve.AddKey(key.first, key.second));
    return curve;
}

std::vector<u32> Frames(const AnimCurve& curve) {
    std::vector<u32> frames;
    for (u32 i = 0; i < curve.GetKeyCount(); ++i) frames.push_back(curve.GetKeyFrameAt(i));
    return frames;
}

std::vector<float> FloatValues(const AnimCurve& curve) {
    std::vector<float> values(curve.GetKeyCount());
    // The value is read straight into its place in the vector; a curve of another key type would
    // fail here instead of quietly yielding zeros.
    for (u32 i = 0; i < curve.GetKeyCount(); ++i) EXPECT_TRUE(curve.GetKeyValueAt(i, values[i]));
    return values;
}

// The rotation blend as the curve's contract gives it, in double precision and without
// normalising: the shorter arc, and a linear blend when the keys nearly agree.
Quaternion BlendFormula(const Quaternion& a, Quaternion b, double s) {
    double d = double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z + double(a.w) * b.w;
    // A negative dot product means the direct arc is the longer one. Negating b keeps its rotation
    // and makes the arc at most 90 degrees between the four-component vectors.
    if (d < 0) {
        b = Quaternion(-b.x, -b.y, -b.z, -b.w);
        d = -d;
    }
    double wa = 1 - s, wb = s;
    // For nearly equal keys sin(theta) goes to 0 and the division would lose its meaning. The
    // linear weights also cover a dot product rounded slightly above 1, for which acos has no
    // result.
    if (1 - d > 1e-6) {
        const double theta = std::acos(d);
        wa = std::sin((1 - s) * theta) / std::sin(theta);
        wb = std::sin(s * theta) / std::sin(theta);
    }
    return Quaternion(float(wa * a.x + wb * b.x), float(wa * a.y + wb * b.y), float(wa * a.z + wb * b.z),
                      float(wa * a.w + wb * b.w));
}

// Compares component by component, so a quaternion and its negated copy count as different even
// though they rotate alike. The tests need that, because the sign is part of what they check.
void ExpectNear(const Quaternion& expected, const Quaternion& actual, float tolerance) {
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
    EXPECT_NEAR(expected.w, actual.w, tolerance);
}

TEST(AnimCurveTest, IntervalSearchFindsTheKeysAroundEveryPosition) {
    const AnimCurve curve = FloatCurve({{0, 0.0f}, {10, 1.0f}, {20, 2.0f}});
    struct Case {
        float t;
        u32 lower, upper;
    };
    // The lower key is the last one at or before the position and the upper key is the one after
    // it, so 10 gives (1, 2) and not (0, 1). The first frame is the exception: position 0 is
    // reported like one before the curve, with no lower key. From the last frame on there is no
    // upper key, and NaN counts as lying before the first key.
    const Case cases[] = {{-1.0f, kInvalidIndex, 0},
                          {0.0f, kInvalidIndex, 0},
                          {0.5f, 0, 1},
                          {9.99f, 0, 1},
                          {10.0f, 1, 2},
                          {19.0f, 1, 2},
                          {20.0f, 2, kInvalidIndex},
                          {1e9f, 2, kInvalidIndex},
                          {kNaN, kInvalidIndex, 0}};
    for (const Case& c : cases) {
        // 7 is no valid result for three keys, so an output left unwritten would show.
        u32 lower = 7, upper = 7;
        EXPECT_TRUE(curve.FindKeyInterval(c.t, lower, upper)) << c.t;
        EXPECT_EQ(c.lower, lower) << c.t;
        EXPECT_EQ(c.upper, upper) << c.t;
    }

    AnimCurve empty;
    u32 lower = 7, upper = 7;
    // On an empty curve the search fails but still sets both indices to kInvalidIndex.
    EXPECT_FALSE(empty.FindKeyInterval(1.0f, lower, upper));
    EXPECT_EQ(kInvalidIndex, lower);
    EXPECT_EQ(kInvalidIndex, upper);
    float out = 5.0f;
    // Evaluation is tried first without a key type and then with a type but no keys. Both calls
    // must fail and leave out at 5.
    EXPECT_FALSE(empty.EvaluateInternal(1.0f, out));
    empty.SetKeyType(AnimCurve::kKeyTypeFloat);
    EXPECT_FALSE(empty.EvaluateInternal(1.0f, out));
    EXPECT_EQ(5.0f, out);
}

TEST(AnimCurveTest, EvaluatesEveryValueTypeLinearlyAndHoldsTheEnds) {
    AnimCurve v3, v2, v4;
    v3.SetKeyType(AnimCurve::kKeyTypeVector3);
    v2.SetKeyType(AnimCurve::kKeyTypeVector2);
    v4.SetKeyType(AnimCurve::kKeyTypeVector4);
    // The keys are added out of order on purpose, so the values below also depend on AddKey
    // sorting them.
    ASSERT_TRUE(v3.AddKey(4, Vector3(4, 8, -4)) && v3.AddKey(0, Vector3(0, 0, 0)) && v3.AddKey(8, Vector3(8, 8, 8)));
    ASSERT_TRUE(v2.AddKey(0, Vector2(1, -1)) && v2.AddKey(2, Vector2(3, 1)));
    ASSERT_TRUE(v4.AddKey(10, Vector4(0, 0, 0, 0)) && v4.AddKey(20, Vector4(10, 20, 30, 40)));
    const AnimCurve single = FloatCurve({{7, 3.5f}});
    const AnimCurve ramp = FloatCurve({{0, 0.0f}, {10, 10.0f}});
    // Frames above 2^24 round to one float: the later key holds from that position on.
    const AnimCurve tied = FloatCurve({{0, 0.0f}, {16777216, 1.0f}, {16777217, 2.0f}});

    struct Case {
        const AnimCurve* curve;
        float t;
        float expected;
    };
    // On the tied curve frame 16777217 becomes 16777216 as a float, so position 16777216 already
    // reaches the last key and gives 2. Position 8388608 lies halfway between the first two keys
    // and gives 0.5. Positions outside the keys hold the nearest end, and NaN gives the first key.
    const Case floats[] = {{&ramp, 2.5f, 2.5f},       {&ramp, -3.0f, 0.0f},  {&ramp, 10.0f, 10.0f},
                           {&ramp, 12.0f, 10.0f},     {&ramp, kNaN, 0.0f},   {&single, -100.0f, 3.5f},
                           {&single, 7.0f, 3.5f},     {&single, 1e6f, 3.5f}, {&tied, 16777216.0f, 2.0f},
                           {&tied, 8388608.0f, 0.5f}, {&tied, 3e7f, 2.0f}};
    for (const Case& c : floats) {
        // -1 is not among the expected values, so an output that was never written fails the
        // comparison.
        float out = -1.0f;
        EXPECT_TRUE(c.curve->EvaluateInternal(c.t, out)) << c.t;
        EXPECT_FLOAT_EQ(c.expected, out) << c.t;
    }

    Vector3 out3;
    EXPECT_TRUE(v3.EvaluateInternal(2.0f, out3));
    // Frame 2 is halfway from frame 0 to 4, giving half of (4, 8, -4). Halves and quarters are
    // exact in binary, which is why these checks can ask for equality.
    EXPECT_EQ(Vector3(2, 4, -2), out3);
    EXPECT_TRUE(v3.EvaluateInternal(6.0f, out3));
    EXPECT_EQ(Vector3(6, 8, 2), out3);
    EXPECT_TRUE(v3.EvaluateInternal(4.0f, out3));
    EXPECT_EQ(Vector3(4, 8, -4), out3);
    Vector2 out2;
    EXPECT_TRUE(v2.EvaluateInternal(0.5f, out2));
    EXPECT_EQ(Vector2(1.5f, -0.5f), out2);
    Vector4 out4;
    EXPECT_TRUE(v4.EvaluateInternal(12.5f, out4));
    // 12.5 lies a quarter of the way from 10 to 20, so each component is a quarter of the second
    // key's.
    EXPECT_EQ(Vector4(2.5f, 5, 7.5f, 10), out4);
}

TEST(AnimCurveTest, EvaluationRefusesAValueTypeOtherThanTheKeyType) {
    AnimCurve translation;
    translation.SetKeyType(AnimCurve::kKeyTypeVector3);
    ASSERT_TRUE(translation.AddKey(0, Vector3(1, 2, 3)));
    // The outputs start at 9 so that a refused call which still wrote its output could be noticed.
    float f = 9.0f;
    Vector2 v2(9, 9);
    Vector4 v4(9, 9, 9, 9);
    Quaternion q(9, 9, 9, 9);
    EXPECT_FALSE(translation.EvaluateInternal(0.0f, f));
    EXPECT_FALSE(translation.EvaluateInternal(0.0f, v2));
    EXPECT_FALSE(translation.EvaluateInternal(0.0f, v4));
    EXPECT_FALSE(translation.EvaluateInternal(0.0f, q));
    EXPECT_EQ(9.0f, f);
    EXPECT_EQ(Quaternion(9, 9, 9, 9), q);

    AnimCurve rotation;
    rotation.SetKeyType(AnimCurve::kKeyTypeQuaternion);
    ASSERT_TRUE(rotation.AddKey(0, Quaternion()));
    // Vector4 and Quaternion both have four floats, so the refusal has to rest on the key type and
    // not on the size of a key.
    EXPECT_FALSE(rotation.EvaluateInternal(0.0f, v4));
    // The editing calls apply the same rule: neither AddKey nor SetKey may leave a key behind when
    // the value type is wrong, so the count stays at 1.
    EXPECT_FALSE(rotation.AddKey(1, Vector4(0, 0, 0, 1)));
    EXPECT_FALSE(rotation.SetKey(1, Vector3(0, 0, 0)));
    EXPECT_EQ(1u, rotation.GetKeyCount());
}

TEST(AnimCurveTest, RotationsFollowSlerpTheShorterWayWithoutNormalising) {
    // The axis needs unit length for the quaternions built from it to be unit rotations, which the
    // comparison with slerp assumes.
    const Vector3 axis = Vector3(1, 2, -0.5f).GetNormalized();
    struct Case {
        Quaternion a, b;
    };
    const Case cases[] = {
        {Quaternion(), AxisAngle(Vector3(0, 0, 1), 90)},
        {AxisAngle(axis, 30), AxisAngle(Vector3(0, 1, 0), -120)},
        // The second key on the far hemisphere: the blend runs the shorter way round.
        {AxisAngle(axis, 10), Negated(AxisAngle(axis, 60))},
        {Yaw(170), Yaw(-170)},
    };
    for (const Case& c : cases) {
        AnimCurve curve;
        curve.SetKeyType(AnimCurve::kKeyTypeQuaternion);
        ASSERT_TRUE(curve.AddKey(10, c.a) && curve.AddKey(30, c.b));
        // The glm constructor takes w first, whereas Quaternion takes it last.
        const glm::quat ga(c.a.w, c.a.x, c.a.y, c.a.z), gb(c.b.w, c.b.x, c.b.y, c.b.z);
        // The keys sit at 10 and 30, so the list covers both ends and three inner positions; 12.5
        // is the fraction 2.5 / 20 = 0.125.
        for (const float t : {10.0f, 12.5f, 20.0f, 27.0f, 30.0f}) {
            Quaternion out;
            ASSERT_TRUE(curve.EvaluateInternal(t, out));
            const glm::quat g = glm::slerp(ga, gb, (t - 10.0f) / 20.0f);
            // At t = 30 the curve holds the key itself, which glm gives negated when it went round.
            const float sign = t == 30.0f && Dot(c.a, c.b) < 0 ? -1.0f : 1.0f;
            ExpectNear(Quaternion(g.x * sign, g.y * sign, g.z * sign, g.w * sign), out, 2e-5f);
        }
        Quaternion middle;
        ASSERT_TRUE(curve.EvaluateInternal(20.0f, middle));
        // On the shorter way the keys are at most 90 degrees apart as four-component vectors, so
        // the middle is within 45 degrees of the first key and the dot product stays positive.
        EXPECT_GT(Dot(middle, c.a), 0.0f);
    }

    // Nearly equal keys blend linearly: the result is the formula's, not re-normalised.
    for (const float degrees : {0.05f, 0.3f}) {
        AnimCurve curve;
        curve.SetKeyType(AnimCurve::kKeyTypeQuaternion);
        // The two angles fall on either side of the 1e-6 limit in BlendFormula. For 0.05 degrees
        // the half angle is 0.00044 radians and 1 - d is about 1e-7, so the weights are linear.
        // For 0.3 degrees it is 0.0026 radians and about 3.4e-6, so the sine weights apply.
        const Quaternion b = AxisAngle(axis, degrees);
        ASSERT_TRUE(curve.AddKey(0, Quaternion()) && curve.AddKey(4, b));
        Quaternion out;
        ASSERT_TRUE(curve.EvaluateInternal(1.0f, out));
        ExpectNear(BlendFormula(Quaternion(), b, 0.25), out, 1e-6f);
    }
}

TEST(AnimCurveTest, BakedCurvesReadTheKeyOfTheTruncatedFrame) {
    AnimCurve curve = FloatCurve({});
    // Baked reads pick a key by its frame alone, so every frame from 10 to 20 gets one. The value
    // is the frame times 100, which shows directly which key was read.
    for (u32 frame = 10; frame <= 20; ++frame) ASSERT_TRUE(curve.AddKey(frame, float(frame) * 100.0f));
    // The range has to match the keys exactly. Starting a frame early or ending a frame late is
    // refused, and so is 11 to 20, although each of its frames has a key. A refused call leaves
    // the curve unbaked.
    EXPECT_FALSE(curve.SetBaked(9, 20));
    EXPECT_FALSE(curve.SetBaked(10, 21));
    EXPECT_FALSE(curve.SetBaked(11, 20));
    EXPECT_FALSE(curve.IsBaked());
    ASSERT_TRUE(curve.SetBaked(10, 20));
    EXPECT_TRUE(curve.IsBaked());
    EXPECT_EQ(10u, curve.GetFirstBakedFrame());
    EXPECT_EQ(20u, curve.GetLastBakedFrame());

    struct Case {
        float t;
        float expected;
    };
    // 10.99 reads the key of frame 10 and gives 1000, where a linear blend would give 1099.
    // Positions outside the range hold the end keys, even 1e30, which is far too large to convert
    // to an integer frame. NaN gives the first key.
    const Case cases[] = {{-2.0f, 1000}, {3.0f, 1000},  {10.99f, 1000}, {11.0f, 1100},  {14.9f, 1400},
                          {20.0f, 2000}, {25.0f, 2000}, {1e30f, 2000},  {-1e30f, 1000}, {kNaN, 1000}};
    for (const Case& c : cases) {
        float out = 0.0f;
        EXPECT_TRUE(curve.EvaluateInternal(c.t, out)) << c.t;
        EXPECT_EQ(c.expected, out) << c.t;
    }

    // The copy carries the baked state along with the keys: 14.9 still gives 1400 instead of a
    // blend.
    const AnimCurve copy(curve);
    float out = 0.0f;
    EXPECT_TRUE(copy.IsBaked());
    EXPECT_TRUE(copy.EvaluateInternal(14.9f, out));
    EXPECT_EQ(1400.0f, out);
    // Emptying the curve also clears the baked state, so the next evaluation fails for want of
    // keys.
    curve.Empty();
    EXPECT_FALSE(curve.IsBaked());
    EXPECT_FALSE(curve.EvaluateInternal(14.9f, out));
}

TEST(AnimCurveTest, AddKeyKeepsFrameOrderAndRefusesDuplicates) {
    // The order covers adding before the first key, between two keys and after the last one.
    AnimCurve curve = FloatCurve({{10, 1.0f}, {0, 0.0f}, {5, 0.5f}, {20, 2.0f}, {15, 1.5f}});
    EXPECT_EQ((std::vector<u32>{0, 5, 10, 15, 20}), Frames(curve));
    EXPECT_EQ((std::vector<float>{0.0f, 0.5f, 1.0f, 1.5f, 2.0f}), FloatValues(curve));
    // A refused duplicate must leave the stored value alone: none of the 9s may appear in the
    // check that follows.
    for (const u32 frame : {0u, 5u, 20u}) EXPECT_FALSE(curve.AddKey(frame, 9.0f)) << frame;
    EXPECT_EQ((std::vector<float>{0.0f, 0.5f, 1.0f, 1.5f, 2.0f}), FloatValues(curve));
    // A float key takes 8 bytes, 4 for the frame and 4 for the value.
    EXPECT_EQ(5u * 8u, curve.ComputeSystemMemoryUsed());

    // Without a reservation the buffer grows by exactly one record.
    AnimCurve grown = FloatCurve({{0, 0.0f}});
    // The check compares two readings of the allocation total, so nothing else that counts towards
    // it may be allocated or freed in between.
    const u32 before = Memory::GetAllocSize();
    ASSERT_TRUE(grown.AddKey(1, 1.0f));
    EXPECT_EQ(before + 8u, Memory::GetAllocSize());
    // The reservation is for 10 keys in total, not 10 more. Two keys exist already, and the loop
    // adds the remaining eight, frames 2 to 9, without the total changing.
    ASSERT_TRUE(grown.ReserveKeys(10));
    const u32 reserved = Memory::GetAllocSize();
    for (u32 frame = 2; frame < 10; ++frame) ASSERT_TRUE(grown.AddKey(frame, 1.0f));
    EXPECT_EQ(reserved, Memory::GetAllocSize());

    {
        // This curve never reserved room, so each AddKey needs new memory. Frame 30 would go at
        // the end and frame 7 into the middle; after both failures the old keys must still be
        // there in order.
        FailingAllocator failing;
        EXPECT_FALSE(curve.AddKey(30, 3.0f));
        EXPECT_FALSE(curve.AddKey(7, 3.0f));
        EXPECT_FALSE(curve.ReserveKeys(100));
    }
    EXPECT_EQ((std::vector<u32>{0, 5, 10, 15, 20}), Frames(curve));

    curve.RemoveKeyAt(1);
    // Only four keys are left, so index 10 is out of range and the call changes nothing.
    curve.RemoveKeyAt(10);
    EXPECT_EQ((std::vector<u32>{0, 10, 15, 20}), Frames(curve));
}

TEST(AnimCurveTest, SetKeyOverwritesInPlaceOrAdds) {
    AnimCurve curve = FloatCurve({{0, 0.0f}, {10, 1.0f}});
    // Frames 10 and 0 exist, so only their values change, while frame 5 is new and goes into its
    // sorted place.
    EXPECT_TRUE(curve.SetKey(10, 4.0f));
    EXPECT_TRUE(curve.SetKey(5, 2.0f));
    EXPECT_TRUE(curve.SetKey(0, 2.0f));
    EXPECT_EQ((std::vector<u32>{0, 5, 10}), Frames(curve));
    EXPECT_EQ((std::vector<float>{2.0f, 2.0f, 4.0f}), FloatValues(curve));
}

TEST(AnimCurveTest, AddedRotationsAreNormalisedUnlessNearlyNull) {
    AnimCurve curve;
    curve.SetKeyType(AnimCurve::kKeyTypeQuaternion);
    ASSERT_TRUE(curve.AddKey(0, Quaternion(0, 0, 0, 2)));
    ASSERT_TRUE(curve.AddKey(1, Quaternion(0, 3, 0, 4)));
    // With a length of 0.0005 this quaternion counts as nearly null and is stored as it is, not
    // scaled up to unit length.
    ASSERT_TRUE(curve.AddKey(2, Quaternion(0, 0, 0, 0.0005f)));
    // Frame 3 is new, so SetKey adds a key here, while the next call overwrites frame 1. Both
    // paths must normalise: (2, 0, 0, 0) becomes (1, 0, 0, 0) and (0, 0, -5, 0) becomes (0, 0, -1,
    // 0).
    ASSERT_TRUE(curve.SetKey(3, Quaternion(2, 0, 0, 0)));
    ASSERT_TRUE(curve.SetKey(1, Quaternion(0, 0, -5, 0)));
    const Quaternion expected[] = {Quaternion(0, 0, 0, 1), Quaternion(0, 0, -1, 0), Quaternion(0, 0, 0, 0.0005f),
                                   Quaternion(1, 0, 0, 0)};
    for (u32 i = 0; i < 4; ++i) {
        Quaternion q;
        ASSERT_TRUE(curve.GetKeyValueAt(i, q));
        ExpectNear(expected[i], q, 1e-7f);
    }
}

TEST(AnimCurveTest, ConstantFlagFollowsTheKeys) {
    struct Case {
        std::vector<float> values;
        bool constant;
    };
    // The flag is set for a single key or for two keys that agree within a small tolerance;
    // 4.0000005 is one float step above 4. Three equal keys do not set it, so a longer curve
    // becomes constant only once its keys are reduced to two or fewer.
    const Case cases[] = {
        {{}, false}, {{4.0f}, true}, {{4.0f, 4.0000005f}, true}, {{4.0f, 4.1f}, false}, {{4.0f, 4.0f, 4.0f}, false}};
    for (const Case& c : cases) {
        AnimCurve curve = FloatCurve({});
        for (u32 i = 0; i < c.values.size(); ++i) ASSERT_TRUE(curve.AddKey(i, c.values[i]));
        EXPECT_EQ(c.constant, curve.IsConstant()) << c.values.size();
    }

    AnimCurve curve = FloatCurve({{0, 1.0f}, {1, 1.0f}, {2, 1.0f}});
    // Removing the middle key leaves two equal ones, so the flag has to be worked out again after
    // a removal and, as the next step shows, after a value is overwritten.
    curve.RemoveKeyAt(1);
    EXPECT_TRUE(curve.IsConstant());
    ASSERT_TRUE(curve.SetKey(2, 3.0f));
    EXPECT_FALSE(curve.IsConstant());
    curve.Empty();
    EXPECT_FALSE(curve.IsConstant());
}

TEST(AnimCurveTest, OptimizeDropsOnlyKeysEqualToBothNeighbours) {
    struct Case {
        std::vector<float> values;
        std::vector<u32> frames;
        bool constant;
    };
    const float a = 1.0f, b = 2.0f;
    // In {a, a, a, b, b} only key 1 has equal neighbours on both sides; key 2 is next to a b and
    // key 3 next to an a. The end keys stay, so five equal keys shrink to frames 0 and 4, and
    // those two equal keys then make the curve constant.
    const Case cases[] = {
        {{a, a, a, b, b}, {0, 2, 3, 4}, false},
        {{a, a, a, a, a}, {0, 4}, true},
        // A straight ramp keeps every key.
        {{0, 1, 2, 3, 4}, {0, 1, 2, 3, 4}, false},
        {{b, a, a, a, a, b}, {0, 1, 4, 5}, false},
        {{a, a}, {0, 1}, true},
    };
    for (const Case& c : cases) {
        AnimCurve curve = FloatCurve({});
        for (u32 i = 0; i < c.values.size(); ++i) ASSERT_TRUE(curve.AddKey(i, c.values[i]));
        // Success does not mean that keys were dropped: the ramp returns true as well and keeps
        // all five.
        EXPECT_TRUE(curve.Optimize());
        EXPECT_EQ(c.frames, Frames(curve));
        EXPECT_EQ(c.constant, curve.IsConstant());
    }
}

TEST(AnimCurveTest, ScaleMultipliesEveryComponentExceptOfRotations) {
    // The curve named none never gets a key type, so Scale has nothing to work on and must report
    // false.
    AnimCurve v3, f, v2, v4, q, none;
    v3.SetKeyType(AnimCurve::kKeyTypeVector3);
    f.SetKeyType(AnimCurve::kKeyTypeFloat);
    v2.SetKeyType(AnimCurve::kKeyTypeVector2);
    v4.SetKeyType(AnimCurve::kKeyTypeVector4);
    q.SetKeyType(AnimCurve::kKeyTypeQuaternion);
    ASSERT_TRUE(v3.AddKey(0, Vector3(1, -2, 3)) && v3.AddKey(5, Vector3(0.5f, 0, 4)));
    ASSERT_TRUE(f.AddKey(0, 1.5f) && v2.AddKey(0, Vector2(1, 2)) && v4.AddKey(0, Vector4(1, 2, 3, 4)));
    ASSERT_TRUE(q.AddKey(0, Quaternion(0, 0.6f, 0, 0.8f)));

    EXPECT_TRUE(v3.Scale(2.0f));
    EXPECT_TRUE(f.Scale(2.0f));
    EXPECT_TRUE(v2.Scale(2.0f));
    EXPECT_TRUE(v4.Scale(-1.0f));
    // Rotations are refused outright, and the last check of the test confirms that the key kept
    // its value.
    EXPECT_FALSE(q.Scale(2.0f));
    EXPECT_FALSE(none.Scale(2.0f));

    Vector3 r3;
    float rf;
    Vector2 r2;
    Vector4 r4;
    Quaternion rq;
    EXPECT_TRUE(v3.GetKeyValueAt(0, r3) && r3 == Vector3(2, -4, 6));
    EXPECT_TRUE(v3.GetKeyValueAt(1, r3) && r3 == Vector3(1, 0, 8));
    EXPECT_TRUE(f.GetKeyValueAt(0, rf) && rf == 3.0f);
    EXPECT_TRUE(v2.GetKeyValueAt(0, r2) && r2 == Vector2(2, 4));
    EXPECT_TRUE(v4.GetKeyValueAt(0, r4) && r4 == Vector4(-1, -2, -3, -4));
    EXPECT_TRUE(q.GetKeyValueAt(0, rq) && rq == Quaternion(0, 0.6f, 0, 0.8f));
}

TEST(AnimCurveTest, RotationsAreMadeContinuousAcrossTheHalfTurn) {
    struct Case {
        std::vector<float> yaws;
        // Keys whose quaternion comes out negated (the same rotation, on the near hemisphere).
        std::vector<bool> flipped;
    };
    // Yaws of 179 and -179 have half angles of 89.5 and -89.5, so their dot product is cos 179,
    // nearly -1, and the key at -179 is expected negated. In each row the first and last keys are
    // expected to keep their sign.
    const Case cases[] = {
        {{170, 179, -179, -170}, {false, false, true, false}},
        {{-170, 175, 160}, {false, true, false}},
        {{10, 20, 30}, {false, false, false}},
        // Two keys are left as they are.
        {{170, -170}, {false, false}},
    };
    for (const Case& c : cases) {
        AnimCurve curve;
        curve.SetKeyType(AnimCurve::kKeyTypeQuaternion);
        for (u32 i = 0; i < c.yaws.size(); ++i) ASSERT_TRUE(curve.AddKey(i * 10, Yaw(c.yaws[i])));
        EXPECT_TRUE(curve.MakeRotationsContinuous());
        for (u32 i = 0; i < c.yaws.size(); ++i) {
            Quaternion q;
            ASSERT_TRUE(curve.GetKeyValueAt(i, q));
            const Quaternion original = Yaw(c.yaws[i]);
            // Both quaternions have unit length, so the dot product with the original is 1 for a
            // key left alone and -1 for a negated one.
            EXPECT_NEAR(c.flipped[i] ? -1.0f : 1.0f, Dot(q, original), 1e-5f) << c.yaws[i];
        }
    }

    AnimCurve translation;
    translation.SetKeyType(AnimCurve::kKeyTypeVector3);
    // A curve of another key type is not an error: the call succeeds.
    EXPECT_TRUE(translation.MakeRotationsContinuous());
}

TEST(AnimCurveTest, CopiesAreDeep) {
    AnimCurve curve = FloatCurve({{0, 1.0f}, {4, 2.0f}});
    AnimCurve copy(curve);
    // Changing the source after the copy was made shows that the two do not share key memory: the
    // copy still reads 2 at frame 4.
    ASSERT_TRUE(curve.SetKey(4, 7.0f));
    EXPECT_EQ((std::vector<float>{1.0f, 2.0f}), FloatValues(copy));
    AnimCurve assigned;
    assigned = curve;
    EXPECT_EQ((std::vector<float>{1.0f, 7.0f}), FloatValues(assigned));
    EXPECT_EQ(AnimCurve::kKeyTypeFloat, assigned.GetKeyType());
    {
        FailingAllocator failing;
        AnimCurve untouched = FloatCurve({});
        // The assignment cannot get memory for the two keys, so the target must end up empty and
        // not with a key count that has no keys behind it.
        untouched = curve;
        EXPECT_EQ(0u, untouched.GetKeyCount());
    }
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
