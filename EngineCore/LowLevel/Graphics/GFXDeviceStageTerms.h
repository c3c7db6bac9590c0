// The terms that the vertex and fragment stages of a pass both decide from the draw's material,
// overrides, buffers, lights and pass flags.
#pragma once

#include "EngineCore/LowLevel/Graphics/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXVertexBuffer.h"

namespace Velmora {
namespace EngineCore {
namespace GFXDeviceStageTerms {

typedef GFXMaterialTypes::TextureMapType MapType;

inline bool IsPreLightingType(const GFXDrawMaterial* material, u8 a, u8 b) {
    return material && material->bPreLightingReceiver &&
           (material->iPreLightingType == a || material->iPreLightingType == b);
}

// Pre-lit by the vertex colours, or by the lightmap, in the first light pass; lightmap in every
// pass. Never in a shadow receiver pass.
inline bool IsPreLitByColors(const GFXDevice& device) {
    const GFXStageInputs& in = device.oStageInput;
    return IsPreLightingType(in.pMaterial, 1, 3) && !in.bExtraLightPass && !in.bShadowReceiverPass;
}
inline bool IsPreLitByLightMap(const GFXDevice& device) {
    const GFXStageInputs& in = device.oStageInput;
    return IsPreLightingType(in.pMaterial, 2, 4) && !in.bExtraLightPass && !in.bShadowReceiverPass;
}
inline bool IsLightMapEveryPass(const GFXDevice& device) {
    const GFXStageInputs& in = device.oStageInput;
    return IsPreLightingType(in.pMaterial, 3, 4) && !in.bShadowReceiverPass;
}

// Vertex alpha modulates the material's opacity.
inline bool IsColorOpacity(const GFXDrawMaterial* material) {
    return material && (material->bVertexAlphaOpacity || material->iTextureEffectType == 3);
}

inline bool HasColorComponent(const GFXVertexBuffer* buffer) {
    return buffer && buffer->HasComponent(GFXVertexBuffer::kColor);
}

inline bool IsOverridden(const GFXDevice& device, GFXDevice::MaterialOverrides::Map map) {
    return device.oInput.oOverrides.aMapTypes[map] != GFXMaterialTypes::kTextureMapTypeNone;
}

inline bool HasMap(const GFXDrawMaterial* material, GFXDrawMaterial::Slot slot) {
    return material && material->aMapTypes[slot] != GFXMaterialTypes::kTextureMapTypeNone;
}

inline bool IsEffectMap1Present(const GFXDevice& device) {
    return IsOverridden(device, GFXDevice::MaterialOverrides::kMapEffectMap1) ||
           HasMap(device.oStageInput.pMaterial, GFXDrawMaterial::kSlotEffectMap1);
}

// A normal map from the draw or from the material's texture or texture clip.
inline bool HasNormalMap(const GFXDevice& device) {
    const GFXDrawMaterial* material = device.oStageInput.pMaterial;
    const u8 type = material ? material->aMapTypes[GFXDrawMaterial::kSlotNormalMap] : 0;
    return IsOverridden(device, GFXDevice::MaterialOverrides::kMapNormalMap) ||
           type == GFXMaterialTypes::kTextureMapTypeTexture || type == GFXMaterialTypes::kTextureMapTypeTextureClip;
}

// The value and amount of a numeric override.
inline float OverrideValue(const GFXDevice& device, GFXDevice::MaterialOverrides::Value value) {
    return device.oInput.oOverrides.aValues[value][0];
}
inline float OverrideAmount(const GFXDevice& device, GFXDevice::MaterialOverrides::Value value) {
    return device.oInput.oOverrides.aValues[value][1];
}

// A colour with some red, green or blue.
inline bool HasRGB(GFXColor color) { return color.iRGBA > 0xFF; }

// How many of the first count lights of the list carry the squared-linear falloff flag in a row
// from its start.
inline u8 CountFrontLights(const Array<GFXLight*>& lights, u32 count) {
    u8 front = 0;
    while (front < count && front < lights.GetCount() && (lights[front]->iFlags & GFXLight::kFlagFirstInList)) ++front;
    return front;
}

}  // namespace GFXDeviceStageTerms
}  // namespace EngineCore
}  // namespace Velmora
