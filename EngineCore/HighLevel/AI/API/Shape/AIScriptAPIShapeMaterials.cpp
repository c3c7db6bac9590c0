// The "shape" package's subset and material rows: the subset count, the material of one subset
// or of all, the exact comparison of a subset's material name, and where a material's maps come
// from.
#include <lua.hpp>

#include <cstring>

#include "EngineCore/HighLevel/AI/API/AIScriptAPIFrame.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPIResourceName.h"
#include "EngineCore/HighLevel/AI/API/Shape/AIScriptAPIShape.h"
#include "EngineCore/HighLevel/Graphics/Materials/GFXMaterial.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMesh.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshInstance.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"

namespace Velmora {
namespace EngineCore {

namespace {
// A map source a material flag announces, tested in the order of a slot's list.
struct ShapeMapSourceFlag {
    // Selects the flag word that iFlag is tested against: the material's extra flags when true,
    // its main flags when false. The same bit can mean different things in the two words, so a
    // wrong value here tests an unrelated flag.
    bool bExtra;
    u32 iFlag;
    // The kind reported to the script, in the same numbering that the override rows accept.
    u32 iType;
};

// Order matters, because the first match ends the search. A material with both the render map and
// the movie flag set is reported as a render map.
constexpr ShapeMapSourceFlag kShapeEffectMap0Sources[] = {
    {false, GFXMaterial::kFlagEffectMap0RenderMap, GFXMeshInstance::kMapTypeRenderMap},
    {true, GFXMaterial::kExtraEffectMap0PixelMap, GFXMeshInstance::kMapTypePixelMap},
    {false, GFXMaterial::kFlagEffectMap0TextureClip, GFXMeshInstance::kMapTypeTextureClip},
    {false, GFXMaterial::kFlagEffectMap0Movie, GFXMeshInstance::kMapTypeMovie}};
// Same order of kinds as for effect map 0, but here the movie flag lives in the extra word.
constexpr ShapeMapSourceFlag kShapeEffectMap1Sources[] = {
    {false, GFXMaterial::kFlagEffectMap1RenderMap, GFXMeshInstance::kMapTypeRenderMap},
    {true, GFXMaterial::kExtraEffectMap1PixelMap, GFXMeshInstance::kMapTypePixelMap},
    {false, GFXMaterial::kFlagEffectMap1TextureClip, GFXMeshInstance::kMapTypeTextureClip},
    {true, GFXMaterial::kExtraEffectMap1Movie, GFXMeshInstance::kMapTypeMovie}};
// A normal map that is not flagged as a clip falls through to the plain texture.
constexpr ShapeMapSourceFlag kShapeNormalMapSources[] = {
    {false, GFXMaterial::kFlagNormalMapTextureClip, GFXMeshInstance::kMapTypeTextureClip}};
constexpr ShapeMapSourceFlag kShapeSpecularMapSources[] = {
    {false, GFXMaterial::kFlagSpecularMapTextureClip, GFXMeshInstance::kMapTypeTextureClip}};

// The kind is filled in only together with a name, so a missing source leaves the result as
// constructed even when a flag announced its kind.
AIScriptAPIShapeMapSource NamedMapSource(const Resource* source, u32 type) {
    AIScriptAPIShapeMapSource result;
    if (!source) return result;
    result.sName = source->GetName();
    result.iType = type;
    return result;
}

// The source of the slot of the subset's material: the first flagged kind, or the texture shown.
template <u32 Count, typename TextureOf>
AIScriptAPIShapeMapSource MaterialMapSource(Object* object, u32 subset, GFXMaterial::Slot slot,
                                            const ShapeMapSourceFlag (&sources)[Count], TextureOf textureOf) {
    const GFXMeshInstance* instance = AIScriptAPIShape::GetMeshInstance(object);
    const GFXMaterial* material = instance ? instance->GetMaterialAt(subset) : nullptr;
    if (!material) return {};
    // Count is deduced from the array, so the lists of four entries and of one entry share this
    // loop without a separate length.
    for (const ShapeMapSourceFlag& source : sources) {
        const u32 flags = source.bExtra ? material->GetExtraFlags() : material->GetMainFlags();
        // A raised flag settles the answer: if its slot turns out to be empty, the result is empty
        // and the texture is not tried.
        if (flags & source.iFlag) return NamedMapSource(material->GetMapSource(slot), source.iType);
    }
    // An effect map 0 fed from the framebuffer has no resource to name, so the answer is empty.
    // The test follows the loop, which lets the listed kinds win over it.
    if (slot == GFXMaterial::kSlotEffectMap0 && (material->GetExtraFlags() & GFXMaterial::kExtraEffectMap0Framebuffer))
        return {};
    return NamedMapSource(textureOf(*material), GFXMeshInstance::kMapTypeTexture);
}

// The material a script names for the instance's entries: true with null for an empty name,
// true with a referenced material, false when the name names none.
bool LookUpShapeMaterial(StringView name, GFXMaterial*& material) {
    // Cleared first because callers pass an uninitialised pointer and later test it to decide on
    // the release.
    material = nullptr;
    if (name.GetCharCount() == 0) return true;
    material = static_cast<GFXMaterial*>(AIScriptAPIGetResource(Resource::kTypeMaterial, name));
    return material != nullptr;
}
}  // namespace

// Pushes the name before the kind and returns how many values went on the Lua stack. The script
// receives them in that order, so swapping the two pushes would change what scripts read.
int AIScriptAPIPushResult(lua_State* state, const AIScriptAPIShapeMapSource& value) {
    PushStringResult(state, value.sName);
    return 1 + PushCountResult(state, value.iType);
}

// Answering 0 for an object without a mesh lets callers use the count as their only test: no index
// is below it and no loop runs.
u32 AIScriptAPIShape::GetMeshSubsetCount(Object* object) {
    const GFXMesh* mesh = GetMeshOf(object);
    return mesh ? mesh->GetSubsetCount() : 0;
}

void AIScriptAPIShape::SetMeshSubsetMaterial(Object* object, u32 subset, StringView name) {
    // With a count of 0 this rejects any index, so it also guards the unchecked use of the
    // instance below.
    if (subset >= GetMeshSubsetCount(object)) return;
    GFXMaterial* material;
    // An unknown name leaves the subset's material in place; an empty one goes on with null and
    // clears the entry.
    if (!LookUpShapeMaterial(name, material)) return;
    GetMeshInstance(object)->SetMaterial(subset, material);
    // Balances the reference taken by the lookup; for an empty name there is none to give back.
    if (material) material->Release();
}

// An empty string is the answer for a missing instance or material.
String AIScriptAPIShape::GetMeshSubsetMaterialName(Object* object, u32 subset) {
    const GFXMeshInstance* instance = GetMeshInstance(object);
    const GFXMaterial* material = instance ? instance->GetMaterialAt(subset) : nullptr;
    return material ? material->GetName() : String();
}

void AIScriptAPIShape::SetMeshMaterial(Object* object, StringView name) {
    const u32 count = GetMeshSubsetCount(object);
    GFXMaterial* material;
    // The count is tested first, so no material is looked up, and no reference taken, when there
    // is no subset to receive it.
    if (count == 0 || !LookUpShapeMaterial(name, material)) return;
    GFXMeshInstance* instance = GetMeshInstance(object);
    // All subsets share the one material found above, which is why a single release follows the
    // loop.
    for (u32 subset = 0; subset < count; ++subset) instance->SetMaterial(subset, material);
    if (material) material->Release();
}

// Case counts, so "Wood" does not match "wood", and a matching prefix is not enough.
bool AIScriptAPIShape::CompareMeshSubsetMaterial(Object* object, u32 subset, StringView name) {
    const GFXMeshInstance* instance = GetMeshInstance(object);
    const GFXMaterial* material = instance ? instance->GetMaterialAt(subset) : nullptr;
    if (!material) return false;
    const String& own = material->GetName();
    // Lengths are compared first, so memcmp runs over equal lengths and doesn't read past the
    // shorter text.
    return own.GetCharCount() == name.GetCharCount() &&
           std::memcmp(own.GetText(), name.GetText(), name.GetCharCount()) == 0;
}

// The lambda hides that the effect map getters take an argument and the normal and specular ones
// don't, so MaterialMapSource can call them all alike.
AIScriptAPIShapeMapSource AIScriptAPIShape::GetMeshSubsetMaterialEffectMap0(Object* object, u32 subset) {
    return MaterialMapSource(object, subset, GFXMaterial::kSlotEffectMap0, kShapeEffectMap0Sources,
                             [](const GFXMaterial& material) { return material.GetEffectMap0Texture(0.0f); });
}

AIScriptAPIShapeMapSource AIScriptAPIShape::GetMeshSubsetMaterialEffectMap1(Object* object, u32 subset) {
    return MaterialMapSource(object, subset, GFXMaterial::kSlotEffectMap1, kShapeEffectMap1Sources,
                             [](const GFXMaterial& material) { return material.GetEffectMap1Texture(0.0f); });
}

AIScriptAPIShapeMapSource AIScriptAPIShape::GetMeshSubsetMaterialNormalMap(Object* object, u32 subset) {
    return MaterialMapSource(object, subset, GFXMaterial::kSlotNormalMap, kShapeNormalMapSources,
                             [](const GFXMaterial& material) { return material.GetNormalMapTexture(); });
}

AIScriptAPIShapeMapSource AIScriptAPIShape::GetMeshSubsetMaterialSpecularMap(Object* object, u32 subset) {
    return MaterialMapSource(object, subset, GFXMaterial::kSlotSpecularMap, kShapeSpecularMapSources,
                             [](const GFXMaterial& material) { return material.GetSpecularMapTexture(); });
}

}  // namespace EngineCore
}  // namespace Velmora
