// The "dynamics" package's joint rows in a stepped scene: the values the rows set, read back from
// the built ODE joints by parameter; anchors read only when a joint is built; stops that a script
// sets holding a pushed pendulum; a pendulum a script hangs from the world swinging with the
// period computed here; and joints going with the other object when it leaves the scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "EngineCore/HighLevel/AI/API/AIScriptAPIResourceName.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "tests/EngineCore/HighLevel/AI/API/Dynamics/DynamicsFrameFixture.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace DynamicsJointsFrameTest {

constexpr double kRadiansPerDegree = 0.017453292;

class AIScriptAPI_DynamicsJointsFrameTest : public DynamicsFrameFixture {
protected:
    // The built ODE joint of the object under the name, or null.
    static dJointID ODEJoint(const Object* object, const char* name) {
        const DYNController* controller = object->GetDYNController();
        const u32 key = AIScriptAPISubItemKey(StringView(name, static_cast<u32>(std::strlen(name))));
        const DYNController::Joint* joint = controller ? controller->GetJoint(key) : nullptr;
        return joint ? joint->pODEJoint : nullptr;
    }
};

TEST_F(AIScriptAPI_DynamicsJointsFrameTest, BuiltJointsHoldTheValuesTheRowsSet) {
    Object* a = AddAt("a", Vector3(0, 0, 0));
    AddAt("b", Vector3(2, 0, 0));
    ASSERT_EQ(Script("D.createSphereBody ( a, 0.5 ) D.createSphereBody ( b, 0.5 ) "
                     "D.createHingeJoint ( a, b, 'h' ) D.setHingeJointAxisAngleLimitMin ( a, 'h', -30 ) "
                     "D.setHingeJointAxisAngleLimitMax ( a, 'h', 60 ) D.setHingeJointAxisAngleLimitERP ( a, 'h', 0.25 ) "
                     "D.setHingeJointAxisAngleLimitCFM ( a, 'h', 0.125 ) "
                     "D.createSliderJoint ( a, b, 's' ) D.setSliderJointAxisExtensionLimitMin ( a, 's', -1 ) "
                     "D.setSliderJointAxisExtensionLimitMax ( a, 's', 2 ) D.setSliderJointAxisExtensionLimitERP ( a, 's', 0.375 ) "
                     "D.setSliderJointAxisExtensionLimitCFM ( a, 's', 0.0625 ) "
                     "D.setSliderJointAxisExtensionLimitBounce ( a, 's', 0.5 ) "
                     "D.createHinge2Joint ( a, b, 'w' ) D.setHinge2JointAxis1AngleLimitMin ( a, 'w', -10 ) "
                     "D.setHinge2JointAxis1AngleLimitMax ( a, 'w', 20 ) D.setHinge2JointAxis1AngleLimitERP ( a, 'w', 0.75 ) "
                     "D.setHinge2JointAxis1AngleLimitCFM ( a, 'w', 0.03125 ) "
                     "D.setHinge2JointAxis1SuspensionERP ( a, 'w', 0.625 ) D.setHinge2JointAxis1SuspensionCFM ( a, 'w', 0.25 ) "
                     "D.setHinge2JointAxis2MotorSpeedLimit ( a, 'w', 180 ) "
                     "D.setHinge2JointAxis2MotorAcceleration ( a, 'w', 100 ) "
                     "D.createUniversalJoint ( a, b, 'u' ) D.setUniversalJointAxis1AngleLimitMin ( a, 'u', -20 ) "
                     "D.setUniversalJointAxis1AngleLimitMax ( a, 'u', 40 ) D.setUniversalJointAxis1AngleLimitERP ( a, 'u', 0.5 ) "
                     "D.setUniversalJointAxis1AngleLimitCFM ( a, 'u', 0.5 ) "
                     "D.setUniversalJointAxis2AngleLimitMin ( a, 'u', -45 ) D.setUniversalJointAxis2AngleLimitMax ( a, 'u', 45 ) "
                     "D.setUniversalJointAxis2AngleLimitERP ( a, 'u', 0.875 ) "
                     "D.setUniversalJointAxis2AngleLimitCFM ( a, 'u', 0.0078125 )"),
              "");
    Frames(1);
    const struct {
        const char* szJoint;
        dReal (*get)(dJointID, int);
        int iParameter;
        double fExpected;
    } values[] = {
        {"h", dJointGetHingeParam, dParamLoStop, -30 * kRadiansPerDegree},
        {"h", dJointGetHingeParam, dParamHiStop, 60 * kRadiansPerDegree},
        {"h", dJointGetHingeParam, dParamStopERP, 0.25},
        {"h", dJointGetHingeParam, dParamStopCFM, 0.125},
        {"s", dJointGetSliderParam, dParamLoStop, -1},
        {"s", dJointGetSliderParam, dParamHiStop, 2},
        {"s", dJointGetSliderParam, dParamStopERP, 0.375},
        {"s", dJointGetSliderParam, dParamStopCFM, 0.0625},
        {"s", dJointGetSliderParam, dParamBounce, 0.5},
        {"w", dJointGetHinge2Param, dParamLoStop, -10 * kRadiansPerDegree},
        {"w", dJointGetHinge2Param, dParamHiStop, 20 * kRadiansPerDegree},
        {"w", dJointGetHinge2Param, dParamStopERP, 0.75},
        {"w", dJointGetHinge2Param, dParamStopCFM, 0.03125},
        {"w", dJointGetHinge2Param, dParamSuspensionERP, 0.625},
        {"w", dJointGetHinge2Param, dParamSuspensionCFM, 0.25},
        {"w", dJointGetHinge2Param, dParamVel2, 180 * kRadiansPerDegree},
        {"w", dJointGetHinge2Param, dParamFMax2, 100 * kRadiansPerDegree},
        {"u", dJointGetUniversalParam, dParamLoStop, -20 * kRadiansPerDegree},
        {"u", dJointGetUniversalParam, dParamHiStop, 40 * kRadiansPerDegree},
        {"u", dJointGetUniversalParam, dParamStopERP, 0.5},
        {"u", dJointGetUniversalParam, dParamStopCFM, 0.5},
        {"u", dJointGetUniversalParam, dParamLoStop2, -45 * kRadiansPerDegree},
        {"u", dJointGetUniversalParam, dParamHiStop2, 45 * kRadiansPerDegree},
        {"u", dJointGetUniversalParam, dParamStopERP2, 0.875},
        {"u", dJointGetUniversalParam, dParamStopCFM2, 0.0078125},
    };
    for (const auto& value : values) {
        const dJointID joint = ODEJoint(a, value.szJoint);
        ASSERT_NE(joint, nullptr) << value.szJoint;
        EXPECT_NEAR(value.get(joint, value.iParameter), value.fExpected, 1e-6)
            << value.szJoint << " parameter " << value.iParameter;
    }

    // An anchor set after the building step is stored but leaves the built joint where it was.
    ASSERT_EQ(Script("D.setHingeJointAnchor ( a, 'h', 0, 5, 0, 0 )"), "");
    Frames(1);
    dVector3 anchor;
    dJointGetHingeAnchor(ODEJoint(a, "h"), anchor);
    EXPECT_NEAR(anchor[1], 0.0, 1e-3) << "the joint keeps the anchor it was built with";
}

