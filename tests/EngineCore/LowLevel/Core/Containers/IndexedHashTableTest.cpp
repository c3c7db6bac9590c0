/*
 * Drives an indexed hash table and a plain linear one through the same edits and requires them to
 * agree on order, lookups and return values. The first test compares results after each random
 * step and the whole contents at the end, then goes on to copies and emptying. The second makes
 * allocations fail when the index must grow and expects the old pairs to stay as they were.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "EngineCore/LowLevel/Core/Containers/HashTable.h"
#include "EngineCore/LowLevel/Core/Containers/IndexedHashTable.h"
#include "tests/support/FailingAllocator.h"

using namespace Velmora::EngineCore;
using Velmora::Test::FailingAllocator;

namespace {

typedef IndexedHashTable<u64, u32> Indexed;
typedef HashTable<u64, u32> Linear;

// Same pairs in the same order, and every key found at its own index.
void ExpectSame(const Indexed& table, const Linear& reference) {
    // The assertion leaves the helper on a mismatch, so the loop doesn't read past the end of a
    // shorter table.
    ASSERT_EQ(table.GetCount(), reference.GetCount());
    for (u32 i = 0; i < reference.GetCount(); ++i) {
        EXPECT_EQ(table.GetKeyAt(i), reference.GetKeyAt(i));
        EXPECT_EQ(table.GetValueAt(i), reference.GetValueAt(i));
        u32 index = kInvalidIndex;
        EXPECT_TRUE(table.SearchIndex(reference.GetKeyAt(i), index));
        EXPECT_EQ(index, i);
    }
}

TEST(IndexedHashTable, MatchesTheLinearTableUnderRandomEdits) {
    std::mt19937 random(57);
    Indexed table;
    Linear reference;
    for (int step = 0; step < 20000; ++step) {
        // Keys that differ only in their high bits, or only in their low bits, meet in the index.
        const u64 small = random() % 1500;
        const u64 key = (random() & 1) ? small << 40 : small;
        const u32 value = random();
        switch (random() % 5) {
            case 0:
                EXPECT_EQ(table.Remove(key), reference.Remove(key));
                break;
            case 1:
                EXPECT_EQ(table.AddEmpty(key), reference.AddEmpty(key));
                break;
            default:
                EXPECT_EQ(table.Add(key, value), reference.Add(key, value));
                break;
        }
        // Both outputs start at kInvalidIndex, so after a miss the two tables must also leave the
        // same value behind.
        u32 index = kInvalidIndex, expected = kInvalidIndex;
        const u64 probe = random() % 1500;
        EXPECT_EQ(table.SearchIndex(probe, index), reference.SearchIndex(probe, expected));
        EXPECT_EQ(index, expected);
    }
    // Guards against a run that removed nearly everything; GetKeyAt(0) below also needs a pair.
    ASSERT_GT(reference.GetCount(), 500u);
    ExpectSame(table, reference);

    Indexed copy(table);
    ExpectSame(copy, reference);
    copy.RemoveAll(false);
    u32 index = kInvalidIndex;
    EXPECT_FALSE(copy.SearchIndex(reference.GetKeyAt(0), index));
    EXPECT_TRUE(copy.Add(7, 1));
    EXPECT_TRUE(copy.SearchIndex(7, index));
    EXPECT_EQ(index, 0u);
    // The target already holds key 7 at index 0, which the assignment must replace together with
    // its index.
    copy = table;
    ExpectSame(copy, reference);
    copy.RemoveAll(true);
    EXPECT_FALSE(copy.SearchIndex(7, index));
    EXPECT_TRUE(copy.Add(7, 1));
}

TEST(IndexedHashTable, FailedGrowthChangesNothing) {
    Indexed table;
    Linear reference;
    // Eight pairs fill the first sixteen slots to half: the ninth needs a larger index.
    for (u64 key = 0; key < 8; ++key) {
        table.Add(key * 3, u32(key));
        reference.Add(key * 3, u32(key));
    }
    {
        FailingAllocator failing;
        EXPECT_FALSE(table.Add(100, 1));
        EXPECT_FALSE(table.AddEmpty(101));
        Indexed empty;
        EXPECT_FALSE(empty.Copy(table));
        EXPECT_EQ(empty.GetCount(), 0u);
    }
    ExpectSame(table, reference);
    EXPECT_TRUE(table.Add(100, 1));
    u32 index = kInvalidIndex;
    EXPECT_TRUE(table.SearchIndex(100, index));
    // The old pairs take indexes 0 to 7, so 8 shows that the refused additions left no pair
    // behind.
    EXPECT_EQ(index, 8u);
}

}  // namespace
