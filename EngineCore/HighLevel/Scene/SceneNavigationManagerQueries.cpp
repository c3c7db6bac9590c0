// The navigation grid's queries: nearest node through the column table (or a scan when that node
// is disabled), nearest in a cluster, random nodes, the nearest point on the links, node normals,
// and the enabling of nodes in a box.
#include <cmath>

#include "EngineCore/HighLevel/Scene/SceneNavigationManager.h"
#include "EngineCore/LowLevel/Core/Math/Math.h"

namespace Velmora {
namespace EngineCore {

namespace {

// The integer part of r x count, r uniform, so that every entry has the same chance. The generator
// may give exactly 1, which is kept to the last entry.
u32 DrawIndex(u32 count) {
    // The count must not be 0, or count - 1 would wrap; callers test for an empty list first. A
    // draw of 0.5 from 7 entries gives 3.5 and so index 3. Double holds every u32 count exactly,
    // which float does not.
    const u32 index = static_cast<u32>(static_cast<double>(Math::Rand()) * static_cast<double>(count));
    return index < count ? index : count - 1;
}

const float kSameLatticePoint = 0.000001f;

}  // namespace

// Narrows by x to one column, then by z within it, relying on the sorted order Remesh leaves. The
// disabled bit is not looked at here; FindNearestNode deals with it.
u32 SceneNavigationManager::FindNearestNodeUsingLookupTable(const Vector3& q) const {
    const u32 columns = aLookupTable.GetCount();
    if (columns == 0) return kNoNode;
    // The last column stands when no interval below holds q.x, which is the case for a point
    // beyond the grid's far side.
    u32 column = columns - 1;
    if (q.x <= aLookupTable[0].fX) {
        column = 0;
    } else {
        for (u32 e = 0; e + 1 < columns; ++e) {
            const float x0 = aLookupTable[e].fX, x1 = aLookupTable[e + 1].fX;
            if (x0 <= q.x && q.x <= x1) {
                // A point midway goes to the later column: between 2 and 3, 2.5 gives 0.5 < 0.5,
                // which is false, so e + 1 is taken.
                column = q.x - x0 < x1 - q.x ? e : e + 1;
                break;
            }
        }
    }
    const NodeLookupInfo& info = aLookupTable[column];
    // A stored table may hold an entry with no nodes, for which hi would fall below lo or wrap.
    if (info.iNodeCount == 0) return kNoNode;
    u32 lo = info.iFirstNode, hi = info.iFirstNode + info.iNodeCount - 1;
    u32 chosen;
    if (aNodes[lo].vPosition.z >= q.z) {
        chosen = lo;
    } else if (aNodes[hi].vPosition.z <= q.z) {
        chosen = hi;
    } else {
        // Keeps lo's z below q.z and hi's z at or above it until the two are adjacent. With z
        // values 0, 1, 2, 3 and q.z 1.4, lo moves to 1 and hi to 2; the distances 0.4 and 0.6 then
        // choose lo.
        while (hi > lo + 1) {
            const u32 mid = (lo + hi) / 2;
            if (q.z <= aNodes[mid].vPosition.z)
                hi = mid;
            else
                lo = mid;
        }
        chosen = q.z - aNodes[lo].vPosition.z <= aNodes[hi].vPosition.z - q.z ? lo : hi;
    }
    const Vector3 at = aNodes[chosen].vPosition;
    float best = std::fabs(q.y - at.y);
    u32 nearest = chosen;
    const u32 count = aNodes.GetCount();
    for (u32 j = chosen + 1; j < count; ++j) {
        const Vector3& other = aNodes[j].vPosition;
        if (std::fabs(other.x - at.x) >= kSameLatticePoint || std::fabs(other.z - at.z) >= kSameLatticePoint) break;
        const float distance = std::fabs(q.y - other.y);
        if (distance < best) {
            best = distance;
            nearest = j;
        }
    }
    return nearest;
}

// Null indices mean the first count nodes of the grid itself. Squared distances order the same as
// real ones and save the root. The first of equally near nodes is kept, and kNoNode comes back
// when the list is empty or holds disabled nodes only.
u32 SceneNavigationManager::FindNearestInList(const Vector3& q, const u32* indices, u32 count) const {
    u32 nearest = kNoNode;
    float best = 0.0f;
    for (u32 k = 0; k < count; ++k) {
        const u32 i = indices ? indices[k] : k;
        if (i >= aNodes.GetCount() || (aNodes[i].iFlags & kNodeDisabled)) continue;
        const float distance = (aNodes[i].vPosition - q).GetSqrLength();
        if (nearest == kNoNode || distance < best) {
            nearest = i;
            best = distance;
        }
    }
    return nearest;
}

u32 SceneNavigationManager::FindNearestNodeUsingBruteForce(const Vector3& q) const {
    return FindNearestInList(q, nullptr, aNodes.GetCount());
}

u32 SceneNavigationManager::FindNearestNode(const Vector3& q) const {
    const u32 node = FindNearestNodeUsingLookupTable(q);
    // One disabled node at the looked-up place costs a scan of the whole grid, as does an empty
    // lookup table.
    if (node != kNoNode && !(aNodes[node].iFlags & kNodeDisabled)) return node;
    return FindNearestNodeUsingBruteForce(q);
}

u32 SceneNavigationManager::FindNearestNodeInCluster(const Vector3& q, u32 cluster) const {
    // No cluster means no restriction. This must be tested before the range check, which would
    // otherwise turn kNoCluster into a missing node.
    if (cluster == kNoCluster) return FindNearestNode(q);
    if (cluster >= aClusterTable.GetCount()) return kNoNode;
    const Array<u32, Memory::kCategoryNavigation>& list = aClusterTable[cluster].aNodes;
    return FindNearestInList(q, list.GetItems(), list.GetCount());
}

u32 SceneNavigationManager::FindRandomNode() const {
    if (aNodes.IsEmpty()) return kNoNode;
    return DrawIndex(aNodes.GetCount());
}

u32 SceneNavigationManager::FindRandomNodeInCluster(u32 cluster) const {
    if (cluster == kNoCluster) return FindRandomNode();
    if (aNodes.IsEmpty() || cluster >= aClusterTable.GetCount()) return kNoNode;
    const Array<u32, Memory::kCategoryNavigation>& list = aClusterTable[cluster].aNodes;
    if (list.IsEmpty()) return kNoNode;
    return list[DrawIndex(list.GetCount())];
}

// Starts from the nearest node and tries only the links leaving it, so a nearer point on a link
// between two other nodes is not considered.
bool SceneNavigationManager::FindNearestPoint(const Vector3& q, Vector3& nearest) {
    const u32 start = FindNearestNode(q);
    if (start == kNoNode) return false;
    const Node& node = aNodes[start];
    nearest = node.vPosition;
    float best = (nearest - q).GetSqrLength();
    for (u32 link : node.aLinks) {
        if (link >= aNodes.GetCount()) continue;
        const Vector3 segment = aNodes[link].vPosition - node.vPosition;
        const float length = segment.GetSqrLength();
        Vector3 projected = node.vPosition;
        // Two nodes at almost the same position would make the division below blow up; the node's
        // own position is used instead.
        if (length > kSqrEpsilon) {
            float t = (q - node.vPosition).Dot(segment) / length;
            // Clamping keeps the point between the two nodes. From (0,0,0) to (2,0,0) with q at
            // (0.5,1,0), t is 1 / 4 = 0.25, giving (0.5,0,0) at squared distance 1 against 1.25
            // for the node.
            t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
            projected = node.vPosition + segment * t;
        }
        const float distance = (projected - q).GetSqrLength();
        if (distance < best) {
            best = distance;
            nearest = projected;
        }
    }
    return true;
}

Vector3 SceneNavigationManager::GetNodeNormalVector(u32 index) {
    // Axis slots paired in turn around the node. The order sets the sign: on flat ground the first
    // pair gives (0,0,1) x (1,0,0) = (0,1,0), and swapping a pair would point its share down.
    static const u32 kPairs[4][2] = {{0, 2}, {2, 1}, {1, 3}, {3, 0}};
    const Node& node = aNodes[index];
    Vector3 sum(0.0f, 0.0f, 0.0f);
    for (const auto& pair : kPairs) {
        const u32 a = node.aLinks[pair[0]], b = node.aLinks[pair[1]];
        if (a >= aNodes.GetCount() || b >= aNodes.GetCount()) continue;
        const Vector3 u = (node.vPosition - aNodes[a].vPosition).GetNormalized();
        const Vector3 v = (aNodes[b].vPosition - node.vPosition).GetNormalized();
        sum = sum + u.Cross(v);
    }
    // A node without two adjacent axis neighbours adds nothing to the sum, and a zero vector has
    // no direction to normalise, so straight up is returned.
    if (sum.x == 0.0f && sum.y == 0.0f && sum.z == 0.0f) return Vector3(0.0f, 1.0f, 0.0f);
    return sum.GetNormalized();
}

// Only the flag changes; links and clusters stay, so no remesh is needed to open or close an area.
// A box whose min exceeds its max on some axis holds no node.
void SceneNavigationManager::EnableNodesInBox(const Box& box, bool enable) {
    for (Node& node : aNodes) {
        // Written as what a node inside must meet, so that a NaN bound holds no node.
        const Vector3& p = node.vPosition;
        const bool inside = p.x >= box.min.x && p.x <= box.max.x && p.y >= box.min.y && p.y <= box.max.y &&
                            p.z >= box.min.z && p.z <= box.max.z;
        if (!inside) continue;
        if (enable)
            node.iFlags &= ~kNodeDisabled;
        else
            node.iFlags |= kNodeDisabled;
    }
}

}  // namespace EngineCore
}  // namespace Velmora
