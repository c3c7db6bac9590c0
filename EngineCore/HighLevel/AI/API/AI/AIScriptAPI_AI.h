// The "ai" script package: how a model's code reaches its own running instance. It reads and
// assigns the instance's variables, finds the object or user the instance runs on, sends the
// instance's model events and state changes now or after a delay, and calls the functions of
// native plug-ins. The functions generated into every model's table call it; every function acts
// on the running instance, not on the table the call came through.
#pragma once

#include "EngineCore/HighLevel/AI/API/AIScriptAPIPackage.h"

namespace Velmora {
namespace EngineCore {

class AIScriptAPI_AI : public AIScriptAPIPackage {
public:
    // Arguments a native plug-in function receives and results it may return, at most.
    static constexpr u32 kMaxNativeValues = 32;

    static const AIScriptAPI_AI oInstance;

    ScriptAPIVariableSlotAccessor GetVariableSlotAccessor() const override;

private:
    constexpr AIScriptAPI_AI();
};

// The bindings, one per row (AIScriptAPI_AI.def):
// setget (name [, value]): the running instance's variable of that name, assigned first when
// exactly two arguments are given; nil for an unknown name.
// getLinkedObject, getLinkedUser: a handle of the object (or user) the instance runs on, or nil.
// sendStateChange (name), postStateChange (delay, name): switch the instance's model on its object
// (else its user) to the named state when the message is delivered.
// sendEvent (handler, ...), postEvent (delay, handler, ...): call the handler of the instance's
// model on its object (else its user) with the arguments when the message is delivered.
// callNativePluginFunction (number, ...): the runtime's native plug-in function of that number
// called with up to kMaxNativeValues arguments; its results, or none for an unknown number.
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_FUNCTION_DECLARATION
#include "EngineCore/HighLevel/AI/API/AI/AIScriptAPI_AI.def"

}  // namespace EngineCore
}  // namespace Velmora
