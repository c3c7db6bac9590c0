// The "dynamics" package's joint rows: their edge cases as one table through both twins, each
// case reading what the rows answered and what the owner's controller then holds.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "EngineCore/HighLevel/AI/API/AIScriptAPIResourceName.h"
#include "tests/EngineCore/HighLevel/AI/API/Dynamics/DynamicsScriptFixture.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

// Named, so that its helpers stay apart from the other tests in a unity build.
namespace DynamicsJointsTest {

using Joint = DYNController::Joint;

constexpr float kPi = 3.1415927f;

// Public, for the cases' checks.
class AIScriptAPI_DynamicsJointsTest : public DynamicsScriptFixture {
public:
    void SetUp() override {
        DynamicsScriptFixture::SetUp();
        pA = Add("a");
        pB = Add("b");
        pElsewhere = Kernel::GetInstance()->GetSceneFactory()->CreateTemporaryScene(nullptr);
        ASSERT_NE(pElsewhere, nullptr);
        pC = pElsewhere->CreateObject(0);
        Name("c", pC);
        // a is turned a quarter about y, so that its local x is the global -z.
        ASSERT_EQ(Run("object.setRotation ( obj ( 'a' ), 0, 90, 0, object.kGlobalSpace ) "
                      "object.setTranslation ( obj ( 'b' ), 0, 4, 0, object.kGlobalSpace )"),
                  "");
    }
    void TearDown() override {
        Name("c", nullptr);
        if (pElsewhere) pElsewhere->Release();
        DynamicsScriptFixture::TearDown();
    }
    void Reset() {
        pA->DestroyDYNController();
        pB->DestroyDYNController();
        pC->DestroyDYNController();
    }
    // The joint of a under the name, or null.
    const Joint* JointOf(const char* name) const {
        const DYNController* controller = pA->GetDYNController();
        const u32 key = AIScriptAPISubItemKey(StringView(name, static_cast<u32>(std::strlen(name))));
        return controller ? controller->GetJoint(key) : nullptr;
    }

