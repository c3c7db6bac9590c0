// A terrain of grid x grid chunks of 32 units with rolling 33 x 33 geometry maps, for the terrain
// benchmarks; the kernel must be started.
#pragma once

#include <cmath>

#include "EngineCore/HighLevel/Terrain/Terrain.h"

namespace Velmora {
namespace Bench {

inline void BuildRollingTerrain(Velmora::EngineCore::Terrain& terrain, Velmora::EngineCore::u32 grid) {
    using namespace Velmora::EngineCore;
    constexpr u8 kMapSize = 33;
    for (u32 row = 0; row < grid; ++row) {
        for (u32 column = 0; column < grid; ++column) {
            u32 index = 0;
            terrain.AddChunk(index);
            const Vector3 centre(32.0f * column, 0.0f, 32.0f * row);
            terrain.SetChunkPositionAt(index, centre);
            terrain.SetChunkBoundingBoxAt(
                index, Box(Vector3(centre.x - 16, -40, centre.z - 16), Vector3(centre.x + 16, 40, centre.z + 16)));
            TerrainGeometryMap& map = terrain.GetChunkAt(index).GetGeometryMap();
            map.SetSize(kMapSize);
            for (u8 c = 0; c < kMapSize; ++c)
                for (u8 r = 0; r < kMapSize; ++r)
                    map.SetHeight(c, r, 40.0f * std::sin(0.05f * (c + 32 * row)) * std::cos(0.07f * (r + 32 * column)));
            map.ComputeNormals(false);
        }
    }
    terrain.ComputeBoundingBox();
    terrain.GetChunkTree().Build(&terrain);
}

}  // namespace Bench
}  // namespace Velmora
