// Math start-up, random generators and the polygon and oriented-box helpers.
#include "EngineCore/LowLevel/Core/Math/Math.h"

#include <cmath>
#include <ctime>

#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

// These stay false until Init stores the detection results.
bool Math::bSupportSSE = false;
bool Math::bSupportVFP = false;
bool Math::bSupportVFPU = false;
bool Math::bSupportNEON = false;
// Both states start non-zero, so the generators also produce numbers before Init has run.
std::atomic<s32> Math::seed_val{1};
std::atomic<s32> Math::iGaussianRandomSeed{61829450};

namespace {

// Calendar time in seconds, low 31 bits, never 0 (a zero state would stay 0).
s32 ClockSeed() {
    const s32 seed = static_cast<s32>(static_cast<u64>(time(nullptr)) & 0x7FFFFFFFu);
    return seed == 0 ? 1 : seed;
}

// Zero maps to zero, and the steps are invertible, so a non-zero state never becomes zero.
u32 XorShift(u32 x) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
}

// Sum of two states as a wrapped signed 32-bit integer.
s32 WrappedSum(u32 a, u32 b) { return static_cast<s32>(a + b); }

}  // namespace

// Decided by the target the code is compiled for; the processor is not queried at run time.
bool Math::DetectSSE() {
#if defined(__x86_64__) || defined(__i386__)
    return true;
#else
    return false;
#endif
}

bool Math::DetectVFP() { return false; }
bool Math::DetectVFPU() { return false; }

bool Math::DetectNEON() {
#if defined(__ARM_NEON)
    return true;
#else
    return false;
#endif
}

bool Math::Init() {
    bSupportSSE = DetectSSE();
    if (bSupportSSE) Log::Message(0, "SSE Processor detected. Using fast math function");
    bSupportVFP = DetectVFP();
    if (bSupportVFP) Log::Message(0, "VFP Processor detected. Using fast math function");
    bSupportVFPU = DetectVFPU();
    if (bSupportVFPU) Log::Message(0, "VFPU Processor detected. Using fast math function");
    bSupportNEON = DetectNEON();
    if (bSupportNEON) Log::Message(0, "NEON Processor detected. Using fast math function");

    // Replaces any seed set earlier, so a caller wanting a repeatable sequence must set its seeds
    // after Init. The eight discarded draws advance only the uniform generator.
    seed_val.store(ClockSeed());
    iGaussianRandomSeed.store(ClockSeed());
    for (int i = 0; i < 8; ++i) Rand();
    return true;
}

s32 Math::NextRandomState(s32 state) {
    // For states 1 to 127773 the product is at most 2147480811, so it neither wraps nor is changed
    // by the remainder. Only negative states can wrap.
    if (state <= 127773) {
        // The product wraps to 32 bits as the generator has always done; computed in 64 bits so
        // the wrap is defined.
        const s32 product = static_cast<s32>(static_cast<u32>(static_cast<s64>(state) * 16807));
        return product % 2147483647;
    }
    // Computes state * 16807 mod 2147483647 without leaving 32 bits, using 2147483647 = 127773 *
    // 16807 + 2836. State 200000 gives hi = 1 and lo = 72227, so t = 1213919189 - 2836 =
    // 1213916353.
    const s32 hi = state / 127773;
    const s32 lo = state % 127773;
    s32 t = 16807 * lo - 2836 * hi;
    if (t <= 0) t += 2147483647;
    return t;
}

// Zero is replaced because NextRandomState(0) is 0, and the sequence would never leave it.
void Math::SetRandomSeed(int seed) { seed_val.store(seed == 0 ? 1 : seed); }

int Math::GetRandomSeed() { return seed_val.load(); }

float Math::Rand() {
    // A failed exchange reloads state, so next is recomputed from the value another thread stored
    // and no step is lost. Relaxed order suffices because no other data is published through the
    // seed.
    s32 state = seed_val.load(std::memory_order_relaxed);
    s32 next = NextRandomState(state);
    while (!seed_val.compare_exchange_weak(state, next, std::memory_order_relaxed)) next = NextRandomState(state);
    // The factor is 2^-31 as a float. State 2147483647 rounds up to 2^31 in the conversion, so the
    // result can be exactly 1.0.
    return static_cast<float>(static_cast<u32>(next)) * 4.656613e-10f;
}

void Math::SetGaussianRandomSeed(int seed) { iGaussianRandomSeed.store(seed == 0 ? 1 : seed); }

