#include <gtest/gtest.h>

#include <sanitizer/asan_interface.h>

#include <cstring>
#include <set>
#include <vector>

#include "EngineCore/LowLevel/Core/Memory/Memory.h"
#include "EngineCore/LowLevel/Core/Memory/SlabAllocator.h"
#include "tests/support/FailingAllocator.h"

using namespace Velmora::EngineCore;
using Velmora::Test::FailingAllocator;

namespace {

constexpr u32 kItemSize = 536;  // not a multiple of the alignment
constexpr u32 kStride = 544;    // the next multiple

class SlabAllocatorTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(oSlabs.Init(kItemSize, Memory::kCategoryObjects)); }

    std::vector<void*> Take(u32 count) {
        std::vector<void*> items;
        for (u32 i = 0; i < count; ++i) items.push_back(oSlabs.AllocItem());
        return items;
    }

    SlabAllocator oSlabs;
};

TEST(SlabAllocator, InitRejectsBadSizesAndASecondCall) {
    SlabAllocator slabs;
    EXPECT_EQ(slabs.AllocItem(), nullptr);  // before Init
    EXPECT_FALSE(slabs.Init(0, 0));
    EXPECT_FALSE(slabs.Init(SlabAllocator::kSlabBytes / 2, 0));  // not two to a slab
    EXPECT_TRUE(slabs.Init(1, 0));
    EXPECT_FALSE(slabs.Init(16, 0));
    EXPECT_EQ(slabs.GetItemSize(), 1u);
    EXPECT_GT(slabs.GetItemsPerSlab(), 10000u);
}

TEST_F(SlabAllocatorTest, ItemsAreAlignedDistinctAndKeepTheirBytes) {
    const u32 count = oSlabs.GetItemsPerSlab() * 2 + 3;
    std::vector<void*> items = Take(count);
    std::set<void*> distinct(items.begin(), items.end());
    ASSERT_EQ(distinct.size(), count);
    ASSERT_EQ(distinct.count(nullptr), 0u);
    for (u32 i = 0; i < count; ++i) {
        EXPECT_EQ(reinterpret_cast<uintptr_t>(items[i]) % SlabAllocator::kItemAlignment, 0u);
        std::memset(items[i], static_cast<int>(i & 0xFF), kItemSize);
    }
    // No two items overlap: each still holds its own pattern.
    for (u32 i = 0; i < count; ++i) {
        const u8* bytes = static_cast<const u8*>(items[i]);
        EXPECT_TRUE(bytes[0] == (i & 0xFF) && bytes[kItemSize - 1] == (i & 0xFF)) << i;
    }
    // A fresh slab hands its items out in address order.
    for (u32 i = 1; i < oSlabs.GetItemsPerSlab(); ++i) EXPECT_GT(items[i], items[i - 1]);
    for (void* item : items) oSlabs.FreeItem(item);
}

TEST_F(SlabAllocatorTest, FreedItemsComeBackMostRecentFirst) {
    std::vector<void*> items = Take(10);
    oSlabs.FreeItem(items[3]);
    oSlabs.FreeItem(items[7]);
    EXPECT_EQ(oSlabs.GetUsedCount(), 8u);
    EXPECT_EQ(oSlabs.AllocItem(), items[7]);
    EXPECT_EQ(oSlabs.AllocItem(), items[3]);
    EXPECT_EQ(oSlabs.AllocItem(), static_cast<u8*>(items[9]) + kStride);  // then the untouched ones
    EXPECT_EQ(oSlabs.GetUsedCount(), 11u);
    EXPECT_EQ(oSlabs.GetSlabCount(), 1u);
}

