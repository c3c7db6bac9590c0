// Terrain: neighbouring chunks made to agree on the heights and normals of their shared border.
#include <cmath>

#include "EngineCore/HighLevel/Terrain/Terrain.h"

namespace Velmora {
namespace EngineCore {

void Terrain::UnifyVertices(TerrainGeometryMap& a, u8 ax, u8 ay, TerrainGeometryMap& b, u8 bx, u8 by) {
    const TerrainGeometryMap::Element first = a.GetElement(ax, ay), second = b.GetElement(bx, by);
    const float scale = 1.0f / 127.0f;
    Vector3 normal(float(first.iNormalX + second.iNormalX) * scale, float(first.iNormalY + second.iNormalY) * scale,
                   float(first.iNormalZ + second.iNormalZ) * scale);
    const float squared = normal.GetSqrLength();
    normal = squared > 1e-10f ? normal * (1.0f / std::sqrt(squared)) : Vector3(0.0f, 0.0f, 0.0f);
    const float height = (first.fHeight + second.fHeight) * 0.5f;
    a.SetNormal(ax, ay, normal);
    a.SetHeight(ax, ay, height);
    b.SetNormal(bx, by, normal);
    b.SetHeight(bx, by, height);
}

void Terrain::UnifyChunkBorders(u32 index) {
    TerrainChunk* chunk = FindChunk(index);
    if (!chunk || chunk->GetGeometryMap().GetSize() == 0) return;
    WaitForConcurrentReaders();
    TerrainGeometryMap& map = chunk->GetGeometryMap();
    const u8 last = map.GetSize() - 1;
    // The maps of the four neighbours across the borders; one of another size has no twins.
    TerrainGeometryMap* across[4] = {};
    bool (Terrain::*const queries[4])(u32, u32&)
        const = {&Terrain::GetChunkNAdjacentChunk, &Terrain::GetChunkSAdjacentChunk, &Terrain::GetChunkEAdjacentChunk,
                 &Terrain::GetChunkWAdjacentChunk};
    for (u32 side = 0; side < 4; ++side) {
        u32 neighbour;
        if (!(this->*queries[side])(index, neighbour)) continue;
        TerrainGeometryMap& other = aChunks[neighbour].GetGeometryMap();
        if (other.GetSize() == map.GetSize()) across[side] = &other;
    }
    TerrainGeometryMap *north = across[0], *south = across[1], *east = across[2], *west = across[3];
    // Rows (y) run along +X toward the north neighbour, columns (x) along +Z toward the east one.
    for (u32 x = 0; x <= last; ++x) {
        for (u32 y = 0; y <= last; ++y) {
            if (y == last && north) UnifyVertices(map, u8(x), u8(y), *north, u8(x), 0);
            if (y == 0 && south) UnifyVertices(map, u8(x), u8(y), *south, u8(x), last);
            if (x == last && east) UnifyVertices(map, u8(x), u8(y), *east, 0, u8(y));
            if (x == 0 && west) UnifyVertices(map, u8(x), u8(y), *west, last, u8(y));
        }
    }
}

void Terrain::UnifyChunksBorders() {
    for (u32 i = 0; i < aChunks.GetCount(); ++i) UnifyChunkBorders(i);
}

}  // namespace EngineCore
}  // namespace Velmora
