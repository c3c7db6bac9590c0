// Terrain section of the scene file: the terrain data read from any version (chunks, material
// colours, vegetation layers, chunk tree and flags; modifiers, material layers and roads passed
// over), written as the newest version, and the copy of a whole terrain.
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/Kernel/Resource.h"
#include "EngineCore/LowLevel/Core/Files/File.h"
#include "EngineCore/LowLevel/Core/Files/RecordReader.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Versions from which the section holds each field.
constexpr u8 kChunkHeaderVersion = 11;
// From here on the tree is read from the section; older data has it built from the loaded chunks.
constexpr u8 kChunkTreeRecordVersion = 12;
constexpr u8 kFlagsWordVersion = 17;
// This is a last version, not a first one: data up to and including it gets kFlagLegacyTen forced
// on.
constexpr u8 kLegacyFlagsLastVersion = 21;
constexpr u8 kChunkSizeVersion = 31;
constexpr u8 kRoadSectionVersion = 32;
constexpr u8 kAlbedoMapSizeVersion = 34;
constexpr u8 kNormalAndLightMapSizeVersion = 38;
constexpr u8 kAmbientColorsVersion = 4;
constexpr u8 kEmissiveColorVersion = 26;
// The smallest chunk record (flags, position, box) and vegetation layer record: a count asking
// for more records than the section's bytes can hold stops where the bytes end.
constexpr u32 kMinChunkRecordBytes = 4 + 12 + 24;
// That is 26 bytes, against 40 for a chunk. With 100 bytes left and a count of 65535, the loop
// over layers ends once fewer than 26 bytes remain.
constexpr u32 kMinVegetationLayerRecordBytes = 1 + 1 + 4 + 8 + 12;

// Reads a value the section holds; the field keeps its value when the data runs out.
template <typename T>
void ReadField(RecordReader& reader, T& field) {
    // Reading goes into a copy, so whatever a failed read leaves behind never reaches the field.
    T value = field;
    if (reader.Read(value)) field = value;
}

// Opens the section at the cursor when its size field lies inside the data.
bool BeginTerrainSection(File& file) { return RecordReader(file).BeginSection(); }

// An empty slot is a single zero byte with no name after it; otherwise the type byte comes first
// and the name follows.
void WriteModifierResource(File& file, const Resource* resource) {
    if (!resource) {
        file << u8(0);
        return;
    }
    file << u8(resource->GetType()) << resource->GetName();
}
}  // namespace

// Reads the sections in the order Save writes them, which has to stay the same on both sides.
// Results of the single sections are not checked, and the method returns true in any case. If the
// version byte can't be read it stays 0 and the data is taken as the oldest form.
bool Terrain::Load(File& file) {
    u8 version = 0;
    {
        RecordReader reader(file);
        reader.Read(version);
    }
    LoadChunks(file, version);
    LoadGeometryModifiers(file, version);
    LoadTerrainMaterialLayers(file, version);
    // Has to come after the chunks, since each layer enters itself in the tables of the chunks it
    // covers.
    LoadTerrainVegetationLayers(file, version);
    if (version >= kRoadSectionVersion) LoadTerrainRoadLayers(file, version);
    // Replaces the box and grid read from the chunk header with those of the chunks actually
    // loaded, and does so before a tree is built from them.
    ComputeBoundingBox();
    if (version < kChunkTreeRecordVersion)
        oChunkTree.Build(this);
    else
        LoadChunkTree(file, version);
    {
        RecordReader reader(file);
        if (version >= kFlagsWordVersion) reader.Read(iFlags);
    }
    // The order of these two steps matters, as the second copies the bit the first may set.
    // Version 20 ends with both flags on, version 30 has kFlagLegacyHundred follow the stored
    // kFlagLegacyTen, and from version 39 both stay as stored.
    if (version <= kLegacyFlagsLastVersion) iFlags |= kFlagLegacyTen;
    if (version < kNormalAndLightMapSizeVersion + 1)
        iFlags = (iFlags & ~kFlagLegacyHundred) | ((iFlags & kFlagLegacyTen) ? kFlagLegacyHundred : 0);
    Log::MessageF(Log::kCategoryLoadSave, "Terrain loaded (%d chunks, %d nodes, %d levels)", int(aChunks.GetCount()),
                  int(oChunkTree.GetNodeCount()), int(oChunkTree.GetDepth()));
    return true;
}

