// Skeletons: their files of every version and the version 3 file they write, the bind pose in mesh
// space, renaming and adding joints, and files that are malformed, oversized or cut short.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/Math/Matrix44.h"
#include "tests/EngineCore/HighLevel/Graphics/Meshes/SkeletonTestSupport.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace {

const Quaternion kQuarterTurnZ(0.0f, 0.0f, 0.7071068f, 0.7071068f);

class GFXSkeletonTest : public SkeletonFixture {
protected:
    bool Warned(const std::string& text) const {
        return std::find(Warnings().begin(), Warnings().end(), text) != Warnings().end();
    }
    std::vector<u32> Keys() const {
        std::vector<u32> keys;
        for (u32 i = 0; i < pSkeleton->GetJointCount(); ++i) keys.push_back(pSkeleton->GetJointKeyAt(i));
        return keys;
    }
};

// Three joints whose names sort differently from their keys, one scaled in the file.
std::vector<SkeletonFileJoint> ThreeJoints() {
    std::vector<SkeletonFileJoint> joints(3);
    joints[0].sName = "Hips";
    joints[0].vTranslation = Vector3(0.0f, 1.0f, 0.0f);
    joints[0].qOrientation = Quaternion(0.0f, 0.6f, 0.0f, 0.8f);
    joints[1].sName = "Spine";
    joints[1].sParent = "Hips";
    joints[1].vTranslation = Vector3(0.0f, 0.5f, 0.0f);
    joints[1].qRotation = kQuarterTurnZ;
    joints[1].vScale = Vector3(2.0f, 2.0f, 2.0f);
    joints[2].sName = "Head";
    joints[2].sParent = "Spine";
    joints[2].vTranslation = Vector3(0.25f, 0.0f, 0.0f);
    return joints;
}

TEST_F(GFXSkeletonTest, FilesOfEachVersionGiveTheirJoints) {
    std::vector<u32> sorted = {JointKey("Hips"), JointKey("Spine"), JointKey("Head")};
    std::sort(sorted.begin(), sorted.end());
    for (unsigned version : {1u, 2u, 3u}) {
        SCOPED_TRACE("version " + std::to_string(version));
        ASSERT_TRUE(Load(WriteSkeleton(version, 0xC0FFEE00u + version, ThreeJoints())));
        EXPECT_EQ(pSkeleton->GetStoredWord(), 0xC0FFEE00u + version);
        EXPECT_EQ(Keys(), sorted);
        const GFXSkeleton::Joint* spine = Joint("Spine");
        ASSERT_NE(spine, nullptr);
        EXPECT_EQ(spine->iParentKey, JointKey("Hips"));
        EXPECT_EQ(Joint("Hips")->iParentKey, 0u);  // an empty parent name is a root
        EXPECT_EQ(spine->vLocalTranslation, Vector3(0.0f, 0.5f, 0.0f));
        EXPECT_EQ(spine->qLocalRotation, kQuarterTurnZ);
        EXPECT_EQ(Joint("Hips")->qOrientation, Quaternion(0.0f, 0.6f, 0.0f, 0.8f));
        EXPECT_EQ(spine->vScale, Vector3(1.0f, 1.0f, 1.0f));  // the file's (2, 2, 2) is not kept
        EXPECT_EQ(spine->vAbsoluteScale, Vector3(1.0f, 1.0f, 1.0f));
        EXPECT_STREQ(spine->sName.GetText(), version >= 3 ? "Spine" : "");
        EXPECT_FALSE(pSkeleton->HasBeenModified());
    }
}

