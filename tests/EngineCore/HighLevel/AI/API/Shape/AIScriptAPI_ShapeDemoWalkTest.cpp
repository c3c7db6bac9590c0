// The "shape" package's skeleton rows on the demo game's walker, loaded from the demo pack and
// posed by its clip "Walk", through both twins: the walker turned and moved inside a turned, moved
// parent, its joints read in each space against glm from the pose record and the two transforms,
// a half-weighted rotation override against glm's slerp, and a copy of the walker driven by the
// walker's skeleton through the clone link.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "EngineCore/HighLevel/AI/API/Object/AIScriptAPIObject.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXSkeleton.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXSkinningData.h"
#include "EngineCore/HighLevel/Object/ObjectGroupAttributes.h"
#include "EngineCore/LowLevel/Core/Files/FileManager.h"
#include "tests/EngineCore/HighLevel/AI/API/PackageTwins.h"
#include "tests/EngineCore/HighLevel/AI/API/Shape/ShapeScriptFixture.h"
#include "tests/data/DemoGame/DemoWalk.h"
#include "tests/support/DemoPack.h"
#include "tests/support/DemoWalkNavigation.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace ShapeDemoWalkTest {

typedef AIScriptAPIObject O;

glm::quat About(float degrees, float x, float y, float z) {
    return glm::angleAxis(glm::radians(degrees), glm::normalize(glm::vec3(x, y, z)));
}
// An engine quaternion as scripts see it, the turn glm's quaternion of the same numbers makes.
glm::quat ScriptForm(const Quaternion& q) { return glm::quat(-q.w, q.x, q.y, q.z); }
// Script Euler angles: a turn about x first, then about z, then about y.
glm::quat ScriptAngles(float x, float y, float z) { return About(y, 0, 1, 0) * About(z, 0, 0, 1) * About(x, 1, 0, 0); }

