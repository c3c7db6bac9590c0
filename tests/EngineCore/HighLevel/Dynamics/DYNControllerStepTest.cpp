#include <gtest/gtest.h>
#include <ode/ode.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "EngineCore/HighLevel/Dynamics/DYNController.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/LowLevel/Core/Math/MathConstants.h"
#include "tests/support/DynamicsTestWorld.h"
#include "tests/support/KernelTestFixture.h"

using namespace Velmora::EngineCore;
using Velmora::Test::DynamicsTestWorld;

namespace {

const float kStep = 1.0f / 120.0f;
const u16 kFreeBody = DYNController::kSettingDynamics | DYNController::kSettingRotations;

// Each test steps sphere bodies on objects of the kernel's factory in a world of its own.
class DYNControllerStepTest : public KernelTestFixture {
protected:
    void SetUp() override {
        KernelTestFixture::SetUp();
        NewWorld();
    }
    void TearDown() override {
        ReleaseObjects();
        pWorld.reset();
        KernelTestFixture::TearDown();
    }
    // The objects' bodies go before the world that holds them.
    void ReleaseObjects() {
        for (Object* object : aObjects) object->Release();
        aObjects.clear();
    }
    void NewWorld() {
        ReleaseObjects();
        pWorld.reset(new DynamicsTestWorld(kStep));
    }
    // A sphere of radius 0.5 at the position given, with these settings, taking part in the world.
    DYNController* AddSphere(const Vector3& position, u16 settings) {
        Object* object = Kernel::GetInstance()->GetObjectFactory()->CreateObject(Object::kTypeDummy, 0);
        aObjects.push_back(object);
        object->GetTransform().SetTranslation(position, kGlobalSpace);
        object->Update(true);
        EXPECT_TRUE(object->CreateDYNController());
        DYNController* controller = object->GetDYNController();
        controller->SetSettings(settings);
        controller->CreateSphereBody(0.5f);
        pWorld->Add(controller);
        return controller;
    }
    // Runs frames of the time given until the predicate holds; false when it never does.
    template <typename Predicate>
    bool RunUntil(Predicate done, float frameTime = 1.0f / 60.0f, int frames = 600) {
        for (int i = 0; i < frames; ++i) {
            pWorld->RunFrame(frameTime);
            if (done()) return true;
        }
        return false;
    }
    static Vector3 BodyLinearVelocity(const DYNController* c) {
        const dReal* v = dBodyGetLinearVel(c->GetODEBody());
        return Vector3(float(v[0]), float(v[1]), float(v[2]));
    }
    static Vector3 BodyPosition(const DYNController* c) {
        const dReal* p = dBodyGetPosition(c->GetODEBody());
        return Vector3(float(p[0]), float(p[1]), float(p[2]));
    }

    std::unique_ptr<DynamicsTestWorld> pWorld;
    std::vector<Object*> aObjects;
};

void ExpectNearVector(const Vector3& actual, const Vector3& expected, float tolerance, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

bool IsFiniteODEVector(const dReal* v) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }

}  // namespace

// Steps of 1/120 s: frames of 1/60 s run two steps each; frames of 0.005 s alternate between none
// (which only counts a skipped frame) and one.
TEST_F(DYNControllerStepTest, FramesRunWholeStepsAndCountTheOthers) {
    struct Case {
        float frameTime;
        std::vector<int> steps;
    };
    const Case cases[] = {{1.0f / 60.0f, {2, 2, 2}}, {0.005f, {0, 1, 0, 1}}};
    for (const Case& c : cases) {
        NewWorld();
        DYNController* controller = AddSphere(Vector3(), kFreeBody);
        for (size_t frame = 0; frame < c.steps.size(); ++frame) {
            EXPECT_EQ(pWorld->RunFrame(c.frameTime), c.steps[frame]) << c.frameTime << " frame " << frame;
            EXPECT_EQ(controller->GetSkippedFrameCount(), c.steps[frame] ? 0 : 1) << c.frameTime << " frame " << frame;
        }
    }
}

