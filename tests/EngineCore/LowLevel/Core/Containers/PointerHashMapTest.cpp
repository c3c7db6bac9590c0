// The map keyed by addresses: additions, lookups and removals against a reference map while the
// slots grow and probe runs shift back, emptying with and without the slots, and the null key.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>

#include "EngineCore/LowLevel/Core/Containers/PointerHashMap.h"

using namespace Velmora::EngineCore;

namespace {

// Keys close together, as objects of one size allocated in a row are.
const void* KeyOf(u32 index) { return reinterpret_cast<const void*>(uintptr_t{0x10000} + 48u * index); }

// The map holds exactly the reference's pairs, each found under its key.
void ExpectSame(const PointerHashMap<int>& map, const std::map<u32, int>& reference, u32 keyCount) {
    EXPECT_EQ(map.GetCount(), reference.size());
    for (u32 index = 0; index < keyCount; ++index) {
        const int* found = map.Find(KeyOf(index));
        const auto expected = reference.find(index);
        if (expected == reference.end()) {
            EXPECT_EQ(found, nullptr) << index;
        } else {
            ASSERT_NE(found, nullptr) << index;
            EXPECT_EQ(*found, expected->second) << index;
        }
    }
}

TEST(PointerHashMapTest, MatchesAReferenceMapThroughGrowthAndRemovals) {
    PointerHashMap<int> map;
    std::map<u32, int> reference;
    std::mt19937 random(11);
    constexpr u32 kKeys = 3000;
    for (int step = 0; step < 20000; ++step) {
        const u32 index = random() % kKeys;
        map.Prefetch(KeyOf(index));
        if (random() % 3 == 0) {
            EXPECT_EQ(map.Remove(KeyOf(index)), reference.erase(index) == 1) << index;
        } else {
            EXPECT_EQ(map.Add(KeyOf(index), step), reference.emplace(index, step).second) << index;
        }
        if (step % 997 == 0) ExpectSame(map, reference, kKeys);
    }
    ExpectSame(map, reference, kKeys);
    EXPECT_FALSE(map.Add(nullptr, 1));
    EXPECT_EQ(map.Find(nullptr), nullptr);
    EXPECT_FALSE(map.Remove(nullptr));
}

// Emptied keeping its slots, the map finds none of its former keys and takes them again without
// growing; emptied with them, it starts over from nothing.
TEST(PointerHashMapTest, EmptyingKeepsOrGivesBackTheSlots) {
    PointerHashMap<int> map;
    for (u32 index = 0; index < 100; ++index) ASSERT_TRUE(map.Add(KeyOf(index), int(index)));
    const u32 slots = map.GetSlotCount();
    EXPECT_GE(slots, 200u);
    map.RemoveAll(false);
    EXPECT_EQ(map.GetSlotCount(), slots);
    ExpectSame(map, {}, 100);
    for (u32 index = 0; index < 100; index += 2) ASSERT_TRUE(map.Add(KeyOf(index), -int(index)));
    EXPECT_EQ(map.GetSlotCount(), slots);
    std::map<u32, int> even;
    for (u32 index = 0; index < 100; index += 2) even[index] = -int(index);
    ExpectSame(map, even, 100);
    map.RemoveAll();
    EXPECT_EQ(map.GetSlotCount(), 0u);
    ExpectSame(map, {}, 100);
    map.Prefetch(KeyOf(1));
    EXPECT_TRUE(map.Add(KeyOf(1), 1));
    EXPECT_EQ(*map.Find(KeyOf(1)), 1);
}

}  // namespace