::testing::AssertionResult SameTurn(const glm::quat& actual, const glm::quat& expected) {
    const float sign = glm::dot(actual, expected) < 0.0f ? -1.0f : 1.0f;
    for (int i = 0; i < 4; ++i)
        if (std::fabs(actual[i] * sign - expected[i]) > 1e-4f)
            return ::testing::AssertionFailure()
                   << "(" << actual.x << ", " << actual.y << ", " << actual.z << ", " << actual.w << ") instead of ("
                   << expected.x << ", " << expected.y << ", " << expected.z << ", " << expected.w << ")";
    return ::testing::AssertionSuccess();
}
::testing::AssertionResult Near(const glm::vec3& actual, const glm::vec3& expected) {
    if (glm::length(actual - expected) <= 1e-4f) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") instead of ("
                                         << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

class AIScriptAPI_ShapeDemoWalkTest : public ShapeScriptFixture {
protected:
    void SetUp() override {
        ShapeScriptFixture::SetUp();
        String gameName;
        ASSERT_TRUE(MountDemoPack(gameName, "AIScriptAPI_ShapeDemoWalkTest"));
        pWalker = LoadStillDemoWalker(pWalk);
        ASSERT_NE(pWalker, nullptr);
        Name("w", pWalker);
        ASSERT_TRUE(RunCommand(PackageTwins::Bind({"shape"})));
    }
    void TearDown() override {
        if (pWalk) pWalk->Release();
        Kernel::GetInstance()->GetFileManager()->RemoveAllPakFile();
        ShapeScriptFixture::TearDown();
    }
    static GFXSkinningData* Pose(Object* object) { return InstanceOf(object)->GetSkinningData(); }
    static const GFXSkinningData::Joint& Joint(Object* object, const char* name) {
        GFXSkinningData* pose = Pose(object);
        u32 index = 0;
        EXPECT_TRUE(pose->GetSkeleton()->SearchJointIndex(GFXSkeleton::ComputeJointKey(String(name)), index));
        return pose->GetJointAt(index);
    }
    // Runs statements with S the package's twin and h the walker; what they trace.
    std::string Statements(const char* twins, const std::string& statements) {
        EXPECT_TRUE(RunCommand(std::string("twins = ") + twins));
        return Run("local S, h = twins.shape, obj ( 'w' ) " + statements);
    }
    // The numbers an expression's values show, separated by commas.
    std::vector<float> Numbers(const char* twins, const std::string& expression) {
        std::stringstream shown(Statements(twins, "trace = showAll ( " + expression + " )"));
        std::vector<float> numbers;
        for (std::string item; std::getline(shown, item, ',');) numbers.push_back(std::stof(item));
        return numbers;
    }
    glm::vec3 Vector(const char* twins, const std::string& expression) {
        const std::vector<float> n = Numbers(twins, expression);
        EXPECT_EQ(n.size(), 3u) << expression;
        return n.size() == 3 ? glm::vec3(n[0], n[1], n[2]) : glm::vec3(NAN);
    }

    Scene* pWalk = nullptr;
    Object* pWalker = nullptr;
};

// The walker, turned and moved, inside a group turned and moved in the scene: each joint's
// translation, rotation and axes in global space go through the walker's and the group's
// transforms, in parent space through the walker's alone, in local space (2, and any other value)
// they are the pose record's.
TEST_F(AIScriptAPI_ShapeDemoWalkTest, JointsInEachSpaceAgainstGlm) {
    Object* group = pWalk->CreateObject(Object::kTypeGroup);
    ASSERT_NE(group, nullptr);
    group->GetGroupAttributes()->AddSubObject(pWalker, false, kInvalidIndex);
    const glm::quat groupTurn = About(50.0f, 1, 2, 3), walkerTurn = About(-35.0f, 0, 1, 1);
    const glm::vec3 groupAt(1, 2, 3), walkerAt(4, -1, 2);
    O::SetTranslation(group, groupAt.x, groupAt.y, groupAt.z, kParentSpace);
    O::SetRotationQuaternion(group, groupTurn.x, groupTurn.y, groupTurn.z, groupTurn.w, kParentSpace);
    O::SetTranslation(pWalker, walkerAt.x, walkerAt.y, walkerAt.z, kParentSpace);
    O::SetRotationQuaternion(pWalker, walkerTurn.x, walkerTurn.y, walkerTurn.z, walkerTurn.w, kParentSpace);
    // A quarter second of the clip: the legs are turned.
    for (u32 frame = 0; frame < 15; ++frame) pWalk->RunOneFrame(1.0f / 60.0f, frame);

    const struct {
        int iSpace;
        glm::quat qTurn;
        glm::vec3 vMove;
    } spaces[] = {
        {0, groupTurn * walkerTurn, groupAt + groupTurn * walkerAt},
        {1, walkerTurn, walkerAt},
        {2, glm::quat(1, 0, 0, 0), glm::vec3(0)},
        {7, glm::quat(1, 0, 0, 0), glm::vec3(0)},
    };
    for (const char* twins : PackageTwins::kTwins) {
        for (const char* joint : {DemoWalk::HipsJoint(), DemoWalk::LeftLegJoint(), DemoWalk::RightLegJoint()}) {
            const GFXSkinningData::Joint& pose = Joint(pWalker, joint);
            const glm::vec3 at(pose.vTranslation.x, pose.vTranslation.y, pose.vTranslation.z);
            const glm::quat turn = ScriptForm(pose.qRotation);
            for (const auto& space : spaces) {
                SCOPED_TRACE(::testing::Message() << twins << ", " << joint << ", space " << space.iSpace);
                const std::string args = std::string("h, '") + joint + "', " + std::to_string(space.iSpace);
                EXPECT_TRUE(Near(Vector(twins, "S.getSkeletonJointTranslation ( " + args + " )"),
                                 space.vMove + space.qTurn * at));
                const glm::quat expected = space.qTurn * turn;
                const glm::vec3 angles = Vector(twins, "S.getSkeletonJointRotation ( " + args + " )");
                EXPECT_TRUE(SameTurn(ScriptAngles(angles.x, angles.y, angles.z), expected));
                EXPECT_TRUE(
                    Near(Vector(twins, "S.getSkeletonJointXAxis ( " + args + " )"), expected * glm::vec3(1, 0, 0)));
                EXPECT_TRUE(
                    Near(Vector(twins, "S.getSkeletonJointYAxis ( " + args + " )"), expected * glm::vec3(0, 1, 0)));
                EXPECT_TRUE(
                    Near(Vector(twins, "S.getSkeletonJointZAxis ( " + args + " )"), expected * glm::vec3(0, 0, 1)));
            }
        }
        // The legs swing: the clip's pose is not the rest pose.
        EXPECT_GT(std::fabs(Joint(pWalker, DemoWalk::LeftLegJoint()).qRotation.x), 0.1f);
    }
}

// A rotation override in local space with factor 0.5 turns the left leg halfway, along the
// shorter arc, from its clip pose to the override.
TEST_F(AIScriptAPI_ShapeDemoWalkTest, HalfWeightedRotationOverrideIsGlmsSlerp) {
    pWalk->RunOneFrame(1.0f / 60.0f, 0);
    const glm::quat clipPose = ScriptForm(Joint(pWalker, DemoWalk::LeftLegJoint()).qRotation);
    const glm::quat target = About(70.0f, 1, 0, 2);
    const glm::quat expected = glm::slerp(clipPose, target, 0.5f);
    std::ostringstream override;
    override << "S.overrideSkeletonJointRotationQuaternion ( h, 'LeftLeg', " << target.x << ", " << target.y << ", "
             << target.z << ", " << target.w << ", 2, ";
    for (const char* twins : PackageTwins::kTwins) {
        SCOPED_TRACE(twins);
        EXPECT_EQ(Statements(twins, override.str() + "0 )"), "");
        EXPECT_TRUE(SameTurn(ScriptForm(Joint(pWalker, DemoWalk::LeftLegJoint()).qRotation), clipPose));
        EXPECT_EQ(Statements(twins, override.str() + "0.5 )"), "");
        EXPECT_TRUE(SameTurn(ScriptForm(Joint(pWalker, DemoWalk::LeftLegJoint()).qRotation), expected));
        EXPECT_TRUE(Near(Vector(twins, "S.getSkeletonJointXAxis ( h, 'LeftLeg', 2 )"), expected * glm::vec3(1, 0, 0)));
        EXPECT_TRUE(Near(Vector(twins, "S.getSkeletonJointZAxis ( h, 'LeftLeg', 2 )"), expected * glm::vec3(0, 0, 1)));
    }
}

// A copy of the walker without a clip of its own, controlled by the walker, takes the walker's
// joint values when the walker's next frame poses it; links back and to itself are refused.
TEST_F(AIScriptAPI_ShapeDemoWalkTest, ACopyFollowsTheWalkerThroughTheCloneLink) {
    // The scene runs each object once a frame number.
    u32 frame = 0;
    for (const char* twins : PackageTwins::kTwins) {
        SCOPED_TRACE(twins);
        Object* copy = pWalk->CreateObject(pWalker->GetType());
        ASSERT_NE(copy, nullptr);
        ASSERT_TRUE(copy->Copy(*pWalker, true));
        copy->DestroyAnimController();
        ASSERT_NE(Pose(copy), nullptr);
        ASSERT_NE(Pose(copy), Pose(pWalker));
        Name("copy", copy);
        EXPECT_EQ(Statements(twins,
                             "S.addSkeletonCloneModifier ( obj ( 'copy' ), h )"
                             " S.addSkeletonCloneModifier ( h, obj ( 'copy' ) ) S.addSkeletonCloneModifier ( h, h )"),
                  "");
        EXPECT_EQ(Pose(pWalker)->GetControlledInstanceCount(), 1u);
        EXPECT_EQ(Pose(copy)->GetControlledInstanceCount(), 0u);
        const Quaternion rest = Joint(copy, DemoWalk::LeftLegJoint()).qRotation;

        pWalk->RunOneFrame(1.0f / 60.0f, frame++);
        for (const char* name : {DemoWalk::HipsJoint(), DemoWalk::LeftLegJoint(), DemoWalk::RightLegJoint()}) {
            const GFXSkinningData::Joint &from = Joint(pWalker, name), &to = Joint(copy, name);
            EXPECT_EQ(to.qPoseRotation, from.qPoseRotation) << name;
            EXPECT_EQ(to.qRotation, from.qRotation) << name;
            EXPECT_EQ(to.vTranslation, from.vTranslation) << name;
        }
        EXPECT_FALSE(SameTurn(ScriptForm(Joint(copy, DemoWalk::LeftLegJoint()).qRotation), ScriptForm(rest)))
            << "the copy's leg did not move";
        Pose(pWalker)->RemoveAllControlledInstances();
    }
}

}  // namespace ShapeDemoWalkTest