TEST_F(SlabAllocatorTest, GrowsPastAnyCountAndKeepsEmptySlabsForTheNextGrowth) {
    const u32 perSlab = oSlabs.GetItemsPerSlab();
    std::vector<void*> items = Take(perSlab * 5 + 1);
    EXPECT_EQ(oSlabs.GetSlabCount(), 6u);
    EXPECT_EQ(oSlabs.GetUsedCount(), perSlab * 5 + 1);

    // A full slab freed of one item takes the next request.
    oSlabs.FreeItem(items[perSlab * 2 + 5]);
    EXPECT_EQ(oSlabs.AllocItem(), items[perSlab * 2 + 5]);

    // Emptied slabs stay with the allocator.
    for (u32 i = 0; i < perSlab * 3; ++i) oSlabs.FreeItem(items[i]);
    EXPECT_EQ(oSlabs.GetSlabCount(), 6u);
    for (u32 i = perSlab * 3; i < items.size(); ++i) oSlabs.FreeItem(items[i]);
    EXPECT_EQ(oSlabs.GetSlabCount(), 6u);
    EXPECT_EQ(oSlabs.GetUsedCount(), 0u);

    // The same count again lives in the same slabs, each handing its items out in address order
    // from its start; a count hovering past them takes one new slab and keeps it.
    auto slabOf = [](void* item) {
        return reinterpret_cast<uintptr_t>(item) & ~uintptr_t(SlabAllocator::kSlabBytes - 1);
    };
    std::set<uintptr_t> slabs;
    for (void* item : items) slabs.insert(slabOf(item));
    std::vector<void*> again = Take(perSlab * 5 + 1);
    for (u32 i = 0; i < again.size(); ++i) {
        ASSERT_EQ(slabs.count(slabOf(again[i])), 1u) << i;
        if (i % perSlab != 0) {
            ASSERT_GT(again[i], again[i - 1]) << i;
        }
    }
    std::vector<void*> more = Take(perSlab - 1);
    EXPECT_EQ(oSlabs.GetSlabCount(), 6u);
    for (u32 round = 0; round < 3; ++round) {
        void* extra = oSlabs.AllocItem();
        EXPECT_EQ(oSlabs.GetSlabCount(), 7u);
        oSlabs.FreeItem(extra);
    }
    for (void* item : more) oSlabs.FreeItem(item);
    for (void* item : again) oSlabs.FreeItem(item);
    EXPECT_EQ(oSlabs.GetSlabCount(), 7u);
    oSlabs.Shutdown();
    EXPECT_EQ(oSlabs.GetSlabCount(), 0u);
}

TEST_F(SlabAllocatorTest, EveryItemCountsAsABlockOfItsSize) {
    const u32 count = Memory::GetAllocCount();
    const u32 size = Memory::GetAllocSize();
    std::vector<void*> items = Take(oSlabs.GetItemsPerSlab() + 2);
    EXPECT_EQ(Memory::GetAllocCount(), count + items.size());
    EXPECT_EQ(Memory::GetAllocSize(), size + items.size() * kItemSize);
    oSlabs.FreeItem(items.back());
    items.pop_back();
    EXPECT_EQ(Memory::GetAllocCount(), count + items.size());
    EXPECT_EQ(Memory::GetAllocSize(), size + items.size() * kItemSize);
    // Items still out when the slabs go are no longer counted.
    oSlabs.Shutdown();
    EXPECT_EQ(oSlabs.GetSlabCount(), 0u);
    EXPECT_EQ(oSlabs.GetUsedCount(), 0u);
    EXPECT_EQ(Memory::GetAllocCount(), count);
    EXPECT_EQ(Memory::GetAllocSize(), size);
}

TEST_F(SlabAllocatorTest, RefusedRequestsChangeNothing) {
    const u32 perSlab = oSlabs.GetItemsPerSlab();
    std::vector<void*> items = Take(perSlab - 1);
    const u32 count = Memory::GetAllocCount();
    const u32 size = Memory::GetAllocSize();
    {
        // No new slab to be had: the last room of the current slab is still handed out.
        FailingAllocator failing(SlabAllocator::kSlabBytes);
        items.push_back(oSlabs.AllocItem());
        ASSERT_NE(items.back(), nullptr);
        EXPECT_EQ(oSlabs.AllocItem(), nullptr);
        EXPECT_EQ(oSlabs.GetSlabCount(), 1u);
    }
    oSlabs.FreeItem(items.back());
    items.pop_back();
    {
        // The item itself refused although the slab has room.
        FailingAllocator failing(kItemSize);
        EXPECT_EQ(oSlabs.AllocItem(), nullptr);
    }
    EXPECT_EQ(oSlabs.GetUsedCount(), perSlab - 1);
    EXPECT_EQ(Memory::GetAllocCount(), count);
    EXPECT_EQ(Memory::GetAllocSize(), size);
    for (void* item : items) oSlabs.FreeItem(item);
}

#if defined(__SANITIZE_ADDRESS__)
TEST_F(SlabAllocatorTest, FreeItemsArePoisoned) {
    std::vector<void*> items = Take(3);
    EXPECT_EQ(__asan_region_is_poisoned(items[1], kItemSize), nullptr);
    oSlabs.FreeItem(items[1]);
    EXPECT_TRUE(__asan_address_is_poisoned(items[1]));
    EXPECT_TRUE(__asan_address_is_poisoned(static_cast<u8*>(items[1]) + kItemSize - 1));
    EXPECT_TRUE(__asan_address_is_poisoned(items[2]) == 0);
    EXPECT_TRUE(__asan_address_is_poisoned(static_cast<u8*>(items[2]) + kStride));  // never handed out
    volatile u8* stale = static_cast<u8*>(items[1]);
    EXPECT_DEATH(stale[8] = 1, "use-after-poison");
    oSlabs.FreeItem(items[0]);
    oSlabs.FreeItem(items[2]);
}
#endif

}  // namespace
