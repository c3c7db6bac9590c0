// The "shape" package's skeleton rows and the mesh rows plug-ins reach, through both twins on a
// skinned walker of three joints (Hips, Leg under it, Foot under Leg): names, parents, indices,
// overrides and whether they rebuild the pose, scales, readers in local space, unknown names and
// objects without skinning data, the clone link and its refused loops, and the runtime setters
// native code calls by name.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>

#include "EngineCore/HighLevel/Graphics/Meshes/GFXSkeleton.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXSkinningData.h"
#include "EngineCore/KVEX/KVEXAIVariable.h"
#include "tests/EngineCore/HighLevel/AI/API/PackageTwins.h"
#include "tests/EngineCore/HighLevel/AI/API/Shape/ShapeScriptFixture.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace ShapeSkeletonTest {

class AIScriptAPI_ShapeSkeletonTest : public ShapeScriptFixture {
protected:
    void SetUp() override {
        ShapeScriptFixture::SetUp();
        pSkeleton = Held<GFXSkeleton>(Resource::kTypeSkeleton, "Body");
        pWalker = Held<GFXMesh>(Resource::kTypeMesh, "Walker");
        ASSERT_TRUE(pSkeleton && pWalker);
        struct {
            const char* szName;
            const char* szParent;
            Vector3 vTranslation;
        } const joints[] = {{"Hips", "", Vector3(0.0f, 1.0f, 0.0f)},
                            {"Leg", "Hips", Vector3(0.2f, -0.5f, 0.0f)},
                            {"Foot", "Leg", Vector3(0.0f, -0.5f, 0.0f)}};
        for (const auto& joint : joints) ASSERT_TRUE(pSkeleton->AddEmptyJoint(String(joint.szName)));
        for (const auto& joint : joints) {
            u32 index = 0;
            ASSERT_TRUE(pSkeleton->SearchJointIndex(GFXSkeleton::ComputeJointKey(String(joint.szName)), index));
            GFXSkeleton::Joint& record = pSkeleton->GetJointAt(index);
            record.vLocalTranslation = joint.vTranslation;
            record.iParentKey = *joint.szParent ? GFXSkeleton::ComputeJointKey(String(joint.szParent)) : 0;
        }
        pSkeleton->ComputeAbsoluteValues();
        AddSubset(pWalker, 4, 0);
        AddSubset(pWalker, 4, 0);
        pWalker->SetSkeleton(pSkeleton);
        pBody = AddShape("w", pWalker);
        pFollower = AddShape("w2", pWalker);
        AddShape("crate", pCrate);
        Add("dummy");
        ASSERT_NE(Pose(pBody), nullptr);
        BindTwins();
    }

    static GFXSkinningData* Pose(Object* object) { return InstanceOf(object)->GetSkinningData(); }
    GFXSkinningData::Joint& Joint(Object* object, const char* name) {
        u32 index = 0;
        EXPECT_TRUE(pSkeleton->SearchJointIndex(GFXSkeleton::ComputeJointKey(String(name)), index));
        return Pose(object)->GetJointAt(index);
    }
    // Back to the bind pose with nothing of scripts left, rebuilt.
    void ResetPose(Object* object) {
        GFXSkinningData* pose = Pose(object);
        pose->Lock(GFXSkinningData::kLockWrite);
        for (u32 i = 0; i < pose->GetJointCount(); ++i) {
            GFXSkinningData::Joint& joint = pose->GetJointAt(i);
            joint.iFlags &= ~static_cast<u32>(GFXSkinningData::kJointInheritsUniformScale);
            joint.vCustomScale = Vector3(1.0f, 1.0f, 1.0f);
            joint.qRuntimeRotation = Quaternion();
        }
        pose->Unlock();
        pose->SetInitialPose();
    }
    std::string RunThrough(const char* twins, const std::string& statements) {
        return RunThroughTwins(twins, "local S, h, c = twins.shape, obj ( 'w' ), obj ( 'crate' )", statements);
    }

    GFXSkeleton* pSkeleton = nullptr;
    GFXMesh* pWalker = nullptr;
    Object* pBody = nullptr;
    Object* pFollower = nullptr;
};

