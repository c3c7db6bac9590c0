// The "math" package's operations, over the C library's float functions and the engine's ray tests.
#include "EngineCore/HighLevel/AI/API/Math/AIScriptAPIMath.h"

#include <cmath>

#include "EngineCore/LowLevel/Core/Math/Math.h"
#include "EngineCore/LowLevel/Core/Math/Ray3.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Computes the math package's functions on plain floats for both the script and the native
// bindings. Trigonometry converts degrees to radians on the way in, or radians to degrees on the
// way out. The curves limit their factor through CurveFactor, and the three ray tests share
// RaySegment to build the ray and HitPoint to turn a squared distance into a point. The random
// functions draw on generator state held by Math, which ResetRandomSeed sets.
constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kRadiansToDegrees = 57.29578f;
constexpr float kOneSixth = 0.16666667f;
constexpr float kZeroDifference = 0.000001f;
constexpr s32 kRandomModulus = 2147483647;
constexpr u32 kHighestPowerOfTwo = 0x80000000u;

// fmaxf returns the operand that is a number, so a NaN factor becomes 0 and the curves stay at
// their start.
float CurveFactor(float factor) { return fminf(fmaxf(factor, 0.0f), 1.0f); }

Vector3 VectorAt(const float* values) { return Vector3(values[0], values[1], values[2]); }

// The ray segment of the first seven values: from the point to the point plus direction times
// length.
Ray3 RaySegment(const float* values) {
    // The direction is not normalised, so its own length scales the segment: direction (0, 0, 2)
    // with length 5 ends 10 units from the start.
    const Vector3 start = VectorAt(values);
    return Ray3(start, start + VectorAt(values + 3) * values[6]);
}

// The point at the square root of sqrDist from the ray's start towards its end.
bool HitPoint(const Ray3& ray, bool hit, float sqrDist, Vector3& point) {
    // On a miss the caller's point is left untouched, so it holds a result only when true is
    // returned.
    if (!hit) return false;
    // The ray tests report squared distances, hence the root: 9 gives the point 3 units along the
    // ray.
    point = ray.start + (ray.end - ray.start).GetNormalized() * std::sqrt(sqrDist);
    return true;
}
}  // namespace

// With crossed limits, as in Clamp(5, 10, 0), the inner call gives 10 and the outer one 0. A NaN
// value comes out as min when min does not exceed max.
float AIScriptAPIMath::Clamp(float value, float min, float max) { return fminf(fmaxf(value, min), max); }

float AIScriptAPIMath::Interpolate(float source, float destination, float factor) {
    // From 10 to 20 at factor 0.25 this gives 12.5. At factor 1 rounding can make the sum miss
    // destination slightly when the two differ greatly in size.
    return (destination - source) * CurveFactor(factor) + source;
}

float AIScriptAPIMath::Sin(float degrees) { return sinf(degrees * kDegreesToRadians); }
float AIScriptAPIMath::Cos(float degrees) { return cosf(degrees * kDegreesToRadians); }
float AIScriptAPIMath::Tan(float degrees) { return tanf(degrees * kDegreesToRadians); }
// An argument outside [-1, 1] gives NaN, here and in Acos.
float AIScriptAPIMath::Asin(float value) { return asinf(value) * kRadiansToDegrees; }
float AIScriptAPIMath::Acos(float value) { return acosf(value) * kRadiansToDegrees; }
float AIScriptAPIMath::Atan(float value) { return atanf(value) * kRadiansToDegrees; }
// Taking both signs into account covers the full circle: (1, -1) gives 135 degrees, where Atan of
// the quotient would give -45.
float AIScriptAPIMath::Atan2(float y, float x) { return atan2f(y, x) * kRadiansToDegrees; }
float AIScriptAPIMath::Min(float a, float b) { return fminf(a, b); }
float AIScriptAPIMath::Max(float a, float b) { return fmaxf(a, b); }
float AIScriptAPIMath::Sqrt(float value) { return sqrtf(value); }

void AIScriptAPIMath::ResetRandomSeed(u32 seed) {
    // A negative or 2^31 - 1 state would make Rand leave [0, 1].
    s32 state = static_cast<s32>(seed) % kRandomModulus;
    // The remainder takes the sign of the dividend, so seed 0xFFFFFFFF, read as -1, leaves -1 and
    // becomes 2147483646.
    if (state < 0) state += kRandomModulus;
    Math::SetRandomSeed(state);
}

float AIScriptAPIMath::Random(float low, float high) {
    const float range = high - low;
    // The width is compared by magnitude, so reversed bounds work: Random(5, 2) has range -3 and
    // runs from 5 down to 2.
    if (fabsf(range) < kZeroDifference) return low;
    return range * Math::Rand() + low;
}

