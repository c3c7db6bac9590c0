// The material resource: defaults, the map slots with their counted sources of every kind and the
// textures they show, the modifiers and the switch and mode setters with their exceptions.
#include "EngineCore/HighLevel/Graphics/Materials/GFXMaterial.h"

#include "EngineCore/HighLevel/Graphics/Materials/GFXMaterialSlotKinds.h"
#include "EngineCore/HighLevel/Graphics/PixelMaps/GFXPixelMap.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXRenderMap.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTextureClip.h"
#include "EngineCore/HighLevel/Movie/MOVMovie.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Keeps the state that a surface is drawn with, mostly as bits in two flag words beside a few
// bytes, colours and pointers. The typed source setters go through SetSourceOfType, which turns a
// slot and a type into flag bits, and on to SetSource, which swaps the counted pointer and those
// bits together. The texture getters take the opposite path: GetMapSourceType reads the bits back
// into a type, and CurrentTexture casts the pointer by it. Pointer and bits must therefore change
// together, or a source would be read as the wrong class.
const char* const kGFXMaterialSourcePath = "EngineCore/HighLevel/Graphics/GFXMaterial";
}  // namespace

// A null out gives false without a log entry; only a failed allocation is logged.
bool GFXMaterial::Create(GFXMaterial** out) {
    if (!out) return false;
    if (!Alloc(*out, true, kGFXMaterialSourcePath, __LINE__, 0)) {
        Log::Error(Log::kCategoryNone, "Not enough memory to allocate material");
        return false;
    }
    return true;
}

// The map sources and modifiers must start out null: SetSource releases whatever non-null pointer
// it finds in a slot, and CreateModifier takes a non-null entry for an existing record.
GFXMaterial::GFXMaterial()
    : Resource(kTypeMaterial),
      iMainFlags(kFlagDepthWrite),
      iExtraFlags(kExtraZShellForTransparency | kExtraDepthTest),
      iAddressingMode(kAddressingRepeat),
      iFilteringMode(kFilteringBilinear),
      iEffectType(kEffectNone),
      iDrawOrderPriority(127),
      iDepthBias(0),
      iShininess(128),
      iOpacity(255),
      iAlphaReference(0),
      cEmissive(0x000000FFu),
      cAmbient(0x3F3F3FFFu),
      cDiffuse(0x7F7F7FFFu),
      cSpecular(0x000000FFu),
      cFresnel(0u),
      aMapSources(),
      aModifiers(),
      aEffectParameters{1.0f, 1.0f, 1.0f, 1.0f, 1.0f},
      iExtraByte2(0) {
    iFlags |= kFlagSavable;
}

// Emptying a slot gives back the one reference the material took on its source. The modifiers are
// not counted; the material owns them and frees them here.
GFXMaterial::~GFXMaterial() {
    for (u32 slot = 0; slot < 4; ++slot) SetSource(Slot(slot), nullptr, 0, 0);
    DestroyEffectMap0Modifier();
    DestroyEffectMap1Modifier();
}

// Expects bits that belong to the slot's own masks in kSlots, since only bits under those masks
// are cleared when the source changes.
void GFXMaterial::SetSource(Slot slot, Resource* source, u32 mainKind, u32 extraKind) {
    const GFXMaterialSlotKinds::SlotKinds& kinds = GFXMaterialSlotKinds::kSlots[slot];
    Resource*& held = aMapSources[slot];
    const bool sameKind = (iMainFlags & kinds.iAllMain) == mainKind && (iExtraFlags & kinds.iAllExtra) == extraKind;
    // Without this return, setting the held source again would release it before the new reference
    // is taken, and the last reference could go with it.
    if (sameKind && held == source) return;
    if (held) held->Release();
    held = source;
    // All kind bits of the slot are cleared, not just those of the old kind, so at most the new
    // kind remains.
    iMainFlags &= ~kinds.iAllMain;
    iExtraFlags &= ~kinds.iAllExtra;
    // Leaves before the kind bits are set, so a null source given with the bits of a kind still
    // ends as an empty slot with no kind.
    if (!source) return;
    source->AddRef();
    iMainFlags |= mainKind;
    iExtraFlags |= extraKind;
}

// A type that the slot has no kind for empties the slot, whatever source is given.
void GFXMaterial::SetSourceOfType(Slot slot, TextureMapType type, Resource* source) {
    const GFXMaterialSlotKinds::Kind* kind = GFXMaterialSlotKinds::FindKind(slot, type);
    if (kind)
        SetSource(slot, source, kind->iMain, kind->iExtra);
    else
        SetSource(slot, nullptr, 0, 0);
}

