// Scene dynamics manager: the frame. Frame time gathers in an accumulator that is spent in fixed
// steps; the controllers taking part are listed afresh every frame from the scene's objects with
// a dynamics controller, and run their halves of the loop around each step.
#include <ode/ode.h>

#include "EngineCore/HighLevel/Dynamics/DYNController.h"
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

void SceneDynamicsManager::UpdateObjectsBeforeODE(float dt) {
    for (DYNController* controller : aBodyBuildControllers) controller->CreateODEBody(pWorld, pSpace);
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
