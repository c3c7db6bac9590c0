// The "session" package: its tables and bindings, each one call of AIScriptAPISession.
#include "EngineCore/HighLevel/AI/API/Session/AIScriptAPI_Session.h"

#include "EngineCore/HighLevel/AI/API/AIScriptAPIBinding.h"
#include "EngineCore/HighLevel/AI/API/Network/AIScriptAPINetworkHandleArguments.h"
#include "EngineCore/HighLevel/AI/API/Session/AIScriptAPISession.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Makes the current session's status and name readable from Lua as the "session" package, with
// tables built from the .def file and two wrappers that forward to AIScriptAPISession through the
// binding template.
const ScriptAPIFunction kFunctions[] = {
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_FUNCTION_ROW
#include "EngineCore/HighLevel/AI/API/Session/AIScriptAPI_Session.def"
    AISCRIPTAPI_END_FUNCTION_ROW};
const ScriptAPIConstant kConstants[] = {
#define AISCRIPTAPI_CONSTANT AISCRIPTAPI_CONSTANT_ROW
#include "EngineCore/HighLevel/AI/API/Session/AIScriptAPI_Session.def"
    AISCRIPTAPI_END_CONSTANT_ROW};
}  // namespace

// Defined between the tables and oInstance because it uses the first and the second is built with
// it.
constexpr AIScriptAPI_Session::AIScriptAPI_Session() : AIScriptAPIPackage("session", kFunctions, kConstants) {}

const AIScriptAPI_Session AIScriptAPI_Session::oInstance;

int AIScriptAPI_session_getStatus(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPISession::GetStatus>(state);
}
// The operation gives an empty string when the handle is not the current session's or the session
// has no entry.
int AIScriptAPI_session_getName(lua_State* state) { return AIScriptAPIBinding<&AIScriptAPISession::GetName>(state); }

}  // namespace EngineCore
}  // namespace Velmora