// A pendulum pushed against stops a script set at -30 and 30 degrees (made stiff: the default CFM
// lets a 75 kg bob sink well past) stays within the stops' softness over 500 steps; the solver
// runs its most iterations, as ODE's random constraint order otherwise varies the overshoot.
TEST_F(AIScriptAPI_DynamicsJointsFrameTest, StopsAScriptSetHoldThePendulum) {
    pScene->GetDynamicsManager()->SetIterationsPerStep(SceneDynamicsManager::kMaxIterationsPerStep);
    Object* bob = AddAt("a", Vector3(0, -1, 0));
    ASSERT_EQ(Script("D.createSphereBody ( a, 0.2 ) D.enableDynamics ( a, true ) "
                     "D.createHingeJoint ( a, nil, 'p' ) D.setHingeJointAnchor ( a, 'p', 0, 2, 0, 0 ) "
                     "D.setHingeJointAxis ( a, 'p', 0, 0, 1, 0 ) D.setHingeJointAxisAngleLimitMin ( a, 'p', -30 ) "
                     "D.setHingeJointAxisAngleLimitMax ( a, 'p', 30 ) D.setHingeJointAxisAngleLimitCFM ( a, 'p', 0.00001 )"),
              "");
    Frames(1);
    ASSERT_EQ(Script("D.setLinearVelocity ( a, 4, 0, 0, 0 )"), "");
    const double stop = 30 * kRadiansPerDegree, softness = 0.05;
    double widest = 0.0;
    for (int i = 0; i < 500; ++i) {
        Frames(1);
        const dJointID joint = ODEJoint(bob, "p");
        ASSERT_NE(joint, nullptr);
        widest = std::max(widest, std::fabs(double(dJointGetHingeAngle(joint))));
    }
    EXPECT_GT(widest, stop - softness) << "the push reaches a stop";
    EXPECT_LE(widest, stop + softness);
}

