// Mesh subset: the tangent buffer that normal mapping reads, one tangent and handedness sign per
// vertex, from the triangles' texture-space directions.
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshSubset.h"

#include <cmath>
#include <vector>

#include "EngineCore/LowLevel/Graphics/Buffers/GFXIndexBuffer.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"

namespace Velmora {
namespace EngineCore {

namespace {

// Texture coordinates spanning less than this (as a determinant) give no direction.
const float kSmallestDeterminant = 1e-6f;

// The corner numbers of the triangle list: through the index buffer when one is locked.
bool ReadTangentCorners(GFXIndexBuffer* indices, u32 vertexCount, std::vector<u32>& corners) {
    // Without an index buffer every three vertices in a row form a triangle, so each corner is its
    // own vertex number.
    if (!indices) {
        corners.resize(vertexCount);
        for (u32 v = 0; v < vertexCount; ++v) corners[v] = v;
        return true;
    }
    if (indices->GetIndexCount() == 0) return true;
    if (!indices->Lock(GFXIndexBuffer::kLockRead, 0, 0, GFXIndexBuffer::kLockOptionNone)) {
        indices->Unlock();
        return false;
    }
    corners.resize(indices->GetIndexCount());
    for (u32 k = 0; k < corners.size(); ++k) corners[k] = indices->GetLockedIndex(k);
    indices->Unlock();
    return true;
}

// The buffer must be locked and have a position component, which BuildTangentSpace ensures before
// calling.
Vector3 Position(const GFXVertexBuffer& buffer, u32 v) {
    const float* p = buffer.GetLockedComponent<float>(GFXVertexBuffer::kPosition, v);
    return Vector3(p[0], p[1], p[2]);
}

}  // namespace

// Sums each triangle's tangent and bitangent at its corners, then turns each vertex's sums into
// one unit tangent and a sign. Only triangle lists are accepted. A subset without vertices
// succeeds with nothing built.
bool GFXMeshSubset::BuildTangentSpace() {
    if (ePrimitiveType != kPrimitiveTriangleList || !pVertexBuffer) return false;
    const u32 vertexCount = GetStoredVertexCount();
    if (vertexCount == 0) return true;

    // The old tangents go before the remaining checks, so a build that fails from here on leaves
    // the subset without any.
    RemoveTangentSpace();
    if (!pVertexBuffer->HasComponent(GFXVertexBuffer::kPosition) ||
        !pVertexBuffer->HasComponent(GFXVertexBuffer::kNormal) ||
        !pVertexBuffer->HasComponent(GFXVertexBuffer::kTexCoord0))
        return false;
    std::vector<u32> corners;
    if (!ReadTangentCorners(pIndexBuffer, vertexCount, corners)) return false;
    GFXVertexBuffer* tangents = nullptr;
    if (!GFXVertexBuffer::Create(GFXVertexBuffer::kFormatTangent, GFXVertexBuffer::kUsageStatic, 0, vertexCount,
                                 &tangents)) {
        if (tangents) tangents->Release();
        return false;
    }
    if (!pVertexBuffer->Lock(GFXVertexBuffer::kLockRead, 0, 0, GFXVertexBuffer::kLockOptionNone)) {
        pVertexBuffer->Unlock();
        // Until the end the new buffer belongs to this function alone, so each early return after
        // its creation has to release it.
        tangents->Release();
        return false;
    }

    // Unweighted sums over the triangles at each vertex.
    std::vector<Vector3> tangentSums(vertexCount), bitangentSums(vertexCount);
    // Corners left over after the last whole triangle are ignored: 7 corners give the triangles at
    // 0 and 3.
    for (size_t first = 0; first + 2 < corners.size(); first += 3) {
        const u32 i0 = corners[first], i1 = corners[first + 1], i2 = corners[first + 2];
        // Such an index would reach outside both the vertex buffer and the sums, so its triangle
        // adds nothing.
        if (i0 >= vertexCount || i1 >= vertexCount || i2 >= vertexCount) continue;
        const float* uv0 = pVertexBuffer->GetLockedComponent<float>(GFXVertexBuffer::kTexCoord0, i0);
        const float* uv1 = pVertexBuffer->GetLockedComponent<float>(GFXVertexBuffer::kTexCoord0, i1);
        const float* uv2 = pVertexBuffer->GetLockedComponent<float>(GFXVertexBuffer::kTexCoord0, i2);
        const float dU1 = uv1[0] - uv0[0], dV1 = uv1[1] - uv0[1];
        const float dU2 = uv2[0] - uv0[0], dV2 = uv2[1] - uv0[1];
        const float det = dU1 * dV2 - dU2 * dV1;
        // A zero factor makes a triangle with degenerate texture coordinates add zero vectors
        // instead of dividing by almost nothing.
        const float r = std::fabs(det) < kSmallestDeterminant ? 0.0f : 1.0f / det;
        const Vector3 p0 = Position(*pVertexBuffer, i0);
        const Vector3 e1 = Position(*pVertexBuffer, i1) - p0;
        const Vector3 e2 = Position(*pVertexBuffer, i2) - p0;
        // Solves e1 = t * dU1 + b * dV1 and e2 = t * dU2 + b * dV2. With e1 (2,0,0), e2 (0,2,0)
        // and texture steps (1,0) and (0,1), det is 1, t is (2,0,0) and b is (0,2,0).
        const Vector3 t = (e1 * dV2 - e2 * dV1) * r;
        const Vector3 b = (e2 * dU1 - e1 * dU2) * r;
        for (const u32 v : {i0, i1, i2}) {
            tangentSums[v] += t;
            bitangentSums[v] += b;
        }
    }

    if (!tangents->Lock(GFXVertexBuffer::kLockWrite, 0, 0, GFXVertexBuffer::kLockOptionNone)) {
        tangents->Unlock();
        pVertexBuffer->Unlock();
        tangents->Release();
        return false;
    }
    for (u32 v = 0; v < vertexCount; ++v) {
        const float* normal = pVertexBuffer->GetLockedComponent<float>(GFXVertexBuffer::kNormal, v);
        const Vector3 n(normal[0], normal[1], normal[2]);
        const Vector3& sum = tangentSums[v];
        // Takes out the part along the normal, which is exact for a normal of unit length: n
        // (0,0,1) and sum (3,0,4) leave (3,0,0), normalized to (1,0,0).
        const Vector3 tangent = (sum - n * n.Dot(sum)).GetNormalized();
        // The handedness comes from the sums before they were made orthogonal to the normal.
        const float w = n.Cross(sum).Dot(bitangentSums[v]) < 0.0f ? -1.0f : 1.0f;
        float* out = tangents->GetLockedComponent<float>(GFXVertexBuffer::kTangent, v);
        out[0] = tangent.x;
        out[1] = tangent.y;
        out[2] = tangent.z;
        // For n (0,0,1) and sum (1,0,0) the cross product is (0,1,0), so a bitangent sum of
        // (0,-1,0) gives -1, as with mirrored texture coordinates. A product of zero gives 1.
        out[3] = w;
    }
    tangents->Unlock();
    pVertexBuffer->Unlock();

    // The creation reference passes to the member, so there is no Release on this path.
    pTangentBuffer = tangents;
    iFlags |= kFlagHasTangentBuffer;
    // The unindexed copies include the tangents, so they are made again. This needs the new buffer
    // in its member and the vertex buffer unlocked, since the rebuild locks both itself.
    if (iFlags & kFlagHasRuntimeUnindexedData) BuildRuntimeUnindexedData();
    return true;
}

// Gives the unit tangent of a single triangle without dividing by the determinant; the last line
// settles the sign instead. For corners (0,0,0), (2,0,0), (0,2,0) with texture coordinates (0,0),
// (1,0), (0,1), tangent starts as (-1,0,0), bitangent is (0,1,0) and normal (0,0,1). Their product
// is -1, so (1,0,0) is returned.
Vector3 GFXMeshSubset::CalculateTangentSpaceVector(const Vector3& p0, const Vector3& p1, const Vector3& p2, float u0,
                                                   float v0, float u1, float v1, float u2, float v2) {
    const Vector3 e1 = p0 - p1;
    const Vector3 e2 = p2 - p0;
    const Vector3 normal = e2.Cross(e1).GetNormalized();
    const Vector3 tangent = (e1 * (v2 - v0) - e2 * (v0 - v1)).GetNormalized();
    const Vector3 bitangent = (e1 * (u2 - u0) - e2 * (u0 - u1)).GetNormalized();
    return tangent.Cross(bitangent).Dot(normal) < 0.0f ? -tangent : tangent;
}

}  // namespace EngineCore
}  // namespace Velmora
