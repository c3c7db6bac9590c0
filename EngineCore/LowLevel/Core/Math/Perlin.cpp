// Perlin noise tables and evaluation: 4096 random gradients, a shuffled permutation, 8-bit lattice
// indices, the cubic fade curve r^2 (3 - 2r) and linear blending between lattice corners.
#include "EngineCore/LowLevel/Core/Math/Perlin.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>

namespace Velmora {
namespace EngineCore {

namespace {

constexpr s32 kTableSize = 4096;
constexpr s32 kTableLength = kTableSize + kTableSize + 2;
constexpr s32 kLatticeMask = 0xFF;
constexpr float kOffset = 4096.0f;

// The tables, each followed by a copy of its first entries so that p[i] + b never needs a wrap.
s32 p[kTableLength];
float g1[kTableLength];
float g2[kTableLength][2];
float g3[kTableLength][3];

float RandomUnit() { return static_cast<float>((std::rand() % (kTableSize + kTableSize)) - kTableSize) / kTableSize; }

// One coordinate placed on the lattice: the two surrounding lattice indices and the offsets from them.
struct Lattice {
    s32 b0;
    s32 b1;
    float r0;
    float r1;
};

inline Lattice Place(float c) {
    const float t = c + kOffset;
    // Out of the range of s32 (or NaN) a float has no fraction left: treat it as lattice point 0.
    if (!(t > -2147483648.0f && t < 2147483648.0f)) return {0, 1, 0.0f, -1.0f};
    const s32 i = static_cast<s32>(t);
    const float r0 = t - static_cast<float>(i);
    return {i & kLatticeMask, (i + 1) & kLatticeMask, r0, r0 - 1.0f};
}

// Table indices of the four lattice corners of a cell in the x-y plane, from hashing through p.
struct Corners {
    s32 b00;
    s32 b10;
    s32 b01;
    s32 b11;
};

inline Corners Hash(const Lattice& lx, const Lattice& ly) {
    const s32 i = p[lx.b0];
    const s32 j = p[lx.b1];
    return {p[i + ly.b0], p[j + ly.b0], p[i + ly.b1], p[j + ly.b1]};
}

inline float Fade(float r) { return r * r * (3.0f - 2.0f * r); }

inline float Blend(float w, float a, float b) { return a * (1.0f - w) + b * w; }

inline float Dot2(const float* g, float a, float b) { return g[0] * a + g[1] * b; }

inline float Dot3(const float* g, float a, float b, float c) { return g[0] * a + g[1] * b + g[2] * c; }

// Halving stops at f < 1, and also for an infinite frequency, which would never get there.
inline bool NextOctave(float& f) {
    f *= 0.5f;
    return f >= 1.0f && f <= FLT_MAX;
}

}  // namespace

bool Perlin::Init() {
    std::srand(0);
    for (s32 i = 0; i < kTableSize; ++i) {
        p[i] = i;
        g1[i] = RandomUnit();

        const float x2 = RandomUnit();
        const float y2 = RandomUnit();
        const float length2 = x2 * x2 + y2 * y2 + 1e-10f;
        const float scale2 = length2 > 1e-10f ? 1.0f / std::sqrt(length2) : 0.0f;
        g2[i][0] = x2 * scale2;
        g2[i][1] = y2 * scale2;

        const float x3 = RandomUnit();
        const float y3 = RandomUnit();
        const float z3 = RandomUnit();
        const float length3 = x3 * x3 + y3 * y3 + z3 * z3;
        const float scale3 = length3 > 1e-10f ? 1.0f / std::sqrt(length3) : 0.0f;
        g3[i][0] = x3 * scale3;
        g3[i][1] = y3 * scale3;
        g3[i][2] = z3 * scale3;
    }
    for (s32 i = 0; i < kTableSize; ++i) {
        const s32 j = std::rand() % kTableSize;
        const s32 swap = p[i];
        p[i] = p[j];
        p[j] = swap;
    }
    for (s32 i = 0; i < kTableSize + 2; ++i) {
        p[kTableSize + i] = p[i];
        g1[kTableSize + i] = g1[i];
        g2[kTableSize + i][0] = g2[i][0];
        g2[kTableSize + i][1] = g2[i][1];
        g3[kTableSize + i][0] = g3[i][0];
        g3[kTableSize + i][1] = g3[i][1];
        g3[kTableSize + i][2] = g3[i][2];
    }
    return true;
}

float Perlin::Noise(float x) {
    const Lattice lx = Place(x);
    const float u = lx.r0 * g1[p[lx.b0]];
    const float v = lx.r1 * g1[p[lx.b1]];
    return Blend(Fade(lx.r0), u, v);
}

float Perlin::Noise(float x, float y) {
    const Lattice lx = Place(x);
    const Lattice ly = Place(y);
    const Corners k = Hash(lx, ly);

    const float sx = Fade(lx.r0);
    const float sy = Fade(ly.r0);
    const float a = Blend(sx, Dot2(g2[k.b00], lx.r0, ly.r0), Dot2(g2[k.b10], lx.r1, ly.r0));
    const float b = Blend(sx, Dot2(g2[k.b01], lx.r0, ly.r1), Dot2(g2[k.b11], lx.r1, ly.r1));
    return Blend(sy, a, b);
}

float Perlin::Noise(float x, float y, float z) {
    const Lattice lx = Place(x);
    const Lattice ly = Place(y);
    const Lattice lz = Place(z);
    const Corners k = Hash(lx, ly);

    const float sx = Fade(lx.r0);
    const float sy = Fade(ly.r0);
    const float sz = Fade(lz.r0);
    // Near face (z lattice b0), then far face (b1).
    const float c =
        Blend(sy, Blend(sx, Dot3(g3[k.b00 + lz.b0], lx.r0, ly.r0, lz.r0), Dot3(g3[k.b10 + lz.b0], lx.r1, ly.r0, lz.r0)),
              Blend(sx, Dot3(g3[k.b01 + lz.b0], lx.r0, ly.r1, lz.r0), Dot3(g3[k.b11 + lz.b0], lx.r1, ly.r1, lz.r0)));
    const float d =
        Blend(sy, Blend(sx, Dot3(g3[k.b00 + lz.b1], lx.r0, ly.r0, lz.r1), Dot3(g3[k.b10 + lz.b1], lx.r1, ly.r0, lz.r1)),
              Blend(sx, Dot3(g3[k.b01 + lz.b1], lx.r0, ly.r1, lz.r1), Dot3(g3[k.b11 + lz.b1], lx.r1, ly.r1, lz.r1)));
    return Blend(sz, c, d);
}

float Perlin::Turbulence(float x, float frequency) {
    float sum = 0.0f;
    float f = frequency;
    do {
        sum += Noise(f * x) / f;
    } while (NextOctave(f));
    return sum;
}

float Perlin::Turbulence(float x, float y, float frequency) {
    float sum = 0.0f;
    float f = frequency;
    do {
        sum += Noise(f * x, f * y) / f;
    } while (NextOctave(f));
    return sum;
}

float Perlin::Turbulence(float x, float y, float z, float frequency) {
    float sum = 0.0f;
    float f = frequency;
    do {
        sum += Noise(f * x, f * y, f * z) / f;
    } while (NextOctave(f));
    return sum;
}

}  // namespace EngineCore
}  // namespace Velmora
