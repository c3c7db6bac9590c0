// Mesh: its bounding box around the subsets' boxes and its bounding sphere about the origin.
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMesh.h"

#include <cmath>

#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshSubset.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"

namespace Velmora {
namespace EngineCore {

namespace {
const float kFar = 9999999.0f;
// The length of (kFar, kFar, kFar).
const float kFarRadius = 17320506.0f;
const float kSmallestRadius = 0.01f;

Box InvertedBox() { return Box(Vector3(kFar, kFar, kFar), Vector3(-kFar, -kFar, -kFar)); }

void Merge(Box& box, const Box& other) {
    for (u32 a = 0; a < 3; ++a) {
        if (other.min[a] < box.min[a]) box.min[a] = other.min[a];
        if (other.max[a] > box.max[a]) box.max[a] = other.max[a];
    }
}

// The largest squared distance from the origin among the buffer's positions, at least sqrRadius.
float FarthestSqrDistance(GFXVertexBuffer* buffer, float sqrRadius) {
    if (!buffer || buffer->GetVertexCount() == 0 || !buffer->HasComponent(GFXVertexBuffer::kPosition))
        return sqrRadius;
    if (buffer->Lock(GFXVertexBuffer::kLockRead, 0, 0, GFXVertexBuffer::kLockOptionNone)) {
        const u32 count = buffer->GetVertexCount();
        for (u32 v = 0; v < count; ++v) {
            const float* p = buffer->GetLockedComponent<float>(GFXVertexBuffer::kPosition, v);
            const float sqrDistance = p[0] * p[0] + p[1] * p[1] + p[2] * p[2];
            if (sqrDistance > sqrRadius) sqrRadius = sqrDistance;
        }
    }
    buffer->Unlock();
    return sqrRadius;
}
}  // namespace

void GFXMesh::ComputeBoundingVolumes() {
    oBoundingBox = InvertedBox();
    oBoundingSphere = Sphere(Vector3(0.0f, 0.0f, 0.0f), 0.0f);
    if (aSubsets.IsEmpty()) {
        oBoundingSphere.radius = kSmallestRadius;
        SetModified(true);
        return;
    }
    for (GFXMeshSubset* subset : aSubsets) {
        if (subset->ComputeBoundingBox()) Merge(oBoundingBox, subset->GetBoundingBox());
    }
    // Centred on the origin, not on the box: the mesh's own pivot.
    float sqrRadius = kSmallestRadius * kSmallestRadius;
    for (GFXMeshSubset* subset : aSubsets) sqrRadius = FarthestSqrDistance(subset->GetVB(), sqrRadius);
    oBoundingSphere.radius = sqrRadius > kSmallestRadius * kSmallestRadius ? std::sqrt(sqrRadius) : kSmallestRadius;
    SetModified(true);
}

void GFXMesh::UpdateBoundingVolumes() {
    oBoundingBox = InvertedBox();
    for (const GFXMeshSubset* subset : aSubsets) Merge(oBoundingBox, subset->GetBoundingBox());
    oBoundingSphere = Sphere(Vector3(0.0f, 0.0f, 0.0f), kFarRadius);
    SetModified(true);
}

}  // namespace EngineCore
}  // namespace Velmora
