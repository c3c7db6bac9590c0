// Chunk coverage of a terrain layer: its record, with or without the mask maps, and Copy.
#include "EngineCore/HighLevel/Terrain/TerrainChunkCoverage.h"

#include "EngineCore/HighLevel/Terrain/TerrainRecordReserve.h"
#include "EngineCore/LowLevel/Core/Files/File.h"
#include "EngineCore/LowLevel/Core/Files/RecordReader.h"

namespace Velmora {
namespace EngineCore {

// Keeps the chunks a layer covers in two containers that must agree: a list that gives their order
// and a table with a mask map per chunk. AddChunk and RemoveChunk change both, and GetMaskMap,
// null for a chunk that is not covered, doubles as the membership test. Load and Copy build
// through AddChunk, so duplicates are dropped.
TerrainMaskMap* TerrainChunkCoverage::GetMaskMap(u32 chunk) {
    u32 index;
    return oMaskMaps.SearchIndex(chunk, index) ? &oMaskMaps.GetValueAt(index) : nullptr;
}

const TerrainMaskMap* TerrainChunkCoverage::GetMaskMap(u32 chunk) const {
    u32 index;
    return oMaskMaps.SearchIndex(chunk, index) ? &oMaskMaps.GetValueAt(index) : nullptr;
}

// False for a chunk already covered or when either container cannot take it. If the table refuses,
// the chunk just appended leaves the list again, so neither holds it alone.
bool TerrainChunkCoverage::AddChunk(u32 chunk) {
    if (GetMaskMap(chunk) || aChunks.Add(chunk) == kInvalidIndex) return false;
    if (oMaskMaps.AddEmpty(chunk)) return true;
    aChunks.RemoveAt(aChunks.GetCount() - 1);
    return false;
}

void TerrainChunkCoverage::RemoveChunk(u32 chunk) {
    const u32 at = aChunks.Find(chunk);
    if (at != kInvalidIndex) aChunks.RemoveAt(at);
    oMaskMaps.Remove(chunk);
}

void TerrainChunkCoverage::RemoveAllChunks() {
    aChunks.RemoveAll(false);
    oMaskMaps.RemoveAll(false);
}

void TerrainChunkCoverage::Load(RecordReader& reader, bool withMaskMaps) {
    u16 count = 0;
    if (!reader.Read(count)) return;
    // A mask map takes at least a byte.
    ReserveRecordElements(aChunks, count, reader.GetBytesLeft(), withMaskMaps ? 3 : 2);
    for (u32 i = 0; i < count; ++i) {
        u16 chunk = 0;
        if (!reader.Read(chunk)) return;
        TerrainMaskMap* mask = AddChunk(chunk) ? GetMaskMap(chunk) : nullptr;
        if (!withMaskMaps) continue;
        // A repeated or refused chunk still has its map read, into a throwaway, so that the file
        // stands at the next entry.
        TerrainMaskMap dropped;
        (mask ? mask : &dropped)->Load(reader.GetFile());
    }
}

// Maps are always written, so this record has to be loaded with withMaskMaps set.
void TerrainChunkCoverage::Save(File& file) {
    file << static_cast<u16>(aChunks.GetCount());
    for (const u32 chunk : aChunks) {
        file << static_cast<u16>(chunk);
        TerrainMaskMap* mask = GetMaskMap(chunk);
        TerrainMaskMap empty;
        (mask ? mask : &empty)->Save(file);
    }
}

bool TerrainChunkCoverage::Copy(const TerrainChunkCoverage& other) {
    if (this == &other) return true;
    aChunks.RemoveAll();
    oMaskMaps.RemoveAll(true);
    for (const u32 chunk : other.aChunks) {
        if (!AddChunk(chunk)) {
            // A refused chunk that has a map is a repeat in the source list; without one the add
            // itself failed, and the copy stays partial.
            if (GetMaskMap(chunk)) continue;
            return false;
        }
        const TerrainMaskMap* mask = other.GetMaskMap(chunk);
        if (mask && !GetMaskMap(chunk)->Copy(*mask)) return false;
    }
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
