// Draw-call batching: the shared vertex and index buffers of the open batch, the append of one
// subset transformed to world space on the processor, and the shape passes' step that decides
// which queue entries go into the batch and when it is drawn.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "EngineCore/HighLevel/Graphics/Meshes/GFXMesh.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshInstance.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshSubset.h"
#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXIndexBuffer.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

namespace Velmora {
namespace EngineCore {

namespace {
typedef GFXVertexBuffer VB;
typedef GFXIndexBuffer IB;

const float kBatchEpsilon = 1e-6f;
const float kNormalEpsilon = 1e-10f;
const u32 kIndexStartCount = 1024;
const u32 kVertexStartCount = 512;
// A buffer that must grow takes at least this many more vertices or indices.
const u32 kGrowthFloor = 32768;
// The batch stops taking pieces while fewer than this many more of the limits' size fit under the
// 16-bit index range.
const u32 kPiecesAhead = 8;
const u32 kLastShortIndex = 32767;
// Rebased indices are stored in 16 bits.
const u32 kShortIndexRange = 65536;
// The colour of a coloured batch vertex whose piece has no colour at all.
const u32 kWhite = 0xFFFFFFFFu;

// Slots of the shared vertex buffers: plain and coloured, first layout then interleaved order.
u32 BatchSlot(bool coloured, bool interleaved) { return (interleaved ? 2u : 0u) + (coloured ? 1u : 0u); }

// The shared buffer slot for a source format and whether a colour buffer comes with it; false for
// a format that is never batched.
bool SlotForFormat(u8 format, bool colourBuffer, u32& slot) {
    switch (format) {
        case VB::kFormatPositionNormalTex:
            slot = BatchSlot(colourBuffer, false);
            return true;
        case VB::kFormatPositionNormalColorTex:
            slot = BatchSlot(true, false);
            return true;
        case VB::kFormatTexNormalPosition:
            slot = BatchSlot(colourBuffer, true);
            return true;
        case VB::kFormatTexColorNormalPosition:
            slot = BatchSlot(true, true);
            return true;
        default:
            return false;
    }
}

// Grows a shared buffer to hold needed, doubling at least and by the growth floor; its used count
// stays.
template <typename Buffer>
bool GrowFor(Buffer& buffer, u32 capacity, u32 used, u32 needed) {
    if (needed <= capacity) return true;
    u32 size = capacity * 2 > kGrowthFloor ? capacity * 2 : kGrowthFloor;
    if (size < needed) size = needed;
    if (!buffer.Resize(size)) return false;
    buffer.SetDrawCount(used);
    return true;
}

// How the model matrix places a piece: a translation alone, or the full affine map.
struct BatchTransform {
    bool bTranslationOnly;
    bool bRenormalise;
    Vector3 vTranslation;
    const float* m;
};

// False for a mirroring transform.
bool ReadTransform(const Matrix44& model, BatchTransform& out) {
    const float* m = model.m;
    out.m = m;
    out.bRenormalise = false;
    out.bTranslationOnly = m[0] == 1.0f && m[1] == 0.0f && m[2] == 0.0f && m[4] == 0.0f && m[5] == 1.0f &&
                           m[6] == 0.0f && m[8] == 0.0f && m[9] == 0.0f && m[10] == 1.0f;
    if (out.bTranslationOnly) {
        const float w = m[15];
        out.vTranslation =
            std::fabs(w) < kBatchEpsilon ? Vector3(0.0f, 0.0f, 0.0f) : Vector3(m[12] / w, m[13] / w, m[14] / w);
        return true;
    }
    const float det =
        m[0] * (m[5] * m[10] - m[9] * m[6]) - m[4] * (m[1] * m[10] - m[9] * m[2]) + m[8] * (m[1] * m[6] - m[5] * m[2]);
    if (det < 0.0f) return false;
    out.bRenormalise = std::fabs(det - 1.0f) >= kBatchEpsilon;
    return true;
}

// Where one vertex's components lie in a locked buffer (-1: absent).
struct VertexLayout {
    const u8* pBase;
    u32 iStride;
    s8 iPosition, iNormal, iTexCoord, iColor;
};

VertexLayout LayoutOf(const VB& buffer) {
    return {buffer.GetLockPointer(),          buffer.GetStride(),
            buffer.GetOffset(VB::kPosition),  buffer.GetOffset(VB::kNormal),
            buffer.GetOffset(VB::kTexCoord0), buffer.GetOffset(VB::kColor)};
}

Vector3 ReadVector3(const u8* at) {
    float v[3];
    std::memcpy(v, at, sizeof(v));
    return Vector3(v[0], v[1], v[2]);
}

void WriteVector3(u8* at, const Vector3& v) {
    const float out[3] = {v.x, v.y, v.z};
    std::memcpy(at, out, sizeof(out));
}

// Writes count vertices into the locked batch range, vertex k from source vertex k, or from the
// source vertex that locked index k names when de-indexing.
void WriteBatchVertices(const VertexLayout& to, const VertexLayout& from, const VertexLayout* colours, u32 count,
                        const IB* deIndex, const BatchTransform& transform, bool coordinateTransform,
                        const Vector2& offset, const Vector2& scale) {
    const float* m = transform.m;
    u8* target = const_cast<u8*>(to.pBase);
    for (u32 k = 0; k < count; ++k, target += to.iStride) {
        const u32 s = deIndex ? deIndex->GetLockedIndex(k) : k;
        const u8* source = from.pBase + u64(s) * from.iStride;
        Vector3 p = ReadVector3(source + from.iPosition);
        Vector3 n = from.iNormal >= 0 ? ReadVector3(source + from.iNormal) : Vector3(0.0f, 0.0f, 0.0f);
        if (transform.bTranslationOnly) {
            p = p + transform.vTranslation;
        } else {
            p = Vector3(m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                        m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]);
            n = Vector3(m[0] * n.x + m[4] * n.y + m[8] * n.z, m[1] * n.x + m[5] * n.y + m[9] * n.z,
                        m[2] * n.x + m[6] * n.y + m[10] * n.z);
            if (transform.bRenormalise) {
                const float length2 = n.x * n.x + n.y * n.y + n.z * n.z;
                n = length2 <= kNormalEpsilon ? Vector3(0.0f, 0.0f, 0.0f) : n * (1.0f / std::sqrt(length2));
            }
        }
        WriteVector3(target + to.iPosition, p);
        WriteVector3(target + to.iNormal, n);
        float uv[2] = {0.0f, 0.0f};
        if (from.iTexCoord >= 0) std::memcpy(uv, source + from.iTexCoord, sizeof(uv));
        if (coordinateTransform) {
            uv[0] = uv[0] * scale.x + offset.x;
            uv[1] = uv[1] * scale.y + offset.y;
        }
        std::memcpy(target + to.iTexCoord, uv, sizeof(uv));
        if (to.iColor < 0) continue;
        if (colours)
            std::memcpy(target + to.iColor, colours->pBase + u64(s) * colours->iStride + colours->iColor, 4);
        else
            std::memcpy(target + to.iColor, &kWhite, 4);
    }
}

// The locks a piece holds while it is appended, all released when it goes.
struct PieceLocks {
    VB* pVertices = nullptr;
    VB* pColours = nullptr;
    IB* pIndices = nullptr;
    ~PieceLocks() {
        if (pColours) pColours->Unlock();
        if (pVertices) pVertices->Unlock();
        if (pIndices) pIndices->Unlock(false);
    }
};

const GFXMeshSubset* SubsetOf(const RenderInfo& entry) {
    const GFXMesh* mesh = entry.pMeshInstance ? entry.pMeshInstance->GetMesh() : nullptr;
    return mesh && entry.iSubset < mesh->GetSubsetCount() ? mesh->GetSubsetAt(entry.iSubset) : nullptr;
}

bool DiffersFrom(const Vector2& v, float x, float y) {
    return std::fabs(v.x - x) >= kBatchEpsilon || std::fabs(v.y - y) >= kBatchEpsilon;
}
}  // namespace

bool Renderer::CreateBatchingBuffers() {
    if (!pBatchIB) {
        if (GFXIndexBuffer::Create(2, IB::kUsageDynamic, 0, kIndexStartCount, &pBatchIB)) {
            pBatchIB->SetDrawCount(0);
        } else if (pBatchIB) {
            pBatchIB->Release();
            pBatchIB = nullptr;
        }
    }
    const bool interleaved = pDevice && pDevice->oCaps.bInterleavedRuntimeVertexBuffers;
    const VB::VertexFormat formats[2] = {
        interleaved ? VB::kFormatTexNormalPosition : VB::kFormatPositionNormalTex,
        interleaved ? VB::kFormatTexColorNormalPosition : VB::kFormatPositionNormalColorTex};
    for (u32 coloured = 0; coloured < 2; ++coloured) {
        GFXVertexBuffer*& buffer = aBatchVBs[BatchSlot(coloured != 0, interleaved)];
        if (buffer) continue;
        if (GFXVertexBuffer::Create(formats[coloured], VB::kUsageDynamic, 0, kVertexStartCount, &buffer)) {
            buffer->SetDrawCount(0);
        } else if (buffer) {
            buffer->Release();
            buffer = nullptr;
        }
    }
    return true;
}

bool Renderer::DestroyBatchingBuffers() {
    if (pBatchIB) pBatchIB->Release();
    pBatchIB = nullptr;
    for (GFXVertexBuffer*& buffer : aBatchVBs) {
        if (buffer) buffer->Release();
        buffer = nullptr;
    }
    pCurrentBatchVB = nullptr;
    pCurrentBatchIB = nullptr;
    bBatchOpen = false;
    return true;
}

void Renderer::ClearCurrentBatch() {
    if (pCurrentBatchIB) pCurrentBatchIB->SetDrawCount(0);
    pCurrentBatchIB = nullptr;
    if (pCurrentBatchVB) pCurrentBatchVB->SetDrawCount(0);
    pCurrentBatchVB = nullptr;
}

bool Renderer::AddToCurrentBatch(GFXVertexBuffer* vertices, GFXIndexBuffer* indices, GFXVertexBuffer* colours,
                                 const Vector2& offset, const Vector2& scale) {
    return AppendToCurrentBatch(vertices, indices, colours, offset, scale) == kBatchAppendedOpen;
}

Renderer::BatchAppend Renderer::AppendToCurrentBatch(GFXVertexBuffer* vertices, GFXIndexBuffer* indices,
                                                     GFXVertexBuffer* colours, const Vector2& offset,
                                                     const Vector2& scale) {
    if (!vertices || !pDevice) return kBatchRefused;
    BatchTransform transform;
    if (!ReadTransform(pDevice->oInput.mModel, transform)) return kBatchRefused;

    u32 slot = 0;
    if (!SlotForFormat(vertices->GetVertexFormat(), colours != nullptr, slot) || !aBatchVBs[slot]) return kBatchRefused;
    // A piece of another layout than the open batch's is not mixed in.
    if (pCurrentBatchVB && pCurrentBatchVB != aBatchVBs[slot]) return kBatchRefused;
    GFXVertexBuffer& batch = *aBatchVBs[slot];
    GFXIndexBuffer* batchIndices = pCurrentBatchVB ? pCurrentBatchIB : (indices ? pBatchIB : nullptr);

    const u32 sourceCount = std::min(vertices->GetDrawCount(), vertices->GetVertexCount());
    const u32 indexCount = indices ? std::min(indices->GetDrawCount(), indices->GetIndexCount()) : 0;
    const bool deIndex = indices && !batchIndices;
    const bool coordinateTransform = DiffersFrom(offset, 0.0f, 0.0f) || DiffersFrom(scale, 1.0f, 1.0f);
    const u32 v = deIndex ? indexCount : sourceCount;
    const u32 i = (indices && batchIndices) ? indexCount : sourceCount;
    const u32 usedVertices = pCurrentBatchVB ? batch.GetDrawCount() : 0;
    const u32 usedIndices = batchIndices && pCurrentBatchVB ? batchIndices->GetDrawCount() : 0;
    // Rebased indices must fit in the batch's 16 bits.
    if (batchIndices && usedVertices + v > kShortIndexRange) return kBatchRefused;

    PieceLocks locks;
    if (sourceCount == 0 || !vertices->Lock(VB::kLockRead, 0, 0, VB::kLockOptionNone)) return kBatchRefused;
    locks.pVertices = vertices;
    const VertexLayout from = LayoutOf(*vertices);
    if (from.iPosition < 0) return kBatchRefused;
    if (indexCount && indices) {
        if (!indices->Lock(IB::kLockRead, 0, indexCount, IB::kLockOptionNone)) return kBatchRefused;
        locks.pIndices = indices;
        // An index past the source's vertices would read outside them.
        for (u32 k = 0; k < indexCount; ++k)
            if (indices->GetLockedIndex(k) >= sourceCount) return kBatchRefused;
    }
    // The colour of each vertex: from the colour buffer (locked once when it is the vertex buffer
    // itself), else the vertex's own colour.
    VertexLayout colourLayout = from;
    if (colours && colours != vertices) {
        if (colours->GetVertexCount() < sourceCount || !colours->HasComponent(VB::kColor) ||
            !colours->Lock(VB::kLockRead, 0, 0, VB::kLockOptionNone))
            return kBatchRefused;
        locks.pColours = colours;
        colourLayout = LayoutOf(*colours);
    }
    const VertexLayout* colourSource = colourLayout.iColor >= 0 ? &colourLayout : nullptr;

    if (batchIndices && !GrowFor(*batchIndices, batchIndices->GetIndexCount(), usedIndices, usedIndices + i))
        return kBatchRefused;
    if (!GrowFor(batch, batch.GetVertexCount(), usedVertices, usedVertices + v)) return kBatchRefused;
    const bool writeIndices = batchIndices && i;
    if (writeIndices && !batchIndices->Lock(IB::kLockWrite, usedIndices, i, IB::kLockOptionNone)) return kBatchRefused;
    if (v && !batch.Lock(VB::kLockWrite, usedVertices, v, VB::kLockOptionNoOverwrite)) {
        if (writeIndices) batchIndices->Unlock(false);
        return kBatchRefused;
    }

    if (!pCurrentBatchVB) {
        pCurrentBatchVB = &batch;
        pCurrentBatchIB = batchIndices;
    }
    if (writeIndices) {
        for (u32 k = 0; k < i; ++k)
            batchIndices->SetLockedIndex(k, usedVertices + (indices ? indices->GetLockedIndex(k) : k));
        batchIndices->Unlock(false);
        batchIndices->SetDrawCount(usedIndices + i);
        batchIndices->SetIndexRange(0, usedVertices + v - 1);
    }
    if (v) {
        WriteBatchVertices(LayoutOf(batch), from, colourSource, v, deIndex ? indices : nullptr, transform,
                           coordinateTransform, offset, scale);
        batch.Unlock();
    }
    batch.SetDrawCount(usedVertices + v);

    const u32 nowIndices = pCurrentBatchIB ? pCurrentBatchIB->GetDrawCount() : 0;
    const bool room = batch.GetDrawCount() + kPiecesAhead * iBatchVertexLimit <= kLastShortIndex &&
                      nowIndices + kPiecesAhead * iBatchIndexLimit < kLastShortIndex + 1;
    return room ? kBatchAppendedOpen : kBatchAppendedFull;
}

void Renderer::BindCurrentBatch(bool coloured) {
    GFXDevice& device = *pDevice;
    Matrix44 identity;
    identity.CreateIdentity();
    device.SetModelMatrix(&identity, &identity);
    device.SetCurrentVertexBuffer(pCurrentBatchVB);
    device.SetCurrentIndexBuffer(pCurrentBatchIB);
    device.SetCurrentColorBuffer(coloured ? pCurrentBatchVB : nullptr);
    device.ResetMaterialOverrides();
}

Renderer::ShapeBatchStep Renderer::BatchShapeEntry(const Array<RenderInfo>& queue, u32 index, bool transparent) {
    GFXDevice& device = *pDevice;
    const RenderInfo& entry = queue[index];
    const RenderInfo* next = index + 1 < queue.GetCount() ? &queue[index + 1] : nullptr;
    const bool chainable = next && !device.oDraw.bProjectorsEnabled && AreChainable(entry, *next, transparent);
    if (!chainable && !bBatchOpen) return kShapeBatchDrawEntry;

    // The base map's texture-coordinate overrides are baked into the batch.
    Vector2 offset(0.0f, 0.0f), scale(1.0f, 1.0f);
    const GFXMeshInstance* instance = entry.pMeshInstance;
    if (instance->GetFlags() & GFXMeshInstance::kFlagHasOverrides) {
        if (const GFXMeshInstance::OverriddenParams* params = instance->GetOverriddenParams(entry.iSubset)) {
            if (params->iFlags & GFXMeshInstance::kOverrideBaseMapUVOffset) offset = params->vBaseMapUVOffset;
            if (params->iFlags & GFXMeshInstance::kOverrideBaseMapUVScale) scale = params->vBaseMapUVScale;
        }
    }
    GFXVertexBuffer* colours = device.oDraw.pColorBuffer;
    const BatchAppend appended =
        AppendToCurrentBatch(device.oDraw.pVertexBuffer, device.oDraw.pIndexBuffer, colours, offset, scale);
    if (chainable && appended == kBatchAppendedOpen) {
        bBatchOpen = true;
        return kShapeBatchKept;
    }
    bBatchOpen = false;
    // A refused entry is drawn on its own after what the batch holds.
    if (appended == kBatchRefused && !pCurrentBatchVB) return kShapeBatchDrawEntry;
    BindCurrentBatch(colours != nullptr);
    return appended == kBatchRefused ? kShapeBatchDrawBoth : kShapeBatchDrawBatch;
}

bool Renderer::AreChainable(const RenderInfo& a, const RenderInfo& b, bool sameOpacity) {
    const u8 colourFlag = RenderInfo::kFlagHasColorVB;
    if (!(a.iFlags & RenderInfo::kFlagBatchable) || !(b.iFlags & RenderInfo::kFlagBatchable)) return false;
    if (a.pMaterial != b.pMaterial || a.iVertexFormat != b.iVertexFormat ||
        (a.iFlags & colourFlag) != (b.iFlags & colourFlag))
        return false;
    if (!a.pMeshInstance || !b.pMeshInstance) return false;
    // The dynamic occluders must be in the depth buffer before the occlusion queries that follow
    // them: they never share a batch with what is drawn after them.
    if ((a.iKey >= RenderInfo::kDynamicOccluderKey) != (b.iKey >= RenderInfo::kDynamicOccluderKey)) return false;
    if (sameOpacity &&
        std::fabs(a.pMeshInstance->GetOpacity() / 255.0f - b.pMeshInstance->GetOpacity() / 255.0f) >= kBatchEpsilon)
        return false;
    // Lists join into one list; strips would be joined by a stray line.
    const GFXMeshSubset* first = SubsetOf(a);
    const GFXMeshSubset* second = SubsetOf(b);
    return first && second && first->GetPrimitiveType() == second->GetPrimitiveType() &&
           first->GetPrimitiveType() != GFXMeshSubset::kPrimitiveLineStrip;
}

}  // namespace EngineCore
}  // namespace Velmora