TEST_F(GFXSkeletonTest, SavingWritesTheVersion3File) {
    // A version 3 file in key order with unit scales comes back byte for byte.
    std::vector<SkeletonFileJoint> joints = ThreeJoints();
    joints[1].vScale = Vector3(1.0f, 1.0f, 1.0f);
    std::sort(joints.begin(), joints.end(),
              [](const SkeletonFileJoint& a, const SkeletonFileJoint& b) { return a.Key() < b.Key(); });
    const RecordBytes original = WriteSkeleton(3, 77, joints);
    ASSERT_TRUE(Load(original));
    ASSERT_TRUE(pSkeleton->Save(String()));
    EXPECT_EQ(TemporaryFolder::ReadFile(FilePath("Body")), std::string(original.Get().begin(), original.Get().end()));

    // A version 2 file is written as version 3 with empty names and unit scales.
    for (SkeletonFileJoint& joint : joints) joint.vScale = Vector3(2.0f, 2.0f, 2.0f);
    ASSERT_TRUE(Load(WriteSkeleton(2, 77, joints)));
    ASSERT_TRUE(pSkeleton->Save(String()));
    for (SkeletonFileJoint& joint : joints) {
        joint.iKey = joint.Key();
        joint.sName.clear();
        joint.vScale = Vector3(1.0f, 1.0f, 1.0f);
    }
    const RecordBytes expected = WriteSkeleton(3, 77, joints);
    EXPECT_EQ(TemporaryFolder::ReadFile(FilePath("Body")), std::string(expected.Get().begin(), expected.Get().end()));
}

TEST_F(GFXSkeletonTest, TheFactoryLoadsSkeletonsByName) {
    WriteFile("Walker", WriteSkeleton(3, 0, ThreeJoints()));
    ResourceFactory* factory = Kernel::GetInstance()->GetResourceFactory();
    Resource* resource = factory->GetResource(Resource::kTypeSkeleton, String("Walker"), String(), false);
    ASSERT_NE(resource, nullptr);
    EXPECT_EQ(static_cast<GFXSkeleton*>(resource)->GetJointCount(), 3u);
    resource->Release();
}

TEST_F(GFXSkeletonTest, TheBindPoseFollowsTheRowRule) {
    // A child at (1, 0, 0) under a root turned a quarter about Z lies at (0, -1, 0).
    AddJoint("Root", "", Vector3(), kQuarterTurnZ);
    AddJoint("Child", "Root", Vector3(1.0f, 0.0f, 0.0f));
    // A root's orientation comes after its rotation, normalised.
    AddJoint("Oriented", "", Vector3(), Quaternion(), Quaternion(0.0f, 0.0f, 0.0f, 2.0f));
    pSkeleton->ComputeAbsoluteValues();
    EXPECT_TRUE(VectorsNear(Joint("Child")->vAbsoluteTranslation, Vector3(0.0f, -1.0f, 0.0f), 1e-6f));
    EXPECT_TRUE(SameRotation(Joint("Child")->qAbsoluteRotation, kQuarterTurnZ, 1e-6f));
    EXPECT_EQ(Joint("Oriented")->qAbsoluteRotation, Quaternion(0.0f, 0.0f, 0.0f, 1.0f));
}

TEST_F(GFXSkeletonTest, AChainComposesEveryAncestorWhateverTheKeyOrder) {
    // Keys chosen so that the leaf sorts first and the root last: the result may not depend on
    // the order in which joints are visited.
    const Quaternion turnX = Quaternion().SetAxisAngle(Vector3(1.0f, 0.0f, 0.0f), 0.5f);
    const Quaternion turnY = Quaternion().SetAxisAngle(Vector3(0.0f, 1.0f, 0.0f), -1.1f);
    std::vector<SkeletonFileJoint> joints(3);
    joints[0].iKey = 30;
    joints[0].vTranslation = Vector3(1.0f, 2.0f, 3.0f);
    joints[0].qRotation = turnX;
    joints[1].iKey = 20;
    joints[1].iParentKey = 30;
    joints[1].vTranslation = Vector3(0.0f, 1.0f, 0.0f);
    joints[1].qRotation = turnY;
    joints[1].qOrientation = turnX;
    joints[2].iKey = 10;
    joints[2].iParentKey = 20;
    joints[2].vTranslation = Vector3(0.5f, 0.0f, 0.0f);
    ASSERT_TRUE(Load(WriteSkeleton(2, 0, joints)));

    // Mesh space by matrices: a point p of a joint's frame goes to p * local(joint) * local(parent)...
    auto local = [](const SkeletonFileJoint& joint) {
        Matrix44 m;
        m.CreateTransfo(joint.vTranslation, joint.qRotation * joint.qOrientation);
        return m;
    };
    // Matrix44's product applies its right operand first.
    const Matrix44 leafToMesh = local(joints[0]) * (local(joints[1]) * local(joints[2]));
    const GFXSkeleton::Joint& leaf = pSkeleton->GetJointAt(0);
    EXPECT_TRUE(VectorsNear(leaf.vAbsoluteTranslation, leafToMesh.GetTranslation(), 1e-5f));
    // Its own rotation, then its parent's rotation and orientation, then the root's rotation.
    EXPECT_TRUE(SameRotation(leaf.qAbsoluteRotation, turnY * turnX * turnX, 1e-5f));
}

