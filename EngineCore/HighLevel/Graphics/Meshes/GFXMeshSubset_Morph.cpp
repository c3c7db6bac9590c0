// Mesh subset: morphing, the blend of two subsets' vertices written into this one.
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshSubset.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"

namespace Velmora {
namespace EngineCore {

namespace {

// Moves shorter than this do not move the vertex.
const float kShortestMove = 1e-6f;

u32 StoredCount(const GFXVertexBuffer* buffer) {
    return buffer && buffer->GetVertexData() ? buffer->GetVertexCount() : 0;
}

// The first count values of a component (width floats each); false when the buffer lacks it or
// does not lock. Reading everything first lets the target share a buffer with either source.
bool ReadComponent(GFXVertexBuffer* buffer, GFXVertexBuffer::Component component, u32 width, u32 count,
                   std::vector<float>& out) {
    if (!buffer || !buffer->HasComponent(component) || StoredCount(buffer) < count) return false;
    if (!buffer->Lock(GFXVertexBuffer::kLockRead, 0, count, GFXVertexBuffer::kLockOptionNone)) {
        buffer->Unlock();
        return false;
    }
    out.resize(size_t(count) * width);
    for (u32 v = 0; v < count; ++v) {
        const float* value = buffer->GetLockedComponent<float>(component, v);
        std::copy(value, value + width, out.begin() + size_t(v) * width);
    }
    buffer->Unlock();
    return true;
}

// How one component of a vertex comes out of its two sources (width floats each).
typedef void (*Blend)(const float* a, const float* b, u32 width, float factor, float maxDistance, float* out);

void Interpolate(const float* a, const float* b, u32 width, float factor, float, float* out) {
    for (u32 i = 0; i < width; ++i) out[i] = a[i] + (b[i] - a[i]) * factor;
}

// With a positive maximum distance the vertex moves from a towards b by at most that distance,
// whatever the factor.
void MovePosition(const float* a, const float* b, u32 width, float factor, float maxDistance, float* out) {
    if (!(maxDistance > 0.0f)) {
        Interpolate(a, b, width, factor, maxDistance, out);
        return;
    }
    Vector3 move(b[0] - a[0], b[1] - a[1], b[2] - a[2]);
    const float length = move.GetLength();
    if (length < kShortestMove)
        move = Vector3(0.0f, 0.0f, 0.0f);
    else
        move *= std::min(1.0f, maxDistance / length);
    out[0] = a[0] + move.x;
    out[1] = a[1] + move.y;
    out[2] = a[2] + move.z;
}

// Writes the blend of the component into the first count vertices of target; false when a
// buffer lacks it or does not lock.
bool MorphComponent(GFXVertexBuffer* target, GFXVertexBuffer* a, GFXVertexBuffer* b,
                    GFXVertexBuffer::Component component, u32 width, u32 count, float factor, float maxDistance,
                    Blend blend) {
    std::vector<float> from, to;
    if (!target || !target->HasComponent(component) || StoredCount(target) < count ||
        !ReadComponent(a, component, width, count, from) || !ReadComponent(b, component, width, count, to))
        return false;
    if (!target->Lock(GFXVertexBuffer::kLockWrite, 0, count, GFXVertexBuffer::kLockOptionNone)) {
        target->Unlock();
        return false;
    }
    for (u32 v = 0; v < count; ++v) {
        const size_t at = size_t(v) * width;
        blend(&from[at], &to[at], width, factor, maxDistance, target->GetLockedComponent<float>(component, v));
    }
    target->Unlock();
    return true;
}

}  // namespace

bool GFXMeshSubset::Morph(const GFXMeshSubset* a, const GFXMeshSubset* b, float factor, bool positions, bool normals,
                          bool tangents, float maxDistance) {
    if (!a || !b || !pVertexBuffer || !a->pVertexBuffer || !b->pVertexBuffer) return false;
    const u32 count = std::min({GetStoredVertexCount(), a->GetStoredVertexCount(), b->GetStoredVertexCount()});
    if (count == 0) return true;
    // Not-a-number takes the low end.
    factor = !(factor > 0.0f) ? 0.0f : std::min(factor, 1.0f);

    bool written = false;
    if (positions) {
        written |= MorphComponent(pVertexBuffer, a->pVertexBuffer, b->pVertexBuffer, GFXVertexBuffer::kPosition, 3,
                                  count, factor, maxDistance, MovePosition);
    }
    if (normals) {
        written |= MorphComponent(pVertexBuffer, a->pVertexBuffer, b->pVertexBuffer, GFXVertexBuffer::kNormal, 3,
                                  count, factor, maxDistance, Interpolate);
    }
    if (tangents) {
        const u32 tangentCount =
            std::min({count, StoredCount(pTangentBuffer), StoredCount(a->pTangentBuffer), StoredCount(b->pTangentBuffer)});
        written |= tangentCount > 0 && MorphComponent(pTangentBuffer, a->pTangentBuffer, b->pTangentBuffer,
                                                      GFXVertexBuffer::kTangent, 4, tangentCount, factor, maxDistance,
                                                      Interpolate);
    }
    return written || !(positions || normals || tangents);
}

}  // namespace EngineCore
}  // namespace Velmora
