// The "math" package: its tables and bindings, over the operations of AIScriptAPIMath.
#include "EngineCore/HighLevel/AI/API/Math/AIScriptAPI_Math.h"

#include <lua.hpp>

#include "EngineCore/HighLevel/AI/API/AIScriptAPIBinding.h"
#include "EngineCore/HighLevel/AI/API/Math/AIScriptAPIMath.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Defines the script side of the "math" package: two tables built from one .def list, the package
// object that carries them, and the Lua bindings. A script call enters a binding with the Lua
// state, which reads the arguments from the stack, runs the matching static operation of
// AIScriptAPIMath and returns the number of results pushed. The arithmetic stays in
// AIScriptAPIMath because the native bindings call the same operations. The ray intersections take
// a separate path through PushRayResult, since they can miss. The tables must stand above the
// constructor that takes them.
const ScriptAPIFunction kFunctions[] = {
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_FUNCTION_ROW
#include "EngineCore/HighLevel/AI/API/Math/AIScriptAPI_Math.def"
    AISCRIPTAPI_END_FUNCTION_ROW};
// The .def is read a second time with the constant macro defined instead of the function one, so a
// new constant belongs in the .def and not here. The end row has to stay last.
const ScriptAPIConstant kConstants[] = {
#define AISCRIPTAPI_CONSTANT AISCRIPTAPI_CONSTANT_ROW
#include "EngineCore/HighLevel/AI/API/Math/AIScriptAPI_Math.def"
    AISCRIPTAPI_END_CONSTANT_ROW};

// A ray intersection of the first Count number arguments: the hit point, or three nils.
template <u32 Count>
int PushRayResult(lua_State* state, bool (*intersect)(const float (&)[Count], Vector3&)) {
    // Count sizes this array and is also part of the type of intersect, so a count that doesn't
    // fit the operation fails to compile instead of reading too few arguments.
    float values[Count];
    // Lua numbers its arguments from 1, so values[0] comes from argument 1 and values[Count - 1]
    // from argument Count.
    for (u32 i = 0; i < Count; ++i) values[i] = ReadNumberArgument(state, static_cast<int>(i) + 1);
    Vector3 point;
    // The point is used only when intersect returns true; on a miss its contents are ignored.
    if (intersect(values, point)) return AIScriptAPIPushResult(state, point);
    // A miss still fills all three result places, so a script that assigns x, y, z can test x for
    // nil.
    for (int i = 0; i < 3; ++i) lua_pushnil(state);
    return 3;
}
}  // namespace

// Being constexpr and defined ahead of oInstance, the constructor lets the package be initialized
// at compile time, before dynamic initializers run. It is private, so code outside the class can't
// make a second package.
constexpr AIScriptAPI_Math::AIScriptAPI_Math() : AIScriptAPIPackage("math", kFunctions, kConstants) {}

const AIScriptAPI_Math AIScriptAPI_Math::oInstance;

