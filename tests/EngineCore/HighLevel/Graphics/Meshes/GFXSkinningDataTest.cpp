// Skinning data: identity matrices at the bind pose, poses moving bind-pose vertices with their
// joints, overrides, scale inheritance and runtime offsets, the lock protocol, attached transforms
// and controlled instances of the same and of other skeletons, and the joints' box of a skeleton
// without joints.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "EngineCore/HighLevel/Graphics/Meshes/GFXSkinningData.h"
#include "EngineCore/HighLevel/Object/Transform.h"
#include "tests/EngineCore/HighLevel/Graphics/Meshes/SkeletonTestSupport.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace {

// Drives GFXSkinningData through a fixture that pairs one instance with the base fixture's
// skeleton. A test adds joints, computes the skeleton's absolute values and hands it over with
// SetSkeleton, which leaves the data at the bind pose. Poses are then written to the joints' input
// fields inside a write lock, and the results (translations, rotations, scales, skinning matrices,
// box) are read after Unlock, which recomputes them and passes the pose on to attached transforms
// and controlled instances. A pose persists until overwritten, so later steps in a test build on
// earlier ones. This quarter turn takes +X to -Y and +Y to +X.
const Quaternion kSkinQuarterTurnZ(0.0f, 0.0f, 0.7071068f, 0.7071068f);

::testing::AssertionResult IsIdentity(const Matrix44& m, float tolerance) {
    // The 16 elements form a 4x4 matrix, so the diagonal lies at 0, 5, 10 and 15, the multiples of
    // 5.
    for (u32 i = 0; i < 16; ++i) {
        const float expected = (i % 5 == 0) ? 1.0f : 0.0f;
        if (std::fabs(m.m[i] - expected) > tolerance)
            return ::testing::AssertionFailure() << "element " << i << " is " << m.m[i];
    }
    return ::testing::AssertionSuccess();
}

class GFXSkinningDataTest : public SkeletonFixture {
protected:
    void SetUp() override {
        SkeletonFixture::SetUp();
        // A failed assertion here skips the test body, but gtest still runs TearDown, which is why
        // that checks pData for null.
        ASSERT_TRUE(GFXSkinningData::Create(&pData));
    }
    void TearDown() override {
        // The data goes before the base fixture's teardown because it can still hold a reference
        // to the skeleton.
        if (pData) pData->Release();
        SkeletonFixture::TearDown();
    }
    // A root at the origin and a child at (1, 0, 0) below it.
    void MakeArm() {
        AddJoint("Root", "", Vector3());
        AddJoint("Child", "Root", Vector3(1.0f, 0.0f, 0.0f));
        // Absolute values come before SetSkeleton, since the data shows its bind pose and joints'
        // box as soon as the skeleton is set.
        pSkeleton->ComputeAbsoluteValues();
        pData->SetSkeleton(pSkeleton);
    }
    // The index comes from the fixture's lookup by name, so data passed in should use the
    // fixture's skeleton. The test with a second skeleton reads its follower through indices
    // searched in that skeleton instead.
    GFXSkinningData::Joint& Posed(const std::string& name, GFXSkinningData* data = nullptr) {
        return (data ? data : pData)->GetJointAt(Index(name));
    }
    // Locks for writing, lets change alter the pose, marks it changed and unlocks.
    template <typename Change>
    void Pose(Change change, GFXSkinningData* data = nullptr) {
        GFXSkinningData* target = data ? data : pData;
        target->Lock(GFXSkinningData::kLockWrite);
        change();
        // The flag has to be raised between Lock and Unlock: one raised before Lock is not
        // counted, and without it Unlock leaves the old results in place.
        target->SetChanged();
        target->Unlock();
    }

    GFXSkinningData* pData = nullptr;
};

