// The "shape" package's map rows: the four maps one object's mesh instance lays over its subsets'
// materials, the texture-coordinate offset, scale and turn added to the two effect maps, and the
// movie a subset shows in effect map 0.
#include "EngineCore/HighLevel/AI/API/AIScriptAPIFrame.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPIResourceName.h"
#include "EngineCore/HighLevel/AI/API/Shape/AIScriptAPIShape.h"
#include "EngineCore/HighLevel/AI/API/Shape/AIScriptAPIShapeRecords.h"
#include "EngineCore/HighLevel/Graphics/Materials/GFXMaterial.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMesh.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshInstance.h"
#include "EngineCore/HighLevel/Graphics/PixelMaps/GFXPixelMap.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXRenderMap.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTextureClip.h"
#include "EngineCore/HighLevel/Movie/MOVMovie.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Script calls on an object's maps end at its mesh instance, which keeps one override record per
// subset. A map write turns the name into a referenced resource, hands it to the instance through
// a setter table chosen by the caller, then gives the lookup's reference back. Reads go to the
// subset's record and answer with neutral values when there is none. The movie calls share one
// search, which looks at the override first and at the subset's material after it. What scripts
// call effect map 0 is the instance's base map, and effect map 1 is its effect map.
typedef GFXMeshInstance::OverriddenParams ShapeMapRecord;

// The instance's setters of one map, one per kind of source.
struct ShapeMapSetters {
    // Each field has its own parameter type, and that type selects the overload when a table below
    // is filled. The source must therefore be cast to exactly the type of the field it is passed
    // through.
    void (GFXMeshInstance::*pTexture)(u32, GFXTexture*);
    void (GFXMeshInstance::*pClip)(u32, GFXTextureClip*);
    void (GFXMeshInstance::*pRenderMap)(u32, GFXRenderMap*);
    void (GFXMeshInstance::*pPixelMap)(u32, GFXPixelMap*);
    void (GFXMeshInstance::*pMovie)(u32, MOVMovie*);
};

// The same overloaded name stands five times, and the field being initialised picks the overload.
// This is the table behind the scripts' effect map 0.
constexpr ShapeMapSetters kShapeBaseMap = {
    &GFXMeshInstance::SetOverriddenBaseMap, &GFXMeshInstance::SetOverriddenBaseMap,
    &GFXMeshInstance::SetOverriddenBaseMap, &GFXMeshInstance::SetOverriddenBaseMap,
    &GFXMeshInstance::SetOverriddenBaseMap};
// Serves the scripts' effect map 1; the instance has no number in its name for this map.
constexpr ShapeMapSetters kShapeEffectMap = {
    &GFXMeshInstance::SetOverriddenEffectMap, &GFXMeshInstance::SetOverriddenEffectMap,
    &GFXMeshInstance::SetOverriddenEffectMap, &GFXMeshInstance::SetOverriddenEffectMap,
    &GFXMeshInstance::SetOverriddenEffectMap};
constexpr ShapeMapSetters kShapeNormalMap = {
    &GFXMeshInstance::SetOverriddenNormalMap, &GFXMeshInstance::SetOverriddenNormalMap,
    &GFXMeshInstance::SetOverriddenNormalMap, &GFXMeshInstance::SetOverriddenNormalMap,
    &GFXMeshInstance::SetOverriddenNormalMap};
constexpr ShapeMapSetters kShapeSpecularMap = {
    &GFXMeshInstance::SetOverriddenSpecularMap,
    &GFXMeshInstance::SetOverriddenSpecularMap, &GFXMeshInstance::SetOverriddenSpecularMap,
    &GFXMeshInstance::SetOverriddenSpecularMap, &GFXMeshInstance::SetOverriddenSpecularMap};

