// Supplier of every String buffer: five size classes of pooled items for the thread that built the
// manager, heap buffers with a size prefix for everything else.
#pragma once

#include <atomic>

#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "EngineCore/LowLevel/Core/Containers/Pool.h"

namespace Velmora {
namespace EngineCore {

class StringManager {
public:
    // Requests of up to this many bytes are pooled on the owner thread.
    static constexpr u32 kLargestPooledSize = 256;
    static constexpr u32 kClassCount = 5;
    // Upper bound on the pools of all classes together; past it requests go to the heap.
    static constexpr u32 kMaxPoolCount = 1024;

    // The process's manager, built during static initialisation on the main thread, which owns it.
    // It is never destroyed, so strings with static storage may be released during exit.
    static StringManager* GetInstance();

    // Builds a manager owned by the calling thread (the engine uses GetInstance; tests build their
    // own to watch the pools from a clean start).
    StringManager();
    ~StringManager() = default;
    StringManager(const StringManager&) = delete;
    StringManager& operator=(const StringManager&) = delete;

    // A buffer of at least size bytes: a pool item on the owner thread for sizes up to 256 (size 0
    // included), else a heap buffer (null for size 0 or when the heap is exhausted).
    char* GetBuffer(u32 size);
    // Takes a buffer back and nulls the pointer; size 0 or a null pointer do nothing. Pool items may
    // be released on any thread: one released elsewhere is handed back to the owner, which returns
    // it to its pool on its next request.
    void ReleaseBuffer(u32 size, char*& buffer);
    // Bytes usable in a buffer that GetBuffer took from the heap (any buffer of more than 256 bytes
    // is one): at least the size it was asked for.
    static u32 GetHeapBufferSize(const char* buffer);
    // Called by the kernel's shutdown; does nothing (the figures stay readable through the getters).
    void DumpStatistics() const;

    bool IsOwnerThread() const;
    // Whether address lies in one of this manager's pool blocks (safe on any thread).
    bool IsPoolAddress(const void* address) const;
    // Pools of the class that holds size (1..256); owner thread only.
    u32 GetPoolCount(u32 size) const;
    // Live buffers; readable from any thread.
    u32 GetPoolBufferCount() const { return iPoolBufferCount.load(std::memory_order_relaxed); }
    u32 GetHeapBufferCount() const { return iHeapBufferCount.load(std::memory_order_relaxed); }

private:
    template <u32 N>
    struct MemoryBlock {
        char aBytes[N];
    };
    template <u32 N>
    using PoolArray = Array<Pool<MemoryBlock<N>, Memory::kCategoryStrings>, Memory::kCategoryStrings>;

    // A pool block as seen from any thread: published once, never changed afterwards.
    struct PoolRange {
        const char* pBegin;
        const char* pEnd;
        u32 iClass;
        u32 iPool;  // index in the pools of its class
    };

    template <u32 N>
    char* TakeItem(PoolArray<N>& pools, u32 slotCount, u32 sizeClass);
    template <u32 N>
    static void FreeItemIn(PoolArray<N>& pools, u32 pool, char* item);
    char* TakePooled(u32 sizeClass);
    // Publishes the block of a new pool and files it in the owner's address order.
    void AddRange(const void* begin, const void* end, u32 sizeClass, u32 pool);
    // Gives item back to the pool whose block holds it.
    void ReturnPooled(const PoolRange& range, char* item);
    // The range holding address: a binary search on the owner thread, a scan on any other.
    const PoolRange* FindRange(const void* address) const;
    const PoolRange* FindOwnRange(const void* address) const;
    void DrainForeignReleases();
    char* TakeHeap(u32 size);
    void FreeHeap(char* buffer);

    void* pOwnerThread;
    PoolArray<16> aPools16;
    PoolArray<32> aPools32;
    PoolArray<64> aPools64;
    PoolArray<128> aPools128;
    PoolArray<256> aPools256;

    // Per class, the first pool that may have a free item: the pools before it are full, so that
    // a request does not look through every full pool again.
    u32 aFirstOpenPool[kClassCount];
    PoolRange aRanges[kMaxPoolCount];
    std::atomic<u32> iRangeCount;
    // Indices into aRanges in address order; only the owner reads or changes them.
    u16 aRangesByAddress[kMaxPoolCount];
    // Pool items released on other threads, linked through their first bytes, waiting for the owner.
    std::atomic<char*> pForeignReleases;
    std::atomic<u32> iPoolBufferCount;
    std::atomic<u32> iHeapBufferCount;
};

}  // namespace EngineCore
}  // namespace Velmora