TEST_F(GFXSkinningDataTest, TheBindPoseGivesIdentityMatrices) {
    RandomGeometry random(7);
    AddJoint("Pelvis", "", random.Vector(-2.0f, 2.0f), random.Rotation(), random.Rotation());
    const char* chain[] = {"Spine", "Chest", "Neck", "Head"};
    const char* parent = "Pelvis";
    for (const char* name : chain) {
        // Each joint hangs below the previous one, giving Pelvis, Spine, Chest, Neck, Head. Thigh
        // then adds a second branch at Pelvis, so the order of the joints is not simply one chain.
        AddJoint(name, parent, random.Vector(-1.0f, 1.0f), random.Rotation(), random.Rotation());
        parent = name;
    }
    AddJoint("Thigh", "Pelvis", random.Vector(-1.0f, 1.0f), random.Rotation(), random.Rotation());
    pSkeleton->ComputeAbsoluteValues();
    pData->SetSkeleton(pSkeleton);

    ASSERT_EQ(pData->GetJointCount(), 6u);
    // Starts from the first joint's position, not from a default box, so that the origin is not
    // included unless a joint lies there.
    Box expected(pSkeleton->GetJointAt(0).vAbsoluteTranslation, pSkeleton->GetJointAt(0).vAbsoluteTranslation);
    for (u32 i = 0; i < pData->GetJointCount(); ++i) {
        SCOPED_TRACE("joint " + std::to_string(i));
        const GFXSkinningData::Joint& joint = pData->GetJointAt(i);
        // Skinning takes a vertex from the bind pose to the current one. With no pose applied the
        // two are equal, so matrix and deltas must be neutral for any random joints, within
        // rounding gathered down the chain.
        EXPECT_TRUE(IsIdentity(joint.mSkinning, 2e-5f));
        EXPECT_TRUE(VectorsNear(joint.vTranslationDelta, Vector3(), 2e-5f));
        EXPECT_TRUE(SameRotation(joint.qRotationDelta, Quaternion(), 2e-5f));
        expected.Extend(pSkeleton->GetJointAt(i).vAbsoluteTranslation);
    }
    EXPECT_TRUE(VectorsNear(pData->GetJointsBoundingBox().min, expected.min, 1e-5f));
    EXPECT_TRUE(VectorsNear(pData->GetJointsBoundingBox().max, expected.max, 1e-5f));
    EXPECT_EQ(pData->GetLockMode(), GFXSkinningData::kLockNone);
}

TEST_F(GFXSkinningDataTest, APoseMovesBindVerticesWithTheirJoint) {
    MakeArm();
    Pose([&] { Posed("Root").qPoseRotation = kSkinQuarterTurnZ; });
    // The child's bind offset (1, 0, 0) is turned by its parent's rotation and becomes (0, -1, 0).
    EXPECT_TRUE(VectorsNear(Posed("Child").vTranslation, Vector3(0.0f, -1.0f, 0.0f), 1e-6f));
    // The whole arm turns rigidly: each joint's matrix takes its bind-pose vertices along.
    for (const char* joint : {"Root", "Child"}) {
        for (const Vector3& vertex :
             {Vector3(2.0f, 0.0f, 0.0f), Vector3(1.0f, 1.0f, 0.0f), Vector3(0.0f, 0.0f, 3.0f)}) {
            // The root sits at the origin, so a plain rotation about the origin is the expected
            // result for both joints: (2, 0, 0) goes to (0, -2, 0), (1, 1, 0) to (1, -1, 0), and
            // (0, 0, 3) stays.
            EXPECT_TRUE(VectorsNear(Posed(joint).mSkinning.TransformVector34(vertex),
                                    Matrix44().CreateRotation(kSkinQuarterTurnZ).TransformVector33(vertex), 1e-5f));
        }
    }
    // The box spans the joint positions, not vertices: the root at (0, 0, 0) and the child at (0,
    // -1, 0).
    EXPECT_TRUE(VectorsNear(pData->GetJointsBoundingBox().min, Vector3(0.0f, -1.0f, 0.0f), 1e-6f));
    EXPECT_TRUE(VectorsNear(pData->GetJointsBoundingBox().max, Vector3(0.0f, 0.0f, 0.0f), 1e-6f));

    // A scaled root scales the child's offset and the vertices around the root.
    Pose([&] {
        // The turn of the first pose is still stored and would swing the scaled offset to -Y
        // unless reset.
        Posed("Root").qPoseRotation = Quaternion();
        Posed("Root").vCustomScale = Vector3(2.0f, 3.0f, 4.0f);
    });
    // The offset is scaled per axis: (1, 0, 0) times (2, 3, 4) gives (2, 0, 0).
    EXPECT_TRUE(VectorsNear(Posed("Child").vTranslation, Vector3(2.0f, 0.0f, 0.0f), 1e-6f));
    EXPECT_TRUE(VectorsNear(Posed("Root").mSkinning.TransformVector34(Vector3(1.0f, 1.0f, 1.0f)),
                            Vector3(2.0f, 3.0f, 4.0f), 1e-6f));
}

