// GFXBufferData: the shared system-block, lock-range and GPU-copy steps of vertex and index
// buffers.
#include "EngineCore/LowLevel/Graphics/Buffers/GFXBufferData.h"

#include <cstring>

#include "EngineCore/LowLevel/Core/Memory/Memory.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXResourceContext.h"

namespace Velmora {
namespace EngineCore {

// Holds the steps that a buffer class combines into its own life cycle: a system block, a byte
// range for a lock, and the device calls that mirror that range on the GPU. The class keeps no
// state, so handles, pointers and sizes belong to the caller, which must release with the same
// byte size it allocated. A new GPU copy receives no contents on creation; they arrive later
// through UpdateDeviceCopy or EndWriteLock.
u8* GFXBufferData::Alloc(u64 size, const u8* old, u32 oldSize, const char* sourcePath, u32 line) {
    if (size == 0 || size > 0xFFFFFFFFu) return nullptr;
    u8* data = static_cast<u8*>(Memory::OptimizedMalloc(u32(size), Memory::kCategoryMeshes, sourcePath, line));
    if (!data) return nullptr;
    std::memset(data, 0, size_t(size));
    if (old && oldSize) std::memcpy(data, old, oldSize < size ? oldSize : size_t(size));
    return data;
}

void GFXBufferData::Free(u8*& data, u32 size) {
    if (data) Memory::OptimizedFree(data, size);
    data = nullptr;
}

// With 10 elements of 24 bytes, first 4 and count 0, the count becomes 6, the offset 96 and the
// size 144. The offset and size are written even when the result is null.
u8* GFXBufferData::LockRange(u8* data, u32 elementCount, u32 elementSize, u32 first, u32 count, u32& offset,
                             u32& size) {
    if (count == 0) count = first < elementCount ? elementCount - first : 0;
    offset = first * elementSize;
    size = count * elementSize;
    // The first comparison guards the subtraction in the second, which would otherwise wrap for a
    // first element past the end.
    const bool inside = first <= elementCount && count <= elementCount - first;
    return size != 0 && inside && data ? data + offset : nullptr;
}

bool GFXBufferData::CreateDeviceCopy(Kind kind, GFXHardwareHandle& handle, u8 usage, u32 elementSize,
                                     u32 elementCount, u32 vertexFormat, const u8* data) {
    GFXDevice* device = GFXResourceContext::GetDevice();
    // The data pointer is only tested for null, not sent. Refusing a handle that is already set
    // keeps an existing copy from being overwritten and lost.
    if (usage == 2 || !device || !data || handle) return false;
    const u32 size = elementCount * elementSize;
    const bool created =
        kind == kVertices
            ? device->CreateHardwareVertexBuffer(handle, elementSize, size, usage, elementCount, vertexFormat)
            : device->CreateHardwareIndexBuffer(handle, elementSize, size, usage, elementCount);
    if (!created) return false;
    Memory::AddDeviceAlloc(Memory::kCategoryMeshes, size);
    return true;
}

void GFXBufferData::DestroyDeviceCopy(Kind kind, GFXHardwareHandle& handle, u32 size) {
    if (!handle) return;
    if (GFXDevice* device = GFXResourceContext::GetDevice()) {
        if (kind == kVertices)
            device->DestroyHardwareVertexBuffer(handle);
        else
            device->DestroyHardwareIndexBuffer(handle);
    }
    // The handle is cleared and the bytes are taken off the statistics even when no device is
    // left, so size must equal what CreateDeviceCopy counted.
    handle = 0;
    Memory::RemoveDeviceAlloc(Memory::kCategoryMeshes, size);
}

bool GFXBufferData::UpdateDeviceCopy(Kind kind, GFXHardwareHandle handle, u32 offset, u32 size, const u8* pointer,
                                     u8 option) {
    GFXDevice* device = GFXResourceContext::GetDevice();
    if (!handle || !device || !pointer) return false;
    return kind == kVertices ? device->UpdateHardwareVertexBuffer(handle, offset, size, pointer, option)
                             : device->UpdateHardwareIndexBuffer(handle, offset, size, pointer, option);
}

void GFXBufferData::EndWriteLock(Kind kind, GFXHardwareHandle handle, u32 offset, u32 size, u8* pointer, u8 option) {
    if (handle)
        UpdateDeviceCopy(kind, handle, offset, size, pointer, option);
    else
        Memory::SynchronizeDataCacheRange(pointer, size);
}

}  // namespace EngineCore
}  // namespace Velmora
