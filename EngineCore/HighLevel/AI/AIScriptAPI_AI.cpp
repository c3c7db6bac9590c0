// The "ai" package's rows: every row hidden, no documentation, no constants.
#include "EngineCore/HighLevel/AI/AIScriptAPI_AI.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Maps the names scripts call to their binding functions and serves these rows through the package
// interface. Two bindings appear under two names each: setBaseVariable shares setget's, and
// changeState shares sendStateChange's.
const ScriptAPIFunction kRows[] = {
    {"setget", AIScriptAPI_AI_setget, nullptr, nullptr, nullptr, 1},
    {"setBaseVariable", AIScriptAPI_AI_setget, nullptr, nullptr, nullptr, 1},
    {"getLinkedObject", AIScriptAPI_AI_getLinkedObject, nullptr, nullptr, nullptr, 1},
    {"getLinkedUser", AIScriptAPI_AI_getLinkedUser, nullptr, nullptr, nullptr, 1},
    {"changeState", AIScriptAPI_AI_sendStateChange, nullptr, nullptr, nullptr, 1},
    {"sendStateChange", AIScriptAPI_AI_sendStateChange, nullptr, nullptr, nullptr, 1},
    {"postStateChange", AIScriptAPI_AI_postStateChange, nullptr, nullptr, nullptr, 1},
    {"sendEvent", AIScriptAPI_AI_sendEvent, nullptr, nullptr, nullptr, 1},
    {"postEvent", AIScriptAPI_AI_postEvent, nullptr, nullptr, nullptr, 1},
    {"callNativePluginFunction", AIScriptAPI_AI_callNativePluginFunction, nullptr, nullptr, nullptr, 1},
};
}  // namespace

// The slot table in AIScriptAPI.cpp holds this object's address, which is how the package gets
// registered.
const AIScriptAPI_AI AIScriptAPI_AI::oInstance;

// Taken from the array's size, so a new row is counted without further edits.
u32 AIScriptAPI_AI::GetFunctionsCount() const { return sizeof(kRows) / sizeof(kRows[0]); }

// The index is not checked; it must be below GetFunctionsCount().
const ScriptAPIFunction* AIScriptAPI_AI::GetFunctionAt(u32 index) const { return &kRows[index]; }

}  // namespace EngineCore
}  // namespace Velmora