TEST_F(GFXSkinningDataTest, OverridesBlendTowardsTheirTargets) {
    AddJoint("Root", "", Vector3());
    pSkeleton->ComputeAbsoluteValues();
    pData->SetSkeleton(pSkeleton);
    // A quaternion holds the sine and cosine of half the angle, so 0.3926991 (pi / 8) makes a turn
    // of 45 degrees, half of the quarter turn.
    const Quaternion eighthTurnZ(0.0f, 0.0f, std::sin(0.3926991f), std::cos(0.3926991f));
    struct Case {
        const char* szWhat;
        float fTranslationWeight;
        Vector3 vTranslation;
        float fRotationWeight;
        Quaternion qOverride;
        Quaternion qRotation;
    };
    // The joint starts at the origin without rotation, so weight 0.5 towards (2, 0, 0) gives (1,
    // 0, 0). Negating all four parts of a quaternion leaves its rotation the same, so half way to
    // the negated quarter turn must be the eighth turn, not a point on the long way round. Equal
    // rotations have a zero angle between them, where a spherical blend would divide by a zero
    // sine.
    const Case cases[] = {
        {"half way to the translation", 0.5f, Vector3(1.0f, 0.0f, 0.0f), 0.0f, Quaternion(), Quaternion()},
        {"a weight of 0.0000005 leaves it", 0.0000005f, Vector3(), 0.0f, Quaternion(), Quaternion()},
        {"the shorter arc to a negated target", 0.0f, Vector3(), 0.5f, Quaternion(0.0f, 0.0f, -0.7071068f, -0.7071068f),
         eighthTurnZ},
        {"a target equal to the rotation blends linearly", 0.0f, Vector3(), 0.25f, Quaternion(), Quaternion()},
        {"a full rotation weight reaches the target", 0.0f, Vector3(), 1.0f, kSkinQuarterTurnZ, kSkinQuarterTurnZ},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szWhat);
        Pose([&] {
            GFXSkinningData::Joint& joint = Posed("Root");
            // Each case writes both weights and both targets, so nothing is left over from the
            // case before. The translation target is the same throughout and has no effect at
            // weight 0.
            joint.fTranslationOverrideWeight = c.fTranslationWeight;
            joint.vTranslationOverride = Vector3(2.0f, 0.0f, 0.0f);
            joint.fRotationOverrideWeight = c.fRotationWeight;
            joint.qRotationOverride = c.qOverride;
        });
        EXPECT_TRUE(VectorsNear(Posed("Root").vTranslation, c.vTranslation, 1e-6f));
        EXPECT_TRUE(SameRotation(Posed("Root").qRotation, c.qRotation, 1e-5f));
    }
}

