// The "math" package's native bindings, over the operations of AIScriptAPIMath as their script
// twins.
#include "EngineCore/HighLevel/AI/API/AIScriptAPINative.h"
#include "EngineCore/HighLevel/AI/API/Math/AIScriptAPIMath.h"
#include "EngineCore/HighLevel/AI/API/Math/AIScriptAPI_Math.h"

namespace Velmora {
namespace EngineCore {

namespace {
// A ray intersection of the first Count arguments: the hit point, or three nil results.
template <u32 Count>
int WriteRayResult(AISCRIPTAPI_NATIVE_PARAMETERS, bool (*intersect)(const float (&)[Count], Vector3&)) {
    // The array type must match the parameter of intersect exactly, which ties Count to the
    // operation at compile time.
    float values[Count];
    // Native arguments count from 0, where the Lua twin counts from 1: args[0] holds what a script
    // passes as argument 1. The loop runs Count times however many arguments came, so argc goes
    // into each read.
    for (u32 i = 0; i < Count; ++i) values[i] = ReadNativeNumber(argc, args, static_cast<int>(i));
    Vector3 point;
    // Only a true return makes the point meaningful, so it is written to the results on this path
    // alone.
    if (intersect(values, point)) return AIScriptAPIWriteNativeResult(results, point);
    // Each call fills its own slot, so the order in which the sum is evaluated doesn't matter. The
    // sum is the result count handed back to the caller, and results must have room for three
    // entries on a miss as on a hit.
    return WriteNativeNil(results[0]) + WriteNativeNil(results[1]) + WriteNativeNil(results[2]);
}
}  // namespace

int KVEX_AIScriptAPI_math_clamp(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIMath::Clamp>(argc, args, results);
}
int KVEX_AIScriptAPI_math_interpolate(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIMath::Interpolate>(argc, args, results);
}
// The step from degrees to radians belongs to AIScriptAPIMath::Sin. Converting here as well would
// apply it twice and make native results differ from the script ones.
int KVEX_AIScriptAPI_math_sin(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIMath::Sin>(argc, args, results);
}
int KVEX_AIScriptAPI_math_cos(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIMath::Cos>(argc, args, results);
}
int KVEX_AIScriptAPI_math_tan(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIMath::Tan>(argc, args, results);
}
int KVEX_AIScriptAPI_math_asin(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIMath::Asin>(argc, args, results);
}
int KVEX_AIScriptAPI_math_acos(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIMath::Acos>(argc, args, results);
}
int KVEX_AIScriptAPI_math_atan(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIMath::Atan>(argc, args, results);
}
int KVEX_AIScriptAPI_math_atan2(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIMath::Atan2>(argc, args, results);
}
int KVEX_AIScriptAPI_math_min(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIMath::Min>(argc, args, results);
}
int KVEX_AIScriptAPI_math_max(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIMath::Max>(argc, args, results);
}
int KVEX_AIScriptAPI_math_sqrt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIMath::Sqrt>(argc, args, results);
}
// Native code and scripts reseed through the same function, so a reset made here also changes the
// numbers scripts draw afterwards. Seeds 0 and 1 start the same sequence, as 0 is mapped to 1.
int KVEX_AIScriptAPI_math_resetRandomSeed(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIMath::ResetRandomSeed>(argc, args, results);
}
// A draw moves the generator on, so the order of calls matters when a sequence has to be repeated
// after a reset.
int KVEX_AIScriptAPI_math_random(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIMath::Random>(argc, args, results);
}
int KVEX_AIScriptAPI_math_gaussianRandom(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIMath::GaussianRandom>(argc, args, results);
}
int KVEX_AIScriptAPI_math_pow(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIMath::Pow>(argc, args, results);
}
int KVEX_AIScriptAPI_math_floor(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIMath::Floor>(argc, args, results);
}
int KVEX_AIScriptAPI_math_ceil(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIMath::Ceil>(argc, args, results);
}
int KVEX_AIScriptAPI_math_trunc(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIMath::Trunc>(argc, args, results);
}
int KVEX_AIScriptAPI_math_roundToNearestInteger(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIMath::RoundToNearestInteger>(argc, args, results);
}
// The largest result, 2147483648, is one more than a signed 32-bit integer can hold, so callers
// should not store it in one.
int KVEX_AIScriptAPI_math_roundToNearestPowerOfTwo(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIMath::RoundToNearestPowerOfTwo>(argc, args, results);
}
int KVEX_AIScriptAPI_math_abs(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIMath::Abs>(argc, args, results);
}
int KVEX_AIScriptAPI_math_mod(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIMath::Mod>(argc, args, results);
}
int KVEX_AIScriptAPI_math_log(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIMath::Log>(argc, args, results);
}
int KVEX_AIScriptAPI_math_log10(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIMath::Log10>(argc, args, results);
}
int KVEX_AIScriptAPI_math_evaluateBSpline(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIMath::EvaluateBSpline>(argc, args, results);
}
int KVEX_AIScriptAPI_math_evaluateBezier(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIMath::EvaluateBezier>(argc, args, results);
}
int KVEX_AIScriptAPI_math_evaluateCatmullRom(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIMath::EvaluateCatmullRom>(argc, args, results);
}
// The ray operations return a hit flag and fill the point through a reference, so they go through
// WriteRayResult, which turns the flag into either a point or nils. The generic binding has no
// such step for a bool and an output parameter.
int KVEX_AIScriptAPI_math_computeRayPlaneIntersection(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return WriteRayResult<AIScriptAPIMath::kPlaneArgumentCount>(argc, args, results,
                                                                &AIScriptAPIMath::ComputeRayPlaneIntersection);
}
int KVEX_AIScriptAPI_math_computeRaySphereIntersection(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return WriteRayResult<AIScriptAPIMath::kSphereArgumentCount>(argc, args, results,
                                                                 &AIScriptAPIMath::ComputeRaySphereIntersection);
}
// The values reach the operation in the order they were passed, so reordering what
// ComputeRayAABoxIntersection expects would change the calling convention for native code and
// scripts alike.
int KVEX_AIScriptAPI_math_computeRayAABoxIntersection(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return WriteRayResult<AIScriptAPIMath::kBoxArgumentCount>(argc, args, results,
                                                              &AIScriptAPIMath::ComputeRayAABoxIntersection);
}
// Vectors are passed flat, three numbers each: (1, 2, 3) and (4, 5, 6) arrive as six arguments,
// and the sum 5, 7, 9 takes three result slots.
int KVEX_AIScriptAPI_math_vectorAdd(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIMath::VectorAdd>(argc, args, results);
}
int KVEX_AIScriptAPI_math_vectorSubtract(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIMath::VectorSubtract>(argc, args, results);
}
// Two vectors go in but a single number comes out: (1, 2, 3) and (4, 5, 6) give 4 + 10 + 18 = 32,
// so one result slot is used.
int KVEX_AIScriptAPI_math_vectorDotProduct(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIMath::VectorDotProduct>(argc, args, results);
}
int KVEX_AIScriptAPI_math_vectorCrossProduct(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIMath::VectorCrossProduct>(argc, args, results);
}
int KVEX_AIScriptAPI_math_vectorNormalize(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIMath::VectorNormalize>(argc, args, results);
}
int KVEX_AIScriptAPI_math_vectorLength(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIMath::VectorLength>(argc, args, results);
}
int KVEX_AIScriptAPI_math_vectorScale(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIMath::VectorScale>(argc, args, results);
}
int KVEX_AIScriptAPI_math_vectorInterpolate(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIMath::VectorInterpolate>(argc, args, results);
}
int KVEX_AIScriptAPI_math_vectorReflect(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIMath::VectorReflect>(argc, args, results);
}
// For the vector 3, 4, 0 of length 5, a new length of 10 gives 6, 8, 0, written as three separate
// results.
int KVEX_AIScriptAPI_math_vectorSetLength(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIMath::VectorSetLength>(argc, args, results);
}

}  // namespace EngineCore
}  // namespace Velmora