// Each case runs its setup, then, when it asks, marks Leg's computed translation with 99s so that a
// rebuild shows by their loss, then its statements.
TEST_F(AIScriptAPI_ShapeSkeletonTest, CasesThroughBothTwins) {
    struct Case {
        const char* szSetup;
        bool bMark;
        const char* szStatements;
        const char* szTrace;
    };
    const Case cases[] = {
        {"", false, "trace = showAll ( S.getSkeletonName ( h ), S.getSkeletonJointCount ( h ) )", "Body,3"},
        // The low 8 bits of the index count; 255 and the count name no joint.
        {"", false,
         "trace = showAll ( S.getSkeletonJointNameAt ( h, 256 ) == S.getSkeletonJointNameAt ( h, 0 ),"
         " S.getSkeletonJointNameAt ( h, 0 ) ~= '', S.getSkeletonJointNameAt ( h, -1 ),"
         " S.getSkeletonJointNameAt ( h, 3 ) )",
         "true,true,,"},
        {"", false,
         "trace = showAll ( S.getSkeletonJointParentJointName ( h, 'Foot' ),"
         " S.getSkeletonJointParentJointName ( h, 'Hips' ), S.getSkeletonJointParentJointName ( h, 'Nope' ) )",
         "Leg,,"},
        // Unknown names and meshes without skinning data: three nils, "", 0; setters do nothing.
        {"S.overrideSkeletonJointTranslation ( h, 'Nope', 5, 5, 5, 2, 1 )"
         " S.setSkeletonJointCustomScale ( c, 'Leg', 3, 3, 3 )",
         false,
         "trace = showAll ( S.getSkeletonJointTranslation ( h, 'Nope', 2 ) ) .. '|' .."
         " showAll ( S.getSkeletonJointZAxis ( c, 'Leg', 0 ) ) .. '|' .."
         " showAll ( S.getSkeletonName ( c ), S.getSkeletonJointCount ( c ), S.getSkeletonJointNameAt ( c, 0 ) )"
         " .. '|' .. showAll ( r3 ( S.getSkeletonJointTranslation ( h, 'Leg', 2 ) ) )",
         "nil,nil,nil|nil,nil,nil|,0,|0.2,0.5,0"},
        // Factors clamped: 1.5 and 1.7 reach the target, -0.3 leaves the computed pose; 7 is local.
        {"", false,
         "S.overrideSkeletonJointTranslation ( h, 'Leg', 1, 2, 3, 2, 1.5 )"
         " trace = showAll ( r3 ( S.getSkeletonJointTranslation ( h, 'Leg', 2 ) ) )",
         "1,2,3"},
        {"", false,
         "S.overrideSkeletonJointTranslation ( h, 'Leg', 1, 2, 3, 7, 1.7 )"
         " trace = showAll ( r3 ( S.getSkeletonJointTranslation ( h, 'Leg', 2 ) ) )",
         "1,2,3"},
        {"", false,
         "S.overrideSkeletonJointTranslation ( h, 'Leg', 1, 2, 3, 2, -0.3 )"
         " trace = showAll ( r3 ( S.getSkeletonJointTranslation ( h, 'Leg', 2 ) ) )",
         "0.2,0.5,0"},
        // The same override again rebuilds nothing; another one does.
        {"S.overrideSkeletonJointTranslation ( h, 'Leg', 1, 2, 3, 2, 1.5 )", true,
         "S.overrideSkeletonJointTranslation ( h, 'Leg', 1, 2, 3, 2, 1 )"
         " trace = showAll ( S.getSkeletonJointTranslation ( h, 'Leg', 2 ) )",
         "99,99,99"},
        {"S.overrideSkeletonJointTranslation ( h, 'Leg', 1, 2, 3, 2, 1.5 )", true,
         "S.overrideSkeletonJointTranslation ( h, 'Leg', 1, 2, 4, 2, 1 )"
         " trace = showAll ( r3 ( S.getSkeletonJointTranslation ( h, 'Leg', 2 ) ) )",
         "1,2,4"},
        // The inheritance flag set twice rebuilds once; cleared, it rebuilds again.
        {"S.setSkeletonJointInheritsParentUniformScale ( h, 'Leg', true )", true,
         "S.setSkeletonJointInheritsParentUniformScale ( h, 'Leg', true )"
         " trace = showAll ( S.getSkeletonJointTranslation ( h, 'Leg', 2 ) )",
         "99,99,99"},
        {"S.setSkeletonJointInheritsParentUniformScale ( h, 'Leg', true )", true,
         "S.setSkeletonJointInheritsParentUniformScale ( h, 'Leg', false )"
         " trace = showAll ( r3 ( S.getSkeletonJointTranslation ( h, 'Leg', 2 ) ) )",
         "0.2,0.5,0"},
        // A custom scale rebuilds.
        {"", true,
         "S.setSkeletonJointCustomScale ( h, 'Leg', 1, 1, 1 )"
         " trace = showAll ( r3 ( S.getSkeletonJointTranslation ( h, 'Leg', 2 ) ) )",
         "0.2,0.5,0"},
        // Identity rotation: the unit axes.
        {"", false,
         "trace = showAll ( r3 ( S.getSkeletonJointXAxis ( h, 'Foot', 2 ) ) ) .. '|' .."
         " showAll ( r3 ( S.getSkeletonJointYAxis ( h, 'Foot', 2 ) ) ) .. '|' .."
         " showAll ( r3 ( S.getSkeletonJointZAxis ( h, 'Foot', 2 ) ) ) .. '|' .."
         " showAll ( r3 ( S.getSkeletonJointRotation ( h, 'Foot', 2 ) ) )",
         "1,0,0|0,1,0|0,0,1|0,0,0"},
        // The mesh rows: opacity as a byte, triangles per subset rounded down, runtime meshes.
        {"", false,
         "S.setMeshOpacity ( c, 0.5 ) local a = S.getMeshOpacity ( c ) S.setMeshOpacity ( c, 2 )"
         " local b = S.getMeshOpacity ( c ) S.setMeshOpacity ( c, -1 )"
         " trace = showAll ( r3 ( a, b, S.getMeshOpacity ( c ) ) )",
         "0.498,1,0"},
        {"", false,
         "trace = showAll ( S.getMeshTriangleCount ( h ), S.getMeshVertexCount ( h ), S.getMeshName ( h ) )",
         "2,8,Walker"},
        {"", false,
         "local m = S.createRuntimeMesh ( obj ( 'dummy' ) )"
         " trace = showAll ( m ~= nil, S.getMeshTriangleCount ( obj ( 'dummy' ) ),"
         " S.setMesh ( obj ( 'dummy' ), S.getMesh ( h ) ), S.getMeshName ( obj ( 'dummy' ) ), S.setMesh ( c, nil ),"
         " S.getMeshName ( c ) )",
         "true,0,true,Walker,false,Crate"},
    };
    for (const char* twins : PackageTwins::kTwins) {
        for (const Case& c : cases) {
            ResetPose(pBody);
            EXPECT_EQ(RunThrough(twins, c.szSetup), "") << twins << ": " << c.szSetup;
            if (c.bMark) Joint(pBody, "Leg").vTranslation = Vector3(99.0f, 99.0f, 99.0f);
            EXPECT_EQ(RunThrough(twins, c.szStatements), c.szTrace) << twins << ": " << c.szStatements;
        }
    }
}

