// The navigation controller: node holding, target and path handling, and the frame's walk.
#include "EngineCore/HighLevel/Scene/NAVController.h"

#include <cfloat>
#include <cmath>

#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneNavigationManager.h"
#include "EngineCore/LowLevel/Core/Files/File.h"
#include "EngineCore/LowLevel/Core/Files/RecordReader.h"

namespace Velmora {
namespace EngineCore {

namespace {

// Walks an object over the nodes of its scene's navigation grid. Each frame, RunOneFrame searches
// a path if none is in hand, claims the next node, raises the speed, carries the frame's step over
// as many segments as it covers and places the owner on the curve. The path is stored backwards,
// target first, so reached nodes come off its end. The in-use bits live in the grid, where other
// controllers read them, so Reinit and SetCurrentNode free the held nodes before overwriting their
// indices. A walk needs an owner in a scene, a current node and a target.
const float kDefaultAcceleration = 1.0f;
const float kDefaultSpeedLimit = 10.0f;
const float kDefaultMaxWaitTime = 1.0f;

// Uniform Catmull-Rom through p1 (t = 0) and p2 (t = 1).
float CatmullRom(float p0, float p1, float p2, float p3, float t) {
    // The slope at p1 is (p2 - p0) / 2 and at p2 (p3 - p1) / 2, so consecutive segments join
    // without a kink. Evenly spaced values 0, 1, 2, 3 at t = 0.5 give 1.5.
    return 0.5f * (2.0f * p1 + (p2 - p0) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t * t +
                   (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * t * t * t);
}

}  // namespace

NAVController::NAVController()
    : pOwner(nullptr),
      fSpeed(0.0f),
      fSegmentProgress(0.0f),
      iPreviousNode(kNoNode),
      iCurrentNode(kNoNode),
      iNextNode(kNoNode),
      iTargetNode(kNoNode),
      fAcceleration(kDefaultAcceleration),
      fSpeedLimit(kDefaultSpeedLimit),
      vVelocity(0.0f, 0.0f, 0.0f),
      fTargetDistance(0.0f),
      fYOffset(0.0f),
      fPathMaxLength(FLT_MAX),
      iCluster(kNoNode),
      fMaxWaitTime(kDefaultMaxWaitTime),
      fWaitTime(0.0f) {}

// Reinit reaches the grid through the owner, so an owner that is set must still be alive here.
NAVController::~NAVController() { Reinit(); }

SceneNavigationManager* NAVController::GetGrid() const {
    Scene* scene = pOwner ? pOwner->GetScene() : nullptr;
    return scene ? scene->GetNavigationManager() : nullptr;
}

void NAVController::SetInUse(SceneNavigationManager& grid, u32 node, bool inUse) {
    // The range check also turns away kNoNode, so callers may pass an index that holds no node.
    if (node >= grid.GetNodeCount()) return;
    u16& flags = grid.GetNodeAt(node).iFlags;
    flags = inUse ? u16(flags | SceneNavigationManager::kNodeInUse) : u16(flags & ~SceneNavigationManager::kNodeInUse);
}

void NAVController::ReleaseHeldNodes(SceneNavigationManager& grid) {
    SetInUse(grid, iPreviousNode, false);
    SetInUse(grid, iCurrentNode, false);
    SetInUse(grid, iNextNode, false);
}

// The straight distance, not the length of the curve walked. Both indices must lie within the
// grid, as nothing here checks them.
float NAVController::NodeDistance(const SceneNavigationManager& grid, u32 a, u32 b) const {
    return (grid.GetNodeAt(a).vPosition - grid.GetNodeAt(b).vPosition).GetLength();
}

bool NAVController::Reinit() {
    if (SceneNavigationManager* grid = GetGrid()) ReleaseHeldNodes(*grid);
    iPreviousNode = iCurrentNode = iNextNode = iTargetNode = kNoNode;
    fSpeed = 0.0f;
    fAcceleration = kDefaultAcceleration;
    fSpeedLimit = kDefaultSpeedLimit;
    fPathMaxLength = FLT_MAX;
    aPath.RemoveAll();
    vVelocity = Vector3(0.0f, 0.0f, 0.0f);
    fMaxWaitTime = kDefaultMaxWaitTime;
    fWaitTime = 0.0f;
    return true;
}

void NAVController::SetCurrentNode(u32 node) {
    SceneNavigationManager* grid = GetGrid();
    if (node == iCurrentNode || !grid) return;
    if (node != kNoNode && node >= grid->GetNodeCount()) return;
    // Freeing comes before claiming because the new node may be one already held, such as the next
    // node of a walk; the other way round its bit would end up cleared.
    ReleaseHeldNodes(*grid);
    SetInUse(*grid, node, true);
    iCurrentNode = node;
    iNextNode = iPreviousNode = iTargetNode = iCluster = kNoNode;
    fSpeed = fSegmentProgress = fTargetDistance = 0.0f;
    vVelocity = Vector3(0.0f, 0.0f, 0.0f);
    aPath.RemoveAll();
    // With no node the controller is idle and the owner stays where it is.
    if (node == kNoNode) return;
    Transform& transform = pOwner->GetTransform();
    transform.SetTranslation(grid->GetNodeAt(node).vPosition, kGlobalSpace);
    transform.Translate(Vector3(0.0f, fYOffset, 0.0f), kGlobalSpace);
    iCluster = grid->GetNodeAt(node).iCluster;
}

void NAVController::SetNearestCurrentNode() {
    SceneNavigationManager* grid = GetGrid();
    if (grid) SetCurrentNode(grid->FindNearestNode(pOwner->GetTransform().GetTranslation()));
}

bool NAVController::SetTargetNode(u32 node) {
    if (node == iTargetNode) return true;
    SceneNavigationManager* grid = GetGrid();
    if (!grid || node >= grid->GetNodeCount()) return false;
    // iCluster is that of the node last given to SetCurrentNode. A node of another cluster passes
    // kNoNode on, so the comparison below gives false.
    RestartWalk(*grid, grid->GetNodeAt(node).iCluster == iCluster ? node : kNoNode);
    return iTargetNode == node;
}

bool NAVController::ClearTargetNode() {
    if (iTargetNode == kNoNode) return true;
    SceneNavigationManager* grid = GetGrid();
    if (!grid) return false;
    RestartWalk(*grid, kNoNode);
    return true;
}

void NAVController::RestartWalk(SceneNavigationManager& grid, u32 target) {
    iTargetNode = target;
    // After an arrival the next node is also the current one, and its bit must stay set because
    // the object stands there.
    if (iNextNode != kNoNode && iNextNode != iCurrentNode) {
        SetInUse(grid, iNextNode, false);
        iNextNode = kNoNode;
    }
    fSpeed = fSegmentProgress = fTargetDistance = 0.0f;
    vVelocity = Vector3(0.0f, 0.0f, 0.0f);
    aPath.RemoveAll();
}

void NAVController::SetYOffset(float offset) {
    // A height that is no number would move the object by it for good.
    if (offset == fYOffset || !std::isfinite(offset)) return;
    // Only the difference is applied, as the owner already stands at the old offset: going from 1
    // to 1.5 lifts it by 0.5.
    const float rise = offset - fYOffset;
    fYOffset = offset;
    if (pOwner && pOwner->GetScene()) pOwner->GetTransform().Translate(Vector3(0.0f, rise, 0.0f), kGlobalSpace);
}

void NAVController::SetPathMaxLength(float length) {
    fPathMaxLength = length;
    LimitCurrentPathLength();
}

void NAVController::SetCopiedState(u32 currentNode, float speed, u32 targetNode) {
    iCurrentNode = currentNode;
    fSpeed = speed;
    iTargetNode = targetNode;
}

// Adds up segments from the end of the path, where the walk begins, towards the target and cuts
// off what exceeds the limit. With path D, C, B, A, segments of 4 and a limit of 9, the sums are
// 4, 8 and 12, so D is dropped and C becomes the target. The last entry stays whatever the limit.
void NAVController::LimitCurrentPathLength() {
    SceneNavigationManager* grid = GetGrid();
    if (!grid || aPath.IsEmpty()) return;
    u32 keepFrom = aPath.GetCount() - 1;
    float length = 0.0f;
    while (keepFrom > 0) {
        length += NodeDistance(*grid, aPath[keepFrom], aPath[keepFrom - 1]);
        if (length > fPathMaxLength) break;
        --keepFrom;
    }
    aPath.RemoveAt(0, keepFrom);
    iTargetNode = aPath[0];
}

bool NAVController::RunOneFrame(float dt) {
    if (dt > 0.000001f) RunOneFramePathFinding(dt);
    return true;
}

void NAVController::Wait(float dt) {
    fWaitTime += dt;
    fSpeed = 0.0f;
    vVelocity = Vector3(0.0f, 0.0f, 0.0f);
    // The time adds up over blocked frames until a node is claimed. With a limit of 1 and frames
    // of 0.25, the fourth frame still waits and the fifth, at 1.25, drops the path.
    if (fWaitTime <= fMaxWaitTime) return;
    // Waited long enough: the next frame searches again, around the nodes others hold.
    fSegmentProgress = fTargetDistance = 0.0f;
    aPath.RemoveAll();
}

bool NAVController::TakeNextNode(SceneNavigationManager& grid, float dt) {
    const u32 next = aPath[aPath.GetCount() - 1];
    // Must come before the in-use test: the bit on this node is the controller's own, and it would
    // otherwise wait for itself.
    if (next == iNextNode) return true;
    if (grid.GetNodeAt(next).iFlags & SceneNavigationManager::kNodeInUse) {
        Wait(dt);
        return false;
    }
    fWaitTime = 0.0f;
    iNextNode = next;
    SetInUse(grid, next, true);
    return true;
}

void NAVController::RunOneFramePathFinding(float dt) {
    SceneNavigationManager* grid = GetGrid();
    if (!grid) return;
    // Ends a walk in the frame after the arrival. It also holds when a path was cut down to the
    // node the object stands on.
    if (iTargetNode == iCurrentNode) {
        iTargetNode = kNoNode;
        fSpeed = fTargetDistance = fWaitTime = 0.0f;
        return;
    }
    const u32 count = grid->GetNodeCount();
    // Nodes held from before a grid change are no longer walked.
    if (iCurrentNode >= count || iTargetNode >= count) return;

    if (aPath.IsEmpty()) {
        if (!grid->FindPath(iCurrentNode, iTargetNode, aPath)) return;
        LimitCurrentPathLength();
        fSegmentProgress = 0.0f;
        // The search's path still ends with the current node, which the length limit needed to
        // measure the first segment; without it, the last entry is the next node to claim.
        aPath.RemoveAt(aPath.GetCount() - 1);
        if (aPath.IsEmpty()) return;
    }
    if (!TakeNextNode(*grid, dt)) return;

    // Speed grows by half the acceleration times the time: at the defaults of 1 and 10, the limit
    // is reached after 20 seconds.
    fSpeed = std::fmin(fSpeedLimit, fSpeed + 0.5f * fAcceleration * dt);
    if (fSpeed > 0.0f) {
        float step = fSpeed * dt;
        float remaining = (1.0f - fSegmentProgress) * NodeDistance(*grid, iNextNode, iCurrentNode);
        // The path used up within the frame: the object stands on its last node.
        bool arrived = false;
        // Each pass finishes a segment and carries the rest over. A step of 5 with 3 remaining
        // leaves 2, and on a next segment of 4 the progress becomes 0.5.
        while (step > remaining) {
            step -= remaining;
            if (!aPath.IsEmpty()) aPath.RemoveAt(aPath.GetCount() - 1);
            iPreviousNode = iCurrentNode;
            iCurrentNode = iNextNode;
            fSegmentProgress = 0.0f;
            SetInUse(*grid, iPreviousNode, false);
            SetInUse(*grid, iCurrentNode, true);
            if (!aPath.IsEmpty() && !TakeNextNode(*grid, dt)) return;
            // With the path empty no new node was claimed, so the next node is still the one just
            // reached. Zeroing both values ends the loop, and arrived makes sure the owner is
            // still placed.
            if (iCurrentNode == iNextNode) {
                remaining = step = 0.0f;
                arrived = true;
            } else {
                remaining = NodeDistance(*grid, iNextNode, iCurrentNode);
            }
        }
        const float length = iNextNode == iCurrentNode ? 0.0f : NodeDistance(*grid, iNextNode, iCurrentNode);
        // Nodes at the same spot, or an arrival, give no length to divide by, so the progress is
        // left alone.
        if (length >= 0.000001f) fSegmentProgress = std::fmin(1.0f, fSegmentProgress + step / length);
        if (step > 0.0f || arrived) {
            Vector3 position = ComputeNextPosition(iNextNode);
            position.y += fYOffset;
            Vector3 move = position - pOwner->GetGlobalPosition();
            // Points along the move really made, with the current speed as its length; a move too
            // short to give a direction yields zero.
            vVelocity = move.GetSqrLength() > 1e-10f ? move.GetNormalized() * fSpeed : Vector3(0.0f, 0.0f, 0.0f);
            pOwner->GetTransform().SetTranslation(position, kGlobalSpace);
        }
    }
    fTargetDistance = (pOwner->GetTransform().GetTranslation() - grid->GetNodeAt(iTargetNode).vPosition).GetLength();
}

Vector3 NAVController::ComputeNextPosition(u32 next) {
    const SceneNavigationManager& grid = *GetGrid();
    const Vector3& p1 = grid.GetNodeAt(iCurrentNode).vPosition;
    if (iCurrentNode == next) return p1;
    fSegmentProgress = std::fmin(1.0f, std::fmax(0.0f, fSegmentProgress));
    const float t = fSegmentProgress;
    const u32 count = aPath.GetCount();
    // The curve needs a node on either side of the segment. At the start of a walk the current
    // node stands in for the missing previous one, and on the last segment the next node is used
    // twice.
    const Vector3& p0 = grid.GetNodeAt(iPreviousNode < grid.GetNodeCount() ? iPreviousNode : iCurrentNode).vPosition;
    const Vector3& p2 = grid.GetNodeAt(next).vPosition;
    const Vector3& p3 = grid.GetNodeAt(count >= 2 ? aPath[count - 2] : next).vPosition;
    // Height is linear, so it stays between the two nodes: from 2 to 6 at t = 0.25 it is 3.
    return Vector3(CatmullRom(p0.x, p1.x, p2.x, p3.x, t), p1.y + (p2.y - p1.y) * t, CatmullRom(p0.z, p1.z, p2.z, p3.z, t));
}

bool NAVController::Load(File& file) {
    RecordReader reader(file);
    return reader.SkipSection();
}

// Writes an empty section, so that Load has one to skip and the records after it stay aligned.
bool NAVController::Save(File& file) {
    if (!file.BeginWriteSection()) return false;
    file.EndWriteSection();
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
