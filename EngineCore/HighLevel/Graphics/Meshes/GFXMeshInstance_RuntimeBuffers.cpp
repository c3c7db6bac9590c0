// Mesh instance: the buffers derived on demand for drawing, one per subset and never saved:
// interleaved streams merging the subset's geometry with the instance's colours and lightmap
// coordinates, colours expanded to one per index, and dynamic index buffers that hold each frame
// the triangles of the subset's culling tree in view.
#include <cstring>

#include "EngineCore/HighLevel/Graphics/Meshes/GFXCullingTree.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMesh.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshInstance.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshSubset.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXIndexBuffer.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

namespace Velmora {
namespace EngineCore {

namespace {

// Makes the buffers on first need, hands them to drawing code and gives them back.
// GetRuntimeInterleavedVB is the way in for merged streams: it builds one when there is something
// to merge and otherwise falls back to the mesh's own geometry. A finished interleaved buffer is
// returned as it is, so changed colours or lightmap coordinates show only after the entry has been
// cleared. Dynamic index buffers take two steps: CreateRuntimeDynamicIB prepares the culling tree
// and an empty buffer, and the update methods then fill it for a given frustum. Each list is
// indexed by subset and owns a reference for every non-null entry.
typedef GFXVertexBuffer VB;

// Culling trees are built this many splits deep at most.
const u8 kCullingTreeMaxDepth = 16;

// Empties the slot but keeps it in the list, so the other subsets keep their index. A subset past
// the end or an empty slot is ignored, which makes repeated calls harmless.
template <typename T>
void ReleaseEntry(Array<T*>& list, u32 subset) {
    if (subset >= list.GetCount() || !list[subset]) return;
    list[subset]->Release();
    list[subset] = nullptr;
}

// Leaves a list of nulls at its old length; the callers then remove the entries themselves.
template <typename T>
void ReleaseEntries(Array<T*>& list) {
    for (T*& item : list) {
        if (item) item->Release();
        item = nullptr;
    }
}

// The format of an interleaved buffer, by whether the geometry has a second texture coordinate
// set, skinning weights, and whether lightmap coordinates are merged in.
VB::VertexFormat InterleavedFormat(bool two, bool skinned, bool lit, bool reversedLayout) {
    // The lightmap coordinates take the next free set: two sets plus a lightmap need Tex3, one set
    // plus a lightmap needs Tex2. Geometry with two sets and no lightmap gives Tex2 as well, so
    // the format alone does not tell which set is the lightmap's.
    if (skinned) {
        if (two) return lit ? VB::kFormatPositionNormalColorTex3Skin : VB::kFormatPositionNormalColorTex2Skin;
        return lit ? VB::kFormatPositionNormalColorTex2Skin : VB::kFormatPositionNormalColorTexSkin;
    }
    if (two) return lit ? VB::kFormatPositionNormalColorTex3 : VB::kFormatPositionNormalColorTex2;
    if (lit) return VB::kFormatPositionNormalColorTex2;
    // The reversed layout is chosen only for the plainest case: one coordinate set, no skinning
    // and no lightmap.
    return reversedLayout ? VB::kFormatTexColorNormalPosition : VB::kFormatPositionNormalColorTex;
}

// Copies one component of every vertex both locked buffers hold, when both have it.
void CopyComponent(VB& target, const VB& source, VB::Component from, VB::Component to, u32 bytes, u32 count) {
    // Both buffers must already be locked, and count must not exceed the vertices of either;
    // callers pass the smaller count where the two can differ.
    if (!source.HasComponent(from) || !target.HasComponent(to)) return;
    for (u32 v = 0; v < count; ++v)
        std::memcpy(target.GetLockedComponent<u8>(to, v), source.GetLockedComponent<u8>(from, v), bytes);
}

bool LockForReading(VB* buffer) {
    // A null or empty buffer reports false just as a failed lock does. Unlock only after true.
    return buffer && buffer->GetVertexCount() > 0 && buffer->Lock(VB::kLockRead, 0, 0, VB::kLockOptionNone);
}

u32 Smaller(u32 a, u32 b) { return a < b ? a : b; }

}  // namespace

// Interleaved buffers.

GFXVertexBuffer* GFXMeshInstance::GetRuntimeInterleavedVB(u32 subset) {
    if (!pMesh || subset >= pMesh->GetSubsetCount()) return nullptr;
    const bool colored = GetColorVBInUse(subset) != nullptr;
    // Lightmap coordinates alone lead to a merged buffer only while the lightmap texture flag is
    // set; colours do so in any case.
    const bool lit = (iFlags & kFlagLightMapTextureChanged) && GetLightMapVBInUse(subset);
    // The build is tried only when no buffer exists yet, and the slot is read only after one of
    // the two has succeeded. If the build fails, the subset is still drawn, from its plain
    // geometry.
    if ((colored || lit) && (GetRuntimeInterleavedVBAt(subset) || BuildRuntimeInterleavedVB(subset)))
        return aRuntimeInterleavedVBs[subset];
    return pMesh->GetSubsetAt(subset)->GetVB();
}

bool GFXMeshInstance::BuildRuntimeInterleavedVB(u32 subset) {
    if (!pMesh || subset >= pMesh->GetSubsetCount()) return false;
    VB* geometry = pMesh->GetSubsetAt(subset)->GetVB();
    if (!geometry || !GrowTo(aRuntimeInterleavedVBs, subset)) return false;
    // A reference to the slot itself, so that the creation below writes straight into the list.
    VB*& entry = aRuntimeInterleavedVBs[subset];
    if (entry) return true;

    const GFXDevice* device = Kernel::GetInstance()->GetGFXDevice();
    const bool multitexturing = device && device->oCaps.bMultitexturing;
    const bool reversedLayout = device && device->oCaps.bAlternativeVertexFormats;
    VB* colors = GetColorVBInUse(subset);
    // Without multitexturing neither the lightmap nor the geometry's second coordinate set is
    // merged, and the format shrinks to match.
    VB* lightmap = multitexturing ? GetLightMapVBInUse(subset) : nullptr;
    const bool two = multitexturing && geometry->HasComponent(VB::kTexCoord1);
    const bool skinned = geometry->HasComponent(VB::kSkinningWeights);
    const bool lit = lightmap != nullptr;

    const u32 count = geometry->GetVertexCount();
    if (!VB::Create(InterleavedFormat(two, skinned, lit, reversedLayout), VB::kUsageStatic, 0, count, &entry)) {
        // The slot goes back to null, so that a later call tries again instead of finding a
        // half-made buffer.
        if (entry) entry->Release();
        entry = nullptr;
        return false;
    }
    // With no vertices there is nothing to fill, and the empty buffer still counts as built.
    if (count == 0 || !entry->Lock(VB::kLockWrite, 0, 0, VB::kLockOptionNone)) return true;
    if (skinned) entry->SetSkinningMaxWeights(geometry->GetSkinningMaxWeights());

    if (LockForReading(geometry)) {
        CopyComponent(*entry, *geometry, VB::kPosition, VB::kPosition, 12, count);
        CopyComponent(*entry, *geometry, VB::kNormal, VB::kNormal, 12, count);
        CopyComponent(*entry, *geometry, VB::kTexCoord0, VB::kTexCoord0, 8, count);
        if (two) CopyComponent(*entry, *geometry, VB::kTexCoord1, VB::kTexCoord1, 8, count);
        if (skinned) {
            CopyComponent(*entry, *geometry, VB::kSkinningJoints, VB::kSkinningJoints, 4, count);
            CopyComponent(*entry, *geometry, VB::kSkinningWeights, VB::kSkinningWeights, 4, count);
        }
        geometry->Unlock();
    }
    // There may be no colours at all, when the buffer is built for the lightmap only; the colour
    // component then receives no copy.
    if (LockForReading(colors)) {
        // The colour buffer may be shorter or longer than the geometry: 80 colours for 100
        // vertices fill the first 80 and leave the rest as created.
        CopyComponent(*entry, *colors, VB::kColor, VB::kColor, 4, Smaller(count, colors->GetVertexCount()));
        colors->Unlock();
    }
    if (lit && LockForReading(lightmap)) {
        // Sets are counted from 0: geometry with two uses 0 and 1, so the lightmap goes to 2;
        // otherwise it goes to 1. The buffer has to be told, and the copy below must aim at the
        // same set.
        entry->SetLightmapTexCoordSet(two ? 2 : 1);
        CopyComponent(*entry, *lightmap, VB::kTexCoord0, two ? VB::kTexCoord2 : VB::kTexCoord1, 8,
                      Smaller(count, lightmap->GetVertexCount()));
        lightmap->Unlock();
    }
    entry->Unlock();
    return true;
}

void GFXMeshInstance::ClearRuntimeInterleavedVB(u32 subset) { ReleaseEntry(aRuntimeInterleavedVBs, subset); }

void GFXMeshInstance::ClearRuntimeInterleavedVBs() {
    ReleaseEntries(aRuntimeInterleavedVBs);
    aRuntimeInterleavedVBs.RemoveAll(false);
}

// Unindexed colours.

bool GFXMeshInstance::BuildRuntimeUnindexedColorVB(u32 subset) {
    // Unlike the interleaved build, this does not stop at an existing entry: its colours are
    // copied anew on every call.
    if (!GrowTo(aRuntimeUnindexedColorVBs, subset)) return false;
    VB* colors = GetColorVBInUse(subset);
    if (!colors || !pMesh || subset >= pMesh->GetSubsetCount()) return false;
    VB*& entry = aRuntimeUnindexedColorVBs[subset];
    GFXIndexBuffer* indices = pMesh->GetSubsetAt(subset)->GetIB();
    if (!indices) {
        // Drawn in vertex order: the colours are the colour buffer itself.
        colors->AddRef();
        // The entry may already be this same colour buffer; the reference taken first keeps it
        // alive through this release.
        if (entry) entry->Release();
        entry = colors;
        iFlags |= kFlagHasRuntimeUnindexedColorVBs;
        return true;
    }

    // One colour for each index: the indices 0 1 2 2 1 3 turn 4 colours into 6, with colours 1 and
    // 2 appearing twice.
    const u32 count = indices->GetIndexCount();
    // A copy never shares the colour buffer, which it would overwrite.
    if (entry && (entry->GetVertexCount() != count || entry == colors)) ReleaseEntry(aRuntimeUnindexedColorVBs, subset);
    // Entry is the list's own slot, so the release above has set it to null and a new buffer is
    // created here. A buffer of the right size is reused.
    if (!entry && !VB::Create(VB::VertexFormat(colors->GetVertexFormat()), VB::Usage(colors->GetUsage()), 0, count,
                              &entry)) {
        ReleaseEntry(aRuntimeUnindexedColorVBs, subset);
        return false;
    }

    const u32 colorCount = colors->GetVertexCount();
    // The smaller stride keeps the copy inside one vertex on both sides.
    const u32 stride = Smaller(colors->GetStride(), entry->GetStride());
    const bool indicesLocked =
        count > 0 && indices->Lock(GFXIndexBuffer::kLockRead, 0, 0, GFXIndexBuffer::kLockOptionNone);
    // Each lock is tried only if the one before it succeeded. With no indices none is taken,
    // filled stays false and the entry is released below.
    const bool colorsLocked = indicesLocked && LockForReading(colors);
    bool filled = colorsLocked && entry->Lock(VB::kLockWrite, 0, 0, VB::kLockOptionNone);
    for (u32 k = 0; filled && k < count; ++k) {
        const u32 index = indices->GetLockedIndex(k);
        // An index past the colours refuses the whole copy.
        filled = index < colorCount;
        if (filled) {
            std::memcpy(entry->GetLockPointer() + size_t(k) * entry->GetStride(),
                        colors->GetLockPointer() + size_t(index) * colors->GetStride(), stride);
        }
    }
    // The loop may have set filled to false after the entry was locked, so the lock pointer is
    // asked instead.
    if (entry->GetLockPointer()) entry->Unlock();
    if (colorsLocked) colors->Unlock();
    if (indicesLocked) indices->Unlock();
    if (!filled) {
        // A partly written buffer is not kept, so the slot holds either a full copy or null.
        ReleaseEntry(aRuntimeUnindexedColorVBs, subset);
        return false;
    }
    iFlags |= kFlagHasRuntimeUnindexedColorVBs;
    return true;
}

// The instance flag stays set, since other subsets may still have a buffer.
void GFXMeshInstance::DestroyRuntimeUnindexedColorVB(u32 subset) { ReleaseEntry(aRuntimeUnindexedColorVBs, subset); }

void GFXMeshInstance::DestroyRuntimeUnindexedColorVBs() {
    if (!(iFlags & kFlagHasRuntimeUnindexedColorVBs)) return;
    ReleaseEntries(aRuntimeUnindexedColorVBs);
    // The references must be given back before this, because the list holds raw pointers.
    aRuntimeUnindexedColorVBs.RemoveAll(false);
    iFlags &= ~u8(kFlagHasRuntimeUnindexedColorVBs);
}

// Dynamic index buffers.

bool GFXMeshInstance::CreateRuntimeDynamicIB(u32 subset) {
    if (!pMesh || subset >= pMesh->GetSubsetCount() || (iFlags & kFlagSkinned)) return false;
    GFXMeshSubset* meshSubset = pMesh->GetSubsetAt(subset);
    VB* vertices = meshSubset->GetVB();
    if (!vertices || !GrowTo(aRuntimeDynamicIBs, subset)) return false;
    GFXIndexBuffer*& entry = aRuntimeDynamicIBs[subset];
    if (entry) return true;
    if (vertices->GetVertexCount() >= GFXCullingTree::kMaxVertexCount) {
        // The buffer holds 16-bit indices.
        Log::Warning(Log::kCategoryRendering, "Could not create culling tree (too much vertices)");
        return false;
    }
    // The tree belongs to the mesh's subset, so one built earlier, also through another instance
    // of the mesh, is used again.
    if (!meshSubset->GetCullingTree() && !meshSubset->BuildCullingTree(kCullingTreeMaxDepth)) return false;
    const GFXIndexBuffer* indices = meshSubset->GetIB();
    // Sized for the case where every triangle is in view, so an update has room for all of them.
    // Without an index buffer that is one index per vertex.
    const u32 capacity = indices ? indices->GetIndexCount() : vertices->GetVertexCount();
    if (!GFXIndexBuffer::Create(2, GFXIndexBuffer::kUsageDynamic, 0, capacity, &entry)) {
        ReleaseEntry(aRuntimeDynamicIBs, subset);
        return false;
    }
    // Nothing is drawn from the buffer until an update has filled it; the capacity says nothing
    // about the valid indices.
    entry->SetDrawCount(0);
    iFlags |= kFlagHasRuntimeDynamicIBs;
    return true;
}

bool GFXMeshInstance::UpdateRuntimeDynamicIB(u32 subset, const Frustum& frustum, const Matrix44* matrix,
                                             const Matrix44* inverse) {
    if (!pMesh || subset >= pMesh->GetSubsetCount()) return false;
    const GFXCullingTree* tree = pMesh->GetSubsetAt(subset)->GetCullingTree();
    if (!tree) return false;
    GFXIndexBuffer* buffer = (iFlags & kFlagHasRuntimeDynamicIBs) ? GetRuntimeDynamicIB(subset) : nullptr;
    return tree->UpdateIB(buffer, frustum, false, matrix, inverse);
}

bool GFXMeshInstance::UpdateRuntimeDynamicIBs(const Frustum& frustum, const Matrix44* matrix,
                                              const Matrix44* inverse) {
    // A failure is remembered but does not end the loop, so the remaining subsets are still
    // updated. Empty slots are no failure, and with no buffers at all the result is true.
    bool updated = true;
    for (u32 i = 0; i < aRuntimeDynamicIBs.GetCount(); ++i) {
        if (!aRuntimeDynamicIBs[i]) continue;
        // The list may be longer than the present mesh's subsets, so the index is checked again; a
        // buffer left without a tree counts as a failure.
        const GFXCullingTree* tree =
            pMesh && i < pMesh->GetSubsetCount() ? pMesh->GetSubsetAt(i)->GetCullingTree() : nullptr;
        if (!tree || !tree->UpdateIB(aRuntimeDynamicIBs[i], frustum, false, matrix, inverse)) updated = false;
    }
    return updated;
}

void GFXMeshInstance::DestroyRuntimeDynamicIB(u32 subset) { ReleaseEntry(aRuntimeDynamicIBs, subset); }

void GFXMeshInstance::DestroyRuntimeDynamicIBs() {
    ReleaseEntries(aRuntimeDynamicIBs);
    aRuntimeDynamicIBs.RemoveAll(true);
    // Once the flag is cleared, UpdateRuntimeDynamicIB no longer looks for a buffer in the list.
    iFlags &= ~u8(kFlagHasRuntimeDynamicIBs);
}

}  // namespace EngineCore
}  // namespace Velmora
