// The "scene" package's dynamics rows, free of Lua so that the native bindings call them too: the
// dynamics manager's fixed time step, iterations per step and gravity, and the factors by which
// the scene scales the frame time of its dynamics, animations, particles and trails. A null scene
// (a handle that did not resolve) makes setters do nothing and getters give the defaults below.
#pragma once

#include "EngineCore/HighLevel/AI/API/Scene/AIScriptAPISceneSetting.h"
#include "EngineCore/LowLevel/Core/Math/Vector.h"
#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

class AIScriptAPISceneDynamics {
public:
    // Stored as given; 1/120 for a null scene.
    static void SetTimeStep(Scene* scene, float timeStep);
    static float GetTimeStep(Scene* scene);
    // Held in 1..100 by the manager (a negative script number wraps to a huge count: 100); 10 for
    // a null scene.
    static void SetIterationsPerStep(Scene* scene, u32 iterations);
    static u32 GetIterationsPerStep(Scene* scene);
    // Handed to the physics world only when it differs from the stored one; (0, 0, 0) for a null
    // scene.
    static void SetGravity(Scene* scene, float x, float y, float z);
    static Vector3 GetGravity(Scene* scene);

    // The frame time factors, stored as given (negative ones too) but for a NaN or an infinity,
    // which the scene refuses; 1 for a null scene.
    static constexpr int kNoSceneFactor = 1;
    using DynamicsFrameTimeFactor =
        AIScriptAPISceneSettingBySetter<&Scene::fDynamicsTimeFactor, kNoSceneFactor, &Scene::SetDynamicsTimeFactor>;
    using AnimationsFrameTimeFactor =
        AIScriptAPISceneSettingBySetter<&Scene::fAnimationsTimeFactor, kNoSceneFactor, &Scene::SetAnimationsTimeFactor>;
    using ParticlesFrameTimeFactor =
        AIScriptAPISceneSettingBySetter<&Scene::fParticlesTimeFactor, kNoSceneFactor, &Scene::SetParticlesTimeFactor>;
    using TrailsFrameTimeFactor =
        AIScriptAPISceneSettingBySetter<&Scene::fTrailsTimeFactor, kNoSceneFactor, &Scene::SetTrailsTimeFactor>;
};

}  // namespace EngineCore
}  // namespace Velmora
