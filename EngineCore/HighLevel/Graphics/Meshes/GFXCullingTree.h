// Triangle culling tree of a large mesh subset: its triangles sorted into a binary tree of boxes,
// so that each frame only the indices of the triangles whose boxes meet the view frustum are
// written into a dynamic index buffer. Indices are 16-bit, so subsets of at most 65535 vertices.
#pragma once

#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "EngineCore/LowLevel/Core/Math/Box.h"
#include "EngineCore/LowLevel/Core/Memory/Memory.h"
#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

class Frustum;
class GFXIndexBuffer;
class GFXVertexBuffer;
struct Matrix44;

class GFXCullingTree {
public:
    static constexpr u32 kNoNode = 0xFFFFFFFFu;
    // A node of fewer indices than this (at most 128 triangles) is not split.
    static constexpr u32 kSplitIndexCount = 385;
    static constexpr u32 kMaxVertexCount = 65535;
    enum Axis : u8 { kAxisX = 1, kAxisY = 2, kAxisZ = 3 };

    // A node owns the triangles lying wholly in its box but in neither child's; a leaf owns all of
    // its triangles. The first child holds the upper side of the split, the second the lower.
    struct Node {
        float fSplitValue;
        u8 iSplitAxis;
        u32 iFirstChild;
        u32 iSecondChild;
        u32 iParent;
        u32 iIndexOffset;
        u32 iIndexCount;
        Box oBox;
    };
    typedef Array<Node, Memory::kCategoryMeshes> NodeArray;
    typedef Array<u16, Memory::kCategoryMeshes> IndexArray;

    GFXCullingTree();
    GFXCullingTree(const GFXCullingTree&) = delete;
    GFXCullingTree& operator=(const GFXCullingTree&) = delete;

    void Clear();
    // Sorts the triangles (of the index buffer, or of consecutive vertices without one) into a
    // tree at most maxDepth splits deep. False, leaving the tree empty, without vertices, past
    // 65535 vertices, with an empty index buffer or one naming vertices past the buffer, for
    // unreadable buffers, or when every position is the origin.
    bool Build(GFXVertexBuffer* vertexBuffer, GFXIndexBuffer* indexBuffer, u32 maxDepth);
    // The box of the vertices the indices name (every vertex without index buffer); all zeros
    // when a buffer cannot be read.
    Box ComputeRootNodeBoundingBox(GFXVertexBuffer* vertexBuffer, GFXIndexBuffer* indexBuffer) const;
    // The axis of the node box's largest extent; ties go to y over x and to z over both.
    u32 FindBestSplitAxis(u32 node) const;
    // Rewrites the buffer from its start with the triangles of the nodes that the frustum does
    // not reject, and sets its draw count to their index count, up to the buffer's room.
    // Sequential mode writes each position's own number instead of the tree's indices. A matrix
    // carries the frustum into the tree's space first; inverse, when given, is its inverse. False
    // only for a missing or unwritable buffer.
    bool UpdateIB(GFXIndexBuffer* indexBuffer, const Frustum& frustum, bool sequential, const Matrix44* matrix,
                  const Matrix44* inverse) const;

    const NodeArray& GetNodes() const { return aNodes; }
    const IndexArray& GetIndices() const { return aIndices; }
    // The levels of split nodes after a build (at least 1, also for a single leaf), 0 when empty.
    u32 GetDepth() const { return iDepth; }

private:
    // Splits one node and, in the same call, the chain of its second children; work holds the
    // node's triangles from start, and the vertex buffer is locked for reading.
    void BuildRecursive(u32 node, u32 depth, const GFXVertexBuffer* vertexBuffer, IndexArray& work, u32 start,
                        u32 count, IndexArray& upper, IndexArray& lower);
    void UpdateIBRecursive(u32 node, GFXIndexBuffer* indexBuffer, const Frustum& frustum, bool sequential) const;
    u32 AddNode(u32 parent, const Box& box);

    NodeArray aNodes;
    IndexArray aIndices;
    u32 iDepth;
};

}  // namespace EngineCore
}  // namespace Velmora
