// A static soup of world-space triangles held in a tree of boxes split in two, one axis at a time,
// answering segment and sphere queries; the visibility-set computation asks it for occluders.
// Every triangle lives in the deepest node whose box wholly holds it.
#pragma once

#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "EngineCore/LowLevel/Core/Math/Box.h"
#include "EngineCore/LowLevel/Core/Math/Ray3.h"
#include "EngineCore/LowLevel/Core/Math/Sphere.h"

namespace Velmora {
namespace EngineCore {

class Octree {
public:
    enum Axis : u8 { kAxisX = 1, kAxisY = 2, kAxisZ = 3 };
    // A node holding more triangles than this is split, depth allowing.
    static constexpr u32 kMaxLeafTriangles = 16;

    // The upper child covers [split position, max] on the split axis, the lower one [min, split
    // position]; a child exists only when a triangle went to it. An inner node keeps the
    // triangles crossing its split plane. Split fields are meaningless without children.
    struct Node {
        float fSplitPosition;
        u8 iSplitAxis;
        u32 iUpperChild;
        u32 iLowerChild;
        u32 iParent;
        Array<u32> aTriangles;
        Box oBox;

        Node()
            : fSplitPosition(0.0f),
              iSplitAxis(0),
              iUpperChild(kInvalidIndex),
              iLowerChild(kInvalidIndex),
              iParent(kInvalidIndex) {}
    };
    // The normal is normalize(normalize(b - a) x normalize(c - b)); zero for a degenerate triangle.
    struct Triangle {
        Vector3 a, b, c;
        Vector3 normal;
    };
    typedef Array<Vector3> VertexList;
    typedef Array<u32> TriangleList;

    Octree() : iDepth(0) {}
    ~Octree() { Clear(); }
    Octree(const Octree&) = delete;
    Octree& operator=(const Octree&) = delete;

    void Clear();
    // Replaces the contents with the triangles of the vertices taken three at a time, in that
    // order; a count that is not a multiple of 3 (or 0) leaves the tree empty. Nodes are split at
    // most maxDepth levels down.
    void Build(const VertexList& vertices, u32 maxDepth);
    // The box of the points; all zero for none.
    Box ComputeRootNodeBoundingBox(const VertexList& vertices) const;
    // The axis along the node box's largest extent, ties going to the later axis.
    u8 FindBestSplitAxis(u32 node) const;

    // Segment queries: a triangle counts when the segment meets it between its two end points
    // (Ray3::Intersect); with cullBackFaces, not when the segment runs along its normal. Distances
    // are squared, from the segment's start.
    bool CheckIntersection(const Ray3& segment, bool cullBackFaces) const;
    // Appends every hit triangle: children before parents, the upper subtree before the lower one.
    bool FindAllIntersections(const Ray3& segment, bool cullBackFaces, TriangleList& found) const;
    // Appends every triangle some point of which lies strictly within the sphere; with
    // cullBackFaces, only those whose front faces the centre. Parents before children.
    bool FindAllIntersections(const Sphere& sphere, bool cullBackFaces, TriangleList& found) const;
    // The nearest hit's squared distance (the largest float when there is none) and its triangle's
    // normal; on equal distances the first met (children before parents) wins.
    bool FindNearestIntersection(const Ray3& segment, bool cullBackFaces, float& sqrDist) const;
    bool FindNearestIntersection(const Ray3& segment, bool cullBackFaces, float& sqrDist, Vector3& normal) const;

    // Smallest and largest triangle-list length over the nodes: 0x7FFFFFFF and 0 without nodes.
    u32 GetMinTriangleCountPerNode() const;
    u32 GetMaxTriangleCountPerNode() const;

    u32 GetNodeCount() const { return aNodes.GetCount(); }
    const Node& GetNode(u32 index) const { return aNodes[index]; }
    u32 GetTriangleCount() const { return aTriangles.GetCount(); }
    const Triangle& GetTriangle(u32 index) const { return aTriangles[index]; }
    // Levels of the tree: 1 when the root was not split, 0 when empty.
    u32 GetDepth() const { return iDepth; }

private:
    struct PendingNode;
    typedef Array<PendingNode> PendingList;

    // Keeps the node's triangles (those of work[first, first + count)) or splits them between the
    // node and its children to be, which go on the pending list, upper child on top. The upper
    // child's triangles end in work[first, ...), the lower one's right after them.
    void BuildNode(u32 node, u32 depthLeft, u32 first, u32 count, TriangleList& work, TriangleList& scratch,
                   PendingList& pending);
    // The nearest hit of the segment with the triangle behind it; kInvalidIndex without a hit.
    u32 FindNearestTriangle(const Ray3& segment, bool cullBackFaces, float& sqrDist) const;

    Array<Node> aNodes;
    Array<Triangle> aTriangles;
    u32 iDepth;
};

}  // namespace EngineCore
}  // namespace Velmora
