// The "scene" package's ocean: its creation, waves, underwater fog, surface colour, sampling, maps,
// reflection and refraction, over the scene's ocean settings and operations.
#include "EngineCore/HighLevel/AI/API/Scene/AIScriptAPISceneOcean.h"

#include "EngineCore/HighLevel/AI/API/AIScriptAPIFrame.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPIResourceName.h"
#include "EngineCore/HighLevel/AI/API/Scene/AIScriptAPIScene.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/HighLevel/Scene/Scene.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Lets scripts create, tune and sample a scene's ocean, with all state living in the Scene itself.
// Settings go either straight into Scene fields or through Scene methods, and most are accepted
// whether or not an ocean exists. The surface colour and its factor need the ocean's reflector,
// while the surface distance, height and normal need the ocean surface, so those calls take effect
// only after a successful CreateOcean. Colour and factor share one stored colour, and each setter
// rewrites its own part while preserving the other's.
constexpr float kMaxDepthAttenuationFactor = 32.0f;
// This has to agree with the distance a new Scene starts with, because the getter reports it when
// there is no scene to ask.
constexpr float kNewSceneReflectedObjectsMaxSurfaceDistance = 9999.0f;
}  // namespace

bool AIScriptAPISceneOcean::CreateOcean(Scene* scene, u32 gridSize, float unitSize, float wavesTiling) {
    if (!scene) return false;
    // The cast keeps only the low 16 bits of the grid size: 65600 is 65536 + 64 and arrives as 64.
    scene->CreateOcean(static_cast<u16>(gridSize), unitSize, wavesTiling);
    // Success is read from the scene's state afterwards, so the answer is whether a surface exists
    // now.
    return scene->HasOcean();
}

void AIScriptAPISceneOcean::DestroyOcean(Scene* scene) {
    if (scene) scene->DestroyOcean(false);
}

void AIScriptAPISceneOcean::SetWavesAmplitude(Scene* scene, float amplitude) {
    if (scene) scene->SetOceanWavesAmplitude(amplitude);
}

float AIScriptAPISceneOcean::GetWavesAmplitude(Scene* scene) { return scene ? scene->GetOceanWavesAmplitude() : 0.0f; }

void AIScriptAPISceneOcean::SetWavesMeanHeight(Scene* scene, float height) {
    // Mean height is the vertical part of the ocean's origin; its x and z are left alone.
    if (scene) scene->vOceanOrigin.y = height;
}

float AIScriptAPISceneOcean::GetWavesMeanHeight(Scene* scene) { return scene ? scene->vOceanOrigin.y : 0.0f; }

void AIScriptAPISceneOcean::SetWavesFrequency(Scene* scene, float frequency) {
    // Frequency is a plain field write, unlike the amplitude, which goes through a Scene method.
    if (scene) scene->fOceanWavesFrequency = frequency;
}

float AIScriptAPISceneOcean::GetWavesFrequency(Scene* scene) { return scene ? scene->fOceanWavesFrequency : 0.0f; }

void AIScriptAPISceneOcean::SetUnderwaterFogDensity(Scene* scene, float density) {
    if (scene) scene->SetOceanUnderwaterFogDensity(density);
}

float AIScriptAPISceneOcean::GetUnderwaterFogDensity(Scene* scene) {
    return scene ? scene->GetOceanUnderwaterFogDensity() : 0.0f;
}

void AIScriptAPISceneOcean::SetUnderwaterFogColor(Scene* scene, float r, float g, float b) {
    // Alpha is fixed at 255 here; the strength of the fog is set separately through its density.
    if (scene) scene->SetOceanUnderwaterFogColor(AIScriptAPIScene::UnitColor(r, g, b, 255));
}

GFXColor AIScriptAPISceneOcean::GetUnderwaterFogColor(Scene* scene) {
    return scene ? scene->GetOceanUnderwaterFogColor() : GFXColor();
}

void AIScriptAPISceneOcean::SetSurfaceColor(Scene* scene, float r, float g, float b) {
    if (!scene || !scene->GetOceanReflector()) return;
    // The current alpha is passed back in because it holds the surface colour factor; a constant
    // here would reset the factor at each colour change.
    scene->SetOceanReflectionColor(AIScriptAPIScene::UnitColor(r, g, b, scene->GetOceanReflectionColor().GetAlpha()));
}

