// The "server" package's native bindings, each one call of AIScriptAPIServer as its script twin.
#include "EngineCore/HighLevel/AI/API/AIScriptAPINative.h"
#include "EngineCore/HighLevel/AI/API/Network/AIScriptAPINetworkHandleArguments.h"
#include "EngineCore/HighLevel/AI/API/Server/AIScriptAPIServer.h"
#include "EngineCore/HighLevel/AI/API/Server/AIScriptAPI_Server.h"

namespace Velmora {
namespace EngineCore {

// Offers the server operations to native callers, passing argc, args and results through the
// native binding template to the same AIScriptAPIServer functions the Lua wrappers use. Handle
// checks, defaults and the warning for a server that is not current therefore behave alike on both
// routes, and nothing is stored here.
int KVEX_AIScriptAPI_server_getStatus(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIServer::GetStatus>(argc, args, results);
}
int KVEX_AIScriptAPI_server_getName(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIServer::GetName>(argc, args, results);
}
int KVEX_AIScriptAPI_server_getCurrentPingDelay(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIServer::GetCurrentPingDelay>(argc, args, results);
}
int KVEX_AIScriptAPI_server_getAveragePingDelay(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIServer::GetAveragePingDelay>(argc, args, results);
}
int KVEX_AIScriptAPI_server_getSessionCount(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIServer::GetSessionCount>(argc, args, results);
}
// An index at or past the session count gives an empty string rather than an error, so callers
// should take the count first.
int KVEX_AIScriptAPI_server_getSessionNameAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIServer::GetSessionNameAt>(argc, args, results);
}
int KVEX_AIScriptAPI_server_getSessionUserCountAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIServer::GetSessionUserCountAt>(argc, args, results);
}
// Changes the kernel's shared record, so a session chosen here is also the one scripts see as
// current.
int KVEX_AIScriptAPI_server_setCurrentSession(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIServer::SetCurrentSession>(argc, args, results);
}
// The operation returns a handle result rather than a plain number, and it is nil when no session
// is current.
int KVEX_AIScriptAPI_server_getCurrentSession(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIServer::GetCurrentSession>(argc, args, results);
}
int KVEX_AIScriptAPI_server_sendEvent(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIServer::SendEvent>(argc, args, results);
}

}  // namespace EngineCore
}  // namespace Velmora
