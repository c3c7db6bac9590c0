// The chunks a terrain layer covers, in the order they were added, each with the mask map of the
// layer's weight on it; the part of the material and vegetation layer records that lists them.
#pragma once

#include "EngineCore/HighLevel/Terrain/TerrainMaskMap.h"
#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "EngineCore/LowLevel/Core/Containers/IntegerHashTable.h"
#include "EngineCore/LowLevel/Core/Memory/Memory.h"

namespace Velmora {
namespace EngineCore {

class File;
class RecordReader;

class TerrainChunkCoverage {
public:
    typedef Array<u32, Memory::kCategoryTerrain> ChunkArray;
    typedef IntegerHashTable<TerrainMaskMap, Memory::kCategoryTerrain> MaskMapTable;

    const ChunkArray& GetChunks() const { return aChunks; }
    const MaskMapTable& GetMaskMaps() const { return oMaskMaps; }
    // The mask map of a covered chunk; null for another chunk.
    TerrainMaskMap* GetMaskMap(u32 chunk);
    const TerrainMaskMap* GetMaskMap(u32 chunk) const;
    // Appends the chunk with an empty mask map; false when it is covered already or cannot be
    // stored.
    bool AddChunk(u32 chunk);
    // Removes the chunk and its mask map, if covered.
    void RemoveChunk(u32 chunk);
    // No chunk left; the lists keep their storage.
    void RemoveAllChunks();

    // A u16 count, then each chunk index as u16 followed, when withMaskMaps, by its mask-map
    // record. A chunk listed again is kept once and its repeated mask map read and dropped; one
    // that cannot be stored is still read whole. Stops at the end of the reader's data.
    void Load(RecordReader& reader, bool withMaskMaps);
    // The newest form: the low 16 bits of the count and of each index, each with its mask map.
    void Save(File& file);
    // The other's chunk list and copies of its mask maps. False, with the chunks copied so far,
    // when memory runs out.
    bool Copy(const TerrainChunkCoverage& other);

private:
    ChunkArray aChunks;
    MaskMapTable oMaskMaps;
};

}  // namespace EngineCore
}  // namespace Velmora
