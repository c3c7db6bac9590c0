// Comparing two materials value by value, and listing the resources a material refers to through
// its slots, with what its texture clips and render maps refer to in turn.
#include <cmath>

#include "EngineCore/HighLevel/Graphics/Materials/GFXMaterial.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Effect parameters closer than this are the same.
constexpr float kParameterTolerance = 1e-6f;
}  // namespace

bool GFXMaterial::Compare(const GFXMaterial* other) const {
    if (!other) return false;
    const GFXMaterial& o = *other;
    if (iMainFlags != o.iMainFlags || iExtraFlags != o.iExtraFlags) return false;
    if (iAddressingMode != o.iAddressingMode || iFilteringMode != o.iFilteringMode || iEffectType != o.iEffectType)
        return false;
    if (iDrawOrderPriority != o.iDrawOrderPriority || iDepthBias != o.iDepthBias || iShininess != o.iShininess ||
        iOpacity != o.iOpacity || iAlphaReference != o.iAlphaReference)
        return false;
    if (cEmissive.iRGBA != o.cEmissive.iRGBA || cAmbient.iRGBA != o.cAmbient.iRGBA ||
        cDiffuse.iRGBA != o.cDiffuse.iRGBA || cSpecular.iRGBA != o.cSpecular.iRGBA ||
        cFresnel.iRGBA != o.cFresnel.iRGBA)
        return false;
    for (u32 slot = 0; slot < 4; ++slot) {
        if (aMapSources[slot] != o.aMapSources[slot]) return false;
    }
    // Modifiers are owned: two materials with modifiers never share them.
    if (aModifiers[0] != o.aModifiers[0] || aModifiers[1] != o.aModifiers[1]) return false;
    for (u32 i = 0; i < kEffectParameterCount; ++i) {
        if (!(std::fabs(aEffectParameters[i] - o.aEffectParameters[i]) < kParameterTolerance)) return false;
    }
    return iExtraByte2 == o.iExtraByte2;
}

bool GFXMaterial::SearchReferencedResources(Type type, ResourceRefList& list, bool modifiedOnly, bool recursive) const {
    bool added = false;
    for (u32 slot = 0; slot < 4; ++slot) {
        const TextureMapType mapType = GetMapSourceType(Slot(slot));
        if (mapType == kTextureMapTypeNone) continue;
        const Resource* source = aMapSources[slot];
        if ((type == source->GetType() || type == kTypeAll) && source->AddReferenceTo(list, modifiedOnly)) added = true;
        // Clips, render maps and movies list their own references, whether or not they were listed.
        if (mapType == kTextureMapTypeTextureClip || mapType == kTextureMapTypeRenderMap ||
            mapType == kTextureMapTypeMovie) {
            if (source->SearchReferencedResources(type, list, modifiedOnly, recursive)) added = true;
        }
    }
    return added;
}

}  // namespace EngineCore
}  // namespace Velmora
