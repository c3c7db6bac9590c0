// The operations of the "navigation" package, free of Lua so that native bindings call them too.
// The object rows take the object a handle resolved to (null for none) and work on its navigation
// controller; an object without one counts as none (setters do nothing, getters give their
// defaults), and only SetNearestNode creates it. The scene rows take the scene of a scene handle
// and work on its navigation grid. Nodes are indices into the grid's node array, carried as
// numbers; 0xFFFFFFFF is no node, given to scripts as nil.
#pragma once

#include "EngineCore/LowLevel/Core/Math/Vector.h"
#include "EngineCore/LowLevel/Core/Types.h"

struct lua_State;
namespace KVEX {
struct AIVariable;
}

namespace Velmora {
namespace EngineCore {

class NAVController;
class Object;
class Scene;
class SceneNavigationManager;

// A node index result: a number, or nil for no node.
struct AIScriptAPINavigationNode {
    u32 iNode = 0xFFFFFFFFu;
};
int AIScriptAPIPushResult(lua_State* state, const AIScriptAPINavigationNode& value);
int AIScriptAPIWriteNativeResult(KVEX::AIVariable* results, const AIScriptAPINavigationNode& value);

// A node's position: three numbers, or three nils when there is no such node.
struct AIScriptAPINavigationPosition {
    Vector3 vPosition = Vector3(0.0f, 0.0f, 0.0f);
    bool bFound = false;
};
int AIScriptAPIPushResult(lua_State* state, const AIScriptAPINavigationPosition& value);
int AIScriptAPIWriteNativeResult(KVEX::AIVariable* results, const AIScriptAPINavigationPosition& value);

class AIScriptAPINavigation {
public:
    // The navigation controller of an object with the navigation controller flag; null otherwise.
    static NAVController* GetController(Object* object);
    // The navigation grid of a scene; null for no scene.
    static SceneNavigationManager* GetGrid(Scene* scene);

    // Goals. A target must be a node of the controller's cluster; -1 (no node) clears the target in
    // a scene, any other index past the grid is refused. The path is found at the next update.
    static bool SetTargetNode(Object* object, u32 node);
    static bool SetRandomTargetNode(Object* object);
    static bool SetNearestTargetNode(Object* object, Object* other);
    // Places the object on the enabled node nearest to other (the object itself allowed), making
    // its controller when it has none; without other it takes the object off the grid.
    static bool SetNearestNode(Object* object, Object* other);

    // Tuning: the acceleration, time-out and path length as given, the speed limit at 0 or more
    // (NaN gives 0); a new height offset moves an object in a scene by the difference.
    static void SetAcceleration(Object* object, float acceleration);
    static float GetAcceleration(Object* object);
    static void SetSpeedLimit(Object* object, float limit);
    static float GetSpeedLimit(Object* object);
    static void SetHeightOffset(Object* object, float height);
    static float GetHeightOffset(Object* object);
    static void SetWaitTimeout(Object* object, float seconds);
    static float GetWaitTimeout(Object* object);
    static void SetPathMaxLength(Object* object, float length);
    static float GetPathMaxLength(Object* object);

    // State.
    static AIScriptAPINavigationNode GetNode(Object* object);
    static AIScriptAPINavigationNode GetTargetNode(Object* object);
    static float GetTargetNodeDistance(Object* object);
    static float GetSpeed(Object* object);
    static Vector3 GetVelocity(Object* object);
    // The path's nodes, the far end at 0 and the next node at the count minus 1.
    static u32 GetPathNodeCount(Object* object);
    static AIScriptAPINavigationNode GetPathNodeAt(Object* object, u32 index);

    // The scene's grid. The box's corners may come in any order: each axis runs from the smaller
    // to the larger value, bounds included. A node past the grid is no node.
    static void EnableNodesInBox(Scene* scene, float x1, float y1, float z1, float x2, float y2, float z2, bool enable);
    static void EnableNode(Scene* scene, u32 node, bool enable);
    static AIScriptAPINavigationPosition GetNodeTranslation(Scene* scene, u32 node);
    static bool IsNodeOnBorder(Scene* scene, u32 node);
    static bool IsNodeEnabled(Scene* scene, u32 node);
    // True when no navigating object stands on the node or walks to it.
    static bool IsNodeInUse(Scene* scene, u32 node);
};

}  // namespace EngineCore
}  // namespace Velmora
