// Start-up of the math library, processor feature flags, the engine's uniform and Gaussian random
// generators, the area of a 3D polygon and the oriented-box overlap test.
#pragma once

#include <atomic>

#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

class Math {
public:
    // Records and logs the processor features and seeds both generators from the clock.
    static bool Init();

    static bool DetectSSE();
    static bool DetectVFP();
    static bool DetectVFPU();
    static bool DetectNEON();
    static bool SupportSSE_NotInline() { return bSupportSSE; }
    static bool SupportVFP_NotInline() { return bSupportVFP; }
    static bool SupportVFPU_NotInline() { return bSupportVFPU; }
    static bool SupportNEON_NotInline() { return bSupportNEON; }

    // Uniform generator (Park-Miller minimal standard). A seed of 0 becomes 1.
    static void SetRandomSeed(int seed);
    static int GetRandomSeed();
    // Steps the uniform generator; a value in (0, 1] for states in 1 .. 2^31 - 2.
    static float Rand();

    // Gaussian generator (xorshift). A seed of 0 becomes 1.
    static void SetGaussianRandomSeed(int seed);
    static int GetGaussianRandomSeed();
    // Bell-shaped value in [mean - spread, mean + spread].
    static float GaussianRand(float mean, float spread);

    // Area of a planar polygon of count vertices stored as x, y, z triples in order around it.
    static float Calculate3DPolygonArea(const float* coords, unsigned count);
    // Overlap of two oriented boxes (half-sizes, centre, three unit axes each); touching counts.
    static bool TestOBBIntersection(const float* extentsA, const float* centerA, const float* axesA,
                                    const float* extentsB, const float* centerB, const float* axesB);

    // One step of the uniform generator's state.
    static s32 NextRandomState(s32 state);

private:
    static bool bSupportSSE;
    static bool bSupportVFP;
    static bool bSupportVFPU;
    static bool bSupportNEON;
    // Generator states; a step is one compare-and-swap, so threads drawing at the same time never
    // lose or repeat a step.
    static std::atomic<s32> seed_val;
    static std::atomic<s32> iGaussianRandomSeed;
};

}  // namespace EngineCore
}  // namespace Velmora
