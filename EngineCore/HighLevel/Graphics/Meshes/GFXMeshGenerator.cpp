// Mesh generator: the single instance and the steps every builder shares (the buffer, the vertex
// writer and the finish).
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshGenerator.h"

#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshSubset.h"
#include "EngineCore/LowLevel/Core/Math/Vector.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"

namespace Velmora {
namespace EngineCore {

// Supplies the one generator object and the common path of its builders. A builder gets a locked
// buffer from CreateLockedVB, fills it through WriteVertex or WriteQuad and passes it to Finish,
// which ends the lock and the builder's reference. The buffer must not be written through after
// Finish.
GFXMeshGenerator GFXMeshGenerator::oTheMeshGenerator;

GFXVertexBuffer* GFXMeshGenerator::CreateLockedVB(u8 format, u32 count) {
    GFXVertexBuffer* buffer = nullptr;
    // Lock is tried only when Create succeeded. After a failed lock the new buffer is released
    // here, so the caller never has to clean up on null.
    if (!GFXVertexBuffer::Create(GFXVertexBuffer::VertexFormat(format), GFXVertexBuffer::kUsageStatic, 0, count,
                                 &buffer) ||
        !buffer->Lock(GFXVertexBuffer::kLockWrite, 0, 0, GFXVertexBuffer::kLockOptionNone)) {
        if (buffer) buffer->Release();
        return nullptr;
    }
    return buffer;
}

void GFXMeshGenerator::Finish(GFXMeshSubset* subset, GFXVertexBuffer* buffer, u32 primitiveType, NormalStep normals) {
    buffer->Unlock();
    subset->SetVB(buffer);
    subset->SetPrimitiveType(GFXMeshSubset::PrimitiveType(primitiveType));
    // Released only after SetVB, because dropping the builder's reference earlier could destroy
    // the buffer before the subset has it.
    buffer->Release();
    if (primitiveType != GFXMeshSubset::kPrimitiveTriangleList) return;
    // Runs for the averaged and smoothed steps too, which start from the normals computed here.
    if (normals != kNormalsNone) subset->ComputeNormals();
    if (normals == kNormalsAveraged) subset->AverageNormals();
    // Cone facets stay apart where they meet at more than 45 degrees (the base rim).
    if (normals == kNormalsSmoothed) subset->SmoothNormals(0.78539816f);
    subset->BuildIB();
    subset->OptimizeIB();
}

void GFXMeshGenerator::WriteVertex(GFXVertexBuffer& locked, u32 index, const Vector3& position, const Vector3& normal,
                                   float u, float v) {
    if (float* p = locked.GetLockedComponent<float>(GFXVertexBuffer::kPosition, index)) {
        p[0] = position.x;
        p[1] = position.y;
        p[2] = position.z;
    }
    if (float* n = locked.GetLockedComponent<float>(GFXVertexBuffer::kNormal, index)) {
        n[0] = normal.x;
        n[1] = normal.y;
        n[2] = normal.z;
    }
    if (float* t = locked.GetLockedComponent<float>(GFXVertexBuffer::kTexCoord0, index)) {
        t[0] = u;
        t[1] = v;
    }
}

void GFXMeshGenerator::WriteQuad(GFXVertexBuffer& locked, u32& index, const Vector3* corners, const float* uv) {
    static const u32 kOrder[6] = {0, 1, 2, 0, 2, 3};
    // From index 6 this fills vertices 6 to 11 and leaves index at 12; corner 2 takes its
    // coordinates from uv[4] and uv[5].
    for (u32 k : kOrder) WriteVertex(locked, index++, corners[k], Vector3(), uv[2 * k], uv[2 * k + 1]);
}

}  // namespace EngineCore
}  // namespace Velmora
