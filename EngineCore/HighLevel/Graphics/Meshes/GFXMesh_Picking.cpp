// Mesh: the segment and box queries against the triangles of its triangle-list subsets, read
// through read locks of their buffers.
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMesh.h"

#include <memory>
#include <vector>

#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshSubset.h"
#include "EngineCore/LowLevel/Core/Math/MeshRayPicking.h"
#include "EngineCore/LowLevel/Core/Math/Ray3.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXIndexBuffer.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"

namespace Velmora {
namespace EngineCore {

namespace {

// Read locks on one subset's buffers, seen as the picking walk's triangle list; released with
// the object. A subset that is no triangle list, or whose buffers do not lock, stays empty (no
// positions).
class LockedTriangles {
public:
    // The position pointer is set last, after both locks have succeeded, so each early return
    // leaves a view without positions, which callers read as "skip this subset". The two buffer
    // pointers record which locks are held and have to be released later.
    explicit LockedTriangles(const GFXMeshSubset& subset) {
        if (subset.GetPrimitiveType() != GFXMeshSubset::kPrimitiveTriangleList) return;
        GFXVertexBuffer* vertices = subset.GetVB();
        if (!vertices || vertices->GetVertexCount() == 0 || !vertices->HasComponent(GFXVertexBuffer::kPosition))
            return;
        // A lock that failed is still paired with an Unlock here, because pVertices is not yet set
        // and the destructor would not make that call.
        if (!vertices->Lock(GFXVertexBuffer::kLockRead, 0, 0, GFXVertexBuffer::kLockOptionNone)) {
            vertices->Unlock();
            return;
        }
        // From here on the destructor owns the vertex unlock, so the return below for unusable
        // indices does not leave the vertex buffer locked.
        pVertices = vertices;
        GFXIndexBuffer* indices = subset.GetIB();
        if (indices) {
            // An index buffer that is present but empty or unlockable leaves the whole subset out.
            // Falling through would make the view look unindexed, and its vertices would be read
            // in storage order as triangles.
            if (indices->GetIndexCount() == 0 ||
                !indices->Lock(GFXIndexBuffer::kLockRead, 0, 0, GFXIndexBuffer::kLockOptionNone)) {
                indices->Unlock();
                return;
            }
            pIndices = indices;
            oView.pIndices = indices->GetLockPointer();
            oView.iIndexSize = indices->GetIndexSize();
            oView.iIndexCount = indices->GetIndexCount();
        }
        oView.pPositions = vertices->GetLockedComponent<u8>(GFXVertexBuffer::kPosition, 0);
        oView.iStride = vertices->GetStride();
        oView.iVertexCount = vertices->GetVertexCount();
    }
    // Only locks that were recorded are undone, indices before vertices, the reverse of the order
    // they were taken in.
    ~LockedTriangles() {
        if (pIndices) pIndices->Unlock();
        if (pVertices) pVertices->Unlock();
    }
    // A copy would unlock the same buffers a second time, which is why callers hold these objects
    // by pointer or as a local.
    LockedTriangles(const LockedTriangles&) = delete;
    LockedTriangles& operator=(const LockedTriangles&) = delete;

