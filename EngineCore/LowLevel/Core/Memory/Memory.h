// The engine's single allocation front: global block and device-memory counters, counted array
// blocks, and the typed allocation templates every container and object is built on.
#pragma once

#include <new>
#include <type_traits>

#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

class Memory {
public:
    // Memory categories: a label carried by every request (and by every container type).
    enum Category : u8 {
        kCategoryDefault = 0,
        kCategoryAI = 11,
        kCategoryAnimations = 12,
        kCategoryDynamics = 13,
        kCategoryMeshes = 14,
        kCategoryMessages = 15,
        kCategoryNavigation = 16,
        kCategoryNetwork = 17,
        kCategoryObjects = 18,
        kCategoryResources = 19,
        kCategorySectoring = 20,
        kCategoryShaders = 21,
        kCategorySounds = 22,
        kCategoryStrings = 23,
        kCategoryTerrain = 24,
        kCategoryTextures = 25,
        kCategoryParticles = 26,
        kCategoryTrails = 27,
        kCategoryHUD = 28,
        kCategoryOcean = 29,
        kCategoryMovies = 30,
        kCategoryVideo = 31,
        kCategoryCache = 32,
        kCategoryXML = 33,
        kCategoryMisc = 34,
        kCategoryBuffers = 35
    };
    static constexpr u32 kCategoryCount = 35;
    // Name of category 1..35 ("Debug0" .. "Buffers"), null for any other number.
    static const char* GetCategoryName(u32 number);

    static void* OptimizedMalloc(u32 size, u8 category, const char* file, u32 line);
    static void OptimizedFree(void* block, u32 size);
    // Moves a block to one of newSize bytes, keeping the first min(oldSize, newSize) bytes; on
    // failure returns null and the old block stays valid and counted.
    static void* OptimizedRealloc(void* block, u32 oldSize, u32 newSize, u8 category, const char* file, u32 line);

    // For allocators built on this front (the slabs): their backing blocks are taken uncounted
    // (alignment a power of two dividing size; null on failure or when the failure hook refuses
    // the size), and each item they hand out is counted instead, exactly as a heap block of the
    // item's size in its category would be. CountItem returns false, counting nothing, when the
    // failure hook refuses the size.
    static void* AllocBackingBlock(u32 size, u32 alignment);
    static void FreeBackingBlock(void* block);
    static bool CountItem(u32 size, u8 category);
    static void UncountItem(u32 size);

    static u32 GetAllocCount();
    static u32 GetAllocSize(bool unused = false);

    static void AddDeviceAlloc(u8 category, u32 bytes);
    static void RemoveDeviceAlloc(u8 category, u32 bytes);
    static u32 GetDeviceAllocCount();
    static u32 GetDeviceAllocSize();

    static void RegisterCategory(u8 number, const char* name);
    static void DumpMemoryLeaks();
    static void SynchronizeDataCacheRange(const void* start, u32 bytes);

    // Fault injection for tests: while a hook is set, a request for which it returns true fails
    // as if the heap were exhausted.
    typedef bool (*FailureHook)(u32 size);
    static void SetFailureHook(FailureHook hook);

    // Counted array blocks: a 32-bit count word sits just ahead of element 0. The header is padded
    // to 16 bytes so that elements keep the heap's 16-byte alignment.
    static constexpr u32 kCountedBlockHeader = 16;
    static u32& CountWord(void* elements) { return static_cast<u32*>(elements)[-1]; }
    static u32 CountWord(const void* elements) { return static_cast<const u32*>(elements)[-1]; }
    // Allocates a block for count elements of elementSize bytes and sets its count word; returns
    // the address of element 0, or null (also when the size does not fit 32 bits).
    static void* AllocCountedBlock(u32 count, size_t elementSize, u8 category, const char* file, u32 line);
    // Moves a counted block to room for newCount elements, keeping the bytes of the first
    // keepCount elements; returns the new element 0, or null with the old block untouched.
    static void* ReallocCountedBlock(void* elements, u32 newCount, size_t elementSize, u8 category,
                                     const char* file, u32 line);
    // Releases a block made by AllocCountedBlock; its size is read back from the count word.
    static void FreeCountedBlock(void* elements, size_t elementSize);
    // Bytes taken from the heap by a counted block of count elements (0xFFFFFFFF when too large).
    static u32 CountedBlockSize(u32 count, size_t elementSize);
};

// Typed allocation of one object. Returns whether the out-pointer is non-null.
template <typename T>
bool Alloc(T*& out, bool construct, const char* file, u32 line, u8 category) {
    out = static_cast<T*>(Memory::OptimizedMalloc(sizeof(T), category, file, line));
    if (out && construct) new (out) T();
    return out != nullptr;
}

// Typed allocation of a counted array. A count of 0 gives a null pointer and true.
template <typename T>
bool AllocArray(T*& out, u32 count, bool construct, const char* file, u32 line, u8 category) {
    out = nullptr;
    if (count == 0) return true;
    out = static_cast<T*>(Memory::AllocCountedBlock(count, sizeof(T), category, file, line));
    if (!out) return false;
    if (construct) {
        for (u32 i = 0; i < count; ++i) new (out + i) T();
    }
    return true;
}

template <typename T>
void ConstructObject(T* object) {
    if (object) new (object) T();
}

// Destroys and releases one object made with Alloc; returns the size given back.
template <typename T>
u32 Free(T*& object) {
    if (!object) return 0;
    object->~T();
    Memory::OptimizedFree(object, sizeof(T));
    object = nullptr;
    return sizeof(T);
}

// Releases a counted array, destroying its elements first to last when asked; returns the size
// given back.
template <typename T>
u32 FreeArray(T*& elements, bool destroy) {
    if (!elements) return 0;
    const u32 count = Memory::CountWord(elements);
    if (destroy && !std::is_trivially_destructible<T>::value) {
        for (u32 i = 0; i < count; ++i) elements[i].~T();
    }
    const u32 size = Memory::CountedBlockSize(count, sizeof(T));
    Memory::FreeCountedBlock(elements, sizeof(T));
    elements = nullptr;
    return size;
}

}  // namespace EngineCore
}  // namespace Velmora