// Headers before version 11 hold just the chunk count; later ones add the box, the grid and, step
// by step, the sizes. A size the version lacks keeps the value the terrain already has. The fields
// must be read in the order SaveChunks writes them.
bool Terrain::LoadChunks(File& file, u8 version) {
    if (!BeginTerrainSection(file)) return false;
    RecordReader reader(file);
    // Starting from 0 means a count that can't be read adds no chunks.
    u16 count = 0;
    if (version >= kChunkHeaderVersion) {
        ReadField(reader, oBoundingBox.min);
        ReadField(reader, oBoundingBox.max);
        reader.Read(count);
        ReadField(reader, iGridWidth);
        ReadField(reader, iGridDepth);
        if (version >= kChunkSizeVersion) ReadField(reader, iChunkSize);
        if (version >= kAlbedoMapSizeVersion) ReadField(reader, iChunkAlbedoMapSize);
        if (version >= kNormalAndLightMapSizeVersion) {
            ReadField(reader, iChunkNormalMapSize);
            ReadField(reader, iChunkLightMapSize);
        }
    } else {
        reader.Read(count);
    }
    for (u32 i = 0; i < count && reader.CanRead(kMinChunkRecordBytes); ++i) {
        u32 index = kInvalidIndex;
        if (!AddChunk(index)) break;
        aChunks[index].Load(file, version);
    }
    // The old header carries no box or grid, so they are derived from the chunks.
    if (version < kChunkHeaderVersion) ComputeBoundingBox();
    return file.EndReadSection();
}

// Opening and closing the section moves the cursor past its content, so the next section is found
// whatever this one holds.
bool Terrain::LoadGeometryModifiers(File& file, u8) {
    if (!BeginTerrainSection(file)) return false;
    return file.EndReadSection();
}

// The emissive colour came in a later version than the other three but stands first in the record,
// so versions 4 to 25 start at the ambient colour. The layers behind the colours are passed over
// by closing the section.
bool Terrain::LoadTerrainMaterialLayers(File& file, u8 version) {
    if (!BeginTerrainSection(file)) return false;
    RecordReader reader(file);
    if (version >= kEmissiveColorVersion) ReadField(reader, oMaterialEmissive.iRGBA);
    if (version >= kAmbientColorsVersion) {
        ReadField(reader, oMaterialAmbient.iRGBA);
        ReadField(reader, oMaterialDiffuse.iRGBA);
        ReadField(reader, oMaterialSpecular.iRGBA);
    }
    return file.EndReadSection();
}

// Links layers and chunks both ways: a layer's coverage lists its chunks, and each of those chunks
// gets a table entry keyed by the layer's index. If layer 2 covers chunks 5 and 900 of a terrain
// with 64, chunk 5 gets the key 2 and 900 is skipped.
bool Terrain::LoadTerrainVegetationLayers(File& file, u8 version) {
    if (!BeginTerrainSection(file)) return false;
    RecordReader reader(file);
    u16 count = 0;
    reader.Read(count);
    for (u32 k = 0; k < count && reader.CanRead(kMinVegetationLayerRecordBytes); ++k) {
        u32 index = kInvalidIndex;
        if (!AddVegetationLayer(index)) break;
        TerrainVegetationLayer& layer = aVegetationLayers[index];
        if (!layer.Load(file, version)) continue;
        for (const u32 chunk : layer.oCoverage.GetChunks()) {
            if (chunk >= aChunks.GetCount()) continue;
            TerrainChunk::VegetationTable& table = aChunks[chunk].GetVegetationInfos();
            u32 at;
            // The search keeps an entry that is already there, so a chunk has no second one for
            // the same layer.
            if (!table.SearchIndex(index, at)) table.AddEmpty(index);
        }
    }
    return file.EndReadSection();
}

