// The "scene" package's rendering threshold rows over the scene's visibility settings.
#include "EngineCore/HighLevel/AI/API/Scene/AIScriptAPISceneThresholds.h"

#include "EngineCore/HighLevel/AI/API/Scene/AIScriptAPISceneSetting.h"

namespace Velmora {
namespace EngineCore {

namespace {
// What a null scene reads: no screen size, and distances and sizes too far to matter.
constexpr float kNoSceneSize = 0.0f;
// Passed by the two shadow distance getters and the occludee size getter. The header holds a
// constant of the same name and value, so a change here has to be made there too.
constexpr float kNoSceneFar = 9999.0f;
}  // namespace

void AIScriptAPISceneThresholds::SetPerPixelLightingMinScreenSize(Scene* scene, float size) {
    // The member pointer picks the field. The scene goes along untested and the size unchecked, so
    // a negative size is passed on as it is.
    WriteSceneSetting(scene, &Scene::fPerPixelLightingMinScreenSize, size);
}
float AIScriptAPISceneThresholds::GetPerPixelLightingMinScreenSize(Scene* scene) {
    // The field has to be the one the setter names. A mix-up would still compile, since these
    // settings are all floats.
    return ReadSceneSetting(scene, &Scene::fPerPixelLightingMinScreenSize, kNoSceneSize);
}
void AIScriptAPISceneThresholds::SetNormalMappingMinScreenSize(Scene* scene, float size) {
    WriteSceneSetting(scene, &Scene::fNormalMappingMinScreenSize, size);
}
float AIScriptAPISceneThresholds::GetNormalMappingMinScreenSize(Scene* scene) {
    return ReadSceneSetting(scene, &Scene::fNormalMappingMinScreenSize, kNoSceneSize);
}
void AIScriptAPISceneThresholds::SetNormalMappingFadeScreenSize(Scene* scene, float size) {
    // The fade size is a field apart from the minimum size, and nothing here compares the two, so
    // keeping them in a sensible order is up to the caller.
    WriteSceneSetting(scene, &Scene::fNormalMappingFadeScreenSize, size);
}
float AIScriptAPISceneThresholds::GetNormalMappingFadeScreenSize(Scene* scene) {
    return ReadSceneSetting(scene, &Scene::fNormalMappingFadeScreenSize, kNoSceneSize);
}
void AIScriptAPISceneThresholds::SetSpecularLightingMinScreenSize(Scene* scene, float size) {
    WriteSceneSetting(scene, &Scene::fSpecularLightingMinScreenSize, size);
}
float AIScriptAPISceneThresholds::GetSpecularLightingMinScreenSize(Scene* scene) {
    return ReadSceneSetting(scene, &Scene::fSpecularLightingMinScreenSize, kNoSceneSize);
}
void AIScriptAPISceneThresholds::SetSpecularLightingFadeScreenSize(Scene* scene, float size) {
    WriteSceneSetting(scene, &Scene::fSpecularLightingFadeScreenSize, size);
}
float AIScriptAPISceneThresholds::GetSpecularLightingFadeScreenSize(Scene* scene) {
    return ReadSceneSetting(scene, &Scene::fSpecularLightingFadeScreenSize, kNoSceneSize);
}
void AIScriptAPISceneThresholds::SetDynamicShadowsFadeDistance(Scene* scene, float distance) {
    // Changes the fade distance alone; the maximum distance keeps its value even if it is now the
    // smaller one.
    WriteSceneSetting(scene, &Scene::fDynamicShadowsFadeDistance, distance);
}
float AIScriptAPISceneThresholds::GetDynamicShadowsFadeDistance(Scene* scene) {
    // A distance falls back to 9999 where the screen sizes above fall back to 0.
    return ReadSceneSetting(scene, &Scene::fDynamicShadowsFadeDistance, kNoSceneFar);
}
void AIScriptAPISceneThresholds::SetDynamicShadowsMaxDistance(Scene* scene, float distance) {
    WriteSceneSetting(scene, &Scene::fDynamicShadowsMaxDistance, distance);
}
float AIScriptAPISceneThresholds::GetDynamicShadowsMaxDistance(Scene* scene) {
    return ReadSceneSetting(scene, &Scene::fDynamicShadowsMaxDistance, kNoSceneFar);
}
void AIScriptAPISceneThresholds::SetPotentiallyOccludedObjectMaxSize(Scene* scene, float size) {
    WriteSceneSetting(scene, &Scene::fPotentiallyOccludedObjectMaxSize, size);
}
float AIScriptAPISceneThresholds::GetPotentiallyOccludedObjectMaxSize(Scene* scene) {
    // Though a size, this is an upper limit, so it takes the far fallback: 0 would read as a limit
    // that leaves no object to test.
    return ReadSceneSetting(scene, &Scene::fPotentiallyOccludedObjectMaxSize, kNoSceneFar);
}

}  // namespace EngineCore
}  // namespace Velmora
