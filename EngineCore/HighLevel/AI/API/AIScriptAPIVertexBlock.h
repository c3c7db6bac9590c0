// Blocks of vertex components copied from a plug-in's memory into a locked vertex buffer in one
// call: the shared work of the native entries that write colours, positions, normals and texture
// coordinates of many vertices at once; and the locked address of a run of vertices, which the
// rows that read or write one vertex through a lock share with them.
#pragma once

#include "EngineCore/LowLevel/Core/Types.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"

namespace Velmora {
namespace EngineCore {

struct AIScriptAPIVertexBlock {
    // Vertex first + k of the buffer takes element k of the source, read at source + k x step
    // where step is stride with its two low bits cleared (0 repeats the first element). An element
    // is elementBytes bytes copied as they are, or, with bReverseColor, one native 32-bit colour
    // (red in the top byte) stored as the bytes red, green, blue, alpha.
    u32 iFirst = 0;
    u32 iCount = 0;
    u32 iStride = 0;
    const void* pSource = nullptr;
    u32 iElementBytes = 0;
    bool bReverseColor = false;
};

// The component of vertex first inside the buffer's current lock, when vertices first .. first +
// count - 1 all lie inside both the buffer and its locked range (whole vertices, counted in 64
// bits); null without the buffer, its lock, the component or a count, or for any vertex outside.
u8* AIScriptAPILockedVertices(const GFXVertexBuffer* buffer, GFXVertexBuffer::Component component, u32 first,
                              u32 count);

// Writes the block into the component; false, nothing written, without a source or a count,
// without the buffer, its lock or the component, or when the vertices are not all inside both the
// buffer and its locked range. The source itself cannot be checked.
bool AIScriptAPIWriteVertexBlock(GFXVertexBuffer* buffer, GFXVertexBuffer::Component component,
                                 const AIScriptAPIVertexBlock& block);

}  // namespace EngineCore
}  // namespace Velmora
