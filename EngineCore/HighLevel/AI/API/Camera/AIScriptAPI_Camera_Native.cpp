// The "camera" package's native bindings, each one call of AIScriptAPICamera as its script twin.
#include "EngineCore/HighLevel/AI/API/AIScriptAPINative.h"
#include "EngineCore/HighLevel/AI/API/Camera/AIScriptAPICamera.h"
#include "EngineCore/HighLevel/AI/API/Camera/AIScriptAPI_Camera.h"

namespace Velmora {
namespace EngineCore {

// Gives native code the same "camera" functions that scripts have, without a Lua state. A call
// brings an argument count, an argument array and a result array, and AIScriptAPINativeBinding
// passes them to the AIScriptAPICamera method named as its template argument. The script bindings
// name the same methods, so a change in behavior made there reaches both kinds of caller. The pair
// overload here is the counterpart of the one that pushes to Lua, and its return value is likewise
// a count of results. Nothing is stored between calls.
int AIScriptAPIWriteNativeResult(KVEX::AIVariable* results, const AIScriptAPICameraPair& value) {
    // Results are placed by index instead of by push order: a pair of 0.25 and -0.5 puts 0.25 in
    // results[0] and -0.5 in results[1], the order in which a script receives them.
    WriteNativeNumber(results[0], value.fFirst);
    // The caller's array must have room for two results, as both slots are written without a check
    // of its size. The 1 counts the first slot, whose own count is dropped above, so the sum is 2
    // when the second write reports one.
    return 1 + WriteNativeNumber(results[1], value.fSecond);
}

// The pattern for the bindings below. The parameter macro has to declare argc, args and results
// under just these names, because the bodies use them directly. Argument types are not repeated
// here; they come from the method's own signature.
int KVEX_AIScriptAPI_camera_setFieldOfView(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPICamera::SetFieldOfView>(argc, args, results);
}
// Even a getter is given args, since the camera object it is asked about has to come in as an
// argument; there is no current camera in these bindings.
int KVEX_AIScriptAPI_camera_getFieldOfView(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPICamera::GetFieldOfView>(argc, args, results);
}
// The minimum travels alone, as in the script twin, and is not checked here against the maximum.
int KVEX_AIScriptAPI_camera_setMinViewDistance(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPICamera::SetMinViewDistance>(argc, args, results);
}
int KVEX_AIScriptAPI_camera_getMinViewDistance(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPICamera::GetMinViewDistance>(argc, args, results);
}
int KVEX_AIScriptAPI_camera_setMaxViewDistance(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPICamera::SetMaxViewDistance>(argc, args, results);
}
int KVEX_AIScriptAPI_camera_getMaxViewDistance(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPICamera::GetMaxViewDistance>(argc, args, results);
}
// Just the way in and out differs from the script twin; the mapping itself is the same method, so
// both callers get the same answer for the same camera and point.
int KVEX_AIScriptAPI_camera_projectPoint(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPICamera::ProjectPoint>(argc, args, results);
}
int KVEX_AIScriptAPI_camera_unprojectPoint(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPICamera::UnprojectPoint>(argc, args, results);
}
// The point and sphere tests are bound to two methods, so a change to one test does not carry over
// to the other unless AIScriptAPICamera shares the work.
int KVEX_AIScriptAPI_camera_isPointInFrustum(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPICamera::IsPointInFrustum>(argc, args, results);
}
int KVEX_AIScriptAPI_camera_isSphereInFrustum(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPICamera::IsSphereInFrustum>(argc, args, results);
}
// The margins are handed on without a look at them, so limits on their values have to be set in
// AIScriptAPICamera.
int KVEX_AIScriptAPI_camera_setFrustumMargins(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPICamera::SetFrustumMargins>(argc, args, results);
}
// Set and get are not mirror images: the getter below is named for the map's name, and both names
// must match their rows in the .def.
int KVEX_AIScriptAPI_camera_setRenderMap(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPICamera::SetRenderMap>(argc, args, results);
}
int KVEX_AIScriptAPI_camera_getRenderMapName(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPICamera::GetRenderMapName>(argc, args, results);
}
int KVEX_AIScriptAPI_camera_setAspectRatioScale(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPICamera::SetAspectRatioScale>(argc, args, results);
}
int KVEX_AIScriptAPI_camera_getAspectRatioScale(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPICamera::GetAspectRatioScale>(argc, args, results);
}
// The blur and distortion bindings from here on keep to one order, setter then getter, the same as
// in the script bindings, which makes the two lists easy to compare when a row is added.
int KVEX_AIScriptAPI_camera_setMotionBlurFactor(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPICamera::SetMotionBlurFactor>(argc, args, results);
}
int KVEX_AIScriptAPI_camera_getMotionBlurFactor(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPICamera::GetMotionBlurFactor>(argc, args, results);
}
int KVEX_AIScriptAPI_camera_setVelocityBlurFactor(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPICamera::SetVelocityBlurFactor>(argc, args, results);
}
int KVEX_AIScriptAPI_camera_getVelocityBlurFactor(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPICamera::GetVelocityBlurFactor>(argc, args, results);
}
int KVEX_AIScriptAPI_camera_setDepthBlurFactor(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPICamera::SetDepthBlurFactor>(argc, args, results);
}
int KVEX_AIScriptAPI_camera_getDepthBlurFactor(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPICamera::GetDepthBlurFactor>(argc, args, results);
}
// As with the view distances, each end of the focus range has its own call, and no order between
// the two is enforced here.
int KVEX_AIScriptAPI_camera_setDepthBlurFocusRangeMin(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPICamera::SetDepthBlurFocusRangeMin>(argc, args, results);
}
int KVEX_AIScriptAPI_camera_getDepthBlurFocusRangeMin(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPICamera::GetDepthBlurFocusRangeMin>(argc, args, results);
}
int KVEX_AIScriptAPI_camera_setDepthBlurFocusRangeMax(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPICamera::SetDepthBlurFocusRangeMax>(argc, args, results);
}
int KVEX_AIScriptAPI_camera_getDepthBlurFocusRangeMax(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPICamera::GetDepthBlurFocusRangeMax>(argc, args, results);
}
// Differs from the later setDistortionMapFactor by one word. Both can fit the template, so a
// mix-up would compile and simply change the wrong value.
int KVEX_AIScriptAPI_camera_setDistortionFactor(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPICamera::SetDistortionFactor>(argc, args, results);
}
int KVEX_AIScriptAPI_camera_getDistortionFactor(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPICamera::GetDistortionFactor>(argc, args, results);
}
int KVEX_AIScriptAPI_camera_setDistortionAmplitude(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPICamera::SetDistortionAmplitude>(argc, args, results);
}
int KVEX_AIScriptAPI_camera_getDistortionAmplitude(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPICamera::GetDistortionAmplitude>(argc, args, results);
}
int KVEX_AIScriptAPI_camera_setDistortionFrequency(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPICamera::SetDistortionFrequency>(argc, args, results);
}
int KVEX_AIScriptAPI_camera_getDistortionFrequency(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPICamera::GetDistortionFrequency>(argc, args, results);
}
int KVEX_AIScriptAPI_camera_setDistortionTiling(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPICamera::SetDistortionTiling>(argc, args, results);
}
int KVEX_AIScriptAPI_camera_getDistortionTiling(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPICamera::GetDistortionTiling>(argc, args, results);
}
int KVEX_AIScriptAPI_camera_setDistortionMapFactor(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPICamera::SetDistortionMapFactor>(argc, args, results);
}
int KVEX_AIScriptAPI_camera_getDistortionMapFactor(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPICamera::GetDistortionMapFactor>(argc, args, results);
}
int KVEX_AIScriptAPI_camera_setDistortionMapAmplitude(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPICamera::SetDistortionMapAmplitude>(argc, args, results);
}
int KVEX_AIScriptAPI_camera_getDistortionMapAmplitude(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPICamera::GetDistortionMapAmplitude>(argc, args, results);
}
// The offset and the scale of the map have separate setters; changing one here leaves the other to
// keep what it had.
int KVEX_AIScriptAPI_camera_setDistortionMapUVOffset(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPICamera::SetDistortionMapUVOffset>(argc, args, results);
}
int KVEX_AIScriptAPI_camera_getDistortionMapUVOffset(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPICamera::GetDistortionMapUVOffset>(argc, args, results);
}
int KVEX_AIScriptAPI_camera_setDistortionMapUVScale(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPICamera::SetDistortionMapUVScale>(argc, args, results);
}
int KVEX_AIScriptAPI_camera_getDistortionMapUVScale(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPICamera::GetDistortionMapUVScale>(argc, args, results);
}
// The package's named constants are in the table built for Lua; a native caller passes the mode's
// value itself as an argument.
int KVEX_AIScriptAPI_camera_setDistortionMapAddressingMode(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPICamera::SetDistortionMapAddressingMode>(argc, args, results);
}
int KVEX_AIScriptAPI_camera_getDistortionMapAddressingMode(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPICamera::GetDistortionMapAddressingMode>(argc, args, results);
}
// Set only, like its script twin: these bindings have no getter for the map.
int KVEX_AIScriptAPI_camera_setDistortionMap(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPICamera::SetDistortionMap>(argc, args, results);
}
// The result written for a native caller is whatever type the method returns, turned into a result
// slot by the template; the count returned says how many slots were filled.
int KVEX_AIScriptAPI_camera_createDistortionMesh(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPICamera::CreateDistortionMesh>(argc, args, results);
}
int KVEX_AIScriptAPI_camera_getDistortionMesh(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPICamera::GetDistortionMesh>(argc, args, results);
}
// Enabling is a call of its own, and this binding does not create a mesh first.
int KVEX_AIScriptAPI_camera_enableDistortionMesh(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPICamera::EnableDistortionMesh>(argc, args, results);
}
int KVEX_AIScriptAPI_camera_setDistortionMeshClearFlag(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPICamera::SetDistortionMeshClearFlag>(argc, args, results);
}
// The color arrives as separate arguments or as one according to the method's signature, so that
// signature is the place to look before calling this.
int KVEX_AIScriptAPI_camera_setDistortionMeshClearColor(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPICamera::SetDistortionMeshClearColor>(argc, args, results);
}

}  // namespace EngineCore
}  // namespace Velmora