TEST_F(GFXSkinningDataTest, ChildrenInheritOnlyUniformParentScales) {
    MakeArm();
    struct Case {
        Vector3 vParentScale;
        bool bInherits;
        Vector3 vChildScale;
    };
    // One axis differing, 2.5 against 2, is enough to stop the inheritance, and the child then
    // keeps a scale of 1 instead of taking part of the parent's. The last case shows that a
    // uniform scale is not passed on without the flag either.
    const Case cases[] = {
        {Vector3(2.0f, 2.0f, 2.0f), true, Vector3(2.0f, 2.0f, 2.0f)},
        {Vector3(2.0f, 2.0f, 2.5f), true, Vector3(1.0f, 1.0f, 1.0f)},
        {Vector3(2.0f, 2.0f, 2.0f), false, Vector3(1.0f, 1.0f, 1.0f)},
    };
    for (const Case& c : cases) {
        Pose([&] {
            Posed("Root").vCustomScale = c.vParentScale;
            // This replaces the whole flag word, including kJointHasAttachedTransforms; no
            // transform is attached in this test.
            Posed("Child").iFlags = c.bInherits ? u32(GFXSkinningData::kJointInheritsUniformScale) : 0u;
        });
        EXPECT_EQ(Posed("Child").vScale, c.vChildScale);
        EXPECT_EQ(Posed("Child").vSkinningScale, c.vChildScale);
    }
}

TEST_F(GFXSkinningDataTest, RuntimeOffsetsMoveChildrenInTheirOwnFrame) {
    MakeArm();
    Pose([&] {
        Posed("Root").qPoseRotation = kSkinQuarterTurnZ;
        // Neither the root nor the child may show this offset: the child's expected position below
        // has no share of the 5.
        Posed("Root").vRuntimeTranslation = Vector3(5.0f, 0.0f, 0.0f);
        Posed("Child").vRuntimeTranslation = Vector3(0.0f, 1.0f, 0.0f);
    });
    EXPECT_EQ(Posed("Root").vTranslation, Vector3());  // a root is not moved by it
    // The root's turn applies to both parts of the child's position: the bind offset (1, 0, 0)
    // becomes (0, -1, 0) and the runtime offset (0, 1, 0) becomes (1, 0, 0), together (1, -1, 0).
    EXPECT_TRUE(VectorsNear(Posed("Child").vTranslation, Vector3(1.0f, -1.0f, 0.0f), 1e-6f));
}

TEST_F(GFXSkinningDataTest, OnlyAChangedWritingLockRecomputes) {
    MakeArm();
    // A copy, because the joint's own field changes once the pose is recomputed.
    const Vector3 bind = Posed("Child").vTranslation;
    // A read lock, even with the changed flag raised inside it.
    pData->Lock(GFXSkinningData::kLockRead);
    // The value stays stored in the joint although this lock does not apply it; the last step of
    // the test relies on that.
    Posed("Child").vPoseTranslation = Vector3(7.0f, 0.0f, 0.0f);
    pData->SetChanged();
    pData->Unlock();
    EXPECT_EQ(Posed("Child").vTranslation, bind);
    // Unlock clears the flag even when it recomputes nothing, so it cannot leak into the next
    // lock.
    EXPECT_FALSE(pData->IsChanged());
    EXPECT_EQ(pData->GetLockMode(), GFXSkinningData::kLockNone);
    // A flag raised before Lock does not count; a write without the flag recomputes nothing.
    pData->SetChanged();
    pData->Lock(GFXSkinningData::kLockWrite);
    pData->Unlock();
    EXPECT_EQ(Posed("Child").vTranslation, bind);
    // With the flag, the pose written earlier takes effect.
    Pose([] {});
    // The pose translation replaces the bind offset (1, 0, 0); added to it, the result would be
    // (8, 0, 0).
    EXPECT_EQ(Posed("Child").vTranslation, Vector3(7.0f, 0.0f, 0.0f));
}