// In this and the typed setters below, the parameter's class vouches for the type that is
// recorded, which the casts in CurrentTexture depend on.
void GFXMaterial::SetEffectMap0Texture(GFXTexture* texture) {
    SetSourceOfType(kSlotEffectMap0, kTextureMapTypeTexture, texture);
}

void GFXMaterial::SetEffectMap0TextureClip(GFXTextureClip* clip) {
    SetSourceOfType(kSlotEffectMap0, kTextureMapTypeTextureClip, clip);
}

void GFXMaterial::SetEffectMap0RenderMap(GFXRenderMap* map) {
    SetSourceOfType(kSlotEffectMap0, kTextureMapTypeRenderMap, map);
}

void GFXMaterial::SetEffectMap0PixelMap(GFXPixelMap* map) {
    SetSourceOfType(kSlotEffectMap0, kTextureMapTypePixelMap, map);
}

void GFXMaterial::SetEffectMap0Movie(MOVMovie* movie) { SetSourceOfType(kSlotEffectMap0, kTextureMapTypeMovie, movie); }

void GFXMaterial::SetEffectMap1Texture(GFXTexture* texture) {
    SetSourceOfType(kSlotEffectMap1, kTextureMapTypeTexture, texture);
}

void GFXMaterial::SetEffectMap1TextureClip(GFXTextureClip* clip) {
    SetSourceOfType(kSlotEffectMap1, kTextureMapTypeTextureClip, clip);
}

void GFXMaterial::SetEffectMap1RenderMap(GFXRenderMap* map) {
    SetSourceOfType(kSlotEffectMap1, kTextureMapTypeRenderMap, map);
}

void GFXMaterial::SetEffectMap1PixelMap(GFXPixelMap* map) {
    SetSourceOfType(kSlotEffectMap1, kTextureMapTypePixelMap, map);
}

void GFXMaterial::SetEffectMap1Movie(MOVMovie* movie) { SetSourceOfType(kSlotEffectMap1, kTextureMapTypeMovie, movie); }

void GFXMaterial::SetNormalMapTexture(GFXTexture* texture) {
    SetSourceOfType(kSlotNormalMap, kTextureMapTypeTexture, texture);
}

void GFXMaterial::SetNormalMapTextureClip(GFXTextureClip* clip) {
    SetSourceOfType(kSlotNormalMap, kTextureMapTypeTextureClip, clip);
}

void GFXMaterial::SetSpecularMapTexture(GFXTexture* texture) {
    SetSourceOfType(kSlotSpecularMap, kTextureMapTypeTexture, texture);
}

void GFXMaterial::SetSpecularMapTextureClip(GFXTextureClip* clip) {
    SetSourceOfType(kSlotSpecularMap, kTextureMapTypeTextureClip, clip);
}

void GFXMaterial::SetEffectMap0UseFramebuffer(bool use) {
    if (use) {
        // The slot is emptied first so that no source or kind bits stay behind beside the
        // frame-buffer bit.
        SetSource(kSlotEffectMap0, nullptr, 0, 0);
        iExtraFlags |= kExtraEffectMap0Framebuffer;
    } else {
        iExtraFlags &= ~u32(kExtraEffectMap0Framebuffer);
    }
}

// The pointer is tested before the flags, so an empty slot gives none whatever its bits say.
GFXMaterial::TextureMapType GFXMaterial::GetMapSourceType(Slot slot) const {
    if (!aMapSources[slot]) return kTextureMapTypeNone;
    const GFXMaterialSlotKinds::Kind* kind = GFXMaterialSlotKinds::FindKind(slot, iMainFlags, iExtraFlags);
    return kind ? kind->eMapType : kTextureMapTypeNone;
}

namespace {
// The texture a source of a kind shows at a time.
GFXTexture* CurrentTexture(GFXMaterialTypes::TextureMapType type, Resource* source, float seconds) {
    switch (type) {
        case GFXMaterialTypes::kTextureMapTypeTexture:
            return static_cast<GFXTexture*>(source);
        case GFXMaterialTypes::kTextureMapTypeTextureClip:
            return static_cast<GFXTextureClip*>(source)->GetTextureAtTime(seconds);
        case GFXMaterialTypes::kTextureMapTypeRenderMap:
            return static_cast<GFXRenderMap*>(source)->GetColorTexture();
        case GFXMaterialTypes::kTextureMapTypePixelMap:
            return static_cast<GFXPixelMap*>(source)->GetTexture();
        case GFXMaterialTypes::kTextureMapTypeMovie:
            return static_cast<MOVMovie*>(source)->GetTexture();
        default:
            return nullptr;
    }
}
}  // namespace

