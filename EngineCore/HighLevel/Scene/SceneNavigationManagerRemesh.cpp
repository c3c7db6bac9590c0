// The navigation grid's remesh: sort, clean duplicates at a lattice point, link neighbours, mark
// borders, build the column lookup table and the clusters, and check the links, each phase logged
// and timed.
#include <cmath>
#include <cstdlib>

#include "EngineCore/HighLevel/Scene/SceneNavigationManager.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "EngineCore/LowLevel/Core/Threads/Timer.h"

namespace Velmora {
namespace EngineCore {

namespace {

// A node less than this many lattice steps below another at the same point is a duplicate.
const float kDuplicateHeightSteps = 1.6f;

// Lattice offsets of the eight link slots, in steps of the spacing.
const int kLinkOffsetX[SceneNavigationManager::kLinkCount] = {0, 0, 1, -1, 1, 1, -1, -1};
// Read together with the x table: slot 5 is (1, 1). The axis steps must stay in slots 0 to 3,
// since the step costs, the border test and the node normals depend on it.
const int kLinkOffsetZ[SceneNavigationManager::kLinkCount] = {-1, 1, 0, 0, -1, 1, -1, 1};

void LogRemeshLine(const char* text) {
    Log::Message(Log::kCategoryDebug, text);
    Kernel::GetInstance()->RefreshEditorUI();
}

// The timing line of the phase just done, then the announcement of the next one.
void LogRemeshPhase(Timer& timer, const char* doneFormat, const char* next) {
    timer.Update();
    Log::MessageF(Log::kCategoryDebug, doneFormat, static_cast<int>(timer.GetElapsed()));
    Kernel::GetInstance()->RefreshEditorUI();
    if (next) LogRemeshLine(next);
    // Resetting last keeps the time spent on logging and refreshing the editor out of the next
    // phase's figure.
    timer.Reset();
}

bool IsNear(float a, float b, float epsilon) { return std::fabs(a - b) < epsilon; }

// True for the node's own column and the one on either side. With a spacing of 1 and a tolerance
// of 0.25, x = 3.1 counts as next to column 2, while 3.5 does not.
bool InNeighbourColumns(float x, float column, float p, float epsilon) {
    return IsNear(x, column - p, epsilon) || IsNear(x, column, epsilon) || IsNear(x, column + p, epsilon);
}

}  // namespace

// Orders by x, then z, then from high to low, with differences inside the tolerance counting as
// the same lattice line. At spacing 1, x values 2.0 and 2.1 share a column and z decides. The
// later phases rely on columns being contiguous and on the highest node of a point coming first.
int SceneNavigationManager::NodeSortFunc(const void* a, const void* b, void* context) {
    const float epsilon = *static_cast<const float*>(context);
    const Vector3& pa = static_cast<const Node*>(a)->vPosition;
    const Vector3& pb = static_cast<const Node*>(b)->vPosition;
    if (pa.x < pb.x - epsilon) return -1;
    if (pa.x > pb.x + epsilon) return 1;
    if (pa.z < pb.z - epsilon) return -1;
    if (pa.z > pb.z + epsilon) return 1;
    return pa.y > pb.y - epsilon ? -1 : 1;
}

// The phases depend on their order. Cleaning needs nodes of one point side by side, linking needs
// the final indices, and borders and clusters are read from the links. The tolerance is set first
// because sorting, cleaning and linking all use it.
void SceneNavigationManager::Remesh() {
    Timer timer;
    timer.Reset();
    fEpsilon = 0.25f * fPrecision;
    LogRemeshLine("Navigation mesh : sorting nodes...");
    // The comparator never answers "equal" within the tolerance, so it is no strict weak order:
    // the C library's sort copes with that where std::sort may read out of range.
    if (aNodes.GetCount() > 1) qsort_r(aNodes.GetItems(), aNodes.GetCount(), sizeof(Node), NodeSortFunc, &fEpsilon);
    LogRemeshPhase(timer, "Navigation mesh : sorted nodes in %ds", "Navigation mesh : cleaning nodes...");
    CleanNodes();
    LogRemeshPhase(timer, "Navigation mesh : cleaned nodes in %ds", "Navigation mesh : connecting nodes...");
    BuildConnectedNodes();
    LogRemeshPhase(timer, "Navigation mesh : connected nodes in %ds", "Navigation mesh : finding border nodes...");
    FindBorderNodes();
    LogRemeshPhase(timer, "Navigation mesh : found border nodes in %ds", "Navigation mesh : building lookup table...");
    BuildLookupTable();
    LogRemeshPhase(timer, "Navigation mesh : built lookup table in %ds",
                   "Navigation mesh : building clusters table...");
    BuildClusterTable();
    LogRemeshPhase(timer, "Navigation mesh : built clusters table in %ds", "Navigation mesh : checking integrity...");
    CheckIntegrity(true);
    LogRemeshPhase(timer, "Navigation mesh : checked integrity in %ds", nullptr);
    Log::MessageF(Log::kCategoryDebug, "Navigation mesh updated : %d nodes (%dKo+%dKo)",
                  static_cast<int>(aNodes.GetCount()), static_cast<int>(aNodes.GetCount() * sizeof(Node) / 1024),
                  static_cast<int>(aLookupTable.GetCount() * sizeof(NodeLookupInfo) / 1024));
    Kernel::GetInstance()->RefreshEditorUI();
}

void SceneNavigationManager::CleanNodes() {
    const u32 count = aNodes.GetCount();
    // Removed nodes are marked (selection bit 7) and dropped at the end; a scan skips them as if
    // they were already gone.
    const u8 kRemoved = 0x80;
    for (u32 i = 0; i < count; ++i) {
        Node& node = aNodes[i];
        if (node.iSelection & kRemoved) continue;
        // All flags are wiped, so disabled and in-use marks do not survive a remesh. Links are
        // emptied because dropping nodes changes the indices they name.
        node.iFlags = 0;
        node.iCluster = kNoCluster;
        for (u32& link : node.aLinks) link = kNoNode;
        for (u32 j = i + 1; j < count; ++j) {
            Node& other = aNodes[j];
            if (other.iSelection & kRemoved) continue;
            // Sorting puts the nodes of a lattice point together, so the first one elsewhere ends
            // the scan.
            if (!IsNear(other.vPosition.x, node.vPosition.x, fEpsilon) ||
                !IsNear(other.vPosition.z, node.vPosition.z, fEpsilon))
                break;
            // Heights are compared with the kept node, not with the last one removed. At spacing 1
            // with heights 5, 4 and 3, the second goes since 5.6 > 5, and the third stays since
            // 4.6 is not; it then starts its own comparison as a separate floor.
            if (other.vPosition.y + kDuplicateHeightSteps * fPrecision > node.vPosition.y) other.iSelection |= kRemoved;
        }
    }
    // The 0x80 here is the bit of kRemoved and must change with it.
    RemoveNodesWhere([](const Node& node, const void*) { return (node.iSelection & 0x80) != 0; }, nullptr);
}

// Each node looks both ways through the sorted array for its own links, using positions alone. It
// needs sorted nodes and links already emptied by CleanNodes, because slots without a neighbour
// are not written.
void SceneNavigationManager::BuildConnectedNodes() {
    const u32 count = aNodes.GetCount();
    const float p = fPrecision, epsilon = fEpsilon;
    for (u32 i = 0; i < count; ++i) {
        Node& node = aNodes[i];
        node.iFlags &= ~kNodeBorder;
        const Vector3 at = node.vPosition;
        u32 stored = 0;
        // Stores j in the slot of its lattice offset; false when j is no neighbour.
        auto link = [&](u32 j) {
            const Vector3& other = aNodes[j].vPosition;
            for (u32 slot = 0; slot < kLinkCount; ++slot) {
                if (IsNear(other.x, at.x + kLinkOffsetX[slot] * p, epsilon) &&
                    IsNear(other.z, at.z + kLinkOffsetZ[slot] * p, epsilon)) {
                    node.aLinks[slot] = j;
                    ++stored;
                    return;
                }
            }
        };
        for (u32 j = i + 1; j < count && stored <= 7; ++j) {
            const Vector3& other = aNodes[j].vPosition;
            // A height difference of a full spacing or more gives no link: at spacing 1, heights 0
            // and 0.9 may link, 0 and 1 may not. Such a node is passed over before the column
            // test, so it does not end the scan.
            if (std::fabs(at.y - other.y) >= p) continue;
            if (!IsNear(other.z, at.z, epsilon) && !InNeighbourColumns(other.x, at.x, p, epsilon)) break;
            link(j);
        }
        // The test comes before the decrement, so the scan starts at i - 1, and for i = 0 the
        // unsigned index never wraps into the loop.
        for (u32 j = i; j-- > 0 && stored <= 7;) {
            const Vector3& other = aNodes[j].vPosition;
            if (std::fabs(at.y - other.y) >= p) continue;
            // Going back, x falls from column to column, so a node outside the neighbouring
            // columns means the rest lie further away still.
            if (!InNeighbourColumns(other.x, at.x, p, epsilon)) break;
            link(j);
        }
    }
}

// Missing diagonals do not make a border; one empty axis slot does. The bit is only ever set here,
// so callers must have cleared it.
void SceneNavigationManager::SetBorderFlag(Node& node) const {
    bool border = false;
    for (u32 slot = 0; slot < 4; ++slot) border = border || node.aLinks[slot] == kNoNode;
    if (border) node.iFlags |= kNodeBorder;
}

void SceneNavigationManager::FindBorderNodes() {
    for (Node& node : aNodes) SetBorderFlag(node);
}

// Needs nodes sorted by x. The tolerance is taken from fPrecision because Load may call this
// without a Remesh to set fEpsilon.
void SceneNavigationManager::BuildLookupTable() {
    aLookupTable.RemoveAll();
    const u32 count = aNodes.GetCount();
    for (u32 i = 0; i < count; ++i) {
        const float x = aNodes[i].vPosition.x;
        // A column keeps the x of its first node. At spacing 1, nodes at 0, 0.1 and 1 give a
        // column at 0 with two nodes and one at 1 that starts at node 2.
        if (i == 0 || x > aLookupTable[aLookupTable.GetCount() - 1].fX + 0.25f * fPrecision)
            aLookupTable.Add(NodeLookupInfo{x, i, 1});
        else
            ++aLookupTable[aLookupTable.GetCount() - 1].iNodeCount;
    }
}

// Each node not yet claimed starts a new cluster and floods it. Five nodes linked 0-1 and 3-4 give
// {0, 1}, {2} and {3, 4}, a lone node being a cluster of its own.
void SceneNavigationManager::BuildClusterTable() {
    aClusterTable.RemoveAll();
    for (Node& node : aNodes) node.iCluster = kNoCluster;
    const u32 count = aNodes.GetCount();
    for (u32 i = 0; i < count; ++i) {
        Node& node = aNodes[i];
        if (node.iCluster != kNoCluster) continue;
        const u32 cluster = aClusterTable.AddEmpty(1, true);
        // When the table cannot grow, the nodes not yet reached keep kNoCluster.
        if (cluster == 0xFFFFFFFFu) return;
        node.iCluster = cluster;
        aClusterTable[cluster].aNodes.Add(i);
        BuildClusterTableRecursive(&node, aClusterTable[cluster].aNodes);
    }
}

// The cluster number doubles as the visited mark, so the caller must set it on the start node and
// add that node to the list. Flags are not consulted, so disabled nodes are flooded too. The
// explicit stack keeps a long chain of nodes from exhausting the call stack.
void SceneNavigationManager::BuildClusterTableRecursive(Node* start, Array<u32, Memory::kCategoryNavigation>& list) {
    // Depth first with an explicit stack of (node, next slot), visiting in the order of a recursion
    // over the slots.
    struct Frame {
        u32 iNode;
        u32 iSlot;
    };
    const u32 count = aNodes.GetCount();
    const u32 cluster = start->iCluster;
    Array<Frame, Memory::kCategoryNavigation> stack;
    stack.Add(Frame{static_cast<u32>(start - aNodes.GetItems()), 0});
    while (!stack.IsEmpty()) {
        Frame& top = stack[stack.GetCount() - 1];
        if (top.iSlot == kLinkCount) {
            stack.RemoveAt(stack.GetCount() - 1);
            continue;
        }
        // The slot is advanced before the push below, because adding a frame may move the stack's
        // storage and leave top dangling.
        const u32 next = aNodes[top.iNode].aLinks[top.iSlot++];
        if (next >= count || aNodes[next].iCluster != kNoCluster) continue;
        aNodes[next].iCluster = cluster;
        list.Add(next);
        stack.Add(Frame{next, 0});
    }
}

// The result describes the links as they were found, even when they are repaired. An empty link is
// not an error, and without repair nothing is changed.
bool SceneNavigationManager::CheckIntegrity(bool repair) {
    const u32 count = aNodes.GetCount();
    bool valid = true;
    for (Node& node : aNodes) {
        bool emptied = false;
        for (u32& link : node.aLinks) {
            if (link < count) continue;
            if (link != kNoNode) valid = false;
            if (repair) {
                link = kNoNode;
                // Already empty links count too, so each node with an empty slot has its border
                // bit worked out afresh. One that lacks only a diagonal loses the bit.
                emptied = true;
            }
        }
        if (emptied) {
            node.iFlags &= ~kNodeBorder;
            SetBorderFlag(node);
        }
    }
    return valid;
}

u32 SceneNavigationManager::ComputeSystemMemoryUsed() const {
    // Counts entries in use, not reserved capacity; the cluster lists and the open list are left
    // out.
    return aNodes.GetCount() * sizeof(Node) + aLookupTable.GetCount() * sizeof(NodeLookupInfo);
}

}  // namespace EngineCore
}  // namespace Velmora