// The operation is a template argument, so the binding takes the number and types of its arguments
// from that function's signature. Changing the signature of Clamp changes what scripts must pass,
// and the native twin with it.
int AIScriptAPI_math_clamp(lua_State* state) { return AIScriptAPIBinding<&AIScriptAPIMath::Clamp>(state); }
int AIScriptAPI_math_interpolate(lua_State* state) { return AIScriptAPIBinding<&AIScriptAPIMath::Interpolate>(state); }
// Angles are in degrees, unlike Lua's own math.sin: 90 gives about 1 here, where radians would
// give about 0.89.
int AIScriptAPI_math_sin(lua_State* state) { return AIScriptAPIBinding<&AIScriptAPIMath::Sin>(state); }
int AIScriptAPI_math_cos(lua_State* state) { return AIScriptAPIBinding<&AIScriptAPIMath::Cos>(state); }
int AIScriptAPI_math_tan(lua_State* state) { return AIScriptAPIBinding<&AIScriptAPIMath::Tan>(state); }
int AIScriptAPI_math_asin(lua_State* state) { return AIScriptAPIBinding<&AIScriptAPIMath::Asin>(state); }
int AIScriptAPI_math_acos(lua_State* state) { return AIScriptAPIBinding<&AIScriptAPIMath::Acos>(state); }
int AIScriptAPI_math_atan(lua_State* state) { return AIScriptAPIBinding<&AIScriptAPIMath::Atan>(state); }
int AIScriptAPI_math_atan2(lua_State* state) { return AIScriptAPIBinding<&AIScriptAPIMath::Atan2>(state); }
int AIScriptAPI_math_min(lua_State* state) { return AIScriptAPIBinding<&AIScriptAPIMath::Min>(state); }
int AIScriptAPI_math_max(lua_State* state) { return AIScriptAPIBinding<&AIScriptAPIMath::Max>(state); }
int AIScriptAPI_math_sqrt(lua_State* state) { return AIScriptAPIBinding<&AIScriptAPIMath::Sqrt>(state); }
int AIScriptAPI_math_resetRandomSeed(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIMath::ResetRandomSeed>(state);
}
int AIScriptAPI_math_random(lua_State* state) { return AIScriptAPIBinding<&AIScriptAPIMath::Random>(state); }
int AIScriptAPI_math_gaussianRandom(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIMath::GaussianRandom>(state);
}
int AIScriptAPI_math_pow(lua_State* state) { return AIScriptAPIBinding<&AIScriptAPIMath::Pow>(state); }
int AIScriptAPI_math_floor(lua_State* state) { return AIScriptAPIBinding<&AIScriptAPIMath::Floor>(state); }
int AIScriptAPI_math_ceil(lua_State* state) { return AIScriptAPIBinding<&AIScriptAPIMath::Ceil>(state); }
int AIScriptAPI_math_trunc(lua_State* state) { return AIScriptAPIBinding<&AIScriptAPIMath::Trunc>(state); }
int AIScriptAPI_math_roundToNearestInteger(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIMath::RoundToNearestInteger>(state);
}
// A negative argument reads as a large unsigned number: -1 becomes 4294967295, which is above 2^31
// and so gives 2147483648.
int AIScriptAPI_math_roundToNearestPowerOfTwo(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIMath::RoundToNearestPowerOfTwo>(state);
}
int AIScriptAPI_math_abs(lua_State* state) { return AIScriptAPIBinding<&AIScriptAPIMath::Abs>(state); }
int AIScriptAPI_math_mod(lua_State* state) { return AIScriptAPIBinding<&AIScriptAPIMath::Mod>(state); }
int AIScriptAPI_math_log(lua_State* state) { return AIScriptAPIBinding<&AIScriptAPIMath::Log>(state); }
int AIScriptAPI_math_log10(lua_State* state) { return AIScriptAPIBinding<&AIScriptAPIMath::Log10>(state); }
int AIScriptAPI_math_evaluateBSpline(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIMath::EvaluateBSpline>(state);
}
int AIScriptAPI_math_evaluateBezier(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIMath::EvaluateBezier>(state);
}
int AIScriptAPI_math_evaluateCatmullRom(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIMath::EvaluateCatmullRom>(state);
}
// The argument count comes from AIScriptAPIMath, where the native twin takes it too, so both read
// the same list.
int AIScriptAPI_math_computeRayPlaneIntersection(lua_State* state) {
    return PushRayResult<AIScriptAPIMath::kPlaneArgumentCount>(state, &AIScriptAPIMath::ComputeRayPlaneIntersection);
}
int AIScriptAPI_math_computeRaySphereIntersection(lua_State* state) {
    return PushRayResult<AIScriptAPIMath::kSphereArgumentCount>(state, &AIScriptAPIMath::ComputeRaySphereIntersection);
}
int AIScriptAPI_math_computeRayAABoxIntersection(lua_State* state) {
    return PushRayResult<AIScriptAPIMath::kBoxArgumentCount>(state, &AIScriptAPIMath::ComputeRayAABoxIntersection);
}
int AIScriptAPI_math_vectorAdd(lua_State* state) { return AIScriptAPIBinding<&AIScriptAPIMath::VectorAdd>(state); }
int AIScriptAPI_math_vectorSubtract(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIMath::VectorSubtract>(state);
}
int AIScriptAPI_math_vectorDotProduct(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIMath::VectorDotProduct>(state);
}
int AIScriptAPI_math_vectorCrossProduct(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIMath::VectorCrossProduct>(state);
}
int AIScriptAPI_math_vectorNormalize(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIMath::VectorNormalize>(state);
}
int AIScriptAPI_math_vectorLength(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIMath::VectorLength>(state);
}
int AIScriptAPI_math_vectorScale(lua_State* state) { return AIScriptAPIBinding<&AIScriptAPIMath::VectorScale>(state); }
int AIScriptAPI_math_vectorInterpolate(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIMath::VectorInterpolate>(state);
}
int AIScriptAPI_math_vectorReflect(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIMath::VectorReflect>(state);
}
int AIScriptAPI_math_vectorSetLength(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIMath::VectorSetLength>(state);
}

}  // namespace EngineCore
}  // namespace Velmora
