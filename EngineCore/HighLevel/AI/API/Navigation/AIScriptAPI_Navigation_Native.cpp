// The "navigation" package's native bindings, each one call of AIScriptAPINavigation as its script twin.
#include "EngineCore/HighLevel/AI/API/AIScriptAPINative.h"
#include "EngineCore/HighLevel/AI/API/Navigation/AIScriptAPINavigation.h"
#include "EngineCore/HighLevel/AI/API/Navigation/AIScriptAPI_Navigation.h"
#include "EngineCore/HighLevel/AI/API/Scene/AIScriptAPISceneHandle.h"

namespace Velmora {
namespace EngineCore {

// Gives native callers the same "navigation" operations that scripts reach through Lua. Each
// binding passes its argument count, argument array and result array to a template instantiated on
// one AIScriptAPINavigation operation, which reads the arguments by parameter type and writes the
// result by return type. The two writers at the top handle the package's own result types and
// mirror the push overloads of the Lua side. Since both sides call the same operations, a change
// of behaviour belongs there, while a change to a result's shape has to be made in both sets of
// overloads.
int AIScriptAPIWriteNativeResult(KVEX::AIVariable* results, const AIScriptAPINavigationNode& value) {
    // Node 0 is valid and is written as a count; only 0xFFFFFFFF becomes nil. Either way one slot,
    // results[0], is filled and the helper's return value is passed on as the count.
    return value.iNode != 0xFFFFFFFFu ? WriteNativeCount(results[0], value.iNode) : WriteNativeNil(results[0]);
}

// The caller's results array needs room for three entries even when the node is not found, because
// the nil case fills all three slots too.
int AIScriptAPIWriteNativeResult(KVEX::AIVariable* results, const AIScriptAPINavigationPosition& value) {
    if (value.bFound) return AIScriptAPIWriteNativeResult(results, value.vPosition);
    // Each slot is set explicitly, so values left in the array from earlier use cannot be taken
    // for coordinates.
    for (int i = 0; i < 3; ++i) WriteNativeNil(results[i]);
    return 3;
}

// Must name the same operation as the Lua binding setTargetNode; the two agree only because both
// instantiate their template on it. The return value is the number of results written.
int KVEX_AIScriptAPI_navigation_setTargetNode(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPINavigation::SetTargetNode>(argc, args, results);
}
int KVEX_AIScriptAPI_navigation_setAcceleration(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPINavigation::SetAcceleration>(argc, args, results);
}
int KVEX_AIScriptAPI_navigation_getAcceleration(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPINavigation::GetAcceleration>(argc, args, results);
}
int KVEX_AIScriptAPI_navigation_setSpeedLimit(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPINavigation::SetSpeedLimit>(argc, args, results);
}
int KVEX_AIScriptAPI_navigation_getSpeedLimit(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPINavigation::GetSpeedLimit>(argc, args, results);
}
int KVEX_AIScriptAPI_navigation_setHeightOffset(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPINavigation::SetHeightOffset>(argc, args, results);
}
int KVEX_AIScriptAPI_navigation_getHeightOffset(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPINavigation::GetHeightOffset>(argc, args, results);
}
int KVEX_AIScriptAPI_navigation_setWaitTimeout(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPINavigation::SetWaitTimeout>(argc, args, results);
}
int KVEX_AIScriptAPI_navigation_getWaitTimeout(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPINavigation::GetWaitTimeout>(argc, args, results);
}
// The node result type selects the writer above, so an object without a controller gives nil here
// and not a large number.
int KVEX_AIScriptAPI_navigation_getNode(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPINavigation::GetNode>(argc, args, results);
}
int KVEX_AIScriptAPI_navigation_getTargetNode(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPINavigation::GetTargetNode>(argc, args, results);
}
int KVEX_AIScriptAPI_navigation_getTargetNodeDistance(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPINavigation::GetTargetNodeDistance>(argc, args, results);
}
int KVEX_AIScriptAPI_navigation_getSpeed(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPINavigation::GetSpeed>(argc, args, results);
}
// A Vector3 result takes three slots, unlike the single number of getSpeed.
int KVEX_AIScriptAPI_navigation_getVelocity(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPINavigation::GetVelocity>(argc, args, results);
}
int KVEX_AIScriptAPI_navigation_setRandomTargetNode(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPINavigation::SetRandomTargetNode>(argc, args, results);
}
int KVEX_AIScriptAPI_navigation_setNearestTargetNode(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPINavigation::SetNearestTargetNode>(argc, args, results);
}
// The one object operation that may create a controller. The other setters do nothing on an object
// without one, so a native caller has to place the object first.
int KVEX_AIScriptAPI_navigation_setNearestNode(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPINavigation::SetNearestNode>(argc, args, results);
}
int KVEX_AIScriptAPI_navigation_setPathMaxLength(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPINavigation::SetPathMaxLength>(argc, args, results);
}
int KVEX_AIScriptAPI_navigation_getPathMaxLength(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPINavigation::GetPathMaxLength>(argc, args, results);
}
// Returns a plain u32, so an object without a controller gives the number 0 and not nil. A loop
// bounded by this count then simply does not run.
int KVEX_AIScriptAPI_navigation_getPathNodeCount(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPINavigation::GetPathNodeCount>(argc, args, results);
}
// To follow a path in travel order, count down: for 3 nodes read index 2, then 1, then 0. The
// answer goes through the node writer, so no node comes back as nil.
int KVEX_AIScriptAPI_navigation_getPathNodeAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPINavigation::GetPathNodeAt>(argc, args, results);
}
// Takes eight arguments in a fixed order: the scene, x, y, z of one corner, x, y, z of the other,
// then the enable flag. The corners may be swapped, but the coordinates must stay grouped by
// corner.
int KVEX_AIScriptAPI_navigation_enableNodesInBox(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPINavigation::EnableNodesInBox>(argc, args, results);
}
int KVEX_AIScriptAPI_navigation_enableNode(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPINavigation::EnableNode>(argc, args, results);
}
// Uses the position writer above: three numbers for a node in the grid, three nils otherwise.
// Testing the first slot for nil is enough to tell the cases apart.
int KVEX_AIScriptAPI_navigation_getNodeTranslation(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPINavigation::GetNodeTranslation>(argc, args, results);
}
int KVEX_AIScriptAPI_navigation_isNodeOnBorder(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPINavigation::IsNodeOnBorder>(argc, args, results);
}
int KVEX_AIScriptAPI_navigation_isNodeEnabled(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPINavigation::IsNodeEnabled>(argc, args, results);
}
// Covers objects walking to the node as well as those standing on it, as the operation defines it.
int KVEX_AIScriptAPI_navigation_isNodeInUse(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPINavigation::IsNodeInUse>(argc, args, results);
}

}  // namespace EngineCore
}  // namespace Velmora