// What each step hands to ODE: an impulse acts as a force over the first step of the next step
// frame only; forces act over every step of their frame, averaged over the frames that ran no
// step; the frame's end clears them.
TEST_F(DYNControllerStepTest, ForcesAndImpulsesReachODEPerStep) {
    struct Frame {
        float time;
        Vector3 impulse;
        Vector3 force;
        Vector3 angularImpulse;
        std::vector<Vector3> forces;   // read back at each step
        std::vector<Vector3> torques;  // empty: not checked
    };
    struct Case {
        const char* name;
        std::vector<Frame> frames;
    };
    const float frame = 1.0f / 60.0f;
    const Vector3 none;
    const Case cases[] = {
        {"impulse",
         {{frame, Vector3(1, 0, 0), none, none, {Vector3(120, 0, 0), none}, {}},
          {frame, none, none, none, {none, none}, {}}}},
        {"angular impulse", {{frame, none, none, Vector3(0, 0, 2), {none, none}, {Vector3(0, 0, 240), none}}}},
        {"force over a skipped frame",
         {{0.005f, none, Vector3(10, 0, 0), none, {}, {}},
          {0.005f, none, Vector3(10, 0, 0), none, {Vector3(10, 0, 0)}, {}},
          {frame, none, none, none, {none, none}, {}}}},
        {"force over two steps", {{frame, none, Vector3(0, -3, 0), none, {Vector3(0, -3, 0), Vector3(0, -3, 0)}, {}}}},
    };
    for (const Case& c : cases) {
        NewWorld();
        DYNController* controller = AddSphere(Vector3(), kFreeBody);
        std::vector<Vector3> forces, torques;
        pWorld->fnOnStep = [&](int) {
            const dReal* f = dBodyGetForce(controller->GetODEBody());
            const dReal* t = dBodyGetTorque(controller->GetODEBody());
            forces.emplace_back(float(f[0]), float(f[1]), float(f[2]));
            torques.emplace_back(float(t[0]), float(t[1]), float(t[2]));
        };
        for (const Frame& f : c.frames) {
            forces.clear();
            torques.clear();
            controller->AddLinearImpulse(f.impulse);
            controller->AddForce(f.force);
            controller->AddAngularImpulse(f.angularImpulse);
            pWorld->RunFrame(f.time);
            ASSERT_EQ(forces.size(), f.forces.size()) << c.name;
            for (size_t i = 0; i < forces.size(); ++i) ExpectNearVector(forces[i], f.forces[i], 1e-3f, c.name);
            for (size_t i = 0; i < f.torques.size(); ++i) ExpectNearVector(torques[i], f.torques[i], 1e-3f, c.name);
        }
    }
}

// After a step the velocity is damped, limited and kept in the guard box, in ODE and in the
// controller (which keeps its own velocity through the guard box's correction).
TEST_F(DYNControllerStepTest, VelocityIsDampedLimitedAndGuarded) {
    struct Case {
        const char* name;
        Vector3 damping;
        float limit;
        bool guardBox;
        Vector3 position;
        Vector3 velocity;
        Vector3 odeVelocity;
        Vector3 controllerVelocity;
    };
    const float keep = 1.0f - 0.01f / 120.0f;
    const Case cases[] = {
        {"damping", Vector3(0.01f, 0.01f, 0.01f), 9999, false, Vector3(), Vector3(1, -2, 4),
         Vector3(keep, -2 * keep, 4 * keep), Vector3(keep, -2 * keep, 4 * keep)},
        {"damping per axis", Vector3(200, 0.01f, 0), 9999, false, Vector3(), Vector3(1, 1, 1), Vector3(0, keep, 1),
         Vector3(0, keep, 1)},
        {"speed limit", Vector3(), 5, false, Vector3(), Vector3(6, 8, 0), Vector3(3, 4, 0), Vector3(3, 4, 0)},
        {"no speed limit", Vector3(), 9999, false, Vector3(), Vector3(6000, 8000, 0), Vector3(6000, 8000, 0),
         Vector3(6000, 8000, 0)},
        {"guard box", Vector3(), 9999, true, Vector3(10000, 5, 0), Vector3(3, 1, 2), Vector3(0, 1, 2),
         Vector3(3, 1, 2)},
    };
    for (const Case& c : cases) {
        NewWorld();
        u16 settings = kFreeBody | (c.guardBox ? DYNController::kSettingGuardBox : 0);
        DYNController* controller = AddSphere(c.position, settings);
        controller->SetLinearDamping(c.damping);
        controller->SetLinearSpeedLimit(c.limit);
        controller->SetLinearVelocity(c.velocity);
        ASSERT_EQ(pWorld->RunFrame(kStep), 1);
        const float tolerance = 1e-5f * std::fmax(1.0f, c.velocity.GetLength());
        ExpectNearVector(BodyLinearVelocity(controller), c.odeVelocity, tolerance, c.name);
        ExpectNearVector(controller->GetLinearVelocity(), c.controllerVelocity, tolerance, c.name);
        if (c.guardBox) {
            EXPECT_EQ(BodyPosition(controller).x, 9999.0f);
            EXPECT_NEAR(BodyPosition(controller).y, 5.0f, 0.01f);
        }
    }
}

