// Flat navigation grids for tests: a side x side lattice loaded from a section of an old version
// without links, so that the load remeshes and links it, and the lookup of a node by lattice point.
#pragma once

#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "EngineCore/HighLevel/Scene/SceneNavigationManager.h"
#include "tests/support/RecordBytes.h"

namespace Velmora {
namespace Test {

// Lattice points listed in holes get no node.
inline bool LoadNavigationLattice(EngineCore::SceneNavigationManager& grid, int side, float precision,
                                  const std::set<std::pair<int, int>>& holes = {}) {
    RecordBytes r;
    r.U8(5).F32(precision);
    std::vector<EngineCore::Vector3> points;
    for (int x = 0; x < side; ++x)
        for (int z = 0; z < side; ++z)
            if (!holes.count({x, z})) points.push_back(EngineCore::Vector3(x * precision, 0.0f, z * precision));
    r.U32(EngineCore::u32(points.size()));
    for (const EngineCore::Vector3& p : points) {
        r.U16(0).Vec3(p.x, p.y, p.z);
        for (int slot = 0; slot < 8; ++slot) r.U32(EngineCore::SceneNavigationManager::kNoNode);
    }
    r.U32(0);
    MemoryRecordFile file;
    file.Load(r.Get());
    return grid.Load(file.Get());
}

inline EngineCore::u32 NavigationNodeAt(const EngineCore::SceneNavigationManager& grid, int x, int z) {
    const float p = grid.GetPrecision();
    for (EngineCore::u32 i = 0; i < grid.GetNodeCount(); ++i) {
        const EngineCore::Vector3& v = grid.GetNodeAt(i).vPosition;
        if (std::lround(v.x / p) == x && std::lround(v.z / p) == z) return i;
    }
    return EngineCore::SceneNavigationManager::kNoNode;
}

}  // namespace Test
}  // namespace Velmora
