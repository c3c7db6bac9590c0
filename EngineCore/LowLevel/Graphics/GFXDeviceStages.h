// The vertex and fragment stage records of a mesh pass: the configuration of the vertex and
// fragment programs a draw needs (packed into program identifiers by the program caches), and the
// per-draw inputs those stages read besides the device's lights and matrices.
#pragma once

#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "EngineCore/LowLevel/Core/Math/GFXColor.h"
#include "EngineCore/LowLevel/Core/Types.h"
#include "EngineCore/LowLevel/Graphics/GFXMaterialTypes.h"

namespace Velmora {
namespace EngineCore {

class GFXTexture;
class GFXVertexBuffer;
struct Matrix44;

// The vertex program a pass needs. Every field is one byte; the identifier packing reads them by
// position, so the order is fixed.
struct GFXVPUConfig {
    // Influences per vertex skinned in the program (0-4); 0 without skinning or on the processor.
    u8 nSkinningWeights;
    // Lights lit per vertex (0-3 each): directional, first point list, second point list.
    u8 nDirLights;
    u8 nPntLights;
    u8 nPntLights2;
    // Leading lights of each point list with the squared-linear falloff.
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
    // Per texture unit, written by the texture stage: coordinate generation (0 none, 1 sphere
    // map, 2 planar, 3 screen projection) and whether a texture matrix applies.
    u8 eTexCoordGen[8];
    u8 bTexMatrix[8];
};

// The fragment program a pass needs; the identifier packing reads the fields by position.
struct GFXFPUConfig {
    // Lights lit per pixel, as in the vertex configuration.
    u8 nDirLights;
    u8 nPntLights;
    u8 nPntLights2;
    u8 nPntLightsFront;
    u8 nPntLights2Front;
    // Texture combine mode, 0-10 (see GFXMaterial's texture effect types; 0 is no base map).
    u8 eTextureEffect;
    u8 bVertexColor;
    u8 bVertexColorOpacity;
    u8 bFog;
    u8 bAlphaTest;
    u8 bSpecularMap;
    u8 bNormalMap;
    // The normal map's pixel format has alpha: it is read as a two-channel normal map.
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
    // Always 0; keeps the place of the fields after it.
    u8 iReserved0;
    u8 bEffectMap1Fade;
    u8 bNormalMapFade;
    // Effect map 0 or 1 is sampled projectively (screen projection).
    u8 bEffectMap0Modifier5;
    u8 bEffectMap1Modifier5;
    // Effect map 0 is the frame-buffer copy held in a rectangle texture (coordinates in pixels).
    u8 bFramebufferRect;
    u8 bEffectMap0AlphaMode3;
    // Always 0.
    u8 iReserved1;
    u8 bDepthNormalPass;
    u8 bShadowCasterPass;
    float fEffectMap1Factor;
    float fNormalMapFactor;
    u8 bLightMapEveryPass;
};

// What the stages read of the material of a draw. Material resources live above the device, so
// the layer that draws fills this record from the material before each draw.
struct GFXDrawMaterial {
    enum Slot : u8 { kSlotEffectMap0 = 0, kSlotEffectMap1 = 1, kSlotNormalMap = 2, kSlotSpecularMap = 3 };

    // GFXMaterialTypes::TextureMapType of each slot's source, kTextureMapTypeNone when empty.
    u8 aMapTypes[4];
    // Effect map 0 shows the frame-buffer copy (its slot is then empty).
    u8 bEffectMap0Framebuffer;
    // The effect maps' texture-mapping modifiers; null when the map has none.
    const GFXMaterialTypes::TextureMappingModifier* aModifiers[2];
    // The pixel format of the normal map's texture, 0 when it has none.
    u8 iNormalMapPixelFormat;
    u8 iTextureEffectType;
    u8 iEffectMap0AlphaMode;
    u8 bPreLightingReceiver;
    // 1 to 4.
    u8 iPreLightingType;
    u8 bPerPixelDynLighting;
    u8 bSharpDynLighting;
    u8 bVertexAlphaOpacity;
    u8 bFresnelOpacity;
    u8 bFresnelInvOpacity;
    u8 bNormalMapUseEffectMap0UVs;
    u8 bSpecularMapUseEffectMap0UVs;
    // The specular exponent is shininess / 255 x 128.
    u8 iShininess;
    float fEffectMap1Factor;
};

// The inputs of the next draw that the vertex and fragment stages read, written by the draw paths
// and the render states.
struct GFXStageInputs {
    // Null for a draw without material.
    const GFXDrawMaterial* pMaterial;
    // The draw's vertices; then the per-instance colours (a colour-only buffer), the tangents and
    // the lightmap coordinates, each may be null.
    GFXVertexBuffer* pVertexBuffer;
    GFXVertexBuffer* pColorBuffer;
    GFXVertexBuffer* pTangentBuffer;
    GFXVertexBuffer* pLightMapCoordBuffer;
    GFXTexture* pLightMapTexture;
    // One per joint of the drawn subset's skin.
    Array<const Matrix44*> aJointMatrices;

    u8 bFog;
    float fFogDensity;
    GFXColor cFogColor;
    // The draw's height fog: from the world height, from the depth plane, and both combined.
    u8 bHeightFog;
    u8 bHeightFogPlane;
    u8 bHeightFogOption;
    float fHeightFogReference;
    float fHeightFogDensity;
    float fDistanceFogOffset;

    // Pass flags of the draw paths.
    u8 bExtraLightPass;
    u8 bShadowReceiverPass;
    u8 bShadowCasterPass;
    u8 bDepthNormalPass;
    u8 bShadowAttenuation;
    u8 bPerPixelLightingAllowed;

    // Pass colours and opacity of the render states (red in the high byte).
    GFXColor cPassDiffuse;
    GFXColor cPassSpecular;
    GFXColor cPassFresnel;
    float fPassOpacity;
    // The render states use the base texture's alpha.
    u8 bBaseTextureAlphaInUse;
};

}  // namespace EngineCore
}  // namespace Velmora
