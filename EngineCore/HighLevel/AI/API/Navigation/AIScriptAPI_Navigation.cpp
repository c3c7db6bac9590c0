// The "navigation" package: its tables and bindings, each one call of AIScriptAPINavigation.
#include "EngineCore/HighLevel/AI/API/Navigation/AIScriptAPI_Navigation.h"

#include <lua.hpp>

#include "EngineCore/HighLevel/AI/API/AIScriptAPIBinding.h"
#include "EngineCore/HighLevel/AI/API/Navigation/AIScriptAPINavigation.h"
#include "EngineCore/HighLevel/AI/API/Scene/AIScriptAPISceneHandle.h"

namespace Velmora {
namespace EngineCore {

// Connects the "navigation" script package to Lua. The function table names one binding per row,
// the package object publishes the tables, and each binding hands its Lua state to a template
// instantiated on one AIScriptAPINavigation operation. The operations know nothing of Lua: their
// parameter types decide how arguments are read, and their return type picks the push overload.
// The two overloads at the top cover the package's own result types, turning "no node" into nil.
// Nothing here keeps state between calls; what changes is the controller or grid behind the
// handle.
int AIScriptAPIPushResult(lua_State* state, const AIScriptAPINavigationNode& value) {
    // Only the all-ones index means no node. Index 0 is a real node and is pushed as the number 0,
    // so a plain zero test would lose it.
    if (value.iNode != 0xFFFFFFFFu) return PushCountResult(state, value.iNode);
    lua_pushnil(state);
    return 1;
}

// Pushes three values in both cases, so a script that assigns x, y, z gets the same count whether
// or not the node exists. The found case goes on to the Vector3 overload, not back into this one.
int AIScriptAPIPushResult(lua_State* state, const AIScriptAPINavigationPosition& value) {
    if (value.bFound) return AIScriptAPIPushResult(state, value.vPosition);
    for (int i = 0; i < 3; ++i) lua_pushnil(state);
    return 3;
}

namespace {
// The rows come from the .def list that the header also expands into declarations, so a new row
// needs a binding of the matching name below. The end row must stay last because it closes the
// table.
const ScriptAPIFunction kFunctions[] = {
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_FUNCTION_ROW
#define AISCRIPTAPI_NOTED_FUNCTION AISCRIPTAPI_NOTED_FUNCTION_ROW
#include "EngineCore/HighLevel/AI/API/Navigation/AIScriptAPI_Navigation.def"
    AISCRIPTAPI_END_FUNCTION_ROW};
// The package has no constants, but the constructor still takes a table, so this one holds just
// its end row.
const ScriptAPIConstant kConstants[] = {AISCRIPTAPI_END_CONSTANT_ROW};
}  // namespace

// Being constexpr with constant arguments, it lets the instance be built at compile time, before
// dynamic initialisers run. Its body must stay above the definition of oInstance for that.
constexpr AIScriptAPI_Navigation::AIScriptAPI_Navigation() : AIScriptAPIPackage("navigation", kFunctions, kConstants) {}

const AIScriptAPI_Navigation AIScriptAPI_Navigation::oInstance;

// The operation is a template argument, so its signature fixes the script's arguments: here an
// object handle, then a node number, with a bool as result. Changing that signature changes what
// scripts must pass. The returned int is Lua's count of results.
int AIScriptAPI_navigation_setTargetNode(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPINavigation::SetTargetNode>(state);
}
int AIScriptAPI_navigation_setAcceleration(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPINavigation::SetAcceleration>(state);
}
int AIScriptAPI_navigation_getAcceleration(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPINavigation::GetAcceleration>(state);
}
int AIScriptAPI_navigation_setSpeedLimit(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPINavigation::SetSpeedLimit>(state);
}
int AIScriptAPI_navigation_getSpeedLimit(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPINavigation::GetSpeedLimit>(state);
}
int AIScriptAPI_navigation_setHeightOffset(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPINavigation::SetHeightOffset>(state);
}
int AIScriptAPI_navigation_getHeightOffset(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPINavigation::GetHeightOffset>(state);
}
int AIScriptAPI_navigation_setWaitTimeout(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPINavigation::SetWaitTimeout>(state);
}
int AIScriptAPI_navigation_getWaitTimeout(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPINavigation::GetWaitTimeout>(state);
}
// The operation returns AIScriptAPINavigationNode, not a bare u32. That type selects the overload
// that can give nil; a u32 would reach scripts as 4294967295 when there is no node.
int AIScriptAPI_navigation_getNode(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPINavigation::GetNode>(state);
}
int AIScriptAPI_navigation_getTargetNode(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPINavigation::GetTargetNode>(state);
}
int AIScriptAPI_navigation_getTargetNodeDistance(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPINavigation::GetTargetNodeDistance>(state);
}
int AIScriptAPI_navigation_getSpeed(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPINavigation::GetSpeed>(state);
}
int AIScriptAPI_navigation_getVelocity(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPINavigation::GetVelocity>(state);
}
int AIScriptAPI_navigation_setRandomTargetNode(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPINavigation::SetRandomTargetNode>(state);
}
int AIScriptAPI_navigation_setNearestTargetNode(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPINavigation::SetNearestTargetNode>(state);
}
int AIScriptAPI_navigation_setNearestNode(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPINavigation::SetNearestNode>(state);
}
int AIScriptAPI_navigation_setPathMaxLength(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPINavigation::SetPathMaxLength>(state);
}
int AIScriptAPI_navigation_getPathMaxLength(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPINavigation::GetPathMaxLength>(state);
}
int AIScriptAPI_navigation_getPathNodeCount(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPINavigation::GetPathNodeCount>(state);
}
// Path indices run against the direction of travel: with a count of 4, index 3 is the next node
// and index 0 the far end.
int AIScriptAPI_navigation_getPathNodeAt(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPINavigation::GetPathNodeAt>(state);
}
int AIScriptAPI_navigation_enableNodesInBox(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPINavigation::EnableNodesInBox>(state);
}
int AIScriptAPI_navigation_enableNode(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPINavigation::EnableNode>(state);
}
int AIScriptAPI_navigation_getNodeTranslation(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPINavigation::GetNodeTranslation>(state);
}
int AIScriptAPI_navigation_isNodeOnBorder(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPINavigation::IsNodeOnBorder>(state);
}
int AIScriptAPI_navigation_isNodeEnabled(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPINavigation::IsNodeEnabled>(state);
}
int AIScriptAPI_navigation_isNodeInUse(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPINavigation::IsNodeInUse>(state);
}

}  // namespace EngineCore
}  // namespace Velmora
