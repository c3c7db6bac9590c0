// Mesh instance: the per-subset material overrides that scripts set at run time, and the textures
// their overridden maps show.
#include <cmath>

#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshInstance.h"
#include "EngineCore/HighLevel/Graphics/PixelMaps/GFXPixelMap.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXRenderMap.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTextureClip.h"
#include "EngineCore/HighLevel/Movie/MOVMovie.h"

namespace Velmora {
namespace EngineCore {

namespace {

// Every setter here fetches the subset's entry through PrepareOverride, which lengthens the list
// when needed, and writes its values there; many also set or clear a bit in the entry's iFlags
// that tells whether the value is in force. The map setters all end in SetOverriddenMapSource,
// which takes a reference to the source and records its kind beside it. GetOverriddenMapTexture
// goes the other way, using the recorded kind to cast the source back and ask it for a texture. An
// entry owns one reference for each map source it holds, until the map is replaced or
// ClearOverrides runs.
typedef GFXMeshInstance::OverriddenParams Params;

// NaN gives 0, so that a stored value always lies in [0, 1].
float Clamp01(float value) { return value > 0.0f ? (value < 1.0f ? value : 1.0f) : 0.0f; }

// value x 255, truncated toward zero, within 0..255.
u8 ToByte(float value) {
    const float scaled = value * 255.0f;
    // The negated test also catches NaN, which fails every comparison, so that it gives 0 and
    // never reaches the cast.
    if (!(scaled > 0.0f)) return 0;
    // The upper limit is tested before the cast, because converting a float that does not fit in a
    // u8 is undefined. An input of 0.5 becomes 127.5 and gives 127; 2.0 becomes 510 and gives 255.
    return scaled >= 255.0f ? 255 : u8(scaled);
}

// The bound itself counts as near. NaN is near nothing, so a NaN coordinate counts as a change in
// the setters below.
bool Near(float value, float target) { return std::fabs(value - target) <= GFXMeshInstance::kOverrideEpsilon; }

// Touches only the given bit. The casts bring the result back to 16 bits, since the bit operators
// work on int.
void SetFlag(Params& params, u16 flag, bool set) {
    params.iFlags = set ? u16(params.iFlags | flag) : u16(params.iFlags & ~flag);
}

}  // namespace

// Gives the entry to write to, or null when the list cannot reach that subset, so each caller must
// test the result. The pointer leads into aOverrides itself: use it before anything else lengthens
// the list.
GFXMeshInstance::OverriddenParams* GFXMeshInstance::PrepareOverride(u32 subset) {
    if (!GrowTo(aOverrides, subset)) return nullptr;
    iFlags |= kFlagHasOverrides;
    return &aOverrides[subset];
}

// Makes sure the entry exists without writing a value to it. The instance is marked as having
// overrides all the same.
bool GFXMeshInstance::SetupMissingMaterialsOverriddes(u32 subset) { return PrepareOverride(subset) != nullptr; }

void GFXMeshInstance::ClearOverrides() {
    // Runs from the last entry to the first, so that removing one never shifts an entry still to
    // be visited.
    for (u32 i = aOverrides.GetCount(); i > 0; --i) {
        Params& params = aOverrides[i - 1];
        // The sources are raw pointers with a counted reference each, so they are given back by
        // hand before the entry is removed.
        for (Resource*& source : params.aMapSources) {
            if (source) source->Release();
            source = nullptr;
        }
        aOverrides.RemoveAt(i - 1);
    }
}

// Colours: the alpha byte is the override's weight, so a zero weight is no override.

void GFXMeshInstance::SetOverriddenEmissive(u32 subset, GFXColor color) {
    if (Params* p = PrepareOverride(subset)) {
        p->cEmissive = color;
        // An alpha of 0 clears the bit although the colour has been stored; an alpha of 1 is
        // already enough to set it.
        SetFlag(*p, kOverrideEmissive, color.GetAlpha() != 0);
    }
}

void GFXMeshInstance::SetOverriddenAmbient(u32 subset, GFXColor color) {
    if (Params* p = PrepareOverride(subset)) {
        p->cAmbient = color;
        SetFlag(*p, kOverrideAmbient, color.GetAlpha() != 0);
    }
}

void GFXMeshInstance::SetOverriddenDiffuse(u32 subset, GFXColor color) {
    if (Params* p = PrepareOverride(subset)) {
        p->cDiffuse = color;
        SetFlag(*p, kOverrideDiffuse, color.GetAlpha() != 0);
    }
}

void GFXMeshInstance::SetOverriddenSpecular(u32 subset, GFXColor color) {
    if (Params* p = PrepareOverride(subset)) {
        p->cSpecular = color;
        SetFlag(*p, kOverrideSpecular, color.GetAlpha() != 0);
    }
}

void GFXMeshInstance::SetOverriddenFresnel(u32 subset, GFXColor color, float factor) {
    // Colour and factor are stored as given: the factor is not clamped, and no bit of the entry's
    // flags changes.
    if (Params* p = PrepareOverride(subset)) {
        p->cFresnel = color;
        p->fFresnelFactor = factor;
    }
}

// Values with a factor.

void GFXMeshInstance::SetOverriddenShininess(u32 subset, float shininess, float factor) {
    if (Params* p = PrepareOverride(subset)) {
        // Both values are kept as bytes, so fine steps are lost: 0.25 becomes 63.75 and is stored
        // as 63. No flag bit goes with them.
        p->iShininess = ToByte(shininess);
        p->iShininessFactor = ToByte(factor);
    }
}

void GFXMeshInstance::SetOverriddenOpacity(u32 subset, float opacity, float factor) {
    if (Params* p = PrepareOverride(subset)) {
        p->fOpacity = Clamp01(opacity);
        p->fOpacityFactor = Clamp01(factor);
        // The bit follows the factor as passed in, not the opacity: a factor of 0 stores both
        // values but leaves the override out of force. A NaN factor compares false and clears the
        // bit too, in step with the 0 that Clamp01 stores for it.
        SetFlag(*p, kOverrideOpacity, factor > kOverrideEpsilon);
    }
}

void GFXMeshInstance::SetOverriddenAlphaRef(u32 subset, float threshold, float factor) {
    if (Params* p = PrepareOverride(subset)) {
        p->fAlphaRef = Clamp01(threshold);
        p->fAlphaRefFactor = Clamp01(factor);
        // A threshold of 0 with a factor of 1 is therefore a real override, as only the factor
        // decides.
        SetFlag(*p, kOverrideAlphaRef, factor > kOverrideEpsilon);
    }
}

void GFXMeshInstance::SetOverriddenEffectIntensity(u32 subset, float intensity, float factor) {
    if (Params* p = PrepareOverride(subset)) {
        // No flag bit is touched for the intensity, so the entry's flags do not tell whether it
        // was ever set; the factor is stored beside it.
        p->fEffectIntensity = Clamp01(intensity);
        p->fEffectIntensityFactor = Clamp01(factor);
    }
}

void GFXMeshInstance::SetOverriddenNormalMapIntensity(u32 subset, float intensity, float factor) {
    if (Params* p = PrepareOverride(subset)) {
        p->fNormalMapIntensity = Clamp01(intensity);
        p->fNormalMapIntensityFactor = Clamp01(factor);
    }
}

// Texture coordinate changes: in force unless they leave the coordinates as they are.

void GFXMeshInstance::SetAdditionalBaseMapUVOffset(u32 subset, const Vector2& offset) {
    if (Params* p = PrepareOverride(subset)) {
        p->vBaseMapUVOffset = offset;
        // Both axes must be near zero for the bit to be cleared; an offset of (0, 0.5) sets it.
        SetFlag(*p, kOverrideBaseMapUVOffset, !(Near(offset.x, 0.0f) && Near(offset.y, 0.0f)));
    }
}

void GFXMeshInstance::SetAdditionalBaseMapUVScale(u32 subset, const Vector2& scale) {
    if (Params* p = PrepareOverride(subset)) {
        p->vBaseMapUVScale = scale;
        // A scale is neutral at 1, not at 0: (1, 1) clears the bit, while (1, 2) or (0, 0) sets
        // it.
        SetFlag(*p, kOverrideBaseMapUVScale, !(Near(scale.x, 1.0f) && Near(scale.y, 1.0f)));
    }
}

void GFXMeshInstance::SetAdditionalBaseMapUVRotation(u32 subset, const Vector3& rotation) {
    if (Params* p = PrepareOverride(subset)) {
        p->vBaseMapUVRotation = rotation;
        // The whole vector is stored, but only z decides whether the rotation is in force; (1, 0,
        // 0) leaves the bit clear.
        SetFlag(*p, kOverrideBaseMapUVRotation, !Near(rotation.z, 0.0f));
    }
}

void GFXMeshInstance::SetAdditionalEffectMapUVOffset(u32 subset, const Vector2& offset) {
    if (Params* p = PrepareOverride(subset)) {
        p->vEffectMapUVOffset = offset;
        SetFlag(*p, kOverrideEffectMapUVOffset, !(Near(offset.x, 0.0f) && Near(offset.y, 0.0f)));
    }
}

void GFXMeshInstance::SetAdditionalEffectMapUVScale(u32 subset, const Vector2& scale) {
    if (Params* p = PrepareOverride(subset)) {
        p->vEffectMapUVScale = scale;
        SetFlag(*p, kOverrideEffectMapUVScale, !(Near(scale.x, 1.0f) && Near(scale.y, 1.0f)));
    }
}

void GFXMeshInstance::SetAdditionalEffectMapUVRotation(u32 subset, const Vector3& rotation) {
    if (Params* p = PrepareOverride(subset)) p->vEffectMapUVRotation = rotation;
}

// Maps.

namespace {
// Indexed by Map, so the order here must follow the order of that enumeration; otherwise setting
// one map would raise the flag of another.
const u16 kMapFlags[GFXMeshInstance::kMapCount] = {GFXMeshInstance::kOverrideBaseMap, GFXMeshInstance::kOverrideEffectMap,
                                                   GFXMeshInstance::kOverrideNormalMap,
                                                   GFXMeshInstance::kOverrideSpecularMap};
}  // namespace

void GFXMeshInstance::SetOverriddenMapSource(u32 subset, Map map, MapType type, Resource* source) {
    // A null source is valid input and takes the override off: the old source is released, the
    // kind goes back to unknown and the map's flag is cleared.
    Params* p = PrepareOverride(subset);
    if (!p) return;
    // Referenced before the old one goes, so that giving the map its own source keeps it alive.
    if (source) source->AddRef();
    if (p->aMapSources[map]) p->aMapSources[map]->Release();
    p->aMapSources[map] = source;
    // Source and kind must change together, because GetOverriddenMapTexture casts the source by
    // this value alone. The type passed in has to name the real class of the source.
    p->aMapTypes[map] = source ? type : kMapTypeUnknown;
    SetFlag(*p, kMapFlags[map], source != nullptr);
}

// Each overload pairs its parameter's class with the matching kind, which is what makes the later
// static_cast valid. To take the map off, pass a null pointer of one of these types; a bare
// nullptr would be ambiguous between the overloads.
void GFXMeshInstance::SetOverriddenBaseMap(u32 subset, GFXTexture* texture) {
    SetOverriddenMapSource(subset, kMapBase, kMapTypeTexture, texture);
}
void GFXMeshInstance::SetOverriddenBaseMap(u32 subset, GFXTextureClip* clip) {
    SetOverriddenMapSource(subset, kMapBase, kMapTypeTextureClip, clip);
}
void GFXMeshInstance::SetOverriddenBaseMap(u32 subset, GFXRenderMap* map) {
    SetOverriddenMapSource(subset, kMapBase, kMapTypeRenderMap, map);
}
void GFXMeshInstance::SetOverriddenBaseMap(u32 subset, GFXPixelMap* map) {
    SetOverriddenMapSource(subset, kMapBase, kMapTypePixelMap, map);
}
void GFXMeshInstance::SetOverriddenBaseMap(u32 subset, MOVMovie* movie) {
    SetOverriddenMapSource(subset, kMapBase, kMapTypeMovie, movie);
}

// Same path as the base map but with its own slot and flag, so setting one map leaves the others
// alone.
void GFXMeshInstance::SetOverriddenEffectMap(u32 subset, GFXTexture* texture) {
    SetOverriddenMapSource(subset, kMapEffect, kMapTypeTexture, texture);
}
void GFXMeshInstance::SetOverriddenEffectMap(u32 subset, GFXTextureClip* clip) {
    SetOverriddenMapSource(subset, kMapEffect, kMapTypeTextureClip, clip);
}
void GFXMeshInstance::SetOverriddenEffectMap(u32 subset, GFXRenderMap* map) {
    SetOverriddenMapSource(subset, kMapEffect, kMapTypeRenderMap, map);
}
void GFXMeshInstance::SetOverriddenEffectMap(u32 subset, GFXPixelMap* map) {
    SetOverriddenMapSource(subset, kMapEffect, kMapTypePixelMap, map);
}
void GFXMeshInstance::SetOverriddenEffectMap(u32 subset, MOVMovie* movie) {
    SetOverriddenMapSource(subset, kMapEffect, kMapTypeMovie, movie);
}

void GFXMeshInstance::SetOverriddenNormalMap(u32 subset, GFXTexture* texture) {
    SetOverriddenMapSource(subset, kMapNormal, kMapTypeTexture, texture);
}
void GFXMeshInstance::SetOverriddenNormalMap(u32 subset, GFXTextureClip* clip) {
    SetOverriddenMapSource(subset, kMapNormal, kMapTypeTextureClip, clip);
}
void GFXMeshInstance::SetOverriddenNormalMap(u32 subset, GFXRenderMap* map) {
    SetOverriddenMapSource(subset, kMapNormal, kMapTypeRenderMap, map);
}
void GFXMeshInstance::SetOverriddenNormalMap(u32 subset, GFXPixelMap* map) {
    SetOverriddenMapSource(subset, kMapNormal, kMapTypePixelMap, map);
}
void GFXMeshInstance::SetOverriddenNormalMap(u32 subset, MOVMovie* movie) {
    SetOverriddenMapSource(subset, kMapNormal, kMapTypeMovie, movie);
}

void GFXMeshInstance::SetOverriddenSpecularMap(u32 subset, GFXTexture* texture) {
    SetOverriddenMapSource(subset, kMapSpecular, kMapTypeTexture, texture);
}
void GFXMeshInstance::SetOverriddenSpecularMap(u32 subset, GFXTextureClip* clip) {
    SetOverriddenMapSource(subset, kMapSpecular, kMapTypeTextureClip, clip);
}
void GFXMeshInstance::SetOverriddenSpecularMap(u32 subset, GFXRenderMap* map) {
    SetOverriddenMapSource(subset, kMapSpecular, kMapTypeRenderMap, map);
}
void GFXMeshInstance::SetOverriddenSpecularMap(u32 subset, GFXPixelMap* map) {
    SetOverriddenMapSource(subset, kMapSpecular, kMapTypePixelMap, map);
}
void GFXMeshInstance::SetOverriddenSpecularMap(u32 subset, MOVMovie* movie) {
    SetOverriddenMapSource(subset, kMapSpecular, kMapTypeMovie, movie);
}

GFXTexture* GFXMeshInstance::GetOverriddenMapTexture(u32 subset, Map map, float time) const {
    // The count is tested besides the flag, because ClearOverrides empties the list without
    // resetting the flag, and because the list reaches only as far as the highest subset prepared.
    if (!(iFlags & kFlagHasOverrides) || subset >= aOverrides.GetCount()) return nullptr;
    Resource* source = aOverrides[subset].aMapSources[map];
    if (!source) return nullptr;
    // The texture is handed out without a reference being added here; a caller that keeps it needs
    // its own.
    switch (aOverrides[subset].aMapTypes[map]) {
        case kMapTypeTexture:
            return static_cast<GFXTexture*>(source);
        case kMapTypeTextureClip:
            // Only a clip depends on the time passed in; the other kinds ignore it.
            return static_cast<GFXTextureClip*>(source)->GetTextureAtTime(time);
        case kMapTypeRenderMap:
            return static_cast<GFXRenderMap*>(source)->GetColorTexture();
        case kMapTypePixelMap:
            return static_cast<GFXPixelMap*>(source)->GetTexture();
        case kMapTypeMovie:
            return static_cast<MOVMovie*>(source)->GetTexture();
        default:
            return nullptr;
    }
}

// Null means either that no source is set for the subset or that the source has no texture to
// give, so callers cannot tell the two apart.
GFXTexture* GFXMeshInstance::GetOverriddenBaseMapTexture(u32 subset, float time) const {
    return GetOverriddenMapTexture(subset, kMapBase, time);
}

GFXTexture* GFXMeshInstance::GetOverriddenEffectMapTexture(u32 subset, float time) const {
    return GetOverriddenMapTexture(subset, kMapEffect, time);
}

GFXTexture* GFXMeshInstance::GetOverriddenNormalMapTexture(u32 subset, float time) const {
    return GetOverriddenMapTexture(subset, kMapNormal, time);
}

GFXTexture* GFXMeshInstance::GetOverriddenSpecularMapTexture(u32 subset, float time) const {
    return GetOverriddenMapTexture(subset, kMapSpecular, time);
}

}  // namespace EngineCore
}  // namespace Velmora
