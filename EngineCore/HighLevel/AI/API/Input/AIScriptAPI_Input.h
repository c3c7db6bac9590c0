// The "input" script package: joypad types, extensions, batteries, vibration and motion sensors,
// multi-touch, the virtual mouse, a rescan of the game pads, input events bound to AI models, and
// the constants of joypad types and buttons, event types, destinations and keys.
#pragma once

#include "EngineCore/HighLevel/AI/API/AIScriptAPIPackage.h"

namespace Velmora {
namespace EngineCore {

class AIScriptAPI_Input : public AIScriptAPIPackage {
public:
    static const AIScriptAPI_Input oInstance;

private:
    constexpr AIScriptAPI_Input();
};

// The bindings, one per row (AIScriptAPI_Input.def); the operations are AIScriptAPIInput's. The
// user is a handle of kind 3.
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_FUNCTION_DECLARATION
#include "EngineCore/HighLevel/AI/API/Input/AIScriptAPI_Input.def"

// The native twins (AIScriptAPI_Input_Native.cpp); bindEvent's is reached by no table slot.
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_NATIVE_FUNCTION_DECLARATION
#include "EngineCore/HighLevel/AI/API/Input/AIScriptAPI_Input.def"
int KVEX_AIScriptAPI_input_bindEvent(AISCRIPTAPI_NATIVE_PARAMETERS);

}  // namespace EngineCore
}  // namespace Velmora
