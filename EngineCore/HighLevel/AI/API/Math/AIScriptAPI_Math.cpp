// The "math" package: its tables and bindings.
#include "EngineCore/HighLevel/AI/API/Math/AIScriptAPI_Math.h"

#include <lua.hpp>

#include <cmath>

#include "EngineCore/HighLevel/AI/API/AIScriptAPIFrame.h"
#include "EngineCore/LowLevel/Core/Math/Math.h"
#include "EngineCore/LowLevel/Core/Math/Ray3.h"

namespace Velmora {
namespace EngineCore {

namespace {
const ScriptAPIFunction kFunctions[] = {
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_FUNCTION_ROW
#include "EngineCore/HighLevel/AI/API/Math/AIScriptAPI_Math.def"
    AISCRIPTAPI_END_FUNCTION_ROW};
const ScriptAPIConstant kConstants[] = {
#define AISCRIPTAPI_CONSTANT AISCRIPTAPI_CONSTANT_ROW
#include "EngineCore/HighLevel/AI/API/Math/AIScriptAPI_Math.def"
    AISCRIPTAPI_END_CONSTANT_ROW};

constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kRadiansToDegrees = 57.29578f;
constexpr float kOneSixth = 0.16666667f;
constexpr s32 kRandomModulus = 2147483647;
constexpr u32 kHighestPowerOfTwo = 0x80000000u;

float Number(lua_State* state, int index) { return ReadNumberArgument(state, index); }

Vector3 VectorArguments(lua_State* state, int first) {
    return Vector3(Number(state, first), Number(state, first + 1), Number(state, first + 2));
}

int PushVectorResult(lua_State* state, const Vector3& v) {
    PushNumberResult(state, v.x);
    PushNumberResult(state, v.y);
    PushNumberResult(state, v.z);
    return 3;
}

int PushNoHitResult(lua_State* state) {
    lua_pushnil(state);
    lua_pushnil(state);
    lua_pushnil(state);
    return 3;
}

// The curve factor, clamped to [0, 1].
float CurveFactor(lua_State* state) { return fminf(fmaxf(Number(state, 5), 0.0f), 1.0f); }

// The ray segment of arguments 1 to 7: from the point to the point plus direction times length.
Ray3 RayArguments(lua_State* state) {
    const Vector3 start = VectorArguments(state, 1);
    return Ray3(start, start + VectorArguments(state, 4) * Number(state, 7));
}

// The point at the square root of sqrDist from the ray's start towards its end; three nils
// without a hit.
int PushHitResult(lua_State* state, const Ray3& ray, bool hit, float sqrDist) {
    if (!hit) return PushNoHitResult(state);
    const Vector3 direction = (ray.end - ray.start).GetNormalized();
    return PushVectorResult(state, ray.start + direction * std::sqrt(sqrDist));
}

Vector3 Normalized(const Vector3& v) { return v * NormalizeFactor(v.GetSqrLength()); }

// The nearest power of two to n, a tie going to the lower one.
u32 NearestPowerOfTwo(u32 n) {
    if (n == 0) return 2;
    if (n >= kHighestPowerOfTwo) return kHighestPowerOfTwo;
    if ((n & (n - 1)) == 0) return n;
    u32 lower = 1;
    while (lower * 2 < n) lower *= 2;
    const u32 upper = lower * 2;
    return n - lower > upper - n ? upper : lower;
}
}  // namespace

constexpr AIScriptAPI_Math::AIScriptAPI_Math() : AIScriptAPIPackage("math", kFunctions, kConstants) {}

const AIScriptAPI_Math AIScriptAPI_Math::oInstance;

int AIScriptAPI_math_clamp(lua_State* state) {
    return PushNumberResult(state, fminf(fmaxf(Number(state, 1), Number(state, 2)), Number(state, 3)));
}

int AIScriptAPI_math_interpolate(lua_State* state) {
    const float source = Number(state, 1);
    const float factor = fminf(fmaxf(Number(state, 3), 0.0f), 1.0f);
    return PushNumberResult(state, (Number(state, 2) - source) * factor + source);
}

int AIScriptAPI_math_sin(lua_State* state) { return PushNumberResult(state, sinf(Number(state, 1) * kDegreesToRadians)); }
int AIScriptAPI_math_cos(lua_State* state) { return PushNumberResult(state, cosf(Number(state, 1) * kDegreesToRadians)); }
int AIScriptAPI_math_tan(lua_State* state) { return PushNumberResult(state, tanf(Number(state, 1) * kDegreesToRadians)); }
int AIScriptAPI_math_asin(lua_State* state) { return PushNumberResult(state, asinf(Number(state, 1)) * kRadiansToDegrees); }
int AIScriptAPI_math_acos(lua_State* state) { return PushNumberResult(state, acosf(Number(state, 1)) * kRadiansToDegrees); }
int AIScriptAPI_math_atan(lua_State* state) { return PushNumberResult(state, atanf(Number(state, 1)) * kRadiansToDegrees); }

int AIScriptAPI_math_atan2(lua_State* state) {
    return PushNumberResult(state, atan2f(Number(state, 1), Number(state, 2)) * kRadiansToDegrees);
}

int AIScriptAPI_math_min(lua_State* state) { return PushNumberResult(state, fminf(Number(state, 1), Number(state, 2))); }
int AIScriptAPI_math_max(lua_State* state) { return PushNumberResult(state, fmaxf(Number(state, 1), Number(state, 2))); }
int AIScriptAPI_math_sqrt(lua_State* state) { return PushNumberResult(state, sqrtf(Number(state, 1))); }

int AIScriptAPI_math_resetRandomSeed(lua_State* state) {
    // Truncated to a signed 32-bit integer, then brought into the generator's states 1 .. 2^31 - 2:
    // a negative or 2^31 - 1 state would make Rand leave [0, 1].
    s32 seed = static_cast<s32>(ReadIntegerArgument(state, 1)) % kRandomModulus;
    if (seed < 0) seed += kRandomModulus;
    Math::SetRandomSeed(seed);
    return 0;
}

int AIScriptAPI_math_random(lua_State* state) {
    const float low = Number(state, 1);
    const float range = Number(state, 2) - low;
    if (fabsf(range) < 0.000001f) return PushNumberResult(state, low);
    return PushNumberResult(state, range * Math::Rand() + low);
}

int AIScriptAPI_math_gaussianRandom(lua_State* state) {
    return PushNumberResult(state, Math::GaussianRand(Number(state, 1), Number(state, 2)));
}

int AIScriptAPI_math_pow(lua_State* state) { return PushNumberResult(state, powf(Number(state, 1), Number(state, 2))); }
int AIScriptAPI_math_floor(lua_State* state) { return PushNumberResult(state, floorf(Number(state, 1))); }
int AIScriptAPI_math_ceil(lua_State* state) { return PushNumberResult(state, ceilf(Number(state, 1))); }

int AIScriptAPI_math_trunc(lua_State* state) {
    const float value = Number(state, 1);
    const u32 decimals = ReadIntegerArgument(state, 2);
    // A NaN takes the floor side, as a value that is not below 0.
    const bool below = value < 0.0f;
    if (decimals == 0) return PushNumberResult(state, below ? ceilf(value) : floorf(value));
    const float scale = powf(10.0f, static_cast<float>(decimals));
    const float scaled = value * scale;
    return PushNumberResult(state, (below ? ceilf(scaled) : floorf(scaled)) / scale);
}

int AIScriptAPI_math_roundToNearestInteger(lua_State* state) {
    const float value = Number(state, 1);
    const float lower = floorf(value);
    return PushNumberResult(state, value - lower > 0.5f ? lower + 1.0f : lower);
}

int AIScriptAPI_math_roundToNearestPowerOfTwo(lua_State* state) {
    return PushCountResult(state, NearestPowerOfTwo(ReadIntegerArgument(state, 1)));
}

int AIScriptAPI_math_abs(lua_State* state) { return PushNumberResult(state, fabsf(Number(state, 1))); }

int AIScriptAPI_math_mod(lua_State* state) {
    const float divisor = Number(state, 2);
    if (fabsf(divisor) < 0.000001f) return PushNumberResult(state, 0.0f);
    return PushNumberResult(state, fmodf(Number(state, 1), divisor));
}

int AIScriptAPI_math_log(lua_State* state) { return PushNumberResult(state, logf(fmaxf(0.0f, Number(state, 1)))); }
int AIScriptAPI_math_log10(lua_State* state) { return PushNumberResult(state, log10f(fmaxf(0.0f, Number(state, 1)))); }

int AIScriptAPI_math_evaluateBSpline(lua_State* state) {
    const float p0 = Number(state, 1), p1 = Number(state, 2), p2 = Number(state, 3), p3 = Number(state, 4);
    const float t = CurveFactor(state);
    const float c0 = (4.0f * p1 + p0 + p2) * kOneSixth;
    const float c1 = (-3.0f * p0 + 3.0f * p2) * kOneSixth;
    const float c2 = (-6.0f * p1 + 3.0f * p0 + 3.0f * p2) * kOneSixth;
    const float c3 = (3.0f * p1 - p0 - 3.0f * p2 + p3) * kOneSixth;
    return PushNumberResult(state, c0 + t * (c1 + t * (c2 + t * c3)));
}

int AIScriptAPI_math_evaluateBezier(lua_State* state) {
    const float p0 = Number(state, 1), p1 = Number(state, 2), p2 = Number(state, 3), p3 = Number(state, 4);
    const float t = CurveFactor(state);
    return PushNumberResult(state, p0 + t * (3.0f * p1 - 3.0f * p0) + t * t * (3.0f * p0 - 6.0f * p1 + 3.0f * p2) +
                                       t * t * t * (-p0 + 3.0f * p1 - 3.0f * p2 + p3));
}

int AIScriptAPI_math_evaluateCatmullRom(lua_State* state) {
    const float p0 = Number(state, 1), p1 = Number(state, 2), p2 = Number(state, 3), p3 = Number(state, 4);
    const float t = CurveFactor(state);
    return PushNumberResult(
        state, 0.5f * (2.0f * p1 + t * ((p2 - p0) + t * ((2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) +
                                                         t * (3.0f * p1 - p0 - 3.0f * p2 + p3)))));
}

int AIScriptAPI_math_computeRayPlaneIntersection(lua_State* state) {
    const Ray3 ray = RayArguments(state);
    Plane plane(Number(state, 8), Number(state, 9), Number(state, 10), Number(state, 11));
    if (fabsf(plane.GetNormal().GetSqrLength() - 1.0f) >= 0.000001f) plane.Normalize();
    float sqrDist = 0.0f;
    const bool hit = ray.Intersect(plane, sqrDist, false);
    return PushHitResult(state, ray, hit, sqrDist);
}

int AIScriptAPI_math_computeRaySphereIntersection(lua_State* state) {
    const Ray3 ray = RayArguments(state);
    float sqrDist = 0.0f;
    const bool hit = ray.Intersect(Sphere(VectorArguments(state, 8), Number(state, 11)), sqrDist);
    return PushHitResult(state, ray, hit, sqrDist);
}

int AIScriptAPI_math_computeRayAABoxIntersection(lua_State* state) {
    const Ray3 ray = RayArguments(state);
    float sqrDist = 0.0f;
    const bool hit = ray.Intersect(Box(VectorArguments(state, 8), VectorArguments(state, 11)), sqrDist);
    return PushHitResult(state, ray, hit, sqrDist);
}

int AIScriptAPI_math_vectorAdd(lua_State* state) {
    return PushVectorResult(state, VectorArguments(state, 1) + VectorArguments(state, 4));
}

int AIScriptAPI_math_vectorSubtract(lua_State* state) {
    return PushVectorResult(state, VectorArguments(state, 1) - VectorArguments(state, 4));
}

int AIScriptAPI_math_vectorDotProduct(lua_State* state) {
    const Vector3 a = VectorArguments(state, 1), b = VectorArguments(state, 4);
    return PushNumberResult(state, a.x * b.x + a.y * b.y + a.z * b.z);
}

int AIScriptAPI_math_vectorCrossProduct(lua_State* state) {
    const Vector3 a = VectorArguments(state, 1), b = VectorArguments(state, 4);
    return PushVectorResult(state, Vector3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x));
}

int AIScriptAPI_math_vectorNormalize(lua_State* state) { return PushVectorResult(state, Normalized(VectorArguments(state, 1))); }

int AIScriptAPI_math_vectorLength(lua_State* state) {
    const Vector3 v = VectorArguments(state, 1);
    return PushNumberResult(state, sqrtf(v.x * v.x + v.y * v.y + v.z * v.z));
}

int AIScriptAPI_math_vectorScale(lua_State* state) { return PushVectorResult(state, VectorArguments(state, 1) * Number(state, 4)); }

int AIScriptAPI_math_vectorInterpolate(lua_State* state) {
    const Vector3 a = VectorArguments(state, 1), b = VectorArguments(state, 4);
    const float factor = Number(state, 7);
    return PushVectorResult(state, Vector3((b.x - a.x) * factor + a.x, (b.y - a.y) * factor + a.y, (b.z - a.z) * factor + a.z));
}

int AIScriptAPI_math_vectorReflect(lua_State* state) {
    const Vector3 a = VectorArguments(state, 1), b = VectorArguments(state, 4);
    const float twice = 2.0f * (a.x * b.x + a.y * b.y + a.z * b.z);
    return PushVectorResult(state, a - b * twice);
}

int AIScriptAPI_math_vectorSetLength(lua_State* state) {
    return PushVectorResult(state, Normalized(VectorArguments(state, 1)) * Number(state, 4));
}

}  // namespace EngineCore
}  // namespace Velmora