GFXColor AIScriptAPISceneOcean::GetSurfaceColor(Scene* scene) {
    return scene && scene->GetOceanReflector() ? scene->GetOceanReflectionColor() : GFXColor();
}

void AIScriptAPISceneOcean::SetSurfaceColorFactor(Scene* scene, float factor) {
    if (!scene || !scene->GetOceanReflector()) return;
    // Alpha is the lowest byte of iRGBA, so the mask clears it and keeps the three colour bytes. A
    // colour of 0x336699FF becomes 0x33669900, and a factor byte of 0x80 then makes it 0x33669980.
    const u32 rgb = scene->GetOceanReflectionColor().iRGBA & 0xFFFFFF00u;
    scene->SetOceanReflectionColor(GFXColor(rgb | UnitColorByte(factor)));
}

float AIScriptAPISceneOcean::GetSurfaceColorFactor(Scene* scene) {
    // The factor is stored as one byte, so it reads back in steps of 1/255: a byte of 51 gives
    // 0.2, and a value between two steps does not come back exactly.
    return scene && scene->GetOceanReflector() ? scene->GetOceanReflectionColor().GetAlpha() / 255.0f : 0.0f;
}

void AIScriptAPISceneOcean::SetSurfaceColorMaxDistance(Scene* scene, float distance) {
    // The test is for the ocean surface, not for the reflector that the colour and factor setters
    // ask for.
    if (scene && scene->HasOcean()) scene->fOceanSurfaceColorMaxDistance = distance;
}

float AIScriptAPISceneOcean::GetSurfaceColorMaxDistance(Scene* scene) {
    return scene && scene->HasOcean() ? scene->fOceanSurfaceColorMaxDistance : 0.0f;
}

float AIScriptAPISceneOcean::GetHeight(Scene* scene, float x, float z) {
    // Without a surface the height is 0, even if a different mean height has been stored in the
    // scene.
    return scene && scene->HasOcean() ? scene->GetOceanHeightAtPoint(x, z) : 0.0f;
}

Vector3 AIScriptAPISceneOcean::GetNormal(Scene* scene, float x, float z) {
    // The fallback is a unit vector pointing up, so callers can use it as a direction without
    // testing for zero length.
    return scene && scene->HasOcean() ? scene->GetOceanNormalAtPoint(x, z) : Vector3(0.0f, 1.0f, 0.0f);
}

void AIScriptAPISceneOcean::SetFoamMap(Scene* scene, StringView mapName) {
    if (!scene) return;
    // An empty name skips the lookup, and the null it leaves clears the map below just as a failed
    // lookup does.
    Resource* map = mapName.IsEmpty() ? nullptr : AIScriptAPIGetResource(Resource::kTypeTexture, mapName);
    // The cast relies on the lookup having asked for kTypeTexture.
    scene->SetOceanFoamMap(static_cast<GFXTexture*>(map));
    // The lookup's reference is given up only after the scene has been handed the map; released
    // earlier, the texture could be gone before the scene received it.
    if (map) map->Release();
}

void AIScriptAPISceneOcean::SetFoamMapTiling(Scene* scene, float tiling) {
    if (scene) scene->SetOceanFoamMapTiling(tiling);
}

float AIScriptAPISceneOcean::GetFoamMapTiling(Scene* scene) { return scene ? scene->GetOceanFoamMapTiling() : 0.0f; }

void AIScriptAPISceneOcean::SetNormalMapTiling(Scene* scene, float tiling) {
    if (scene) scene->SetOceanNormalMapTiling(tiling);
}

float AIScriptAPISceneOcean::GetNormalMapTiling(Scene* scene) {
    return scene ? scene->GetOceanNormalMapTiling() : 0.0f;
}

void AIScriptAPISceneOcean::SetFoamMapScrollingSpeed(Scene* scene, float x, float z) {
    // The z speed travels in the vector's second component, so the y of the returned vector is the
    // speed along z.
    if (scene) scene->SetOceanFoamMapScrollingSpeed(Vector2(x, z));
}

