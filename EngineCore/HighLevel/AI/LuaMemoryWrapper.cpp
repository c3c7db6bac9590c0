// The Lua allocator on the engine's allocation front.
#include "EngineCore/HighLevel/AI/LuaMemoryWrapper.h"

#include "EngineCore/LowLevel/Core/Memory/Memory.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Maps Lua's one allocator callback onto the engine's resize and free calls: a new size of zero
// frees, and other sizes resize or, for a null block, allocate.
const char* const kLuaMemoryWrapperSourcePath = "EngineCore/HighLevel/AI/LuaMemoryWrapper";
}  // namespace

void* LUAMemoryWrapper_realloc(void* block, u32 oldSize, u32 newSize) {
    // With a null block, Lua may pass a type code as oldSize, so it must not count as bytes to
    // keep.
    return Memory::OptimizedRealloc(block, block ? oldSize : 0, newSize, Memory::kCategoryAI,
                                    kLuaMemoryWrapperSourcePath, __LINE__);
}

void LUAMemoryWrapper_free(void* block, u32 size) { Memory::OptimizedFree(block, size); }

float LUAMemoryWrapper_GetMemoryPoolsLoad() { return 0.0f; }

void* LUAMemoryWrapper_Allocate(void*, void* block, size_t oldSize, size_t newSize) {
    if (newSize == 0) {
        if (block) LUAMemoryWrapper_free(block, static_cast<u32>(oldSize));
        return nullptr;
    }
    const bool shrinking = block && newSize <= oldSize;
    if (shrinking && newSize == oldSize) return block;
    void* moved = nullptr;
    // A larger size would be cut by the cast, 0x100000010 becoming 16; moved stays null instead,
    // which Lua takes as out of memory.
    if (newSize <= 0xFFFFFFFFu)
        moved = LUAMemoryWrapper_realloc(block, static_cast<u32>(oldSize), static_cast<u32>(newSize));
    return moved || !shrinking ? moved : block;
}

}  // namespace EngineCore
}  // namespace Velmora
