/*
 * Checks the bookkeeping of the Memory functions, the array and object helpers built on them, and
 * the release path of RefCounter. The counters belong to the whole process, so tests read them
 * first and compare against that starting value. Every block is returned before its test ends,
 * which brings the totals back to where they began.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "EngineCore/LowLevel/Core/Memory/Memory.h"
#include "EngineCore/LowLevel/Core/Memory/RefCounter.h"
#include "tests/support/FailingAllocator.h"

using namespace Velmora::EngineCore;
using Velmora::Test::FailingAllocator;

namespace {

// Tallies constructor and destructor runs in static members, which outlive the objects but are
// shared between tests; a test that checks them has to reset them first.
struct Counted {
    static inline int constructed = 0;
    static inline int destroyed = 0;
    Counted() { ++constructed; }
    ~Counted() { ++destroyed; }
    double value = 1.5;
};

TEST(Memory, AllocationAndReleaseRestoreCounters) {
    const u32 count = Memory::GetAllocCount();
    const u32 size = Memory::GetAllocSize();
    void* block = Memory::OptimizedMalloc(100, 0, __FILE__, __LINE__);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(Memory::GetAllocCount(), count + 1);
    EXPECT_EQ(Memory::GetAllocSize(), size + 100);
    // The caller hands the size back on release, and the total drops by that figure, so it must
    // match the size allocated.
    Memory::OptimizedFree(block, 100);
    EXPECT_EQ(Memory::GetAllocCount(), count);
    EXPECT_EQ(Memory::GetAllocSize(), size);
}

TEST(Memory, FailedAllocationLeavesCountersAndReportsFalse) {
    const u32 count = Memory::GetAllocCount();
    const u32 size = Memory::GetAllocSize();
    FailingAllocator failing;
    EXPECT_EQ(Memory::OptimizedMalloc(16, 0, __FILE__, __LINE__), nullptr);
    // The invalid start value shows that a failed call itself sets the pointer to null; a pointer
    // that was null already would prove nothing.
    Counted* one = reinterpret_cast<Counted*>(0x1);
    EXPECT_FALSE(Alloc(one, true, __FILE__, __LINE__, 0));
    EXPECT_EQ(one, nullptr);
    Counted* many = reinterpret_cast<Counted*>(0x1);
    EXPECT_FALSE(AllocArray(many, 3, true, __FILE__, __LINE__, 0));
    EXPECT_EQ(many, nullptr);
    EXPECT_EQ(Memory::GetAllocCount(), count);
    EXPECT_EQ(Memory::GetAllocSize(), size);
}

TEST(Memory, CountedBlockLayout) {
    Counted::constructed = Counted::destroyed = 0;
    const u32 size = Memory::GetAllocSize();
    Counted* items = nullptr;
    ASSERT_TRUE(AllocArray(items, 5, true, __FILE__, __LINE__, 0));
    EXPECT_EQ(Counted::constructed, 5);
    // The count word sits just ahead of element 0, and elements are 16-byte aligned.
    EXPECT_EQ(reinterpret_cast<const u32*>(items)[-1], 5u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(items) % 16, 0u);
    EXPECT_EQ(Memory::GetAllocSize(), size + 5 * sizeof(Counted) + Memory::kCountedBlockHeader);
    // No element count is passed: it is read from the word ahead of the elements. The result is
    // the whole block in bytes, header included, and the pointer is cleared.
    EXPECT_EQ(FreeArray(items, true), 5 * sizeof(Counted) + Memory::kCountedBlockHeader);
    EXPECT_EQ(items, nullptr);
    EXPECT_EQ(Counted::destroyed, 5);
    EXPECT_EQ(Memory::GetAllocSize(), size);
}

TEST(Memory, EmptyArrayAndNullFrees) {
    Counted* items = reinterpret_cast<Counted*>(0x1);
    // An empty array is a success with a null pointer and no block, so there is no count word to
    // read and freeing it reports 0 bytes.
    EXPECT_TRUE(AllocArray(items, 0, true, __FILE__, __LINE__, 0));
    EXPECT_EQ(items, nullptr);
    EXPECT_EQ(FreeArray(items, true), 0u);
    Counted* one = nullptr;
    EXPECT_EQ(Free(one), 0u);
}

// Blocks allocated on one thread and freed on another, by threads that end (their counts handed
// on) while others start: the totals stay exact, and a reallocation counts its new size only.
TEST(Memory, CountersStayExactAcrossThreads) {
    const u32 count = Memory::GetAllocCount();
    const u32 size = Memory::GetAllocSize();
    constexpr u32 kThreads = 6;
    constexpr u32 kBlocks = 2000;
    // The outer vector has its final size before any thread starts, and thread t touches only
    // made[t], so no lock is needed.
    std::vector<std::vector<void*>> made(kThreads);
    for (u32 round = 0; round < 2; ++round) {
        std::vector<std::thread> threads;
        for (u32 t = 0; t < kThreads; ++t) {
            // The index and round are captured by value because the loop goes on changing t while
            // the threads run.
            threads.emplace_back([&made, t, round] {
                // The second round frees on its threads what the main thread freed nothing of.
                if (round == 1) {
                    for (void* block : made[t]) Memory::OptimizedFree(block, 24);
                    made[t].clear();
                    return;
                }
                for (u32 i = 0; i < kBlocks; ++i) made[t].push_back(Memory::OptimizedMalloc(24, 0, __FILE__, __LINE__));
                // Growing to 40 bytes and shrinking back to 24 must cancel out. If a reallocation
                // added its new size without taking off the old one, the total below would be too
                // high.
                made[t][0] = Memory::OptimizedRealloc(made[t][0], 24, 40, 0, __FILE__, __LINE__);
                made[t][0] = Memory::OptimizedRealloc(made[t][0], 40, 24, 0, __FILE__, __LINE__);
            });
        }
        // The totals are compared only after all threads have ended: 6 * 2000 = 12,000 blocks of
        // 24 bytes, or 288,000 bytes.
        for (std::thread& thread : threads) thread.join();
        if (round == 0) {
            EXPECT_EQ(Memory::GetAllocCount(), count + kThreads * kBlocks);
            EXPECT_EQ(Memory::GetAllocSize(), size + kThreads * kBlocks * 24);
            // Half of them given back here, the rest by the next threads.
            for (u32 t = 0; t < kThreads; ++t) {
                // Frees from the back, indices 1999 down to 1000, so that the resize drops exactly
                // the freed pointers and the next round does not free them twice.
                for (u32 i = 0; i < kBlocks / 2; ++i) Memory::OptimizedFree(made[t][kBlocks - 1 - i], 24);
                made[t].resize(kBlocks / 2);
            }
            EXPECT_EQ(Memory::GetAllocCount(), count + kThreads * kBlocks / 2);
        }
    }
    EXPECT_EQ(Memory::GetAllocCount(), count);
    EXPECT_EQ(Memory::GetAllocSize(), size);
}

TEST(Memory, DeviceCounters) {
    const u32 count = Memory::GetDeviceAllocCount();
    const u32 size = Memory::GetDeviceAllocSize();
    // This only records figures and creates no block, so the removal repeats the same arguments to
    // cancel it.
    Memory::AddDeviceAlloc(25, 4096);
    EXPECT_EQ(Memory::GetDeviceAllocCount(), count + 1);
    EXPECT_EQ(Memory::GetDeviceAllocSize(), size + 4096);
    Memory::RemoveDeviceAlloc(25, 4096);
    EXPECT_EQ(Memory::GetDeviceAllocCount(), count);
    EXPECT_EQ(Memory::GetDeviceAllocSize(), size);
}

TEST(Memory, CategoryNames) {
    EXPECT_STREQ(Memory::GetCategoryName(1), "Debug0");
    EXPECT_STREQ(Memory::GetCategoryName(11), "AI");
    EXPECT_STREQ(Memory::GetCategoryName(23), "Strings");
    EXPECT_STREQ(Memory::GetCategoryName(35), "Buffers");
    // 0 and 36 lie just outside the named range and must give null instead of reading beyond the
    // names.
    EXPECT_EQ(Memory::GetCategoryName(0), nullptr);
    EXPECT_EQ(Memory::GetCategoryName(36), nullptr);
}

class Shared : public RefCounter {
public:
    static inline int destroyed = 0;
    ~Shared() override { ++destroyed; }
    // Passing this as a Shared pointer lets the release account for the full size of the derived
    // class; the payload makes that size clearly larger than the base.
    void Release() override { ReleaseObject(this); }
    char payload[40] = {};
};

TEST(RefCounter, LastReleaseDestroysAndFrees) {
    Shared::destroyed = 0;
    const u32 size = Memory::GetAllocSize();
    Shared* object = nullptr;
    ASSERT_TRUE(Alloc(object, true, __FILE__, __LINE__, 0));
    // A new object already holds one reference for its creator, so one AddRef needs two releases
    // in total.
    EXPECT_EQ(object->GetRefCount(), 1u);
    object->AddRef();
    EXPECT_EQ(object->GetRefCount(), 2u);
    object->Release();
    EXPECT_EQ(Shared::destroyed, 0);
    EXPECT_EQ(object->GetRefCount(), 1u);
    EXPECT_EQ(Memory::GetAllocSize(), size + sizeof(Shared));
    object->Release();
    // The object is gone after the last release, so only the static tally and the memory total may
    // be consulted.
    EXPECT_EQ(Shared::destroyed, 1);
    EXPECT_EQ(Memory::GetAllocSize(), size);
}

}  // namespace
