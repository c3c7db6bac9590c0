// The "scene" package's post effects: each row one or a few of the scene's clamping setters and
// getters, and the colour grading look-up table loaded by name.
#include "EngineCore/HighLevel/AI/API/Scene/AIScriptAPISceneEffects.h"

#include "EngineCore/HighLevel/AI/API/AIScriptAPIResourceName.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/HighLevel/Scene/Scene.h"

namespace Velmora {
namespace EngineCore {

namespace {
using Setter = void (Scene::*)(float);
using Getter = float (Scene::*)() const;

// The setters and getters of one effect's factor, then its red, green and blue.
struct ChannelEffect {
    // Index 0 is the factor and 1 to 3 are red, green and blue. SetChannels and GetChannels rely
    // on these positions, so both arrays must keep the same order.
    Setter aSetters[4];
    Getter aGetters[4];
};

// Member pointers bind the effect to its Scene accessors, so the three effects share one pair of
// helpers. The Master accessors fill the factor's slot.
const ChannelEffect kLevels = {
    {&Scene::SetLevelsMaster, &Scene::SetLevelsRed, &Scene::SetLevelsGreen, &Scene::SetLevelsBlue},
    {&Scene::GetLevelsMaster, &Scene::GetLevelsRed, &Scene::GetLevelsGreen, &Scene::GetLevelsBlue}};
const ChannelEffect kSaturation = {
    {&Scene::SetSaturationMaster, &Scene::SetSaturationRed, &Scene::SetSaturationGreen, &Scene::SetSaturationBlue},
    {&Scene::GetSaturationMaster, &Scene::GetSaturationRed, &Scene::GetSaturationGreen, &Scene::GetSaturationBlue}};
const ChannelEffect kMonochrome = {
    {&Scene::SetMonochromeMaster, &Scene::SetMonochromeRed, &Scene::SetMonochromeGreen, &Scene::SetMonochromeBlue},
    {&Scene::GetMonochromeMaster, &Scene::GetMonochromeRed, &Scene::GetMonochromeGreen, &Scene::GetMonochromeBlue}};

// The factor is the last parameter but goes to slot 0. For colour 1, 0.5, 0.25 and factor 0.8 the
// setters receive 0.8, 1, 0.5 and 0.25 in turn.
void SetChannels(Scene* scene, const ChannelEffect& effect, float r, float g, float b, float factor) {
    // One test covers all four calls, since calling through a member pointer on a null scene would
    // be undefined.
    if (!scene) return;
    (scene->*effect.aSetters[0])(factor);
    (scene->*effect.aSetters[1])(r);
    (scene->*effect.aSetters[2])(g);
    (scene->*effect.aSetters[3])(b);
}

// Reads the four values back in script order rather than table order.
Vector4 GetChannels(Scene* scene, const ChannelEffect& effect) {
    if (!scene) return Vector4();
    // Slot 0 is read into w and slots 1 to 3 into x, y and z, which undoes the reordering in
    // SetChannels: stored values 0.8, 1, 0.5 and 0.25 come back as (1, 0.5, 0.25, 0.8).
    return Vector4((scene->*effect.aGetters[1])(), (scene->*effect.aGetters[2])(), (scene->*effect.aGetters[3])(),
                   (scene->*effect.aGetters[0])());
}

// Serves the effects held in a single float. The setter must match the Setter type exactly, so
// values of another type are converted by the caller or bypass this helper.
void Set(Scene* scene, Setter setter, float value) {
    if (scene) (scene->*setter)(value);
}

// The zero for a null scene is not run through any clamp, so it can lie outside the range the
// scene itself would keep.
float Get(Scene* scene, Getter getter) { return scene ? (scene->*getter)() : 0.0f; }
}  // namespace

void AIScriptAPISceneEffects::SetColorLevels(Scene* scene, float r, float g, float b, float factor) {
    SetChannels(scene, kLevels, r, g, b, factor);
}
Vector4 AIScriptAPISceneEffects::GetColorLevels(Scene* scene) { return GetChannels(scene, kLevels); }
void AIScriptAPISceneEffects::SetColorSaturation(Scene* scene, float r, float g, float b, float factor) {
    SetChannels(scene, kSaturation, r, g, b, factor);
}
Vector4 AIScriptAPISceneEffects::GetColorSaturation(Scene* scene) { return GetChannels(scene, kSaturation); }
void AIScriptAPISceneEffects::SetMonochromeFilter(Scene* scene, float r, float g, float b, float factor) {
    SetChannels(scene, kMonochrome, r, g, b, factor);
}
Vector4 AIScriptAPISceneEffects::GetMonochromeFilter(Scene* scene) { return GetChannels(scene, kMonochrome); }

void AIScriptAPISceneEffects::SetColorContrast(Scene* scene, float contrast) {
    Set(scene, &Scene::SetContrastMaster, contrast);
}
float AIScriptAPISceneEffects::GetColorContrast(Scene* scene) { return Get(scene, &Scene::GetContrastMaster); }
void AIScriptAPISceneEffects::SetGammaCorrection(Scene* scene, float gamma) {
    Set(scene, &Scene::SetGammaMaster, gamma);
}
float AIScriptAPISceneEffects::GetGammaCorrection(Scene* scene) { return Get(scene, &Scene::GetGammaMaster); }

void AIScriptAPISceneEffects::SetBloomIntensity(Scene* scene, float intensity) {
    // The script's intensity is the scene's bloom exposure; the two names refer to the same value.
    Set(scene, &Scene::SetBloomExposure, intensity);
}
float AIScriptAPISceneEffects::GetBloomIntensity(Scene* scene) { return Get(scene, &Scene::GetBloomExposure); }
void AIScriptAPISceneEffects::SetBloomThreshold(Scene* scene, float threshold) {
    Set(scene, &Scene::SetBloomThreshold, threshold);
}
float AIScriptAPISceneEffects::GetBloomThreshold(Scene* scene) { return Get(scene, &Scene::GetBloomThreshold); }
void AIScriptAPISceneEffects::SetBloomColoring(Scene* scene, float coloring) {
    Set(scene, &Scene::SetBloomColoring, coloring);
}
float AIScriptAPISceneEffects::GetBloomColoring(Scene* scene) { return Get(scene, &Scene::GetBloomColoring); }
void AIScriptAPISceneEffects::SetBloomMotionBlurFactor(Scene* scene, float factor) {
    Set(scene, &Scene::SetBloomMotionBlur, factor);
}
float AIScriptAPISceneEffects::GetBloomMotionBlurFactor(Scene* scene) { return Get(scene, &Scene::GetBloomMotionBlur); }

void AIScriptAPISceneEffects::SetAmbientOcclusionIntensity(Scene* scene, float intensity) {
    // The script's intensity is the scene's SSAO master value, the same role the Master accessors
    // play for the other effects.
    Set(scene, &Scene::SetSSAOMaster, intensity);
}
float AIScriptAPISceneEffects::GetAmbientOcclusionIntensity(Scene* scene) { return Get(scene, &Scene::GetSSAOMaster); }
void AIScriptAPISceneEffects::SetAmbientOcclusionDistance(Scene* scene, float distance) {
    Set(scene, &Scene::SetSSAODistance, distance);
}
float AIScriptAPISceneEffects::GetAmbientOcclusionDistance(Scene* scene) {
    return Get(scene, &Scene::GetSSAODistance);
}
void AIScriptAPISceneEffects::SetAmbientOcclusionSampleCount(Scene* scene, u32 count) {
    // The scene's setter takes a float, so the count is converted first. Large counts are rounded:
    // a script's -1 wraps to 4294967295 and becomes 4294967296.0, which the scene then brings down
    // to a count it supports.
    Set(scene, &Scene::SetSSAOSamples, static_cast<float>(count));
}
float AIScriptAPISceneEffects::GetAmbientOcclusionSampleCount(Scene* scene) {
    // Returned as the float the scene's getter gives, although the setter takes an integer.
    return Get(scene, &Scene::GetSSAOSamples);
}
void AIScriptAPISceneEffects::SetAmbientOcclusionDepthBias(Scene* scene, float bias) {
    Set(scene, &Scene::SetSSAODepthBias, bias);
}
float AIScriptAPISceneEffects::GetAmbientOcclusionDepthBias(Scene* scene) {
    return Get(scene, &Scene::GetSSAODepthBias);
}
void AIScriptAPISceneEffects::SetAmbientOcclusionColor(Scene* scene, float r, float g, float b) {
    // The colour has no factor to go with it, so it does not fit the four-slot table and its
    // channels are set directly.
    if (!scene) return;
    scene->SetSSAORed(r);
    scene->SetSSAOGreen(g);
    scene->SetSSAOBlue(b);
}
Vector3 AIScriptAPISceneEffects::GetAmbientOcclusionColor(Scene* scene) {
    // The channels are read in the order they are set, so x, y and z are red, green and blue.
    return scene ? Vector3(scene->GetSSAORed(), scene->GetSSAOGreen(), scene->GetSSAOBlue()) : Vector3(0, 0, 0);
}

void AIScriptAPISceneEffects::SetColorGradingIntensity(Scene* scene, float intensity) {
    Set(scene, &Scene::SetColorGradingMaster, intensity);
}
float AIScriptAPISceneEffects::GetColorGradingIntensity(Scene* scene) {
    return Get(scene, &Scene::GetColorGradingMaster);
}
void AIScriptAPISceneEffects::SetColorGradingFilteringMode(Scene* scene, u32 mode) {
    // The mode is a byte rather than a float, so it cannot go through Set. The cast drops the
    // higher bits: 256 is stored as 0.
    if (scene) scene->SetColorGradingLUTFilteringMode(static_cast<u8>(mode));
}
u32 AIScriptAPISceneEffects::GetColorGradingFilteringMode(Scene* scene) {
    // A null scene gives 0, which is also what a stored mode of 0 gives.
    return scene ? scene->GetColorGradingLUTFilteringMode() : 0;
}
void AIScriptAPISceneEffects::SetColorGradingTexture(Scene* scene, StringView textureName) {
    if (!scene) return;
    // Handled apart from a failed load, because the two differ: an empty name is a request to
    // remove the table, while a failed load must leave the current one in place.
    if (textureName.IsEmpty()) {
        scene->SetColorGradingLUT(nullptr);
        return;
    }
    // The lookup's result carries a reference that this function owns, so every path that gets a
    // resource must reach the Release below.
    if (Resource* texture = AIScriptAPIGetResource(Resource::kTypeTexture, textureName)) {
        // The cast is unchecked and is sound only because the lookup asked for kTypeTexture;
        // asking for another type here would make it invalid.
        scene->SetColorGradingLUT(static_cast<GFXTexture*>(texture));
        // Comes after the setter, so the texture is still held while the scene examines it, and is
        // needed even when the scene refuses it, or the reference would leak.
        texture->Release();
    }
}
void AIScriptAPISceneEffects::SetColorGradingFadeTime(Scene* scene, float seconds) {
    // Sets the crossfade length on its own and loads no table, so it can be called without a
    // texture name.
    Set(scene, &Scene::SetColorGradingLUTCrossfadeTime, seconds);
}
float AIScriptAPISceneEffects::GetColorGradingFadeTime(Scene* scene) {
    return Get(scene, &Scene::GetColorGradingLUTCrossfadeTime);
}

}  // namespace EngineCore
}  // namespace Velmora
