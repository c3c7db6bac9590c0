// What the vertex and fragment stages of a mesh pass read of a draw besides the device's lights
// and matrices: the material as the stages see it, the draw's buffers, fog and pass state.
#pragma once

#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "EngineCore/LowLevel/Core/Math/GFXColor.h"
#include "EngineCore/LowLevel/Core/Types.h"
#include "EngineCore/LowLevel/Graphics/GFXMaterialTypes.h"
#include "EngineCore/LowLevel/Graphics/GFXStageConfigs.h"

namespace Velmora {
namespace EngineCore {

class GFXTexture;
class GFXVertexBuffer;
struct Matrix44;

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
