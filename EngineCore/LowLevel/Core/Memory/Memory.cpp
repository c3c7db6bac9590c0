// Allocation front: heap counters, device counters and counted blocks.
#include "EngineCore/LowLevel/Core/Memory/Memory.h"

#include <atomic>
#include <cstdlib>

#include "EngineCore/LowLevel/Core/Memory/AllocCounters.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Statistics only: relaxed atomics keep them exact when workers allocate too (the heap block
// counters are per thread, see AllocCounters).
std::atomic<u32> gDeviceAllocCount{0};
// Unsigned arithmetic wraps, so the byte total is modulo 2^32.
std::atomic<u32> gDeviceAllocSize{0};
std::atomic<Memory::FailureHook> gFailureHook{nullptr};

// The order must follow the category numbers, starting at 1: kCategoryAI is 11 and its name sits
// at index 10.
const char* const kCategoryNames[Memory::kCategoryCount] = {
    "Debug0", "Debug1", "Debug2",   "Debug3",     "Debug4",    "Debug5",   "Debug6",  "Debug7",  "Debug8",
    "Debug9", "AI",     "Animations", "Dynamics", "Meshes",    "Messages", "Navigation", "Network", "Objects",
    "Resources", "Sectoring", "Shaders", "Sounds", "Strings", "Terrain", "Textures", "Particles", "Trails",
    "HUD",    "Ocean",  "Movies",   "Video",      "Cache",     "XML",      "Misc",    "Buffers"};
}  // namespace

const char* Memory::GetCategoryName(u32 number) {
    // Category 0 has no name, and rejecting it keeps number - 1 from wrapping.
    if (number == 0 || number > kCategoryCount) return nullptr;
    return kCategoryNames[number - 1];
}

void* Memory::OptimizedMalloc(u32 size, u8, const char*, u32) {
    // The pointer is loaded once, so the test and the call use the same hook even if another
    // thread changes it between them.
    FailureHook hook = gFailureHook.load(std::memory_order_relaxed);
    if (hook && hook(size)) return nullptr;
    // malloc(0) may return null, which would look like a failure, so one byte is requested. The
    // counters still record the size as 0.
    void* block = std::malloc(size ? size : 1);
    if (!block) return nullptr;
    AllocCounters::Add(size);
    return block;
}

void Memory::OptimizedFree(void* block, u32 size) {
    if (!block) return;
    // The size comes from the caller and must equal the one counted at allocation, or the byte
    // total drifts.
    AllocCounters::Remove(size);
    std::free(block);
}

void* Memory::OptimizedRealloc(void* block, u32 oldSize, u32 newSize, u8 category, const char* file, u32 line) {
    // A null block has no earlier count to remove, so this is a plain allocation.
    if (!block) return OptimizedMalloc(newSize, category, file, line);
    FailureHook hook = gFailureHook.load(std::memory_order_relaxed);
    if (hook && hook(newSize)) return nullptr;
    void* moved = std::realloc(block, newSize ? newSize : 1);
    if (!moved) return nullptr;
    // The counters change only after the move succeeds. The pair leaves the block count as it was
    // and shifts the byte total by newSize - oldSize.
    AllocCounters::Remove(oldSize);
    AllocCounters::Add(newSize);
    return moved;
}

void* Memory::AllocBackingBlock(u32 size, u32 alignment) {
    FailureHook hook = gFailureHook.load(std::memory_order_relaxed);
    if (hook && hook(size)) return nullptr;
    // Memory from aligned_alloc is released with plain free, which is what FreeBackingBlock does.
    return std::aligned_alloc(alignment, size);
}

void Memory::FreeBackingBlock(void* block) { std::free(block); }

// No memory is obtained here; each successful call needs an UncountItem with the same size later.
bool Memory::CountItem(u32 size, u8) {
    FailureHook hook = gFailureHook.load(std::memory_order_relaxed);
    if (hook && hook(size)) return false;
    AllocCounters::Add(size);
    return true;
}

