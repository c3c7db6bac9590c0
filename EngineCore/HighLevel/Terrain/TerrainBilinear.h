// What the terrain grids' bilinear lookups share: fractions kept inside 0 to 1, the corners and
// weights of a lookup scaled by the sample count, and the blend of four corner samples.
#pragma once

#include <cmath>

#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

// Fractions outside 0 to 1 fall on the nearest border; one that is not a number on 0.
inline float ClampTerrainFraction(float fraction) {
    if (!(fraction > 0.0f)) return 0.0f;
    return fraction < 1.0f ? fraction : 1.0f;
}

// The corners and weights of a lookup at fractions (u, v) of a grid of width x height samples,
// scaled by the sample counts: sample x stands at u = x / width, and from the last sample to 1
// that sample holds. Neither count is 0.
struct TerrainCorners {
    u32 x0, x1, y0, y1;
    float fx, fy;

    TerrainCorners(float u, float v, u32 width, u32 height) {
        float x = 0.0f, y = 0.0f;
        x0 = FindSample(u, width, x);
        y0 = FindSample(v, height, y);
        x1 = x0 + 1 < width ? x0 + 1 : width - 1;
        y1 = y0 + 1 < height ? y0 + 1 : height - 1;
        fx = x0 == x1 ? 1.0f : x - static_cast<float>(x0);
        fy = y0 == y1 ? 1.0f : y - static_cast<float>(y0);
    }

private:
    static u32 FindSample(float fraction, u32 count, float& scaled) {
        scaled = static_cast<float>(count) * ClampTerrainFraction(fraction);
        const u32 sample = static_cast<u32>(std::floor(scaled));
        return sample < count ? sample : count - 1;
    }
};

// The four samples (s00, s01 along the first axis, s10, s11 one step along the second) weighted
// by f0 along the first axis and f1 along the second.
template <typename T>
inline T BlendTerrainCorners(const T& s00, const T& s01, const T& s10, const T& s11, float f0, float f1) {
    return (s00 * (1.0f - f0) + s01 * f0) * (1.0f - f1) + (s10 * (1.0f - f0) + s11 * f0) * f1;
}

}  // namespace EngineCore
}  // namespace Velmora
