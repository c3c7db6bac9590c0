// The "network" package: its tables and bindings, each one call of AIScriptAPINetwork.
#include "EngineCore/HighLevel/AI/API/Network/AIScriptAPI_Network.h"

#include "EngineCore/HighLevel/AI/API/AIScriptAPIBinding.h"
#include "EngineCore/HighLevel/AI/API/Network/AIScriptAPINetwork.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Publishes the "network" package to Lua: the .def list fills the function and constant tables,
// the package object carries them, and each binding runs one AIScriptAPINetwork operation through
// the binding template. No network state is held here.
const ScriptAPIFunction kFunctions[] = {
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_FUNCTION_ROW
#include "EngineCore/HighLevel/AI/API/Network/AIScriptAPI_Network.def"
    AISCRIPTAPI_END_FUNCTION_ROW};
// The same list is included a second time, now for its constant rows; the end row closes the
// table.
const ScriptAPIConstant kConstants[] = {
#define AISCRIPTAPI_CONSTANT AISCRIPTAPI_CONSTANT_ROW
#include "EngineCore/HighLevel/AI/API/Network/AIScriptAPI_Network.def"
    AISCRIPTAPI_END_CONSTANT_ROW};
}  // namespace

// The constexpr constructor allows oInstance to be initialised at compile time, so it has to be
// defined before it.
constexpr AIScriptAPI_Network::AIScriptAPI_Network() : AIScriptAPIPackage("network", kFunctions, kConstants) {}

const AIScriptAPI_Network AIScriptAPI_Network::oInstance;

// Three strings are read in the operation's order: url, login, password.
int AIScriptAPI_network_authenticate(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPINetwork::Authenticate>(state);
}
int AIScriptAPI_network_disconnect(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPINetwork::Disconnect>(state);
}
int AIScriptAPI_network_getStatus(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPINetwork::GetStatus>(state);
}
int AIScriptAPI_network_getServerCount(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPINetwork::GetServerCount>(state);
}
int AIScriptAPI_network_getServerNameAt(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPINetwork::GetServerNameAt>(state);
}
// A void operation: scripts learn the outcome by polling, not from a result.
int AIScriptAPI_network_setCurrentServer(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPINetwork::SetCurrentServer>(state);
}
// The handle carries a 32-bit identifier in its pointer slot, not an object's address; it must not
// be dereferenced.
int AIScriptAPI_network_getCurrentServer(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPINetwork::GetCurrentServer>(state);
}
int AIScriptAPI_network_createServer(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPINetwork::CreateServer>(state);
}
int AIScriptAPI_network_searchForServers(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPINetwork::SearchForServers>(state);
}

}  // namespace EngineCore
}  // namespace Velmora
