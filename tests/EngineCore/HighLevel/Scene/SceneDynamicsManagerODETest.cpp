// The scene's dynamics world against a bare ODE program: the demo's boxes falling onto their
// kinematic ground, stepped by the engine in 1/60 s frames, and by hand with the calls the world
// and the dynamics controllers make (world settings, body and geometry build, the settings handed
// over at the first step frame, the contact surface and the fixed-step sequence). Both follow the
// same trajectories.
#include <gtest/gtest.h>
#include <ode/ode.h>

#include <cstring>
#include <vector>

#include "EngineCore/HighLevel/Scene/SceneDynamicsManager.h"
#include "tests/data/DemoGame/DemoBoxes.h"
#include "tests/support/SceneDynamicsFixture.h"

using namespace Velmora::EngineCore;

namespace {

namespace RawBoxes = Velmora::Test::DemoBoxes;

constexpr float kRawFrame = 1.0f / 60.0f;
constexpr int kRawFrames = 180;
constexpr unsigned long kRawSeed = 17;

// One placement of a body after a frame: position then ODE's quaternion.
typedef std::vector<dReal> RawTrajectory;

struct RawBody {
    Vector3 oStart;
    Vector3 oSize;
    bool bFree;  // dynamics on; off: an infinite mass, collisions only
};

// The world as the dynamics manager makes it, with bodies as the controllers build them.
class RawODEWorld {
public:
    RawODEWorld() {
        pWorld = dWorldCreate();
        dWorldSetContactSurfaceLayer(pWorld, 0.001f);
        dWorldSetGravity(pWorld, 0.0f, -9.81f, 0.0f);
        dWorldSetAutoDisableLinearThreshold(pWorld, 0.01f);
        dWorldSetAutoDisableAngularThreshold(pWorld, 0.01f);
        dWorldSetAutoDisableTime(pWorld, 0.1f);
        dWorldSetAutoDisableSteps(pWorld, 0);
        pSpace = dHashSpaceCreate(nullptr);
        pGroup = dJointGroupCreate(0);
        pRay = dCreateRay(pSpace, 0);
    }
    ~RawODEWorld() {
        dGeomDestroy(pRay);
        dJointGroupDestroy(pGroup);
        dSpaceDestroy(pSpace);
        dWorldDestroy(pWorld);
    }

    dBodyID Add(const RawBody& spec) {
        dBodyID body = dBodyCreate(pWorld);
        dBodySetPosition(body, 0, 0, 0);
        dBodySetForce(body, 0, 0, 0);
        dBodySetTorque(body, 0, 0, 0);
        dBodySetLinearVel(body, 0, 0, 0);
        dBodySetAngularVel(body, 0, 0, 0);
        dBodySetMaxAngularSpeed(body, 999);
        dMass mass;
        dMassSetZero(&mass);
        dMassSetBoxTotal(&mass, 1, spec.oSize.x, spec.oSize.y, spec.oSize.z);
        dBodySetMass(body, &mass);
        if (!spec.bFree) dBodySetKinematic(body);
        dGeomID geom = dCreateBox(pSpace, spec.oSize.x, spec.oSize.y, spec.oSize.z);
        dGeomSetBody(geom, body);
        dGeomSetCategoryBits(geom, 1);
        dGeomSetCollideBits(geom, 1);
        dBodySetPosition(body, spec.oStart.x, spec.oStart.y, spec.oStart.z);
        const dQuaternion identity = {-1, 0, 0, 0};
        dBodySetQuaternion(body, identity);

        // The settings every new body receives at its first step frame, in the controller's order.
        const float angularLimit = spec.bFree ? 999.0f : 0.0f;
        dBodySetAutoDisableFlag(body, 0);
        dBodySetAutoDisableLinearThreshold(body, 0.01f);
        dBodySetAutoDisableAngularThreshold(body, 0.01f);
        dBodySetMaxAngularSpeed(body, angularLimit);
        dBodySetAutoDisableTime(body, 0.1f);
        dGeomEnable(geom);
        dGeomSetCategoryBits(geom, 1);
        dGeomSetCollideBits(geom, 1);
        dBodySetGravityMode(body, spec.bFree ? 1 : 0);
        dBodySetGyroscopicMode(body, spec.bFree ? 1 : 0);
        dBodySetMaxAngularSpeed(body, angularLimit);
        dBodySetLinearVel(body, 0, 0, 0);
        dBodySetAngularVel(body, 0, 0, 0);
        if (spec.bFree) {
            dMassAdjust(&mass, RawBoxes::kBoxMass);
            dBodySetMass(body, &mass);
            dBodySetDynamic(body);
            dBodyEnable(body);
            dBodySetDynamic(body);
            dBodyEnable(body);
        } else {
            dBodySetKinematic(body);
            dBodyDisable(body);
            dBodySetKinematic(body);
            dBodyDisable(body);
        }
        aBodies.push_back(body);
        return body;
    }

