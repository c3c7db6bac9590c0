// The "server" package: its tables and bindings, each one call of AIScriptAPIServer.
#include "EngineCore/HighLevel/AI/API/Server/AIScriptAPI_Server.h"

#include "EngineCore/HighLevel/AI/API/AIScriptAPIBinding.h"
#include "EngineCore/HighLevel/AI/API/Network/AIScriptAPINetworkHandleArguments.h"
#include "EngineCore/HighLevel/AI/API/Server/AIScriptAPIServer.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Exposes the server operations to Lua as the "server" package. The .def file fills both tables,
// the package object passes them to its base class, and each wrapper sends the Lua state through
// the binding template to one operation. Those operations take a server handle first, and the
// check that it names the current server is made there, not in the wrappers.
const ScriptAPIFunction kFunctions[] = {
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_FUNCTION_ROW
#include "EngineCore/HighLevel/AI/API/Server/AIScriptAPI_Server.def"
    AISCRIPTAPI_END_FUNCTION_ROW};
// Only constant rows may produce text in this pass over the .def file; the end row closes the
// table.
const ScriptAPIConstant kConstants[] = {
#define AISCRIPTAPI_CONSTANT AISCRIPTAPI_CONSTANT_ROW
#include "EngineCore/HighLevel/AI/API/Server/AIScriptAPI_Server.def"
    AISCRIPTAPI_END_CONSTANT_ROW};
}  // namespace

// Must follow the tables it names and precede oInstance, whose compile-time construction depends
// on it.
constexpr AIScriptAPI_Server::AIScriptAPI_Server() : AIScriptAPIPackage("server", kFunctions, kConstants) {}

const AIScriptAPI_Server AIScriptAPI_Server::oInstance;

int AIScriptAPI_server_getStatus(lua_State* state) { return AIScriptAPIBinding<&AIScriptAPIServer::GetStatus>(state); }
int AIScriptAPI_server_getName(lua_State* state) { return AIScriptAPIBinding<&AIScriptAPIServer::GetName>(state); }
int AIScriptAPI_server_getCurrentPingDelay(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIServer::GetCurrentPingDelay>(state);
}
int AIScriptAPI_server_getAveragePingDelay(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIServer::GetAveragePingDelay>(state);
}
int AIScriptAPI_server_getSessionCount(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIServer::GetSessionCount>(state);
}
// The operation counts sessions from 0, unlike the usual Lua convention of 1, so the last valid
// index is the session count minus one.
int AIScriptAPI_server_getSessionNameAt(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIServer::GetSessionNameAt>(state);
}
int AIScriptAPI_server_getSessionUserCountAt(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIServer::GetSessionUserCountAt>(state);
}
// The operation returns void, so a script learns whether its choice was recorded by calling
// getCurrentSession afterwards.
int AIScriptAPI_server_setCurrentSession(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIServer::SetCurrentSession>(state);
}
int AIScriptAPI_server_getCurrentSession(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIServer::GetCurrentSession>(state);
}
int AIScriptAPI_server_sendEvent(lua_State* state) { return AIScriptAPIBinding<&AIScriptAPIServer::SendEvent>(state); }

}  // namespace EngineCore
}  // namespace Velmora