// A settled body on the ground: ODE disables it, the controller reads velocity 0 and is idle; a
// force or torque of 1e-6 or more, or a velocity set while dynamics are on, wakes it.
TEST_F(DYNControllerStepTest, IdleFollowsODEAndRequestsWakeIt) {
    struct Case {
        const char* name;
        Vector3 force, torque, linearVelocity, angularVelocity;
        bool wakes;
    };
    const Vector3 none;
    const Case cases[] = {
        {"force", Vector3(0, 1e-6f, 0), none, none, none, true},
        {"torque", none, Vector3(1e-6f, 0, 0), none, none, true},
        {"linear velocity", none, none, Vector3(1, 0, 0), none, true},
        {"angular velocity", none, none, none, Vector3(0, 1, 0), true},
        {"tiny force", Vector3(0, 5e-7f, 0), none, none, none, false},
    };
    for (const Case& c : cases) {
        NewWorld();
        pWorld->AddGround(0.0f);
        DYNController* controller =
            AddSphere(Vector3(0, 0.5f, 0), kFreeBody | DYNController::kSettingGravity |
                                               DYNController::kSettingCollisions | DYNController::kSettingAutoIdle);
        ASSERT_TRUE(RunUntil([&] { return (controller->GetSettings() & DYNController::kSettingIdle) != 0; })) << c.name;
        EXPECT_FALSE(dBodyIsEnabled(controller->GetODEBody()));
        EXPECT_EQ(controller->GetLinearVelocity(), none);
        EXPECT_EQ(controller->GetAngularVelocity(), none);

        controller->AddForce(c.force);
        controller->AddTorque(c.torque);
        if (c.linearVelocity != none) {
            controller->SetLinearVelocity(c.linearVelocity);
            controller->RaiseChangeFlags(DYNController::kChangeLinearVelocity);
        }
        if (c.angularVelocity != none) {
            controller->SetAngularVelocity(c.angularVelocity);
            controller->RaiseChangeFlags(DYNController::kChangeAngularVelocity);
        }
        pWorld->RunFrame(kStep);
        EXPECT_EQ((controller->GetSettings() & DYNController::kSettingIdle) == 0, c.wakes) << c.name;
        EXPECT_EQ(dBodyIsEnabled(controller->GetODEBody()) != 0, c.wakes) << c.name;
    }
}

// With dynamics off the body is held: no velocity before or after a step, the object stays; the
// object moved by hand takes the body along.
TEST_F(DYNControllerStepTest, BodyWithoutDynamicsFollowsItsObject) {
    DYNController* controller =
        AddSphere(Vector3(1, 2, 3), DYNController::kSettingRotations | DYNController::kSettingGravity);
    Object* object = aObjects.back();
    controller->SetLinearVelocity(Vector3(5, 0, 0));
    controller->SetAngularVelocity(Vector3(0, 5, 0));
    int steps = 0;
    pWorld->fnOnStep = [&](int) {
        ++steps;
        EXPECT_EQ(BodyLinearVelocity(controller), Vector3());
        const dReal* w = dBodyGetAngularVel(controller->GetODEBody());
        EXPECT_EQ(w[0] == 0 && w[1] == 0 && w[2] == 0, true);
    };
    for (int frame = 0; frame < 3; ++frame) {
        controller->AddForce(Vector3(100, 0, 0));
        controller->AddLinearImpulse(Vector3(0, 100, 0));
        pWorld->RunFrame(1.0f / 60.0f);
        EXPECT_EQ(controller->GetLinearVelocity(), Vector3());
        EXPECT_EQ(controller->GetAngularVelocity(), Vector3());
    }
    EXPECT_EQ(steps, 6);
    EXPECT_EQ(object->GetGlobalPosition(), Vector3(1, 2, 3));
    ExpectNearVector(BodyPosition(controller), Vector3(1, 2, 3), 1e-6f, "held");

    object->GetTransform().SetTranslation(Vector3(-4, 0, 7), kGlobalSpace);
    object->Update(true);
    pWorld->RunFrame(1.0f / 60.0f);
    ExpectNearVector(BodyPosition(controller), Vector3(-4, 0, 7), 1e-6f, "moved");
    EXPECT_EQ(object->GetGlobalPosition(), Vector3(-4, 0, 7));
    EXPECT_EQ(controller->GetPreviousStepTransform().oPosition, Vector3(-4, 0, 7));
    EXPECT_EQ(controller->GetCurrentTransform().oPosition, Vector3(-4, 0, 7));
}

