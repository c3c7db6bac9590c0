// Mesh subset: pruning its list of influencing joints down to those a weighted influence uses.
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshSubset.h"

#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"

namespace Velmora {
namespace EngineCore {

// Marks the joint slots that carry weight in some vertex, then removes the others from the list
// and renumbers the joint bytes in the vertices to match.
void GFXMeshSubset::RemoveUnusedInfluencingJoints() {
    if ((iFlags & kFlagSkinned) == 0 || !pVertexBuffer) return;
    if (!pVertexBuffer->HasComponent(GFXVertexBuffer::kSkinningWeights) ||
        !pVertexBuffer->HasComponent(GFXVertexBuffer::kSkinningJoints))
        return;
    const u32 vertexCount = GetStoredVertexCount();
    if (vertexCount == 0) return;
    if (!pVertexBuffer->Lock(GFXVertexBuffer::kLockReadWrite, 0, 0, GFXVertexBuffer::kLockOptionNone)) {
        pVertexBuffer->Unlock();
        return;
    }
    bool used[256] = {};
    for (u32 v = 0; v < vertexCount; ++v) {
        const u8* weights = pVertexBuffer->GetLockedComponent<u8>(GFXVertexBuffer::kSkinningWeights, v);
        const u8* joints = pVertexBuffer->GetLockedComponent<u8>(GFXVertexBuffer::kSkinningJoints, v);
        for (u32 k = 0; k < 4; ++k) {
            // A joint byte whose weight is zero does not keep its slot alive.
            if (weights[k] != 0) used[joints[k]] = true;
        }
    }
    // Joint slots are bytes: only the first (count modulo 256) entries are addressed.
    const u32 slotCount = aInfluencingJoints.GetCount() & 0xFFu;
    // Going downwards keeps the marks of the lower slots valid. With slots 0 and 2 used out of
    // three, removing slot 1 turns joint byte 2 into 1.
    for (u32 slot = slotCount; slot-- > 0;) {
        if (used[slot]) continue;
        for (u32 v = 0; v < vertexCount; ++v) {
            u8* joints = pVertexBuffer->GetLockedComponent<u8>(GFXVertexBuffer::kSkinningJoints, v);
            for (u32 k = 0; k < 4; ++k) {
                // Bytes equal to the slot belong to zero weights and move down too. The test
                // against 0 keeps a byte from wrapping to 255.
                if (joints[k] >= slot && joints[k] > 0) --joints[k];
            }
        }
        aInfluencingJoints.RemoveAt(slot);
    }
    pVertexBuffer->Unlock();
}

}  // namespace EngineCore
}  // namespace Velmora
