// Vertex component blocks from a plug-in's memory into a locked vertex buffer, and the locked range they check.
#include "EngineCore/HighLevel/AI/API/AIScriptAPIVertexBlock.h"

#include <cstring>

namespace Velmora {
namespace EngineCore {

namespace {
// count elements of Bytes bytes, a fixed size the compiler copies in registers.
template <u32 Bytes>
void CopyElements(u8* target, u64 vertexSize, const u8* source, u64 step, u64 count) {
    // Source and target advance by their own steps, so the source elements may be packed more
    // tightly or more loosely than the vertices. memcpy asks no alignment of either pointer.
    for (u64 k = 0; k < count; ++k, source += step, target += vertexSize) std::memcpy(target, source, Bytes);
}
}  // namespace

u8* AIScriptAPILockedVertices(const GFXVertexBuffer* buffer, GFXVertexBuffer::Component component, u32 first,
                              u32 count) {
    if (!buffer || !buffer->GetLockPointer() || buffer->GetStride() == 0 || count == 0) return nullptr;
    const u64 vertexSize = buffer->GetStride();
    // Summed in 64 bits: first 0xFFFFFFFF with count 2 would wrap to 1 in 32 bits and pass the
    // tests below.
    const u64 end = u64(first) + count;
    // The lock is held in bytes and turned into vertex numbers here. With 32-byte vertices, a lock
    // of 320 bytes at byte 64 gives lockFirst 2 and lockEnd 12, so vertices 2 to 11 are accepted.
    const u64 lockFirst = buffer->GetLockOffset() / vertexSize;
    const u64 lockEnd = (u64(buffer->GetLockOffset()) + buffer->GetLockSize()) / vertexSize;
    if (end > buffer->GetVertexCount() || first < lockFirst || end > lockEnd) return nullptr;
    // The vertex number handed over counts from the start of the lock, not of the buffer: vertex 5
    // under a lock that begins at vertex 2 is asked for as 3.
    return buffer->GetLockedComponent<u8>(component, static_cast<u32>(first - lockFirst));
}

bool AIScriptAPIWriteVertexBlock(GFXVertexBuffer* buffer, GFXVertexBuffer::Component component,
                                 const AIScriptAPIVertexBlock& block) {
    if (!buffer || !block.pSource || block.iElementBytes == 0) return false;
    const u64 vertexSize = buffer->GetStride();
    const s32 offset = buffer->GetOffset(component);
    // The element has to end inside its own vertex, or it would spill into the next one: 12 bytes
    // at offset 24 of a 32-byte vertex end at 36 and are refused.
    if (offset < 0 || offset + block.iElementBytes > vertexSize) return false;
    u8* target = AIScriptAPILockedVertices(buffer, component, block.iFirst, block.iCount);
    if (!target) return false;

    // A stride of 14 steps 12 bytes, and strides 1 to 3 step 0 just as 0 does.
    const u64 step = block.iStride & ~3u;
    const u8* source = static_cast<const u8*>(block.pSource);
    if (block.bReverseColor) {
        for (u64 k = 0; k < block.iCount; ++k, source += step, target += vertexSize) {
            u32 colour;
            std::memcpy(&colour, source, sizeof(colour));
            // Shifts give the same byte order on every machine: 0x11223344 is stored as 11 22 33
            // 44.
            target[0] = static_cast<u8>(colour >> 24);
            target[1] = static_cast<u8>(colour >> 16);
            target[2] = static_cast<u8>(colour >> 8);
            target[3] = static_cast<u8>(colour);
        }
    } else if (block.iElementBytes == 12) {
        // Sizes 12 and 8 take the fixed-size loop; other sizes go through the run-time memcpy
        // below, with the same stepping.
        CopyElements<12>(target, vertexSize, source, step, block.iCount);
    } else if (block.iElementBytes == 8) {
        CopyElements<8>(target, vertexSize, source, step, block.iCount);
    } else {
        for (u64 k = 0; k < block.iCount; ++k, source += step, target += vertexSize)
            std::memcpy(target, source, block.iElementBytes);
    }
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