// The object lies between the last two steps by the frame's factor; moved by hand, its body goes
// there and the blend starts again from the new place.
TEST_F(DYNControllerStepTest, PositionBlendsBetweenStepsAndTeleports) {
    DYNController* controller = AddSphere(Vector3(), kFreeBody);
    Object* object = aObjects.back();
    controller->SetLinearDamping(Vector3());
    controller->SetLinearVelocity(Vector3(12, 0, 0));
    ASSERT_EQ(pWorld->RunFrame(2.5f * kStep), 2);
    EXPECT_NEAR(controller->GetPreviousStepTransform().oPosition.x, 0.1f, 1e-5f);
    EXPECT_NEAR(controller->GetNextStepTransform().oPosition.x, 0.2f, 1e-5f);
    EXPECT_NEAR(object->GetGlobalPosition().x, 0.15f, 1e-4f);

    object->GetTransform().SetTranslation(Vector3(50, 0, 0), kGlobalSpace);
    object->Update(true);
    ASSERT_EQ(pWorld->RunFrame(kStep), 1);
    EXPECT_NEAR(controller->GetPreviousStepTransform().oPosition.x, 50.0f, 1e-5f);
    EXPECT_NEAR(controller->GetNextStepTransform().oPosition.x, 50.1f, 1e-4f);
    EXPECT_NEAR(object->GetGlobalPosition().x, 50.05f, 1e-3f);
    // The teleport leaves the velocity alone.
    EXPECT_NEAR(controller->GetLinearVelocity().x, 12.0f, 1e-4f);
}

// From the identity to a quarter turn about y, half way is an eighth turn, also when ODE holds
// the quarter turn with the opposite sign (the shorter way round).
TEST_F(DYNControllerStepTest, RotationBlendsTheShorterWay) {
    const Quaternion quarter = Quaternion().SetAxisAngle(Vector3(0, 1, 0), kHalfPi);
    const Quaternion eighth = Quaternion().SetAxisAngle(Vector3(0, 1, 0), kHalfPi / 2);
    for (float sign : {1.0f, -1.0f}) {
        NewWorld();
        DYNController* controller = AddSphere(Vector3(), kFreeBody);
        Object* object = aObjects.back();
        ASSERT_EQ(pWorld->RunFrame(kStep), 1);
        const dQuaternion q = {-sign * quarter.w, sign * quarter.x, sign * quarter.y, sign * quarter.z};
        dBodySetQuaternion(controller->GetODEBody(), q);
        ASSERT_EQ(pWorld->RunFrame(1.5f * kStep), 1);
        const Quaternion r = object->GetTransform().ComputeGlobalRotation();
        const float s = r.w < 0 ? -1.0f : 1.0f;
        EXPECT_NEAR(s * r.x, eighth.x, 1e-4f) << sign;
        EXPECT_NEAR(s * r.y, eighth.y, 1e-4f) << sign;
        EXPECT_NEAR(s * r.z, eighth.z, 1e-4f) << sign;
        EXPECT_NEAR(s * r.w, eighth.w, 1e-4f) << sign;
    }
}