// The resource type a script's map kind names (its low 8 bits count); none for another kind.
Resource::Type ShapeMapResourceType(u32 kind) {
    // Higher bits are dropped before the comparison, so a kind of 0x102 is read as 2.
    switch (kind & 0xFF) {
        case GFXMeshInstance::kMapTypeTexture:
            return Resource::kTypeTexture;
        case GFXMeshInstance::kMapTypeTextureClip:
            return Resource::kTypeTextureClip;
        case GFXMeshInstance::kMapTypeRenderMap:
            return Resource::kTypeRenderMap;
        case GFXMeshInstance::kMapTypeMovie:
            return Resource::kTypeMovie;
        case GFXMeshInstance::kMapTypePixelMap:
            return Resource::kTypePixelMap;
        default:
            // LookUpShapeMapSource takes this answer as a refusal, so an unknown kind leaves the
            // map as it was.
            return Resource::kTypeNone;
    }
}

// Gives the subset's map the source through the setter of the kind the resource really is (the
// factory may answer a name with a resource of another type); the instance holds its own
// reference. A null source empties the map.
void SetShapeMapSource(GFXMeshInstance& instance, u32 subset, const ShapeMapSetters& setters, Resource* source) {
    // A null source has no type to ask for, so it is given the texture type and reaches the
    // default branch, where the texture setter receives null.
    switch (source ? source->GetType() : Resource::kTypeTexture) {
        case Resource::kTypeTextureClip:
            (instance.*setters.pClip)(subset, static_cast<GFXTextureClip*>(source));
            break;
        case Resource::kTypeRenderMap:
            (instance.*setters.pRenderMap)(subset, static_cast<GFXRenderMap*>(source));
            break;
        case Resource::kTypeMovie:
            (instance.*setters.pMovie)(subset, static_cast<MOVMovie*>(source));
            break;
        case Resource::kTypePixelMap:
            (instance.*setters.pPixelMap)(subset, static_cast<GFXPixelMap*>(source));
            break;
        // Textures and the null source both end here; casting null gives null, which is what
        // empties the map.
        default:
            (instance.*setters.pTexture)(subset, static_cast<GFXTexture*>(source));
            break;
    }
}

// What a setter's name and kind make of the map: true with null to remove it, true with a
// referenced source to set it, false to change nothing (another kind, or no such resource).
bool LookUpShapeMapSource(StringView name, u32 kind, Resource*& source) {
    // Callers pass an uninitialised pointer, so it is set before the first return. After a true
    // result they can test it to know whether there is a reference to release.
    source = nullptr;
    // The empty name is tested before the kind, so a map can be removed whatever kind the script
    // passes with it.
    if (name.GetCharCount() == 0) return true;
    const Resource::Type type = ShapeMapResourceType(kind);
    if (type == Resource::kTypeNone) return false;
    // A source found here carries a reference that the caller must release once it has been handed
    // to the instance.
    source = AIScriptAPIGetResource(type, name);
    return source != nullptr;
}

// Changes one subset's map. An index out of range, an object without a mesh, an unknown kind or an
// unknown name each leave everything as it was.
void OverrideShapeSubsetMap(Object* object, u32 subset, StringView name, u32 kind, const ShapeMapSetters& setters) {
    GFXMeshInstance* instance = AIScriptAPIShape::GetSubsetMeshInstance(object, subset);
    Resource* source;
    // The instance is tested first for two reasons: no resource is looked up when there is nowhere
    // to put it, so no reference is left over, and source is not read before the lookup has set
    // it.
    if (!instance || !LookUpShapeMapSource(name, kind, source)) return;
    SetShapeMapSource(*instance, subset, setters, source);
    // The lookup's reference is dropped after the setter has run, because until then it may be the
    // one keeping the resource alive.
    if (source) source->Release();
}

// Looks the name up once and gives the same source to all subsets of the mesh, so one release at
// the end balances the one lookup however many subsets there are.
void OverrideShapeMeshMap(Object* object, StringView name, u32 kind, const ShapeMapSetters& setters) {
    const u32 count = AIScriptAPIShape::GetMeshSubsetCount(object);
    Resource* source;
    // A count of 0 covers an object without a mesh and returns before the lookup takes a
    // reference. The code below relies on a count above 0 to use the instance without a test of
    // its own.
    if (count == 0 || !LookUpShapeMapSource(name, kind, source)) return;
    GFXMeshInstance* instance = AIScriptAPIShape::GetMeshInstance(object);
    // A null source runs through the same loop, so an empty name clears the map on all the
    // subsets.
    for (u32 subset = 0; subset < count; ++subset) SetShapeMapSource(*instance, subset, setters, source);
    if (source) source->Release();
}

