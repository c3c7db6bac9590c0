// What the terrain grids' bilinear lookups share: fractions kept inside 0 to 1 and turned into the
// sample at or below them, and the blend of four corner samples.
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

// The sample at or below the (clamped) fraction times count, at most the last one; scaled gets
// that product. count is not 0.
inline u32 FindTerrainSample(float fraction, u32 count, float& scaled) {
    scaled = static_cast<float>(count) * ClampTerrainFraction(fraction);
    const u32 sample = static_cast<u32>(std::floor(scaled));
    return sample < count ? sample : count - 1;
}

// The four samples (s00, s01 along the first axis, s10, s11 one step along the second) weighted
// by f0 along the first axis and f1 along the second.
template <typename T>
inline T BlendTerrainCorners(const T& s00, const T& s01, const T& s10, const T& s11, float f0, float f1) {
    return (s00 * (1.0f - f0) + s01 * f0) * (1.0f - f1) + (s10 * (1.0f - f0) + s11 * f0) * f1;
}

}  // namespace EngineCore
}  // namespace Velmora
