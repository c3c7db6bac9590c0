// The system copy of a vertex or index buffer when its element count changes: a new zeroed block
// that keeps the old elements, made before the old block goes so that a failure changes nothing.
#pragma once

#include <cstring>

#include "EngineCore/LowLevel/Core/Memory/Memory.h"

namespace Velmora {
namespace EngineCore {

// A block of size bytes (category Meshes) holding the first bytes of old; null when size does not
// fit in 32 bits or memory runs out.
inline u8* GFXResizedBufferData(const u8* old, u32 oldSize, u64 size, const char* sourcePath, u32 line) {
    if (size == 0 || size > 0xFFFFFFFFu) return nullptr;
    u8* data = static_cast<u8*>(Memory::OptimizedMalloc(u32(size), Memory::kCategoryMeshes, sourcePath, line));
    if (!data) return nullptr;
    std::memset(data, 0, size_t(size));
    if (old && oldSize) std::memcpy(data, old, oldSize < size ? oldSize : size_t(size));
    return data;
}

}  // namespace EngineCore
}  // namespace Velmora
