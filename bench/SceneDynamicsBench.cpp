// The dynamics world's frame with 512 unit boxes falling in a grid onto a kinematic ground, in
// frames of 1/60 s (two steps each), against a bare ODE program stepping the same bodies with the
// same world settings, contact surface and step sequence: the difference is the engine's own cost
// (lists, the controllers' halves of the loop, placing the objects). The allocations of the
// engine's frames after the first are counted: the lists keep their room and ODE reuses its
// step arena and contact group.
#include <benchmark/benchmark.h>
#include <ode/ode.h>

#include <vector>

#include "EngineCore/HighLevel/Dynamics/DYNController.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneDynamicsManager.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Memory/Memory.h"

using namespace Velmora::EngineCore;

namespace {

// Drops the same block of boxes in two worlds, one run by the engine's dynamics manager and one by
// plain ODE calls, and reports the time per frame and the allocations of each. Every iteration
// builds a fresh world with the timer paused, runs frame 0 untimed, times the remaining frames and
// tears the world down with the timer paused again. BoxStart and the constants here serve both
// sides; the masses, ground and surface values are written out twice and must be changed together.
constexpr int kSide = 8;  // 8 x 8 x 8 boxes
constexpr float kFrame = 1.0f / 60.0f;
// Taken from the engine so that both sides step alike. The raw loops hard-code two steps per
// frame, which holds only while this is half of kFrame.
constexpr float kStep = SceneDynamicsManager::kDefaultFixedTimeStep;
// Four simulated seconds, of which 239 frames are timed.
constexpr int kFrames = 240;

// Boxes stand 1.5 apart, leaving gaps of 0.5, and the lowest start 0.5 above the ground's top at y
// = 0. Box 73 is column 1, layer 1, row 1, at (-4.5, 2.5, -4.5). The index must stay signed,
// because half the columns are negative.
Vector3 BoxStart(int i) {
    return Vector3(1.5f * float(i % kSide - kSide / 2), 1.0f + 1.5f * float(i / (kSide * kSide)),
                   1.5f * float((i / kSide) % kSide - kSide / 2));
}

// The object is placed and updated before it gets its controller, and the body is created before
// mass and damping are set on it. The damping is set explicitly because the raw program gives its
// bodies none.
Object* AddBox(Scene* scene, const Vector3& at, const Vector3& size, u16 settings, float mass) {
    Object* object = scene->CreateObject(Object::kTypeDummy);
    object->GetTransform().SetTranslation(at, kGlobalSpace);
    object->Update(true);
    object->CreateDYNController();
    DYNController* body = object->GetDYNController();
    body->SetSettings(settings);
    body->CreateBoxBody(size);
    body->SetMass(mass);
    body->SetLinearDamping(Vector3());
    body->SetAngularDamping(Vector3());
    return object;
}

}  // namespace

static void BM_SceneDynamicsFrame(benchmark::State& state) {
    Kernel* kernel = Kernel::GetInstance();
    kernel->Init(Kernel::kModeRuntime);
    u32 allocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Scene* scene = kernel->GetSceneFactory()->CreateTemporaryScene(nullptr);
        // Collides but has no dynamics setting, so it stays put. It is centred half its height
        // below zero and reaches 20 units each way, while the boxes start within 6.5 of the
        // middle.
        AddBox(scene, Vector3(0, -0.5f, 0), Vector3(40, 1, 40), DYNController::kSettingCollisions,
               DYNController::kInfiniteMass);
        const u16 free = DYNController::kSettingDynamics | DYNController::kSettingCollisions | DYNController::kSettingsDefault;
        for (int i = 0; i < kSide * kSide * kSide; ++i) AddBox(scene, BoxStart(i), Vector3(1, 1, 1), free, 1.0f);
        SceneDynamicsManager* dynamics = scene->GetDynamicsManager();
        dynamics->RunOneFrame(kFrame);
        state.ResumeTiming();
        // Read after the scene is built and frame 0 has run, so only the timed frames add to the
        // difference.
        const u32 before = Memory::GetAllocCount();
        for (int frame = 1; frame < kFrames; ++frame) dynamics->RunOneFrame(kFrame);
        allocations += Memory::GetAllocCount() - before;
        state.PauseTiming();
        scene->Release();
        state.ResumeTiming();
    }
    // Thousands of frames divided by seconds, then inverted, gives milliseconds per frame: one
    // iteration of 239 frames in 0.478 s reads as 2.
    state.counters["ms_per_frame"] = benchmark::Counter(double(state.iterations()) * (kFrames - 1) / 1000.0,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocations"] = allocations;
    kernel->Shutdown();
}
BENCHMARK(BM_SceneDynamicsFrame)->Unit(benchmark::kMillisecond);

