/*
 * Checks the transform hierarchy against arithmetic written out separately, so that an error in
 * the engine's quaternion or matrix code cannot hide in the expected values. RotateByAxes and
 * PlainLocalToParent compute one level by hand, and the random test chains them from leaf to root.
 * A changed transform stays out of date until Update; conversions work component by component
 * before it and through the cached matrix after it, so several tests depend on where Update is
 * called. The remaining tests cover parent links, sibling order, aiming and degenerate input.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "EngineCore/HighLevel/Object/Transform.h"

using namespace Velmora::EngineCore;

namespace {

constexpr float kHalfSqrt2 = 0.70710678f;
// Sine and cosine of 45 degrees make a turn of 90 degrees about Z. Under the rule in RotateByAxes
// it takes (1, 0, 0) to (0, -1, 0).
const Quaternion kQuarterTurnZ(0, 0, kHalfSqrt2, kHalfSqrt2);

void ExpectNear(const Vector3& a, const Vector3& b, float tolerance = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// The rotation rule written out from the axis images of a unit quaternion, independent of the
// quaternion product.
Vector3 RotateByAxes(const Quaternion& q, const Vector3& v) {
    // The input has to be a unit quaternion, otherwise the result is scaled by its squared length.
    // For kQuarterTurnZ the images are X = (0, -1, 0), Y = (1, 0, 0) and Z = (0, 0, 1), so (2, 4,
    // 6) becomes (4, -2, 6).
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    const Vector3 X(w * w + x * x - y * y - z * z, 2 * (x * y - w * z), 2 * (x * z + w * y));
    const Vector3 Y(2 * (x * y + w * z), w * w - x * x + y * y - z * z, 2 * (y * z - w * x));
    const Vector3 Z(2 * (x * z - w * y), 2 * (y * z + w * x), w * w - x * x - y * y + z * z);
    return X * v.x + Y * v.y + Z * v.z;
}

struct Placement {
    Vector3 translation, scale, shear;
    Quaternion rotation;
};

// One level of a hierarchy with every inheritance option on: scale, shear, rotate, translate.
Vector3 PlainLocalToParent(const Placement& p, Vector3 v) {
    v = Vector3(v.x * p.scale.x, v.y * p.scale.y, v.z * p.scale.z);
    // The shear of the matrices: x' = x + sx y + (sy + sx sz) z, y' = y + sz z.
    const Vector3 sheared(v.x + p.shear.x * v.y + (p.shear.y + p.shear.x * p.shear.z) * v.z, v.y + p.shear.z * v.z,
                          v.z);
    // For example, shear (0.1, 0.2, 0.3) takes (1, 1, 1) to (1 + 0.1 + 0.23, 1 + 0.3, 1) = (1.33,
    // 1.3, 1). Rotation must come after this step, since shear acts along the unrotated axes.
    v = sheared;
    return RotateByAxes(p.rotation, v) + p.translation;
}

// Dividing by the length gives the unit quaternion that RotateByAxes relies on. The rotations are
// not evenly spread, which does not matter for a comparison.
Quaternion RandomRotation(std::mt19937& random) {
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    Quaternion q(unit(random), unit(random), unit(random), unit(random));
    const float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    return Quaternion(q.x / n, q.y / n, q.z / n, q.w / n);
}

TEST(Transform, RandomHierarchiesAgreeWithAPlainComputation) {
    // The expected values are computed and not written down as numbers, because the same seed may
    // yield other values with another compiler: the order in which constructor arguments are
    // evaluated is unspecified.
    std::mt19937 random(42);
    std::uniform_real_distribution<float> position(-10.0f, 10.0f), size(0.5f, 2.0f), slant(-0.3f, 0.3f);
    for (int round = 0; round < 50; ++round) {
        // Depth runs through 1 to 4. Odd rounds have shear, so sheared chains are 2 or 4 deep and
        // the chains converted back below are 1 or 3 deep.
        const int depth = 1 + round % 4;
        std::vector<Placement> placements(depth);
        // Sized once up front, because children are linked by address and a reallocation would
        // move their parents.
        std::vector<Transform> chain(depth);
        for (int i = 0; i < depth; ++i) {
            Placement& p = placements[i];
            p.translation = Vector3(position(random), position(random), position(random));
            p.rotation = RandomRotation(random);
            p.scale = Vector3(size(random), size(random), size(random));
            p.shear = round % 2 ? Vector3(slant(random), slant(random), slant(random)) : Vector3(0, 0, 0);
            chain[i].SetTranslation(p.translation, kParentSpace);
            chain[i].SetRotation(p.rotation, kParentSpace);
            chain[i].SetScale(p.scale);
            chain[i].SetShear(p.shear);
            // Passing false keeps the local values just set, which are the ones recorded in
            // placements.
            if (i > 0) chain[i].SetParent(&chain[i - 1], false);
        }
        const Vector3 point(position(random), position(random), position(random));
        Vector3 expected = point;
        for (int i = depth - 1; i >= 0; --i) expected = PlainLocalToParent(placements[i], expected);

        Transform& leaf = chain[depth - 1];
        Vector3 slow = point;
        leaf.LocalToGlobal(slow, true, true, true, true);  // out of date: component-wise path
        ExpectNear(slow, expected, 1e-3f);
        leaf.Update();
        Vector3 fast = point;
        leaf.LocalToGlobal(fast, true, true, true, true);  // cached matrix
        ExpectNear(fast, expected, 1e-3f);

        if (round % 2 == 0) {  // without shear the way back is exact
            Vector3 back = fast;
            leaf.GlobalToLocal(back, true, true, true, true);
            ExpectNear(back, point, 1e-3f);
            Vector3 inverse = leaf.GetGlobalToLocalMatrix().TransformVector34(fast);
            ExpectNear(inverse, point, 1e-3f);
        }
    }
}

TEST(Transform, RotationRuleAndAxes) {
    Transform transform;
    Vector3 v(1, 2, 3);
    transform.LocalToGlobal(v, true, true, true, true);
    ExpectNear(v, Vector3(1, 2, 3));
    transform.SetRotation(kQuarterTurnZ, kParentSpace);
    transform.Update();
    ExpectNear(transform.GetXAxis(kGlobalSpace), Vector3(0, -1, 0));
    Vector3 x(1, 0, 0);
    transform.LocalToGlobal(x, true, true, true, true);
    ExpectNear(x, Vector3(0, -1, 0));
}

TEST(Transform, HintBitsFollowTheValues) {
    Transform transform;
    transform.SetScale(Vector3(1.0005f, 1, 1));
    transform.Update();
    EXPECT_FALSE(transform.GetFlags() & Transform::kFlagHasScale);
    // Were the scale of 1.0005 applied, this would come back as 2.001. The bit's threshold lies
    // between a deviation of 0.0005 and one of 0.002.
    Vector3 v(2, 0, 0);
    transform.LocalToParent(v, true, true, true, true);
    EXPECT_EQ(v.x, 2.0f);  // the component-wise path ignores the tiny scale
    EXPECT_NEAR(transform.GetLocalToGlobalMatrix().m[0], 1.0005f, 1e-6f);  // the matrix keeps it
    transform.SetScale(Vector3(1.002f, 1, 1));
    transform.Update();
    EXPECT_TRUE(transform.GetFlags() & Transform::kFlagHasScale);

    // A point equal to the translation comes back as zero without touching rotation or scale.
    transform.SetTranslation(Vector3(4, 5, 6), kParentSpace);
    // Dividing by this zero scale is what the shortcut for a point at the translation avoids.
    transform.SetScale(Vector3(0, 1, 1));
    Vector3 p(4, 5, 6);
    transform.ParentToLocal(p, true, true, true, true);
    ExpectNear(p, Vector3(0, 0, 0));

    // A zero scale component divides to 0, never to infinity or NaN.
    Vector3 q(5, 6, 7);
    // Subtracting the translation leaves (1, 1, 1); y and z divide by 1, while x has scale 0 and
    // becomes 0.
    transform.ParentToLocal(q, true, true, true, true);
    ExpectNear(q, Vector3(0, 1, 1));
    Sphere sphere(Vector3(4, 5, 6), 3.0f);
    transform.GlobalToLocal(sphere);
    EXPECT_TRUE(std::isfinite(sphere.radius));
}

TEST(Transform, ParentCyclesAreRefused) {
    Transform a, b, c;
    ASSERT_TRUE(b.SetParent(&a, false));
    ASSERT_TRUE(c.SetParent(&b, false));
    EXPECT_FALSE(a.SetParent(&c, false));
    EXPECT_FALSE(a.SetParent(&a, false));
    EXPECT_EQ(a.GetParent(), nullptr);
    EXPECT_TRUE(a.IsAncestorOf(&c));
    EXPECT_FALSE(c.IsAncestorOf(&a));
    EXPECT_FALSE(a.IsAncestorOf(&a));
}

TEST(Transform, RotateAroundAndTarget) {
    Transform transform;
    transform.SetTranslation(Vector3(1, 0, 0), kParentSpace);
    // Only the position orbits; the transform's own rotation stays the identity. The turn runs
    // opposite to LocalToGlobal with the same quaternion: (1, 0, 0) goes to (0, 1, 0) here and to
    // (0, -1, 0) there.
    transform.RotateAround(Vector3(0, 0, 0), kQuarterTurnZ, kParentSpace);
    ExpectNear(transform.GetTranslation(), Vector3(0, 1, 0));
    EXPECT_EQ(transform.GetRotation(), Quaternion(0, 0, 0, 1));

    // Looking at a point: -Z turns towards it.
    Transform eye;
    eye.Target(Vector3(10, 0, 0), Vector3(0, 1, 0), 1.0f, kGlobalSpace);
    eye.Update();
    ExpectNear(eye.GetZAxis(kGlobalSpace), Vector3(-1, 0, 0));
    ExpectNear(eye.GetYAxis(kGlobalSpace), Vector3(0, 1, 0));

    // Nothing changes for the own position, a zero up vector or a negative factor.
    const Quaternion before = eye.GetRotation();
    eye.Target(Vector3(0, 0, 0), Vector3(0, 1, 0), 1.0f, kGlobalSpace);
    eye.Target(Vector3(0, 5, 0), Vector3(0, 0, 0), 1.0f, kGlobalSpace);
    eye.Target(Vector3(0, 5, 0), Vector3(0, 1, 0), -1.0f, kGlobalSpace);
    EXPECT_EQ(eye.GetRotation(), before);

    // Half-way: a quarter turn towards -X from looking down -Z is an eighth of a turn.
    Transform half;
    // The full turn would take the Z axis from (0, 0, 1) to (1, 0, 0); factor 0.5 stops at 45
    // degrees, where x and z are equal.
    half.Target(Vector3(-10, 0, 0), Vector3(0, 1, 0), 0.5f, kGlobalSpace);
    half.Update();
    const Vector3 forward = half.GetZAxis(kGlobalSpace);
    EXPECT_NEAR(forward.x, kHalfSqrt2, 1e-4f);
    EXPECT_NEAR(forward.z, kHalfSqrt2, 1e-4f);

    // Up parallel to the view direction: the current X axis builds the up vector.
    Transform straight;
    // With up parallel to the view their cross product is zero and gives no side axis, hence the
    // fallback.
    straight.Target(Vector3(0, 10, 0), Vector3(0, 1, 0), 1.0f, kGlobalSpace);
    straight.Update();
    ExpectNear(straight.GetZAxis(kGlobalSpace), Vector3(0, -1, 0));
}

TEST(Transform, SetParentKeepsGlobalOrLocalValues) {
    Transform parent, child;
    parent.SetTranslation(Vector3(5, 0, 0), kParentSpace);
    parent.SetRotation(kQuarterTurnZ, kParentSpace);
    parent.SetScale(Vector3(2, 2, 2));
    child.SetTranslation(Vector3(1, 2, 3), kParentSpace);
    child.SetRotation(Quaternion(0, kHalfSqrt2, 0, kHalfSqrt2), kParentSpace);

    // Passing true recomputes the local values so that the global placement stays, although the
    // parent is moved, turned and scaled by 2.
    child.SetParent(&parent, true);
    child.Update();
    Vector3 origin(0, 0, 0);
    child.LocalToGlobal(origin, true, true, true, true);
    ExpectNear(origin, Vector3(1, 2, 3));
    Vector3 unitX(1, 0, 0), expectedX = RotateByAxes(Quaternion(0, kHalfSqrt2, 0, kHalfSqrt2), Vector3(1, 0, 0));
    // The first flag leaves out the translation, so this converts a direction. Its expected length
    // of 1 shows that the child's local scale makes up for the parent's 2.
    child.LocalToGlobal(unitX, false, true, true, true);
    ExpectNear(unitX, expectedX);
    EXPECT_EQ(parent.GetFirstChild(), &child);

    child.SetParent(nullptr, true);
    child.Update();
    ExpectNear(child.GetTranslation(), Vector3(1, 2, 3));
    EXPECT_EQ(parent.GetFirstChild(), nullptr);

    child.SetParent(&parent, false);  // keeps local values: moves with the parent
    ExpectNear(child.GetTranslation(), Vector3(1, 2, 3));
    child.Update();
    Vector3 moved(0, 0, 0);
    child.LocalToGlobal(moved, true, true, true, true);
    // The child's origin (1, 2, 3) is scaled to (2, 4, 6), turned to (4, -2, 6) and moved to (9,
    // -2, 6). The child's own rotation has no effect on its origin.
    Vector3 expected = RotateByAxes(kQuarterTurnZ, Vector3(2, 4, 6)) + Vector3(5, 0, 0);
    ExpectNear(moved, expected);
}

TEST(Transform, ChildrenLeaveTheSiblingListFromAnyPlace) {
    Transform parent, other;
    Transform children[6];
    for (Transform& child : children) child.SetParent(&parent, false);
    auto list = [](const Transform& of) {
        std::vector<const Transform*> found;
        for (const Transform* c = of.GetFirstChild(); c; c = c->GetNextSibling()) found.push_back(c);
        return found;
    };
    // Newest first; then the middle, the first and the last one leave, one of them for another parent.
    EXPECT_EQ(list(parent), (std::vector<const Transform*>{&children[5], &children[4], &children[3], &children[2],
                                                           &children[1], &children[0]}));
    children[3].SetParent(nullptr, false);
    // Goes straight to another parent, so SetParent itself has to take the child out of the old
    // list.
    children[5].SetParent(&other, false);
    children[0].SetParent(nullptr, true);
    EXPECT_EQ(list(parent), (std::vector<const Transform*>{&children[4], &children[2], &children[1]}));
    EXPECT_EQ(list(other), (std::vector<const Transform*>{&children[5]}));
    // A returning child goes to the front again, not back to its former place.
    children[3].SetParent(&parent, false);
    children[2].SetParent(nullptr, false);
    EXPECT_EQ(list(parent), (std::vector<const Transform*>{&children[3], &children[4], &children[1]}));
    // Some of the children have no parent by now, so clearing a parent that is already null has to
    // work as well.
    for (Transform& child : children) child.SetParent(nullptr, false);
    EXPECT_EQ(parent.GetFirstChild(), nullptr);
    EXPECT_EQ(other.GetFirstChild(), nullptr);
}

TEST(Transform, WithoutScaleInheritanceTheWayBackIsExact) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> position(-5.0f, 5.0f);
    for (int round = 0; round < 20; ++round) {
        Transform parent, child;
        parent.SetTranslation(Vector3(position(random), position(random), position(random)), kParentSpace);
        parent.SetRotation(RandomRotation(random), kParentSpace);
        parent.SetScale(Vector3(1.5f, 0.5f, 2.0f));
        // The child is never updated in this test, so both conversions run out of date, under a
        // parent whose scale differs per axis. Only the round trip is checked, not the global
        // position in between.
        child.SetInheritanceOption(2, false);
        child.SetTranslation(Vector3(position(random), position(random), position(random)), kParentSpace);
        child.SetRotation(RandomRotation(random), kParentSpace);
        child.SetParent(&parent, false);
        const Vector3 point(position(random), position(random), position(random));
        Vector3 v = point;
        child.LocalToGlobal(v, true, true, true, true);
        child.GlobalToLocal(v, true, true, true, true);
        ExpectNear(v, point, 1e-3f);
    }
}

TEST(Transform, InvalidateReachesEveryDescendantAndUpdateBuildsParentsFirst) {
    Transform root, middle, leaf;
    middle.SetParent(&root, false);
    leaf.SetParent(&middle, false);
    root.SetTranslation(Vector3(1, 0, 0), kParentSpace);
    // Called on the leaf alone, this also has to bring middle and root up to date, as the leaf's
    // matrix builds on theirs.
    leaf.Update();
    EXPECT_FALSE(root.IsOutOfDate());
    EXPECT_FALSE(middle.IsOutOfDate());
    EXPECT_FALSE(leaf.IsOutOfDate());
    root.Translate(Vector3(1, 0, 0), kParentSpace);
    // Nothing was called on the leaf since its update; the mark came down from root through
    // middle. Without it the next conversion would use the old matrix and give x = 1 instead of 2.
    EXPECT_TRUE(leaf.IsOutOfDate());
    leaf.Update();
    Vector3 p(0, 0, 0);
    leaf.LocalToGlobal(p, true, true, true, true);
    ExpectNear(p, Vector3(2, 0, 0));
    EXPECT_NEAR(leaf.GetGlobalUniformScale(), 1.0f, 1e-6f);
}

}  // namespace
