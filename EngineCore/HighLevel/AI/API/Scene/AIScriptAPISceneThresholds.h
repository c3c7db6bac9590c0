// The "scene" package's rendering threshold rows, free of Lua so that the native bindings call them
// too: the screen sizes above which the renderer lights per pixel and fades normal mapping and
// specular lighting in, the distances over which it fades dynamic shadows out, and the largest
// object its occlusion queries test. Stored and read as given. A null scene (a handle that did not
// resolve) takes no write and reads 0, except 9999 for the two shadow distances and the occludee
// size.
#pragma once

#include "EngineCore/HighLevel/AI/API/Scene/AIScriptAPISceneSetting.h"

namespace Velmora {
namespace EngineCore {

struct AIScriptAPISceneThresholds {
    // What a null scene reads: no screen size, and distances and sizes too far to matter.
    static constexpr int kNoSceneSize = 0;
    static constexpr int kNoSceneFar = 9999;

    using PerPixelLightingMinScreenSize = AIScriptAPISceneSetting<&Scene::fPerPixelLightingMinScreenSize, kNoSceneSize>;
    using NormalMappingMinScreenSize = AIScriptAPISceneSetting<&Scene::fNormalMappingMinScreenSize, kNoSceneSize>;
    using NormalMappingFadeScreenSize = AIScriptAPISceneSetting<&Scene::fNormalMappingFadeScreenSize, kNoSceneSize>;
    using SpecularLightingMinScreenSize = AIScriptAPISceneSetting<&Scene::fSpecularLightingMinScreenSize, kNoSceneSize>;
    using SpecularLightingFadeScreenSize =
        AIScriptAPISceneSetting<&Scene::fSpecularLightingFadeScreenSize, kNoSceneSize>;
    using DynamicShadowsFadeDistance = AIScriptAPISceneSetting<&Scene::fDynamicShadowsFadeDistance, kNoSceneFar>;
    using DynamicShadowsMaxDistance = AIScriptAPISceneSetting<&Scene::fDynamicShadowsMaxDistance, kNoSceneFar>;
    using PotentiallyOccludedObjectMaxSize =
        AIScriptAPISceneSetting<&Scene::fPotentiallyOccludedObjectMaxSize, kNoSceneFar>;
};

}  // namespace EngineCore
}  // namespace Velmora
