// The material resource: defaults, the map slots with their counted sources, the modifiers and
// the switch and mode setters with their exceptions.
#include "EngineCore/HighLevel/Graphics/Materials/GFXMaterial.h"

#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

namespace {

const char* const kSourcePath = "EngineCore/HighLevel/Graphics/GFXMaterial";

// Every kind bit of each slot, in the main and the extra flags. Effect map 0's frame-buffer copy
// counts as one of its kinds.
struct SlotKinds {
    u32 iMain;
    u32 iExtra;
};
const SlotKinds kSlotKinds[4] = {
    {GFXMaterial::kFlagEffectMap0Texture | GFXMaterial::kFlagEffectMap0TextureClip |
         GFXMaterial::kFlagEffectMap0RenderMap | GFXMaterial::kFlagEffectMap0Movie,
     GFXMaterial::kExtraEffectMap0PixelMap | GFXMaterial::kExtraEffectMap0Framebuffer},
    {GFXMaterial::kFlagEffectMap1Texture | GFXMaterial::kFlagEffectMap1TextureClip |
         GFXMaterial::kFlagEffectMap1RenderMap,
     GFXMaterial::kExtraEffectMap1PixelMap | GFXMaterial::kExtraEffectMap1Movie},
    {GFXMaterial::kFlagNormalMapTexture | GFXMaterial::kFlagNormalMapTextureClip, 0},
    {GFXMaterial::kFlagSpecularMapTexture | GFXMaterial::kFlagSpecularMapTextureClip, 0},
};

}  // namespace

bool GFXMaterial::Create(GFXMaterial** out) {
    if (!out) return false;
    if (!Alloc(*out, true, kSourcePath, __LINE__, 0)) {
        Log::Error(Log::kCategoryNone, "Not enough memory to allocate material");
        return false;
    }
    return true;
}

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

GFXMaterial::~GFXMaterial() {
    for (u32 slot = 0; slot < 4; ++slot) SetSource(Slot(slot), nullptr, 0, 0);
    DestroyEffectMap0Modifier();
    DestroyEffectMap1Modifier();
}

void GFXMaterial::SetSource(Slot slot, Resource* source, u32 mainKind, u32 extraKind) {
    const SlotKinds& kinds = kSlotKinds[slot];
    Resource*& held = aMapSources[slot];
    const bool sameKind = (iMainFlags & kinds.iMain) == mainKind && (iExtraFlags & kinds.iExtra) == extraKind;
    if (sameKind && held == source) return;
    if (held) held->Release();
    held = source;
    iMainFlags &= ~kinds.iMain;
    iExtraFlags &= ~kinds.iExtra;
    if (!source) return;
    source->AddRef();
    iMainFlags |= mainKind;
    iExtraFlags |= extraKind;
}

void GFXMaterial::SetEffectMap0Texture(GFXTexture* texture) {
    SetSource(kSlotEffectMap0, texture, kFlagEffectMap0Texture, 0);
}

void GFXMaterial::SetEffectMap1Texture(GFXTexture* texture) {
    SetSource(kSlotEffectMap1, texture, kFlagEffectMap1Texture, 0);
}

void GFXMaterial::SetNormalMapTexture(GFXTexture* texture) {
    SetSource(kSlotNormalMap, texture, kFlagNormalMapTexture, 0);
}

void GFXMaterial::SetSpecularMapTexture(GFXTexture* texture) {
    SetSource(kSlotSpecularMap, texture, kFlagSpecularMapTexture, 0);
}

void GFXMaterial::SetEffectMap0UseFramebuffer(bool use) {
    if (use) {
        SetSource(kSlotEffectMap0, nullptr, 0, 0);
        iExtraFlags |= kExtraEffectMap0Framebuffer;
    } else {
        iExtraFlags &= ~u32(kExtraEffectMap0Framebuffer);
    }
}

GFXTexture* GFXMaterial::GetEffectMap0Texture(float) const {
    if (iExtraFlags & kExtraEffectMap0Framebuffer) return nullptr;
    return (iMainFlags & kFlagEffectMap0Texture) ? static_cast<GFXTexture*>(aMapSources[kSlotEffectMap0]) : nullptr;
}

GFXTexture* GFXMaterial::GetEffectMap1Texture(float) const {
    return (iMainFlags & kFlagEffectMap1Texture) ? static_cast<GFXTexture*>(aMapSources[kSlotEffectMap1]) : nullptr;
}

GFXTexture* GFXMaterial::GetNormalMapTexture() const {
    return (iMainFlags & kFlagNormalMapTexture) ? static_cast<GFXTexture*>(aMapSources[kSlotNormalMap]) : nullptr;
}

GFXTexture* GFXMaterial::GetSpecularMapTexture() const {
    return (iMainFlags & kFlagSpecularMapTexture) ? static_cast<GFXTexture*>(aMapSources[kSlotSpecularMap]) : nullptr;
}

bool GFXMaterial::CreateModifier(u32 index, u32 presenceFlag) {
    if (aModifiers[index]) return true;
    TextureMappingModifier* modifier = nullptr;
    if (!Alloc(modifier, true, kSourcePath, __LINE__, 0)) return false;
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
