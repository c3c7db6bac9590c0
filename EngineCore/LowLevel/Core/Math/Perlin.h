// Perlin gradient noise in one, two and three dimensions, and turbulence built from its octaves.
// The lattice repeats every 256 units along each axis.
#pragma once

#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

class Perlin {
public:
    // Builds the permutation and gradient tables from the C library generator seeded with 0
    // (reseeds it). Until then every noise value is 0. Call once, before any other thread uses noise.
    static bool Init();

    // Noise is 0 at every lattice point. Coordinates are offset by 4096 and kept in single
    // precision, so resolution near 0 is about 1/2048 of a unit and coarser further out.
    static float Noise(float x);
    static float Noise(float x, float y);
    static float Noise(float x, float y, float z);

    // Sum of Noise(f * coordinates) / f for f = frequency, frequency / 2, ... while f >= 1; the
    // first octave is always taken.
    static float Turbulence(float x, float frequency);
    static float Turbulence(float x, float y, float frequency);
    static float Turbulence(float x, float y, float z, float frequency);
};

}  // namespace EngineCore
}  // namespace Velmora
