// Scene dynamics manager: the world's life (construction, Clear, Reinit, destruction), its
// settings, and their record.
#include <ode/ode.h>

#include <cmath>

#include "EngineCore/HighLevel/Scene/SceneDynamicsManager.h"
#include "EngineCore/LowLevel/Core/Files/File.h"
#include "EngineCore/LowLevel/Core/Files/RecordReader.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Owns the life of the ODE world, collision space, contact group and two query rays, with the step
// and gravity settings kept beside them. The constructor and Clear share one path, which empties
// the controller lists, destroys the old world and creates a new one; Reinit keeps the ODE objects
// and puts the settings back to their defaults. A null handle means that its object does not
// exist, so teardown can be repeated. The handles are destroyed and created under oMutex.
const u8 kSceneDynamicsRecordVersion = 1;
const float kContactSurfaceLayer = 0.001f;
const float kAutoIdleLinearThreshold = 0.01f;
const float kAutoIdleAngularThreshold = 0.01f;
const float kAutoIdleTime = 0.1f;
}  // namespace

const Vector3 SceneDynamicsManager::kDefaultGravity(0.0f, -9.81f, 0.0f);
dxWorld* SceneDynamicsManager::pODECurrentWorld = nullptr;
dxSpace* SceneDynamicsManager::pODECurrentSpace = nullptr;
dxJointGroup* SceneDynamicsManager::pODECurrentJointGroup = nullptr;

SceneDynamicsManager::SceneDynamicsManager()
    : pScene(nullptr),
      fTimeAccumulator(0.0f),
      fFixedTimeStep(kDefaultFixedTimeStep),
      iIterationsPerStep(kDefaultIterationsPerStep),
      oGravity(kDefaultGravity),
      pWorld(nullptr),
      pSpace(nullptr),
      pContactGroup(nullptr),
      pRay(nullptr),
      pFastRay(nullptr) {
    // Clear begins by tearing down, so the handles must already be null here or ODE would be given
    // uninitialised pointers.
    Clear();
}

SceneDynamicsManager::~SceneDynamicsManager() {
    Clear();
    // Clear leaves a newly created world behind, so this second teardown is what frees it.
    DestroyWorld();
}

void SceneDynamicsManager::DestroyWorld() {
    Thread::ScopedLock lock(oMutex);
    // The rays go before the space: an ODE space by default destroys the geoms it holds, so pRay
    // would be freed twice in the other order. pFastRay is in no space and needs its own destroy.
    if (pRay) dGeomDestroy(pRay);
    if (pFastRay) dGeomDestroy(pFastRay);
    if (pContactGroup) dJointGroupDestroy(pContactGroup);
    if (pSpace) dSpaceDestroy(pSpace);
    if (pWorld) dWorldDestroy(pWorld);
    pRay = nullptr;
    pFastRay = nullptr;
    pContactGroup = nullptr;
    pSpace = nullptr;
    pWorld = nullptr;
}

void SceneDynamicsManager::Clear() {
    aActiveControllers.RemoveAll(true);
    aBodyBuildControllers.RemoveAll(true);
    aJointBuildControllers.RemoveAll(true);
    ODEClearSceneStaticGeom();
    DestroyWorld();

    // DestroyWorld takes and releases oMutex itself, so the lock is taken only after it returns
    // and the two never nest.
    Thread::ScopedLock lock(oMutex);
    pWorld = dWorldCreate();
    if (!pWorld) return;
    dWorldSetContactSurfaceLayer(pWorld, kContactSurfaceLayer);
    dWorldSetGravity(pWorld, kDefaultGravity.x, kDefaultGravity.y, kDefaultGravity.z);
    dWorldSetAutoDisableLinearThreshold(pWorld, kAutoIdleLinearThreshold);
    dWorldSetAutoDisableAngularThreshold(pWorld, kAutoIdleAngularThreshold);
    dWorldSetAutoDisableTime(pWorld, kAutoIdleTime);
    // With a step count of 0 the idle test goes by time alone: a body has to stay under both
    // thresholds for 0.1 s of simulated time.
    dWorldSetAutoDisableSteps(pWorld, 0);
    pSpace = dHashSpaceCreate(nullptr);
    pContactGroup = dJointGroupCreate(0);
    pRay = pSpace ? dCreateRay(pSpace, 0) : nullptr;
    // The fast query's own ray stays out of the space: no step pairs it with anything.
    pFastRay = pSpace ? dCreateRay(nullptr, 0) : nullptr;
}

void SceneDynamicsManager::Reinit() {
    aActiveControllers.RemoveAll(false);
    aBodyBuildControllers.RemoveAll(false);
    aJointBuildControllers.RemoveAll(false);
    fTimeAccumulator = 0.0f;
    fFixedTimeStep = kDefaultFixedTimeStep;
    iIterationsPerStep = kDefaultIterationsPerStep;
    oGravity = kDefaultGravity;
    // The world agrees with the stored gravity, whatever ran before.
    if (pWorld) dWorldSetGravity(pWorld, oGravity.x, oGravity.y, oGravity.z);
    ODERebuildSceneStaticGeom();
}

void SceneDynamicsManager::SetIterationsPerStep(u32 iterations) {
    // Keeps the count between 1 and kMaxIterationsPerStep; 0 becomes 1.
    iIterationsPerStep = iterations < 1 ? 1 : (iterations > kMaxIterationsPerStep ? kMaxIterationsPerStep : iterations);
}

void SceneDynamicsManager::SetGlobalGravity(const Vector3& gravity) {
    // A NaN component is unequal to everything, so it passes this test and is caught by the next
    // one.
    if (gravity.x == oGravity.x && gravity.y == oGravity.y && gravity.z == oGravity.z) return;
    if (!std::isfinite(gravity.x) || !std::isfinite(gravity.y) || !std::isfinite(gravity.z)) {
        Log::Warning(Log::kCategoryDebug, "Dynamics gravity refused: not a finite vector");
        return;
    }
    oGravity = gravity;
    if (pWorld) dWorldSetGravity(pWorld, gravity.x, gravity.y, gravity.z);
}

bool SceneDynamicsManager::Load(File& file) {
    RecordReader reader(file);
    u8 version = 0;
    // The record is just this version byte; gravity and the step settings are not stored in it.
    reader.Read(version);
    return true;
}

bool SceneDynamicsManager::Save(File& file) {
    file << kSceneDynamicsRecordVersion;
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
