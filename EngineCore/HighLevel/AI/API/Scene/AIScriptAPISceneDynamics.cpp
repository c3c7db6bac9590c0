// The "scene" package's dynamics rows over the scene's SceneDynamicsManager.
#include "EngineCore/HighLevel/AI/API/Scene/AIScriptAPISceneDynamics.h"

#include "EngineCore/HighLevel/Scene/SceneDynamicsManager.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Forwards script settings for time step, iterations and gravity to the dynamics manager owned by
// a scene. Each call first resolves the manager here, which folds a null scene and a scene without
// a manager into one null result. Setters then do nothing and getters fall back to a default, so
// callers cannot tell the two cases apart.
SceneDynamicsManager* DynamicsOf(Scene* scene) { return scene ? scene->GetDynamicsManager() : nullptr; }
}  // namespace

void AIScriptAPISceneDynamics::SetTimeStep(Scene* scene, float timeStep) {
    if (SceneDynamicsManager* dynamics = DynamicsOf(scene)) dynamics->SetFixedTimeStep(timeStep);
}

float AIScriptAPISceneDynamics::GetTimeStep(Scene* scene) {
    const SceneDynamicsManager* dynamics = DynamicsOf(scene);
    // The fallback is the manager's own constant, so the script sees the same default as the
    // engine if that constant changes.
    return dynamics ? dynamics->GetFixedTimeStep() : SceneDynamicsManager::kDefaultFixedTimeStep;
}

void AIScriptAPISceneDynamics::SetIterationsPerStep(Scene* scene, u32 iterations) {
    if (SceneDynamicsManager* dynamics = DynamicsOf(scene)) dynamics->SetIterationsPerStep(iterations);
}

u32 AIScriptAPISceneDynamics::GetIterationsPerStep(Scene* scene) {
    const SceneDynamicsManager* dynamics = DynamicsOf(scene);
    return dynamics ? dynamics->GetIterationsPerStep() : SceneDynamicsManager::kDefaultIterationsPerStep;
}

void AIScriptAPISceneDynamics::SetGravity(Scene* scene, float x, float y, float z) {
    if (SceneDynamicsManager* dynamics = DynamicsOf(scene)) dynamics->SetGlobalGravity(Vector3(x, y, z));
}

Vector3 AIScriptAPISceneDynamics::GetGravity(Scene* scene) {
    const SceneDynamicsManager* dynamics = DynamicsOf(scene);
    // Zero gravity here means there is no manager to ask, but it can equally be a value that was
    // set.
    return dynamics ? dynamics->GetGlobalGravity() : Vector3(0.0f, 0.0f, 0.0f);
}

}  // namespace EngineCore
}  // namespace Velmora
