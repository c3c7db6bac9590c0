// What vertex and index buffers do alike with their two copies: the zero-filled system block,
// the byte range of a lock, and the device calls that create, refresh and destroy the GPU copy.
#pragma once

#include "EngineCore/LowLevel/Core/Types.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceResources.h"

namespace Velmora {
namespace EngineCore {

class GFXBufferData {
public:
    // Which of the device's buffer calls a GPU copy goes through.
    enum Kind : u8 { kVertices = 0, kIndices = 1 };

    // size zero-filled bytes (category Meshes) starting with the first bytes of old, when given;
    // null when size is 0, does not fit in 32 bits or memory runs out.
    static u8* Alloc(u64 size, const u8* old, u32 oldSize, const char* sourcePath, u32 line);
    static void Free(u8*& data, u32 size);

    // The start of a lock of count elements (0: up to the last) from first, with its byte offset
    // and size; null when the range is empty or does not lie within the elements.
    static u8* LockRange(u8* data, u32 elementCount, u32 elementSize, u32 first, u32 count, u32& offset, u32& size);

    // Creates the GPU copy of elementCount elements and counts its bytes in the device statistics;
    // false, with no copy, for usage 2 (system memory only), without data or a device, when a copy
    // exists already or when the device refuses. vertexFormat is for vertex buffers.
    static bool CreateDeviceCopy(Kind kind, GFXHardwareHandle& handle, u8 usage, u32 elementSize, u32 elementCount,
                                 u32 vertexFormat, const u8* data);
    // Destroys the GPU copy of size bytes, when there is one.
    static void DestroyDeviceCopy(Kind kind, GFXHardwareHandle& handle, u32 size);
    // Sends the locked range to the GPU copy; false without one.
    static bool UpdateDeviceCopy(Kind kind, GFXHardwareHandle handle, u32 offset, u32 size, const u8* pointer,
                                 u8 option);
    // The end of a write lock: the range goes to the GPU copy, or, without one, through the memory
    // layer's data-cache synchronisation.
    static void EndWriteLock(Kind kind, GFXHardwareHandle handle, u32 offset, u32 size, u8* pointer, u8 option);
};

}  // namespace EngineCore
}  // namespace Velmora
