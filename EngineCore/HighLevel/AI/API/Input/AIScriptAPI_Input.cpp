// The "input" package: its tables and bindings, each one call of AIScriptAPIInput.
#include "EngineCore/HighLevel/AI/API/Input/AIScriptAPI_Input.h"

#include <lua.hpp>

#include "EngineCore/HighLevel/AI/API/Input/AIScriptAPIInput.h"
#include "EngineCore/HighLevel/AI/API/User/AIScriptAPIUserHandle.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Publishes the input operations and their constants to Lua. The function and constant tables are
// both generated from one .def list and handed to the package object, and each binding passes the
// Lua state to a template instantiated for one AIScriptAPIInput method. Event binding is written
// by hand because it skips an argument that the script still passes.
const ScriptAPIFunction kFunctions[] = {
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_FUNCTION_ROW
#include "EngineCore/HighLevel/AI/API/Input/AIScriptAPI_Input.def"
    AISCRIPTAPI_END_FUNCTION_ROW};
// The list is included a second time under the constant macro, so a new constant needs a row there
// and no edit here.
const ScriptAPIConstant kConstants[] = {
#define AISCRIPTAPI_CONSTANT AISCRIPTAPI_CONSTANT_ROW
#include "EngineCore/HighLevel/AI/API/Input/AIScriptAPI_Input.def"
    AISCRIPTAPI_END_CONSTANT_ROW};

using I = AIScriptAPIInput;
}  // namespace

constexpr AIScriptAPI_Input::AIScriptAPI_Input() : AIScriptAPIPackage("input", kFunctions, kConstants) {}

const AIScriptAPI_Input AIScriptAPI_Input::oInstance;

int AIScriptAPI_input_setJoypadVibrationsMagnitude(lua_State* state) {
    // The method is a template argument, so its signature is known at compile time; changing its
    // parameters changes what scripts must pass.
    return AIScriptAPIBinding<&I::SetJoypadVibrationsMagnitude>(state);
}
int AIScriptAPI_input_getJoypadType(lua_State* state) { return AIScriptAPIBinding<&I::GetJoypadType>(state); }
int AIScriptAPI_input_isJoypadExtensionAttached(lua_State* state) {
    return AIScriptAPIBinding<&I::IsJoypadExtensionAttached>(state);
}
int AIScriptAPI_input_getJoypadBatteryLevel(lua_State* state) {
    return AIScriptAPIBinding<&I::GetJoypadBatteryLevel>(state);
}
int AIScriptAPI_input_enableJoypadMotionSensors(lua_State* state) {
    return AIScriptAPIBinding<&I::EnableJoypadMotionSensors>(state);
}
int AIScriptAPI_input_enableJoypadIRMotionSensors(lua_State* state) {
    return AIScriptAPIBinding<&I::EnableJoypadIRMotionSensors>(state);
}
int AIScriptAPI_input_enableMultiTouch(lua_State* state) { return AIScriptAPIBinding<&I::EnableMultiTouch>(state); }
int AIScriptAPI_input_enableVirtualMouse(lua_State* state) { return AIScriptAPIBinding<&I::EnableVirtualMouse>(state); }
int AIScriptAPI_input_setVirtualMousePosition(lua_State* state) {
    return AIScriptAPIBinding<&I::SetVirtualMousePosition>(state);
}
int AIScriptAPI_input_setVirtualMouseButtonDown(lua_State* state) {
    return AIScriptAPIBinding<&I::SetVirtualMouseButtonDown>(state);
}
// The one operation here without a user parameter, so it is not limited to local users.
int AIScriptAPI_input_scanDevices(lua_State* state) { return AIScriptAPIBinding<&I::ScanDevices>(state); }
// The user argument is not read: the binding goes to the current user.
int AIScriptAPI_input_bindEvent(lua_State* state) {
    // The named object keeps the model's text alive until BindEvent returns. Lua arguments count
    // from 1, so the model is the fifth, after the user, type, filter and destination.
    const TextArgument model(state, 5);
    I::BindEvent(ReadIntegerArgument(state, 2), ReadIntegerArgument(state, 3), ReadIntegerArgument(state, 4),
                 model.Get());
    return 0;
}

}  // namespace EngineCore
}  // namespace Velmora
