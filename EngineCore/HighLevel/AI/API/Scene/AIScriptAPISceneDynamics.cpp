// The "scene" package's dynamics rows over the scene's SceneDynamicsManager and its frame time
// factors.
#include "EngineCore/HighLevel/AI/API/Scene/AIScriptAPISceneDynamics.h"

#include "EngineCore/HighLevel/AI/API/Scene/AIScriptAPISceneSetting.h"
#include "EngineCore/HighLevel/Scene/SceneDynamicsManager.h"

namespace Velmora {
namespace EngineCore {

namespace {
SceneDynamicsManager* DynamicsOf(Scene* scene) { return scene ? scene->GetDynamicsManager() : nullptr; }
// A null scene's factors leave the frame time unscaled.
constexpr float kNoSceneFactor = 1.0f;
}  // namespace

void AIScriptAPISceneDynamics::SetTimeStep(Scene* scene, float timeStep) {
    if (SceneDynamicsManager* dynamics = DynamicsOf(scene)) dynamics->SetFixedTimeStep(timeStep);
}

float AIScriptAPISceneDynamics::GetTimeStep(Scene* scene) {
    const SceneDynamicsManager* dynamics = DynamicsOf(scene);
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
    return dynamics ? dynamics->GetGlobalGravity() : Vector3(0.0f, 0.0f, 0.0f);
}

void AIScriptAPISceneDynamics::SetDynamicsFrameTimeFactor(Scene* scene, float factor) {
    WriteSceneSetting(scene, &Scene::fDynamicsTimeFactor, factor);
}
float AIScriptAPISceneDynamics::GetDynamicsFrameTimeFactor(Scene* scene) {
    return ReadSceneSetting(scene, &Scene::fDynamicsTimeFactor, kNoSceneFactor);
}
void AIScriptAPISceneDynamics::SetAnimationsFrameTimeFactor(Scene* scene, float factor) {
    WriteSceneSetting(scene, &Scene::fAnimationsTimeFactor, factor);
}
float AIScriptAPISceneDynamics::GetAnimationsFrameTimeFactor(Scene* scene) {
    return ReadSceneSetting(scene, &Scene::fAnimationsTimeFactor, kNoSceneFactor);
}
void AIScriptAPISceneDynamics::SetParticlesFrameTimeFactor(Scene* scene, float factor) {
    WriteSceneSetting(scene, &Scene::fParticlesTimeFactor, factor);
}
float AIScriptAPISceneDynamics::GetParticlesFrameTimeFactor(Scene* scene) {
    return ReadSceneSetting(scene, &Scene::fParticlesTimeFactor, kNoSceneFactor);
}
void AIScriptAPISceneDynamics::SetTrailsFrameTimeFactor(Scene* scene, float factor) {
    WriteSceneSetting(scene, &Scene::fTrailsTimeFactor, factor);
}
float AIScriptAPISceneDynamics::GetTrailsFrameTimeFactor(Scene* scene) {
    return ReadSceneSetting(scene, &Scene::fTrailsTimeFactor, kNoSceneFactor);
}

}  // namespace EngineCore
}  // namespace Velmora