TEST_F(GFXSkeletonTest, RenamingMovesTheJointAndItsChildrenFollow) {
    AddJoint("Arm", "", Vector3(1.0f, 0.0f, 0.0f));
    AddJoint("Hand", "Arm", Vector3(0.0f, 1.0f, 0.0f));
    pSkeleton->ComputeAbsoluteValues();
    const GFXSkeleton::Joint before = *Joint("Arm");

    EXPECT_FALSE(pSkeleton->SetJointName(Index("Arm"), String("Hand")));  // the key is taken
    EXPECT_FALSE(pSkeleton->SetJointName(2, String("Leg")));              // no joint 2
    ASSERT_TRUE(pSkeleton->SetJointName(Index("Arm"), String("UpperArm")));
    EXPECT_EQ(Joint("Arm"), nullptr);
    const GFXSkeleton::Joint* renamed = Joint("UpperArm");
    ASSERT_NE(renamed, nullptr);
    EXPECT_STREQ(renamed->sName.GetText(), "UpperArm");
    EXPECT_EQ(renamed->vLocalTranslation, before.vLocalTranslation);
    EXPECT_EQ(renamed->vAbsoluteTranslation, before.vAbsoluteTranslation);
    EXPECT_EQ(Joint("Hand")->iParentKey, JointKey("UpperArm"));
    EXPECT_EQ(pSkeleton->GetJointCount(), 2u);
    EXPECT_TRUE(pSkeleton->HasBeenModified());
}

TEST_F(GFXSkeletonTest, AddingJointsStopsAtAKeyTakenOrAFullSkeleton) {
    ASSERT_TRUE(pSkeleton->AddEmptyJoint(String("J0")));
    pSkeleton->GetJointAt(0).vLocalTranslation = Vector3(5.0f, 0.0f, 0.0f);
    EXPECT_FALSE(pSkeleton->AddEmptyJoint(String("J0")));
    EXPECT_EQ(pSkeleton->GetJointCount(), 1u);
    EXPECT_EQ(pSkeleton->GetJointAt(0).vLocalTranslation, Vector3(5.0f, 0.0f, 0.0f));
    const GFXSkeleton::Joint empty;
    EXPECT_EQ(pSkeleton->GetJointAt(0).qOrientation, empty.qOrientation);
    EXPECT_EQ(pSkeleton->GetJointAt(0).iParentKey, 0u);

    for (u32 i = 1; i < 255; ++i) ASSERT_TRUE(pSkeleton->AddEmptyJoint(String(("J" + std::to_string(i)).c_str())));
    EXPECT_FALSE(pSkeleton->AddEmptyJoint(String("J255")));
    EXPECT_EQ(pSkeleton->GetJointCount(), 255u);
    // A full skeleton still renames: the count does not grow.
    EXPECT_TRUE(pSkeleton->SetJointName(Index("J7"), String("Seven")));
    EXPECT_EQ(pSkeleton->GetJointCount(), 255u);
}

TEST_F(GFXSkeletonTest, ParentCyclesBecomeRootsWithAWarning) {
    // A and B parent each other, C parents itself, D hangs below A, E names a missing parent.
    std::vector<SkeletonFileJoint> joints(5);
    const char* names[] = {"A", "B", "C", "D", "E"};
    const char* parents[] = {"B", "A", "C", "A", "Nowhere"};
    for (int i = 0; i < 5; ++i) {
        joints[i].sName = names[i];
        joints[i].sParent = parents[i];
        joints[i].vTranslation = Vector3(float(i + 1), 0.0f, 0.0f);
        joints[i].qRotation = kQuarterTurnZ;
    }
    ASSERT_TRUE(Load(WriteSkeleton(3, 0, joints)));
    EXPECT_TRUE(Warned("Skeleton 'Body': 3 joints on a cycle of parents are taken as roots"));
    for (const char* root : {"A", "B", "C", "E"}) {
        SCOPED_TRACE(root);
        EXPECT_EQ(Joint(root)->vAbsoluteTranslation, Joint(root)->vLocalTranslation);
        EXPECT_TRUE(SameRotation(Joint(root)->qAbsoluteRotation, kQuarterTurnZ, 1e-6f));
    }
    // D's walk ends at A: (4, 0, 0) turned a quarter, plus A's (1, 0, 0).
    EXPECT_TRUE(VectorsNear(Joint("D")->vAbsoluteTranslation, Vector3(1.0f, -4.0f, 0.0f), 1e-5f));
    EXPECT_EQ(Joint("D")->iParentKey, JointKey("A"));  // the file's keys stay as they were
}

