/*
 * Checks how the joint records of a DYNController turn into ODE joints and how those joints then
 * move bodies. Creating a joint or setting one of its values writes a record under the caller's
 * key, with anchors and axes in the owner's frame. A step frame builds the ODE joint once both
 * bodies exist, hands the values over and sets iParametersChanged back to 0. The tests therefore
 * create and set first, run frames, and then compare what the record stores (through GetJoint)
 * with what ODE holds (through ODEJoint).
 */
#include <gtest/gtest.h>
#include <ode/ode.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include "EngineCore/HighLevel/Dynamics/DYNController.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/LowLevel/Core/Math/MathConstants.h"
#include "tests/support/SceneDynamicsFixture.h"

using namespace Velmora::EngineCore;

namespace {

// A frame lasts exactly one fixed step, so a frame count given to Run is also a count of physics
// steps.
const float kJointStep = SceneDynamicsManager::kDefaultFixedTimeStep;
const float kJointNaN = std::numeric_limits<float>::quiet_NaN();
const float kGravity = 9.81f;
// Bodies with these settings stay where they are placed unless a joint, a motor, a contact or a
// set velocity moves them, so the expected positions need no allowance for falling.
const u16 kWeightless = DYNController::kSettingDynamics | DYNController::kSettingRotations;
typedef DYNController::Joint Joint;

// Joints of spheres and boxes of a scene, stepped by the scene's dynamics world one step a frame.
class DYNControllerJointsTest : public SceneDynamicsFixture {
protected:
    // The callback runs after the frame is finished, so it sees the state that step left behind.
    // Tests use it to gather extremes or events that a look at the last frame alone would miss.
    void Run(int frames, const std::function<void()>& afterFrame = nullptr) {
        for (int i = 0; i < frames; ++i) {
            Dynamics().RunOneFrame(kJointStep);
            if (afterFrame) afterFrame();
        }
    }
    // Null has two meanings here: no record under the key, or a record whose ODE joint is not
    // built at present. Tests that must tell them apart also ask GetJoint.
    static dJointID ODEJoint(const DYNController* c, u32 key) {
        const Joint* joint = c->GetJoint(key);
        return joint ? joint->pODEJoint : nullptr;
    }
    static Vector3 Read(void (*get)(dJointID, dVector3), dJointID joint) {
        dVector3 v;
        get(joint, v);
        // dReal is float or double depending on how ODE is built, hence the explicit narrowing.
        return Vector3(float(v[0]), float(v[1]), float(v[2]));
    }
};

// A tolerance of 0 asks for equal components, and a NaN component fails at any tolerance because
// its difference compares false.
void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// A point takes the object's translation and its rotation; ToGlobalDirection switches the first
// flag off, so a direction is only turned. The vector comes by value because LocalToGlobal
// converts it in place.
Vector3 ToGlobalPoint(const Object* object, Vector3 p) {
    object->GetTransform().LocalToGlobal(p, true, true, false, false);
    return p;
}

Vector3 ToGlobalDirection(const Object* object, Vector3 d) {
    object->GetTransform().LocalToGlobal(d, false, true, false, false);
    return d;
}

// The creation values of each kind, kept in the owner's frame: read back into global space they are
// the midpoint, the global axes and the direction to the other object, whatever the owner's turn.
TEST_F(DYNControllerJointsTest, CreationValuesAreGlobalPlacesInTheOwnersFrame) {
    // The square root of 0.5 is both the sine and the cosine of 45 degrees, so with x y z w order
    // the turns are none, 90 degrees about z and 90 degrees about x.
    const float half = std::sqrt(0.5f);
    const Quaternion turns[] = {Quaternion(0, 0, 0, 1), Quaternion(0, 0, half, half), Quaternion(half, 0, 0, half)};
    for (const Quaternion& turn : turns) {
        DYNController* owner = AddSphere(Vector3(0, 0, 0), 0.5f);
        DYNController* other = AddSphere(Vector3(2, 0, 0), 0.5f);
        Object* object = owner->GetObject();
        // The owner is turned before its joints are created, because their values are put into its
        // frame at creation. With the quarter turn about z, the global midpoint (1, 0, 0) has to
        // be stored as (0, -1, 0); an anchor stored without conversion would pass for the first
        // turn and fail for this one.
        object->GetTransform().SetRotation(turn, kGlobalSpace);
        object->Update(true);
        ASSERT_TRUE(owner->CreateHinge2Joint(1, other->GetObject()));
        ASSERT_TRUE(owner->CreateUniversalJoint(2, other->GetObject()));
        ASSERT_TRUE(owner->CreateSliderJoint(3, other->GetObject()));
        ASSERT_TRUE(owner->CreateHingeJoint(4, other->GetObject()));
        ASSERT_TRUE(owner->CreateSliderJoint(5, nullptr));
        ASSERT_TRUE(owner->CreateBallJoint(6, nullptr));
        const Joint* hinge2 = owner->GetJoint(1);
        ExpectNear(ToGlobalPoint(object, hinge2->GetVector(Joint::kHinge2Anchor)), Vector3(1, 0, 0), 1e-5f,
                   "hinge-2 anchor");
        ExpectNear(ToGlobalDirection(object, hinge2->GetVector(Joint::kHinge2Axis1)), Vector3(0, 1, 0), 1e-5f,
                   "axis 1");
        ExpectNear(ToGlobalDirection(object, hinge2->GetVector(Joint::kHinge2Axis2)), Vector3(1, 0, 0), 1e-5f,
                   "axis 2");
        EXPECT_EQ(hinge2->aParameters[Joint::kHinge2SuspensionERP], 0.5f);
        EXPECT_EQ(hinge2->aParameters[Joint::kHinge2LowStop], -std::numeric_limits<float>::infinity());
        EXPECT_EQ(hinge2->aParameters[Joint::kHinge2StopCFM], 0.01f);
        EXPECT_EQ(hinge2->pOtherObject, other->GetObject());
        // A new record is already marked as changed, so its creation values reach ODE even if no
        // setter is ever called.
        EXPECT_EQ(hinge2->iParametersChanged, 1);
        ExpectNear(ToGlobalPoint(object, owner->GetJoint(2)->GetVector(Joint::kUniversalAnchor)), Vector3(1, 0, 0),
                   1e-5f, "universal anchor");
        ExpectNear(ToGlobalDirection(object, owner->GetJoint(3)->GetVector(Joint::kSliderAxis)), Vector3(1, 0, 0),
                   1e-5f, "slider towards the other object");
        const Joint* hinge = owner->GetJoint(4);
        // Unlike the hinge-2 and universal anchors, which lie halfway to the other object, the
        // hinge anchor is the owner's own origin. It is compared in local space, where it is zero
        // for every turn.
        ExpectNear(hinge->GetVector(Joint::kHingeAnchor), Vector3(), 1e-6f, "hinge anchor at the owner");
        ExpectNear(ToGlobalDirection(object, hinge->GetVector(Joint::kHingeAxis)), Vector3(0, 1, 0), 1e-5f,
                   "hinge axis");
        // Without another object there is no direction to derive, so the axis is the owner's y and
        // is compared without conversion: it turns with the owner.
        ExpectNear(owner->GetJoint(5)->GetVector(Joint::kSliderAxis), Vector3(0, 1, 0), 0.0f, "lone slider: local y");
        EXPECT_EQ(owner->GetJoint(6)->pOtherObject, nullptr);

        // The refused call must also leave the existing record alone, which is why the kind under
        // key 1 is read again afterwards.
        EXPECT_FALSE(owner->CreateBallJoint(1, nullptr)) << "a key is taken once";
        EXPECT_EQ(owner->GetJoint(1)->iKind, DYNController::kJointHinge2);
        EXPECT_TRUE(owner->GetChangeFlags() & DYNController::kChangeJointsToCreate);
    }
    Object* bare = AddObjectAt(Object::kTypeDummy, Vector3());
    ASSERT_TRUE(bare->CreateDYNController());
    EXPECT_FALSE(bare->GetDYNController()->CreateBallJoint(1, nullptr)) << "no body described";
    // A refused creation must not leave an empty record behind, hence the count of 0.
    DYNController* lone = AddSphere(Vector3(), 0.5f);
    EXPECT_FALSE(lone->CreateHingeJoint(1, lone->GetObject())) << "an object with itself";
    EXPECT_EQ(lone->GetJoints().GetCount(), 0u);
}

TEST_F(DYNControllerJointsTest, SettersClampToTheirLimitsAndKeepToTheirKind) {
    DYNController* c = AddSphere(Vector3(), 0.5f);
    DYNController* other = AddSphere(Vector3(0, 0, 3), 0.5f);
    enum : u32 { kBall = 1, kHinge, kHinge2, kSlider, kUniversal };
    ASSERT_TRUE(c->CreateBallJoint(kBall, nullptr));
    ASSERT_TRUE(c->CreateHingeJoint(kHinge, nullptr));
    ASSERT_TRUE(c->CreateHinge2Joint(kHinge2, other->GetObject()));
    ASSERT_TRUE(c->CreateSliderJoint(kSlider, nullptr));
    ASSERT_TRUE(c->CreateUniversalJoint(kUniversal, nullptr));
    typedef void (DYNController::*Setter)(u32, float);
    // A row calls one setter and names the slot and the value expected there. Angles are held
    // within -pi to pi (4 becomes 3.1415927), ERP, CFM and bounce within 0 to 1, and motor power
    // is cut at 0 but has no upper limit up to 1e30. NaN ends at the lower limit: -pi for a low
    // stop, 0 for a CFM.
    const struct Case {
        Setter set;
        u32 key;
        u32 index;
        float value;
        float stored;
    } cases[] = {
        {&DYNController::SetHingeJointAxisAngleLimitMin, kHinge, Joint::kHingeLowStop, 4.0f, 3.1415927f},
        {&DYNController::SetHingeJointAxisAngleLimitMax, kHinge, Joint::kHingeHighStop, -4.0f, -3.1415927f},
        {&DYNController::SetHingeJointAxisAngleLimitMin, kHinge, Joint::kHingeLowStop, kJointNaN, -3.1415927f},
        {&DYNController::SetHingeJointAxisAngleLimitERP, kHinge, Joint::kHingeStopERP, -1.0f, 0.0f},
        {&DYNController::SetHingeJointAxisAngleLimitCFM, kHinge, Joint::kHingeStopCFM, 2.0f, 1.0f},
        {&DYNController::SetHinge2JointAxis2MotorPower, kHinge2, Joint::kHinge2MotorPower, -5.0f, 0.0f},
        {&DYNController::SetHinge2JointAxis2MotorPower, kHinge2, Joint::kHinge2MotorPower, 1e30f, 1e30f},
        {&DYNController::SetHinge2JointAxis2MotorTargetSpeed, kHinge2, Joint::kHinge2MotorSpeed, -50.0f, -50.0f},
        {&DYNController::SetHinge2JointAxis1SuspensionCFM, kHinge2, Joint::kHinge2SuspensionCFM, kJointNaN, 0.0f},
        {&DYNController::SetHinge2JointAxis1AngleLimitMax, kHinge2, Joint::kHinge2HighStop, 0.25f, 0.25f},
        {&DYNController::SetSliderJointAxisExtensionLimitMin, kSlider, Joint::kSliderLowStop, -100.0f, -100.0f},
        {&DYNController::SetSliderJointAxisExtensionLimitBounce, kSlider, Joint::kSliderBounce, 1.5f, 1.0f},
        {&DYNController::SetUniversalJointAxis2AngleLimitMin, kUniversal, Joint::kUniversalLowStop2, -9.0f,
         -3.1415927f},
        {&DYNController::SetUniversalJointAxis1AngleLimitERP, kUniversal, Joint::kUniversalStopERP1, 0.3f, 0.3f},
    };
    for (const Case& k : cases) {
        // The step hands over what is pending and clears the mark, so a mark seen after the setter
        // can come from that setter alone.
        Run(1);
        ASSERT_EQ(c->GetJoint(k.key)->iParametersChanged, 0);
        (c->*k.set)(k.key, k.value);
        EXPECT_EQ(c->GetJoint(k.key)->aParameters[k.index], k.stored) << k.key << ":" << k.index << " " << k.value;
        EXPECT_EQ(c->GetJoint(k.key)->iParametersChanged, 1);
    }
    // Another kind's key, or none, leaves every record as it was.
    std::vector<Joint> before(c->GetJoints().GetValues().begin(), c->GetJoints().GetValues().end());
    // All kinds keep their values in the same aParameters array, so a setter that did not check
    // the kind could write into a slot the joint uses for something else. Key 99 belongs to no
    // joint at all.
    c->SetSliderJointAxisExtensionLimitMin(kHinge, 1.0f);
    c->SetSliderJointAxis(kHinge, Vector3(1, 0, 0));
    c->SetHingeJointAxisAngleLimitMin(kHinge2, 1.0f);
    c->SetBallJointAnchor(kUniversal, Vector3(5, 5, 5));
    c->SetUniversalJointAxis2AngleLimitCFM(kBall, 0.5f);
    c->SetHinge2JointAxis2(99, Vector3(0, 0, 1));
    ASSERT_EQ(c->GetJoints().GetCount(), before.size());
    for (u32 i = 0; i < before.size(); ++i) {
        const Joint& after = c->GetJoints().GetValueAt(i);
        EXPECT_EQ(after.iParametersChanged, before[i].iParametersChanged) << "joint " << i;
        // The values are compared as bytes, so an untouched NaN would count as equal and a 0
        // turned into -0 would count as a change.
        for (u32 p = 0; p < Joint::kParameterCount; ++p)
            EXPECT_EQ(std::memcmp(&after.aParameters[p], &before[i].aParameters[p], sizeof(float)), 0) << i << ":" << p;
    }
    // The length of 2 survives in the record: the setter does not normalise.
    c->SetHingeJointAxis(kHinge, Vector3(0, 0, 2));
    ExpectNear(c->GetJoint(kHinge)->GetVector(Joint::kHingeAxis), Vector3(0, 0, 2), 0.0f, "an axis is kept as given");
}

// Every kind's values reach ODE in the step frame that builds the joint (the low stop above the
// high stop included), and a later change at the next step frame.
TEST_F(DYNControllerJointsTest, NewJointsCarryTheirValuesInTheirFirstStepFrame) {
    DYNController* c = AddSphere(Vector3(), 0.5f, kWeightless);
    DYNController* wheel = AddSphere(Vector3(2, 0, 0), 0.5f, kWeightless);
    ASSERT_TRUE(c->CreateHingeJoint(1, nullptr));
    c->SetHingeJointAxisAngleLimitMin(1, -0.3f);
    c->SetHingeJointAxisAngleLimitMax(1, 0.4f);
    c->SetHingeJointAxisAngleLimitERP(1, 0.7f);
    c->SetHingeJointAxisAngleLimitCFM(1, 0.02f);
    ASSERT_TRUE(c->CreateHinge2Joint(2, wheel->GetObject()));
    // The setters clamp each value by itself and do not order the pair, so ODE has to report a low
    // stop of 0.2 and a high stop of 0.1.
    c->SetHinge2JointAxis1AngleLimitMin(2, 0.2f);
    c->SetHinge2JointAxis1AngleLimitMax(2, 0.1f);
    c->SetHinge2JointAxis1AngleLimitERP(2, 0.6f);
    c->SetHinge2JointAxis1AngleLimitCFM(2, 0.03f);
    c->SetHinge2JointAxis1SuspensionERP(2, 0.3f);
    c->SetHinge2JointAxis1SuspensionCFM(2, 0.05f);
    c->SetHinge2JointAxis2MotorTargetSpeed(2, 2.0f);
    c->SetHinge2JointAxis2MotorPower(2, 5.0f);
    ASSERT_TRUE(c->CreateSliderJoint(3, nullptr));
    c->SetSliderJointAxisExtensionLimitMin(3, -1.0f);
    c->SetSliderJointAxisExtensionLimitMax(3, 2.0f);
    c->SetSliderJointAxisExtensionLimitERP(3, 0.8f);
    c->SetSliderJointAxisExtensionLimitCFM(3, 0.04f);
    c->SetSliderJointAxisExtensionLimitBounce(3, 0.25f);
    ASSERT_TRUE(c->CreateUniversalJoint(4, nullptr));
    c->SetUniversalJointAxis1AngleLimitMin(4, -0.5f);
    c->SetUniversalJointAxis1AngleLimitMax(4, 0.5f);
    c->SetUniversalJointAxis1AngleLimitERP(4, 0.1f);
    c->SetUniversalJointAxis1AngleLimitCFM(4, 0.2f);
    c->SetUniversalJointAxis2AngleLimitMin(4, -0.6f);
    c->SetUniversalJointAxis2AngleLimitMax(4, 0.7f);
    c->SetUniversalJointAxis2AngleLimitERP(4, 0.3f);
    c->SetUniversalJointAxis2AngleLimitCFM(4, 0.4f);
    ASSERT_TRUE(c->CreateBallJoint(5, nullptr));
    Run(1);

    // ODE has a separate parameter getter for each joint kind, so a row carries its own. Constants
    // ending in 2 address the joint's second axis: the wheel's motor on the hinge-2, the second
    // pair of stops on the universal joint.
    const struct Case {
        u32 key;
        dReal (*get)(dJointID, int);
        int parameter;
        float value;
    } cases[] = {
        {1, dJointGetHingeParam, dParamLoStop, -0.3f},        {1, dJointGetHingeParam, dParamHiStop, 0.4f},
        {1, dJointGetHingeParam, dParamStopERP, 0.7f},        {1, dJointGetHingeParam, dParamStopCFM, 0.02f},
        {2, dJointGetHinge2Param, dParamLoStop, 0.2f},        {2, dJointGetHinge2Param, dParamHiStop, 0.1f},
        {2, dJointGetHinge2Param, dParamStopERP, 0.6f},       {2, dJointGetHinge2Param, dParamStopCFM, 0.03f},
        {2, dJointGetHinge2Param, dParamSuspensionERP, 0.3f}, {2, dJointGetHinge2Param, dParamSuspensionCFM, 0.05f},
        {2, dJointGetHinge2Param, dParamVel2, 2.0f},          {2, dJointGetHinge2Param, dParamFMax2, 5.0f},
        {3, dJointGetSliderParam, dParamLoStop, -1.0f},       {3, dJointGetSliderParam, dParamHiStop, 2.0f},
        {3, dJointGetSliderParam, dParamStopERP, 0.8f},       {3, dJointGetSliderParam, dParamStopCFM, 0.04f},
        {3, dJointGetSliderParam, dParamBounce, 0.25f},       {4, dJointGetUniversalParam, dParamLoStop, -0.5f},
        {4, dJointGetUniversalParam, dParamHiStop, 0.5f},     {4, dJointGetUniversalParam, dParamStopERP, 0.1f},
        {4, dJointGetUniversalParam, dParamStopCFM, 0.2f},    {4, dJointGetUniversalParam, dParamLoStop2, -0.6f},
        {4, dJointGetUniversalParam, dParamHiStop2, 0.7f},    {4, dJointGetUniversalParam, dParamStopERP2, 0.3f},
        {4, dJointGetUniversalParam, dParamStopCFM2, 0.4f},
    };
    for (const Case& k : cases) {
        dJointID joint = ODEJoint(c, k.key);
        ASSERT_NE(joint, nullptr) << k.key;
        // Exact comparison works because the value is only widened from float to dReal on its way,
        // never computed with.
        EXPECT_EQ(k.get(joint, k.parameter), dReal(k.value)) << "joint " << k.key << " parameter " << k.parameter;
        EXPECT_EQ(c->GetJoint(k.key)->iParametersChanged, 0);
    }
    EXPECT_EQ(dJointGetType(ODEJoint(c, 5)), dJointTypeBall);
    // Body 0 is the owner and body 1 the other object; swapping them would reverse the sense in
    // which ODE measures angles and drives motors.
    EXPECT_EQ(dJointGetBody(ODEJoint(c, 2), 0), c->GetODEBody());
    EXPECT_EQ(dJointGetBody(ODEJoint(c, 2), 1), wheel->GetODEBody());
    EXPECT_EQ(dJointGetBody(ODEJoint(c, 1), 1), nullptr) << "a joint to the static world";
    ExpectNear(Read(dJointGetHinge2Anchor, ODEJoint(c, 2)), Vector3(1, 0, 0), 1e-5f, "hinge-2 anchor");
    // Building a hinge-2 joint also switches the wheel's body to ODE's finite rotation, which
    // integrates a fast spin more accurately than the default small-angle update.
    EXPECT_EQ(dBodyGetFiniteRotationMode(wheel->GetODEBody()), 1);
    EXPECT_FALSE(c->GetChangeFlags() & DYNController::kChangeJointsToCreate);

    c->SetHingeJointAxisAngleLimitMax(1, 1.0f);
    Run(1);
    EXPECT_EQ(dJointGetHingeParam(ODEJoint(c, 1), dParamHiStop), dReal(1.0f));
}

// A sphere of radius r on a rod of length L from a hinge of the static world: the period of a
// small swing is 2 pi sqrt((L^2 + 2r^2/5) / (g L)).
TEST_F(DYNControllerJointsTest, PendulumSwingsWithItsPeriod) {
    const float length = 1.0f, radius = 0.2f, start = 0.05f;
    // The bob starts 0.05 rad off the vertical, small enough for the small-swing formula to hold.
    DYNController* bob = AddSphere(Vector3(length * std::sin(start), -length * std::cos(start), 0), radius);
    ASSERT_TRUE(bob->CreateHingeJoint(1, nullptr));
    // The anchor is given in the bob's frame. The bob is not turned, so the negative of its
    // position puts the hinge at the global origin.
    bob->SetHingeJointAnchor(1, Vector3(-length * std::sin(start), length * std::cos(start), 0));
    bob->SetHingeJointAxis(1, Vector3(0, 0, 1));
    std::vector<float> crossings;
    // Starting from a positive lastX is harmless, since the bob starts on the positive side and
    // its first frame counts as no crossing.
    float time = 0.0f, lastX = 1.0f;
    Run(int(7.0f / kJointStep), [&] {
        time += kJointStep;
        const float x = BodyPosition(bob).x;
        // Only crossings from positive to negative x count, one per full period. The time is
        // interpolated within the step: from lastX = 0.003 to x = -0.001 the fraction is -0.001 /
        // -0.004 = 0.25, so the crossing lies a quarter step before the current time.
        if (lastX > 0.0f && x <= 0.0f) crossings.push_back(time - kJointStep * x / (x - lastX));
        lastX = x;
    });
    ASSERT_GE(crossings.size(), 3u);
    // With these sizes the period is 2 pi sqrt(1.016 / 9.81), about 2.02 s. Crossings then fall
    // near 0.5, 2.5, 4.5 and 6.6 s, so the 7 s run has enough of them.
    const double expected = 2.0 * kPi * std::sqrt((length * length + 0.4 * radius * radius) / (kGravity * length));
    // The first and last of n crossings span n - 1 periods; averaging over them spreads out the
    // error of a single crossing.
    const double measured = (crossings.back() - crossings.front()) / double(crossings.size() - 1);
    EXPECT_NEAR(measured, expected, 0.02 * expected);
}

// Stops hold a pushed pendulum's hinge and a falling slider within the stops' softness (made stiff
// for bodies of 75 kg: the default CFM lets them sink well past). The solver runs its most
// iterations: with the default ten, how far the impact goes past the hinge's stop varies with ODE's
// random ordering of the constraints, up to a third past it.
TEST_F(DYNControllerJointsTest, StopsHoldHingesAndSliders) {
    const float kStiffStop = 1e-5f;
    Dynamics().SetIterationsPerStep(SceneDynamicsManager::kMaxIterationsPerStep);
    DYNController* bob = AddSphere(Vector3(0, -1, 0), 0.2f);
    ASSERT_TRUE(bob->CreateHingeJoint(1, nullptr));
    // In the bob's frame this is 2 above its centre, so the hinge sits at global (0, 1, 0) and the
    // pendulum is 2 long.
    bob->SetHingeJointAnchor(1, Vector3(0, 2, 0));
    bob->SetHingeJointAxis(1, Vector3(0, 0, 1));
    bob->SetHingeJointAxisAngleLimitMin(1, -0.3f);
    bob->SetHingeJointAxisAngleLimitMax(1, 0.3f);
    bob->SetHingeJointAxisAngleLimitCFM(1, kStiffStop);
    DYNController* weight = AddSphere(Vector3(5, 0, 0), 0.2f);
    // No axis is set, so the slider keeps its default local y. Gravity pulls the weight along it
    // onto the low stop at -0.5.
    ASSERT_TRUE(weight->CreateSliderJoint(1, nullptr));
    weight->SetSliderJointAxisExtensionLimitMin(1, -0.5f);
    weight->SetSliderJointAxisExtensionLimitMax(1, 0.5f);
    weight->SetSliderJointAxisExtensionLimitCFM(1, kStiffStop);
    // This step builds the joints in their starting pose, from which ODE measures the hinge angle
    // and the slider position. The push follows: at 3 m/s a point mass on this rod would swing to
    // about 0.69 rad, well past the stop at 0.3.
    Run(1);
    bob->SetLinearVelocity(Vector3(3, 0, 0));
    bob->RaiseChangeFlags(DYNController::kChangeLinearVelocity);
    const float softness = 0.05f;
    float widest = 0.0f, lowest = 0.0f;
    Run(240, [&] {
        // The extremes are kept over all frames because the deepest overshoot comes at the impact
        // and is gone by the last frame.
        widest = std::max(widest, float(std::fabs(dJointGetHingeAngle(ODEJoint(bob, 1)))));
        lowest = std::min(lowest, float(dJointGetSliderPosition(ODEJoint(weight, 1))));
    });
    // Without this lower bound the next check would also pass for a bob that never moved.
    EXPECT_GT(widest, 0.25f) << "the push reaches a stop";
    EXPECT_LE(widest, 0.3f + softness);
    EXPECT_GE(lowest, -0.5f - softness);
    EXPECT_NEAR(dJointGetSliderPosition(ODEJoint(weight, 1)), -0.5, softness) << "held at its extension";
    EXPECT_NEAR(BodyPosition(weight).x, 5.0f, 1e-4f) << "along the axis only";
}

// A wheel on a fixed chassis, driven by the hinge-2 motor, turns at the motor's speed about its axle.
TEST_F(DYNControllerJointsTest, Hinge2MotorDrivesTheWheel) {
    // The chassis is kinematic, so the motor's reaction cannot turn or push it and the wheel's
    // measured rate is not shared between two bodies.
    DYNController* chassis =
        AddSphere(Vector3(), 0.5f, DYNController::kSettingDynamics | DYNController::kSettingKinematic);
    DYNController* wheel = AddSphere(Vector3(2, 0, 0), 0.3f, kWeightless);
    ASSERT_TRUE(chassis->CreateHinge2Joint(1, wheel->GetObject()));
    // The creation anchor would be the midpoint (1, 0, 0). Moving it to the wheel's centre makes
    // the wheel spin in place. The chassis is at the origin and not turned, so local and global
    // coordinates agree.
    chassis->SetHinge2JointAnchor(1, Vector3(2, 0, 0));
    // Equal stops at 0 lock axis 1, the steering axis, leaving the wheel only its spin about axis
    // 2.
    chassis->SetHinge2JointAxis1AngleLimitMin(1, 0.0f);
    chassis->SetHinge2JointAxis1AngleLimitMax(1, 0.0f);
    chassis->SetHinge2JointAxis2MotorTargetSpeed(1, 5.0f);
    chassis->SetHinge2JointAxis2MotorPower(1, 200.0f);
    Run(120);
    dJointID joint = ODEJoint(chassis, 1);
    ASSERT_NE(joint, nullptr);
    EXPECT_NEAR(dJointGetHinge2Angle2Rate(joint), 5.0, 0.1);
    ExpectNear(Read(dJointGetHinge2Axis2, joint), Vector3(1, 0, 0), 1e-3f, "axle");
    dVector3 finite;
    // The finite rotation axis has to agree with the axle; a different one would have ODE apply
    // the spin accurately about the wrong line.
    dBodyGetFiniteRotationAxis(wheel->GetODEBody(), finite);
    EXPECT_NEAR(finite[0], 1.0, 1e-3) << "the wheel turns about its axle";
    ExpectNear(BodyPosition(wheel), Vector3(2, 0, 0), 1e-3f, "the wheel stays on its axle");
}

// Two overlapping spheres touch, unless a ball joint links them.
TEST_F(DYNControllerJointsTest, JoinedBodiesMakeNoContact) {
    for (bool joined : {false, true}) {
        // The bool acts as 0 or 1: the joined pair stands 10 units away from the first, out of its
        // reach. Within a pair the centres are 0.6 apart and the radii add up to 1, so the spheres
        // overlap by 0.4.
        DYNController* a =
            AddSphere(Vector3(10.0f * joined, 0, 0), 0.5f, kWeightless | DYNController::kSettingCollisions);
        DYNController* b =
            AddSphere(Vector3(10.0f * joined + 0.6f, 0, 0), 0.5f, kWeightless | DYNController::kSettingCollisions);
        if (joined) ASSERT_TRUE(a->CreateBallJoint(1, b->GetObject()));
        bool touched = false;
        // A contact in any of the five frames counts, because colliding bodies may be pushed apart
        // before the last one.
        Run(5, [&] { touched = touched || !a->GetLastCollisionContacts().IsEmpty(); });
        EXPECT_EQ(touched, !joined);
        // Contact joints are left out of the question, so a true answer means the ball joint
        // itself links the bodies.
        if (joined) EXPECT_TRUE(dAreConnectedExcluding(a->GetODEBody(), b->GetODEBody(), dJointTypeContact));
    }
}

// A joint waits for its other body, comes with it, and after Reinit is built again on new bodies.
TEST_F(DYNControllerJointsTest, JointsComeWithTheirBodies) {
    DYNController* a = AddSphere(Vector3(), 0.5f, kWeightless);
    Object* late = AddObjectAt(Object::kTypeDummy, Vector3(0, 2, 0));
    ASSERT_TRUE(late->CreateDYNController());
    DYNController* b = late->GetDYNController();
    b->SetSettings(kWeightless);
    // The other object has a controller with settings but no shape yet. That is enough to accept
    // the joint: a described body is demanded of the owner, not of the other side.
    ASSERT_TRUE(a->CreateBallJoint(1, late));
    Run(3);
    EXPECT_EQ(ODEJoint(a, 1), nullptr);
    EXPECT_TRUE(a->GetChangeFlags() & DYNController::kChangeJointsToCreate) << "kept for a later step frame";
    b->CreateSphereBody(0.5f);
    Run(1);
    ASSERT_NE(ODEJoint(a, 1), nullptr);
    EXPECT_TRUE(dAreConnected(a->GetODEBody(), b->GetODEBody()));
    EXPECT_EQ(a->GetJoint(1)->iParametersChanged, 0);

    // Reinit drops the bodies and with them the ODE joint, but keeps the record. The null right
    // after it shows that the record does not hold on to a destroyed joint, and the next step
    // builds a new one.
    ASSERT_TRUE(a->Reinit());
    ASSERT_TRUE(b->Reinit());
    EXPECT_EQ(ODEJoint(a, 1), nullptr);
    Run(1);
    ASSERT_NE(ODEJoint(a, 1), nullptr);
    EXPECT_TRUE(dAreConnected(a->GetODEBody(), b->GetODEBody()));
    // The joint acts: pushing one body away from the other pulls it along.
    b->SetLinearVelocity(Vector3(0, 3, 0));
    b->RaiseChangeFlags(DYNController::kChangeLinearVelocity);
    Run(60);
    EXPECT_GT(BodyPosition(a).y, 0.5f);
    // The pull runs along the line through both centres, so nothing swings about the ball and they
    // keep their starting distance of 2.
    EXPECT_NEAR((BodyPosition(b) - BodyPosition(a)).GetLength(), 2.0f, 0.05f);

    // Removal takes effect at once, both in the records and in ODE: no frame is run before the
    // checks.
    a->RemoveJoint(1);
    EXPECT_EQ(a->GetJoint(1), nullptr);
    EXPECT_FALSE(dAreConnected(a->GetODEBody(), b->GetODEBody()));
    ASSERT_TRUE(a->CreateHingeJoint(2, nullptr));
    Run(1);
    // A count of 1 means the new hinge alone; a ball joint left over from the removal would make
    // it 2.
    EXPECT_EQ(dBodyGetNumJoints(a->GetODEBody()), 1);
    a->CreateBoxBody(Vector3(1, 1, 1));
    EXPECT_EQ(a->GetJoints().GetCount(), 0u) << "a new shape drops the joints";
}

// Input ODE cannot take is built safely: coincident slider objects, zero and NaN axes and anchors,
// parallel hinge-2 axes; unknown keys and joints never built are removed without harm.
TEST_F(DYNControllerJointsTest, UnusableInputNeverStopsTheProcess) {
    DYNController* c = AddSphere(Vector3(), 0.5f, kWeightless);
    DYNController* twin = AddSphere(Vector3(), 0.5f, kWeightless);
    // Both spheres are at the origin, so the direction to the other object has no length. It is
    // stored as a zero vector, not as the NaN a plain normalisation would give.
    ASSERT_TRUE(c->CreateSliderJoint(1, twin->GetObject()));
    ExpectNear(c->GetJoint(1)->GetVector(Joint::kSliderAxis), Vector3(), 0.0f, "coincident: no direction");
    ASSERT_TRUE(c->CreateHingeJoint(2, nullptr));
    c->SetHingeJointAxis(2, Vector3());
    ASSERT_TRUE(c->CreateHingeJoint(3, nullptr));
    c->SetHingeJointAxis(3, Vector3(kJointNaN, 0, 1));
    c->SetHingeJointAnchor(3, Vector3(kJointNaN, 0, 0));
    ASSERT_TRUE(c->CreateHinge2Joint(4, twin->GetObject()));
    // This is opposite to the default axis 1 (0, 1, 0), so the two hinge-2 axes lie on one line
    // and span no plane to steer and spin in.
    c->SetHinge2JointAxis2(4, Vector3(0, -3, 0));
    ASSERT_TRUE(c->CreateUniversalJoint(5, nullptr));
    c->SetUniversalJointAxis1(5, Vector3());
    Run(3);
    // Replacements are made while the ODE joint is built and are not written back, so the record
    // still shows the input it was given.
    ExpectNear(c->GetJoint(1)->GetVector(Joint::kSliderAxis), Vector3(), 0.0f, "kept as stored");
    ExpectNear(Read(dJointGetSliderAxis, ODEJoint(c, 1)), Vector3(0, 1, 0), 1e-6f, "slider built along local y");
    ExpectNear(Read(dJointGetHingeAxis, ODEJoint(c, 2)), Vector3(0, 1, 0), 1e-6f, "zero hinge axis");
    ExpectNear(Read(dJointGetHingeAxis, ODEJoint(c, 3)), Vector3(0, 1, 0), 1e-6f, "NaN hinge axis");
    ExpectNear(Read(dJointGetHingeAnchor, ODEJoint(c, 3)), Vector3(), 1e-5f, "NaN anchor at the origin");
    ASSERT_NE(ODEJoint(c, 4), nullptr);
    const Vector3 axis1 = Read(dJointGetHinge2Axis1, ODEJoint(c, 4));
    const Vector3 axis2 = Read(dJointGetHinge2Axis2, ODEJoint(c, 4));
    // ODE returns unit axes, so the dot product is the cosine of the angle between them: below
    // 0.99 means more than about 8 degrees apart. The absolute value covers opposite axes too.
    EXPECT_LT(std::fabs(axis1.x * axis2.x + axis1.y * axis2.y + axis1.z * axis2.z), 0.99f) << "not parallel";
    ExpectNear(Read(dJointGetUniversalAxis1, ODEJoint(c, 5)), Vector3(0, 1, 0), 1e-6f, "zero universal axis");
    EXPECT_TRUE(std::isfinite(BodyPosition(c).x) && std::isfinite(BodyPosition(twin).y));

    c->RemoveJoint(99);
    c->RemoveJoint(1);
    EXPECT_EQ(c->GetJoint(1), nullptr);
    // This object never gets a shape, so joint 6 stays a record without an ODE joint, and removing
    // it must cope with that null.
    Object* never = AddObjectAt(Object::kTypeDummy, Vector3(0, 5, 0));
    ASSERT_TRUE(never->CreateDYNController());
    ASSERT_TRUE(c->CreateBallJoint(6, never));
    Run(1);
    EXPECT_EQ(ODEJoint(c, 6), nullptr);
    c->RemoveJoint(6);
    EXPECT_EQ(c->GetJoint(6), nullptr);
    c->RemoveAllJoints();
    EXPECT_EQ(c->GetJoints().GetCount(), 0u);
    EXPECT_EQ(dBodyGetNumJoints(c->GetODEBody()), 0);
    // Joint 6 had kept the flag raised while it waited for its body. With no records left to
    // build, this step lowers it.
    Run(1);
    EXPECT_FALSE(c->GetChangeFlags() & DYNController::kChangeJointsToCreate);
}

}  // namespace