bool Terrain::LoadTerrainRoadLayers(File& file, u8) {
    if (!BeginTerrainSection(file)) return false;
    return file.EndReadSection();
}

bool Terrain::LoadChunkTree(File& file, u8 version) {
    if (!BeginTerrainSection(file)) return false;
    oChunkTree.Load(file, version, this);
    return file.EndReadSection();
}

// The version byte stands before the sections and the flags word after them, both outside any
// section. Load depends on this layout.
bool Terrain::Save(File& file) {
    file << kSectionVersion;
    SaveChunks(file);
    SaveGeometryModifiers(file);
    SaveTerrainMaterialLayers(file);
    SaveTerrainVegetationLayers(file);
    SaveTerrainRoadLayers(file);
    SaveChunkTree(file);
    file << iFlags;
    return true;
}

// Saving also changes the live terrain: the box and grid are recomputed, shared border vertices
// are made equal and the maps' flags are set. The first two come before the writing so that the
// header and the chunk records hold the settled values.
bool Terrain::SaveChunks(File& file) {
    if (!file.BeginWriteSection()) return false;
    ComputeBoundingBox();
    UnifyChunksBorders();
    file << oBoundingBox.min << oBoundingBox.max << u16(aChunks.GetCount()) << iGridWidth << iGridDepth << iChunkSize
         << iChunkAlbedoMapSize << iChunkNormalMapSize << iChunkLightMapSize;
    for (TerrainChunk& chunk : aChunks) {
        TerrainGeometryMap& map = chunk.GetGeometryMap();
        // The terrain's flag overrides the bit in each map, on or off, before the chunk is
        // written; the other map flags are kept.
        const u8 omitted = TerrainGeometryMap::kFlagInteriorNormalsOmitted;
        map.SetFlags((iFlags & kFlagOmitInteriorNormals) ? u8(map.GetFlags() | omitted)
                                                         : u8(map.GetFlags() & ~omitted));
        chunk.Save(file);
    }
    return file.EndWriteSection();
}

bool Terrain::SaveGeometryModifiers(File& file) {
    if (!file.BeginWriteSection()) return false;
    file << u16(aGeometryModifiers.GetCount());
    for (GeometryModifier& modifier : aGeometryModifiers) {
        file << modifier.iType << modifier.iOperatorType << modifier.iFlags << modifier.fAmount << modifier.fSoftness
             << modifier.fHeightMin << modifier.fHeightMax << modifier.fDotMin << modifier.fDotMax;
        // Parameters and resources are written without a count, so kParameterCount and
        // kResourceCount are part of the format.
        for (const float parameter : modifier.aParameters) file << parameter;
        for (const Resource* resource : modifier.aResources) WriteModifierResource(file, resource);
        modifier.oAffectedChunks.Save(file);
    }
    return file.EndWriteSection();
}

bool Terrain::SaveTerrainMaterialLayers(File& file) {
    if (!file.BeginWriteSection()) return false;
    file << oMaterialEmissive << oMaterialAmbient << oMaterialDiffuse << oMaterialSpecular
         << u16(aMaterialLayers.GetCount());
    for (TerrainMaterialLayer& layer : aMaterialLayers) layer.Save(file);
    return file.EndWriteSection();
}

bool Terrain::SaveTerrainVegetationLayers(File& file) {
    if (!file.BeginWriteSection()) return false;
    file << u16(aVegetationLayers.GetCount());
    for (TerrainVegetationLayer& layer : aVegetationLayers) layer.Save(file);
    return file.EndWriteSection();
}

bool Terrain::SaveTerrainRoadLayers(File& file) {
    if (!file.BeginWriteSection()) return false;
    file << u16(aRoadLayers.GetCount());
    for (TerrainRoadLayer& layer : aRoadLayers) layer.Save(file);
    return file.EndWriteSection();
}

