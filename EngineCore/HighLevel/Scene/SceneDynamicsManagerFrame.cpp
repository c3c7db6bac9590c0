// Scene dynamics manager: the frame. Frame time gathers in an accumulator that is spent in fixed
// steps; the controllers taking part are listed afresh every frame from the scene's objects with
// a dynamics controller, and run their halves of the loop around each step. Objects leaving the
// scene take their joints with them.
#include <ode/ode.h>

#include "EngineCore/HighLevel/Dynamics/DYNController.h"
#include "EngineCore/HighLevel/Dynamics/ODEBoundary.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneDynamicsManager.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Room the lists keep, so that frames with up to this many dynamic objects do not allocate.
const u32 kControllerListReserve = 512;

void Reserve(SceneDynamicsManager::ControllerList& list) {
    if (list.GetCapacity() < kControllerListReserve) list.Grow(kControllerListReserve - list.GetCapacity());
}

// A body that left the world's bounds, or whose position is no longer a number, is put back on
// the bounds, its speed along the axis stopped.
void KeepInWorldBounds(dBodyID body) {
    const dReal* p = dBodyGetPosition(body);
    dReal position[3] = {p[0], p[1], p[2]};
    const dReal* v = dBodyGetLinearVel(body);
    dReal velocity[3] = {v[0], v[1], v[2]};
    bool outside = false;
    for (int axis = 0; axis < 3; ++axis) {
        if (position[axis] >= -ODEBoundary::kWorldBound && position[axis] <= ODEBoundary::kWorldBound) continue;
        position[axis] = position[axis] > 0 ? ODEBoundary::kWorldBound : -ODEBoundary::kWorldBound;
        velocity[axis] = 0;
        outside = true;
    }
    if (!outside) return;
    dBodySetPosition(body, position[0], position[1], position[2]);
    dBodySetLinearVel(body, velocity[0], velocity[1], velocity[2]);
}
}  // namespace

void SceneDynamicsManager::RunOneFrame(float dt) {
    if (!pWorld || !pSpace || !pContactGroup) return;
    // Written so that a time that is not a number stops here as well.
    if (!(dt > kMinTime) || !(fFixedTimeStep > kMinTime)) return;
    pODECurrentWorld = pWorld;
    pODECurrentSpace = pSpace;
    pODECurrentJointGroup = pContactGroup;

    fTimeAccumulator += dt < kMaxFrameTime ? dt : kMaxFrameTime;
    if (!UpdateObjectCaches()) {
        fTimeAccumulator = 0.0f;
    } else if (fTimeAccumulator >= fFixedTimeStep) {
        UpdateObjectsBeforeODE(dt);
        RunSteps();
        UpdateObjectsAfterODE(fTimeAccumulator / fFixedTimeStep);
    } else {
        UpdateObjectsOnSkipODE();
    }

    pODECurrentWorld = nullptr;
    pODECurrentSpace = nullptr;
    pODECurrentJointGroup = nullptr;
}

void SceneDynamicsManager::RunSteps() {
    // The step is read at every test: a controller's call may change it.
    while (fTimeAccumulator >= fFixedTimeStep && fFixedTimeStep > kMinTime) {
        const float step = fFixedTimeStep;
        UpdateObjectsJustBeforeODE(step);
        {
            Thread::ScopedLock lock(oMutex);
            dSpaceCollide(pSpace, nullptr, &SceneDynamicsManager::ODENearCollisionCallback);
            dWorldSetQuickStepNumIterations(pWorld, static_cast<int>(iIterationsPerStep));
            dWorldQuickStep(pWorld, step);
            dJointGroupEmpty(pContactGroup);
            for (DYNController* controller : aActiveControllers)
                if (controller->GetODEBody()) KeepInWorldBounds(controller->GetODEBody());
        }
        UpdateObjectsJustAfterODE(step);
        fTimeAccumulator -= step;
    }
}

bool SceneDynamicsManager::UpdateObjectCaches() {
    aActiveControllers.RemoveAll(false);
    aBodyBuildControllers.RemoveAll(false);
    aJointBuildControllers.RemoveAll(false);
    if (!pScene) return false;
    const Scene::ObjectFastAccessCache::ObjectSet& objects =
        pScene->GetFastAccessCache().Get(Scene::ObjectFastAccessCache::kDYNControllers);
    if (objects.GetCount() == 0) return false;
    Reserve(aActiveControllers);
    Reserve(aBodyBuildControllers);
    Reserve(aJointBuildControllers);
    for (u32 i = 0; i < objects.GetCount(); ++i) {
        DYNController* controller = objects.GetValueAt(i)->GetDYNController();
        if (!controller) continue;
        const u32 changes = controller->GetChangeFlags();
        if (changes & DYNController::kChangeBodyToBuild) aBodyBuildControllers.Add(controller);
        if (changes & DYNController::kChangeJointsToCreate) aJointBuildControllers.Add(controller);
        if (changes || (controller->GetSettings() & (DYNController::kSettingDynamics | DYNController::kSettingCollisions)))
            aActiveControllers.Add(controller);
    }
    return !aActiveControllers.IsEmpty();
}

namespace {
template <typename Visit>
void ForEachSceneDYNController(Scene* scene, Visit visit) {
    if (!scene) return;
    const Scene::ObjectFastAccessCache::ObjectSet& owners =
        scene->GetFastAccessCache().Get(Scene::ObjectFastAccessCache::kDYNControllers);
    for (u32 i = 0; i < owners.GetCount(); ++i)
        if (DYNController* controller = owners.GetValueAt(i)->GetDYNController()) visit(*controller);
}
}  // namespace

void SceneDynamicsManager::ForgetObjects(u32 count, const Object* const* objects) {
    if (count == 0) return;
    ForEachSceneDYNController(pScene, [&](DYNController& controller) {
        controller.RemoveJointsWith(count, objects);
        controller.ForgetContactsWith(count, objects);
    });
}

void SceneDynamicsManager::ForgetOtherObjects() {
    ForEachSceneDYNController(pScene, [](DYNController& controller) {
        controller.RemoveJointsWithOtherObjects();
        controller.ForgetContactsWith(0, nullptr);
    });
}

void SceneDynamicsManager::UpdateObjectsBeforeODE(float dt) {
    for (DYNController* controller : aBodyBuildControllers) controller->CreateODEBody(pWorld, pSpace);
    for (DYNController* controller : aJointBuildControllers) controller->CreateODEJoints(pWorld, pSpace);
    for (DYNController* controller : aActiveControllers) controller->UpdateBeforeODE(dt);
}

void SceneDynamicsManager::UpdateObjectsJustBeforeODE(float step) {
    for (DYNController* controller : aActiveControllers) controller->StepBeforeODE(step);
}

void SceneDynamicsManager::UpdateObjectsJustAfterODE(float step) {
    for (DYNController* controller : aActiveControllers) controller->StepAfterODE(step);
}

void SceneDynamicsManager::UpdateObjectsAfterODE(float factor) {
    for (DYNController* controller : aActiveControllers) controller->UpdateAfterODE(factor);
}

void SceneDynamicsManager::UpdateObjectsOnSkipODE() {
    for (DYNController* controller : aActiveControllers) controller->IncrementSkippedFrameCount();
}

}  // namespace EngineCore
}  // namespace Velmora
