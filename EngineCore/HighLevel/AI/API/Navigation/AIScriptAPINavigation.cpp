// The "navigation" package's operations on an object's navigation controller and a scene's grid.
#include "EngineCore/HighLevel/AI/API/Navigation/AIScriptAPINavigation.h"

#include <cfloat>
#include <cmath>

#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Scene/NAVController.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneNavigationManager.h"
#include "EngineCore/LowLevel/Core/Math/Box.h"

namespace Velmora {
namespace EngineCore {

namespace {
// The grid of the scene an object stands in; null outside a scene.
SceneNavigationManager* ObjectGrid(Object* object) {
    // GetGrid accepts a null scene, so an object that stands in none needs no test of its own
    // here.
    return object ? AIScriptAPINavigation::GetGrid(object->GetScene()) : nullptr;
}

// The controller's target set to a node that a search found; false when it found none.
bool SetFoundTarget(NAVController& controller, u32 node) {
    // A search that found nothing leaves the present target as it is. The test is needed because
    // SetTargetNode of this package treats kNoNode as an order to stop, which a failed search must
    // not become.
    return node != NAVController::kNoNode && controller.SetTargetNode(node);
}

// A value of the object's controller, or the row's default for an object without one.
template <typename T>
T ControllerValue(Object* object, T (NAVController::*getter)() const, T fallback) {
    // T is deduced from the getter and from the fallback, and the two must agree exactly: a float
    // getter needs 0.0f, as a plain 0 would not compile. The getter must be a const member that
    // returns T.
    const NAVController* controller = AIScriptAPINavigation::GetController(object);
    return controller ? (controller->*getter)() : fallback;
}

// The flags of a node of the scene's grid; null for no scene or a node past the grid.
const u16* NodeFlags(Scene* scene, u32 node) {
    const SceneNavigationManager* grid = AIScriptAPINavigation::GetGrid(scene);
    // A pointer and not a value, so that a missing node stays apart from a node whose flags are 0.
    // It points into the grid itself and is meant to be used at once, not kept.
    return grid && node < grid->GetNodeCount() ? &grid->GetNodeAt(node).iFlags : nullptr;
}
}  // namespace

NAVController* AIScriptAPINavigation::GetController(Object* object) {
    // The object's flag decides whether there is a controller; GetNAVController is not called
    // without it. The other operations on an object rely on this null to do nothing or to give
    // their default.
    if (!object || !(object->GetFlags() & Object::kFlagHasNAVController)) return nullptr;
    return object->GetNAVController();
}

SceneNavigationManager* AIScriptAPINavigation::GetGrid(Scene* scene) {
    return scene ? scene->GetNavigationManager() : nullptr;
}

bool AIScriptAPINavigation::SetTargetNode(Object* object, u32 node) {
    NAVController* controller = GetController(object);
    if (!controller) return false;
    // -1 from a script stops the walk.
    return node == NAVController::kNoNode ? controller->ClearTargetNode() : controller->SetTargetNode(node);
}

bool AIScriptAPINavigation::SetRandomTargetNode(Object* object) {
    NAVController* controller = GetController(object);
    const SceneNavigationManager* grid = ObjectGrid(object);
    if (!controller || !grid) return false;
    // The choice is limited to the cluster the controller is in, not the whole grid.
    return SetFoundTarget(*controller, grid->FindRandomNodeInCluster(controller->GetCluster()));
}

bool AIScriptAPINavigation::SetNearestTargetNode(Object* object, Object* other) {
    NAVController* controller = GetController(object);
    const SceneNavigationManager* grid = ObjectGrid(object);
    if (!controller || !grid || !other) return false;
    // Looks for the node nearest to the other object, but within the cluster of the walking object
    // and on the grid of its scene. The target is a node fixed at this moment: it does not follow
    // the other object when that moves.
    return SetFoundTarget(*controller,
                          grid->FindNearestNodeInCluster(other->GetGlobalPosition(), controller->GetCluster()));
}

bool AIScriptAPINavigation::SetNearestNode(Object* object, Object* other) {
    if (!object) return false;
    // Without another object the current node is cleared. This counts as success even when the
    // object has no controller, since there is then nothing to clear.
    if (!other) {
        if (NAVController* controller = GetController(object)) controller->SetCurrentNode(NAVController::kNoNode);
        return true;
    }
    // The grid is checked before a controller is created, so an object outside a scene does not
    // gain one for nothing.
    const SceneNavigationManager* grid = ObjectGrid(object);
    if (!grid) return false;
    // Unlike the other setters, this one creates a missing controller. It does so before the
    // search, so the object keeps the new controller even when no node is found.
    if (!GetController(object) && !object->CreateNAVController()) return false;
    // Searches without the cluster limit of SetNearestTargetNode: this places the object on the
    // grid, it does not choose where to walk.
    const u32 node = grid->FindNearestNode(other->GetGlobalPosition());
    if (node == NAVController::kNoNode) return false;
    // Read from the object again, because the controller may have been created just above.
    object->GetNAVController()->SetCurrentNode(node);
    return true;
}

void AIScriptAPINavigation::SetAcceleration(Object* object, float acceleration) {
    if (NAVController* controller = GetController(object)) controller->SetAcceleration(acceleration);
}

float AIScriptAPINavigation::GetAcceleration(Object* object) {
    return ControllerValue(object, &NAVController::GetAcceleration, 0.0f);
}

// Negative limits become 0: -3 is stored as 0 and 2.5 stays 2.5. The acceleration, height offset,
// wait timeout and path length setters pass their value on unchanged.
void AIScriptAPINavigation::SetSpeedLimit(Object* object, float limit) {
    // fmax takes the number over a NaN.
    if (NAVController* controller = GetController(object)) controller->SetSpeedLimit(std::fmax(limit, 0.0f));
}

float AIScriptAPINavigation::GetSpeedLimit(Object* object) {
    return ControllerValue(object, &NAVController::GetSpeedLimit, 0.0f);
}

void AIScriptAPINavigation::SetHeightOffset(Object* object, float height) {
    if (NAVController* controller = GetController(object)) controller->SetYOffset(height);
}

float AIScriptAPINavigation::GetHeightOffset(Object* object) {
    return ControllerValue(object, &NAVController::GetYOffset, 0.0f);
}

void AIScriptAPINavigation::SetWaitTimeout(Object* object, float seconds) {
    if (NAVController* controller = GetController(object)) controller->SetMaxWaitTime(seconds);
}

float AIScriptAPINavigation::GetWaitTimeout(Object* object) {
    return ControllerValue(object, &NAVController::GetMaxWaitTime, 0.0f);
}

void AIScriptAPINavigation::SetPathMaxLength(Object* object, float length) {
    if (NAVController* controller = GetController(object)) controller->SetPathMaxLength(length);
}

float AIScriptAPINavigation::GetPathMaxLength(Object* object) {
    // Without a controller the answer is FLT_MAX, which reads as no limit, where a 0 would read as
    // a path of no length.
    return ControllerValue(object, &NAVController::GetPathMaxLength, FLT_MAX);
}

AIScriptAPINavigationNode AIScriptAPINavigation::GetNode(Object* object) {
    // The braces wrap the index in the node type, so that "no node" reaches the bindings as
    // kNoNode.
    return {ControllerValue(object, &NAVController::GetCurrentNode, NAVController::kNoNode)};
}

AIScriptAPINavigationNode AIScriptAPINavigation::GetTargetNode(Object* object) {
    return {ControllerValue(object, &NAVController::GetTargetNode, NAVController::kNoNode)};
}

float AIScriptAPINavigation::GetTargetNodeDistance(Object* object) {
    // An object without a controller also gives 0, so a distance of 0 alone does not prove that a
    // target was reached.
    return ControllerValue(object, &NAVController::GetTargetDistance, 0.0f);
}

float AIScriptAPINavigation::GetSpeed(Object* object) {
    return ControllerValue(object, &NAVController::GetSpeed, 0.0f);
}

Vector3 AIScriptAPINavigation::GetVelocity(Object* object) {
    const NAVController* controller = GetController(object);
    return controller ? controller->GetVelocity() : Vector3(0.0f, 0.0f, 0.0f);
}

u32 AIScriptAPINavigation::GetPathNodeCount(Object* object) {
    const NAVController* controller = GetController(object);
    return controller ? controller->GetPath().GetCount() : 0;
}

AIScriptAPINavigationNode AIScriptAPINavigation::GetPathNodeAt(Object* object, u32 index) {
    AIScriptAPINavigationNode node;
    const NAVController* controller = GetController(object);
    // Indices count from 0: a path of 3 nodes answers for 0 to 2. Past the end, or without a
    // controller, the node is returned as it was constructed.
    if (controller && index < controller->GetPath().GetCount()) node.iNode = controller->GetPath()[index];
    return node;
}

void AIScriptAPINavigation::EnableNodesInBox(Scene* scene, float x1, float y1, float z1, float x2, float y2, float z2,
                                             bool enable) {
    SceneNavigationManager* grid = GetGrid(scene);
    if (!grid) return;
    // The corners are sorted on each axis by itself, so a caller may give two opposite corners in
    // either order: x1 = 5 and x2 = -2 give a box from -2 to 5 on x.
    const Box box(Vector3(std::fmin(x1, x2), std::fmin(y1, y2), std::fmin(z1, z2)),
                  Vector3(std::fmax(x1, x2), std::fmax(y1, y2), std::fmax(z1, z2)));
    grid->EnableNodesInBox(box, enable);
}

void AIScriptAPINavigation::EnableNode(Scene* scene, u32 node, bool enable) {
    SceneNavigationManager* grid = GetGrid(scene);
    // An index at or past the node count is ignored, so the reference below refers to a node that
    // exists.
    if (!grid || node >= grid->GetNodeCount()) return;
    u16& flags = grid->GetNodeAt(node).iFlags;
    // Changes the one bit in place and keeps the others, such as the border bit, so repeating a
    // call has no further effect. The operators work on int, hence the casts back to u16.
    flags = enable ? u16(flags & ~SceneNavigationManager::kNodeDisabled)
                   : u16(flags | SceneNavigationManager::kNodeDisabled);
}

AIScriptAPINavigationPosition AIScriptAPINavigation::GetNodeTranslation(Scene* scene, u32 node) {
    AIScriptAPINavigationPosition position;
    const SceneNavigationManager* grid = GetGrid(scene);
    if (grid && node < grid->GetNodeCount()) {
        position.vPosition = grid->GetNodeAt(node).vPosition;
        // Set together with the position; callers need it to tell a node that really lies at the
        // origin from one that does not exist.
        position.bFound = true;
    }
    return position;
}

bool AIScriptAPINavigation::IsNodeOnBorder(Scene* scene, u32 node) {
    const u16* flags = NodeFlags(scene, node);
    // The null test comes first, so a missing scene or node counts as not on the border.
    return flags && (*flags & SceneNavigationManager::kNodeBorder);
}

bool AIScriptAPINavigation::IsNodeEnabled(Scene* scene, u32 node) {
    const u16* flags = NodeFlags(scene, node);
    // The stored bit means disabled, so it is inverted: flags of 0 give true. A node that does not
    // exist gives false as well, so false does not prove that a node was switched off.
    return flags && !(*flags & SceneNavigationManager::kNodeDisabled);
}

bool AIScriptAPINavigation::IsNodeInUse(Scene* scene, u32 node) {
    const u16* flags = NodeFlags(scene, node);
    return flags && !(*flags & SceneNavigationManager::kNodeInUse);
}

}  // namespace EngineCore
}  // namespace Velmora