TEST_F(GFXSkinningDataTest, AttachedTransformsFollowTheirJoint) {
    MakeArm();
    // The data writes to these objects through their addresses, and they go out of scope before
    // TearDown releases the data, so both are detached further down.
    Transform attached, other;
    ASSERT_TRUE(pData->AddAttachedTransform(Index("Child"), &attached));
    ASSERT_TRUE(pData->AddAttachedTransform(Index("Child"), &other));
    // The arm has joints 0 and 1, so index 2 is just past the end and is refused.
    EXPECT_FALSE(pData->AddAttachedTransform(2, &attached));
    EXPECT_TRUE(Posed("Child").iFlags & GFXSkinningData::kJointHasAttachedTransforms);
    Pose([&] {
        Posed("Root").qPoseRotation = kSkinQuarterTurnZ;
        Posed("Child").vCustomScale = Vector3(3.0f, 3.0f, 3.0f);
    });
    for (const Transform* transform : {&attached, &other}) {
        // The child's own scale does not move it: it lands where the root's turn puts it, and the
        // scale only shows in the transform's scale and flag.
        EXPECT_TRUE(VectorsNear(transform->GetTranslation(), Vector3(0.0f, -1.0f, 0.0f), 1e-6f));
        EXPECT_TRUE(SameRotation(transform->GetRotation(), kSkinQuarterTurnZ, 1e-6f));
        EXPECT_EQ(transform->GetScale(), Vector3(3.0f, 3.0f, 3.0f));
        EXPECT_TRUE(transform->GetFlags() & Transform::kFlagHasScale);
        EXPECT_TRUE(transform->IsOutOfDate());
    }
    pData->RemoveAttachedTransform(Index("Child"), &attached);
    pData->RemoveAttachedTransform(Index("Child"), &other);
    // The flag tells whether the joint has transforms at all, so it is gone once the second one is
    // removed.
    EXPECT_FALSE(Posed("Child").iFlags & GFXSkinningData::kJointHasAttachedTransforms);
    Pose([&] { Posed("Root").qPoseRotation = Quaternion(); });
    // The child itself is back at (1, 0, 0), while the detached transform keeps the last place it
    // was given.
    EXPECT_TRUE(VectorsNear(attached.GetTranslation(), Vector3(0.0f, -1.0f, 0.0f), 1e-6f));
}

TEST_F(GFXSkinningDataTest, ControlledInstancesOfTheSameSkeletonTakeTheFinishedPose) {
    MakeArm();
    GFXSkinningData* follower = nullptr;
    ASSERT_TRUE(GFXSkinningData::Create(&follower));
    follower->SetSkeleton(pSkeleton);
    // Copied before the pose, as the bind pose's box is what the follower must still report
    // afterwards.
    const Box bindBox = follower->GetJointsBoundingBox();
    ASSERT_TRUE(pData->AddControlledInstance(follower));
    Pose([&] {
        Posed("Root").qPoseRotation = kSkinQuarterTurnZ;
        // Gives the weight a value other than its default, so that the comparison below can tell
        // whether it was copied.
        Posed("Child").fTranslationOverrideWeight = 0.5f;
    });
    for (const char* name : {"Root", "Child"}) {
        const GFXSkinningData::Joint& from = Posed(name);
        const GFXSkinningData::Joint& to = Posed(name, follower);
        EXPECT_EQ(to.qPoseRotation, from.qPoseRotation);
        EXPECT_EQ(to.fTranslationOverrideWeight, from.fTranslationOverrideWeight);
        EXPECT_EQ(to.vTranslation, from.vTranslation);
        // Compares bytes without a tolerance: copied matrices match exactly.
        EXPECT_EQ(0, std::memcmp(to.mSkinning.m, from.mSkinning.m, sizeof(from.mSkinning.m)));
    }
    // Copied, not recomputed: the follower's box stays the bind pose's.
    EXPECT_EQ(follower->GetJointsBoundingBox().min, bindBox.min);
    EXPECT_EQ(follower->GetJointsBoundingBox().max, bindBox.max);
    // Gives up the test's own reference; pData holds another one for the controlled instance.
    follower->Release();
}

