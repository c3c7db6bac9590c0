// The "object" package's transform operations against glm: a scaled, turned child of a moved,
// turned parent, its points and vectors between spaces, turns in each space, a turn around a
// point and a look at a target. Script quaternions turn vectors as glm's do.
#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "EngineCore/HighLevel/AI/API/Object/AIScriptAPIObject.h"
#include "EngineCore/HighLevel/Object/ObjectGroupAttributes.h"
#include "tests/support/SceneTestFixture.h"

using namespace Velmora::EngineCore;

namespace ObjectMathsTest {

using O = AIScriptAPIObject;

void ExpectNear(const Vector3& actual, const glm::vec3& expected, const char* label) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << label;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << label;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << label;
}

class AIScriptAPIObjectMathsTest : public SceneTestFixture {
protected:
    void SetUp() override {
        SceneTestFixture::SetUp();
        pParent = pScene->CreateObject(Object::kTypeGroup);
        pChild = pScene->CreateObject(0);
        pParent->GetGroupAttributes()->AddSubObject(pChild, false, kInvalidIndex);
        O::SetTranslation(pParent, 1, 2, 3, kParentSpace);
        O::SetRotationQuaternion(pParent, qParent.x, qParent.y, qParent.z, qParent.w, kParentSpace);
        O::SetTranslation(pChild, 4, -1, 2, kParentSpace);
        O::SetRotationQuaternion(pChild, qChild.x, qChild.y, qChild.z, qChild.w, kParentSpace);
        O::SetScale(pChild, 2, 3, 0.5f);
    }
    // The child's point in world coordinates, as glm computes it.
    glm::vec3 ChildToWorld(const glm::vec3& p) const {
        const glm::vec3 inParent = glm::vec3(4, -1, 2) + qChild * (glm::vec3(2, 3, 0.5f) * p);
        return glm::vec3(1, 2, 3) + qParent * inParent;
    }

    const glm::quat qParent = glm::angleAxis(glm::radians(60.0f), glm::normalize(glm::vec3(1, 2, 3)));
    const glm::quat qChild = glm::angleAxis(glm::radians(-35.0f), glm::normalize(glm::vec3(0, 1, 1)));
    Object* pParent = nullptr;
    Object* pChild = nullptr;
};

TEST_F(AIScriptAPIObjectMathsTest, PointsAndVectorsBetweenSpaces) {
    const glm::vec3 p(0.5f, -2, 1);
    ExpectNear(O::TransformPoint(pChild, p.x, p.y, p.z, kLocalSpace, kGlobalSpace), ChildToWorld(p), "local to global");
    ExpectNear(O::TransformPoint(pChild, p.x, p.y, p.z, kLocalSpace, kParentSpace),
               glm::vec3(4, -1, 2) + qChild * (glm::vec3(2, 3, 0.5f) * p), "local to parent");
    ExpectNear(O::TransformPoint(pChild, p.x, p.y, p.z, kParentSpace, kGlobalSpace),
               glm::vec3(1, 2, 3) + qParent * p, "parent to global");
    const glm::vec3 world = ChildToWorld(p);
    ExpectNear(O::TransformPoint(pChild, world.x, world.y, world.z, kGlobalSpace, kLocalSpace), p, "global to local");
    // A vector is turned, neither moved nor scaled.
    ExpectNear(O::TransformVector(pChild, p.x, p.y, p.z, kLocalSpace, kGlobalSpace), qParent * (qChild * p),
               "vector local to global");
    ExpectNear(O::GetTranslation(pChild, kGlobalSpace), ChildToWorld(glm::vec3(0)), "global translation");
    const Quaternion global = O::GetRotationQuaternion(pChild, kGlobalSpace);
    const glm::quat expected = qParent * qChild;
    const float sign = global.w * expected.w < 0 ? -1.0f : 1.0f;
    EXPECT_NEAR(global.x * sign, expected.x, 1e-5f);
    EXPECT_NEAR(global.y * sign, expected.y, 1e-5f);
    EXPECT_NEAR(global.z * sign, expected.z, 1e-5f);
    EXPECT_NEAR(global.w * sign, expected.w, 1e-5f);
    ExpectNear(O::GetDirection(pChild, kGlobalSpace), expected * glm::vec3(0, 0, -1), "direction");
}

// A turn about the parent's axes comes before the local rotation, about the object's own after it.
TEST_F(AIScriptAPIObjectMathsTest, TurnsInEachSpace) {
    const glm::quat turn = glm::angleAxis(glm::radians(20.0f), glm::normalize(glm::vec3(3, -1, 2)));
    const struct {
        Space eSpace;
        glm::quat qExpected;
    } cases[] = {
        {kParentSpace, turn * qChild},
        {kLocalSpace, qChild * turn},
    };
    for (const auto& c : cases) {
        O::SetRotationQuaternion(pChild, qChild.x, qChild.y, qChild.z, qChild.w, kParentSpace);
        O::RotateQuaternion(pChild, turn.x, turn.y, turn.z, turn.w, c.eSpace);
        const glm::vec3 v(1, 2, -0.5f);
        ExpectNear(O::TransformVector(pChild, v.x, v.y, v.z, kLocalSpace, kParentSpace), c.qExpected * v,
                   "turned vector");
    }
}

TEST_F(AIScriptAPIObjectMathsTest, TurnAroundAPointAndLookAtATarget) {
    const glm::vec3 before(4, -1, 2);
    const glm::vec3 pivot(2, 0, -1);
    // Script Euler angles turn the other way round from glm's angle about the same axis.
    const glm::quat turn = glm::angleAxis(glm::radians(-90.0f), glm::vec3(0, 1, 0));
    // The Y turn by 90 degrees of the script's angles, in the parent's frame.
    O::RotateAround(pChild, pivot.x, pivot.y, pivot.z, 0, 90, 0, kParentSpace);
    ExpectNear(O::GetTranslation(pChild, kParentSpace), pivot + turn * (before - pivot), "turned around the point");

    const glm::vec3 target(-3, 5, 7);
    O::LookAt(pChild, target.x, target.y, target.z, kGlobalSpace, 1);
    const Vector3 position = O::GetTranslation(pChild, kGlobalSpace);
    ExpectNear(O::GetDirection(pChild, kGlobalSpace),
               glm::normalize(target - glm::vec3(position.x, position.y, position.z)), "looks at the target");
}

}  // namespace ObjectMathsTest
