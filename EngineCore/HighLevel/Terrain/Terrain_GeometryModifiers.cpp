// Terrain geometry modifiers: their defaults, the list, the setters and the affected chunks.
#include <cfloat>

#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/Kernel/Resource.h"

namespace Velmora {
namespace EngineCore {

// The resource slots start null, which lets the setter and the destructor test a slot before
// releasing it.
Terrain::GeometryModifier::GeometryModifier()
    : iFlags(0),
      iType(0),
      iOperatorType(0),
      fAmount(1.0f),
      fSoftness(0.5f),
      fHeightMin(FLT_MIN),
      fHeightMax(FLT_MAX),
      fDotMin(FLT_MIN),
      fDotMax(FLT_MAX),
      aParameters{},
      aResources{} {}

// Each filled slot holds its own reference, so a resource set in two slots is released twice.
Terrain::GeometryModifier::~GeometryModifier() {
    for (Resource*& resource : aResources) {
        if (resource) resource->Release();
        resource = nullptr;
    }
}

bool Terrain::AddGeometryModifier(u32& index) { return AddRecord(aGeometryModifiers, index); }

void Terrain::RemoveGeometryModifierAt(u32 index) {
    if (index < aGeometryModifiers.GetCount()) aGeometryModifiers.RemoveAt(index);
}

// Removes from the end, so the index passed is valid until the list is empty.
void Terrain::RemoveAllGeometryModifiers() {
    while (!aGeometryModifiers.IsEmpty()) RemoveGeometryModifierAt(aGeometryModifiers.GetCount() - 1);
}

// This and the setters below name the field by a member pointer and pass the value on without
// checking its range.
void Terrain::SetGeometryModifierTypeAt(u32 index, u8 type) {
    SetField(FindGeometryModifier(index), &GeometryModifier::iType, type);
}
void Terrain::SetGeometryModifierOperatorTypeAt(u32 index, u8 type) {
    SetField(FindGeometryModifier(index), &GeometryModifier::iOperatorType, type);
}
void Terrain::SetGeometryModifierAmountAt(u32 index, float value) {
    SetField(FindGeometryModifier(index), &GeometryModifier::fAmount, value);
}
void Terrain::SetGeometryModifierSoftnessAt(u32 index, float value) {
    SetField(FindGeometryModifier(index), &GeometryModifier::fSoftness, value);
}
void Terrain::SetGeometryModifierHeightMinAt(u32 index, float value) {
    SetField(FindGeometryModifier(index), &GeometryModifier::fHeightMin, value);
}
void Terrain::SetGeometryModifierHeightMaxAt(u32 index, float value) {
    SetField(FindGeometryModifier(index), &GeometryModifier::fHeightMax, value);
}
void Terrain::SetGeometryModifierDotMinAt(u32 index, float value) {
    SetField(FindGeometryModifier(index), &GeometryModifier::fDotMin, value);
}
void Terrain::SetGeometryModifierDotMaxAt(u32 index, float value) {
    SetField(FindGeometryModifier(index), &GeometryModifier::fDotMax, value);
}

// An unknown modifier or a parameter number of kParameterCount or more is ignored.
void Terrain::SetGeometryModifierParameterAt(u32 index, u8 parameter, float value) {
    GeometryModifier* modifier = FindGeometryModifier(index);
    if (modifier && parameter < GeometryModifier::kParameterCount) modifier->aParameters[parameter] = value;
}

// Setting the same resource again must return early: releasing first could drop the last reference
// and destroy the object about to be stored. Null empties the slot, giving back the reference it
// held.
void Terrain::SetGeometryModifierResourceAt(u32 index, u8 slot, Resource* resource) {
    GeometryModifier* modifier = FindGeometryModifier(index);
    if (!modifier || slot >= GeometryModifier::kResourceCount || modifier->aResources[slot] == resource) return;
    if (modifier->aResources[slot]) modifier->aResources[slot]->Release();
    modifier->aResources[slot] = resource;
    if (resource) resource->AddRef();
}

// False when the modifier doesn't exist or the coverage doesn't take the chunk. The chunk index is
// not compared with the terrain's chunk list here.
bool Terrain::AddGeometryModifierAffectedChunkAt(u32 index, u32 chunk) {
    GeometryModifier* modifier = FindGeometryModifier(index);
    return modifier && modifier->oAffectedChunks.AddChunk(chunk);
}

// Changes just the modifier's own coverage; the chunk itself is not touched or marked as modified.
// The same holds for removing them all.
void Terrain::RemoveGeometryModifierAffectedChunkAt(u32 index, u32 chunk) {
    if (GeometryModifier* modifier = FindGeometryModifier(index)) modifier->oAffectedChunks.RemoveChunk(chunk);
}

void Terrain::RemoveGeometryModifierAllAffectedChunksAt(u32 index) {
    if (GeometryModifier* modifier = FindGeometryModifier(index)) modifier->oAffectedChunks.RemoveAllChunks();
}

}  // namespace EngineCore
}  // namespace Velmora