TEST_F(GFXSkinningDataTest, ControlledInstancesOfOtherSkeletonsAreRecomputedByJointName) {
    MakeArm();
    // The other skeleton shares "Child" only: its own root and a longer child.
    GFXSkeleton* otherSkeleton = nullptr;
    ASSERT_TRUE(GFXSkeleton::Create(&otherSkeleton));
    for (const char* name : {"Base", "Child"}) ASSERT_TRUE(otherSkeleton->AddEmptyJoint(String(name)));
    u32 base = 0, child = 0;
    // Indices are searched once both joints exist, so the test assumes nothing about the order in
    // which the skeleton keeps them.
    otherSkeleton->SearchJointIndex(JointKey("Base"), base);
    otherSkeleton->SearchJointIndex(JointKey("Child"), child);
    otherSkeleton->GetJointAt(child).iParentKey = JointKey("Base");
    otherSkeleton->GetJointAt(child).vLocalTranslation = Vector3(0.0f, 2.0f, 0.0f);
    otherSkeleton->ComputeAbsoluteValues();

    GFXSkinningData* follower = nullptr;
    GFXSkinningData* last = nullptr;
    ASSERT_TRUE(GFXSkinningData::Create(&follower));
    ASSERT_TRUE(GFXSkinningData::Create(&last));
    follower->SetSkeleton(otherSkeleton);
    last->SetSkeleton(pSkeleton);
    ASSERT_TRUE(pData->AddControlledInstance(follower));
    // The pose runs from pData to follower to last. Although last uses the same skeleton as pData,
    // it receives only what the follower could match by name.
    ASSERT_TRUE(follower->AddControlledInstance(last));  // passed on from the follower

    const Quaternion halfTurnX(1.0f, 0.0f, 0.0f, 0.0f);
    Pose([&] {
        Posed("Root").qPoseRotation = kSkinQuarterTurnZ;
        Posed("Child").qPoseRotation = halfTurnX;
        Posed("Child").vPoseTranslation = Vector3(0.0f, 0.0f, 4.0f);
    });
    const GFXSkinningData::Joint& followed = follower->GetJointAt(child);
    EXPECT_EQ(followed.qPoseRotation, halfTurnX);
    EXPECT_EQ(followed.vPoseTranslation, Vector3(0.0f, 0.0f, 4.0f));
    // The pose translation replaces the follower's local offset (0, 2, 0), and the base is not
    // turned, so the result is (0, 0, 4).
    EXPECT_TRUE(VectorsNear(followed.vTranslation, Vector3(0.0f, 0.0f, 4.0f), 1e-6f));  // under its own base
    // Shows that the result is recomputed, not copied: on the arm, the child's rotation also
    // contains the root's quarter turn.
    EXPECT_TRUE(SameRotation(followed.qRotation, halfTurnX, 1e-6f));
    EXPECT_EQ(follower->GetJointAt(base).qPoseRotation, Quaternion());  // no "Base" here: kept
    EXPECT_EQ(follower->GetLockMode(), GFXSkinningData::kLockNone);
    // The last one shares the arm's skeleton with the follower's pose for "Child" only.
    EXPECT_EQ(Posed("Child", last).qPoseRotation, halfTurnX);
    // The arm's quarter turn stops at the follower, which has no "Root" to carry it further.
    EXPECT_EQ(Posed("Root", last).qPoseRotation, Quaternion());
    EXPECT_TRUE(VectorsNear(Posed("Child", last).vTranslation, Vector3(0.0f, 0.0f, 4.0f), 1e-6f));

    last->Release();
    follower->Release();
    otherSkeleton->Release();
}

TEST_F(GFXSkinningDataTest, ControlledInstancesAreHeldOnceAndNeverInACycle) {
    GFXSkinningData* b = nullptr;
    GFXSkinningData* c = nullptr;
    ASSERT_TRUE(GFXSkinningData::Create(&b));
    ASSERT_TRUE(GFXSkinningData::Create(&c));
    EXPECT_TRUE(pData->AddControlledInstance(b));
    // Adding an instance again succeeds but changes nothing: still one entry and one reference.
    EXPECT_TRUE(pData->AddControlledInstance(b));
    EXPECT_EQ(pData->GetControlledInstanceCount(), 1u);
    // One reference belongs to the test and one to pData.
    EXPECT_EQ(b->GetRefCount(), 2u);
    EXPECT_TRUE(b->AddControlledInstance(c));

    EXPECT_FALSE(pData->AddControlledInstance(pData));
    EXPECT_FALSE(b->AddControlledInstance(pData));
    // Refused although c controls nothing yet: pData leads to b and b to c, so this link would
    // close a ring of three. Instances that hold references to each other in a ring would never be
    // freed, and a pose passed along it would come back to its source.
    EXPECT_FALSE(c->AddControlledInstance(pData));
    EXPECT_FALSE(pData->AddControlledInstance(nullptr));
    // The refused attempts must not leave a reference behind.
    EXPECT_EQ(pData->GetRefCount(), 1u);
    EXPECT_EQ(c->GetControlledInstanceCount(), 0u);
    EXPECT_TRUE(pData->AddControlledInstance(c));  // a second path to c is no cycle

    pData->RemoveControlledInstance(b);
    EXPECT_EQ(b->GetRefCount(), 1u);
    // Removing b closes the gap, so c moves up to index 0.
    EXPECT_EQ(pData->GetControlledInstanceAt(0), c);
    EXPECT_TRUE(c->AddControlledInstance(pData) == false);  // still reached through pData -> c
    b->Release();
    c->Release();
}