    // Empty (no positions) when the subset is left out.
    const MeshRayPicking::Subset& GetView() const { return oView; }

private:
    GFXVertexBuffer* pVertices = nullptr;
    GFXIndexBuffer* pIndices = nullptr;
    MeshRayPicking::Subset oView;
};

// Boxes that merely touch count as overlapping. The test is written as a negated "both hold", so a
// NaN bound makes the comparison false and the boxes count as apart.
bool Overlaps(const Box& a, const Box& b) {
    for (u32 axis = 0; axis < 3; ++axis) {
        if (!(a.max[axis] >= b.min[axis] && b.max[axis] >= a.min[axis])) return false;
    }
    return true;
}

}  // namespace

// Tests the segment against the mesh's bounding sphere first, so that no buffer is locked for a
// miss. A sphere that is too small for the vertices would therefore hide hits.
bool GFXMesh::SearchIntersectingSubsets(const Ray3& segment, Array<u32>& subsets, Array<float>* distances,
                                        Array<u32>* triangles) const {
    if (!segment.Intersect(oBoundingSphere) || aSubsets.IsEmpty()) return false;
    // Buffers shared between subsets are read through the same data, so every lock may stay held
    // until the walk is done.
    std::vector<std::unique_ptr<LockedTriangles>> locks;
    std::vector<MeshRayPicking::Subset> views;
    locks.reserve(aSubsets.GetCount());
    views.reserve(aSubsets.GetCount());
    // One view is pushed per subset, empty ones included, so that a position in views is also the
    // subset's index in the mesh.
    for (const GFXMeshSubset* subset : aSubsets) {
        locks.emplace_back(new LockedTriangles(*subset));
        views.push_back(locks.back()->GetView());
    }
    MeshRayPicking::Mesh mesh;
    mesh.oBoundingSphere = oBoundingSphere;
    mesh.pSubsets = views.data();
    mesh.iSubsetCount = u32(views.size());
    return MeshRayPicking::SearchIntersectingSubsets(mesh, segment, subsets, distances, triangles);
}

// Builds the same kind of view from the buffers' in-memory data, without locks. The view points
// into aPickingView, a member that the next call empties and refills, so a view is good only until
// then or until the buffers change.
bool GFXMesh::GetPickingView(MeshRayPicking::Mesh& view) const {
    aPickingView.RemoveAll(false);
    for (const GFXMeshSubset* subset : aSubsets) {
        MeshRayPicking::Subset entry;
        const GFXVertexBuffer* vertices = subset->GetVB();
        const GFXIndexBuffer* indices = subset->GetIB();
        const bool usable = subset->GetPrimitiveType() == GFXMeshSubset::kPrimitiveTriangleList && vertices &&
                            vertices->GetVertexData() && vertices->GetVertexCount() > 0 &&
                            vertices->HasComponent(GFXVertexBuffer::kPosition) &&
                            (!indices || (indices->GetIndexData() && indices->GetIndexCount() > 0));
        if (usable) {
            entry.pPositions = vertices->GetVertexData() + vertices->GetOffset(GFXVertexBuffer::kPosition);
            entry.iStride = vertices->GetStride();
            entry.iVertexCount = vertices->GetVertexCount();
            if (indices) {
                entry.pIndices = indices->GetIndexData();
                entry.iIndexSize = indices->GetIndexSize();
                entry.iIndexCount = indices->GetIndexCount();
            }
        }
        // Unusable subsets are added as blank entries to keep entry numbers equal to subset
        // numbers.
        if (aPickingView.Add(entry) == kInvalidIndex) return false;
    }
    view.oBoundingSphere = oBoundingSphere;
    view.pSubsets = aPickingView.GetItems();
    view.iSubsetCount = aPickingView.GetCount();
    return view.iSubsetCount > 0;
}

// Appends three vertices per triangle that meets the box and does not clear the array first, so
// results of several calls can pile up in it. A triangle used by two subsets is added twice.
bool GFXMesh::SearchIntersectingTriangles(const Box& box, Array<Vector3>& vertices) const {
    bool found = false;
    for (const GFXMeshSubset* subset : aSubsets) {
        // The cheap box test comes before the lock, so subsets out of reach cost no buffer access.
        // It relies on the subsets' boxes being up to date.
        if (!Overlaps(subset->GetBoundingBox(), box)) continue;
        const LockedTriangles lock(*subset);
        const MeshRayPicking::Subset& view = lock.GetView();
        if (!view.pPositions) continue;
        const u32 corners = view.pIndices ? view.iIndexCount : view.iVertexCount;
        // Corners left over after the last full triangle are ignored: with 7 corners, first takes
        // 0 and 3, and 6 fails because 8 < 7 is false.
        for (u32 first = 0; first + 2 < corners; first += 3) {
            Vector3 a, b, c;
            // A triangle is dropped as a whole when one of its corners cannot be fetched; the walk
            // goes on with the next one.
            if (!MeshRayPicking::GetCorner(view, first, a) || !MeshRayPicking::GetCorner(view, first + 1, b) ||
                !MeshRayPicking::GetCorner(view, first + 2, c) || !box.Intersect(a, b, c))
                continue;
            vertices.Add(a);
            vertices.Add(b);
            vertices.Add(c);
            found = true;
        }
    }
    return found;
}

}  // namespace EngineCore
}  // namespace Velmora