// A sphere of radius r on a rod of length L from a world hinge: a small swing's period is
// 2 pi sqrt((L^2 + 2r^2/5) / (g L)).
TEST_F(AIScriptAPI_DynamicsJointsFrameTest, APendulumHungByAScriptSwingsWithItsPeriod) {
    const double length = 1.0, radius = 0.2, start = 0.05;
    Object* bob = AddAt("a", Vector3(float(length * std::sin(start)), float(-length * std::cos(start)), 0));
    ASSERT_EQ(Script("D.createSphereBody ( a, 0.2 ) D.setLinearDamping ( a, 0 ) D.setAngularDamping ( a, 0 ) "
                     "D.enableDynamics ( a, true ) D.createHingeJoint ( a, nil, 'p' ) "
                     "D.setHingeJointAnchor ( a, 'p', 0, 0, 0, 0 ) D.setHingeJointAxis ( a, 'p', 0, 0, 1, 0 )"),
              "");
    std::vector<double> crossings;
    double time = 0.0, lastX = 1.0;
    for (int i = 0; i < int(7.0 / kStep); ++i) {
        Frames(1);
        time += kStep;
        const double x = BodyPosition(bob).x;
        if (lastX > 0.0 && x <= 0.0) crossings.push_back(time - kStep * x / (x - lastX));
        lastX = x;
    }
    ASSERT_GE(crossings.size(), 3u);
    const double expected = 2.0 * 3.14159265358979 * std::sqrt((length * length + 0.4 * radius * radius) / (kGravity * length));
    const double measured = (crossings.back() - crossings.front()) / double(crossings.size() - 1);
    EXPECT_NEAR(measured, expected, 0.02 * expected);
}

// Axes a script gives that ODE cannot use (zero, not a number, a hinge-2's two axes parallel)
// build joints all the same, with usable axes, and the world keeps stepping with finite bodies.
TEST_F(AIScriptAPI_DynamicsJointsFrameTest, UnusableAxesNeverReachODE) {
    Object* a = AddAt("a", Vector3(0, 0, 0));
    Object* b = AddAt("b", Vector3(2, 0, 0));
    ASSERT_EQ(Script("D.createSphereBody ( a, 0.5 ) D.createSphereBody ( b, 0.5 ) D.enableDynamics ( a, true ) "
                     "D.enableDynamics ( b, true ) D.createHingeJoint ( a, b, 'zero' ) "
                     "D.setHingeJointAxis ( a, 'zero', 0, 0, 0, 2 ) D.createSliderJoint ( a, nil, 'nan' ) "
                     "D.setSliderJointAxis ( a, 'nan', 0 / 0, 1, 0, 2 ) D.createHinge2Joint ( a, b, 'parallel' ) "
                     "D.setHinge2JointAxis1 ( a, 'parallel', 1, 0, 0, 0 ) D.setHinge2JointAxis2 ( a, 'parallel', 2, 0, 0, 0 ) "
                     "D.createUniversalJoint ( a, b, 'inf' ) D.setUniversalJointAxis1 ( a, 'inf', 1 / 0, 0, 0, 2 )"),
              "");
    Frames(60);
    for (const char* name : {"zero", "nan", "parallel", "inf"}) {
        const dJointID joint = ODEJoint(a, name);
        ASSERT_NE(joint, nullptr) << name;
    }
    dVector3 axis;
    dJointGetHingeAxis(ODEJoint(a, "zero"), axis);
    EXPECT_TRUE(std::isfinite(axis[0]) && std::isfinite(axis[1]) && std::isfinite(axis[2]));
    EXPECT_NEAR(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2], 1.0, 1e-4);
    for (const Object* object : {a, b}) {
        const Vector3 p = BodyPosition(object);
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    }
}