// Reads what is laid over the material, not the material's own map. The result stays as
// constructed when the subset has no record or its record has no source for this map.
AIScriptAPIShapeMapSource ShapeMapOverride(Object* object, u32 subset, GFXMeshInstance::Map map) {
    const ShapeMapRecord* record = AIScriptAPIShapeRecordOf(object, subset);
    AIScriptAPIShapeMapSource result;
    if (!record || !record->aMapSources[map]) return result;
    result.sName = record->aMapSources[map]->GetName();
    // The kind comes from the record, where it is stored beside the source, and is not worked out
    // again from the resource.
    result.iType = record->aMapTypes[map];
    return result;
}

// A stored offset or scale; the neutral pair without a record.
AIScriptAPIShapeNumbers ShapeUVPair(Object* object, u32 subset, Vector2 ShapeMapRecord::*field, float neutral) {
    // The member pointer says which pair is read, so offsets and scales of both effect maps share
    // this code. Callers pass 0 as neutral for an offset and 1 for a scale, the values that change
    // no coordinate.
    const ShapeMapRecord* record = AIScriptAPIShapeRecordOf(object, subset);
    return record ? AIScriptAPIShapeNumbersOf({(record->*field).x, (record->*field).y})
                  : AIScriptAPIShapeNumbersOf({neutral, neutral});
}

// A stored turn: its centre, and its angle in degrees; (0, 0, 0) without a record.
AIScriptAPIShapeNumbers ShapeUVRotation(Object* object, u32 subset, Vector3 ShapeMapRecord::*field) {
    // The record holds the angle in radians in z, while scripts work in degrees, so z alone is
    // converted and the centre in x and y is passed on as stored.
    const ShapeMapRecord* record = AIScriptAPIShapeRecordOf(object, subset);
    if (!record) return AIScriptAPIShapeNumbersOf({0.0f, 0.0f, 0.0f});
    const Vector3& rotation = record->*field;
    // The factor is 180 divided by pi. A script's 90 degrees is stored as about 1.5708 and comes
    // back as about 90, with possible rounding in the last digits.
    return AIScriptAPIShapeNumbersOf({rotation.x, rotation.y, rotation.z * 57.29578f});
}

// Stores a texture-coordinate change of a subset of the mesh.
template <typename Value>
void SetShapeUV(Object* object, u32 subset, void (GFXMeshInstance::*setter)(u32, const Value&), const Value& value) {
    // Value is deduced from both the setter and the argument, so pairing a Vector2 setter with a
    // Vector3 does not compile. A subset outside the mesh is skipped without a report.
    if (GFXMeshInstance* instance = AIScriptAPIShape::GetSubsetMeshInstance(object, subset))
        (instance->*setter)(subset, value);
}

// Pi divided by 180, the inverse of the factor used in ShapeUVRotation. The two must stay inverse
// to each other, or an angle read back will differ from the one set.
constexpr float kShapeDegreesToRadians = 0.017453292f;
}  // namespace

// The common gate for writes to a single subset, here and in the colour and value overrides. It
// gives null without an instance, without a mesh, or for an index past the end: a mesh of 3
// subsets accepts 0, 1 and 2. Callers then need one null test before they use the index.
GFXMeshInstance* AIScriptAPIShape::GetSubsetMeshInstance(Object* object, u32 subset) {
    GFXMeshInstance* instance = GetMeshInstance(object);
    const GFXMesh* mesh = instance ? instance->GetMesh() : nullptr;
    return mesh && subset < mesh->GetSubsetCount() ? instance : nullptr;
}