// The last collision contacts are the last step's with any; a step frame without contacts empties
// them, a frame without a step keeps them; the time since the last collision restarts on contact
// and grows by each step frame's time.
TEST_F(DYNControllerStepTest, ContactsOfTheLastCollision) {
    pWorld->AddGround(0.0f);
    DYNController* controller =
        AddSphere(Vector3(0, 0.6f, 0), kFreeBody | DYNController::kSettingGravity | DYNController::kSettingCollisions);
    Object* object = aObjects.back();
    const float frame = 1.0f / 60.0f;
    ASSERT_TRUE(RunUntil([&] { return !controller->GetLastCollisionContacts().IsEmpty(); }));
    pWorld->RunFrame(frame);
    // A sphere on a plane touches at one point per step: the frame's two steps are not added up.
    ASSERT_EQ(controller->GetLastCollisionContacts().GetCount(), 1u);
    const DYNController::Contact contact = controller->GetLastCollisionContacts()[0];
    EXPECT_NEAR(contact.oPosition.y, 0.0f, 0.05f);
    ExpectNearVector(contact.oNormal, Vector3(0, 1, 0), 1e-5f, "normal");
    EXPECT_EQ(contact.pOtherObject, nullptr);
    EXPECT_EQ(controller->GetTimeSinceLastCollision(), 0.0f);

    EXPECT_EQ(pWorld->RunFrame(0.005f), 0);
    EXPECT_EQ(controller->GetLastCollisionContacts().GetCount(), 1u);

    object->GetTransform().SetTranslation(Vector3(0, 10, 0), kGlobalSpace);
    object->Update(true);
    float expected = 0.0f;
    for (float time : {0.005f + 1.0f / 120.0f, frame, frame}) {
        pWorld->RunFrame(time);
        expected += time;
        EXPECT_TRUE(controller->GetLastCollisionContacts().IsEmpty());
        EXPECT_NEAR(controller->GetTimeSinceLastCollision(), expected, 1e-6f);
    }
}

// Requests and auto-idle values ODE could not use leave every body, and those it touches, finite.
TEST_F(DYNControllerStepTest, UnusableRequestsNeverReachODE) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    enum Target { kForce, kTorque, kImpulse, kAngularImpulse, kLinearVelocity, kAngularVelocity, kAutoIdle };
    const float values[] = {nan, inf, -inf, 1e38f};
    const float autoIdleValues[] = {0.0f, -1.0f, nan};
    for (int target = kForce; target <= kAutoIdle; ++target) {
        const float* list = target == kAutoIdle ? autoIdleValues : values;
        for (int index = 0; index < (target == kAutoIdle ? 3 : 4); ++index) {
            const float value = list[index];
            // 1e38 as a force is a usable (if large) request; as an impulse it overflows.
            if (value == 1e38f && target != kImpulse && target != kAngularImpulse) continue;
            NewWorld();
            pWorld->AddGround(0.0f);
            const u16 settings = kFreeBody | DYNController::kSettingGravity | DYNController::kSettingCollisions |
                                 DYNController::kSettingAutoIdle;
            DYNController* bottom = AddSphere(Vector3(0, 0.5f, 0), settings);
            DYNController* top = AddSphere(Vector3(0.1f, 1.5f, 0), settings);
            for (int frame = 0; frame < 20; ++frame) {
                const Vector3 bad(value, 1, value);
                if (target == kForce) bottom->AddForce(bad);
                if (target == kTorque) bottom->AddTorque(bad);
                if (target == kImpulse) bottom->AddLinearImpulse(bad);
                if (target == kAngularImpulse) bottom->AddAngularImpulse(bad);
                if (target == kLinearVelocity) bottom->SetLinearVelocity(bad);
                if (target == kAngularVelocity) bottom->SetAngularVelocity(bad);
                if (target == kAutoIdle) bottom->SetAutoIdle(value, value, value);
                bottom->RaiseChangeFlags(DYNController::kChangeLinearVelocity | DYNController::kChangeAngularVelocity |
                                         DYNController::kChangeAutoIdleLinearThreshold |
                                         DYNController::kChangeAutoIdleAngularThreshold |
                                         DYNController::kChangeAutoIdleTime);
                pWorld->RunFrame(1.0f / 60.0f);
            }
            for (const DYNController* controller : {bottom, top}) {
                dBodyID body = controller->GetODEBody();
                EXPECT_TRUE(IsFiniteODEVector(dBodyGetPosition(body))) << target << " " << value;
                EXPECT_TRUE(IsFiniteODEVector(dBodyGetLinearVel(body))) << target << " " << value;
                EXPECT_TRUE(IsFiniteODEVector(dBodyGetAngularVel(body))) << target << " " << value;
            }
        }
    }
}

