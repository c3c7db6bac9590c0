// Where the frame benchmarks put their cubes: spread through the view of a camera at the origin
// looking down -Z (within the 22-degree half view of a 4:3 picture at every depth), from 20 to 150
// units away, the same positions in every run.
#pragma once

#include <vector>

#include "EngineCore/LowLevel/Core/Math/Vector.h"
#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace Bench {

inline std::vector<EngineCore::Vector3> CubePositions(EngineCore::u32 count) {
    EngineCore::u32 seed = 2024;
    const auto next = [&seed](float low, float high) {
        seed = seed * 1664525u + 1013904223u;
        return low + (high - low) * float(seed >> 8) / float(1u << 24);
    };
    std::vector<EngineCore::Vector3> positions;
    positions.reserve(count);
    for (EngineCore::u32 i = 0; i < count; ++i) {
        // Height before width: the order the benchmarks' figures were first taken with.
        const float z = next(-150.0f, -20.0f);
        const float y = next(-0.33f, 0.33f) * -z;
        const float x = next(-0.45f, 0.45f) * -z;
        positions.push_back(EngineCore::Vector3(x, y, z));
    }
    return positions;
}

}  // namespace Bench
}  // namespace Velmora