float AIScriptAPIMath::GaussianRandom(float center, float radius) { return Math::GaussianRand(center, radius); }
float AIScriptAPIMath::Pow(float value, float power) { return powf(value, power); }
float AIScriptAPIMath::Floor(float value) { return floorf(value); }
float AIScriptAPIMath::Ceil(float value) { return ceilf(value); }

float AIScriptAPIMath::Trunc(float value, u32 decimals) {
    // A NaN takes the floor side, as a value that is not below 0.
    const bool below = value < 0.0f;
    // Returning before the scaling keeps large values from overflowing in a multiplication they do
    // not need.
    if (decimals == 0) return below ? ceilf(value) : floorf(value);
    // A count near 2^32 (a negative one) makes the scale infinite: the result is then NaN.
    const float scale = powf(10.0f, static_cast<float>(decimals));
    // For -1.239 and 2 decimals the scale is 100; -123.9 is raised to -123, giving -1.23. A
    // product too large for a float, such as 1e38 times 100, makes the result infinite.
    const float scaled = value * scale;
    return (below ? ceilf(scaled) : floorf(scaled)) / scale;
}

float AIScriptAPIMath::RoundToNearestInteger(float value) {
    const float lower = floorf(value);
    // 2.6 gives 3 and 2.5 gives 2. For -2.5 the floor is -3 and the difference exactly 0.5, so the
    // result is -3.
    return value - lower > 0.5f ? lower + 1.0f : lower;
}

u32 AIScriptAPIMath::RoundToNearestPowerOfTwo(u32 value) {
    // Zero must be caught before the power-of-two test below, which it would pass and be returned
    // as 0.
    if (value == 0) return 2;
    // This also protects the loop: for a larger value, lower * 2 would wrap to 0 and the loop
    // would never end.
    if (value >= kHighestPowerOfTwo) return kHighestPowerOfTwo;
    if ((value & (value - 1)) == 0) return value;
    u32 lower = 1;
    while (lower * 2 < value) lower *= 2;
    const u32 upper = lower * 2;
    // For 6 the neighbours 4 and 8 are both 2 away, so the strict comparison picks 4; for 7 the
    // distances are 3 and 1, which picks 8.
    return value - lower > upper - value ? upper : lower;
}

float AIScriptAPIMath::Abs(float value) { return fabsf(value); }

float AIScriptAPIMath::Mod(float value, float divisor) {
    // A zero divisor would make fmodf return NaN. Otherwise the sign of value is kept, so Mod(-7,
    // 3) is -1.
    if (fabsf(divisor) < kZeroDifference) return 0.0f;
    return fmodf(value, divisor);
}

// Zero, negative values and NaN all reach logf as 0 and give minus infinity.
float AIScriptAPIMath::Log(float value) { return logf(fmaxf(0.0f, value)); }
float AIScriptAPIMath::Log10(float value) { return log10f(fmaxf(0.0f, value)); }

float AIScriptAPIMath::EvaluateBSpline(float p0, float p1, float p2, float p3, float factor) {
    const float t = CurveFactor(factor);
    // This is the curve's value at factor 0, a weighted mean of three control values, so the curve
    // need not pass through any of them: 0, 6, 0, 0 starts at about 4.
    const float c0 = (4.0f * p1 + p0 + p2) * kOneSixth;
    const float c1 = (-3.0f * p0 + 3.0f * p2) * kOneSixth;
    const float c2 = (-6.0f * p1 + 3.0f * p0 + 3.0f * p2) * kOneSixth;
    const float c3 = (3.0f * p1 - p0 - 3.0f * p2 + p3) * kOneSixth;
    return c0 + t * (c1 + t * (c2 + t * c3));
}

float AIScriptAPIMath::EvaluateBezier(float p0, float p1, float p2, float p3, float factor) {
    const float t = CurveFactor(factor);
    // The curve runs from p0 to p3, while p1 and p2 only pull on it. Values 0, 0, 1, 1 at factor
    // 0.5 give 0.75 - 0.25 = 0.5.
    return p0 + t * (3.0f * p1 - 3.0f * p0) + t * t * (3.0f * p0 - 6.0f * p1 + 3.0f * p2) +
           t * t * t * (-p0 + 3.0f * p1 - 3.0f * p2 + p3);
}

