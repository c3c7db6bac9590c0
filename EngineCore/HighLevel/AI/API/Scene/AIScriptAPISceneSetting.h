// One float setting of a scene, read or written by the "scene" package's helpers: a null scene
// (a handle that did not resolve) reads the given default and takes no write.
#pragma once

#include "EngineCore/HighLevel/Scene/Scene.h"

namespace Velmora {
namespace EngineCore {

inline float ReadSceneSetting(const Scene* scene, float Scene::*setting, float fallback) {
    return scene ? scene->*setting : fallback;
}

inline void WriteSceneSetting(Scene* scene, float Scene::*setting, float value) {
    if (scene) scene->*setting = value;
}

}  // namespace EngineCore
}  // namespace Velmora
