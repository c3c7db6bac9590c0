// String buffer pools and heap buffers.
#include "EngineCore/LowLevel/Core/Strings/StringManager.h"

#include <cstring>
#include <functional>
#include <new>

#include "EngineCore/LowLevel/Core/Threads/Thread.h"

namespace Velmora {
namespace EngineCore {

namespace {
// The size word ahead of a heap buffer, padded so that the buffer keeps 8-byte alignment (the
// scripting VM keeps doubles and pointers in these blocks).
constexpr u32 kHeapPrefix = 8;
// Sizes ascend, so ClassOf can stop at the first class that is large enough. The last entry equals
// kLargestPooledSize, which ends that search for every pooled request.
constexpr u32 kClassSizes[StringManager::kClassCount] = {16, 32, 64, 128, 256};
// Slots in one pool, index for index with kClassSizes: 8192 * 16 bytes make 128 KiB for class 0,
// and the other classes each come to 256 KiB, such as 1024 * 256.
constexpr u32 kSlotCounts[StringManager::kClassCount] = {8192, 8192, 4096, 2048, 1024};

// Needs size <= 256, as a larger one would carry the loop past the end of kClassSizes. Sizes 0 and
// 16 give class 0, 17 gives class 1 and 100 gives class 3 (128 bytes).
u32 ClassOf(u32 size) {
    u32 sizeClass = 0;
    while (size > kClassSizes[sizeClass]) ++sizeClass;
    return sizeClass;
}

// Built during static initialisation, so the main thread owns the pools.
[[maybe_unused]] StringManager* const gStartupInstance = StringManager::GetInstance();
}  // namespace

StringManager* StringManager::GetInstance() {
    // Placement new into static storage registers no destructor for exit, and the initialiser of
    // the static pointer runs once even if several threads make the first call together.
    alignas(StringManager) static unsigned char aStorage[sizeof(StringManager)];
    static StringManager* const pInstance = new (aStorage) StringManager();
    return pInstance;
}

// The calling thread stays the owner for the manager's whole life. No pool is set up here:
// TakeItem adds the first one of a class when a request needs it.
StringManager::StringManager()
    : pOwnerThread(Thread::GetCallingThreadID()),
      aFirstOpenPool(),
      aRanges(),
      iRangeCount(0),
      aRangesByAddress(),
      pForeignReleases(nullptr),
      iPoolBufferCount(0),
      iHeapBufferCount(0) {}

bool StringManager::IsOwnerThread() const { return Thread::GetCallingThreadID() == pOwnerThread; }

char* StringManager::GetBuffer(u32 size) {
    if (size <= kLargestPooledSize && IsOwnerThread()) {
        // A relaxed look is enough as a hint, because the drain itself does the acquiring
        // exchange; an item missed here waits for a later pooled request.
        if (pForeignReleases.load(std::memory_order_relaxed)) DrainForeignReleases();
        if (char* item = TakePooled(ClassOf(size))) {
            // Load and store need not be one atomic step, since only the owner thread writes this
            // counter.
            iPoolBufferCount.store(iPoolBufferCount.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
            return item;
        }
    }
    // The owner also gets here with a small size when the pool limit is reached or a new pool
    // cannot be set up.
    return TakeHeap(size);
}

void StringManager::ReleaseBuffer(u32 size, char*& buffer) {
    if (size == 0 || !buffer) return;
    if (IsOwnerThread()) {
        // The address tells a pool item from a heap block, whatever size the buffer is released with.
        if (const PoolRange* range = FindOwnRange(buffer)) ReturnPooled(*range, buffer);
        else FreeHeap(buffer);
    } else if (!FindRange(buffer)) {
        FreeHeap(buffer);
    } else {
        // Only the owner touches the pools: queue the item for it.
        char* head = pForeignReleases.load(std::memory_order_relaxed);
        // Pushes the item onto a linked stack. The link fits because the smallest item has 16
        // bytes. A failed exchange reloads head, so the link has to be written again on each turn;
        // release order lets the owner read it after its acquiring exchange.
        do {
            std::memcpy(buffer, &head, sizeof(head));
        } while (!pForeignReleases.compare_exchange_weak(head, buffer, std::memory_order_release,
                                                         std::memory_order_relaxed));
    }
    buffer = nullptr;
}

void StringManager::DumpStatistics() const {}

bool StringManager::IsPoolAddress(const void* address) const { return FindRange(address) != nullptr; }

u32 StringManager::GetPoolCount(u32 size) const {
    switch (ClassOf(size)) {
        case 0: return aPools16.GetCount();
        case 1: return aPools32.GetCount();
        case 2: return aPools64.GetCount();
        case 3: return aPools128.GetCount();
        default: return aPools256.GetCount();
    }
}

// Tries the pools from the first open one and adds a pool when all are full. Since firstOpen is a
// reference, the full pools passed here stay skipped until ReturnPooled lowers the index again.
template <u32 N>
char* StringManager::TakeItem(PoolArray<N>& pools, u32 slotCount, u32 sizeClass) {
    u32& firstOpen = aFirstOpenPool[sizeClass];
    for (; firstOpen < pools.GetCount(); ++firstOpen) {
        if (MemoryBlock<N>* item = pools[firstOpen].AllocItem()) return item->aBytes;
    }
    const u32 rangeCount = iRangeCount.load(std::memory_order_relaxed);
    // aRanges has no room for another block, and a pool without a range could not be recognised on
    // release. Null makes GetBuffer use the heap.
    if (rangeCount == kMaxPoolCount) return nullptr;
    const u32 index = pools.AddEmpty(1, true);
    if (index == kInvalidIndex) return nullptr;
    auto& pool = pools[index];
    if (!pool.Init(slotCount)) {
        // A pool that failed to set up must leave the array, or the loop above would try to
        // allocate from it on the next request.
        pools.RemoveAt(index);
        return nullptr;
    }
    // The range has to be filed before an item leaves, because ReleaseBuffer would take an address
    // outside the known ranges for a heap block.
    AddRange(pool.GetBlockBegin(), pool.GetBlockEnd(), sizeClass, index);
    return pool.AllocItem()->aBytes;
}

// The cast reverses TakeItem's return of aBytes, which lies at offset 0 of its MemoryBlock.
template <u32 N>
void StringManager::FreeItemIn(PoolArray<N>& pools, u32 pool, char* item) {
    pools[pool].FreeItem(reinterpret_cast<MemoryBlock<N>*>(item));
}

char* StringManager::TakePooled(u32 sizeClass) {
    const u32 slots = kSlotCounts[sizeClass];
    switch (sizeClass) {
        case 0: return TakeItem(aPools16, slots, sizeClass);
        case 1: return TakeItem(aPools32, slots, sizeClass);
        case 2: return TakeItem(aPools64, slots, sizeClass);
        case 3: return TakeItem(aPools128, slots, sizeClass);
        default: return TakeItem(aPools256, slots, sizeClass);
    }
}

void StringManager::AddRange(const void* begin, const void* end, u32 sizeClass, u32 pool) {
    const u32 count = iRangeCount.load(std::memory_order_relaxed);
    PoolRange& range = aRanges[count];
    range.pBegin = static_cast<const char*>(begin);
    range.pEnd = static_cast<const char*>(end);
    range.iClass = sizeClass;
    range.iPool = pool;
    // std::less gives a total order even for pointers into unrelated blocks, which the built-in <
    // does not promise.
    const std::less<const char*> before;
    u32 at = count;
    // Insertion step: with blocks beginning at 500 and 900, a new one at 300 shifts both indices
    // up and lands in slot 0. Only the indices move; entries of aRanges stay put, as other threads
    // may be reading them.
    for (; at > 0 && before(range.pBegin, aRanges[aRangesByAddress[at - 1]].pBegin); --at) {
        aRangesByAddress[at] = aRangesByAddress[at - 1];
    }
    aRangesByAddress[at] = static_cast<u16>(count);
    // The release store comes after the entry is filled in, so a thread that acquires the new
    // count in FindRange sees a complete range.
    iRangeCount.store(count + 1, std::memory_order_release);
}

void StringManager::ReturnPooled(const PoolRange& range, char* item) {
    switch (range.iClass) {
        case 0: FreeItemIn(aPools16, range.iPool, item); break;
        case 1: FreeItemIn(aPools32, range.iPool, item); break;
        case 2: FreeItemIn(aPools64, range.iPool, item); break;
        case 3: FreeItemIn(aPools128, range.iPool, item); break;
        default: FreeItemIn(aPools256, range.iPool, item); break;
    }
    // Keeps the rule that pools before the first open one are full: if that index is 3 and an item
    // returns to pool 1, it drops to 1.
    if (range.iPool < aFirstOpenPool[range.iClass]) aFirstOpenPool[range.iClass] = range.iPool;
    iPoolBufferCount.store(iPoolBufferCount.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
}

const StringManager::PoolRange* StringManager::FindRange(const void* address) const {
    if (IsOwnerThread()) return FindOwnRange(address);
    const char* p = static_cast<const char*>(address);
    const std::less<const char*> before;
    // Other threads scan aRanges itself, because the owner may be shifting aRangesByAddress at
    // this moment.
    const u32 count = iRangeCount.load(std::memory_order_acquire);
    for (u32 i = 0; i < count; ++i) {
        const PoolRange& range = aRanges[i];
        if (!before(p, range.pBegin) && before(p, range.pEnd)) return &range;
    }
    return nullptr;
}

const StringManager::PoolRange* StringManager::FindOwnRange(const void* address) const {
    const char* p = static_cast<const char*>(address);
    const std::less<const char*> before;
    // The first range that begins after p; the one ahead of it is the only one that may hold p.
    u32 low = 0;
    // With blocks beginning at 100, 500 and 900 and p at 600, low ends at 2, so the block at 500
    // is the candidate and its end decides.
    u32 high = iRangeCount.load(std::memory_order_relaxed);
    while (low < high) {
        const u32 middle = (low + high) / 2;
        if (before(p, aRanges[aRangesByAddress[middle]].pBegin)) high = middle;
        else low = middle + 1;
    }
    if (low == 0) return nullptr;
    const PoolRange& range = aRanges[aRangesByAddress[low - 1]];
    return before(p, range.pEnd) ? &range : nullptr;
}

void StringManager::DrainForeignReleases() {
    // Detaches the whole list in one step, so releases made meanwhile start a new list and no
    // single item is popped under contention.
    char* item = pForeignReleases.exchange(nullptr, std::memory_order_acquire);
    while (item) {
        char* next;
        // The link must be read before ReturnPooled, which hands the item's bytes back to the
        // pool. FindOwnRange cannot give null here, as only addresses found in a range are queued.
        std::memcpy(&next, item, sizeof(next));
        ReturnPooled(*FindOwnRange(item), item);
        item = next;
    }
}

char* StringManager::TakeHeap(u32 size) {
    // The upper limit keeps size + kHeapPrefix from wrapping round to a tiny allocation: the
    // largest accepted size is 0xFFFFFFF7.
    if (size == 0 || size > 0xFFFFFFFFu - kHeapPrefix) return nullptr;
    char* block = static_cast<char*>(Memory::OptimizedMalloc(size + kHeapPrefix, Memory::kCategoryStrings,
                                                             "EngineCore/LowLevel/Core/StringManager", __LINE__));
    if (!block) return nullptr;
    std::memcpy(block, &size, sizeof(size));
    iHeapBufferCount.fetch_add(1, std::memory_order_relaxed);
    return block + kHeapPrefix;
}

// Valid only for heap buffers; ahead of a pool item there is no size word.
u32 StringManager::GetHeapBufferSize(const char* buffer) {
    u32 size;
    std::memcpy(&size, buffer - kHeapPrefix, sizeof(size));
    return size;
}

// Takes the size from the prefix, not from the caller, so the free gets the same total that
// TakeHeap allocated.
void StringManager::FreeHeap(char* buffer) {
    char* block = buffer - kHeapPrefix;
    u32 size;
    std::memcpy(&size, block, sizeof(size));
    Memory::OptimizedFree(block, size + kHeapPrefix);
    iHeapBufferCount.fetch_sub(1, std::memory_order_relaxed);
}

}  // namespace EngineCore
}  // namespace Velmora