Vector2 AIScriptAPISceneOcean::GetFoamMapScrollingSpeed(Scene* scene) {
    return scene ? scene->GetOceanFoamMapScrollingSpeed() : Vector2(0.0f, 0.0f);
}

void AIScriptAPISceneOcean::SetNormalMapScrollingSpeed(Scene* scene, float x, float z) {
    if (scene) scene->SetOceanNormalMapScrollingSpeed(Vector2(x, z));
}

Vector2 AIScriptAPISceneOcean::GetNormalMapScrollingSpeed(Scene* scene) {
    return scene ? scene->GetOceanNormalMapScrollingSpeed() : Vector2(0.0f, 0.0f);
}

void AIScriptAPISceneOcean::SetReflectionNoiseScale(Scene* scene, float scale) {
    if (scene) scene->fOceanReflectionNoiseScale = scale;
}

float AIScriptAPISceneOcean::GetReflectionNoiseScale(Scene* scene) {
    return scene ? scene->fOceanReflectionNoiseScale : 0.0f;
}

void AIScriptAPISceneOcean::SetRefractionNoiseScale(Scene* scene, float scale) {
    if (scene) scene->fOceanRefractionNoiseScale = scale;
}

float AIScriptAPISceneOcean::GetRefractionNoiseScale(Scene* scene) {
    return scene ? scene->fOceanRefractionNoiseScale : 0.0f;
}

void AIScriptAPISceneOcean::SetFresnelPower(Scene* scene, float power) {
    // The value is stored as given, with no clamping here, unlike the depth attenuation factor.
    if (scene) scene->fOceanFresnelPower = power;
}

float AIScriptAPISceneOcean::GetFresnelPower(Scene* scene) { return scene ? scene->fOceanFresnelPower : 0.0f; }

void AIScriptAPISceneOcean::SetFresnelBias(Scene* scene, float bias) {
    if (scene) scene->fOceanFresnelBias = bias;
}

float AIScriptAPISceneOcean::GetFresnelBias(Scene* scene) { return scene ? scene->fOceanFresnelBias : 0.0f; }

void AIScriptAPISceneOcean::SetReflectorBias(Scene* scene, float bias) {
    // What scripts call the reflector bias is the scene's reflector offset; the getter reads the
    // same value back.
    if (scene) scene->SetOceanReflectorOffset(bias);
}

float AIScriptAPISceneOcean::GetReflectorBias(Scene* scene) { return scene ? scene->GetOceanReflectorOffset() : 0.0f; }

void AIScriptAPISceneOcean::SetDepthAttenuationFactor(Scene* scene, float factor) {
    if (!scene) return;
    // The comparison is negated so that NaN, which fails every ordered comparison, lands here
    // together with the negatives; a plain "factor < 0" would let NaN through.
    if (!(factor >= 0.0f)) factor = 0.0f;
    // After the step above only the upper bound is left to apply: 40 is stored as 32, 5 stays 5,
    // and -3 has already become 0.
    scene->fOceanDepthAttenuationFactor = factor > kMaxDepthAttenuationFactor ? kMaxDepthAttenuationFactor : factor;
}

float AIScriptAPISceneOcean::GetDepthAttenuationFactor(Scene* scene) {
    return scene ? scene->fOceanDepthAttenuationFactor : 0.0f;
}

void AIScriptAPISceneOcean::SetReflectedObjectsMaxSurfaceDistance(Scene* scene, float distance) {
    if (scene) scene->fOceanReflectedObjectsMaxSurfaceDistance = distance;
}

float AIScriptAPISceneOcean::GetReflectedObjectsMaxSurfaceDistance(Scene* scene) {
    // A null scene gives the new-scene distance here, not the zero that the other float getters
    // return.
    return scene ? scene->fOceanReflectedObjectsMaxSurfaceDistance : kNewSceneReflectedObjectsMaxSurfaceDistance;
}

void AIScriptAPISceneOcean::SetUseFramebufferAsRefractionMap(Scene* scene, bool use) {
    if (scene) scene->SetOceanUseFramebufferForRefraction(use);
}

bool AIScriptAPISceneOcean::GetUseFramebufferAsRefractionMap(Scene* scene) {
    return scene && scene->GetOceanUseFramebufferForRefraction();
}

}  // namespace EngineCore
}  // namespace Velmora