// Every joint setter marks the object's bounds out of date, an override equal to the stored one
// included; a name no joint has leaves them as they were.
TEST_F(AIScriptAPI_ShapeSkeletonTest, SettersInvalidateTheBounds) {
    const struct {
        const char* szStatements;
        bool bInvalidates;
    } cases[] = {
        {"S.overrideSkeletonJointTranslation ( h, 'Leg', 1, 2, 3, 2, 1 )", true},
        {"S.overrideSkeletonJointTranslation ( h, 'Leg', 1, 2, 3, 2, 1 )", true},
        {"S.overrideSkeletonJointRotation ( h, 'Leg', 0, 90, 0, 0, 1 )", true},
        {"S.overrideSkeletonJointRotationQuaternion ( h, 'Leg', 0, 0, 0, 1, 1, 1 )", true},
        {"S.setSkeletonJointCustomScale ( h, 'Foot', 2, 2, 2 )", true},
        {"S.setSkeletonJointInheritsParentUniformScale ( h, 'Foot', true )", true},
        {"S.overrideSkeletonJointTranslation ( h, 'Nope', 1, 2, 3, 2, 1 )", false},
    };
    for (const char* twins : PackageTwins::kTwins) {
        ResetPose(pBody);
        for (const auto& c : cases) {
            pBody->SetState(pBody->GetState() & ~static_cast<u32>(Object::kStateBoundingVolumesOutOfDate));
            EXPECT_EQ(RunThrough(twins, c.szStatements), "") << twins;
            EXPECT_EQ((pBody->GetState() & Object::kStateBoundingVolumesOutOfDate) != 0, c.bInvalidates)
                << twins << ": " << c.szStatements;
        }
    }
}