// The table passed here is the base map's, since that is the instance's name for this map. An
// empty name takes the override away.
void AIScriptAPIShape::OverrideMeshSubsetMaterialEffectMap0(Object* object, u32 subset, StringView name, u32 kind) {
    OverrideShapeSubsetMap(object, subset, name, kind, kShapeBaseMap);
}
// Goes through the whole-mesh helper, so the name is looked up once and not once per subset.
void AIScriptAPIShape::OverrideMeshMaterialEffectMap0(Object* object, StringView name, u32 kind) {
    OverrideShapeMeshMap(object, name, kind, kShapeBaseMap);
}
// Differs from the effect map 0 row in the setter table alone; the same rules for names, kinds and
// indices hold.
void AIScriptAPIShape::OverrideMeshSubsetMaterialEffectMap1(Object* object, u32 subset, StringView name, u32 kind) {
    OverrideShapeSubsetMap(object, subset, name, kind, kShapeEffectMap);
}
void AIScriptAPIShape::OverrideMeshMaterialEffectMap1(Object* object, StringView name, u32 kind) {
    OverrideShapeMeshMap(object, name, kind, kShapeEffectMap);
}
// The kind is not narrowed for normal maps: the table has a setter for each of the five kinds of
// source.
void AIScriptAPIShape::OverrideMeshSubsetMaterialNormalMap(Object* object, u32 subset, StringView name, u32 kind) {
    OverrideShapeSubsetMap(object, subset, name, kind, kShapeNormalMap);
}
void AIScriptAPIShape::OverrideMeshMaterialNormalMap(Object* object, StringView name, u32 kind) {
    OverrideShapeMeshMap(object, name, kind, kShapeNormalMap);
}
void AIScriptAPIShape::OverrideMeshSubsetMaterialSpecularMap(Object* object, u32 subset, StringView name, u32 kind) {
    OverrideShapeSubsetMap(object, subset, name, kind, kShapeSpecularMap);
}
// As with the other whole-mesh rows, an unknown name changes no subset, because the lookup fails
// before the loop starts.
void AIScriptAPIShape::OverrideMeshMaterialSpecularMap(Object* object, StringView name, u32 kind) {
    OverrideShapeMeshMap(object, name, kind, kShapeSpecularMap);
}

// Keeps both the name and the kind, which AIScriptAPIPushResult hands to the script as separate
// results. The other three override getters keep the name alone.
AIScriptAPIShapeMapSource AIScriptAPIShape::GetMeshSubsetMaterialEffectMap0Override(Object* object, u32 subset) {
    return ShapeMapOverride(object, subset, GFXMeshInstance::kMapBase);
}
// The kind is dropped, so a script can't learn from this call whether the source is a texture, a
// clip or a movie.
String AIScriptAPIShape::GetMeshSubsetMaterialEffectMap1Override(Object* object, u32 subset) {
    return ShapeMapOverride(object, subset, GFXMeshInstance::kMapEffect).sName;
}
String AIScriptAPIShape::GetMeshSubsetMaterialNormalMapOverride(Object* object, u32 subset) {
    return ShapeMapOverride(object, subset, GFXMeshInstance::kMapNormal).sName;
}
String AIScriptAPIShape::GetMeshSubsetMaterialSpecularMapOverride(Object* object, u32 subset) {
    return ShapeMapOverride(object, subset, GFXMeshInstance::kMapSpecular).sName;
}

