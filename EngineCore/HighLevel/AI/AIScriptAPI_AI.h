// The "ai" script package: how a model's code reaches its own running instance. It reads and
// assigns the instance's variables, finds the object or user the instance runs on, sends the
// instance's model events and state changes now or after a delay, and calls the functions of
// native plug-ins. The functions generated into every model's table call it; every function acts
// on the running instance, not on the table the call came through.
#pragma once

#include "EngineCore/HighLevel/AI/ScriptAPIPackage.h"

namespace Velmora {
namespace EngineCore {

class AIScriptAPI_AI : public ScriptAPIPackage {
public:
    // Arguments a native plug-in function receives and results it may return, at most.
    static constexpr u32 kMaxNativeValues = 32;

    static const AIScriptAPI_AI oInstance;

    const char* GetName() const override { return "ai"; }
    u32 GetFunctionsCount() const override;
    u32 GetConstantsCount() const override { return 0; }
    const ScriptAPIFunction* GetFunctionAt(u32 index) const override;
    const ScriptAPIConstant* GetConstantAt(u32) const override { return nullptr; }
};

// setget (name [, value]): the running instance's variable of that name, assigned first when
// exactly two arguments are given; nil for an unknown name. Also ai.setBaseVariable.
int AIScriptAPI_AI_setget(lua_State* state);
// A handle of the object (or user) the running instance runs on, or nil.
int AIScriptAPI_AI_getLinkedObject(lua_State* state);
int AIScriptAPI_AI_getLinkedUser(lua_State* state);
// sendStateChange (name) and postStateChange (delay, name): switch the running instance's model on
// its object (else its user) to the named state when the message is delivered. Also ai.changeState.
int AIScriptAPI_AI_sendStateChange(lua_State* state);
int AIScriptAPI_AI_postStateChange(lua_State* state);
// sendEvent (handler, ...) and postEvent (delay, handler, ...): call the handler of the running
// instance's model on its object (else its user) with the arguments when the message is delivered.
int AIScriptAPI_AI_sendEvent(lua_State* state);
int AIScriptAPI_AI_postEvent(lua_State* state);
// callNativePluginFunction (number, ...): the runtime's native plug-in function of that number
// called with up to kMaxNativeValues arguments; its results, or none for an unknown number.
int AIScriptAPI_AI_callNativePluginFunction(lua_State* state);

}  // namespace EngineCore
}  // namespace Velmora
