// The "object" package's transform operations against glm: a scaled, turned child of a moved,
// turned parent, its points and vectors between spaces, turns in each space, a turn around a
// point in each space and a look at a target. Script quaternions turn vectors as glm's do; the
// script's rotation builders are checked against glm compositions worked out from the engine's
// rotation rule (an engine quaternion turns clockwise seen from the tip of its axis, a product a * b
// turns by a first, and a script form with w negated is the inverse turn).
#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "EngineCore/HighLevel/AI/API/Object/AIScriptAPIObject.h"
#include "EngineCore/HighLevel/Object/ObjectGroupAttributes.h"
#include "tests/support/SceneTestFixture.h"

using namespace Velmora::EngineCore;

namespace ObjectMathsTest {

using O = AIScriptAPIObject;

glm::quat About(float degrees, float x, float y, float z) { return glm::angleAxis(glm::radians(degrees), glm::vec3(x, y, z)); }

// Script angles: the engine's Y, Z, X product of clockwise turns, inverted by the negated w, so a
// counter-clockwise turn about X first, then about Z, then about Y.
glm::quat ScriptAngles(float x, float y, float z) { return About(y, 0, 1, 0) * About(z, 0, 0, 1) * About(x, 1, 0, 0); }

// Yaw, pitch and roll are used as the engine builds them: clockwise turns, roll first, then pitch,
// then yaw.
glm::quat ScriptYawPitchRoll(float yaw, float pitch, float roll) {
    return About(-yaw, 0, 1, 0) * About(-pitch, 1, 0, 0) * About(-roll, 0, 0, 1);
}

void ExpectSameTurn(const Quaternion& actual, const glm::quat& expected, const char* label) {
    const float sign = actual.w * expected.w < 0 ? -1.0f : 1.0f;
    EXPECT_NEAR(actual.x * sign, expected.x, 1e-5f) << label;
    EXPECT_NEAR(actual.y * sign, expected.y, 1e-5f) << label;
    EXPECT_NEAR(actual.z * sign, expected.z, 1e-5f) << label;
    EXPECT_NEAR(actual.w * sign, expected.w, 1e-5f) << label;
}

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
    const glm::quat expected = qParent * qChild;
    ExpectSameTurn(O::GetRotationQuaternion(pChild, kGlobalSpace), expected, "global rotation");
    ExpectNear(O::GetDirection(pChild, kGlobalSpace), expected * glm::vec3(0, 0, -1), "direction");
}

// A turn about the parent's axes comes after the local rotation, about the object's own before it;
// a turn about the world's axes comes after the parent's rotation too.
TEST_F(AIScriptAPIObjectMathsTest, TurnsInEachSpace) {
    const glm::quat turn = glm::angleAxis(glm::radians(20.0f), glm::normalize(glm::vec3(3, -1, 2)));
    const struct {
        Space eSpace;
        glm::quat qExpected;
    } cases[] = {
        {kParentSpace, turn * qChild},
        {kLocalSpace, qChild * turn},
        {kGlobalSpace, glm::inverse(qParent) * turn * qParent * qChild},
    };
    for (const auto& c : cases) {
        O::SetRotationQuaternion(pChild, qChild.x, qChild.y, qChild.z, qChild.w, kParentSpace);
        O::RotateQuaternion(pChild, turn.x, turn.y, turn.z, turn.w, c.eSpace);
        const glm::vec3 v(1, 2, -0.5f);
        ExpectNear(O::TransformVector(pChild, v.x, v.y, v.z, kLocalSpace, kParentSpace), c.qExpected * v,
                   "turned vector");
    }
}