GFXTexture* GFXMaterial::GetEffectMap0Texture(float seconds) const {
    return CurrentTexture(GetMapSourceType(kSlotEffectMap0), aMapSources[kSlotEffectMap0], seconds);
}

GFXTexture* GFXMaterial::GetEffectMap1Texture(float seconds) const {
    return CurrentTexture(GetMapSourceType(kSlotEffectMap1), aMapSources[kSlotEffectMap1], seconds);
}

GFXTexture* GFXMaterial::GetNormalMapTexture() const {
    const TextureMapType type = GetMapSourceType(kSlotNormalMap);
    Resource* source = aMapSources[kSlotNormalMap];
    return type == kTextureMapTypeTextureClip ? static_cast<GFXTextureClip*>(source)->GetTextureAt(0)
                                              : CurrentTexture(type, source, 0.0f);
}

GFXTexture* GFXMaterial::GetSpecularMapTexture() const {
    const TextureMapType type = GetMapSourceType(kSlotSpecularMap);
    Resource* source = aMapSources[kSlotSpecularMap];
    return type == kTextureMapTypeTextureClip ? static_cast<GFXTextureClip*>(source)->GetTextureAt(0)
                                              : CurrentTexture(type, source, 0.0f);
}

bool GFXMaterial::CreateModifier(u32 index, u32 presenceFlag) {
    if (aModifiers[index]) return true;
    TextureMappingModifier* modifier = nullptr;
    if (!Alloc(modifier, true, kGFXMaterialSourcePath, __LINE__, 0)) return false;
    modifier->oScaleUWave.base = 1.0f;
    modifier->oScaleVWave.base = 1.0f;
    aModifiers[index] = modifier;
    iMainFlags |= presenceFlag;
    return true;
}

void GFXMaterial::DestroyModifier(u32 index, u32 presenceFlag) {
    Free(aModifiers[index]);
    iMainFlags &= ~presenceFlag;
}

bool GFXMaterial::CreateEffectMap0Modifier() { return CreateModifier(0, kFlagEffectMap0Modifier); }
bool GFXMaterial::CreateEffectMap1Modifier() { return CreateModifier(1, kFlagEffectMap1Modifier); }
void GFXMaterial::DestroyEffectMap0Modifier() { DestroyModifier(0, kFlagEffectMap0Modifier); }
void GFXMaterial::DestroyEffectMap1Modifier() { DestroyModifier(1, kFlagEffectMap1Modifier); }

void GFXMaterial::SetUseAdditiveBlending(bool use) {
    SetMain(kFlagAdditiveBlending, use);
    if (use) iExtraFlags &= ~u32(kExtraAlphaBlending);
}

void GFXMaterial::SetUseFresnelOpacity(bool use) {
    if (use)
        iMainFlags |= kFlagFresnelOpacity;
    else
        iMainFlags &= ~u32(kFlagFresnelOpacity | kFlagFresnelInvOpacity);
}

void GFXMaterial::SetUseFresnelInvOpacity(bool use) {
    if (use)
        iMainFlags |= kFlagFresnelOpacity | kFlagFresnelInvOpacity;
    else
        iMainFlags &= ~u32(kFlagFresnelInvOpacity);
}

void GFXMaterial::SetTextureEffectParameter(u8 index, float value) {
    if (index < kEffectParameterCount) aEffectParameters[index] = value;
}

void GFXMaterial::SetEffectMap0AlphaMode(TextureAlphaMode mode) {
    iMainFlags = (iMainFlags & ~u32(kFlagEffectMap0AlphaModeMask)) | ((u32(mode) & 3u) << 28);
}

void GFXMaterial::SetDynLightingType(DynLightingType type) {
    switch (type) {
        case kDynLightingVertex:
            iMainFlags &= ~u32(kFlagPerPixelDynLighting | kFlagSharpDynLighting);
            break;
        case kDynLightingPerPixel:
            iMainFlags = (iMainFlags & ~u32(kFlagSharpDynLighting)) | kFlagPerPixelDynLighting;
            break;
        case kDynLightingPerPixelSharp:
            iMainFlags |= kFlagPerPixelDynLighting | kFlagSharpDynLighting;
            break;
    }
}

void GFXMaterial::SetPreLightingType(PreLightingType type) {
    if (type < kPreLightingType1 || type > kPreLightingType4) return;
    SetMain(kFlagPreLightingTypeA, type == kPreLightingType2 || type == kPreLightingType4);
    SetExtra(kExtraPreLightingTypeB, type == kPreLightingType3 || type == kPreLightingType4);
}

}  // namespace EngineCore
}  // namespace Velmora