TEST_F(GFXSkinningDataTest, JointsWithoutAParentInTheSkeletonAreRoots) {
    AddJoint("A", "", Vector3(1.0f, 0.0f, 0.0f));
    AddJoint("B", "Missing", Vector3(0.0f, 1.0f, 0.0f));
    // C and D name each other as parent and E names itself, so no walk up from them would end. B's
    // parent does not exist.
    AddJoint("C", "D", Vector3(0.0f, 0.0f, 1.0f));
    AddJoint("D", "C", Vector3(0.0f, 0.0f, 2.0f));
    AddJoint("E", "E", Vector3(3.0f, 0.0f, 0.0f));
    AddJoint("F", "A", Vector3(0.0f, 0.0f, 0.0f));
    pSkeleton->ComputeAbsoluteValues();
    pData->SetSkeleton(pSkeleton);
    // 255 is the parent index of a joint without a parent.
    for (const char* root : {"A", "B", "C", "D", "E"}) EXPECT_EQ(Posed(root).iParentIndex, 255u) << root;
    // The counterpart to the roots: an ordinary parent is still found among the broken ones.
    EXPECT_EQ(Posed("F").iParentIndex, Index("A"));
    for (u32 i = 0; i < pData->GetJointCount(); ++i) EXPECT_TRUE(IsIdentity(pData->GetJointAt(i).mSkinning, 1e-6f));

    // The skeleton is held once and let go with SetSkeleton(null).
    EXPECT_EQ(pSkeleton->GetRefCount(), 2u);
    pData->SetSkeleton(pSkeleton);
    EXPECT_EQ(pSkeleton->GetRefCount(), 2u);
    pData->SetSkeleton(nullptr);
    EXPECT_EQ(pSkeleton->GetRefCount(), 1u);
    EXPECT_EQ(pData->GetJointCount(), 0u);
}

TEST_F(GFXSkinningDataTest, ASkeletonWithoutJointsEmptiesTheJointsBox) {
    AddJoint("Only", "", Vector3(3.0f, 4.0f, 5.0f));
    pSkeleton->ComputeAbsoluteValues();
    pData->SetSkeleton(pSkeleton);
    // With a single joint the box shrinks to that joint's position.
    EXPECT_EQ(pData->GetJointsBoundingBox().min, Vector3(3.0f, 4.0f, 5.0f));
    EXPECT_EQ(pData->GetJointsBoundingBox().max, Vector3(3.0f, 4.0f, 5.0f));

    GFXSkeleton* empty = nullptr;
    ASSERT_TRUE(GFXSkeleton::Create(&empty));
    // Set directly after a skeleton with a joint, so a box left over from it would show.
    pData->SetSkeleton(empty);
    EXPECT_EQ(pData->GetJointCount(), 0u);
    // Both corners are zero, not the inverted extremes that a box yet to be extended often starts
    // with.
    EXPECT_EQ(pData->GetJointsBoundingBox().min, Vector3());
    EXPECT_EQ(pData->GetJointsBoundingBox().max, Vector3());
    // Makes the data give back its reference first, so the Release below drops the last one.
    pData->SetSkeleton(nullptr);
    empty->Release();
}

}  // namespace
