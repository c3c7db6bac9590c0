// The texture units of a draw pass: each binds one texture to a unit with its filtering and
// coordinates: the draw's base, effect, normal and specular maps, its lightmap, and the device's
// own noise and dummy textures.
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/Stages/GFXDeviceStageTerms.h"
#include "EngineCore/LowLevel/Graphics/Stages/GFXTextureBinding.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceTextureMaker.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXRenderTarget.h"

namespace Velmora {
namespace EngineCore {

using namespace GFXDeviceStageTerms;
using GFXTextureBinding::BindTexture;
using GFXTextureBinding::IsBindable;

namespace {

typedef GFXDeviceContext Context;
typedef Context::TextureUnit Unit;
typedef GFXDevice::MaterialOverrides Overrides;

// Used for textures whose sampling does not depend on the material: lightmap, noise and dummy.
// Both directions get the same wrap mode.
void SetWrapAndFilters(Context& context, u32 unit, u32 wrap, u32 minify, u32 magnify) {
    context.SetUnitState(unit, Unit::kBitWrapU, &Unit::eWrapU, wrap);
    context.SetUnitState(unit, Unit::kBitWrapV, &Unit::eWrapV, wrap);
    context.SetUnitState(unit, Unit::kBitMinFilter, &Unit::eMinFilter, minify);
    context.SetUnitState(unit, Unit::kBitMagFilter, &Unit::eMagFilter, magnify);
}

// The draw's offset, scale and rotation of an effect map's coordinates; neutral where not in use.
struct Mapping {
    Vector2 vOffset;
    Vector2 vScale;
    Vector3 vRotation;
};

// Each part has its own flag, so an override of the scale alone still yields a zero offset and no
// rotation. The neutral values matter because SetupTextureMappingModifier skips the texture matrix
// when they come through unchanged.
Mapping MappingOf(const Overrides& overrides, u32 map) {
    Mapping mapping = {Vector2(0.0f, 0.0f), Vector2(1.0f, 1.0f), Vector3(0.0f, 0.0f, 0.0f)};
    const u8* inUse = overrides.aMappingInUse[map];
    if (inUse[Overrides::kInUseOffset])
        mapping.vOffset = Vector2(overrides.aMappingOffsets[map][0], overrides.aMappingOffsets[map][1]);
    if (inUse[Overrides::kInUseScale])
        mapping.vScale = Vector2(overrides.aMappingScales[map][0], overrides.aMappingScales[map][1]);
    if (inUse[Overrides::kInUseRotation]) {
        const float* rotation = overrides.aMappingRotations[map];
        mapping.vRotation = Vector3(rotation[0], rotation[1], rotation[2]);
    }
    return mapping;
}

// No generated coordinates and no texture matrix, in the unit and in the vertex configuration.
void ResetCoordinates(GFXVPUConfig& config, Context& context, u32 unit) {
    context.SetUnitState(unit, Unit::kBitTexGen, &Unit::eTexGen, u32(Context::kTexGenNone));
    context.SetUnitState(unit, Unit::kBitTextureMatrix, &Unit::bTextureMatrix, 0u);
    config.*kTexCoordGenEntries[unit] = 0;
    config.*kTexMatrixEntries[unit] = 0;
}

}  // namespace

const GFXRenderTexture* GFXDevice::DescribeOwnTexture(const GFXTexture* texture) const {
    // A null texture or a device without a texture maker gives null, which SetupMapTexture turns
    // into the dummy texture.
    return texture && pTextureMaker ? pTextureMaker->Describe(texture) : nullptr;
}

// The order is texture, then wrap and filters, then coordinates. A map that cannot be bound ends
// in the dummy texture instead of a failure, and a missing context or a unit out of range is
// skipped with true.
bool GFXDevice::SetupMapTexture(u32 slot, u32 unit) {
    Context* context = Context::GetCurrent();
    if (!context || unit >= Context::kTextureUnitCount) return true;
    const GFXRenderTexture* texture = oDraw.aMapTextures[slot];
    // Only the first effect map can show the frame, and only when the draw has a material, whose
    // record holds the flag.
    const bool framebuffer =
        slot == GFXStageMaterial::kSlotEffectMap0 && GetMaterial(*this) && oStageInput.oMaterial.bEffectMap0Framebuffer;
    const bool offScreen = oResources.hActiveRenderToTexture != 0;
    if (framebuffer && offScreen) return SetupDummyTexture(unit);
    // The frame-buffer map shows the copy of the frame, made once per scene at its first use.
    if (framebuffer) {
        GFXRenderTarget* target = oInput.pCurrentRenderTarget;
        // Without a current target the texture is null and the check below chooses the dummy.
        texture = target ? DescribeOwnTexture(target->GetFSFXColorCopyTexture(false)) : nullptr;
    }
    if (!IsBindable(texture)) return SetupDummyTexture(unit);

    BindTexture(*context, unit, texture);
    // A texture with a single level is treated as having no mipmaps, because in OpenGL a mipmap
    // filter over missing levels can leave a texture incomplete.
    const bool noMipmaps = oDraw.aMapsWithoutMipmaps[slot] || texture->iLevelCount < 2;
    // The frame copy forces clamping, so coordinates just past its border do not bring in the
    // opposite edge.
    SetupTextureFilteringAndAddressing(GetMaterial(*this), unit, noMipmaps, framebuffer);
    // Placed after the material's filtering in order to replace it: a normal map with mipmaps is
    // blended within and between levels whatever the filtering mode says.
    if (slot == GFXStageMaterial::kSlotNormalMap && !noMipmaps) {
        context->SetUnitState(unit, Unit::kBitMinFilter, &Unit::eMinFilter, u32(Context::kMinLinearMipmapLinear));
        context->SetUnitState(unit, Unit::kBitMagFilter, &Unit::eMagFilter, u32(Context::kMagLinear));
    }
    ResetCoordinates(oVPUConfig, *context, unit);
    // The normal and specular maps stop here with plain coordinates. The test relies on the two
    // effect maps having the lowest slot numbers, which also index the overrides and modifiers
    // below.
    if (slot > GFXStageMaterial::kSlotEffectMap1) return true;

    Mapping mapping = MappingOf(oInput.oOverrides, slot);
    if (framebuffer) {
        // The copy holds the whole target: only the viewport's part of it is sampled, in texels
        // for a rectangle texture, upside down where rows count from the top.
        static const float kWhole[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        const GFXRenderTarget* target = oInput.pCurrentRenderTarget;
        const float* fractions = target ? target->aViewport : kWhole;
        float fx = fractions[0], fy = fractions[1], fw = fractions[2], fh = fractions[3];
        // A rectangle texture is addressed in texels instead of 0..1: on a target 800 wide, a
        // fraction of 0.5 becomes 400. The sizes are those stored by SetupViewport, so it must
        // have run for this target first.
        if (texture->bRectangle) {
            fx *= float(nViewportTargetWidth);
            fw *= float(nViewportTargetWidth);
            fy *= float(nViewportTargetHeight);
            fh *= float(nViewportTargetHeight);
        }
        // The viewport's part is combined with the draw's own mapping, not put in its place:
        // scales multiply and offsets add.
        mapping.vScale = Vector2(mapping.vScale.x * fw, mapping.vScale.y * fh);
        mapping.vOffset = Vector2(mapping.vOffset.x + fx, mapping.vOffset.y + fy);
        if (oCaps.bOriginAtTop) {
            mapping.vOffset.y += 1.0f;
            mapping.vScale.y = -mapping.vScale.y;
        }
    }
    // Without a material the modifier is null, and the draw's offset, scale and rotation are
    // applied alone.
    const GFXMaterialTypes::TextureMappingModifier* modifier =
        GetMaterial(*this) ? oStageInput.oMaterial.aModifiers[slot] : nullptr;
    SetupTextureMappingModifier(modifier, mapping.vOffset, mapping.vScale, mapping.vRotation, unit);
    return true;
}

bool GFXDevice::SetupBaseTexture(u32 unit) { return SetupMapTexture(GFXStageMaterial::kSlotEffectMap0, unit); }
bool GFXDevice::SetupEffectTexture(u32 unit) { return SetupMapTexture(GFXStageMaterial::kSlotEffectMap1, unit); }
bool GFXDevice::SetupNormalTexture(u32 unit) { return SetupMapTexture(GFXStageMaterial::kSlotNormalMap, unit); }
bool GFXDevice::SetupSpecularTexture(u32 unit) { return SetupMapTexture(GFXStageMaterial::kSlotSpecularMap, unit); }

bool GFXDevice::SetupLightMapTexture(u32 unit) {
    Context* context = Context::GetCurrent();
    if (!context || unit >= Context::kTextureUnitCount) return true;
    // The description is used only while the lightmap itself is set; otherwise null is passed, so
    // a leftover description is not bound.
    BindTexture(*context, unit, oDraw.pLightMapTexture ? oDraw.pLightMapDescription : nullptr);
    SetWrapAndFilters(*context, unit, Context::kWrapClampToEdge, Context::kMinLinear, Context::kMagLinear);
    ResetCoordinates(oVPUConfig, *context, unit);
    // The draw has no overrides for a lightmap, so neutral values are passed and any generation or
    // texture matrix comes from the modifier alone.
    SetupTextureMappingModifier(&oInput.oLightMapMappingModifier, Vector2(0.0f, 0.0f), Vector2(1.0f, 1.0f),
                                Vector3(0.0f, 0.0f, 0.0f), unit);
    return true;
}

bool GFXDevice::SetupNoiseTexture(u32 unit) {
    Context* context = Context::GetCurrent();
    // Checked before the context and the unit, so a noise texture that cannot be provided is
    // reported even when there would be nothing to bind.
    if (!CheckNoiseTexture()) return false;
    if (!context || unit >= Context::kTextureUnitCount) return true;
    BindTexture(*context, unit, DescribeOwnTexture(oInternal.pNoiseTexture));
    // Nearest filters hand the stored noise values on unblended, and repeating lets the texture
    // tile across coordinates beyond 1.
    SetWrapAndFilters(*context, unit, Context::kWrapRepeat, Context::kMinNearest, Context::kMagNearest);
    ResetCoordinates(oVPUConfig, *context, unit);
    return true;
}

// The result is true on every path, which lets SetupMapTexture return it directly as its own.
bool GFXDevice::SetupDummyTexture(u32 unit) {
    Context* context = Context::GetCurrent();
    if (!context || unit >= Context::kTextureUnitCount) return true;
    BindTexture(*context, unit, DescribeOwnTexture(oInternal.pDummyTexture));
    SetWrapAndFilters(*context, unit, Context::kWrapRepeat, Context::kMinNearest, Context::kMagNearest);
    return true;
}

void GFXDevice::UnbindTexture(HardwareHandle handle) {
    if (!handle) return;
    // Units are matched by the address of the object's name array, not by the names in it. The
    // handle must therefore still be the one that was bound.
    const u32* names = reinterpret_cast<const GFXHardwareObject*>(handle)->aGLNames;
    const GFXRenderTarget* main = oInternal.pMainRenderTarget;
    // Both entries can be the same context; the second pass then finds no match and does nothing.
    // Either may be null.
    Context* contexts[2] = {Context::GetCurrent(), main ? main->pMainContext : nullptr};
    for (Context* context : contexts) {
        if (!context) continue;
        for (u32 unit = 0; unit < Context::kTextureUnitCount; ++unit) {
            // Clearing the unit keeps it from holding a pointer into an object that the caller may
            // be about to release.
            if (context->aTextureUnits[unit].pTextureNames == names) context->SetUnitTexture(unit, nullptr, 0);
        }
    }
}

void GFXDevice::SetupStageTextures(u32 unitCount) {
    // The second limit keeps the index inside the stage map table when more units are asked for
    // than it describes. A map kind without a case leaves its unit as it is.
    for (u32 unit = 0; unit < unitCount && unit < kStageUnitCount; ++unit) {
        switch (aStageMaps[unit]) {
            case kStageMapLightMap:
                SetupLightMapTexture(unit);
                break;
            case kStageMapBase:
                SetupBaseTexture(unit);
                break;
            case kStageMapEffect:
                SetupEffectTexture(unit);
                break;
            case kStageMapNormal:
                SetupNormalTexture(unit);
                break;
            case kStageMapSpecular:
                SetupSpecularTexture(unit);
                break;
            case kStageMapDummy:
                SetupDummyTexture(unit);
                break;
            default:
                break;
        }
    }
}

}  // namespace EngineCore
}  // namespace Velmora
