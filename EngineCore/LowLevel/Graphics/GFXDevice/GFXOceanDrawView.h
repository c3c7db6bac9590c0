// What the device's ocean draw reads of one ocean subset's shading: the frame's copies, the ocean
// material's images, colours and factors, filled by the renderer's ocean pass above the device.
#pragma once

#include "EngineCore/LowLevel/Core/Math/GFXColor.h"
#include "EngineCore/LowLevel/Core/Math/Vector.h"

namespace Velmora {
namespace EngineCore {

struct GFXRenderTexture;

struct GFXOceanDrawView {
    // The frame's depth copy (a rectangle texture), or null: without it the surface is opaque.
    const GFXRenderTexture* pDepth;
    // The water thickness, in world units, at which the water becomes opaque.
    float fDepthAttenuation;
    // The camera's near and far distances.
    float fNear;
    float fFar;
    // pRefraction is the frame's colour copy, addressed in screen space (with a depth copy only).
    bool bFramebufferRefraction;
    // The fog seen through the surface with frame-buffer refraction.
    GFXColor cUnderwaterFogColor;
    float fUnderwaterFogDensity;
    // The colour of the surface near the eye; its alpha is how much of it shows.
    GFXColor cSurfaceColor;
    const GFXRenderTexture* pReflection;
    const GFXRenderTexture* pRefraction;
    const GFXRenderTexture* pNormalMap;
    Vector2 vNormalMapOffset;
    // Repetitions per world unit.
    float fNormalMapTiling;
    // Null draws with the device's dummy texture.
    const GFXRenderTexture* pFoamMap;
    Vector2 vFoamMapOffset;
    float fFoamMapTiling;
    float fWavesAmplitude;
    // How far the surface normal moves the reflection and refraction look-ups.
    float fReflectionNoiseScale;
    float fRefractionNoiseScale;
    float fFresnelPower;
    float fFresnelBias;
    // The distance over which the surface colour fades into the reflection.
    float fSurfaceColorMaxDistance;
    // Drawn as lines.
    bool bWireframe;
};

}  // namespace EngineCore
}  // namespace Velmora