void Memory::UncountItem(u32 size) {
    AllocCounters::Remove(size);
}

u32 Memory::GetAllocCount() { return AllocCounters::GetCount(); }
u32 Memory::GetAllocSize(bool) { return AllocCounters::GetSize(); }

// The category is ignored; devices have one count and one byte total, and removal must pass the
// same byte figure.
void Memory::AddDeviceAlloc(u8, u32 bytes) {
    gDeviceAllocCount.fetch_add(1, std::memory_order_relaxed);
    gDeviceAllocSize.fetch_add(bytes, std::memory_order_relaxed);
}

void Memory::RemoveDeviceAlloc(u8, u32 bytes) {
    gDeviceAllocCount.fetch_sub(1, std::memory_order_relaxed);
    gDeviceAllocSize.fetch_sub(bytes, std::memory_order_relaxed);
}

u32 Memory::GetDeviceAllocCount() { return gDeviceAllocCount.load(std::memory_order_relaxed); }
u32 Memory::GetDeviceAllocSize() { return gDeviceAllocSize.load(std::memory_order_relaxed); }

void Memory::RegisterCategory(u8, const char*) {}
void Memory::DumpMemoryLeaks() {}
void Memory::SynchronizeDataCacheRange(const void*, u32) {}

void Memory::SetFailureHook(FailureHook hook) { gFailureHook.store(hook, std::memory_order_relaxed); }

u32 Memory::CountedBlockSize(u32 count, size_t elementSize) {
    // The size is computed in 64 bits and then capped, so a large count cannot wrap to a small
    // size.
    const u64 size = static_cast<u64>(count) * elementSize + kCountedBlockHeader;
    return size > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<u32>(size);
}

void* Memory::AllocCountedBlock(u32 count, size_t elementSize, u8 category, const char* file, u32 line) {
    const u64 size = static_cast<u64>(count) * elementSize + kCountedBlockHeader;
    // 0xFFFFFFFF itself is refused too, because CountedBlockSize returns it for sizes that are too
    // large.
    if (size >= 0xFFFFFFFFull) return nullptr;
    u8* block = static_cast<u8*>(OptimizedMalloc(static_cast<u32>(size), category, file, line));
    if (!block) return nullptr;
    void* elements = block + kCountedBlockHeader;
    // Ten 8-byte elements take 96 bytes: element 0 is at offset 16 and the count occupies offsets
    // 12..15.
    CountWord(elements) = count;
    return elements;
}

void* Memory::ReallocCountedBlock(void* elements, u32 newCount, size_t elementSize, u8 category,
                                  const char* file, u32 line) {
    if (!elements) return AllocCountedBlock(newCount, elementSize, category, file, line);
    const u64 size = static_cast<u64>(newCount) * elementSize + kCountedBlockHeader;
    if (size >= 0xFFFFFFFFull) return nullptr;
    u8* block = static_cast<u8*>(elements) - kCountedBlockHeader;
    // The old count must be read before the move, which may release the old block. elementSize has
    // to match the one used at allocation.
    const u32 oldSize = CountedBlockSize(CountWord(elements), elementSize);
    u8* moved = static_cast<u8*>(OptimizedRealloc(block, oldSize, static_cast<u32>(size), category, file, line));
    if (!moved) return nullptr;
    void* movedElements = moved + kCountedBlockHeader;
    // The move carried the old count along with the header, so it is replaced here. Added elements
    // are left uninitialized.
    CountWord(movedElements) = newCount;
    return movedElements;
}

void Memory::FreeCountedBlock(void* elements, size_t elementSize) {
    if (!elements) return;
    // The size is rebuilt from the count word, so overwriting that word or passing another
    // elementSize would upset the byte total.
    const u32 size = CountedBlockSize(CountWord(elements), elementSize);
    // The heap knows the block by its header address, so the pointer steps back 16 bytes before
    // release.
    OptimizedFree(static_cast<u8*>(elements) - kCountedBlockHeader, size);
}

}  // namespace EngineCore
}  // namespace Velmora
