// AIScriptAPIMesh: single vertices and indices read and written through a script's lock.
#include "EngineCore/HighLevel/AI/API/Mesh/AIScriptAPIMesh.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshSubset.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXIndexBuffer.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Texture coordinate sets a vertex may hold.
const u32 kTexCoordSets = 3;

// The floats of a component of a vertex within the locked vertex buffer; null unless the buffer
// is locked, the vertex below its count and the component in its format.
float* LockedVertexComponent(GFXMesh* mesh, u32 subset, u32 vertex, GFXVertexBuffer::Component component) {
    const GFXMeshSubset* s = AIScriptAPIMesh::GetSubset(mesh, subset);
    const GFXVertexBuffer* buffer = s ? s->GetVB() : nullptr;
    if (!buffer || !buffer->GetLockPointer() || buffer->GetLockOffset() != 0 || vertex >= buffer->GetVertexCount())
        return nullptr;
    return buffer->GetLockedComponent<float>(component, vertex);
}

// The texture set's component; the set is the low 8 bits of the number given.
GFXVertexBuffer::Component TexCoordComponent(u32 set) {
    return GFXVertexBuffer::Component(GFXVertexBuffer::kTexCoord0 + (set & 0xFF));
}

void WriteVector(float* at, float x, float y, float z) {
    if (!at) return;
    at[0] = x;
    at[1] = y;
    at[2] = z;
}

AIScriptAPIMeshVector ReadVector(const float* at) {
    return at ? AIScriptAPIMeshVector{Vector3(at[0], at[1], at[2]), true} : AIScriptAPIMeshVector{};
}

// The locked index buffer of a level when the index is below its count; null otherwise.
GFXIndexBuffer* LockedLevel(GFXMesh* mesh, u32 subset, u32 lod, u32 index) {
    GFXIndexBuffer* buffer = AIScriptAPIMesh::GetLevel(mesh, subset, lod);
    return buffer && buffer->GetLockPointer() && buffer->GetLockOffset() == 0 && index < buffer->GetIndexCount()
               ? buffer
               : nullptr;
}
}  // namespace

void AIScriptAPIMesh::SetSubsetVertexPosition(GFXMesh* mesh, u32 subset, u32 vertex, float x, float y, float z) {
    WriteVector(LockedVertexComponent(mesh, subset, vertex, GFXVertexBuffer::kPosition), x, y, z);
}

AIScriptAPIMeshVector AIScriptAPIMesh::GetSubsetVertexPosition(GFXMesh* mesh, u32 subset, u32 vertex) {
    return ReadVector(LockedVertexComponent(mesh, subset, vertex, GFXVertexBuffer::kPosition));
}

void AIScriptAPIMesh::SetSubsetVertexNormal(GFXMesh* mesh, u32 subset, u32 vertex, float i, float j, float k) {
    WriteVector(LockedVertexComponent(mesh, subset, vertex, GFXVertexBuffer::kNormal), i, j, k);
}

AIScriptAPIMeshVector AIScriptAPIMesh::GetSubsetVertexNormal(GFXMesh* mesh, u32 subset, u32 vertex) {
    return ReadVector(LockedVertexComponent(mesh, subset, vertex, GFXVertexBuffer::kNormal));
}

void AIScriptAPIMesh::SetSubsetVertexTexCoord(GFXMesh* mesh, u32 subset, u32 vertex, u32 set, float u, float v) {
    if ((set & 0xFF) >= kTexCoordSets) return;
    if (float* at = LockedVertexComponent(mesh, subset, vertex, TexCoordComponent(set))) {
        at[0] = u;
        at[1] = v;
    }
}

AIScriptAPIMeshTexCoord AIScriptAPIMesh::GetSubsetVertexTexCoord(GFXMesh* mesh, u32 subset, u32 vertex, u32 set) {
    if ((set & 0xFF) >= kTexCoordSets) return {};
    const float* at = LockedVertexComponent(mesh, subset, vertex, TexCoordComponent(set));
    return at ? AIScriptAPIMeshTexCoord{at[0], at[1], true} : AIScriptAPIMeshTexCoord{};
}

void AIScriptAPIMesh::SetSubsetIndexValue(GFXMesh* mesh, u32 subset, u32 lod, u32 index, u32 value) {
    if (GFXIndexBuffer* buffer = LockedLevel(mesh, subset, lod, index)) buffer->SetLockedIndex(index, value);
}

AIScriptAPIMeshIndex AIScriptAPIMesh::GetSubsetIndexValue(GFXMesh* mesh, u32 subset, u32 lod, u32 index) {
    const GFXIndexBuffer* buffer = LockedLevel(mesh, subset, lod, index);
    return buffer ? AIScriptAPIMeshIndex{buffer->GetLockedIndex(index), true} : AIScriptAPIMeshIndex{};
}

}  // namespace EngineCore
}  // namespace Velmora