// A runtime mesh is a temporary resource of the factory, named as one.
TEST_F(AIScriptAPI_ShapeSkeletonTest, RuntimeMeshIsNamedAsATemporaryResource) {
    const std::regex temporary("Temporary resource [0-9]+");
    for (const char* twins : PackageTwins::kTwins) {
        const std::string name =
            RunThrough(twins, "local d = obj ( 'dummy' ) S.createRuntimeMesh ( d ) trace = S.getMeshName ( d )");
        EXPECT_TRUE(std::regex_match(name, temporary)) << twins << ": " << name;
    }
}

// What the setters store: the clamped weight, Euler angles and the quaternion they stand for, the
// zero quaternion as it is, and the scales of the script twin's hidden rows.
TEST_F(AIScriptAPI_ShapeSkeletonTest, StoredOverridesAndScales) {
    for (const char* twins : PackageTwins::kTwins) {
        SCOPED_TRACE(twins);
        ResetPose(pBody);
        GFXSkinningData::Joint& leg = Joint(pBody, "Leg");
        RunThrough(twins, "S.overrideSkeletonJointTranslation ( h, 'Leg', 1, 2, 3, 2, 1.5 )");
        EXPECT_EQ(leg.fTranslationOverrideWeight, 1.0f);
        EXPECT_EQ(leg.vTranslationOverride, Vector3(1.0f, 2.0f, 3.0f));
        RunThrough(twins, "S.overrideSkeletonJointRotation ( h, 'Leg', 0, 90, 0, 2, 0.4 )");
        const Quaternion euler = leg.qRotationOverride;
        EXPECT_FLOAT_EQ(leg.fRotationOverrideWeight, 0.4f);
        RunThrough(twins, "S.overrideSkeletonJointRotationQuaternion ( h, 'Leg', 0, 0.7071068, 0, 0.7071068, 1.9, 1 )");
        // Parent space 1.9 is the object's own rotation, none here.
        EXPECT_NEAR(leg.qRotationOverride.x, euler.x, 1e-5f);
        EXPECT_NEAR(leg.qRotationOverride.y, euler.y, 1e-5f);
        EXPECT_NEAR(leg.qRotationOverride.z, euler.z, 1e-5f);
        EXPECT_NEAR(leg.qRotationOverride.w, euler.w, 1e-5f);
        RunThrough(twins, "S.overrideSkeletonJointRotationQuaternion ( h, 'Leg', 0, 0, 0, 0, 2, 1 )");
        EXPECT_EQ(leg.qRotationOverride, Quaternion(0.0f, 0.0f, 0.0f, 0.0f));
        RunThrough(twins, "S.setSkeletonJointCustomScale ( h, 'Foot', 2, 3, 4 )");
        EXPECT_EQ(Joint(pBody, "Foot").vCustomScale, Vector3(2.0f, 3.0f, 4.0f));
    }
    // The hidden rows are the script twin's alone.
    ResetPose(pBody);
    RunThrough("scriptTwins", "S.setSkeletonJointUniformScale ( h, 'Leg', 2 ) S.setSkeletonJointScale ( h, 'Foot', 2, 2, 2 )"
                              " S.setSkeletonJointTranslation ( h, 'Foot', 0, 0, 1 )");
    EXPECT_EQ(Joint(pBody, "Leg").vCustomScale, Vector3(2.0f, 2.0f, 2.0f));
    EXPECT_EQ(Joint(pBody, "Foot").vCustomScale, Joint(pBody, "Leg").vCustomScale);
    EXPECT_EQ(Joint(pBody, "Foot").vRuntimeTranslation, Vector3(0.0f, 0.0f, 1.0f));
    // The runtime rotation is stored without a rebuild.
    Joint(pBody, "Leg").vTranslation = Vector3(99.0f, 99.0f, 99.0f);
    RunThrough("scriptTwins", "S.setSkeletonJointRotation ( h, 'Leg', 0, 90, 0 )");
    EXPECT_EQ(Joint(pBody, "Leg").vTranslation, Vector3(99.0f, 99.0f, 99.0f));
    EXPECT_NEAR(std::fabs(Joint(pBody, "Leg").qRuntimeRotation.y), 0.7071068f, 1e-5f);
}