TEST_F(AIScriptAPIObjectMathsTest, RotationBuildersFollowTheScriptConventions) {
    const glm::vec3 v(1, 2, -0.5f);
    const glm::vec3 axis = glm::normalize(glm::vec3(1, -2, 2));
    const struct {
        const char* szLabel;
        void (*pSet)(Object*);
        glm::quat qExpected;
    } cases[] = {
        {"angles", [](Object* o) { O::SetRotation(o, 30, -50, 70, kParentSpace); }, ScriptAngles(30, -50, 70)},
        {"angles about Y", [](Object* o) { O::SetRotation(o, 0, 90, 0, kParentSpace); }, About(90, 0, 1, 0)},
        {"axis and angle", [](Object* o) { O::SetRotationAxisAngle(o, 1, -2, 2, 40, kParentSpace); },
         glm::angleAxis(glm::radians(40.0f), axis)},
        {"yaw, pitch, roll", [](Object* o) { O::SetRotationYPR(o, 25, -15, 35, kParentSpace); },
         ScriptYawPitchRoll(25, -15, 35)},
        // A turn in the object's own space on top of the set rotation.
        {"angles turned locally",
         [](Object* o) {
             O::SetRotation(o, 30, -50, 70, kParentSpace);
             O::Rotate(o, -10, 20, 5, kLocalSpace);
         },
         ScriptAngles(30, -50, 70) * ScriptAngles(-10, 20, 5)},
    };
    for (const auto& c : cases) {
        c.pSet(pChild);
        ExpectSameTurn(O::GetRotationQuaternion(pChild, kParentSpace), c.qExpected, c.szLabel);
        O::SetScale(pChild, 1, 1, 1);
        ExpectNear(O::TransformVector(pChild, v.x, v.y, v.z, kLocalSpace, kParentSpace), c.qExpected * v, c.szLabel);
    }
    // The angles read back are the ones set.
    O::SetRotation(pChild, 30, -50, 70, kParentSpace);
    const Vector3 angles = O::GetRotation(pChild, kParentSpace);
    ExpectNear(angles, glm::vec3(30, -50, 70), "angles read back");
}

// The offset from the point turns the other way round from an object turned by the same angles, in
// the frame of the space the point and angles are given in.
TEST_F(AIScriptAPIObjectMathsTest, TurnsAroundAPointInEachSpace) {
    const glm::vec3 pivot(2, 0, -1);
    const float rx = 20, ry = 90, rz = -35;
    const glm::quat back = glm::inverse(ScriptAngles(rx, ry, rz));
    const glm::vec3 start(4, -1, 2);
    const glm::vec3 scale(2, 3, 0.5f);
    const struct {
        Space eSpace;
        Space eRead;
        glm::vec3 vExpected;
    } cases[] = {
        {kParentSpace, kParentSpace, pivot + back * (start - pivot)},
        {kGlobalSpace, kGlobalSpace, pivot + back * (ChildToWorld(glm::vec3(0)) - pivot)},
        {kLocalSpace, kParentSpace, start + qChild * (scale * (pivot + back * -pivot))},
    };
    for (const auto& c : cases) {
        O::SetTranslation(pChild, start.x, start.y, start.z, kParentSpace);
        O::RotateAround(pChild, pivot.x, pivot.y, pivot.z, rx, ry, rz, c.eSpace);
        ExpectNear(O::GetTranslation(pChild, c.eRead), c.vExpected, "turned around the point");
        ExpectSameTurn(O::GetRotationQuaternion(pChild, kParentSpace), qChild, "orientation left alone");
    }
    // Any other space leaves the object where it is.
    O::SetTranslation(pChild, start.x, start.y, start.z, kParentSpace);
    O::RotateAround(pChild, pivot.x, pivot.y, pivot.z, rx, ry, rz, 3);
    ExpectNear(O::GetTranslation(pChild, kParentSpace), start, "space 3");
}

TEST_F(AIScriptAPIObjectMathsTest, LooksAtATarget) {
    const glm::vec3 target(-3, 5, 7);
    O::LookAt(pChild, target.x, target.y, target.z, kGlobalSpace, 1);
    const Vector3 position = O::GetTranslation(pChild, kGlobalSpace);
    ExpectNear(O::GetDirection(pChild, kGlobalSpace),
               glm::normalize(target - glm::vec3(position.x, position.y, position.z)), "looks at the target");
    // Its X axis stays level: the up vector (0, 1, 0) lies in the plane of Y and the direction.
    EXPECT_NEAR(O::GetXAxis(pChild, kGlobalSpace).y, 0.0f, 1e-5f);
}

}  // namespace ObjectMathsTest
