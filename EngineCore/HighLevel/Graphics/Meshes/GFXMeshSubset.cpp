// Mesh subset: its buffers and their references, the box, the influencing joints, the null-area
// check, memory use and the copy.
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshSubset.h"

#include <new>
#include <vector>

#include "EngineCore/HighLevel/Graphics/Meshes/GFXSkeleton.h"
#include "EngineCore/LowLevel/Core/Math/Math.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXIndexBuffer.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"

namespace Velmora {
namespace EngineCore {

namespace {

// Manages the lifetime of a mesh subset and of the reference-counted buffers it points to, and
// answers simple questions about its geometry. Each buffer pointer stands for one reference: the
// setters take it, the clone helpers hand it over, and ReleaseAll gives it back for both the
// destructor and Copy. The bits in iFlags mirror which optional parts are present, so the code
// that adds or drops a part also updates its bit. The box and null-area checks lock the buffers
// for reading and unlock them before returning.
const char* const kGFXMeshSubsetSourcePath = "EngineCore/HighLevel/Graphics/Meshes/GFXMeshSubset";
// Area limit in squared position units. A right triangle with legs of 0.001 has area 0.0000005 and
// counts as null; with legs of 0.002 it has 0.000002 and does not.
const float kNullArea = 1e-6f;

// Takes the pointer by reference so that the caller's own variable becomes null. A second release
// of the same member then does nothing, which lets ReleaseAll run in Copy and again in the
// destructor.
template <typename Buffer>
void ReleaseBuffer(Buffer*& buffer) {
    if (buffer) buffer->Release();
    buffer = nullptr;
}

// A zero-filled vertex buffer shaped like source holding a copy of its vertices; null when
// either step fails.
GFXVertexBuffer* CloneVB(GFXVertexBuffer* source) {
    GFXVertexBuffer* copy = nullptr;
    // A count without data copies as no vertices.
    const u32 count = source->GetVertexData() ? source->GetVertexCount() : 0;
    if (!GFXVertexBuffer::Create(GFXVertexBuffer::VertexFormat(source->GetVertexFormat()),
                                 GFXVertexBuffer::Usage(source->GetUsage()), source->GetHardwareHint(), count, &copy)) {
        ReleaseBuffer(copy);
        return nullptr;
    }
    // The reference obtained from Create passes to the caller, so Copy stores the result without
    // another AddRef.
    if (count > 0) copy->CopyRange(source, 0, 0, 0, nullptr);
    return copy;
}

// Index counterpart of CloneVB, with the same ownership and the same null result when Create
// fails. The index size is carried over, so the copied indices keep their width.
GFXIndexBuffer* CloneIB(GFXIndexBuffer* source) {
    GFXIndexBuffer* copy = nullptr;
    const u32 count = source->GetIndexData() ? source->GetIndexCount() : 0;
    if (!GFXIndexBuffer::Create(source->GetIndexSize(), GFXIndexBuffer::Usage(source->GetUsage()),
                                source->GetHardwareHint(), count, &copy)) {
        ReleaseBuffer(copy);
        return nullptr;
    }
    if (count > 0) copy->CopyRange(source, 0, 0, 0, nullptr);
    return copy;
}

}  // namespace

// Storage comes from the engine allocator and the object is built in place, so it must end in
// Destroy, not in delete. On failure *out is null.
bool GFXMeshSubset::Create(GFXMeshSubset** out) {
    *out = static_cast<GFXMeshSubset*>(
        Memory::OptimizedMalloc(sizeof(GFXMeshSubset), Memory::kCategoryMeshes, kGFXMeshSubsetSourcePath, __LINE__));
    if (!*out) {
        Log::Error(Log::kCategoryNone, "Not enough memory to allocate mesh subset");
        return false;
    }
    new (*out) GFXMeshSubset();
    return true;
}

void GFXMeshSubset::Destroy(GFXMeshSubset* subset) {
    if (!subset) return;
    subset->~GFXMeshSubset();
    // The size must match the one Create allocated with, and the destructor has to run first
    // because freeing the block does not release the buffers.
    Memory::OptimizedFree(subset, sizeof(GFXMeshSubset));
}

// The null pointers matter: ReleaseAll tests them, so an empty subset can be destroyed or copied
// into at once. The box starts as a single point at the origin.
GFXMeshSubset::GFXMeshSubset()
    : iFlags(0),
      ePrimitiveType(kPrimitiveTriangleList),
      oBoundingBox(Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 0.0f)),
      pIndexBuffer(nullptr),
      pVertexBuffer(nullptr),
      pTangentBuffer(nullptr),
      pCullingTree(nullptr),
      pRuntimeUnindexedBuffer(nullptr),
      pRuntimeUnindexedTangentBuffer(nullptr) {}

GFXMeshSubset::~GFXMeshSubset() { ReleaseAll(); }

void GFXMeshSubset::ReleaseAll() {
    // A runtime pointer may name the same buffer as pVertexBuffer or pTangentBuffer. Each holds
    // its own reference, so releasing both is balanced.
    ReleaseBuffer(pRuntimeUnindexedBuffer);
    ReleaseBuffer(pRuntimeUnindexedTangentBuffer);
    iFlags &= ~u32(kFlagHasRuntimeUnindexedData);
    ReleaseBuffer(pVertexBuffer);
    ReleaseBuffer(pIndexBuffer);
    iFlags &= ~u32(kFlagIndexed);
    RemoveTangentSpace();
    RemoveAllLOD();
    RemoveAllInfluencingJoints();
    RemoveCullingTree();
}

u32 GFXMeshSubset::GetStoredVertexCount() const {
    return pVertexBuffer && pVertexBuffer->GetVertexData() ? pVertexBuffer->GetVertexCount() : 0;
}

// The early return keeps the count unchanged when the same buffer is set again; without it, the
// release could destroy the buffer before AddRef. Only the pointer changes here: box, tangents,
// culling tree and runtime copies stay as they were.
void GFXMeshSubset::SetVB(GFXVertexBuffer* buffer) {
    if (buffer == pVertexBuffer) return;
    ReleaseBuffer(pVertexBuffer);
    pVertexBuffer = buffer;
    if (buffer) buffer->AddRef();
}

void GFXMeshSubset::SetIB(GFXIndexBuffer* buffer) {
    if (buffer == pIndexBuffer) return;
    ReleaseBuffer(pIndexBuffer);
    pIndexBuffer = buffer;
    if (buffer) {
        buffer->AddRef();
        iFlags |= kFlagIndexed;
    } else {
        iFlags &= ~u32(kFlagIndexed);
    }
}

void GFXMeshSubset::RemoveTangentSpace() {
    ReleaseBuffer(pTangentBuffer);
    iFlags &= ~u32(kFlagHasTangentBuffer);
}

bool GFXMeshSubset::ComputeBoundingBox() {
    if (!pVertexBuffer || !pVertexBuffer->HasComponent(GFXVertexBuffer::kPosition)) return true;
    if (!pVertexBuffer->Lock(GFXVertexBuffer::kLockRead, 0, 0, GFXVertexBuffer::kLockOptionNone)) {
        pVertexBuffer->Unlock();
        return true;
    }
    // Starts inverted so that the first vertex sets both ends: a lone vertex at (2, 3, 4) gives
    // min = max = (2, 3, 4).
    Box box(Vector3(9999999.0f, 9999999.0f, 9999999.0f), Vector3(-9999999.0f, -9999999.0f, -9999999.0f));
    const u32 count = pVertexBuffer->GetVertexCount();
    for (u32 v = 0; v < count; ++v) {
        const float* p = pVertexBuffer->GetLockedComponent<float>(GFXVertexBuffer::kPosition, v);
        for (u32 a = 0; a < 3; ++a) {
            if (p[a] < box.min[a]) box.min[a] = p[a];
            if (p[a] > box.max[a]) box.max[a] = p[a];
        }
    }
    pVertexBuffer->Unlock();
    oBoundingBox = box;
    return true;
}

// Entries are appended without a search for duplicates, so adding a joint twice gives two entries.
// The index stays 255 until ComputeInfluencingJointsIndices resolves it.
void GFXMeshSubset::AddInfluencingJoint(u32 jointID) {
    GFXJointInfo joint;
    joint.iJointID = jointID;
    joint.iJointIndex = kUnresolvedJoint;
    aInfluencingJoints.Add(joint);
    iFlags |= kFlagSkinned;
}

// Only the key computed from the name is stored; the skeleton is later searched by that key.
void GFXMeshSubset::AddInfluencingJoint(const String& jointName) {
    AddInfluencingJoint(GFXSkeleton::ComputeJointKey(jointName));
}

void GFXMeshSubset::ComputeInfluencingJointsIndices(const GFXSkeleton& skeleton) {
    if ((iFlags & kFlagSkinned) == 0) return;
    // Joint indices are bytes: only the first (count modulo 256) entries are addressed.
    const u32 count = aInfluencingJoints.GetCount() & 0xFFu;
    for (u32 i = 0; i < count; ++i) {
        u32 index = 0;
        if (skeleton.SearchJointIndex(aInfluencingJoints[i].iJointID, index))
            aInfluencingJoints[i].iJointIndex = u8(index);
    }
}

void GFXMeshSubset::RemoveAllInfluencingJoints() {
    aInfluencingJoints.RemoveAll(true);
    iFlags &= ~u32(kFlagSkinned);
}

void GFXMeshSubset::RemoveAllLOD() {
    // The array holds plain pointers, so their references must be given back before the entries
    // are removed.
    for (GFXLODInfo& info : aLODInfos) ReleaseBuffer(info.pIndexBuffer);
    aLODInfos.RemoveAll(true);
    iFlags &= ~u32(kFlagHasLOD);
}

bool GFXMeshSubset::CheckNullAreaPolygons() {
    // Set up front and cleared only when a null triangle turns up, so the early exits below leave
    // it set.
    iFlags |= kFlagNoNullAreaPolygon;
    if (!pVertexBuffer || !pVertexBuffer->HasComponent(GFXVertexBuffer::kPosition)) return false;
    if (!pVertexBuffer->Lock(GFXVertexBuffer::kLockRead, 0, 0, GFXVertexBuffer::kLockOptionNone)) {
        pVertexBuffer->Unlock();
        return false;
    }
    const u32 vertexCount = pVertexBuffer->GetVertexCount();
    // Positions are copied out so that the vertex lock ends before the index buffer is locked.
    std::vector<Vector3> positions(vertexCount);
    for (u32 v = 0; v < vertexCount; ++v) {
        const float* p = pVertexBuffer->GetLockedComponent<float>(GFXVertexBuffer::kPosition, v);
        positions[v] = Vector3(p[0], p[1], p[2]);
    }
    pVertexBuffer->Unlock();

    std::vector<u32> corners;
    if (pIndexBuffer && pIndexBuffer->Lock(GFXIndexBuffer::kLockRead, 0, 0, GFXIndexBuffer::kLockOptionNone)) {
        corners.resize(pIndexBuffer->GetIndexCount());
        for (u32 k = 0; k < corners.size(); ++k) corners[k] = pIndexBuffer->GetLockedIndex(k);
        pIndexBuffer->Unlock();
    } else {
        if (pIndexBuffer) pIndexBuffer->Unlock();
        // Without readable indices, consecutive vertices form the triangles: six vertices give
        // corners 0 to 5, two triangles.
        corners.resize(vertexCount);
        for (u32 k = 0; k < vertexCount; ++k) corners[k] = k;
    }
    // Leftover corners are ignored: with seven, t takes 0 and 3, and the last corner is not used.
    for (size_t t = 0; t + 2 < corners.size(); t += 3) {
        float triangle[9];
        bool inside = true;
        // The loop stops at the first bad corner, before positions is read out of range. With 4
        // vertices, corners 0, 1, 4 end at the third and the triangle is skipped.
        for (u32 c = 0; c < 3 && inside; ++c) {
            const u32 v = corners[t + c];
            inside = v < vertexCount;
            if (inside) {
                triangle[c * 3] = positions[v].x;
                triangle[c * 3 + 1] = positions[v].y;
                triangle[c * 3 + 2] = positions[v].z;
            }
        }
        // A corner past the vertices is no triangle to judge.
        if (inside && Math::Calculate3DPolygonArea(triangle, 3) < kNullArea) {
            iFlags &= ~u32(kFlagNoNullAreaPolygon);
            return true;
        }
    }
    return false;
}

// Sums element size times count: 100 vertices of stride 32 and 300 two-byte indices give 3200 +
// 600 = 3800 bytes. Runtime unindexed copies are not part of the sum.
u32 GFXMeshSubset::ComputeDeviceMemoryUsed() const {
    u32 bytes = 0;
    if (pIndexBuffer) bytes += pIndexBuffer->GetIndexSize() * pIndexBuffer->GetIndexCount();
    if (pVertexBuffer) bytes += pVertexBuffer->GetStride() * pVertexBuffer->GetVertexCount();
    if (pTangentBuffer) bytes += pTangentBuffer->GetStride() * pTangentBuffer->GetVertexCount();
    if (iFlags & kFlagHasLOD) {
        for (const GFXLODInfo& info : aLODInfos) {
            if (info.pIndexBuffer) bytes += info.pIndexBuffer->GetIndexSize() * info.pIndexBuffer->GetIndexCount();
        }
    }
    return bytes;
}

bool GFXMeshSubset::Copy(const GFXMeshSubset* source) {
    if (!source) return false;
    // Must come before ReleaseAll, which would otherwise destroy the very data to be copied.
    if (source == this) return true;
    ReleaseAll();
    // The levels of detail and the culling tree stay behind, so their flags do too.
    iFlags = source->iFlags & ~u32(kFlagHasLOD | kFlagHasCullingTree);
    ePrimitiveType = source->ePrimitiveType;
    oBoundingBox = source->oBoundingBox;
    aInfluencingJoints.Append(source->aInfluencingJoints);

    // ReleaseAll left these members null, so plain assignment loses no reference. A failed clone
    // leaves its member null and does not change the result of Copy.
    if (source->pIndexBuffer) pIndexBuffer = CloneIB(source->pIndexBuffer);
    if (source->pVertexBuffer) pVertexBuffer = CloneVB(source->pVertexBuffer);
    if (source->pTangentBuffer) pTangentBuffer = CloneVB(source->pTangentBuffer);
    // A buffer that could not be made leaves its flag behind.
    if (!pIndexBuffer) iFlags &= ~u32(kFlagIndexed);
    if (!pTangentBuffer) iFlags &= ~u32(kFlagHasTangentBuffer);

    if (source->pRuntimeUnindexedBuffer) {
        // Keeps the sharing of the source: if its runtime pointer names its vertex buffer, the
        // copy's names the new clone. That clone must therefore exist already, and it needs a
        // second reference because ReleaseAll releases both pointers.
        if (source->pRuntimeUnindexedBuffer == source->pVertexBuffer) {
            pRuntimeUnindexedBuffer = pVertexBuffer;
            if (pRuntimeUnindexedBuffer) pRuntimeUnindexedBuffer->AddRef();
        } else {
            pRuntimeUnindexedBuffer = CloneVB(source->pRuntimeUnindexedBuffer);
        }
    }
    if (source->pRuntimeUnindexedTangentBuffer) {
        if (source->pRuntimeUnindexedTangentBuffer == source->pTangentBuffer) {
            pRuntimeUnindexedTangentBuffer = pTangentBuffer;
            if (pRuntimeUnindexedTangentBuffer) pRuntimeUnindexedTangentBuffer->AddRef();
        } else {
            pRuntimeUnindexedTangentBuffer = CloneVB(source->pRuntimeUnindexedTangentBuffer);
        }
    }
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