// The runtime setters that no table identifier reaches, called by name as native code does.
TEST_F(AIScriptAPI_ShapeSkeletonTest, RuntimeSettersNativeCodeCallsByName) {
    ResetPose(pBody);
    AIStack* stack = Kernel::GetInstance()->GetCurrentAIStack();
    ASSERT_NE(stack, nullptr);
    KVEX::AIVariable args[5] = {};
    KVEX::AIVariable results[3] = {};
    args[0].SetHandleValue(stack->CreateTemporaryHandle(AIStack::kHandleObject, pBody, false));
    args[1].SetStringValue("Foot");
    args[2].SetNumberValue(3.0f);
    args[3].SetNumberValue(0.0f);
    args[4].SetNumberValue(0.0f);
    EXPECT_EQ(KVEX_AIScriptAPI_shape_setSkeletonJointRuntimeUniformScaleOLD(3, args, results), 0);
    EXPECT_EQ(Joint(pBody, "Foot").vCustomScale, Vector3(3.0f, 3.0f, 3.0f));
    EXPECT_EQ(KVEX_AIScriptAPI_shape_setSkeletonJointRuntimeTranslationOLD(5, args, results), 0);
    EXPECT_EQ(Joint(pBody, "Foot").vRuntimeTranslation, Vector3(3.0f, 0.0f, 0.0f));
    Joint(pBody, "Foot").vTranslation = Vector3(99.0f, 99.0f, 99.0f);
    args[2].SetNumberValue(0.0f);
    args[3].SetNumberValue(90.0f);
    EXPECT_EQ(KVEX_AIScriptAPI_shape_setSkeletonJointRuntimeRotationOLD(5, args, results), 0);
    EXPECT_EQ(Joint(pBody, "Foot").vTranslation, Vector3(99.0f, 99.0f, 99.0f));
    EXPECT_NEAR(std::fabs(Joint(pBody, "Foot").qRuntimeRotation.y), 0.7071068f, 1e-5f);
    // Too few arguments: no joint name, nothing changes.
    EXPECT_EQ(KVEX_AIScriptAPI_shape_setSkeletonJointRuntimeUniformScaleOLD(1, args, results), 0);
    EXPECT_EQ(Joint(pBody, "Foot").vCustomScale, Vector3(3.0f, 3.0f, 3.0f));
}

// The follower takes the master's joint values when the master rebuilds; links back to the master
// and to itself are refused.
TEST_F(AIScriptAPI_ShapeSkeletonTest, CloneModifierFollowsAndRefusesLoops) {
    for (const char* twins : PackageTwins::kTwins) {
        SCOPED_TRACE(twins);
        Pose(pBody)->RemoveAllControlledInstances();
        Pose(pFollower)->RemoveAllControlledInstances();
        ResetPose(pBody);
        ResetPose(pFollower);
        RunThrough(twins, "local f = obj ( 'w2' ) S.addSkeletonCloneModifier ( f, h ) S.addSkeletonCloneModifier ( f, h )"
                          " S.addSkeletonCloneModifier ( h, f ) S.addSkeletonCloneModifier ( h, h )"
                          " S.addSkeletonCloneModifier ( c, h )");
        EXPECT_EQ(Pose(pBody)->GetControlledInstanceCount(), 1u);
        EXPECT_EQ(Pose(pFollower)->GetControlledInstanceCount(), 0u);
        EXPECT_EQ(RunThrough(twins, "S.overrideSkeletonJointTranslation ( h, 'Leg', 1, 2, 3, 2, 1 )"
                                    " trace = showAll ( r3 ( S.getSkeletonJointTranslation ( obj ( 'w2' ), 'Leg', 2 ) ) )"),
                  "1,2,3");
    }
}

}  // namespace ShapeSkeletonTest
