// Octree: building the node tree without recursion, and the segment and sphere walks, which climb
// back through the parent links rather than keeping a stack.
#include "EngineCore/HighLevel/Scene/Octree.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <initializer_list>

namespace Velmora {
namespace EngineCore {

// A child waiting to be appended: its triangles are work[first, first + count).
struct Octree::PendingNode {
    u32 iParent;
    bool bUpper;
    u32 iDepthLeft;
    u32 iFirst;
    u32 iCount;
    Box oBox;
};

namespace {

typedef Octree::Node Node;
typedef Octree::Triangle Triangle;

// Whether the box around the segment meets the box, bounds included. A segment that the triangle
// test can match with a triangle inside the box always passes: that test starts with the same
// comparison against the triangle's own box. (A slab test built on the box's centre and extents
// rounds, and loses segments crossing a box flat on one axis, such as a floor's.)
bool SegmentBoxesOverlap(const Ray3& segment, const Box& box) {
    for (unsigned k = 0; k < 3; ++k) {
        const float lo = segment.start[k] < segment.end[k] ? segment.start[k] : segment.end[k];
        const float hi = segment.start[k] < segment.end[k] ? segment.end[k] : segment.start[k];
        if (lo > box.max[k] || hi < box.min[k]) return false;
    }
    return true;
}

float SqrDistanceToBox(const Vector3& p, const Box& box) {
    float sum = 0.0f;
    for (unsigned k = 0; k < 3; ++k) {
        const float below = box.min[k] - p[k], above = p[k] - box.max[k];
        const float gap = below > 0.0f ? below : (above > 0.0f ? above : 0.0f);
        sum += gap * gap;
    }
    return sum;
}

// The point of the triangle nearest to p, its inside included: the foot of the perpendicular when
// it falls within the triangle, else the nearest point of its edges (the whole answer for a
// degenerate triangle, which has no inside).
Vector3 ClosestPointOnTriangle(const Triangle& t, const Vector3& p) {
    const Vector3& n = t.normal;
    if (n.GetSqrLength() > 0.0f) {
        const Vector3 q = p - n * (p - t.a).Dot(n);
        if ((t.b - t.a).Cross(q - t.a).Dot(n) >= 0.0f && (t.c - t.b).Cross(q - t.b).Dot(n) >= 0.0f &&
            (t.a - t.c).Cross(q - t.c).Dot(n) >= 0.0f)
            return q;
    }
    return p.ClosestPointOnTriangle(t.a, t.b, t.c);
}

// Whether a segment may reach a child: the upper one when an end point lies above the split, the
// lower one when an end point lies at or below it.
bool SegmentReaches(const Node& parent, bool upper, const Ray3& segment) {
    const unsigned a = parent.iSplitAxis - 1u;
    const float p = parent.fSplitPosition;
    if (upper) return segment.start[a] > p || segment.end[a] > p;
    return segment.start[a] <= p || segment.end[a] <= p;
}

// Depth-first walk from the root over the nodes that reaches(parent, upper) admits: a node, its
// upper subtree, its lower subtree. enter(node) runs on arrival and ends the walk by returning
// true; leave(node) runs once the node's subtrees are done. Children come after their parent and
// name it, so the walk climbs back through the parent links and needs no stack however deep the
// tree.
template <typename Reaches, typename Enter, typename Leave>
bool Walk(const Array<Node>& nodes, Reaches reaches, Enter enter, Leave leave) {
    u32 index = 0;
    for (;;) {
        if (enter(index)) return true;
        const Node& node = nodes[index];
        if (node.iUpperChild != kInvalidIndex && reaches(node, true)) {
            index = node.iUpperChild;
            continue;
        }
        if (node.iLowerChild != kInvalidIndex && reaches(node, false)) {
            index = node.iLowerChild;
            continue;
        }
        for (;;) {
            leave(index);
            if (index == 0) return false;
            const Node& parent = nodes[nodes[index].iParent];
            if (index == parent.iUpperChild && parent.iLowerChild != kInvalidIndex && reaches(parent, false)) {
                index = parent.iLowerChild;
                break;
            }
            index = nodes[index].iParent;
        }
    }
}

}  // namespace

void Octree::Clear() {
    aNodes.RemoveAll(true);
    aTriangles.RemoveAll(true);
    iDepth = 0;
}

Box Octree::ComputeRootNodeBoundingBox(const VertexList& vertices) const {
    if (vertices.GetCount() == 0) return Box(Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 0.0f));
    return Box::Around(vertices.GetItems(), vertices.GetCount());
}

u8 Octree::FindBestSplitAxis(u32 node) const {
    const Box& box = aNodes[node].oBox;
    const float dx = std::fabs(box.max.x - box.min.x), dy = std::fabs(box.max.y - box.min.y),
                dz = std::fabs(box.max.z - box.min.z);
    if (dx > dy) return dx > dz ? kAxisX : kAxisZ;
    return dy > dz ? kAxisY : kAxisZ;
}

void Octree::Build(const VertexList& vertices, u32 maxDepth) {
    Clear();
    const u32 vertexCount = vertices.GetCount();
    if (vertexCount == 0 || vertexCount % 3 != 0) return;
    const u32 count = vertexCount / 3;
    if (aTriangles.AddEmpty(count, false) == kInvalidIndex) return;
    for (u32 i = 0; i < count; ++i) {
        Triangle& t = aTriangles[i];
        t.a = vertices[3 * i];
        t.b = vertices[3 * i + 1];
        t.c = vertices[3 * i + 2];
        t.normal = (t.b - t.a).GetNormalized().Cross((t.c - t.b).GetNormalized()).GetNormalized();
    }

    // Room for twice as many nodes as vertices, so that building seldom reallocates; what is left
    // over goes back once the tree stands.
    aNodes.Grow(vertexCount <= 0x7FFFFFFFu ? 2 * vertexCount : vertexCount);
    TriangleList work, scratch;
    if (aNodes.AddEmpty(1, true) == kInvalidIndex || work.AddEmpty(count, false) == kInvalidIndex ||
        scratch.AddEmpty(count, false) == kInvalidIndex) {
        Clear();
        return;
    }
    aNodes[0].oBox = ComputeRootNodeBoundingBox(vertices);
    for (u32 i = 0; i < count; ++i) work[i] = i;

    iDepth = maxDepth;
    PendingList pending;
    BuildNode(0, maxDepth, 0, count, work, scratch, pending);
    while (pending.GetCount()) {
        const PendingNode next = pending[pending.GetCount() - 1];
        pending.RemoveAt(pending.GetCount() - 1);
        // A child that cannot be appended is dropped with its triangles.
        const u32 node = aNodes.AddEmpty(1, true);
        if (node == kInvalidIndex) continue;
        Node& child = aNodes[node];
        child.iParent = next.iParent;
        child.oBox = next.oBox;
        if (next.bUpper)
            aNodes[next.iParent].iUpperChild = node;
        else
            aNodes[next.iParent].iLowerChild = node;
        BuildNode(node, next.iDepthLeft, next.iFirst, next.iCount, work, scratch, pending);
    }
    aNodes.FreeExtra();
    iDepth = maxDepth - iDepth + 1u;
}

void Octree::BuildNode(u32 node, u32 depthLeft, u32 first, u32 count, TriangleList& work, TriangleList& scratch,
                       PendingList& pending) {
    if (count == 0) return;
    Array<u32>& kept = aNodes[node].aTriangles;
    if (depthLeft == 0 || count <= kMaxLeafTriangles) {
        const u32 at = kept.AddEmpty(count, false);
        if (at != kInvalidIndex) std::memcpy(kept.GetItems() + at, work.GetItems() + first, count * sizeof(u32));
        return;
    }
    if (depthLeft < iDepth) iDepth = depthLeft;

    // The split lies on the vertex coordinate nearest to the mean of all the corners, the first
    // one met on equal distances.
    const u8 axis = FindBestSplitAxis(node);
    const unsigned a = axis - 1u;
    double sum = 0.0;
    for (u32 i = first; i < first + count; ++i) {
        const Triangle& t = aTriangles[work[i]];
        sum += double(t.a[a]) + double(t.b[a]) + double(t.c[a]);
    }
    const double mean = sum / (3.0 * count);
    float position = aTriangles[work[first]].a[a];
    double best = std::fabs(double(position) - mean);
    for (u32 i = first; i < first + count; ++i) {
        const Triangle& t = aTriangles[work[i]];
        for (const Vector3* corner : {&t.a, &t.b, &t.c}) {
            const double distance = std::fabs(double((*corner)[a]) - mean);
            if (distance < best) {
                best = distance;
                position = (*corner)[a];
            }
        }
    }
    Node& split = aNodes[node];
    split.iSplitAxis = axis;
    split.fSplitPosition = position;
    Box upperBox = split.oBox, lowerBox = split.oBox;
    upperBox.min[a] = position;
    lowerBox.max[a] = position;

    // Upper triangles are packed in place at the front, lower ones gathered aside then put after
    // them; both keep their order. A triangle in the split plane goes up. Every listed triangle
    // lies within the node's box (the root's box is that of all the corners, and a child receives
    // only what lies within its own), so lying within a half box is a matter of the split axis.
    u32 upperCount = 0, lowerCount = 0;
    for (u32 i = first; i < first + count; ++i) {
        const u32 triangle = work[i];
        const Triangle& t = aTriangles[triangle];
        if (t.a[a] >= position && t.b[a] >= position && t.c[a] >= position)
            work[first + upperCount++] = triangle;
        else if (t.a[a] <= position && t.b[a] <= position && t.c[a] <= position)
            scratch[lowerCount++] = triangle;
        else
            split.aTriangles.Add(triangle);
    }
    if (lowerCount) std::memcpy(work.GetItems() + first + upperCount, scratch.GetItems(), lowerCount * sizeof(u32));

    // The lower child goes first on the list so that the upper child's whole subtree is built
    // before it. A child without room on the list is dropped with its triangles.
    if (lowerCount) pending.Add(PendingNode{node, false, depthLeft - 1, first + upperCount, lowerCount, lowerBox});
    if (upperCount) pending.Add(PendingNode{node, true, depthLeft - 1, first, upperCount, upperBox});
}

bool Octree::CheckIntersection(const Ray3& segment, bool cullBackFaces) const {
    if (aNodes.GetCount() == 0 || !SegmentBoxesOverlap(segment, aNodes[0].oBox)) return false;
    float sqrDist;
    return Walk(
        aNodes, [&](const Node& parent, bool upper) { return SegmentReaches(parent, upper, segment); },
        [&](u32 node) {
            for (u32 triangle : aNodes[node].aTriangles) {
                const Triangle& t = aTriangles[triangle];
                if (segment.Intersect(t.a, t.b, t.c, t.normal, sqrDist, cullBackFaces)) return true;
            }
            return false;
        },
        [](u32) {});
}

bool Octree::FindAllIntersections(const Ray3& segment, bool cullBackFaces, TriangleList& found) const {
    if (aNodes.GetCount() == 0) return false;
    bool appended = false;
    Walk(
        aNodes, [&](const Node& parent, bool upper) { return SegmentReaches(parent, upper, segment); },
        [](u32) { return false; },
        [&](u32 node) {
            float sqrDist;
            for (u32 triangle : aNodes[node].aTriangles) {
                const Triangle& t = aTriangles[triangle];
                if (segment.Intersect(t.a, t.b, t.c, t.normal, sqrDist, cullBackFaces) &&
                    found.Add(triangle) != kInvalidIndex)
                    appended = true;
            }
        });
    return appended;
}

bool Octree::FindAllIntersections(const Sphere& sphere, bool cullBackFaces, TriangleList& found) const {
    if (aNodes.GetCount() == 0) return false;
    const float sqrRadius = sphere.radius * sphere.radius;
    if (SqrDistanceToBox(sphere.center, aNodes[0].oBox) > sqrRadius) return false;
    bool appended = false;
    Walk(
        aNodes,
        [&](const Node& parent, bool upper) {
            const u32 child = upper ? parent.iUpperChild : parent.iLowerChild;
            return SqrDistanceToBox(sphere.center, aNodes[child].oBox) <= sqrRadius;
        },
        [&](u32 node) {
            for (u32 triangle : aNodes[node].aTriangles) {
                const Triangle& t = aTriangles[triangle];
                // The triangle's own box first: its nearest point lies no closer.
                Box around(t.a, t.a);
                around.Extend(t.b);
                around.Extend(t.c);
                if (SqrDistanceToBox(sphere.center, around) >= sqrRadius) continue;
                const Vector3 toClosest = ClosestPointOnTriangle(t, sphere.center) - sphere.center;
                if (toClosest.GetSqrLength() >= sqrRadius) continue;
                if (cullBackFaces && !(toClosest.Dot(t.normal) < -kSqrEpsilon)) continue;
                if (found.Add(triangle) != kInvalidIndex) appended = true;
            }
            return false;
        },
        [](u32) {});
    return appended;
}

u32 Octree::FindNearestTriangle(const Ray3& segment, bool cullBackFaces, float& sqrDist) const {
    sqrDist = FLT_MAX;
    u32 nearest = kInvalidIndex;
    if (aNodes.GetCount() == 0) return nearest;
    Walk(
        aNodes, [&](const Node& parent, bool upper) { return SegmentReaches(parent, upper, segment); },
        [](u32) { return false; },
        [&](u32 node) {
            for (u32 triangle : aNodes[node].aTriangles) {
                const Triangle& t = aTriangles[triangle];
                float distance;
                if (segment.Intersect(t.a, t.b, t.c, t.normal, distance, cullBackFaces) && distance < sqrDist) {
                    sqrDist = distance;
                    nearest = triangle;
                }
            }
        });
    return nearest;
}

bool Octree::FindNearestIntersection(const Ray3& segment, bool cullBackFaces, float& sqrDist) const {
    return FindNearestTriangle(segment, cullBackFaces, sqrDist) != kInvalidIndex;
}

bool Octree::FindNearestIntersection(const Ray3& segment, bool cullBackFaces, float& sqrDist, Vector3& normal) const {
    const u32 nearest = FindNearestTriangle(segment, cullBackFaces, sqrDist);
    if (nearest == kInvalidIndex) return false;
    normal = aTriangles[nearest].normal;
    return true;
}

u32 Octree::GetMinTriangleCountPerNode() const {
    u32 least = 0x7FFFFFFFu;
    for (const Node& node : aNodes) {
        if (node.aTriangles.GetCount() < least) least = node.aTriangles.GetCount();
    }
    return least;
}

u32 Octree::GetMaxTriangleCountPerNode() const {
    u32 most = 0;
    for (const Node& node : aNodes) {
        if (node.aTriangles.GetCount() > most) most = node.aTriangles.GetCount();
    }
    return most;
}

}  // namespace EngineCore
}  // namespace Velmora
