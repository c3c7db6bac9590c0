// The path finder: A* over the grid's eight links with step costs 10 (axis) and 14 (diagonal) and
// an estimate of 10 x the Manhattan distance in x and z. The search state lives in the nodes and
// generation marks stand in for a reset; the open list is a binary heap whose root is element 0
// and whose element i has the children 2i and 2i + 1, with tie rules that fix which of equally
// cheap paths is found.
#include <cmath>

#include "EngineCore/HighLevel/Scene/SceneNavigationManager.h"

namespace Velmora {
namespace EngineCore {

namespace {

const float kAxisStepCost = 10.0f;
const float kDiagonalStepCost = 14.0f;
const u32 kAxisLinkCount = 4;

typedef SceneNavigationManager::Node NavNode;

float StepCost(u32 slot) { return slot < kAxisLinkCount ? kAxisStepCost : kDiagonalStepCost; }

float Estimate(const NavNode& from, const NavNode& goal) {
    return 10.0f * (std::fabs(from.vPosition.x - goal.vPosition.x) + std::fabs(from.vPosition.z - goal.vPosition.z));
}

}  // namespace

void SceneNavigationManager::HeapRise(u32 index, bool equalRises) {
    while (index > 0) {
        const u32 parent = index / 2;
        const float parentCost = aOpenList[parent]->fTotalCost;
        const float cost = aOpenList[index]->fTotalCost;
        const bool rise = equalRises ? !(parentCost < cost) : parentCost > cost;
        if (!rise) return;
        Node* swapped = aOpenList[parent];
        aOpenList[parent] = aOpenList[index];
        aOpenList[index] = swapped;
        index = parent;
    }
}

void SceneNavigationManager::HeapSink(u32 index) {
    const u32 count = aOpenList.GetCount();
    for (;;) {
        // The later of equally cheap candidates wins: 2i + 1, then 2i, then the element itself.
        u32 best = index;
        const u32 first = 2 * index, second = 2 * index + 1;
        if (first < count && first != index && !(aOpenList[best]->fTotalCost < aOpenList[first]->fTotalCost))
            best = first;
        if (second < count && !(aOpenList[best]->fTotalCost < aOpenList[second]->fTotalCost)) best = second;
        if (best == index) return;
        Node* swapped = aOpenList[best];
        aOpenList[best] = aOpenList[index];
        aOpenList[index] = swapped;
        index = best;
    }
}

SceneNavigationManager::Node* SceneNavigationManager::HeapPopRoot() {
    Node* root = aOpenList[0];
    const u32 last = aOpenList.GetCount() - 1;
    aOpenList[0] = aOpenList[last];
    aOpenList.RemoveAt(last);
    if (!aOpenList.IsEmpty()) HeapSink(0);
    return root;
}

void SceneNavigationManager::StartSearchGeneration() {
    iOpenMark = u8(iOpenMark + 2);
    iClosedMark = u8(iClosedMark + 2);
    if (iClosedMark != 255) return;
    for (u32 i = 0; i < aNodes.GetCount(); ++i) aNodes[i].iSearchMark = 0;
    iOpenMark = 2;
    iClosedMark = 3;
}

bool SceneNavigationManager::FindPath(u32 start, u32 goal, Array<u32, Memory::kCategoryNavigation>& path) {
    if (start == goal) return true;
    StartSearchGeneration();
    Node& goalNode = aNodes[goal];
    Node& startNode = aNodes[start];
    startNode.fTotalCost = startNode.fPathCost = startNode.fEstimate = 0.0f;
    startNode.pParent = nullptr;
    aOpenList.RemoveAll(false);
    aOpenList.Add(&startNode);

    while (!aOpenList.IsEmpty()) {
        Node* node = HeapPopRoot();
        node->iSearchMark = iClosedMark;
        for (u32 slot = 0; slot < kLinkCount; ++slot) {
            const u32 link = node->aLinks[slot];
            if (link == kNoNode) continue;
            Node& next = aNodes[link];
            if (next.iSearchMark == iClosedMark || (next.iFlags & kNodeDisabled)) continue;
            if ((next.iFlags & kNodeInUse) && &next != &goalNode) continue;
            const float cost = node->fPathCost + StepCost(slot);
            if (next.iSearchMark == iOpenMark) {
                if (next.fPathCost <= cost) continue;
                next.pParent = node;
                next.fPathCost = cost;
                next.fTotalCost = cost + next.fEstimate;
                u32 index = 0;
                while (aOpenList[index] != &next) ++index;
                HeapRise(index, false);
                continue;
            }
            next.fPathCost = cost;
            next.fEstimate = Estimate(next, goalNode);
            next.fTotalCost = cost + next.fEstimate;
            next.pParent = node;
            HeapRise(aOpenList.Add(&next), true);
            next.iSearchMark = iOpenMark;
        }
        if (goalNode.iSearchMark != iOpenMark) continue;
        for (const Node* step = &goalNode; step; step = step->pParent) path.Add(u32(step - aNodes.GetItems()));
        return true;
    }
    return false;
}

}  // namespace EngineCore
}  // namespace Velmora
