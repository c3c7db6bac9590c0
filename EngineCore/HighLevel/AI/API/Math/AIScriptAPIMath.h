// The operations of the "math" package, Lua-free: plain 32-bit floats in and out, computed in the
// order the package gives them, shared by its script and native bindings. Angles are in degrees.
#pragma once

#include "EngineCore/LowLevel/Core/Math/Vector.h"
#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

class AIScriptAPIMath {
public:
    // The arguments of the ray intersections, in the rows' order: the ray's point, direction and
    // length, then the shape's.
    static constexpr u32 kPlaneArgumentCount = 11;
    static constexpr u32 kSphereArgumentCount = 11;
    static constexpr u32 kBoxArgumentCount = 13;

    // fminf(fmaxf(value, min), max): max wins over min.
    static float Clamp(float value, float min, float max);
    // The factor clamped to [0, 1].
    static float Interpolate(float source, float destination, float factor);
    static float Sin(float degrees);
    static float Cos(float degrees);
    static float Tan(float degrees);
    static float Asin(float value);
    static float Acos(float value);
    static float Atan(float value);
    static float Atan2(float y, float x);
    static float Min(float a, float b);
    static float Max(float a, float b);
    static float Sqrt(float value);
    // The seed as a signed 32-bit integer brought into the uniform generator's states
    // 1 .. 2^31 - 2 (x mod (2^31 - 1), 0 giving 1).
    static void ResetRandomSeed(u32 seed);
    // low when the range is below 0.000001 wide (the generator does not step).
    static float Random(float low, float high);
    static float GaussianRandom(float center, float radius);
    static float Pow(float value, float power);
    static float Floor(float value);
    static float Ceil(float value);
    // Toward zero to that many decimals.
    static float Trunc(float value, u32 decimals);
    // A value halfway rounds down.
    static float RoundToNearestInteger(float value);
    // 2 for 0; 2^31 from 2^31 on; a tie goes to the lower power.
    static u32 RoundToNearestPowerOfTwo(u32 value);
    static float Abs(float value);
    // 0 for a divisor below 0.000001; the sign follows value.
    static float Mod(float value, float divisor);
    // Of max(0, value).
    static float Log(float value);
    static float Log10(float value);
    // Cubic curves of four control values, the factor clamped to [0, 1].
    static float EvaluateBSpline(float p0, float p1, float p2, float p3, float factor);
    static float EvaluateBezier(float p0, float p1, float p2, float p3, float factor);
    static float EvaluateCatmullRom(float p0, float p1, float p2, float p3, float factor);
    // The first point of the ray segment on the plane (hit from either side; an unnormalised
    // normal is normalised), in the sphere, in the box (corners in either order); false for none.
    static bool ComputeRayPlaneIntersection(const float (&values)[kPlaneArgumentCount], Vector3& point);
    static bool ComputeRaySphereIntersection(const float (&values)[kSphereArgumentCount], Vector3& point);
    static bool ComputeRayAABoxIntersection(const float (&values)[kBoxArgumentCount], Vector3& point);
    static Vector3 VectorAdd(float x1, float y1, float z1, float x2, float y2, float z2);
    static Vector3 VectorSubtract(float x1, float y1, float z1, float x2, float y2, float z2);
    static float VectorDotProduct(float x1, float y1, float z1, float x2, float y2, float z2);
    static Vector3 VectorCrossProduct(float x1, float y1, float z1, float x2, float y2, float z2);
    // (0, 0, 0) for a squared length up to 1e-10.
    static Vector3 VectorNormalize(float x, float y, float z);
    static float VectorLength(float x, float y, float z);
    static Vector3 VectorScale(float x, float y, float z, float scale);
    // The factor is not clamped.
    static Vector3 VectorInterpolate(float x1, float y1, float z1, float x2, float y2, float z2, float factor);
    // The normal is not normalised.
    static Vector3 VectorReflect(float x1, float y1, float z1, float x2, float y2, float z2);
    static Vector3 VectorSetLength(float x, float y, float z, float length);
};

}  // namespace EngineCore
}  // namespace Velmora