// The pair replaces the stored offset; it is not added to the offset set by an earlier call.
void AIScriptAPIShape::SetMeshSubsetMaterialEffectMap0AdditionalUVOffset(Object* object, u32 subset, float u,
                                                                         float v) {
    SetShapeUV(object, subset, &GFXMeshInstance::SetAdditionalBaseMapUVOffset, Vector2(u, v));
}
// Values are passed on unchecked, so 0 and negative scales reach the instance as given.
void AIScriptAPIShape::SetMeshSubsetMaterialEffectMap0AdditionalUVScale(Object* object, u32 subset, float u,
                                                                        float v) {
    SetShapeUV(object, subset, &GFXMeshInstance::SetAdditionalBaseMapUVScale, Vector2(u, v));
}
// Takes the angle in degrees and stores it in radians as the third component, after the centre. An
// angle of 180 is stored as about 3.14159.
void AIScriptAPIShape::SetMeshSubsetMaterialEffectMap0AdditionalUVRotation(Object* object, u32 subset, float centerU,
                                                                           float centerV, float angle) {
    SetShapeUV(object, subset, &GFXMeshInstance::SetAdditionalBaseMapUVRotation,
               Vector3(centerU, centerV, angle * kShapeDegreesToRadians));
}
void AIScriptAPIShape::SetMeshSubsetMaterialEffectMap1AdditionalUVOffset(Object* object, u32 subset, float u,
                                                                         float v) {
    SetShapeUV(object, subset, &GFXMeshInstance::SetAdditionalEffectMapUVOffset, Vector2(u, v));
}
void AIScriptAPIShape::SetMeshSubsetMaterialEffectMap1AdditionalUVScale(Object* object, u32 subset, float u,
                                                                        float v) {
    SetShapeUV(object, subset, &GFXMeshInstance::SetAdditionalEffectMapUVScale, Vector2(u, v));
}
// The same degrees-to-radians step as for effect map 0, so that ShapeUVRotation can read either
// map's turn back.
void AIScriptAPIShape::SetMeshSubsetMaterialEffectMap1AdditionalUVRotation(Object* object, u32 subset, float centerU,
                                                                           float centerV, float angle) {
    SetShapeUV(object, subset, &GFXMeshInstance::SetAdditionalEffectMapUVRotation,
               Vector3(centerU, centerV, angle * kShapeDegreesToRadians));
}

// Without a record the answer is (0, 0), the same as for a stored offset of zero, so a script
// can't tell the two apart.
AIScriptAPIShapeNumbers AIScriptAPIShape::GetMeshSubsetMaterialEffectMap0AdditionalUVOffset(Object* object,
                                                                                           u32 subset) {
    return ShapeUVPair(object, subset, &ShapeMapRecord::vBaseMapUVOffset, 0.0f);
}
// The neutral scale is 1, since a scale of 0 would collapse the coordinates to a single point.
AIScriptAPIShapeNumbers AIScriptAPIShape::GetMeshSubsetMaterialEffectMap0AdditionalUVScale(Object* object,
                                                                                          u32 subset) {
    return ShapeUVPair(object, subset, &ShapeMapRecord::vBaseMapUVScale, 1.0f);
}
AIScriptAPIShapeNumbers AIScriptAPIShape::GetMeshSubsetMaterialEffectMap0AdditionalUVRotation(Object* object,
                                                                                             u32 subset) {
    return ShapeUVRotation(object, subset, &ShapeMapRecord::vBaseMapUVRotation);
}
AIScriptAPIShapeNumbers AIScriptAPIShape::GetMeshSubsetMaterialEffectMap1AdditionalUVOffset(Object* object,
                                                                                           u32 subset) {
    return ShapeUVPair(object, subset, &ShapeMapRecord::vEffectMapUVOffset, 0.0f);
}
AIScriptAPIShapeNumbers AIScriptAPIShape::GetMeshSubsetMaterialEffectMap1AdditionalUVScale(Object* object,
                                                                                          u32 subset) {
    return ShapeUVPair(object, subset, &ShapeMapRecord::vEffectMapUVScale, 1.0f);
}
AIScriptAPIShapeNumbers AIScriptAPIShape::GetMeshSubsetMaterialEffectMap1AdditionalUVRotation(Object* object,
                                                                                             u32 subset) {
    return ShapeUVRotation(object, subset, &ShapeMapRecord::vEffectMapUVRotation);
}

