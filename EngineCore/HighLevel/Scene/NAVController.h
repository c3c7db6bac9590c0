// An object's navigation controller: it stands on a node of the scene's navigation grid, searches
// a path to a target node of its cluster and walks it with a speed ramped by an acceleration up to
// a limit, along a Catmull-Rom curve in x and z with a linear height, marking the nodes it stands
// on and walks to as in use so that other controllers go around them or wait for them.
#pragma once

#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "EngineCore/LowLevel/Core/Math/Vector.h"
#include "EngineCore/LowLevel/Core/Memory/Memory.h"
#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

class File;
class Object;
class SceneNavigationManager;

class NAVController {
public:
    static constexpr u32 kNoNode = 0xFFFFFFFFu;

    NAVController();
    ~NAVController();
    NAVController(const NAVController&) = delete;
    NAVController& operator=(const NAVController&) = delete;

    void SetObject(Object* owner) { pOwner = owner; }
    Object* GetObject() const { return pOwner; }

    // Frees the nodes it holds and goes idle with the default settings; true.
    bool Reinit();
    // Places the owner on a node of its scene's grid (an index past the grid: nothing) and makes
    // the controller idle there.
    void SetCurrentNode(u32 node);
    void SetNearestCurrentNode();
    // True when the node is now the target: it must be a node of the grid in the controller's
    // cluster (another cluster's node clears the target and gives false). kNoNode, or any other
    // index past the grid, changes nothing and gives false, unless it already is the target.
    bool SetTargetNode(u32 node);
    // Drops the target: a walk under way stops where it is, its next node freed. False outside a
    // scene, unless there was no target.
    bool ClearTargetNode();
    void SetYOffset(float offset);
    void SetPathMaxLength(float length);
    void SetMaxWaitTime(float seconds) { fMaxWaitTime = seconds; }
    void SetAcceleration(float acceleration) { fAcceleration = acceleration; }
    void SetSpeedLimit(float limit) { fSpeedLimit = limit; }
    // Object copies take these directly, without touching the grid's in-use bits.
    void SetCopiedState(u32 currentNode, float speed, u32 targetNode);

    bool RunOneFrame(float dt);

    // The record section is empty: nothing of the controller is stored.
    bool Load(File& file);
    bool Save(File& file);

    u32 GetCurrentNode() const { return iCurrentNode; }
    u32 GetNextNode() const { return iNextNode; }
    u32 GetPreviousNode() const { return iPreviousNode; }
    u32 GetTargetNode() const { return iTargetNode; }
    u32 GetCluster() const { return iCluster; }
    float GetSpeed() const { return fSpeed; }
    float GetAcceleration() const { return fAcceleration; }
    float GetSpeedLimit() const { return fSpeedLimit; }
    float GetYOffset() const { return fYOffset; }
    float GetPathMaxLength() const { return fPathMaxLength; }
    float GetMaxWaitTime() const { return fMaxWaitTime; }
    float GetWaitTime() const { return fWaitTime; }
    float GetTargetDistance() const { return fTargetDistance; }
    float GetSegmentProgress() const { return fSegmentProgress; }
    const Vector3& GetVelocity() const { return vVelocity; }
    // Node indices still to walk, the target first and the next node last.
    const Array<u32, Memory::kCategoryNavigation>& GetPath() const { return aPath; }

private:
    SceneNavigationManager* GetGrid() const;
    void LimitCurrentPathLength();
    void RunOneFramePathFinding(float dt);
    Vector3 ComputeNextPosition(u32 next);
    // Makes the path's last node the next one; false when another controller holds it (then waits).
    bool TakeNextNode(SceneNavigationManager& grid, float dt);
    void Wait(float dt);
    // Target set (kNoNode: none): the next node freed, the walk stopped and its path dropped.
    void RestartWalk(SceneNavigationManager& grid, u32 target);
    void ReleaseHeldNodes(SceneNavigationManager& grid);
    void SetInUse(SceneNavigationManager& grid, u32 node, bool inUse);
    float NodeDistance(const SceneNavigationManager& grid, u32 a, u32 b) const;

    Object* pOwner;
    Array<u32, Memory::kCategoryNavigation> aPath;
    float fSpeed;
    float fSegmentProgress;
    u32 iPreviousNode;
    u32 iCurrentNode;
    u32 iNextNode;
    u32 iTargetNode;
    float fAcceleration;
    float fSpeedLimit;
    Vector3 vVelocity;
    float fTargetDistance;
    float fYOffset;
    float fPathMaxLength;
    u32 iCluster;
    float fMaxWaitTime;
    float fWaitTime;
};

}  // namespace EngineCore
}  // namespace Velmora