    Object* pA = nullptr;
    Object* pB = nullptr;
    // An object of another scene: its body lives in another world.
    Scene* pElsewhere = nullptr;
    Object* pC = nullptr;
};

TEST_F(AIScriptAPI_DynamicsJointsTest, EdgeCasesThroughBothTwins) {
    using Self = AIScriptAPI_DynamicsJointsTest;
    const struct {
        const char* szStatements;
        const char* szTrace;
        std::function<void(const Self&)> check;
    } cases[] = {
        // Before any body; twice under one name (the first joint keeps its values); again after
        // destroyJoint; a second kind under the name in use.
        {"local early = D.createHingeJoint ( a, nil, 'j' ) D.createSphereBody ( a, 1 ) "
         "local first = D.createHingeJoint ( a, nil, 'j' ) D.setHingeJointAxisAngleLimitMin ( a, 'j', -30 ) "
         "trace = showAll ( early, first, D.createHingeJoint ( a, b, 'j' ), D.createBallJoint ( a, nil, 'j' ) )",
         "false,true,false,false",
         [](const Self& t) {
             const Joint* joint = t.JointOf("j");
             ASSERT_NE(joint, nullptr);
             EXPECT_EQ(joint->iKind, DYNController::kJointHinge);
             EXPECT_EQ(joint->pOtherObject, nullptr);
             EXPECT_FLOAT_EQ(joint->aParameters[Joint::kHingeLowStop], -30 * 0.017453292f);
         }},
        {"D.createSphereBody ( a, 1 ) D.createHingeJoint ( a, nil, 'j' ) D.destroyJoint ( a, 'j' ) "
         "local gone = D.createSliderJoint ( a, nil, 'j' ) D.destroyJoint ( a, 'nothing' ) trace = showAll ( gone )",
         "true",
         [](const Self& t) {
             ASSERT_NE(t.JointOf("j"), nullptr);
             EXPECT_EQ(t.JointOf("j")->iKind, DYNController::kJointSlider);
         }},
        // An other object without controller: the ball joint ties to the world, the hinge joint
        // to the object, the hinge-2 joint is refused until the object has a controller.
        {"D.createSphereBody ( a, 1 ) trace = showAll ( D.createBallJoint ( a, b, 'ball' ), "
         "D.createHingeJoint ( a, b, 'hinge' ), D.createHinge2Joint ( a, b, 'wheel' ), "
         "D.createHinge2Joint ( a, nil, 'wheel' ), D.createSphereBody ( b, 1 ), D.createHinge2Joint ( a, b, 'wheel' ) )",
         "true,true,false,false,true,true",
         [](const Self& t) {
             ASSERT_NE(t.JointOf("ball"), nullptr);
             EXPECT_EQ(t.JointOf("ball")->pOtherObject, nullptr);
             ASSERT_NE(t.JointOf("hinge"), nullptr);
             EXPECT_EQ(t.JointOf("hinge")->pOtherObject, t.pB);
             ASSERT_NE(t.JointOf("wheel"), nullptr);
             EXPECT_EQ(t.JointOf("wheel")->pOtherObject, t.pB);
         }},
        // Angles in degrees clamped to -pi..pi after the conversion.
        {"D.createSphereBody ( a, 1 ) D.createHingeJoint ( a, nil, 'h' ) D.createUniversalJoint ( a, nil, 'u' ) "
         "D.setHingeJointAxisAngleLimitMin ( a, 'h', -270 ) D.setHingeJointAxisAngleLimitMax ( a, 'h', 270 ) "
         "D.setUniversalJointAxis2AngleLimitMax ( a, 'u', 90 ) D.setUniversalJointAxis1AngleLimitMin ( a, 'u', 0 / 0 )",
         "",
         [](const Self& t) {
             ASSERT_NE(t.JointOf("h"), nullptr);
             EXPECT_FLOAT_EQ(t.JointOf("h")->aParameters[Joint::kHingeLowStop], -kPi);
             EXPECT_FLOAT_EQ(t.JointOf("h")->aParameters[Joint::kHingeHighStop], kPi);
             ASSERT_NE(t.JointOf("u"), nullptr);
             EXPECT_FLOAT_EQ(t.JointOf("u")->aParameters[Joint::kUniversalHighStop2], 1.5707963f);
             EXPECT_FLOAT_EQ(t.JointOf("u")->aParameters[Joint::kUniversalLowStop1], -kPi) << "NaN takes the bound";
         }},
        // ERP 2 stores 1 on a slider; the slider row given a hinge's name does nothing.
        {"D.createSphereBody ( a, 1 ) D.createSliderJoint ( a, nil, 's' ) D.createHingeJoint ( a, nil, 'h' ) "
         "D.setSliderJointAxisExtensionLimitERP ( a, 's', 2 ) D.setSliderJointAxisExtensionLimitERP ( a, 'h', 0.1 ) "
         "D.setSliderJointAxisExtensionLimitMin ( a, 's', -7 ) D.setSliderJointAxisExtensionLimitBounce ( a, 's', -1 )",
         "",
         [](const Self& t) {
             ASSERT_NE(t.JointOf("s"), nullptr);
             EXPECT_EQ(t.JointOf("s")->aParameters[Joint::kSliderStopERP], 1.0f);
             EXPECT_EQ(t.JointOf("s")->aParameters[Joint::kSliderLowStop], -7.0f) << "distances are not converted";
             EXPECT_EQ(t.JointOf("s")->aParameters[Joint::kSliderBounce], 0.0f);
             ASSERT_NE(t.JointOf("h"), nullptr);
             EXPECT_EQ(t.JointOf("h")->aParameters[Joint::kHingeStopERP], 0.5f);
         }},
        // The hinge-2 motor: power 100 is 1.7453292, -5 is 0; the speed is converted unclamped;
        // the hidden rows, script rows only, are the angle-limit rows under a second name.
        {"D.createSphereBody ( a, 1 ) D.createSphereBody ( b, 1 ) D.createHinge2Joint ( a, b, 'w' ) "
         "D.createHinge2Joint ( a, b, 'v' ) D.setHinge2JointAxis2MotorAcceleration ( a, 'w', 100 ) "
         "D.setHinge2JointAxis2MotorAcceleration ( a, 'v', -5 ) D.setHinge2JointAxis2MotorSpeedLimit ( a, 'w', -720 ) "
         "dynamics.setHinge2JointAxis1AngleMin ( a, 'w', -45 ) dynamics.setHinge2JointAxis1AngleMax ( a, 'w', 30 ) "
         "D.setHinge2JointAxis1SuspensionCFM ( a, 'w', 0.25 )",
         "",
         [](const Self& t) {
             const Joint* w = t.JointOf("w");
             ASSERT_NE(w, nullptr);
             EXPECT_FLOAT_EQ(w->aParameters[Joint::kHinge2MotorPower], 1.7453292f);
             EXPECT_FLOAT_EQ(w->aParameters[Joint::kHinge2MotorSpeed], -12.566371f);
             EXPECT_FLOAT_EQ(w->aParameters[Joint::kHinge2LowStop], -0.78539819f);
             EXPECT_FLOAT_EQ(w->aParameters[Joint::kHinge2HighStop], 0.52359879f);
             EXPECT_EQ(w->aParameters[Joint::kHinge2SuspensionCFM], 0.25f);
             ASSERT_NE(t.JointOf("v"), nullptr);
             EXPECT_EQ(t.JointOf("v")->aParameters[Joint::kHinge2MotorPower], 0.0f);
         }},
        // Space 7 is local; space 0 brings a global direction into a's frame (not normalised);
        // an axis row on a ball joint does nothing.
        {"D.createSphereBody ( a, 1 ) D.createBallJoint ( a, nil, 'ball' ) D.createHingeJoint ( a, nil, 'h' ) "
         "D.setBallJointAnchor ( a, 'ball', 1, 2, 3, 7 ) D.setHingeJointAxis ( a, 'h', 0, 0, -2, 0 ) "
         "D.setHingeJointAxis ( a, 'ball', 5, 5, 5, 2 )",
         "",
         [](const Self& t) {
             ASSERT_NE(t.JointOf("ball"), nullptr);
             EXPECT_EQ(t.JointOf("ball")->GetVector(Joint::kBallAnchor), Vector3(1, 2, 3));
             ASSERT_NE(t.JointOf("h"), nullptr);
             const Vector3 axis = t.JointOf("h")->GetVector(Joint::kHingeAxis);
             EXPECT_NEAR(axis.x, 2, 1e-5f);
             EXPECT_NEAR(axis.y, 0, 1e-5f);
             EXPECT_NEAR(axis.z, 0, 1e-5f);
         }},
        // "" and nil are the key 0; the number 1 and the text "1" name one joint; a joint of the
        // owner with itself is refused, and so is one with an object of another scene.
        {"D.createSphereBody ( a, 1 ) D.createSphereBody ( obj ( 'c' ), 1 ) "
         "trace = showAll ( D.createBallJoint ( a, nil, '' ), D.createSliderJoint ( a, nil ), "
         "D.createHingeJoint ( a, nil, 1 ), D.createSliderJoint ( a, nil, '1' ), D.createHingeJoint ( a, a, 'self' ), "
         "D.createBallJoint ( a, a, 'self' ), D.createHingeJoint ( a, obj ( 'c' ), 'far' ), "
         "D.createHinge2Joint ( a, obj ( 'c' ), 'far' ) )",
         "true,false,true,false,false,false,false,false",
         [](const Self& t) {
             const DYNController* controller = t.pA->GetDYNController();
             ASSERT_NE(controller, nullptr);
             EXPECT_EQ(controller->GetJoints().GetCount(), 2u);
             ASSERT_NE(controller->GetJoint(0), nullptr);
             EXPECT_EQ(controller->GetJoint(0)->iKind, DYNController::kJointBall);
             ASSERT_NE(t.JointOf("1"), nullptr);
             EXPECT_EQ(t.JointOf("1")->iKind, DYNController::kJointHinge);
         }},
    };
    for (const char* twins : PackageTwins::kTwins) {
        for (const auto& c : cases) {
            Reset();
            EXPECT_EQ(RunThrough(twins, c.szStatements), c.szTrace) << twins << ": " << c.szStatements;
            c.check(*this);
        }
    }
}

}  // namespace DynamicsJointsTest
