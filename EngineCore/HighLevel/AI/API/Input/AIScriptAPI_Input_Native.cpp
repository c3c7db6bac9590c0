// The "input" package's native bindings, each the same AIScriptAPIInput call as its script twin.
#include "EngineCore/HighLevel/AI/API/AIScriptAPINative.h"
#include "EngineCore/HighLevel/AI/API/Input/AIScriptAPIInput.h"
#include "EngineCore/HighLevel/AI/API/Input/AIScriptAPI_Input.h"
#include "EngineCore/HighLevel/AI/API/User/AIScriptAPIUserHandle.h"

namespace Velmora {
namespace EngineCore {

namespace {
using NativeI = AIScriptAPIInput;
}  // namespace

// Each forwarding function in this group names the same method as its Lua counterpart and passes
// on the argument count, the arguments and the result slots. Range handling, such as the clamp on
// this magnitude, therefore stays in AIScriptAPIInput and cannot differ between the two routes.
int KVEX_AIScriptAPI_input_setJoypadVibrationsMagnitude(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NativeI::SetJoypadVibrationsMagnitude>(argc, args, results);
}
int KVEX_AIScriptAPI_input_getJoypadType(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NativeI::GetJoypadType>(argc, args, results);
}
int KVEX_AIScriptAPI_input_isJoypadExtensionAttached(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NativeI::IsJoypadExtensionAttached>(argc, args, results);
}
int KVEX_AIScriptAPI_input_getJoypadBatteryLevel(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NativeI::GetJoypadBatteryLevel>(argc, args, results);
}
int KVEX_AIScriptAPI_input_enableJoypadMotionSensors(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NativeI::EnableJoypadMotionSensors>(argc, args, results);
}
int KVEX_AIScriptAPI_input_enableJoypadIRMotionSensors(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NativeI::EnableJoypadIRMotionSensors>(argc, args, results);
}
int KVEX_AIScriptAPI_input_enableMultiTouch(AISCRIPTAPI_NATIVE_PARAMETERS) {
    // The boolean must be passed back: enabling can fail, and a false also covers a user who is
    // not local.
    return AIScriptAPINativeBinding<&NativeI::EnableMultiTouch>(argc, args, results);
}
int KVEX_AIScriptAPI_input_enableVirtualMouse(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NativeI::EnableVirtualMouse>(argc, args, results);
}
int KVEX_AIScriptAPI_input_setVirtualMousePosition(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NativeI::SetVirtualMousePosition>(argc, args, results);
}
int KVEX_AIScriptAPI_input_setVirtualMouseButtonDown(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NativeI::SetVirtualMouseButtonDown>(argc, args, results);
}
int KVEX_AIScriptAPI_input_scanDevices(AISCRIPTAPI_NATIVE_PARAMETERS) {
    // The method takes no parameters, so no user is needed for a rescan.
    return AIScriptAPINativeBinding<&NativeI::ScanDevices>(argc, args, results);
}
// A setter: it writes no result.
int KVEX_AIScriptAPI_input_bindEvent(AISCRIPTAPI_NATIVE_PARAMETERS) {
    // The shared parameter list always declares results; the cast marks it as deliberately unused
    // and avoids a compiler warning.
    static_cast<void>(results);
    // Arguments count from 0 here, so the type is argument 1 and the model argument 4, each one
    // lower than in the Lua binding. Argument 0, the user, is skipped, but callers must still
    // supply it to keep the others in place.
    NativeI::BindEvent(ReadNativeInteger(argc, args, 1), ReadNativeInteger(argc, args, 2),
                       ReadNativeInteger(argc, args, 3), ReadNativeText(argc, args, 4));
    return 0;
}

}  // namespace EngineCore
}  // namespace Velmora
