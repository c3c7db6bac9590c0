// The description of materials and map sources for the graphics device.
#include "EngineCore/HighLevel/Graphics/Draw/GFXMaterialDescriber.h"

#include "EngineCore/HighLevel/Graphics/Materials/GFXMaterial.h"
#include "EngineCore/HighLevel/Graphics/PixelMaps/GFXPixelMap.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXRenderMap.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTextureClip.h"
#include "EngineCore/HighLevel/Movie/MOVMovie.h"

namespace Velmora {
namespace EngineCore {

namespace {

// Turns a material into the record the graphics device draws with: render-state flags and colours,
// the stage record, and one texture per map slot. Describe does the work in a fixed order: reset,
// the material's own state, its maps, the overrides on top, and last the base texture format,
// which depends on what slot 0 ended up with. SetCurrentMaterial runs it with the device's
// overrides and time and hands the result to the device, while DescribeMaterial runs it without
// overrides. DescribeMapSource resolves a typed map source to the texture it shows at a given
// time.
typedef GFXDevice::DrawMaterial Draw;
typedef GFXMaterialTypes Types;

// The material's switches that the device reads, with the device's flag of each.
struct Switch {
    // Selects the flag word that iMaterialFlag is tested against: true for the kExtra masks, false
    // for the kFlag masks. A row with the wrong value would test an unrelated bit.
    bool bExtra;
    u32 iMaterialFlag;
    u32 iDrawFlag;
};
const Switch kSwitches[] = {{false, GFXMaterial::kFlagDoubleSided, Draw::kFlagDoubleSided},
                            {false, GFXMaterial::kFlagAdditiveBlending, Draw::kFlagAdditiveBlending},
                            {true, GFXMaterial::kExtraDepthTest, Draw::kFlagDepthTest},
                            {false, GFXMaterial::kFlagDepthWrite, Draw::kFlagDepthWrite},
                            {true, GFXMaterial::kExtraAlphaTest, Draw::kFlagAlphaTest},
                            {false, GFXMaterial::kFlagFresnelOpacity, Draw::kFlagFresnelOpacity},
                            {true, GFXMaterial::kExtraVertexAlphaOpacity, Draw::kFlagVertexAlphaOpacity},
                            {false, GFXMaterial::kFlagPerPixelDynLighting, Draw::kFlagPerPixelDynLighting},
                            {false, GFXMaterial::kFlagPreLightingReceiver, Draw::kFlagPreLightingReceiver}};

}  // namespace

GFXMaterialDescriber* GFXMaterialDescriber::GetInstance() {
    // Built on the first call and never deleted by callers; the language makes this initialisation
    // run once even when threads race for it.
    static GFXMaterialDescriber oTheDescriber;
    return &oTheDescriber;
}

void GFXMaterialDescriber::Describe(const GFXMaterial* material, const GFXDevice::MaterialOverrides* overrides,
                                    float time, GFXDevice::MaterialDescription& description) {
    // The reset comes before the null test, so a reused description holds nothing of an earlier
    // material. The flag loop below relies on it too, as it sets bits but clears none.
    description = GFXDevice::MaterialDescription();
    if (!material) return;
    const u32 main = material->GetMainFlags();
    const u32 extra = material->GetExtraFlags();

    Draw& draw = description.oMaterial;
    for (const Switch& s : kSwitches) {
        if ((s.bExtra ? extra : main) & s.iMaterialFlag) draw.iFlags |= s.iDrawFlag;
    }
    draw.cEmissive = material->GetEmissiveColor();
    draw.cAmbient = material->GetAmbientColor();
    draw.cDiffuse = material->GetDiffuseColor();
    draw.cSpecular = material->GetSpecularColor();
    draw.cFresnel = material->GetFresnelColor();
    draw.iOpacity = material->GetOpacity();
    draw.iAlphaReference = material->GetAlphaReference();
    draw.iShininess = material->GetShininess();
    draw.iEffectMap0AlphaMode = material->GetEffectMap0AlphaMode();
    draw.iAddressingMode = material->GetTextureAddressingMode();
    draw.iFilteringMode = material->GetTextureFilteringMode();

    GFXStageMaterial& stage = description.oStage;
    // These remain the material's own types: the overrides further down change the textures, not
    // this array.
    for (u32 slot = 0; slot < 4; ++slot) stage.aMapTypes[slot] = material->GetMapSourceType(GFXMaterial::Slot(slot));
    stage.bEffectMap0Framebuffer = (extra & GFXMaterial::kExtraEffectMap0Framebuffer) != 0;
    stage.aModifiers[0] = material->GetEffectMap0Modifier();
    stage.aModifiers[1] = material->GetEffectMap1Modifier();
    stage.iTextureEffectType = material->GetTextureEffectType();
    // 1 to 4 from the first and the second pre-lighting bits.
    stage.iPreLightingType = u8(1 + ((main & GFXMaterial::kFlagPreLightingTypeA) ? 1 : 0) +
                                ((extra & GFXMaterial::kExtraPreLightingTypeB) ? 2 : 0));
    stage.bSharpDynLighting = (main & GFXMaterial::kFlagSharpDynLighting) != 0;
    stage.bFresnelInvOpacity = (main & GFXMaterial::kFlagFresnelInvOpacity) != 0;
    stage.bNormalMapUseEffectMap0UVs = (main & GFXMaterial::kFlagNormalMapUseEffectMap0UVs) != 0;
    stage.bSpecularMapUseEffectMap0UVs = (main & GFXMaterial::kFlagSpecularMapUseEffectMap0UVs) != 0;
    stage.fEffectMap1Factor = material->GetTextureEffectParameter(0);

    GFXMaterialDescriber* describer = GetInstance();
    // Only the two effect map slots go through a typed source; the normal and specular maps are
    // fetched as textures directly, so their no-mipmap marks keep the reset value unless an
    // override sets them.
    for (u32 slot = 0; slot < 2; ++slot) {
        const GFXMaterial::Slot s = GFXMaterial::Slot(slot);
        description.aMapTextures[slot] = describer->DescribeMapSource(
            material->GetMapSourceType(s), material->GetMapSource(s), time, description.aMapsWithoutMipmaps[slot]);
    }
    description.aMapTextures[GFXStageMaterial::kSlotNormalMap] = material->GetNormalMapTexture();
    description.aMapTextures[GFXStageMaterial::kSlotSpecularMap] = material->GetSpecularMapTexture();
    if (const GFXRenderTexture* normal = description.aMapTextures[GFXStageMaterial::kSlotNormalMap])
        stage.iNormalMapPixelFormat = normal->iFormat;

    // A mesh instance's maps show instead of the material's.
    if (overrides) {
        for (u32 slot = 0; slot < 4; ++slot) {
            const u8 type = overrides->aMapTypes[slot];
            // An override without a type leaves the material's map in place. One with a type but a
            // null source still replaces it, and the slot ends with a null texture.
            if (type == Types::kTextureMapTypeNone) continue;
            Resource* source = static_cast<Resource*>(overrides->aMaps[slot]);
            description.aMapTextures[slot] =
                describer->DescribeMapSource(type, source, time, description.aMapsWithoutMipmaps[slot]);
        }
    }
    // Slot 0 gives the base format unless the material marks it as the framebuffer. An override on
    // slot 0 counts even then, because its texture has taken the place of the material's map. In
    // the remaining cases the format keeps its reset value.
    const bool baseOverridden = overrides && overrides->aMapTypes[0] != Types::kTextureMapTypeNone;
    const GFXRenderTexture* base = description.aMapTextures[GFXStageMaterial::kSlotEffectMap0];
    if (base && (baseOverridden || !stage.bEffectMap0Framebuffer)) draw.iBaseTextureFormat = base->iFormat;
}

void GFXMaterialDescriber::SetCurrentMaterial(GFXDevice& device, GFXMaterial* material) {
    GFXDevice::MaterialDescription description;
    // With a null material the description stays empty, and the device still receives both calls,
    // which replaces the previous material's state.
    Describe(material, &device.oInput.oOverrides, device.GetTime(), description);
    device.SetCurrentMaterial(material, &description.oMaterial);
    device.SetCurrentMaterialDescription(description);
}

void GFXMaterialDescriber::DescribeMaterial(const GFXMaterial* material, float time,
                                            GFXDevice::MaterialDescription& description) {
    Describe(material, nullptr, time, description);
}

const GFXRenderTexture* GFXMaterialDescriber::DescribeMapSource(u8 mapType, Resource* source, float time,
                                                                u8& withoutMipmaps) {
    // Cleared before any return, so an override that resolves to null or to a plain texture also
    // wipes the mark left by the material's own map.
    withoutMipmaps = 0;
    if (!source) return nullptr;
    // The casts are unchecked: mapType must name the real class of source, or the call works on
    // the wrong object.
    switch (mapType) {
        case Types::kTextureMapTypeTexture:
            return static_cast<GFXTexture*>(source);
        case Types::kTextureMapTypeTextureClip:
            // The one case where time matters: the clip picks the texture for that moment, and
            // mipmaps stay allowed.
            return static_cast<GFXTextureClip*>(source)->GetTextureAtTime(time);
        case Types::kTextureMapTypeRenderMap:
            withoutMipmaps = 1;
            return static_cast<GFXRenderMap*>(source)->GetColorTexture();
        case Types::kTextureMapTypePixelMap:
            withoutMipmaps = 1;
            return static_cast<GFXPixelMap*>(source)->GetTexture();
        case Types::kTextureMapTypeMovie:
            withoutMipmaps = 1;
            return static_cast<MOVMovie*>(source)->GetTexture();
        // An unset or unknown type shows no texture, whatever the source.
        default:
            return nullptr;
    }
}

}  // namespace EngineCore
}  // namespace Velmora