namespace {

struct RawWorld {
    dWorldID world;
    dSpaceID space;
    dJointGroupID contacts;
};

// dSpaceCollide calls this for each pair of geoms that may touch; data is the RawWorld passed to
// it. A geom without a body, here the ground, yields a null body.
void RawNear(void* data, dGeomID g1, dGeomID g2) {
    RawWorld* raw = static_cast<RawWorld*>(data);
    dBodyID b1 = dGeomGetBody(g1), b2 = dGeomGetBody(g2);
    // Pairs of the same body, or of bodies linked by a joint other than a contact, get no
    // contacts.
    if (b1 == b2 || (b1 && b2 && dAreConnectedExcluding(b1, b2, dJointTypeContact))) return;
    // At least one side must have an enabled body, otherwise nothing could move and the contacts
    // would be wasted work.
    if ((!b1 || !dBodyIsEnabled(b1)) && (!b2 || !dBodyIsEnabled(b2))) return;
    dContact contact[16] = {};
    // The stride is that of dContact, because dCollide writes only the geom part of each array
    // entry.
    const int count = dCollide(g1, g2, 16, &contact[0].geom, sizeof(dContact));
    for (int i = 0; i < count; ++i) {
        // The mode bits tell ODE which surface fields to read. The bounce itself is not set and
        // stays 0 from the zeroed array.
        contact[i].surface.mode = dContactApprox1 | dContactSoftCFM | dContactBounce;
        contact[i].surface.mu = 1.0;
        contact[i].surface.soft_cfm = 1e-5;
        contact[i].surface.bounce_vel = 1.0;
        // Joints go into the group so that they can be dropped together after the step; a null
        // body attaches the other one to the static world.
        dJointAttach(dJointCreateContact(raw->world, raw->contacts, &contact[i]), b1, b2);
    }
}

}  // namespace

static void BM_SceneDynamicsRawODEFrame(benchmark::State& state) {
    Kernel* kernel = Kernel::GetInstance();
    kernel->Init(Kernel::kModeRuntime);
    u64 allocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        RawWorld raw{dWorldCreate(), dHashSpaceCreate(nullptr), dJointGroupCreate(0)};
        dWorldSetContactSurfaceLayer(raw.world, 0.001);
        dWorldSetGravity(raw.world, 0, -9.81, 0);
        dWorldSetAutoDisableLinearThreshold(raw.world, 0.01);
        dWorldSetAutoDisableAngularThreshold(raw.world, 0.01);
        dWorldSetAutoDisableTime(raw.world, 0.1);
        dWorldSetAutoDisableSteps(raw.world, 0);
        dWorldSetQuickStepNumIterations(raw.world, 10);
        // Never given a body, so it is static.
        dGeomID ground = dCreateBox(raw.space, 40, 1, 40);
        dGeomSetPosition(ground, 0, -0.5, 0);
        for (int i = 0; i < kSide * kSide * kSide; ++i) {
            dBodyID body = dBodyCreate(raw.world);
            dMass mass;
            // A total mass of 1 spread over a unit box, the same mass AddBox gets for the engine's
            // boxes.
            dMassSetBoxTotal(&mass, 1.0, 1, 1, 1);
            dBodySetMass(body, &mass);
            const Vector3 at = BoxStart(i);
            dBodySetPosition(body, at.x, at.y, at.z);
            dGeomSetBody(dCreateBox(raw.space, 1, 1, 1), body);
        }
        // Stands for the engine's untimed frame 0, so both timed loops start from the same point
        // of the fall.
        for (int step = 0; step < 2; ++step) {
            dSpaceCollide(raw.space, &raw, RawNear);
            dWorldQuickStep(raw.world, kStep);
            dJointGroupEmpty(raw.contacts);
        }
        state.ResumeTiming();
        const u32 before = Memory::GetAllocCount();
        for (int frame = 1; frame < kFrames; ++frame) {
            for (int step = 0; step < 2; ++step) {
                dSpaceCollide(raw.space, &raw, RawNear);
                dWorldQuickStep(raw.world, kStep);
                // Contacts are valid for one step only; left in place they would pile up and hold
                // bodies at old touching points.
                dJointGroupEmpty(raw.contacts);
            }
        }
        allocations += Memory::GetAllocCount() - before;
        state.PauseTiming();
        // The contact joints go first, then the space with its geoms, then the world with its
        // bodies.
        dJointGroupDestroy(raw.contacts);
        dSpaceDestroy(raw.space);
        dWorldDestroy(raw.world);
        state.ResumeTiming();
    }
    state.counters["ms_per_frame"] = benchmark::Counter(double(state.iterations()) * (kFrames - 1) / 1000.0,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocations"] = double(allocations);
    kernel->Shutdown();
}
BENCHMARK(BM_SceneDynamicsRawODEFrame)->Unit(benchmark::kMillisecond);
