/*
 * Exercises tables that keep keys and values in two parallel arrays, where the entry at one index
 * of the first belongs to the same index of the second. The plain HashTable keeps insertion order,
 * whereas the string, integer and pointer tables keep their keys sorted, so most expectations
 * compare both arrays in full. Random edits are checked against std::map, and the bulk operations
 * against the same work done one key at a time. Other tests pass in references to a table's own
 * elements or make allocations fail, and then check that both arrays still match.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "EngineCore/LowLevel/Core/Containers/HashTable.h"
#include "EngineCore/LowLevel/Core/Containers/IntegerHashTable.h"
#include "EngineCore/LowLevel/Core/Containers/IntegerHashTable128.h"
#include "EngineCore/LowLevel/Core/Containers/IntegerHashTable64.h"
#include "EngineCore/LowLevel/Core/Containers/PointerHashTable.h"
#include "EngineCore/LowLevel/Core/Containers/StringHashTable.h"
#include "tests/support/FailingAllocator.h"

using namespace Velmora::EngineCore;
using Velmora::Test::FailingAllocator;

namespace {

// Turns the keys into std::string in table order, so they can be compared with a literal list.
template <typename Table>
std::vector<std::string> StringKeys(const Table& table) {
    std::vector<std::string> keys;
    for (const String& key : table.GetKeys()) keys.emplace_back(key.GetText(), key.GetCharCount());
    return keys;
}

// The element type is taken from GetKeyAt without its reference and const, so one helper serves
// every key width.
template <typename Table>
auto Keys(const Table& table) {
    using K = typename std::decay<decltype(table.GetKeyAt(0))>::type;
    return std::vector<K>(table.GetKeys().begin(), table.GetKeys().end());
}

template <typename Table>
auto Values(const Table& table) {
    using V = typename std::decay<decltype(table.GetValueAt(0))>::type;
    return std::vector<V>(table.GetValues().begin(), table.GetValues().end());
}

// Takes the most significant word first, as a number is written, while the struct stores the least
// significant word first.
uint128 Key128(u32 w3, u32 w2, u32 w1, u32 w0) { return uint128{{w0, w1, w2, w3}}; }

TEST(HashTable, StringKeysSortByLengthThenBytes) {
    StringHashTable<int> table;
    const char* const names[] = {"bb", "a", "ab", "c"};
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(table.Add(names[i], i));
    EXPECT_EQ(StringKeys(table), (std::vector<std::string>{"a", "c", "ab", "bb"}));
    // The values were numbered in insertion order, so 1, 3, 2, 0 shows that each value moved
    // together with its key.
    EXPECT_EQ(Values(table), (std::vector<int>{1, 3, 2, 0}));

    // No buffer sorts before the terminator alone; bytes compare unsigned and with case.
    String terminatorOnly("x");
    terminatorOnly.RemoveData(0, 1);
    StringHashTable<int> edge;
    // As a signed char this byte would be negative and sort before the letters; compared as
    // unsigned it comes last.
    EXPECT_TRUE(edge.Add("\xE9", 1));
    EXPECT_TRUE(edge.Add("z", 2));
    EXPECT_TRUE(edge.Add("Z", 3));
    EXPECT_TRUE(edge.Add(terminatorOnly, 4));
    EXPECT_TRUE(edge.Add(String(), 5));
    // A key without a buffer is still an ordinary key, so adding it twice is refused.
    EXPECT_FALSE(edge.Add(String(), 6));
    EXPECT_EQ(Values(edge), (std::vector<int>{5, 4, 3, 2, 1}));
    u32 index = 99;
    EXPECT_TRUE(edge.SearchIndex(terminatorOnly, index));
    EXPECT_EQ(index, 1u);
}

TEST(HashTable, AddOfAPresentKeyKeepsTheOldValue) {
    StringHashTable<int> table;
    EXPECT_TRUE(table.Add("key", 1));
    EXPECT_FALSE(table.Add("key", 2));
    EXPECT_FALSE(table.AddEmpty("key"));
    // The entry gets a default value, which the lookup below reads as 0.
    EXPECT_TRUE(table.AddEmpty("other"));
    u32 index = kInvalidIndex;
    ASSERT_TRUE(table.SearchIndex("key", index));
    EXPECT_EQ(table.GetValueAt(index), 1);
    ASSERT_TRUE(table.SearchIndex("other", index));
    EXPECT_EQ(table.GetValueAt(index), 0);
    EXPECT_EQ(table.GetCount(), 2u);
}

TEST(HashTable, IntegerKeysAndRemoval) {
    IntegerHashTable<char> table;
    table.Add(5, 'e');
    table.Add(1, 'a');
    table.Add(3, 'c');
    EXPECT_EQ(Keys(table), (std::vector<u32>{1, 3, 5}));
    EXPECT_EQ(Values(table), (std::vector<char>{'a', 'c', 'e'}));
    EXPECT_TRUE(table.Remove(3));
    EXPECT_FALSE(table.Remove(3));
    EXPECT_EQ(Keys(table), (std::vector<u32>{1, 5}));
    EXPECT_EQ(Values(table), (std::vector<char>{'a', 'e'}));
    // Here the argument is a position, not a key.
    table.RemoveAt(7);  // beyond the arrays: nothing
    EXPECT_EQ(table.GetCount(), 2u);
    // The largest and the smallest key: a signed comparison would put 0xFFFFFFFF in front of 0.
    EXPECT_TRUE(table.Add(0xFFFFFFFFu, 'z'));
    EXPECT_TRUE(table.Add(0, '0'));
    EXPECT_EQ(Keys(table), (std::vector<u32>{0, 1, 5, 0xFFFFFFFFu}));
}

// The keys are chosen so that comparing only the low word, or comparing as signed, gives a wrong
// order: 0x100000000 has a low word of 0 but must follow 0xFFFFFFFF.
TEST(HashTable, WideKeysSortAsUnsignedNumbers) {
    IntegerHashTable64<int> table64;
    table64.Add(0x100000000ull, 1);
    table64.Add(0xFFFFFFFFull, 2);
    table64.Add(0xFFFFFFFFFFFFFFFFull, 3);
    table64.Add(0, 4);
    EXPECT_EQ(Keys(table64), (std::vector<u64>{0, 0xFFFFFFFFull, 0x100000000ull, 0xFFFFFFFFFFFFFFFFull}));

    IntegerHashTable128<int> table128;
    // In ascending order these are the entries 2, 4, 3, 1, 0, 5, with the deciding word moving
    // from the lowest to the highest.
    const uint128 keys[] = {Key128(1, 0, 0, 0), Key128(0, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF), Key128(0, 0, 0, 1),
                            Key128(0, 1, 0, 0), Key128(0, 0, 1, 0), Key128(1, 0, 0, 1)};
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(table128.Add(keys[i], i));
    EXPECT_FALSE(table128.Add(Key128(0, 1, 0, 0), 9));
    EXPECT_EQ(Values(table128), (std::vector<int>{2, 4, 3, 1, 0, 5}));
    u32 index = 0;
    // SearchInsertionIndex returns false for a key that is already present and true where a new
    // one could go. (0, 0, 1, 1) belongs after the keys at positions 0 and 1, hence index 2.
    EXPECT_FALSE(table128.SearchInsertionIndex(Key128(0, 0, 1, 0), index));
    EXPECT_TRUE(table128.SearchInsertionIndex(Key128(0, 0, 1, 1), index));
    EXPECT_EQ(index, 2u);
}

// A failed search must not touch the caller's index, so 1234 survives all three. A search for an
// insertion place does set it, to 0 in an empty table.
TEST(HashTable, SearchOnAnEmptyTableLeavesTheIndex) {
    StringHashTable<int> strings;
    IntegerHashTable<int> integers;
    HashTable<int, int> linear;
    u32 index = 1234;
    EXPECT_FALSE(strings.SearchIndex("a", index));
    EXPECT_FALSE(integers.SearchIndex(1, index));
    EXPECT_FALSE(linear.SearchIndex(1, index));
    EXPECT_EQ(index, 1234u);
    EXPECT_TRUE(strings.SearchInsertionIndex("a", index));
    EXPECT_EQ(index, 0u);
}

TEST(HashTable, CopyAndRemoveAll) {
    StringHashTable<int> source;
    for (const char* key : {"delta", "a", "bb", "c"}) source.Add(key, static_cast<int>(std::strlen(key)));
    StringHashTable<int> target;
    target.Add("zzz", 7);
    target.Add("y", 8);
    // Copy replaces the contents: neither "zzz" nor "y" is left afterwards.
    EXPECT_TRUE(target.Copy(source));
    EXPECT_EQ(StringKeys(target), StringKeys(source));
    EXPECT_EQ(Values(target), Values(source));
    // Still sorted: a new key lands in order.
    target.Add("b", 1);
    EXPECT_EQ(StringKeys(target), (std::vector<std::string>{"a", "b", "c", "bb", "delta"}));

    // False empties the table but keeps both blocks for reuse; true releases them as well.
    target.RemoveAll(false);
    EXPECT_EQ(target.GetCount(), 0u);
    EXPECT_NE(target.GetKeys().GetCapacity(), 0u);
    EXPECT_NE(target.GetValues().GetCapacity(), 0u);
    target.RemoveAll(true);
    EXPECT_EQ(target.GetKeys().GetCapacity(), 0u);
    EXPECT_EQ(target.GetValues().GetCapacity(), 0u);
}

TEST(HashTable, BaseTableKeepsInsertionOrder) {
    HashTable<String, int> table;
    for (const char* key : {"c", "a", "bb", "a"}) table.Add(key, 1);
    EXPECT_EQ(StringKeys(table), (std::vector<std::string>{"c", "a", "bb"}));
    // Removal closes the gap and keeps the order of the rest, so "bb" moves from index 2 to 1.
    EXPECT_TRUE(table.Remove("c"));
    EXPECT_EQ(StringKeys(table), (std::vector<std::string>{"a", "bb"}));
    u32 index = kInvalidIndex;
    EXPECT_TRUE(table.SearchIndex("bb", index));
    EXPECT_EQ(index, 1u);
    // No buffer and the terminator alone are different keys.
    String terminatorOnly("x");
    terminatorOnly.RemoveData(0, 1);
    EXPECT_TRUE(table.Add(String(), 1));
    EXPECT_TRUE(table.Add(terminatorOnly, 2));
    EXPECT_FALSE(table.Add(terminatorOnly, 3));
    EXPECT_EQ(table.GetCount(), 4u);
}

// Arguments may refer to the table's own keys and values, so an insertion has to deal with
// elements that move while it still needs them.
TEST(HashTable, ElementsOfTheSameTableCanBeAdded) {
    StringHashTable<String> table;
    for (const char* key : {"b", "d", "f", "h"}) table.Add(key, String("value of ") += key);
    // Both arrays are full: the next insertion moves them.
    ASSERT_EQ(table.GetKeys().GetCount(), table.GetKeys().GetCapacity());
    ASSERT_EQ(table.GetValues().GetCount(), table.GetValues().GetCapacity());
    // A key that is a stored value, with a value that is a stored key in front of the insertion.
    EXPECT_TRUE(table.Add(table.GetValueAt(0), table.GetKeyAt(3)));
    u32 index = kInvalidIndex;
    ASSERT_TRUE(table.SearchIndex("value of b", index));
    EXPECT_STREQ(table.GetValueAt(index).GetText(), "h");
    // "a" goes to the front and shifts each key by one. Reading position 2 after the shift would
    // give "d" instead of the expected "f".
    EXPECT_TRUE(table.Add("a", table.GetKeyAt(2)));
    ASSERT_TRUE(table.SearchIndex("a", index));
    EXPECT_STREQ(table.GetValueAt(index).GetText(), "f");

    // The same for the plain table: four pairs fill both arrays, so the fifth Add has to move the
    // blocks its arguments live in.
    HashTable<String, String> linear;
    linear.Add("x", "y");
    linear.Add("z", "w");
    linear.Add("u", "v");
    linear.Add("s", "t");
    EXPECT_TRUE(linear.Add(linear.GetValueAt(0), linear.GetKeyAt(3)));
    EXPECT_STREQ(linear.GetKeyAt(4).GetText(), "y");
    EXPECT_STREQ(linear.GetValueAt(4).GetText(), "s");
}

// An insertion touches two arrays, and if either can't grow, neither may change; otherwise keys
// and values would no longer line up.
TEST(HashTable, FailedGrowthLeavesBothArraysAlike) {
    StringHashTable<int> table;
    for (int i = 0; i < 4; ++i) table.Add(String(static_cast<unsigned int>(i), 10), i);
    StringHashTable<int> other;
    for (int i = 0; i < 4; ++i) other.Add(String(static_cast<unsigned int>(i + 10), 10), i);
    {
        FailingAllocator failing;
        EXPECT_FALSE(table.Add("new", 9));
        EXPECT_FALSE(table.AddEmpty("new"));
        const String keys[] = {"x", "y"};
        const int values[] = {1, 2};
        EXPECT_EQ(table.AddMany(2, keys, values), 0u);
        EXPECT_TRUE(other.Copy(table));  // fits in the blocks it already has
        StringHashTable<int> empty;
        // Without blocks of its own the target needs memory, so the copy fails and the table stays
        // empty.
        EXPECT_FALSE(empty.Copy(table));
        EXPECT_EQ(empty.GetCount(), 0u);
    }
    EXPECT_EQ(table.GetKeys().GetCount(), 4u);
    EXPECT_EQ(table.GetValues().GetCount(), 4u);
    EXPECT_EQ(StringKeys(other), StringKeys(table));

    // The key block can grow, the (larger) value block cannot.
    IntegerHashTable<u64> wide;
    for (u32 i = 0; i < 4; ++i) wide.Add(i, i);
    {
        // Eight u32 keys with their header stay one byte below this size and can be had, but eight
        // u64 values take 64 bytes plus header and are refused.
        FailingAllocator failing(8 * sizeof(u32) + Memory::kCountedBlockHeader + 1);
        EXPECT_FALSE(wide.Add(2, 0));
        // The key array alone could take the 9; the equal counts below show that it wasn't left
        // there without a value.
        EXPECT_FALSE(wide.Add(9, 9));
    }
    EXPECT_EQ(wide.GetKeys().GetCount(), 4u);
    EXPECT_EQ(wide.GetValues().GetCount(), 4u);
    // After the allocator's scope the same insertion works, so the failure did no lasting harm.
    EXPECT_TRUE(wide.Add(9, 9));
    EXPECT_EQ(Keys(wide), (std::vector<u32>{0, 1, 2, 3, 9}));
}

// Runs 20000 random edits on two tables and two std::map references in step. The return values are
// compared on each edit, the complete contents at the end.
TEST(HashTable, MatchesAnOrderedMapUnderRandomEdits) {
    std::mt19937 random(1234);
    IntegerHashTable<u32> integers;
    StringHashTable<u32> strings;
    std::map<u32, u32> integerReference;
    std::map<std::pair<size_t, std::string>, u32> stringReference;  // length first, then bytes
    for (int step = 0; step < 20000; ++step) {
        const u32 key = random() % 3000;
        const u32 value = random();
        char text[16];
        // 100003 is prime and the keys stay below it, so different keys give different texts, of
        // one to six digits. That keeps the string table in step with the integer table and mixes
        // key lengths.
        std::snprintf(text, sizeof(text), "%u", key * 7919u % 100003u);
        const std::pair<size_t, std::string> textKey(std::strlen(text), text);
        // About one edit in four removes, and many of the keys drawn are absent, so failed
        // removals are covered too.
        if (random() % 4 == 0) {
            EXPECT_EQ(integers.Remove(key), integerReference.erase(key) == 1);
            EXPECT_EQ(strings.Remove(text), stringReference.erase(textKey) == 1);
        } else {
            // emplace keeps the old value of a present key, which is exactly what Add has to do.
            EXPECT_EQ(integers.Add(key, value), integerReference.emplace(key, value).second);
            EXPECT_EQ(strings.Add(text, value), stringReference.emplace(textKey, value).second);
        }
    }
    ASSERT_EQ(integers.GetCount(), integerReference.size());
    ASSERT_EQ(strings.GetCount(), stringReference.size());
    u32 i = 0;
    for (const auto& pair : integerReference) {
        EXPECT_EQ(integers.GetKeyAt(i), pair.first);
        EXPECT_EQ(integers.GetValueAt(i), pair.second);
        u32 index = kInvalidIndex;
        EXPECT_TRUE(integers.SearchIndex(pair.first, index));
        // The position found by the search has to equal the rank of the key in the ordered map.
        EXPECT_EQ(index, i++);
    }
    i = 0;
    for (const auto& pair : stringReference) {
        EXPECT_STREQ(strings.GetKeyAt(i).GetText(), pair.first.second.c_str());
        EXPECT_EQ(strings.GetValueAt(i++), pair.second);
    }
}

// Both tables start with the same entries. The batch is unsorted and can contain repeats and keys
// already present; in each case the first value has to win, as it does with single adds.
TEST(HashTable, AddManyEqualsAddingOneByOne) {
    std::mt19937 random(99);
    StringHashTable<u32> bulk;
    StringHashTable<u32> single;
    for (u32 i = 0; i < 500; ++i) {
        const String key(random() % 2000, 10);
        bulk.Add(key, i);
        single.Add(key, i);
    }
    std::vector<String> keys;
    std::vector<u32> values;
    for (u32 i = 0; i < 3000; ++i) {
        keys.emplace_back(random() % 4000, 16);
        values.push_back(i);
    }
    u32 added = 0;
    for (u32 i = 0; i < keys.size(); ++i) added += single.Add(keys[i], values[i]) ? 1 : 0;
    EXPECT_EQ(bulk.AddMany(static_cast<u32>(keys.size()), keys.data(), values.data()), added);
    EXPECT_EQ(StringKeys(bulk), StringKeys(single));
    EXPECT_EQ(Values(bulk), Values(single));

    // A batch taken from the table itself.
    IntegerHashTable<u32> self;
    for (u32 k : {4u, 2u, 8u}) self.Add(k, k * 10);
    // The arguments point into the table's own arrays. As all three keys are present, nothing is
    // added and the count stays at 3.
    EXPECT_EQ(self.AddMany(3, self.GetKeys().GetItems(), self.GetValues().GetItems()), 0u);
    EXPECT_EQ(self.GetCount(), 3u);
}

TEST(HashTable, RemoveManyEqualsRemovingOneByOne) {
    std::mt19937 random(31);
    StringHashTable<u32> bulk;
    StringHashTable<u32> single;
    for (u32 i = 0; i < 600; ++i) {
        const String key(random() % 1500, 10);
        bulk.Add(key, i);
        single.Add(key, i);
    }
    // Present keys, absent ones and repeats, in no order.
    std::vector<String> keys;
    for (u32 i = 0; i < 400; ++i) keys.emplace_back(random() % 2000, 10);
    u32 removed = 0;
    for (const String& key : keys) removed += single.Remove(key) ? 1 : 0;
    // Makes sure that the comparison means something: a batch that removed next to nothing would
    // agree too easily.
    ASSERT_GT(removed, 50u);
    EXPECT_EQ(bulk.RemoveMany(static_cast<u32>(keys.size()), keys.data()), removed);
    EXPECT_EQ(StringKeys(bulk), StringKeys(single));
    EXPECT_EQ(Values(bulk), Values(single));

    // Keys taken from the table itself; without room for the positions they stay, while other
    // keys go one at a time.
    IntegerHashTable<u32> self;
    for (u32 k : {4u, 2u, 8u, 6u}) self.Add(k, k * 10);
    {
        FailingAllocator failing;
        // Sorted, the keys are 2, 4, 6, 8 and the batch points at 4 and 6. Removing them one at a
        // time would shift the array under the batch: once 4 is gone, its second place holds 8. So
        // without memory for the positions nothing is removed.
        EXPECT_EQ(self.RemoveMany(2, self.GetKeys().GetItems() + 1), 0u);
    }
    EXPECT_EQ(self.RemoveMany(2, self.GetKeys().GetItems() + 1), 2u);
    EXPECT_EQ(Keys(self), (std::vector<u32>{2, 8}));
    EXPECT_EQ(Values(self), (std::vector<u32>{20, 80}));
    int objects[3];
    PointerHashTable<int> pointers;
    for (int i = 0; i < 3; ++i) pointers.Add(&objects[i], i);
    // A separate array, which doesn't move when the table changes, so the fallback of single
    // removals can be used. The repeated pointer counts only once, hence 2.
    int* const gone[] = {&objects[2], &objects[0], &objects[2]};
    {
        FailingAllocator failing;
        EXPECT_EQ(pointers.RemoveMany(3, gone), 2u);
    }
    ASSERT_EQ(pointers.GetCount(), 1u);
    EXPECT_EQ(pointers.GetValueAt(0), 1);
    EXPECT_EQ(pointers.RemoveMany(0, gone), 0u);
}

// The objects are elements of one array, so their addresses rise with the index and the expected
// order is known whatever the insertion order.
TEST(HashTable, PointerKeysSortByAddress) {
    int objects[4];
    PointerHashTable<int> table;
    EXPECT_TRUE(table.Add(&objects[2], 2));
    EXPECT_TRUE(table.Add(&objects[0], 0));
    EXPECT_TRUE(table.Add(&objects[3], 3));
    EXPECT_FALSE(table.Add(&objects[0], 9));
    EXPECT_TRUE(table.Add(&objects[1], 1));
    for (u32 i = 0; i < 4; ++i) {
        EXPECT_EQ(table.GetKeyAt(i), &objects[i]);
        EXPECT_EQ(table.GetValueAt(i), static_cast<int>(i));
    }
    u32 index = kInvalidIndex;
    EXPECT_TRUE(table.SearchIndex(&objects[3], index));
    EXPECT_EQ(index, 3u);
    EXPECT_TRUE(table.Remove(&objects[1]));
    EXPECT_FALSE(table.SearchIndex(&objects[1], index));
    EXPECT_EQ(table.GetCount(), 3u);
}

}  // namespace
