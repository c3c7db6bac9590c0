#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "EngineCore/LowLevel/Core/Containers/StringHashMap.h"
#include "tests/support/FailingAllocator.h"

using namespace Velmora::EngineCore;
using Velmora::Test::FailingAllocator;

namespace {

// Every pair the map holds, read through its slots, and each one found by its key.
std::map<std::string, int> Contents(const StringHashMap<int>& map) {
    std::map<std::string, int> pairs;
    for (u32 slot = 0; slot < map.GetSlotCount(); ++slot) {
        if (!map.IsSlotUsed(slot)) continue;
        const String& key = map.GetKeyAt(slot);
        pairs[std::string(key.GetText(), key.GetCharCount())] = map.GetValueAt(slot);
        const int* found = map.Find(key);
        EXPECT_EQ(found, &map.GetValueAt(slot)) << key.GetText();
    }
    EXPECT_EQ(pairs.size(), map.GetCount());
    return pairs;
}

}  // namespace

TEST(StringHashMapTest, AddFindRemoveKeepTheFirstValueOfAName) {
    StringHashMap<int> map;
    EXPECT_EQ(map.Find("a"), nullptr);
    EXPECT_FALSE(map.Remove("a"));
    EXPECT_TRUE(map.Add("Rock", 1));
    EXPECT_FALSE(map.Add("Rock", 2));
    EXPECT_TRUE(map.Add("rock", 3));  // case counts
    EXPECT_TRUE(map.Add("", 4));      // the empty name is a key like any other
    ASSERT_NE(map.Find("Rock"), nullptr);
    EXPECT_EQ(*map.Find("Rock"), 1);
    EXPECT_EQ(*map.Find(""), 4);
    EXPECT_EQ(map.Find("Roc"), nullptr);
    EXPECT_TRUE(map.Remove("Rock"));
    EXPECT_EQ(map.Find("Rock"), nullptr);
    EXPECT_EQ(*map.Find("rock"), 3);
    EXPECT_EQ(map.GetCount(), 2u);
    map.RemoveAll(false);
    EXPECT_TRUE(map.IsEmpty());
    EXPECT_EQ(map.Find("rock"), nullptr);
    EXPECT_TRUE(map.Add("rock", 5));
    EXPECT_EQ(*map.Find("rock"), 5);
}

// Random additions and removals (by key, or by hash and value), many landing in the same probe
// runs while the slots grow: after each step the map holds exactly what a reference map holds,
// every pair reachable by its key and by its hash and value.
TEST(StringHashMapTest, MatchesAReferenceMapThroughGrowthAndRemovals) {
    StringHashMap<int> map;
    std::map<std::string, int> reference;
    std::mt19937 random(5);
    for (int step = 0; step < 20000; ++step) {
        const std::string key = "Textures/k" + std::to_string(random() % 3000);
        const u32 hash = StringHashMap<int>::HashOfText(key.c_str());
        const auto present = reference.find(key);
        if (present != reference.end()) {
            // Found by its hash and value alone, never under another value.
            const String* found = map.FindKeyOf(hash, present->second);
            ASSERT_NE(found, nullptr) << key;
            EXPECT_STREQ(found->GetText(), key.c_str());
            EXPECT_EQ(map.FindKeyOf(hash, present->second + 1), nullptr) << key;
            EXPECT_FALSE(map.RemoveHashed(hash, present->second + 1)) << key;
        }
        const u32 operation = random() % 6;
        if (operation == 0) {
            EXPECT_EQ(map.Remove(key.c_str()), reference.erase(key) == 1) << key;
        } else if (operation == 1) {
            const bool removed = present != reference.end() && map.RemoveHashed(hash, present->second);
            EXPECT_EQ(removed, reference.erase(key) == 1) << key;
        } else {
            EXPECT_EQ(map.Add(key.c_str(), step), reference.emplace(key, step).second) << key;
        }
        if (step % 997 == 0) {
            EXPECT_EQ(Contents(map), reference) << "step " << step;
        }
    }
    EXPECT_EQ(Contents(map), reference);
    for (const auto& pair : reference) EXPECT_TRUE(map.Remove(pair.first.c_str()));
    EXPECT_TRUE(map.IsEmpty());
}

TEST(StringHashMapTest, AFailedGrowthLeavesTheMapAsItWas) {
    StringHashMap<int> map;
    for (int i = 0; i < 12; ++i) ASSERT_TRUE(map.Add(String(("n" + std::to_string(i)).c_str()), i));
    const std::map<std::string, int> before = Contents(map);
    const String thirteenth("n12");
    {
        FailingAllocator failing;
        EXPECT_FALSE(map.Add(thirteenth, 12));  // the thirteenth pair needs more than 16 slots
    }
    EXPECT_EQ(Contents(map), before);
    EXPECT_TRUE(map.Add("n12", 12));
    EXPECT_EQ(*map.Find("n12"), 12);
}

// The used slots come out shorter keys first, keys of one length by their bytes (unsigned), the
// empty key first, whatever the order of the additions and removals that placed them.
TEST(StringHashMapTest, UsedSlotsInKeyOrder) {
    StringHashMap<int> map;
    Array<u32> slots;
    map.GetUsedSlotsInKeyOrder(slots);
    EXPECT_EQ(slots.GetCount(), 0u);
    const char* const added[] = {"b", "\xE9", "ab", "", "zz", "a", "B", "ba", "gone", "aa", "x"};
    for (const char* key : added) ASSERT_TRUE(map.Add(key, 0));
    ASSERT_TRUE(map.Remove("gone"));
    ASSERT_TRUE(map.Remove("x"));
    map.GetUsedSlotsInKeyOrder(slots);
    std::vector<std::string> keys;
    for (u32 slot : slots) keys.push_back(map.GetKeyAt(slot).GetText());
    EXPECT_EQ(keys, (std::vector<std::string>{"", "B", "a", "b", "\xE9", "aa", "ab", "ba", "zz"}));
}