bool Terrain::SaveChunkTree(File& file) {
    if (!file.BeginWriteSection()) return false;
    oChunkTree.Save(file);
    return file.EndWriteSection();
}

// A null source or the terrain itself changes nothing and still gives true; without the second
// test, removing the chunks would empty the source. When a record can't be added, that list ends
// early and the copy goes on with the next one.
bool Terrain::Copy(const Terrain* source) {
    if (!source || source == this) return true;
    RemoveAllChunks();
    oBoundingBox = source->oBoundingBox;
    iGridWidth = source->iGridWidth;
    iGridDepth = source->iGridDepth;
    iChunkSize = source->iChunkSize;
    iChunkAlbedoMapSize = source->iChunkAlbedoMapSize;
    iChunkNormalMapSize = source->iChunkNormalMapSize;
    iChunkLightMapSize = source->iChunkLightMapSize;
    iFlags = source->iFlags;

    RemoveAllGeometryModifiers();
    for (const GeometryModifier& from : source->aGeometryModifiers) {
        u32 index = kInvalidIndex;
        if (!AddGeometryModifier(index)) break;
        GeometryModifier& to = aGeometryModifiers[index];
        to.iFlags = from.iFlags;
        to.iType = from.iType;
        to.iOperatorType = from.iOperatorType;
        to.fAmount = from.fAmount;
        to.fSoftness = from.fSoftness;
        to.fHeightMin = from.fHeightMin;
        to.fHeightMax = from.fHeightMax;
        to.fDotMin = from.fDotMin;
        to.fDotMax = from.fDotMax;
        for (u32 p = 0; p < GeometryModifier::kParameterCount; ++p) to.aParameters[p] = from.aParameters[p];
        // Going through the setter takes a reference for this terrain's record. A plain assignment
        // would leave the destructor releasing one that was never taken.
        for (u8 slot = 0; slot < GeometryModifier::kResourceCount; ++slot)
            SetGeometryModifierResourceAt(index, slot, from.aResources[slot]);
        to.oAffectedChunks.Copy(from.oAffectedChunks);
    }

    RemoveAllMaterialLayers();
    oMaterialEmissive = source->oMaterialEmissive;
    oMaterialAmbient = source->oMaterialAmbient;
    oMaterialDiffuse = source->oMaterialDiffuse;
    oMaterialSpecular = source->oMaterialSpecular;
    for (const TerrainMaterialLayer& from : source->aMaterialLayers) {
        u32 index = kInvalidIndex;
        if (!AddMaterialLayer(index)) break;
        aMaterialLayers[index].Copy(from);
    }
    RemoveAllVegetationLayers();
    for (const TerrainVegetationLayer& from : source->aVegetationLayers) {
        u32 index = kInvalidIndex;
        if (!AddVegetationLayer(index)) break;
        aVegetationLayers[index].Copy(from);
    }
    RemoveAllRoadLayers();
    for (const TerrainRoadLayer& from : source->aRoadLayers) {
        u32 index = kInvalidIndex;
        if (!AddRoadLayer(index)) break;
        aRoadLayers[index].Copy(from);
    }

    for (const TerrainChunk& from : source->aChunks) {
        u32 index = kInvalidIndex;
        if (!AddChunk(index)) break;
        aChunks[index].Copy(from);
    }
    // The tree is bound to this terrain before its content is copied, and after the chunks are in
    // place.
    oChunkTree.SetTerrain(this);
    oChunkTree.Copy(source->oChunkTree);
    // Every copied chunk is marked as changed in its geometry and its three maps. The tree's flags
    // are refreshed afterwards, once the last chunk has its marks.
    for (u32 i = 0; i < aChunks.GetCount(); ++i) {
        UpdateChunkBoundingBoxAt(i);
        SetChunkGeometryModifiedFlagAt(i, true);
        SetChunkAlbedoMapModifiedFlagAt(i, true);
        SetChunkNormalMapModifiedFlagAt(i, true);
        SetChunkLightMapModifiedFlagAt(i, true);
    }
    oChunkTree.UpdateModificationFlags();
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
