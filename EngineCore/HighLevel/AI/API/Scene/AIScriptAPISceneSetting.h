// One float setting of a scene as a pair of "scene" package operations, free of Lua so that both
// twins bind them: Set stores the value as given, or through the scene's Setter for the settings
// the scene checks; Get reads it; a null scene (a handle that did not resolve) takes no write and
// reads Fallback.
#pragma once

#include "EngineCore/HighLevel/Scene/Scene.h"

namespace Velmora {
namespace EngineCore {

template <float Scene::*Setting, int Fallback>
struct AIScriptAPISceneSetting {
    static void Set(Scene* scene, float value) {
        if (scene) scene->*Setting = value;
    }
    static float Get(Scene* scene) { return scene ? scene->*Setting : static_cast<float>(Fallback); }
};

template <float Scene::*Setting, int Fallback, void (Scene::*Setter)(float)>
struct AIScriptAPISceneSettingBySetter : AIScriptAPISceneSetting<Setting, Fallback> {
    static void Set(Scene* scene, float value) {
        if (scene) (scene->*Setter)(value);
    }
};

}  // namespace EngineCore
}  // namespace Velmora
