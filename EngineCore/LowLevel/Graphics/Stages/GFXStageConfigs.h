// What the vertex and fragment stages of one draw pass need of their programs: the two records the
// stage set-up fills for every pass and that the generic program identifiers pack.
#pragma once

#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

// The vertex stage: skinning, per-vertex lights, fog terms, outputs and texture coordinates.
struct GFXVPUConfig {
    u8 nSkinningWeights;
    u8 nDirLights;
    u8 nPntLights;
    u8 nPntLights2;
    u8 nPntLightsFront;
    u8 nPntLights2Front;
    u8 bPreLitColors;
    u8 bVertexColorOpacity;
    u8 bPerPixelLighting;
    u8 bTangents;
    u8 bLightMapCoords;
    u8 bHeightFogPlane;
    u8 bHeightFog;
    u8 bHeightFogOption;
    u8 bTexCoord1;
    u8 bViewPosition;
    u8 bViewVector;
    u8 bVertexSpecular;
    u8 bShadowCasterPass;
    // Per texture unit: 0 none, 1 sphere map, 2 object linear, 3 eye linear.
    u8 eTexCoordGen0;
    u8 eTexCoordGen1;
    u8 eTexCoordGen2;
    u8 eTexCoordGen3;
    u8 eTexCoordGen4;
    u8 eTexCoordGen5;
    u8 eTexCoordGen6;
    u8 eTexCoordGen7;
    u8 bTexMatrix0;
    u8 bTexMatrix1;
    u8 bTexMatrix2;
    u8 bTexMatrix3;
    u8 bTexMatrix4;
    u8 bTexMatrix5;
    u8 bTexMatrix6;
    u8 bTexMatrix7;
};

// The fragment stage: per-pixel lights, the texture combine mode and the optional terms.
struct GFXFPUConfig {
    u8 nDirLights;
    u8 nPntLights;
    u8 nPntLights2;
    u8 nPntLightsFront;
    u8 nPntLights2Front;
    u8 eTextureEffect;
    u8 bVertexColor;
    u8 bVertexColorOpacity;
    u8 bFog;
    u8 bAlphaTest;
    u8 bSpecularMap;
    u8 bNormalMap;
    u8 bNormalMapAlpha;
    u8 bLightMapPreLit;
    u8 bSharpLighting;
    u8 bPerPixelSpecular;
    u8 bNormalMapEM0Coords;
    u8 bSpecularMapEM0Coords;
    u8 bEffectMap0AlphaMode2;
    u8 bFresnelOpacity;
    u8 bFresnelColor;
    u8 bFresnelInverse;
    // Kept at 0: the second Fresnel colour term.
    u8 bFresnelColor2;
    u8 bEffectMap1Fade;
    u8 bNormalMapFade;
    u8 bEffectMap0Modifier5;
    u8 bEffectMap1Modifier5;
    u8 bFramebufferRect;
    u8 bEffectMap0AlphaMode3;
    // Kept at 0: the eye-space normal written as the colour.
    u8 bNormalAsColor;
    u8 bDepthNormalPass;
    u8 bShadowCasterPass;
    float fEffectMap1Factor;
    float fNormalMapFactor;
    u8 bLightMapEveryPass;
};

}  // namespace EngineCore
}  // namespace Velmora
