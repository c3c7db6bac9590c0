// The "scene" package's rendering threshold rows, free of Lua so that the native bindings call them
// too: the screen sizes above which the renderer lights per pixel and fades normal mapping and
// specular lighting in, the distances over which it fades dynamic shadows out, and the largest
// object its occlusion queries test. Stored and read as given. A null scene (a handle that did not
// resolve) takes no write and reads 0, except 9999 for the two shadow distances and the occludee
// size.
#pragma once

namespace Velmora {
namespace EngineCore {

class Scene;

class AIScriptAPISceneThresholds {
public:
    static void SetPerPixelLightingMinScreenSize(Scene* scene, float size);
    static float GetPerPixelLightingMinScreenSize(Scene* scene);
    static void SetNormalMappingMinScreenSize(Scene* scene, float size);
    static float GetNormalMappingMinScreenSize(Scene* scene);
    static void SetNormalMappingFadeScreenSize(Scene* scene, float size);
    static float GetNormalMappingFadeScreenSize(Scene* scene);
    static void SetSpecularLightingMinScreenSize(Scene* scene, float size);
    static float GetSpecularLightingMinScreenSize(Scene* scene);
    static void SetSpecularLightingFadeScreenSize(Scene* scene, float size);
    static float GetSpecularLightingFadeScreenSize(Scene* scene);
    static void SetDynamicShadowsFadeDistance(Scene* scene, float distance);
    static float GetDynamicShadowsFadeDistance(Scene* scene);
    static void SetDynamicShadowsMaxDistance(Scene* scene, float distance);
    static float GetDynamicShadowsMaxDistance(Scene* scene);
    static void SetPotentiallyOccludedObjectMaxSize(Scene* scene, float size);
    static float GetPotentiallyOccludedObjectMaxSize(Scene* scene);
};

}  // namespace EngineCore
}  // namespace Velmora
