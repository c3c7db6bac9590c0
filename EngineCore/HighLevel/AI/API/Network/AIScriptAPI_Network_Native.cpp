// The "network" package's native bindings, each one call of AIScriptAPINetwork as its script twin.
#include "EngineCore/HighLevel/AI/API/AIScriptAPINative.h"
#include "EngineCore/HighLevel/AI/API/Network/AIScriptAPINetwork.h"
#include "EngineCore/HighLevel/AI/API/Network/AIScriptAPI_Network.h"

namespace Velmora {
namespace EngineCore {

// Lets native code call the same network operations as scripts do. Each function hands its
// argument count, arguments and results unchanged to AIScriptAPINativeBinding and returns the int
// that comes back. The operation is a template argument, so each binding is tied to one
// AIScriptAPINetwork function at compile time, and reading arguments and writing results is left
// to the template. No state is kept here and no binding calls another. A function's name and
// parameters have to agree with its declaration from the .def rows, otherwise callers of that
// declaration fail to link.
int KVEX_AIScriptAPI_network_authenticate(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPINetwork::Authenticate>(argc, args, results);
}
int KVEX_AIScriptAPI_network_disconnect(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPINetwork::Disconnect>(argc, args, results);
}
int KVEX_AIScriptAPI_network_getStatus(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPINetwork::GetStatus>(argc, args, results);
}
int KVEX_AIScriptAPI_network_getServerCount(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPINetwork::GetServerCount>(argc, args, results);
}
int KVEX_AIScriptAPI_network_getServerNameAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPINetwork::GetServerNameAt>(argc, args, results);
}
int KVEX_AIScriptAPI_network_setCurrentServer(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPINetwork::SetCurrentServer>(argc, args, results);
}
int KVEX_AIScriptAPI_network_getCurrentServer(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPINetwork::GetCurrentServer>(argc, args, results);
}
int KVEX_AIScriptAPI_network_createServer(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPINetwork::CreateServer>(argc, args, results);
}
int KVEX_AIScriptAPI_network_searchForServers(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPINetwork::SearchForServers>(argc, args, results);
}

}  // namespace EngineCore
}  // namespace Velmora
