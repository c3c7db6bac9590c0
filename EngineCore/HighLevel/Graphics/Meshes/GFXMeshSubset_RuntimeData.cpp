// Mesh subset: the runtime unindexed copies of its vertex and tangent buffers, one entry per
// index, which are drawn when per-vertex data elsewhere (lightmap coordinates of an instance)
// does not follow the subset's vertices. Never saved.
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshSubset.h"

#include <cstring>

#include "EngineCore/LowLevel/Graphics/Buffers/GFXIndexBuffer.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"

namespace Velmora {
namespace EngineCore {

namespace {

void ReleaseBuffer(GFXVertexBuffer*& buffer) {
    if (buffer) buffer->Release();
    buffer = nullptr;
}

// Shares source in copy (one more reference), releasing what copy held.
void Share(GFXVertexBuffer*& copy, GFXVertexBuffer* source) {
    if (copy == source) return;
    ReleaseBuffer(copy);
    copy = source;
    if (source) source->AddRef();
}

// Keeps copy when it is a buffer of its own of source's format holding count vertices; otherwise
// replaces it with a new one made like source. False when that cannot be made.
bool PrepareCopy(GFXVertexBuffer*& copy, GFXVertexBuffer* source, u32 count) {
    if (copy && copy != source && copy->GetVertexCount() == count && copy->GetVertexFormat() == source->GetVertexFormat() &&
        copy->GetVertexData())
        return true;
    ReleaseBuffer(copy);
    if (GFXVertexBuffer::Create(GFXVertexBuffer::VertexFormat(source->GetVertexFormat()),
                                GFXVertexBuffer::Usage(source->GetUsage()), source->GetHardwareHint(), count, &copy) &&
        copy->GetVertexData())
        return true;
    ReleaseBuffer(copy);
    return false;
}

// Vertex k of copy becomes vertex indices[k] of source; false when an index lies past the
// source's vertices or a buffer does not lock.
bool Fill(GFXVertexBuffer* copy, GFXVertexBuffer* source, const GFXIndexBuffer& indices) {
    const u32 count = indices.GetIndexCount();
    // A record may give its vertices a longer stride than the layout's: the copy, made with the
    // layout's, takes the components, which sit at the same offsets in both.
    const u32 sourceStride = source->GetStride();
    const u32 copyStride = copy->GetStride();
    const u32 bytes = sourceStride < copyStride ? sourceStride : copyStride;
    const u32 sourceCount = source->GetVertexData() ? source->GetVertexCount() : 0;
    bool filled = source->Lock(GFXVertexBuffer::kLockRead, 0, 0, GFXVertexBuffer::kLockOptionNone) &&
                  copy->Lock(GFXVertexBuffer::kLockWrite, 0, 0, GFXVertexBuffer::kLockOptionNone);
    for (u32 k = 0; filled && k < count; ++k) {
        const u32 index = indices.GetLockedIndex(k);
        filled = index < sourceCount;
        if (filled) {
            std::memcpy(copy->GetLockPointer() + size_t(k) * copyStride,
                        source->GetLockPointer() + size_t(index) * sourceStride, bytes);
        }
    }
    copy->Unlock();
    source->Unlock();
    return filled;
}

}  // namespace

bool GFXMeshSubset::BuildRuntimeUnindexedData() {
    if (!pIndexBuffer) {
        // Drawn as it is: the copies are the buffers themselves.
        Share(pRuntimeUnindexedBuffer, pVertexBuffer);
        Share(pRuntimeUnindexedTangentBuffer, pTangentBuffer);
        iFlags |= kFlagHasRuntimeUnindexedData;
        return true;
    }
    const u32 count = pIndexBuffer->GetIndexCount();
    bool built = pVertexBuffer && count > 0 && pIndexBuffer->GetIndexData() &&
                 PrepareCopy(pRuntimeUnindexedBuffer, pVertexBuffer, count);
    if (built && pTangentBuffer)
        built = PrepareCopy(pRuntimeUnindexedTangentBuffer, pTangentBuffer, count);
    else if (built)
        ReleaseBuffer(pRuntimeUnindexedTangentBuffer);
    if (built) {
        built = pIndexBuffer->Lock(GFXIndexBuffer::kLockRead, 0, 0, GFXIndexBuffer::kLockOptionNone) &&
                Fill(pRuntimeUnindexedBuffer, pVertexBuffer, *pIndexBuffer) &&
                (!pTangentBuffer || Fill(pRuntimeUnindexedTangentBuffer, pTangentBuffer, *pIndexBuffer));
        pIndexBuffer->Unlock();
    }
    if (built) {
        iFlags |= kFlagHasRuntimeUnindexedData;
        return true;
    }
    // No copy is kept half made.
    ReleaseBuffer(pRuntimeUnindexedBuffer);
    ReleaseBuffer(pRuntimeUnindexedTangentBuffer);
    iFlags &= ~u32(kFlagHasRuntimeUnindexedData);
    return false;
}

void GFXMeshSubset::InvalidateRuntimeUnindexedData() {
    if (iFlags & kFlagHasRuntimeUnindexedData) BuildRuntimeUnindexedData();
}

void GFXMeshSubset::RemoveRuntimeUnindexedData() {
    if ((iFlags & kFlagHasRuntimeUnindexedData) == 0) return;
    ReleaseBuffer(pRuntimeUnindexedBuffer);
    ReleaseBuffer(pRuntimeUnindexedTangentBuffer);
    iFlags &= ~u32(kFlagHasRuntimeUnindexedData);
}

}  // namespace EngineCore
}  // namespace Velmora
