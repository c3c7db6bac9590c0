// AIScriptAPIMesh: a mesh's subsets, their vertex and index buffers, levels of detail, locks and
// usages.
#include "EngineCore/HighLevel/AI/API/Mesh/AIScriptAPIMesh.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMesh.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshSubset.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXIndexBuffer.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Turns a mesh, a subset index and, for index data, a level of detail into a buffer object, then
// creates, drops, locks or queries that buffer. Subset lookups go through GetSubset, so a null
// mesh or an index past the end ends as null, 0, false or no effect. Level 0 is the subset's own
// index buffer and level n is entry n - 1 of its LOD list. A lock outlasts the call that takes it,
// so each successful lock needs an unlock for the same subset and level.
GFXVertexBuffer* VertexBufferOf(GFXMesh* mesh, u32 subset) {
    const GFXMeshSubset* s = AIScriptAPIMesh::GetSubset(mesh, subset);
    return s ? s->GetVB() : nullptr;
}

// The number of levels a new index buffer may take: the subset's own, when it has one, and the
// entries.
u32 PlaceableLevels(const GFXMeshSubset& subset) {
    // With an own buffer and two entries this gives 3: levels 1 and 2 replace entries and level 3
    // appends one. On a subset without index buffers it gives 0, which leaves level 0 as the one
    // level that can be created.
    return (subset.GetIB() ? 1 : 0) + AIScriptAPIMesh::GetLODEntryCount(&subset);
}
}  // namespace

GFXMeshSubset* AIScriptAPIMesh::GetSubset(GFXMesh* mesh, u32 subset) {
    return mesh && subset < mesh->GetSubsetCount() ? mesh->GetSubsetAt(subset) : nullptr;
}

// The flag decides, not the list: without kFlagHasLOD the list is not read and the count is 0.
u32 AIScriptAPIMesh::GetLODEntryCount(const GFXMeshSubset* subset) {
    return subset && (subset->GetFlags() & GFXMeshSubset::kFlagHasLOD) ? subset->GetLODInfos().GetCount() : 0;
}

// A lod equal to the entry count is valid because level 0 lies outside the list: with two entries,
// lod 2 reads entry 1 and lod 3 gives null. Level 0 is null when the subset has no index buffer of
// its own, so callers test the result.
GFXIndexBuffer* AIScriptAPIMesh::GetLevel(GFXMesh* mesh, u32 subset, u32 lod) {
    const GFXMeshSubset* s = GetSubset(mesh, subset);
    if (!s || lod > GetLODEntryCount(s)) return nullptr;
    return lod == 0 ? s->GetIB() : s->GetLODInfos()[lod - 1].pIndexBuffer;
}

// Gives 1 for level 0, 0.5 for level 1 and 0.25 for level 3. The level becomes a float before 1 is
// added, so even the largest u32 cannot wrap to a zero divisor.
float AIScriptAPIMesh::GetDefaultThreshold(u32 lod) { return 1.0f / (static_cast<float>(lod) + 1.0f); }

u32 AIScriptAPIMesh::GetSubsetCount(GFXMesh* mesh) { return mesh ? mesh->GetSubsetCount() : 0; }

u32 AIScriptAPIMesh::GetSubsetVertexCount(GFXMesh* mesh, u32 subset) {
    const GFXVertexBuffer* buffer = VertexBufferOf(mesh, subset);
    return buffer ? buffer->GetVertexCount() : 0;
}

u32 AIScriptAPIMesh::GetSubsetIndexCount(GFXMesh* mesh, u32 subset, u32 lod) {
    const GFXIndexBuffer* buffer = GetLevel(mesh, subset, lod);
    return buffer ? buffer->GetIndexCount() : 0;
}

// Without an own index buffer the answer is 0 even if LOD entries exist, whereas PlaceableLevels
// still counts those entries.
u32 AIScriptAPIMesh::GetSubsetLODCount(GFXMesh* mesh, u32 subset) {
    const GFXMeshSubset* s = GetSubset(mesh, subset);
    return s && s->GetIB() ? 1 + GetLODEntryCount(s) : 0;
}

bool AIScriptAPIMesh::AddSubset(GFXMesh* mesh) { return mesh && mesh->CreateSubset(); }

void AIScriptAPIMesh::RemoveSubset(GFXMesh* mesh, u32 subset) {
    if (mesh) mesh->DestroySubsetAt(subset);
}

bool AIScriptAPIMesh::CreateSubsetVertexBuffer(GFXMesh* mesh, u32 subset, u32 vertexCount) {
    GFXMeshSubset* s = GetSubset(mesh, subset);
    if (!s) return false;
    GFXVertexBuffer* buffer = nullptr;
    if (!GFXVertexBuffer::Create(GFXVertexBuffer::kFormatPositionNormalTex, GFXVertexBuffer::kUsageStatic, 0,
                                 vertexCount, &buffer)) {
        // Create may leave an object behind even when it fails, and nothing else would release it.
        if (buffer) buffer->Release();
        return false;
    }
    s->SetVB(buffer);
    // Drops the reference held here once the subset has been given the buffer; releasing before
    // SetVB could destroy it during the handover.
    buffer->Release();
    return true;
}

