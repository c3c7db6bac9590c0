// The "scene" package's ocean rows, free of Lua so that the native bindings call them too: create
// and destroy the scene's ocean, tune its waves, colours, maps and reflection, and sample its
// surface. A null scene (a handle that did not resolve) makes setters do nothing and getters give
// zeros, except where a function says otherwise. Colours are in unit form (AIScriptAPIFrame.h).
#pragma once

#include "EngineCore/LowLevel/Core/Math/GFXColor.h"
#include "EngineCore/LowLevel/Core/Math/Vector.h"
#include "EngineCore/LowLevel/Core/Strings/StringView.h"
#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

class Scene;

class AIScriptAPISceneOcean {
public:
    // The low 16 bits of gridSize must be a power of two (Scene::CreateOcean's rule); any old ocean
    // goes first, its foam map kept. True when the scene has an ocean surface afterwards.
    static bool CreateOcean(Scene* scene, u32 gridSize, float unitSize, float wavesTiling);
    // Frees the ocean and drops its foam map; the other settings stay.
    static void DestroyOcean(Scene* scene);

    static void SetWavesAmplitude(Scene* scene, float amplitude);
    static float GetWavesAmplitude(Scene* scene);
    static void SetWavesMeanHeight(Scene* scene, float height);
    static float GetWavesMeanHeight(Scene* scene);
    static void SetWavesFrequency(Scene* scene, float frequency);
    static float GetWavesFrequency(Scene* scene);

    static void SetUnderwaterFogDensity(Scene* scene, float density);
    static float GetUnderwaterFogDensity(Scene* scene);
    static void SetUnderwaterFogColor(Scene* scene, float r, float g, float b);
    static GFXColor GetUnderwaterFogColor(Scene* scene);

    // The surface colour and its factor (the colour's alpha byte) act only while the ocean's
    // reflector exists, the maximum distance only while its surface does; otherwise setters do
    // nothing and getters read zeros.
    static void SetSurfaceColor(Scene* scene, float r, float g, float b);
    static GFXColor GetSurfaceColor(Scene* scene);
    static void SetSurfaceColorFactor(Scene* scene, float factor);
    static float GetSurfaceColorFactor(Scene* scene);
    static void SetSurfaceColorMaxDistance(Scene* scene, float distance);
    static float GetSurfaceColorMaxDistance(Scene* scene);

    // The surface at (x, z): 0 and straight up without a surface.
    static float GetHeight(Scene* scene, float x, float z);
    static Vector3 GetNormal(Scene* scene, float x, float z);

    // An empty name, or one that does not load, leaves the ocean without a foam map.
    static void SetFoamMap(Scene* scene, StringView mapName);
    static void SetFoamMapTiling(Scene* scene, float tiling);
    static float GetFoamMapTiling(Scene* scene);
    static void SetNormalMapTiling(Scene* scene, float tiling);
    static float GetNormalMapTiling(Scene* scene);
    static void SetFoamMapScrollingSpeed(Scene* scene, float x, float z);
    static Vector2 GetFoamMapScrollingSpeed(Scene* scene);
    static void SetNormalMapScrollingSpeed(Scene* scene, float x, float z);
    static Vector2 GetNormalMapScrollingSpeed(Scene* scene);

    static void SetReflectionNoiseScale(Scene* scene, float scale);
    static float GetReflectionNoiseScale(Scene* scene);
    static void SetRefractionNoiseScale(Scene* scene, float scale);
    static float GetRefractionNoiseScale(Scene* scene);
    static void SetFresnelPower(Scene* scene, float power);
    static float GetFresnelPower(Scene* scene);
    static void SetFresnelBias(Scene* scene, float bias);
    static float GetFresnelBias(Scene* scene);
    static void SetReflectorBias(Scene* scene, float bias);
    static float GetReflectorBias(Scene* scene);
    // Stored clamped to 0-32 (NaN gives 0).
    static void SetDepthAttenuationFactor(Scene* scene, float factor);
    static float GetDepthAttenuationFactor(Scene* scene);
    // 9999 for a null scene, as for a new one.
    static void SetReflectedObjectsMaxSurfaceDistance(Scene* scene, float distance);
    static float GetReflectedObjectsMaxSurfaceDistance(Scene* scene);
    static void SetUseFramebufferAsRefractionMap(Scene* scene, bool use);
    static bool GetUseFramebufferAsRefractionMap(Scene* scene);
};

}  // namespace EngineCore
}  // namespace Velmora
