// One float setting of a scene as a pair of "scene" package operations, free of Lua so that both
// twins bind them: Set stores the value as given, or through the scene's Setter when it has one;
// Get reads it; a null scene (a handle that did not resolve) takes no write and reads Fallback.
#pragma once

#include "EngineCore/HighLevel/Scene/Scene.h"

namespace Velmora {
namespace EngineCore {

template <float Scene::*Setting, int Fallback, void (Scene::*Setter)(float) = nullptr>
struct AIScriptAPISceneSetting {
    static void Set(Scene* scene, float value) {
        if (!scene) return;
        if constexpr (Setter != nullptr)
            (scene->*Setter)(value);
        else
            scene->*Setting = value;
    }
    static float Get(Scene* scene) { return scene ? scene->*Setting : static_cast<float>(Fallback); }
};

}  // namespace EngineCore
}  // namespace Velmora
