// The native string pool: one bump allocator for the whole process, whose block carries its size
// in a 4-byte header ahead of the pool bytes.
#include "EngineCore/KVEX/KVEXAIVariable.h"

#include <cstring>

#include "EngineCore/LowLevel/Core/Memory/Memory.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace KVEX {

using Velmora::EngineCore::Log;
using Velmora::EngineCore::Memory;
using Velmora::EngineCore::u32;

namespace {
constexpr u32 kHeaderSize = 4;
// The last size the pool could not grow to, warned about once.
u32 iRefusedPoolSize = 0;
const char* const kKVEXAIVariableSourcePath = "EngineCore/KVEX/KVEXAIVariable";

// Whether n more bytes fit; logs the overflow when they do not.
bool HasRoom(u32 n, u32 size, u32 cursor) {
    if (n <= size - cursor) return true;
    Log::ErrorF(Log::kCategoryDebug,
                "KVEX::AIVariable::StringPool overflow: %d bytes requested, only %d on %d available",
                static_cast<int>(n), static_cast<int>(size - cursor), static_cast<int>(size));
    return false;
}
}  // namespace

char* AIVariable::pStringPool = nullptr;
u32 AIVariable::iStringPoolSize = 0;
u32 AIVariable::iStringPoolCursor = 0;

void AIVariable::FreeStringPool() {
    if (pStringPool) Memory::OptimizedFree(pStringPool - kHeaderSize, iStringPoolSize + kHeaderSize);
    pStringPool = nullptr;
    iStringPoolSize = 0;
    iStringPoolCursor = 0;
}

bool AIVariable::GrowStringPool(u32 size) {
    // The new block first: when it cannot be had the pool keeps the one it has.
    char* block = size <= kMaxStringPoolSize
                      ? static_cast<char*>(Memory::OptimizedMalloc(size + kHeaderSize, Memory::kCategoryStrings,
                                                                   kKVEXAIVariableSourcePath, __LINE__))
                      : nullptr;
    if (!block) {
        // Once per size, not at every handler call that asks again.
        if (size != iRefusedPoolSize)
            Log::WarningF(Log::kCategoryDebug, "KVEX::AIVariable::StringPool: %u bytes cannot be had, %u kept", size,
                          iStringPoolSize);
        iRefusedPoolSize = size;
        return false;
    }
    FreeStringPool();
    std::memcpy(block, &size, kHeaderSize);
    pStringPool = block + kHeaderSize;
    iStringPoolSize = size;
    return true;
}

char* AIVariable::GetStringPoolBuffer(u32 size) {
    if (!HasRoom(size, iStringPoolSize, iStringPoolCursor) || !pStringPool) return nullptr;
    char* buffer = pStringPool + iStringPoolCursor;
    iStringPoolCursor += size;
    return buffer;
}

char* AIVariable::GetStringPoolBufferAndCopy(const char* text) {
    if (!text) return nullptr;
    const size_t length = std::strlen(text);
    // A text past the 32-bit range cannot fit any pool.
    const u32 n = length < 0xFFFFFFFFu ? static_cast<u32>(length + 1) : 0xFFFFFFFFu;
    char* copy = GetStringPoolBuffer(n);
    if (copy) std::memcpy(copy, text, n);
    return copy;
}

char* AIVariable::GetStringPoolBufferAndCopy(u32 size, const char* bytes) {
    if (!bytes || size == 0) return nullptr;
    char* copy = GetStringPoolBuffer(size);
    if (!copy) return nullptr;
    std::memcpy(copy, bytes, size - 1);
    copy[size - 1] = '\0';
    return copy;
}

}  // namespace KVEX
