// The terms that the vertex and fragment stages of a pass both decide from the draw's material,
// overrides, buffers, lights and pass flags.
#pragma once

#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"

namespace Velmora {
namespace EngineCore {
namespace GFXDeviceStageTerms {

typedef GFXDevice::DrawMaterial Material;

// The draw's material record, null when the draw has no material.
inline const Material* GetMaterial(const GFXDevice& device) {
    return device.oDraw.pMaterial ? &device.oDraw.oMaterial : nullptr;
}
inline bool HasMaterialFlag(const GFXDevice& device, u32 flag) {
    const Material* material = GetMaterial(device);
    return material && (material->iFlags & flag);
}

inline bool IsPreLightingType(const GFXDevice& device, u8 a, u8 b) {
    const u8 type = device.oStageInput.oMaterial.iPreLightingType;
    return HasMaterialFlag(device, Material::kFlagPreLightingReceiver) && (type == a || type == b);
}

// Pre-lit by the vertex colours, or by the lightmap, in the first light pass; lightmap in every
// pass. Never in a shadow receiver pass.
inline bool IsPreLitByColors(const GFXDevice& device) {
    return IsPreLightingType(device, 1, 3) && !device.oDraw.bExtraLightPass && !device.oStageInput.bShadowReceiverPass;
}
inline bool IsPreLitByLightMap(const GFXDevice& device) {
    return IsPreLightingType(device, 2, 4) && !device.oDraw.bExtraLightPass && !device.oStageInput.bShadowReceiverPass;
}
inline bool IsLightMapEveryPass(const GFXDevice& device) {
    return IsPreLightingType(device, 3, 4) && !device.oStageInput.bShadowReceiverPass;
}

// Vertex alpha modulates the material's opacity.
inline bool IsColorOpacity(const GFXDevice& device) {
    return GetMaterial(device) && (HasMaterialFlag(device, Material::kFlagVertexAlphaOpacity) ||
                                   device.oStageInput.oMaterial.iTextureEffectType == 3);
}

inline u8 GetTextureEffectType(const GFXDevice& device) {
    return GetMaterial(device) ? device.oStageInput.oMaterial.iTextureEffectType : 0;
}

inline bool HasColorComponent(const GFXVertexBuffer* buffer) {
    return buffer && buffer->HasComponent(GFXVertexBuffer::kColor);
}

inline bool IsOverridden(const GFXDevice& device, GFXDevice::MaterialOverrides::Map map) {
    return device.oInput.oOverrides.aMapTypes[map] != GFXMaterialTypes::kTextureMapTypeNone;
}

inline bool HasMap(const GFXDevice& device, GFXStageMaterial::Slot slot) {
    return GetMaterial(device) && device.oStageInput.oMaterial.aMapTypes[slot] != GFXMaterialTypes::kTextureMapTypeNone;
}

inline bool IsEffectMap1Present(const GFXDevice& device) {
    return IsOverridden(device, GFXDevice::MaterialOverrides::kMapEffectMap1) ||
           HasMap(device, GFXStageMaterial::kSlotEffectMap1);
}

// The material's normal map is a texture or a texture clip.
inline bool HasNormalMapTexture(const GFXDevice& device) {
    const u8 type = GetMaterial(device) ? device.oStageInput.oMaterial.aMapTypes[GFXStageMaterial::kSlotNormalMap] : 0;
    return type == GFXMaterialTypes::kTextureMapTypeTexture || type == GFXMaterialTypes::kTextureMapTypeTextureClip;
}

// A normal map from the draw or from the material.
inline bool HasNormalMap(const GFXDevice& device) {
    return IsOverridden(device, GFXDevice::MaterialOverrides::kMapNormalMap) || HasNormalMapTexture(device);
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
// The colour c moved towards the override o by the amount k (0 to 1), each byte truncated.
inline GFXColor MixOverride(GFXColor c, GFXColor o, float k) {
    if (k < kEpsilon) return c;
    if (k > 1.0f - kEpsilon) return o;
    const s32 amount = s32(k * 255.0f);
    u32 rgba = 0;
    for (u32 shift = 0; shift < 32; shift += 8) {
        const s32 from = u8(c.iRGBA >> shift), to = u8(o.iRGBA >> shift);
        rgba |= u32(from + (to - from) * amount / 255) << shift;
    }
    return GFXColor(rgba);
}

// How many of the first count lights of the list carry the squared-linear falloff flag in a row
// from its start.
inline u8 CountFrontLights(const Array<GFXLight*>& lights, u32 count) {
    u8 front = 0;
    while (front < count && front < lights.GetCount() && (lights[front]->iFlags & GFXLight::kFlagFirstInList)) ++front;
    return front;
}

// The vertex configuration's entries of texture units 0-7: coordinate generation (0 none, 1 sphere
// map, 2 planar, 3 screen projection) and texture matrix use.
inline constexpr u8 GFXVPUConfig::*kTexCoordGenEntries[8] = {
    &GFXVPUConfig::eTexCoordGen0, &GFXVPUConfig::eTexCoordGen1, &GFXVPUConfig::eTexCoordGen2,
    &GFXVPUConfig::eTexCoordGen3, &GFXVPUConfig::eTexCoordGen4, &GFXVPUConfig::eTexCoordGen5,
    &GFXVPUConfig::eTexCoordGen6, &GFXVPUConfig::eTexCoordGen7};
inline constexpr u8 GFXVPUConfig::*kTexMatrixEntries[8] = {
    &GFXVPUConfig::bTexMatrix0, &GFXVPUConfig::bTexMatrix1, &GFXVPUConfig::bTexMatrix2, &GFXVPUConfig::bTexMatrix3,
    &GFXVPUConfig::bTexMatrix4, &GFXVPUConfig::bTexMatrix5, &GFXVPUConfig::bTexMatrix6, &GFXVPUConfig::bTexMatrix7};

}  // namespace GFXDeviceStageTerms
}  // namespace EngineCore
}  // namespace Velmora
