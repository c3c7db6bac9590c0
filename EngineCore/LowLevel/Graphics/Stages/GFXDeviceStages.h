// What the vertex and fragment stages of a mesh pass read of a draw besides the device's draw
// inputs, lights and matrices: more of the material, the joint palette, height fog and passes.
#pragma once

#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "EngineCore/LowLevel/Core/Types.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXMaterialTypes.h"
#include "EngineCore/LowLevel/Graphics/Stages/GFXStageConfigs.h"

namespace Velmora {
namespace EngineCore {

struct Matrix44;

// What the vertex and fragment stages read of the draw's material beyond the device's draw
// material record; the draw path that sets the material fills it too.
struct GFXStageMaterial {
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
    // 1 to 4, read for a pre-lighting receiver.
    u8 iPreLightingType;
    u8 bSharpDynLighting;
    u8 bFresnelInvOpacity;
    u8 bNormalMapUseEffectMap0UVs;
    u8 bSpecularMapUseEffectMap0UVs;
    float fEffectMap1Factor;
};

// The inputs of the next draw that only the vertex and fragment stages read, written by the
// renderer and the draw paths.
struct GFXStageInputs {
    // Valid while the draw has a material.
    GFXStageMaterial oMaterial;
    // One per joint of the drawn subset's skin.
    Array<const Matrix44*> aJointMatrices;
    // The draw's height fog besides its height term: the depth-plane term, whether both combine,
    // and their parameters.
    u8 bHeightFogPlane;
    u8 bHeightFogOption;
    float fHeightFogReference;
    float fHeightFogDensity;
    float fDistanceFogOffset;
    // Pass flags of the draw paths.
    u8 bShadowReceiverPass;
    u8 bShadowCasterPass;
    u8 bDepthNormalPass;
    u8 bShadowAttenuation;
};

}  // namespace EngineCore
}  // namespace Velmora