// The frame's changed settings reach ODE; the bits read where they are used stay raised until the
// frame's end, which clears every bit.
TEST_F(DYNControllerStepTest, ChangedSettingsReachODE) {
    using D = DYNController;
    struct Case {
        const char* name;
        u16 settings;
        bool enabled, kinematic, gravity, gyroscopic, geomsEnabled, autoDisable;
    };
    const Case cases[] = {
        {"defaults", D::kSettingsDefault, false, true, true, true, false, false},
        {"free", kFreeBody, true, false, false, true, false, false},
        {"free with gravity, collisions and auto-idle",
         kFreeBody | D::kSettingGravity | D::kSettingCollisions | D::kSettingAutoIdle, true, false, true, true, true,
         true},
        {"set idle", kFreeBody | D::kSettingIdle, false, false, false, true, false, false},
        {"kinematic", kFreeBody | D::kSettingKinematic, true, true, false, true, false, false},
        {"without rotations", D::kSettingDynamics, true, false, false, false, false, false},
    };
    const u32 kept = D::kChangeFriction | D::kChangeSoftness | D::kChangeBounce | D::kChangeBounceThreshold |
                     D::kChangeLinearDamping | D::kChangeAngularDamping | D::kChangeGuardBox | D::kChangeGuardBoxSwitch;
    for (const Case& c : cases) {
        NewWorld();
        D* controller = AddSphere(Vector3(), c.settings);
        controller->SetCollisionBits(0x6, 0x3);
        u32 flagsDuringSteps = 0;
        pWorld->fnOnStep = [&](int) { flagsDuringSteps = controller->GetChangeFlags(); };
        pWorld->RunFrame(kStep);
        dBodyID body = controller->GetODEBody();
        dGeomID geom = dBodyGetFirstGeom(body);
        // Bits above 26 mean nothing; they are cleared with the others.
        EXPECT_EQ(flagsDuringSteps & ((1u << 27) - 1), kept) << c.name;
        EXPECT_EQ(controller->GetChangeFlags(), 0u) << c.name;
        EXPECT_EQ(dBodyIsEnabled(body) != 0, c.enabled) << c.name;
        EXPECT_EQ(dBodyIsKinematic(body) != 0, c.kinematic) << c.name;
        EXPECT_EQ(dBodyGetGravityMode(body) != 0, c.gravity) << c.name;
        EXPECT_EQ(dBodyGetGyroscopicMode(body) != 0, c.gyroscopic) << c.name;
        EXPECT_EQ(dBodyGetMaxAngularSpeed(body), c.gyroscopic ? 999.0 : 0.0) << c.name;
        EXPECT_EQ(dGeomIsEnabled(geom) != 0, c.geomsEnabled) << c.name;
        EXPECT_EQ(dBodyGetAutoDisableFlag(body) != 0, c.autoDisable) << c.name;
        EXPECT_EQ(dGeomGetCategoryBits(geom), 0x6u) << c.name;
        EXPECT_EQ(dGeomGetCollideBits(geom), 0x3u) << c.name;
        EXPECT_EQ((controller->GetSettings() & D::kSettingIdle) != 0, !c.enabled) << c.name;
    }
}

// A changed mass reaches the body; one ODE would refuse leaves the last one.
TEST_F(DYNControllerStepTest, ChangedMassReachesTheBody) {
    DYNController* controller = AddSphere(Vector3(), kFreeBody);
    pWorld->RunFrame(kStep);
    for (float mass : {20.0f, 0.0f, -3.0f, std::numeric_limits<float>::quiet_NaN()}) {
        controller->SetMass(mass);
        controller->RaiseChangeFlags(DYNController::kChangeMass);
        pWorld->RunFrame(kStep);
        dMass built;
        dBodyGetMass(controller->GetODEBody(), &built);
        EXPECT_NEAR(built.mass, 20.0, 1e-9) << mass;
        EXPECT_TRUE(dBodyIsEnabled(controller->GetODEBody())) << mass;
    }
}
