// Address-sanitizer builds only: before a draw reaches the GL driver, what it will read must be
// there: each enabled vertex array over the draw's vertices (client memory addressable, a buffer
// long enough) and the index list (inside its element buffer, or addressable). Otherwise the
// draw is reported like a sanitizer finding (what the array reads, whose memory it is, the stack)
// and the process aborts. The driver's reads are not instrumented: without this a bad array shows
// only when a read lands on unmapped memory, or as wrong pixels. Other builds check nothing.
#pragma once

#include "EngineCore/LowLevel/Core/Types.h"

#if defined(__SANITIZE_ADDRESS__)
#define VELMORA_GL_DRAW_READ_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMORA_GL_DRAW_READ_CHECK 1
#endif
#endif

namespace Velmora {
namespace EngineCore {

#ifdef VELMORA_GL_DRAW_READ_CHECK
// A draw of the vertices first to last (both included).
void GFXDeviceGL_CheckDrawReads(u32 firstVertex, u32 lastVertex);
// An indexed draw: its indices (an offset into the bound element buffer, or a client address
// without one) and the vertex range it gives the driver (maxIndex 0xFFFFFFFF: none). The arrays
// must hold every vertex indexed and every vertex of the range.
void GFXDeviceGL_CheckIndexedDrawReads(u32 indexCount, u32 indexType, const void* indices, u32 minIndex, u32 maxIndex);
#else
inline void GFXDeviceGL_CheckDrawReads(u32, u32) {}
inline void GFXDeviceGL_CheckIndexedDrawReads(u32, u32, const void*, u32, u32) {}
#endif

}  // namespace EngineCore
}  // namespace Velmora