// Finds the movie that all the playback rows below act on. The pointer is lent: no reference is
// added here, and the callers release none.
MOVMovie* AIScriptAPIShape::GetMeshSubsetEffectMap0Movie(Object* object, u32 subset) {
    const GFXMeshInstance* instance = GetMeshInstance(object);
    const GFXMaterial* material = instance ? instance->GetMaterialAt(subset) : nullptr;
    // Without a material the answer is null even if the subset has an override record.
    if (!material) return nullptr;
    const ShapeMapRecord* record = instance->GetOverriddenParams(subset);
    // An override that is a movie wins over the material's own. The cast rests on the recorded
    // kind, so kind and source must be stored together.
    if (record && record->aMapTypes[GFXMeshInstance::kMapBase] == GFXMeshInstance::kMapTypeMovie)
        return static_cast<MOVMovie*>(record->aMapSources[GFXMeshInstance::kMapBase]);
    // The material's flag is tested before its slot is read, which ends the search early for
    // materials that announce no movie.
    if (!(material->GetMainFlags() & GFXMaterial::kFlagEffectMap0Movie)) return nullptr;
    Resource* source = material->GetMapSource(GFXMaterial::kSlotEffectMap0);
    // The flag alone doesn't prove what the slot holds, so the resource's own type is tested
    // before the cast.
    return source && source->GetType() == Resource::kTypeMovie ? static_cast<MOVMovie*>(source) : nullptr;
}

// Does nothing when the subset shows no movie. A movie found in the material is the material's own
// object, so playing, pausing or stopping it affects whatever else shows that movie.
void AIScriptAPIShape::PlayMeshSubsetMaterialEffectMap0Movie(Object* object, u32 subset) {
    if (MOVMovie* movie = GetMeshSubsetEffectMap0Movie(object, subset)) movie->Play();
}
void AIScriptAPIShape::PauseMeshSubsetMaterialEffectMap0Movie(Object* object, u32 subset) {
    if (MOVMovie* movie = GetMeshSubsetEffectMap0Movie(object, subset)) movie->Pause();
}
void AIScriptAPIShape::StopMeshSubsetMaterialEffectMap0Movie(Object* object, u32 subset) {
    if (MOVMovie* movie = GetMeshSubsetEffectMap0Movie(object, subset)) movie->Stop();
}
// An answer of -1 means that there is no movie, which keeps that case apart from a movie whose
// progress is 0.
float AIScriptAPIShape::GetMeshSubsetMaterialEffectMap0MovieBufferingProgress(Object* object, u32 subset) {
    MOVMovie* movie = GetMeshSubsetEffectMap0Movie(object, subset);
    return movie ? movie->GetBufferringProgress() : -1.0f;
}
float AIScriptAPIShape::GetMeshSubsetMaterialEffectMap0MoviePlaybackProgress(Object* object, u32 subset) {
    MOVMovie* movie = GetMeshSubsetEffectMap0Movie(object, subset);
    return movie ? movie->GetPlaybackProgress() : -1.0f;
}
// The cursor is in seconds, unlike the two progress calls above, and shares their -1 for no movie.
float AIScriptAPIShape::GetMeshSubsetMaterialEffectMap0MoviePlaybackCursor(Object* object, u32 subset) {
    const MOVMovie* movie = GetMeshSubsetEffectMap0Movie(object, subset);
    return movie ? movie->GetPlaybackCursorInSeconds() : -1.0f;
}
// One call both sets and removes the colour key, with the sign of the tolerance as the switch.
void AIScriptAPIShape::SetMeshSubsetMaterialEffectMap0MovieTransparentColor(Object* object, u32 subset, float red,
                                                                            float green, float blue,
                                                                            float tolerance) {
    MOVMovie* movie = GetMeshSubsetEffectMap0Movie(object, subset);
    if (!movie) return;
    // A tolerance of 0 still enables the key, and -1 disables it. NaN fails the comparison and so
    // disables it too. When enabled, the tolerance travels in the colour's fourth byte.
    if (tolerance >= 0.0f)
        movie->EnableTransparentColorKey(
            GFXColor(UnitColorByte(red), UnitColorByte(green), UnitColorByte(blue), UnitColorByte(tolerance)));
    else
        movie->DisableTransparentColorKey();
}

}  // namespace EngineCore
}  // namespace Velmora
