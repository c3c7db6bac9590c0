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

namespace {
// The twins of one grid corner shared by four chunks: each takes the mean height of the four and
// their summed normal.
void UnifyCornerTwins(TerrainGeometryMap* const maps[4], const u8 columns[4], const u8 rows[4]) {
    const float scale = 1.0f / 127.0f;
    Vector3 normal(0.0f, 0.0f, 0.0f);
    float height = 0.0f;
    for (u32 k = 0; k < 4; ++k) {
        const TerrainGeometryMap::Element twin = maps[k]->GetElement(columns[k], rows[k]);
        normal = normal + Vector3(float(twin.iNormalX), float(twin.iNormalY), float(twin.iNormalZ)) * scale;
        height += twin.fHeight;
    }
    const float squared = normal.GetSqrLength();
    normal = squared > 1e-10f ? normal * (1.0f / std::sqrt(squared)) : Vector3(0.0f, 0.0f, 0.0f);
    height *= 0.25f;
    for (u32 k = 0; k < 4; ++k) {
        maps[k]->SetNormal(columns[k], rows[k], normal);
        maps[k]->SetHeight(columns[k], rows[k], height);
    }
}
}  // namespace

void Terrain::UnifyChunksBorders() {
    for (u32 i = 0; i < aChunks.GetCount(); ++i) UnifyChunkBorders(i);
    // A corner inside the grid has four twins, and the pairs along the borders leave them apart:
    // the corner north-east of each chunk takes the mean of its four.
    WaitForConcurrentReaders();
    for (u32 i = 0; i < aChunks.GetCount(); ++i) {
        const u8 size = aChunks[i].GetGeometryMap().GetSize();
        u32 north, east, northEast;
        if (size == 0 || !GetAdjacentChunk(i, 1, 0, north) || !GetAdjacentChunk(i, 0, 1, east) ||
            !GetAdjacentChunk(i, 1, 1, northEast))
            continue;
        TerrainGeometryMap* const maps[4] = {&aChunks[i].GetGeometryMap(), &aChunks[north].GetGeometryMap(),
                                             &aChunks[east].GetGeometryMap(), &aChunks[northEast].GetGeometryMap()};
        if (maps[1]->GetSize() != size || maps[2]->GetSize() != size || maps[3]->GetSize() != size) continue;
        const u8 last = u8(size - 1);
        const u8 columns[4] = {last, last, 0, 0}, rows[4] = {last, 0, last, 0};
        UnifyCornerTwins(maps, columns, rows);
    }
}

}  // namespace EngineCore
}  // namespace Velmora
