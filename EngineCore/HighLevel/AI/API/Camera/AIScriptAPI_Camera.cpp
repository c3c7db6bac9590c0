// The "camera" package: its tables and bindings, each one call of AIScriptAPICamera.
#include "EngineCore/HighLevel/AI/API/Camera/AIScriptAPI_Camera.h"

#include "EngineCore/HighLevel/AI/API/AIScriptAPIBinding.h"
#include "EngineCore/HighLevel/AI/API/Camera/AIScriptAPICamera.h"

namespace Velmora {
namespace EngineCore {

// Publishes the "camera" package to Lua. Two tables built from AIScriptAPI_Camera.def list its
// functions and constants, and the package instance hands both to AIScriptAPIPackage. A script
// call arrives in one of the AIScriptAPI_camera_ functions, which passes the Lua state to
// AIScriptAPIBinding with an AIScriptAPICamera method as template argument; the number it returns
// tells Lua how many results to take from the stack. The code keeps no changing state of its own.
// The header declares a function for each row of the .def, so a new row needs a matching
// definition here.
int AIScriptAPIPushResult(lua_State* state, const AIScriptAPICameraPair& value) {
    // Lua hands results over in the order they were pushed, so the first number must go first: a
    // pair of 0.25 and -0.5 reaches "local a, b = ..." as a = 0.25 and b = -0.5. The count this
    // push returns is dropped; the 1 in the return below stands for it.
    PushNumberResult(state, value.fFirst);
    // With one value reported by the second push, the sum is 2. Lua takes that many values from
    // the top of the stack, so a count of 1 would lose the first number and give the script the
    // second in its place.
    return 1 + PushNumberResult(state, value.fSecond);
}

namespace {
// The .def is included several times, and the macros set just before an inclusion decide what its
// rows turn into; here they become table entries. The end row closes the table, so new functions
// are added in the .def and not after it.
const ScriptAPIFunction kFunctions[] = {
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_FUNCTION_ROW
#define AISCRIPTAPI_NOTED_FUNCTION AISCRIPTAPI_NOTED_FUNCTION_ROW
#include "EngineCore/HighLevel/AI/API/Camera/AIScriptAPI_Camera.def"
    AISCRIPTAPI_END_FUNCTION_ROW};
// A second pass over the same .def, now with the constant macro set, so the constants and
// functions of the package are kept in one list.
const ScriptAPIConstant kConstants[] = {
#define AISCRIPTAPI_CONSTANT AISCRIPTAPI_CONSTANT_ROW
#include "EngineCore/HighLevel/AI/API/Camera/AIScriptAPI_Camera.def"
    AISCRIPTAPI_END_CONSTANT_ROW};
}  // namespace

// The tables have to be defined above this line, as the constructor names them. Being constexpr,
// it allows the instance to be set up as a constant, without depending on the order in which
// static objects of other source files are constructed.
constexpr AIScriptAPI_Camera::AIScriptAPI_Camera() : AIScriptAPIPackage("camera", kFunctions, kConstants) {}

// The constructor is private, so other code reaches the package through this object and cannot
// make a second one.
const AIScriptAPI_Camera AIScriptAPI_Camera::oInstance;

// The pattern for the bindings below: the method is a template argument, fixed at compile time, so
// its type gives the template the parameters and the result. A changed signature in
// AIScriptAPICamera therefore needs no edit here, but it does change what scripts have to pass.
int AIScriptAPI_camera_setFieldOfView(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPICamera::SetFieldOfView>(state);
}
// Getters go through the same template as setters; the method's result type, not a separate kind
// of binding, makes the difference.
int AIScriptAPI_camera_getFieldOfView(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPICamera::GetFieldOfView>(state);
}
// Nothing here compares the minimum with the maximum. The two are set by separate calls, so a rule
// that ties them together belongs in AIScriptAPICamera, where the native twins get it too.
int AIScriptAPI_camera_setMinViewDistance(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPICamera::SetMinViewDistance>(state);
}
int AIScriptAPI_camera_getMinViewDistance(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPICamera::GetMinViewDistance>(state);
}
int AIScriptAPI_camera_setMaxViewDistance(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPICamera::SetMaxViewDistance>(state);
}
int AIScriptAPI_camera_getMaxViewDistance(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPICamera::GetMaxViewDistance>(state);
}
// This and unprojectPoint are separate methods with no result kept between them here, so a script
// may call either without the other.
int AIScriptAPI_camera_projectPoint(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPICamera::ProjectPoint>(state);
}
int AIScriptAPI_camera_unprojectPoint(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPICamera::UnprojectPoint>(state);
}
int AIScriptAPI_camera_isPointInFrustum(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPICamera::IsPointInFrustum>(state);
}
int AIScriptAPI_camera_isSphereInFrustum(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPICamera::IsSphereInFrustum>(state);
}
int AIScriptAPI_camera_setFrustumMargins(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPICamera::SetFrustumMargins>(state);
}
int AIScriptAPI_camera_setRenderMap(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPICamera::SetRenderMap>(state);
}
int AIScriptAPI_camera_getRenderMapName(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPICamera::GetRenderMapName>(state);
}
int AIScriptAPI_camera_setAspectRatioScale(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPICamera::SetAspectRatioScale>(state);
}
int AIScriptAPI_camera_getAspectRatioScale(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPICamera::GetAspectRatioScale>(state);
}
int AIScriptAPI_camera_setMotionBlurFactor(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPICamera::SetMotionBlurFactor>(state);
}
int AIScriptAPI_camera_getMotionBlurFactor(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPICamera::GetMotionBlurFactor>(state);
}
int AIScriptAPI_camera_setVelocityBlurFactor(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPICamera::SetVelocityBlurFactor>(state);
}
int AIScriptAPI_camera_getVelocityBlurFactor(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPICamera::GetVelocityBlurFactor>(state);
}
int AIScriptAPI_camera_setDepthBlurFactor(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPICamera::SetDepthBlurFactor>(state);
}
int AIScriptAPI_camera_getDepthBlurFactor(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPICamera::GetDepthBlurFactor>(state);
}
// The focus range is set as two separate values, so between the two calls a script has changed
// just one end of it.
int AIScriptAPI_camera_setDepthBlurFocusRangeMin(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPICamera::SetDepthBlurFocusRangeMin>(state);
}
int AIScriptAPI_camera_getDepthBlurFocusRangeMin(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPICamera::GetDepthBlurFocusRangeMin>(state);
}
int AIScriptAPI_camera_setDepthBlurFocusRangeMax(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPICamera::SetDepthBlurFocusRangeMax>(state);
}
int AIScriptAPI_camera_getDepthBlurFocusRangeMax(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPICamera::GetDepthBlurFocusRangeMax>(state);
}
int AIScriptAPI_camera_setDistortionFactor(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPICamera::SetDistortionFactor>(state);
}
int AIScriptAPI_camera_getDistortionFactor(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPICamera::GetDistortionFactor>(state);
}
int AIScriptAPI_camera_setDistortionAmplitude(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPICamera::SetDistortionAmplitude>(state);
}
int AIScriptAPI_camera_getDistortionAmplitude(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPICamera::GetDistortionAmplitude>(state);
}
int AIScriptAPI_camera_setDistortionFrequency(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPICamera::SetDistortionFrequency>(state);
}
int AIScriptAPI_camera_getDistortionFrequency(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPICamera::GetDistortionFrequency>(state);
}
int AIScriptAPI_camera_setDistortionTiling(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPICamera::SetDistortionTiling>(state);
}
int AIScriptAPI_camera_getDistortionTiling(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPICamera::GetDistortionTiling>(state);
}
// The names with "DistortionMap" are a second group beside the plain "Distortion" ones:
// setDistortionFactor and setDistortionMapFactor lead to different methods. If a binding names the
// wrong one, the compiler has no reason to object, so check the pair when copying a line.
int AIScriptAPI_camera_setDistortionMapFactor(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPICamera::SetDistortionMapFactor>(state);
}
int AIScriptAPI_camera_getDistortionMapFactor(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPICamera::GetDistortionMapFactor>(state);
}
int AIScriptAPI_camera_setDistortionMapAmplitude(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPICamera::SetDistortionMapAmplitude>(state);
}
int AIScriptAPI_camera_getDistortionMapAmplitude(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPICamera::GetDistortionMapAmplitude>(state);
}
int AIScriptAPI_camera_setDistortionMapUVOffset(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPICamera::SetDistortionMapUVOffset>(state);
}
int AIScriptAPI_camera_getDistortionMapUVOffset(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPICamera::GetDistortionMapUVOffset>(state);
}
int AIScriptAPI_camera_setDistortionMapUVScale(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPICamera::SetDistortionMapUVScale>(state);
}
int AIScriptAPI_camera_getDistortionMapUVScale(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPICamera::GetDistortionMapUVScale>(state);
}
// The mode is handed on as the script gave it; the addressing constants of the package are the
// values meant for it.
int AIScriptAPI_camera_setDistortionMapAddressingMode(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPICamera::SetDistortionMapAddressingMode>(state);
}
int AIScriptAPI_camera_getDistortionMapAddressingMode(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPICamera::GetDistortionMapAddressingMode>(state);
}
// Unlike the values around it, the distortion map has no getter among these bindings.
int AIScriptAPI_camera_setDistortionMap(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPICamera::SetDistortionMap>(state);
}
// Creating, fetching and enabling the distortion mesh are three bindings, and this one calls none
// of the others.
int AIScriptAPI_camera_createDistortionMesh(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPICamera::CreateDistortionMesh>(state);
}
int AIScriptAPI_camera_getDistortionMesh(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPICamera::GetDistortionMesh>(state);
}
int AIScriptAPI_camera_enableDistortionMesh(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPICamera::EnableDistortionMesh>(state);
}
// The clear flag and the clear color are passed on separately; setting one here does not touch the
// other.
int AIScriptAPI_camera_setDistortionMeshClearFlag(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPICamera::SetDistortionMeshClearFlag>(state);
}
int AIScriptAPI_camera_setDistortionMeshClearColor(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPICamera::SetDistortionMeshClearColor>(state);
}

}  // namespace EngineCore
}  // namespace Velmora