// The other object of a built joint and of one waiting for the next step frame leaves the scene
// and is destroyed; it lives past the factory's pool, where a freed object's bytes are poisoned, so
// that any later read of it stops the sanitised run. Both joints go at once; the owner, loose
// again, falls, and its names are free for new joints.
// The other object's body destroyed, or replaced by a new one: the joint keeps its name and is
// built again with the body the other object has then.
TEST_F(AIScriptAPI_DynamicsJointsFrameTest, AJointIsBuiltAgainWhenItsOtherBodyComesBack) {
    Object* a = AddAt("a", Vector3(0, 0, 0));
    Object* b = AddAt("b", Vector3(2, 0, 0));
    ASSERT_EQ(Script("D.createSphereBody ( a, 0.5 ) D.createSphereBody ( b, 0.5 ) D.enableDynamics ( a, true ) "
                     "D.createBallJoint ( a, b, 'j' )"),
              "");
    Frames(1);
    ASSERT_NE(ODEJoint(a, "j"), nullptr);
    EXPECT_EQ(dJointGetBody(ODEJoint(a, "j"), 1), b->GetDYNController()->GetODEBody());

    // Replaced: the new body is joined.
    ASSERT_EQ(Script("D.createBoxBody ( b, 1, 1, 1 )"), "");
    Frames(3);
    ASSERT_NE(ODEJoint(a, "j"), nullptr);
    ASSERT_NE(b->GetDYNController()->GetODEBody(), nullptr);
    EXPECT_EQ(dJointGetBody(ODEJoint(a, "j"), 1), b->GetDYNController()->GetODEBody());

    // Destroyed: unbuilt, its name still taken; built again once the body is back.
    ASSERT_EQ(Script("D.destroyBody ( b )"), "");
    Frames(3);
    EXPECT_EQ(ODEJoint(a, "j"), nullptr);
    EXPECT_EQ(Script("trace = tostring ( D.createBallJoint ( a, b, 'j' ) )"), "false");
    ASSERT_EQ(Script("D.createSphereBody ( b, 0.5 )"), "");
    Frames(3);
    ASSERT_NE(ODEJoint(a, "j"), nullptr);
    EXPECT_EQ(dJointGetBody(ODEJoint(a, "j"), 1), b->GetDYNController()->GetODEBody());
}

TEST_F(AIScriptAPI_DynamicsJointsFrameTest, DestroyingTheOtherObjectRemovesItsJoints) {
    struct PoolFill {
        std::vector<Object*> aObjects;
        ~PoolFill() {
            for (Object* object : aObjects) object->Release();
        }
    } fill;
    ObjectFactory* factory = Object::GetFactory();
    while (factory->GetPoolUsedCount() < ObjectFactory::kPoolCapacity)
        fill.aObjects.push_back(factory->CreateObject(Object::kTypeDummy, 0));
    Object* a = AddAt("a", Vector3(0, 0, 0));
    Object* b = AddAt("b", Vector3(2, 0, 0));
    ASSERT_FALSE(factory->IsPoolObject(b));
    ASSERT_EQ(Script("D.createSphereBody ( a, 0.5 ) D.createSphereBody ( b, 0.5 ) D.enableDynamics ( a, true ) "
                     "D.createHingeJoint ( a, b, 'h' ) D.setHingeJointAxis ( a, 'h', 0, 0, 1, 0 ) "
                     "D.createBallJoint ( b, a, 'back' )"),
              "");
    Frames(1);
    ASSERT_NE(ODEJoint(a, "h"), nullptr);
    ASSERT_EQ(Script("trace = tostring ( D.createSliderJoint ( a, b, 's' ) )"), "true");

    ASSERT_TRUE(pScene->RemoveObject(b, true));
    Name("b", nullptr);
    EXPECT_EQ(a->GetDYNController()->GetJoints().GetCount(), 0u);
    EXPECT_EQ(dBodyGetNumJoints(a->GetDYNController()->GetODEBody()), 0);
    Frames(30);
    EXPECT_LT(BodyPosition(a).y, -0.1f) << "nothing holds the owner";
    ASSERT_EQ(Script("trace = tostring ( D.createHingeJoint ( a, nil, 'h' ) )"), "true");
    Frames(1);
    EXPECT_NE(ODEJoint(a, "h"), nullptr);
}

}  // namespace DynamicsJointsFrameTest