int Math::GetGaussianRandomSeed() { return iGaussianRandomSeed.load(); }

float Math::GaussianRand(float mean, float spread) {
    s32 state = iGaussianRandomSeed.load(std::memory_order_relaxed);
    u32 s0, x1, x2, x3;
    // Advances the state by three steps in one exchange, so concurrent calls cannot interleave
    // within a triple.
    do {
        s0 = static_cast<u32>(state);
        x1 = XorShift(s0);
        x2 = XorShift(x1);
        x3 = XorShift(x2);
    } while (!iGaussianRandomSeed.compare_exchange_weak(state, static_cast<s32>(x3), std::memory_order_relaxed));

    // Scales each wrapped sum to about -1..1. Three of them divided by 3 keep the result within
    // about spread of mean, so spread acts as a limit, not as a standard deviation.
    const double C = 1.0 / 2147483647.0;
    double sum = 0.0;
    sum += WrappedSum(x1, s0) * C;
    sum += WrappedSum(x2, x1) * C;
    sum += WrappedSum(x3, x2) * C;
    return static_cast<float>(sum) * spread / 3.0f + mean;
}

float Math::Calculate3DPolygonArea(const float* coords, unsigned count) {
    // Each sum is the signed area of the polygon projected along one axis, and the area is the
    // length of that vector. A unit square in the xy plane gives sz = 1 or -1 depending on
    // winding, and the root drops the sign. Fewer than three points give 0.
    float sx = 0.0f, sy = 0.0f, sz = 0.0f;
    for (unsigned i = 0; i < count; ++i) {
        const float* cur = coords + 3 * i;
        // Pairs the first point with the last, which closes the outline.
        const float* prev = coords + 3 * (i == 0 ? count - 1 : i - 1);
        sx += (cur[1] - prev[1]) * (prev[2] + cur[2]) * 0.5f;
        sy += (prev[0] + cur[0]) * (cur[2] - prev[2]) * 0.5f;
        sz += (cur[0] - prev[0]) * (prev[1] + cur[1]) * 0.5f;
    }
    return std::sqrt(sy * sy + (sz * sz + sx * sx));
}

// Separating-axis test over 15 directions: three axes of each box and their nine cross products.
// Extents are half sizes, and each box's axes must be three perpendicular unit vectors stored one
// after another. R and T express box B in A's frame.
bool Math::TestOBBIntersection(const float* extentsA, const float* centerA, const float* axesA,
                               const float* extentsB, const float* centerB, const float* axesB) {
    const float* a = extentsA;
    const float* b = extentsB;
    float R[3][3], AbsR[3][3], T[3];
    float D[3] = {centerB[0] - centerA[0], centerB[1] - centerA[1], centerB[2] - centerA[2]};
    for (int i = 0; i < 3; ++i) {
        const float* Ai = axesA + 3 * i;
        T[i] = D[0] * Ai[0] + D[1] * Ai[1] + D[2] * Ai[2];
        for (int j = 0; j < 3; ++j) {
            const float* Bj = axesB + 3 * j;
            R[i][j] = Ai[0] * Bj[0] + Ai[1] * Bj[1] + Ai[2] * Bj[2];
            AbsR[i][j] = std::fabs(R[i][j]);
        }
    }

    // The comparison is strict, so touching boxes intersect. Aligned boxes with half size 1 are
    // separate at a centre distance of 2.5 but not at 2.
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(T[i]) > a[i] + b[0] * AbsR[i][0] + b[1] * AbsR[i][1] + b[2] * AbsR[i][2]) return false;
    }
    // Column j of R is B's axis j in A's frame, so this projects the centre offset onto it.
    for (int j = 0; j < 3; ++j) {
        const float t = T[0] * R[0][j] + T[1] * R[1][j] + T[2] * R[2][j];
        if (std::fabs(t) > a[0] * AbsR[0][j] + a[1] * AbsR[1][j] + a[2] * AbsR[2][j] + b[j]) return false;
    }
    // Cross products of an A edge and a B edge catch gaps that no face axis shows. For exactly
    // parallel edges both sides can be 0, which the strict comparison does not take for a gap.
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            const float t = std::fabs(T[i2] * R[i1][j] - T[i1] * R[i2][j]);
            const float r = a[i1] * AbsR[i2][j] + a[i2] * AbsR[i1][j] + b[j1] * AbsR[i][j2] + b[j2] * AbsR[i][j1];
            if (t > r) return false;
        }
    }
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