TEST_F(GFXSkeletonTest, BadFilesAreRefusedOrReadAsFarAsTheyGo) {
    std::vector<SkeletonFileJoint> joints = ThreeJoints();
    // Duplicate keys keep the first joint read.
    std::vector<SkeletonFileJoint> twice = {joints[0], joints[0]};
    twice[1].vTranslation = Vector3(9.0f, 9.0f, 9.0f);
    ASSERT_TRUE(Load(WriteSkeleton(3, 0, twice)));
    EXPECT_EQ(pSkeleton->GetJointCount(), 1u);
    EXPECT_EQ(Joint("Hips")->vLocalTranslation, joints[0].vTranslation);

    // More than 255 joints, or an absurd count, is refused and leaves no joint.
    std::vector<SkeletonFileJoint> many(300);
    for (u32 i = 0; i < many.size(); ++i) many[i].iKey = i + 1;
    for (long long count : {300ll, 256ll, 0xFFFFFFFFll}) {
        ASSERT_TRUE(Load(WriteSkeleton(3, 0, joints)));
        EXPECT_FALSE(Load(WriteSkeleton(3, 0, many, count)));
        EXPECT_EQ(pSkeleton->GetJointCount(), 0u);
        EXPECT_TRUE(Warned("Skeleton 'Body' has " + std::to_string(count) + " joints, more than 255: not loaded"));
    }
    many.resize(255);
    EXPECT_TRUE(Load(WriteSkeleton(3, 0, many)));
    EXPECT_EQ(pSkeleton->GetJointCount(), 255u);

    // A count above the sections present reads the sections there are.
    Warnings().clear();
    EXPECT_TRUE(Load(WriteSkeleton(3, 0, joints, 200)));
    EXPECT_EQ(pSkeleton->GetJointCount(), 3u);
    EXPECT_TRUE(Warned("Skeleton 'Body' is truncated"));

    // A wrong tag or a missing file leaves the joints as they were.
    RecordBytes wrongTag;
    wrongTag.Str("WbZ").U8(3).U32(0).U32(0);
    EXPECT_FALSE(Load(wrongTag));
    EXPECT_EQ(pSkeleton->GetJointCount(), 3u);
    pSkeleton->SetName(String("Missing"));
    EXPECT_FALSE(pSkeleton->Load());
    EXPECT_EQ(pSkeleton->GetJointCount(), 3u);
}

TEST_F(GFXSkeletonTest, AFileCutAtEveryLengthKeepsOnlyWholeJoints) {
    const RecordBytes whole = WriteSkeleton(3, 5, ThreeJoints());
    ASSERT_TRUE(Load(whole));
    std::vector<GFXSkeleton::Joint> complete;
    for (u32 i = 0; i < pSkeleton->GetJointCount(); ++i) complete.push_back(pSkeleton->GetJointAt(i));

    for (size_t length = 0; length < whole.Size(); ++length) {
        SCOPED_TRACE("cut at " + std::to_string(length));
        WriteFile("Body", std::vector<u8>(whole.Get().begin(), whole.Get().begin() + length));
        // A cut header fails to load and leaves the joints of the last load.
        if (!pSkeleton->Load()) continue;
        ASSERT_LT(pSkeleton->GetJointCount(), 3u);
        for (u32 i = 0; i < pSkeleton->GetJointCount(); ++i) {
            const GFXSkeleton::Joint& joint = pSkeleton->GetJointAt(i);
            const auto same = std::find_if(complete.begin(), complete.end(), [&joint](const GFXSkeleton::Joint& j) {
                return j.sName == joint.sName && j.vLocalTranslation == joint.vLocalTranslation &&
                       j.iParentKey == joint.iParentKey;
            });
            EXPECT_NE(same, complete.end());
        }
    }
}

}  // namespace
