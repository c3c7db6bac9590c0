// Triangle culling tree: building the box tree from a subset's buffers and writing the indices of
// the triangles in view into a dynamic index buffer.
#include "EngineCore/HighLevel/Graphics/Meshes/GFXCullingTree.h"

#include <cmath>
#include <cstring>

#include "EngineCore/LowLevel/Core/Math/Frustum.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXIndexBuffer.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"

namespace Velmora {
namespace EngineCore {

namespace {

// Build checks the buffers, takes the root box, copies the corners' vertex numbers into a work
// array and has BuildRecursive partition that array in place, adding nodes to aNodes and runs of
// 16-bit indices to aIndices. UpdateIB later walks the nodes from index 0, drops a subtree once
// its box fails the frustum test and copies the runs of the remaining nodes into the caller's
// index buffer. Child links and runs are array positions, not pointers, so they stay valid when
// the arrays grow. The vertex buffer must stay locked throughout the recursion, which reads
// positions from it.
const float* Position(const GFXVertexBuffer* lockedVB, u32 vertex) {
    return lockedVB->GetLockedComponent<float>(GFXVertexBuffer::kPosition, vertex);
}

// Both bounds are inclusive, so a corner exactly on a split plane is inside on either side. The
// negated test makes a NaN coordinate count as outside, which leaves its triangle with the node
// being split.
bool Inside(const Box& box, const float* p) {
    for (u32 a = 0; a < 3; ++a) {
        if (!(p[a] >= box.min[a] && p[a] <= box.max[a])) return false;
    }
    return true;
}

// ComputeRootNodeBoundingBox reports failure as an all-zero box, which Build recognises with this
// test.
bool IsAllZero(const Box& box) {
    for (u32 a = 0; a < 3; ++a) {
        if (box.min[a] != 0.0f || box.max[a] != 0.0f) return false;
    }
    return true;
}

// Appends count entries of source from first; false when the array cannot grow.
bool AppendRange(GFXCullingTree::IndexArray& target, const GFXCullingTree::IndexArray& source, u32 first,
                 u32 count) {
    if (count == 0) return true;
    const u32 at = target.AddEmpty(count, false);
    if (at == 0xFFFFFFFFu) return false;
    std::memcpy(target.GetItems() + at, source.GetItems() + first, count * sizeof(u16));
    return true;
}

}  // namespace

GFXCullingTree::GFXCullingTree() : iDepth(0) {}

void GFXCullingTree::Clear() {
    iDepth = 0;
    aNodes.RemoveAll(true);
    aIndices.RemoveAll(true);
}

Box GFXCullingTree::ComputeRootNodeBoundingBox(GFXVertexBuffer* vertexBuffer, GFXIndexBuffer* indexBuffer) const {
    const Box zero(Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 0.0f));
    if (!vertexBuffer || !vertexBuffer->HasComponent(GFXVertexBuffer::kPosition)) return zero;
    if (!vertexBuffer->Lock(GFXVertexBuffer::kLockRead, 0, 0, GFXVertexBuffer::kLockOptionNone)) {
        vertexBuffer->Unlock();
        return zero;
    }
    if (indexBuffer && !indexBuffer->Lock(GFXIndexBuffer::kLockRead, 0, 0, GFXIndexBuffer::kLockOptionNone)) {
        indexBuffer->Unlock();
        vertexBuffer->Unlock();
        return zero;
    }
    // Starts inverted, so that the first position within these extremes sets both bounds on each
    // axis. If no corner names a vertex, the box is returned inverted.
    Box box(Vector3(9999999.0f, 9999999.0f, 9999999.0f), Vector3(-9999999.0f, -9999999.0f, -9999999.0f));
    const u32 vertexCount = vertexBuffer->GetVertexCount();
    const u32 cornerCount = indexBuffer ? indexBuffer->GetIndexCount() : vertexCount;
    for (u32 k = 0; k < cornerCount; ++k) {
        const u32 vertex = indexBuffer ? indexBuffer->GetLockedIndex(k) : k;
        // An index past the vertices names no position.
        if (vertex >= vertexCount) continue;
        const float* p = Position(vertexBuffer, vertex);
        for (u32 a = 0; a < 3; ++a) {
            if (p[a] < box.min[a]) box.min[a] = p[a];
            if (p[a] > box.max[a]) box.max[a] = p[a];
        }
    }
    if (indexBuffer) indexBuffer->Unlock();
    vertexBuffer->Unlock();
    return box;
}

// The run starts empty at the current end of aIndices. Returns the node's position, or 0xFFFFFFFF
// when the array cannot grow; linking the node into its parent is left to the caller.
u32 GFXCullingTree::AddNode(u32 parent, const Box& box) {
    Node node;
    node.fSplitValue = 0.0f;
    node.iSplitAxis = 0;
    node.iFirstChild = kNoNode;
    node.iSecondChild = kNoNode;
    node.iParent = parent;
    node.iIndexOffset = aIndices.GetCount();
    node.iIndexCount = 0;
    node.oBox = box;
    return aNodes.Add(node);
}

bool GFXCullingTree::Build(GFXVertexBuffer* vertexBuffer, GFXIndexBuffer* indexBuffer, u32 maxDepth) {
    Clear();
    if (!vertexBuffer) return false;
    const u32 vertexCount = vertexBuffer->GetVertexCount();
    // With at most 65535 vertices the highest index is 65534, so the casts to u16 below lose
    // nothing.
    if (vertexCount == 0 || vertexCount > kMaxVertexCount) return false;
    if (indexBuffer && indexBuffer->GetIndexCount() == 0) return false;
    // Whole triangles only: trailing indices form none.
    const u32 cornerCount = (indexBuffer ? indexBuffer->GetIndexCount() : vertexCount) / 3 * 3;

    if (cornerCount >= 3) aNodes.Grow(cornerCount / 3);
    // Locks and unlocks both buffers itself, so it runs before Build takes its own locks.
    const Box rootBox = ComputeRootNodeBoundingBox(vertexBuffer, indexBuffer);
    // The first node added lands at position 0, which BuildRecursive and UpdateIB take as the
    // root.
    if (IsAllZero(rootBox) || AddNode(kNoNode, rootBox) == 0xFFFFFFFFu) {
        Clear();
        return false;
    }
    // During the recursion iDepth holds the smallest remaining depth at which a node was split, so
    // it starts at the full budget.
    iDepth = maxDepth;

    IndexArray work;
    if (cornerCount > 0 && work.AddEmpty(cornerCount, false) == 0xFFFFFFFFu) {
        Clear();
        return false;
    }
    if (indexBuffer) {
        bool valid = indexBuffer->Lock(GFXIndexBuffer::kLockRead, 0, 0, GFXIndexBuffer::kLockOptionNone);
        for (u32 k = 0; k < cornerCount && valid; ++k) {
            const u32 vertex = indexBuffer->GetLockedIndex(k);
            // Positions are read for every corner, so none may lie past the vertices.
            valid = vertex < vertexCount;
            work[k] = u16(vertex);
        }
        indexBuffer->Unlock();
        if (!valid) {
            Clear();
            return false;
        }
    } else {
        for (u32 k = 0; k < cornerCount; ++k) work[k] = u16(k);
    }
    if (cornerCount > 0) aIndices.Grow(cornerCount);

    if (!vertexBuffer->Lock(GFXVertexBuffer::kLockRead, 0, 0, GFXVertexBuffer::kLockOptionNone)) {
        vertexBuffer->Unlock();
        Clear();
        return false;
    }
    // Scratch lists shared by the whole recursion. Each split copies them back into work before
    // descending, so deeper calls are free to overwrite them.
    IndexArray upper, lower;
    BuildRecursive(0, maxDepth, vertexBuffer, work, 0, cornerCount, upper, lower);
    vertexBuffer->Unlock();

    aNodes.FreeExtra();
    // Turns the smallest remaining depth into a level count. With maxDepth 5, splits at depths 5
    // and 4 leave 4, and 5 + 1 - 4 gives 2 levels; a lone leaf leaves 5 and gives 1.
    iDepth = maxDepth + 1 - iDepth;
    return true;
}

void GFXCullingTree::BuildRecursive(u32 node, u32 depth, const GFXVertexBuffer* vertexBuffer, IndexArray& work,
                                    u32 start, u32 count, IndexArray& upper, IndexArray& lower) {
    for (;;) {
        if (count == 0) return;
        // A node of 384 indices stays a leaf, while one of 387 (129 triangles) is split as long as
        // depth remains.
        if (depth == 0 || count < kSplitIndexCount) {
            aNodes[node].iIndexOffset = aIndices.GetCount();
            aNodes[node].iIndexCount = AppendRange(aIndices, work, start, count) ? count : 0;
            return;
        }
        if (depth < iDepth) iDepth = depth;

        // Split at the coordinate closest to the mean of the corners on the longest axis.
        const u32 axis = FindBestSplitAxis(node);
        const u32 a = axis - 1;
        float sum = 0.0f;
        for (u32 k = start; k < start + count; ++k) sum += Position(vertexBuffer, work[k])[a];
        const float mean = sum / float(count);
        // For coordinates 0, 1 and 10 the mean is about 3.67 and the split becomes 1. The
        // comparison is strict, so on a tie the earlier corner is kept.
        float split = Position(vertexBuffer, work[start])[a];
        float closest = std::fabs(split - mean);
        for (u32 k = start + 1; k < start + count; ++k) {
            const float c = Position(vertexBuffer, work[k])[a];
            if (std::fabs(c - mean) < closest) {
                closest = std::fabs(c - mean);
                split = c;
            }
        }
        aNodes[node].iSplitAxis = u8(axis);
        aNodes[node].fSplitValue = split;
        // The child boxes are this box cut at the split, not refitted to their triangles: 0 to 10
        // split at 4 gives 4 to 10 and 0 to 4. Each child box thus lies within its parent's, which
        // the frustum walk relies on.
        Box upperBox = aNodes[node].oBox;
        Box lowerBox = upperBox;
        upperBox.min[a] = split;
        lowerBox.max[a] = split;

        // Triangles wholly on one side go down; those across the plane stay with this node.
        aNodes[node].iIndexOffset = aIndices.GetCount();
        // The node's own run is filled before any child is built. Children append to the same
        // aIndices, so adding to this run later would break its contiguity.
        aNodes[node].iIndexCount = 0;
        upper.RemoveAll(false);
        lower.RemoveAll(false);
        for (u32 t = start; t < start + count; t += 3) {
            const float* p0 = Position(vertexBuffer, work[t]);
            const float* p1 = Position(vertexBuffer, work[t + 1]);
            const float* p2 = Position(vertexBuffer, work[t + 2]);
            IndexArray* side = nullptr;
            // The upper side is tried first, so a triangle lying entirely in the split plane goes
            // there and is stored once.
            if (Inside(upperBox, p0) && Inside(upperBox, p1) && Inside(upperBox, p2)) {
                side = &upper;
            } else if (Inside(lowerBox, p0) && Inside(lowerBox, p1) && Inside(lowerBox, p2)) {
                side = &lower;
            }
            if (side) {
                AppendRange(*side, work, t, 3);
            } else if (AppendRange(aIndices, work, t, 3)) {
                aNodes[node].iIndexCount += 3;
            }
        }
        const u32 upperCount = upper.GetCount();
        const u32 lowerCount = lower.GetCount();
        // Packs the upper triangles at start and the lower ones right behind them. With 5 up, 4
        // down and 3 across, the upper child gets 15 indices from start and the lower 12 from
        // start + 15; the 3 across are already in aIndices.
        if (upperCount > 0) std::memcpy(work.GetItems() + start, upper.GetItems(), upperCount * sizeof(u16));
        if (lowerCount > 0)
            std::memcpy(work.GetItems() + start + upperCount, lower.GetItems(), lowerCount * sizeof(u16));

        // Each level uses up depth, so the descent ends even if one side takes all the triangles
        // every time.
        --depth;
        if (upperCount > 0) {
            const u32 child = AddNode(node, upperBox);
            if (child == 0xFFFFFFFFu) return;
            aNodes[node].iFirstChild = child;
            // This call rewrites only its own range of work, so the lower triangles behind it are
            // intact when the loop moves on to them.
            BuildRecursive(child, depth, vertexBuffer, work, start, upperCount, upper, lower);
        }
        if (lowerCount == 0) return;
        const u32 child = AddNode(node, lowerBox);
        if (child == 0xFFFFFFFFu) return;
        aNodes[node].iSecondChild = child;
        node = child;
        start += upperCount;
        count = lowerCount;
    }
}

u32 GFXCullingTree::FindBestSplitAxis(u32 node) const {
    if (node >= aNodes.GetCount()) return kAxisZ;
    const Box& box = aNodes[node].oBox;
    const float ex = std::fabs(box.max.x - box.min.x);
    const float ey = std::fabs(box.max.y - box.min.y);
    const float ez = std::fabs(box.max.z - box.min.z);
    // Extents of 4, 4 and 2 fail this test on the tie, and the next line picks y.
    if (ex > ey) return ex > ez ? kAxisX : kAxisZ;
    return ey > ez ? kAxisY : kAxisZ;
}

bool GFXCullingTree::UpdateIB(GFXIndexBuffer* indexBuffer, const Frustum& frustum, bool sequential,
                              const Matrix44* matrix, const Matrix44* inverse) const {
    if (!indexBuffer) return false;
    if (!indexBuffer->Lock(GFXIndexBuffer::kLockWrite, 0, 0, GFXIndexBuffer::kLockOptionNone)) {
        indexBuffer->Unlock();
        return false;
    }
    // The draw count doubles as the write position of UpdateIBRecursive, so it has to be 0 before
    // the walk starts.
    indexBuffer->SetDrawCount(0);
    Frustum carried;
    const Frustum* used = &frustum;
    if (matrix) {
        carried = frustum;
        carried.Transform(*matrix, inverse);
        used = &carried;
    }
    if (!aNodes.IsEmpty()) UpdateIBRecursive(0, indexBuffer, *used, sequential);
    indexBuffer->Unlock();
    return true;
}

void GFXCullingTree::UpdateIBRecursive(u32 node, GFXIndexBuffer* indexBuffer, const Frustum& frustum,
                                       bool sequential) const {
    for (;;) {
        const Node& current = aNodes[node];
        // Child boxes lie within this one, so a rejected box rules out the whole subtree.
        if (!frustum.IntersectFast(current.oBox)) return;

        // Each node's triangles are one contiguous run; the buffer takes what it still has room for.
        const u32 drawn = indexBuffer->GetDrawCount();
        // With space for 600 indices and 384 drawn, a node of 300 gets only its first 216 written.
        const u32 room = indexBuffer->GetIndexCount() - drawn;
        const u32 count = current.iIndexCount < room ? current.iIndexCount : room;
        if (sequential) {
            for (u32 i = drawn; i < drawn + count; ++i) indexBuffer->SetLockedIndex(i, i);
        } else if (indexBuffer->GetIndexSize() == 2 && count > 0) {
            // The tree's indices are 16-bit, so a buffer of the same index size takes the run as
            // one block; otherwise they are converted one at a time.
            std::memcpy(indexBuffer->GetLockPointer() + u64(drawn) * 2, aIndices.GetItems() + current.iIndexOffset,
                        count * sizeof(u16));
        } else {
            for (u32 i = 0; i < count; ++i) indexBuffer->SetLockedIndex(drawn + i, aIndices[current.iIndexOffset + i]);
        }
        indexBuffer->SetDrawCount(drawn + count);

        // Either child may be absent, as empty sides get no node. Only first children use a
        // recursive call; second children continue in the loop.
        if (current.iFirstChild != kNoNode) UpdateIBRecursive(current.iFirstChild, indexBuffer, frustum, sequential);
        if (current.iSecondChild == kNoNode) return;
        node = current.iSecondChild;
    }
}

}  // namespace EngineCore
}  // namespace Velmora