float AIScriptAPIMath::EvaluateCatmullRom(float p0, float p1, float p2, float p3, float factor) {
    const float t = CurveFactor(factor);
    // The curve runs from p1 at factor 0 to p2 at factor 1; p0 and p3 only shape its slopes.
    // Values 0, 1, 2, 3 at factor 0.5 give 1.5.
    return 0.5f * (2.0f * p1 + t * ((p2 - p0) + t * ((2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) +
                                                     t * (3.0f * p1 - p0 - 3.0f * p2 + p3))));
}

bool AIScriptAPIMath::ComputeRayPlaneIntersection(const float (&values)[kPlaneArgumentCount], Vector3& point) {
    const Ray3 ray = RaySegment(values);
    Plane plane(values[7], values[8], values[9], values[10]);
    // The tolerance leaves a plane that already has a unit normal exactly as passed.
    if (fabsf(plane.GetNormal().GetSqrLength() - 1.0f) >= kZeroDifference) plane.Normalize();
    float sqrDist = 0.0f;
    const bool hit = ray.Intersect(plane, sqrDist, false);
    return HitPoint(ray, hit, sqrDist, point);
}

bool AIScriptAPIMath::ComputeRaySphereIntersection(const float (&values)[kSphereArgumentCount], Vector3& point) {
    const Ray3 ray = RaySegment(values);
    float sqrDist = 0.0f;
    // Values 7 to 9 are the centre and value 10 is the radius.
    const bool hit = ray.Intersect(Sphere(VectorAt(values + 7), values[10]), sqrDist);
    return HitPoint(ray, hit, sqrDist, point);
}

bool AIScriptAPIMath::ComputeRayAABoxIntersection(const float (&values)[kBoxArgumentCount], Vector3& point) {
    const Ray3 ray = RaySegment(values);
    float sqrDist = 0.0f;
    // The corners take values 7 to 9 and 10 to 12, which makes the 13 of kBoxArgumentCount.
    const bool hit = ray.Intersect(Box(VectorAt(values + 7), VectorAt(values + 10)), sqrDist);
    return HitPoint(ray, hit, sqrDist, point);
}

Vector3 AIScriptAPIMath::VectorAdd(float x1, float y1, float z1, float x2, float y2, float z2) {
    return Vector3(x1 + x2, y1 + y2, z1 + z2);
}

Vector3 AIScriptAPIMath::VectorSubtract(float x1, float y1, float z1, float x2, float y2, float z2) {
    return Vector3(x1 - x2, y1 - y2, z1 - z2);
}

float AIScriptAPIMath::VectorDotProduct(float x1, float y1, float z1, float x2, float y2, float z2) {
    return x1 * x2 + y1 * y2 + z1 * z2;
}

Vector3 AIScriptAPIMath::VectorCrossProduct(float x1, float y1, float z1, float x2, float y2, float z2) {
    // The order of the operands sets the sign: x axis by y axis gives (0, 0, 1), and swapping them
    // gives (0, 0, -1).
    return Vector3(y1 * z2 - z1 * y2, z1 * x2 - x1 * z2, x1 * y2 - y1 * x2);
}

Vector3 AIScriptAPIMath::VectorNormalize(float x, float y, float z) {
    const Vector3 v(x, y, z);
    return v * NormalizeFactor(v.GetSqrLength());
}

float AIScriptAPIMath::VectorLength(float x, float y, float z) { return sqrtf(x * x + y * y + z * z); }

Vector3 AIScriptAPIMath::VectorScale(float x, float y, float z, float scale) {
    return Vector3(x * scale, y * scale, z * scale);
}

Vector3 AIScriptAPIMath::VectorInterpolate(float x1, float y1, float z1, float x2, float y2, float z2, float factor) {
    // Factors outside [0, 1] continue along the line: from 0 to 10, factor 2 gives 20.
    return Vector3((x2 - x1) * factor + x1, (y2 - y1) * factor + y1, (z2 - z1) * factor + z1);
}

Vector3 AIScriptAPIMath::VectorReflect(float x1, float y1, float z1, float x2, float y2, float z2) {
    const float twice = 2.0f * (x1 * x2 + y1 * y2 + z1 * z2);
    // (1, -1, 0) against normal (0, 1, 0) has twice = -2 and gives (1, 1, 0). A normal of another
    // length scales the correction by its squared length.
    return Vector3(x1 - x2 * twice, y1 - y2 * twice, z1 - z2 * twice);
}

Vector3 AIScriptAPIMath::VectorSetLength(float x, float y, float z, float length) {
    // A vector too short to normalise stays (0, 0, 0) for any finite length, and a negative length
    // reverses the direction.
    return VectorNormalize(x, y, z) * length;
}

}  // namespace EngineCore
}  // namespace Velmora