void AIScriptAPIMesh::DestroySubsetVertexBuffer(GFXMesh* mesh, u32 subset) {
    if (GFXMeshSubset* s = GetSubset(mesh, subset)) s->SetVB(nullptr);
}

bool AIScriptAPIMesh::CreateSubsetIndexBuffer(GFXMesh* mesh, u32 subset, u32 lod, u32 indexCount, bool use32,
                                              float threshold) {
    GFXMeshSubset* s = GetSubset(mesh, subset);
    if (!s) return false;
    const u32 levels = PlaceableLevels(*s);
    // Refuses a level that would leave a gap, before anything is allocated: with levels at 3, lod
    // 3 appends and lod 4 fails.
    if (lod > levels) return false;
    GFXIndexBuffer* buffer = nullptr;
    if (!GFXIndexBuffer::Create(use32 ? 4 : 2, GFXIndexBuffer::kUsageStatic, 0, indexCount, &buffer)) {
        if (buffer) buffer->Release();
        return false;
    }
    // Level 0 must be tested first: on a subset without index buffers, levels is 0 too, and the
    // append branch would take the buffer as an LOD entry. The threshold has no effect on level 0.
    if (lod == 0)
        s->SetIB(buffer);
    else if (lod == levels)
        s->AddLOD(buffer, threshold);
    else
        s->SetLOD(lod - 1, buffer, threshold);
    buffer->Release();
    return true;
}

// The upper bound is stricter than for creation, since there must be a level to clear: with levels
// at 3, lod 2 is the last one accepted.
void AIScriptAPIMesh::DestroySubsetIndexBuffer(GFXMesh* mesh, u32 subset, u32 lod) {
    GFXMeshSubset* s = GetSubset(mesh, subset);
    if (!s || lod >= PlaceableLevels(*s)) return;
    if (lod == 0)
        s->SetIB(nullptr);
    else
        s->SetLOD(lod - 1, nullptr, 0.0f);
}

void AIScriptAPIMesh::DestroySubsetIndexBuffers(GFXMesh* mesh, u32 subset, bool rebuildVertexBuffer) {
    GFXMeshSubset* s = GetSubset(mesh, subset);
    if (!s) return;
    if (rebuildVertexBuffer) {
        s->RemoveIB();
        return;
    }
    s->SetIB(nullptr);
    s->RemoveAllLOD();
}

bool AIScriptAPIMesh::LockSubsetVertexBuffer(GFXMesh* mesh, u32 subset, u32 mode) {
    GFXVertexBuffer* buffer = VertexBufferOf(mesh, subset);
    // Only the low byte of mode reaches the buffer, so 0x102 locks as mode 2.
    return buffer && buffer->Lock(GFXVertexBuffer::LockMode(mode & 0xFF), 0, 0, GFXVertexBuffer::kLockOptionNone);
}

void AIScriptAPIMesh::UnlockSubsetVertexBuffer(GFXMesh* mesh, u32 subset) {
    if (GFXVertexBuffer* buffer = VertexBufferOf(mesh, subset)) buffer->Unlock();
}

bool AIScriptAPIMesh::LockSubsetIndexBuffer(GFXMesh* mesh, u32 subset, u32 lod, u32 mode) {
    GFXIndexBuffer* buffer = GetLevel(mesh, subset, lod);
    return buffer && buffer->Lock(GFXIndexBuffer::LockMode(mode & 0xFF), 0, 0, GFXIndexBuffer::kLockOptionNone);
}

void AIScriptAPIMesh::UnlockSubsetIndexBuffer(GFXMesh* mesh, u32 subset, u32 lod) {
    // The range is recorded for dynamic buffers too: the draw checks the largest index against
    // the vertex count.
    if (GFXIndexBuffer* buffer = GetLevel(mesh, subset, lod)) buffer->Unlock(true);
}

void AIScriptAPIMesh::SetSubsetVertexBufferDynamic(GFXMesh* mesh, u32 subset, bool dynamic) {
    // The usage is kept in the buffer, not in the subset: without a buffer the call leaves no
    // trace, and one created later starts static.
    if (GFXVertexBuffer* buffer = VertexBufferOf(mesh, subset))
        buffer->ChangeUsage(dynamic ? GFXVertexBuffer::kUsageDynamic : GFXVertexBuffer::kUsageStatic);
}

bool AIScriptAPIMesh::IsSubsetVertexBufferDynamic(GFXMesh* mesh, u32 subset) {
    const GFXVertexBuffer* buffer = VertexBufferOf(mesh, subset);
    return buffer && buffer->GetUsage() == GFXVertexBuffer::kUsageDynamic;
}

void AIScriptAPIMesh::SetSubsetIndexBufferDynamic(GFXMesh* mesh, u32 subset, u32 lod, bool dynamic) {
    if (GFXIndexBuffer* buffer = GetLevel(mesh, subset, lod))
        buffer->ChangeUsage(dynamic ? GFXIndexBuffer::kUsageDynamic : GFXIndexBuffer::kUsageStatic);
}

bool AIScriptAPIMesh::IsSubsetIndexBufferDynamic(GFXMesh* mesh, u32 subset, u32 lod) {
    const GFXIndexBuffer* buffer = GetLevel(mesh, subset, lod);
    return buffer && buffer->GetUsage() == GFXIndexBuffer::kUsageDynamic;
}

}  // namespace EngineCore
}  // namespace Velmora