    // One frame: the time banked in float as the manager does, spent in fixed steps.
    void RunFrame(float dt) {
        fAccumulator += dt;
        const float step = SceneDynamicsManager::kDefaultFixedTimeStep;
        while (fAccumulator >= step) {
            for (dBodyID body : aBodies) {
                if (!dBodyIsKinematic(body)) continue;
                dBodySetForce(body, 0, 0, 0);
                dBodySetTorque(body, 0, 0, 0);
                dBodySetLinearVel(body, 0, 0, 0);
                dBodySetAngularVel(body, 0, 0, 0);
            }
            dSpaceCollide(pSpace, this, &RawODEWorld::Near);
            dWorldSetQuickStepNumIterations(pWorld, int(SceneDynamicsManager::kDefaultIterationsPerStep));
            dWorldQuickStep(pWorld, step);
            dJointGroupEmpty(pGroup);
            fAccumulator -= step;
        }
    }

private:
    // The contact surface of two default controllers: friction 1, softness 1e-5, no bounce; the
    // joints hold the movable bodies only.
    static void Near(void* data, dGeomID g1, dGeomID g2) {
        RawODEWorld* raw = static_cast<RawODEWorld*>(data);
        dBodyID b1 = dGeomGetBody(g1);
        dBodyID b2 = dGeomGetBody(g2);
        if (b1 == b2 || !b1 || !b2 || dAreConnectedExcluding(b1, b2, dJointTypeContact)) return;
        if (!dBodyIsEnabled(b1) && !dBodyIsEnabled(b2)) return;
        dContact contacts[SceneDynamicsManager::kMaxContactsPerPair];
        std::memset(contacts, 0, sizeof(contacts));
        const int count = dCollide(g1, g2, SceneDynamicsManager::kMaxContactsPerPair, &contacts[0].geom, sizeof(dContact));
        for (int i = 0; i < count; ++i) {
            dContact& contact = contacts[i];
            contact.surface.mode = dContactApprox1 | dContactSoftCFM | dContactBounce;
            contact.surface.mu = 1.0f;
            contact.surface.bounce = 0.0f;
            contact.surface.bounce_vel = 0.0f;
            contact.surface.soft_cfm = 1e-5f;
            dJointAttach(dJointCreateContact(raw->pWorld, raw->pGroup, &contact), dBodyIsKinematic(b1) ? nullptr : b1,
                         dBodyIsKinematic(b2) ? nullptr : b2);
        }
    }

    dWorldID pWorld;
    dSpaceID pSpace;
    dJointGroupID pGroup;
    dGeomID pRay;
    std::vector<dBodyID> aBodies;
    float fAccumulator = 0.0f;
};

void RawRecord(dBodyID body, RawTrajectory& trajectory) {
    const dReal* p = dBodyGetPosition(body);
    const dReal* q = dBodyGetQuaternion(body);
    trajectory.insert(trajectory.end(), {p[0], p[1], p[2], q[0], q[1], q[2], q[3]});
}

class SceneDynamicsManagerODETest : public SceneDynamicsFixture {};

// The demo's ground and five boxes for 3 s: every body's position and rotation after every frame
// agree with the bare program's, through the fall, the landings and the stacking.
TEST_F(SceneDynamicsManagerODETest, TrajectoriesMatchABareODEProgram) {
    std::vector<RawBody> specs = {{RawBoxes::GroundCentre(), RawBoxes::GroundSize(), false}};
    for (unsigned box = 0; box < RawBoxes::kBoxCount; ++box)
        specs.push_back({RawBoxes::BoxStart(box), Vector3(1, 1, 1) * RawBoxes::kBoxSize, true});

    std::vector<DYNController*> controllers;
    for (const RawBody& spec : specs) {
        const u16 settings = spec.bFree ? kFreeBox : u16(DYNController::kSettingCollisions);
        DYNController* controller = AddBox(spec.oStart, spec.oSize, settings);
        controller->SetMass(spec.bFree ? RawBoxes::kBoxMass : DYNController::kInfiniteMass);
        controllers.push_back(controller);
    }
    // The bare program builds its bodies in the order the world builds them.
    ASSERT_TRUE(Dynamics().UpdateObjectCaches());
    const SceneDynamicsManager::ControllerList& built = Dynamics().GetBodyBuildControllers();
    ASSERT_EQ(built.GetCount(), specs.size());
    std::vector<size_t> order;
    for (DYNController* controller : built)
        for (size_t i = 0; i < controllers.size(); ++i)
            if (controllers[i] == controller) order.push_back(i);
    ASSERT_EQ(order.size(), specs.size());

    std::vector<RawTrajectory> engine(specs.size()), bare(specs.size());
    dRandSetSeed(kRawSeed);
    for (int frame = 0; frame < kRawFrames; ++frame) {
        Dynamics().RunOneFrame(kRawFrame);
        for (size_t i = 0; i < specs.size(); ++i) RawRecord(controllers[i]->GetODEBody(), engine[i]);
    }

    RawODEWorld raw;
    std::vector<dBodyID> bodies(specs.size());
    for (size_t i : order) bodies[i] = raw.Add(specs[i]);
    dRandSetSeed(kRawSeed);
    for (int frame = 0; frame < kRawFrames; ++frame) {
        raw.RunFrame(kRawFrame);
        for (size_t i = 0; i < specs.size(); ++i) RawRecord(bodies[i], bare[i]);
    }

    for (size_t i = 0; i < specs.size(); ++i) {
        ASSERT_EQ(engine[i].size(), bare[i].size());
        for (size_t k = 0; k < engine[i].size(); ++k)
            ASSERT_NEAR(engine[i][k], bare[i][k], 1e-5) << "body " << i << ", frame " << k / 7 << ", value " << k % 7;
    }
    // The boxes did land: the last box of each stack rests on the one below.
    EXPECT_NEAR(engine[5][(kRawFrames - 1) * 7 + 1], RawBoxes::BoxRest(4).y, 0.01);
}

}  // namespace
