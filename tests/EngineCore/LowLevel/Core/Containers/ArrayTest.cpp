/*
 * Pins down how Array grows, shrinks, moves its elements and fails. The expected capacities are
 * exact numbers, because the growth steps and the extra room taken by Append are part of what is
 * tested. Integer arrays show order and capacity, while an element type that owns heap memory
 * shows whether elements are constructed, moved and destroyed correctly. Failure is provoked by a
 * FailingAllocator that lives in an inner scope, and the array is examined after that scope has
 * ended.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "tests/support/FailingAllocator.h"

using namespace Velmora::EngineCore;
using Velmora::Test::FailingAllocator;

namespace {

// A relocatable element that owns heap memory (std::string is not relocatable bytewise).
class Text {
public:
    // Even the default value owns a block, so pText is never null and the comparison, copy and
    // destructor need no special case.
    Text() : pText(Dup("")) {}
    Text(const char* text) : pText(Dup(text)) {}
    Text(const std::string& text) : pText(Dup(text.c_str())) {}
    Text(const Text& other) : pText(Dup(other.pText)) {}
    Text& operator=(const Text& other) {
        if (this != &other) {
            // The copy is made before the old text is deleted, so an allocation that throws leaves
            // this element as it was.
            char* copy = Dup(other.pText);
            delete[] pText;
            pText = copy;
        }
        return *this;
    }
    ~Text() { delete[] pText; }
    bool operator==(const std::string& other) const { return other == pText; }

private:
    static char* Dup(const char* text) {
        char* copy = new char[strlen(text) + 1];
        strcpy(copy, text);
        return copy;
    }
    char* pText;
};

// Copies the elements into a std::vector, which the tests can compare with a literal list in one
// expectation.
template <typename T>
std::vector<T> Items(const Array<T>& array) {
    return std::vector<T>(array.begin(), array.end());
}

// Adds one value at a time, so the capacity follows the normal growth steps: up to four values
// give 4, five to eight give 8. Several tests count on these capacities.
Array<int> Make(std::initializer_list<int> values) {
    Array<int> array;
    for (int v : values) array.Add(v);
    return array;
}

// Capacity starts at 4, doubles up to 1024 and then grows by half: 1024 + 512 = 1536, and so on to
// 5184, the first step with room for 5000 elements.
TEST(Array, GrowthSequence) {
    const u32 sizeBefore = Memory::GetAllocSize();
    const u32 countBefore = Memory::GetAllocCount();
    {
        Array<int> array;
        EXPECT_EQ(array.GetItems(), nullptr);
        std::vector<u32> capacities;
        u32 last = 0;
        for (int i = 0; i < 5000; ++i) {
            ASSERT_EQ(array.Add(i), static_cast<u32>(i));
            if (array.GetCapacity() != last) capacities.push_back(last = array.GetCapacity());
        }
        const std::vector<u32> expected = {4, 8, 16, 32, 64, 128, 256, 512, 1024, 1536, 2304, 3456, 5184};
        EXPECT_EQ(capacities, expected);
        for (int i = 0; i < 5000; ++i) ASSERT_EQ(array[i], i);
        // Only the last block may still be counted, with its header; blocks left behind by the
        // earlier steps would show up in both counters.
        EXPECT_EQ(Memory::GetAllocSize(), sizeBefore + 5184 * sizeof(int) + Memory::kCountedBlockHeader);
        EXPECT_EQ(Memory::GetAllocCount(), countBefore + 1);
    }
    EXPECT_EQ(Memory::GetAllocSize(), sizeBefore);
    EXPECT_EQ(Memory::GetAllocCount(), countBefore);
}

TEST(Array, GrowthStepStopsAtTheLargestCount) {
    // Near the top of the range the step clamps to the largest count, and there it stops growing
    // (which AddEmpty reports as a failed growth).
    EXPECT_EQ(Array<int>::GrowthStep(0xAAAAAAAAu), 0xFFFFFFFFu);
    // Half as much again would overflow 32 bits here, so the result is clamped. The case above
    // reaches 0xFFFFFFFF exactly, as 0xAAAAAAAA + 0x55555555.
    EXPECT_EQ(Array<int>::GrowthStep(0xFFFFFFFEu), 0xFFFFFFFFu);
    EXPECT_EQ(Array<int>::GrowthStep(0xFFFFFFFFu), 0xFFFFFFFFu);
    // Just below the limit the plain step still applies: 0xAAAAAAA8 + 0x55555554 = 0xFFFFFFFC.
    EXPECT_EQ(Array<int>::GrowthStep(0xAAAAAAA8u), 0xFFFFFFFCu);
}

// Grow(0) takes the next growth step, while any other argument is added to the capacity, not to
// the count: 4 + 4 = 8, then 8 + 10 = 18 with no element stored.
TEST(Array, GrowAndFreeExtra) {
    Array<int> array;
    EXPECT_TRUE(array.Grow(0));
    EXPECT_EQ(array.GetCapacity(), 4u);
    EXPECT_NE(array.GetItems(), nullptr);
    array.Grow(4);
    EXPECT_EQ(array.GetCapacity(), 8u);
    EXPECT_TRUE(array.Grow(10));
    EXPECT_EQ(array.GetCapacity(), 18u);

    // With no elements there is nothing to keep, so the whole block goes; further down, five
    // elements keep a block of exactly five.
    array.FreeExtra();
    EXPECT_EQ(array.GetCapacity(), 0u);
    EXPECT_EQ(array.GetItems(), nullptr);

    for (int i = 0; i < 5; ++i) array.Add(i);
    EXPECT_EQ(array.GetCapacity(), 8u);
    array.FreeExtra();
    EXPECT_EQ(array.GetCapacity(), 5u);
    EXPECT_EQ(Items(array), (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(Array, AddEmpty) {
    Array<Text> array;
    array.Add("a");
    array.Add("b");
    // Returns the index of the first new element. With true the new elements are constructed, so
    // the last one compares equal to an empty text.
    EXPECT_EQ(array.AddEmpty(3, true), 2u);
    EXPECT_EQ(array.GetCount(), 5u);
    EXPECT_EQ(array[4], "");

    Array<int> raw = Make({1, 2});
    EXPECT_EQ(raw.AddEmpty(3, false), 2u);
    EXPECT_EQ(raw.GetCount(), 5u);
    EXPECT_EQ(raw.AddEmpty(100, false), 5u);
    // 105 elements are needed, and the capacity goes through the usual steps 8, 16, 32, 64 to 128
    // instead of stopping at 105.
    EXPECT_EQ(raw.GetCapacity(), 128u);
}

TEST(Array, InsertAndRemove) {
    Array<int> array = Make({1, 2});
    // An index equal to the count appends; a larger one, such as 9 below, is refused.
    EXPECT_TRUE(array.InsertAt(2, 3));
    EXPECT_TRUE(array.InsertAt(0, 0));
    EXPECT_EQ(Items(array), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_FALSE(array.InsertAt(9, 7));

    array.RemoveAt(1, 2);
    EXPECT_EQ(Items(array), (std::vector<int>{0, 3}));
    array = Make({1, 2, 3, 4});
    // The range 3 to 4 runs past the last index, so the call removes nothing instead of cutting
    // the range short.
    array.RemoveAt(3, 2);
    EXPECT_EQ(Items(array), (std::vector<int>{1, 2, 3, 4}));
    array.RemoveAt(3);
    EXPECT_EQ(Items(array), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(array.GetCapacity(), 4u);  // removals never shrink
}

// A list has to be strictly ascending and within the array, otherwise nothing at all is removed,
// not even the valid indices in it.
TEST(Array, RemoveAtManyCompactsOnceAndIgnoresBadLists) {
    struct Case {
        std::vector<u32> indices;
        std::vector<int> left;
    };
    const std::vector<int> full{0, 1, 2, 3, 4, 5};
    const Case cases[] = {
        {{1, 3, 4}, {0, 2, 5}},
        {{}, full},
        {{0}, {1, 2, 3, 4, 5}},
        {{5}, {0, 1, 2, 3, 4}},
        {{0, 1, 2, 3, 4, 5}, {}},
        {{3, 1}, full},  // not ascending
        {{2, 2}, full},  // repeated
        {{1, 6}, full},  // past the end
    };
    for (const Case& c : cases) {
        Array<int> array = Make({0, 1, 2, 3, 4, 5});
        array.RemoveAtMany(c.indices.data(), static_cast<u32>(c.indices.size()));
        EXPECT_EQ(Items(array), c.left);
        // Six elements took a capacity of 8, and removal keeps the block even when no element is
        // left.
        EXPECT_EQ(array.GetCapacity(), 8u);
    }

    // Removed elements are destroyed (ASan reports a leak otherwise), the others moved intact.
    Array<Text> texts;
    for (char c : std::string("abcde")) texts.Add(std::string(50, c));
    const u32 indices[] = {0, 2, 3};
    texts.RemoveAtMany(indices, 3);
    ASSERT_EQ(texts.GetCount(), 2u);
    EXPECT_EQ(texts[0], std::string(50, 'b'));
    EXPECT_EQ(texts[1], std::string(50, 'e'));
}

TEST(Array, AppendReservesTwiceTheOwnCount) {
    Array<int> array = Make({1, 2, 3, 4, 5});
    EXPECT_EQ(array.GetCapacity(), 8u);
    Array<int> other = Make({6, 7, 8});
    // Eight elements would fit the present block, yet Append asks for twice the own count plus the
    // new ones: 5 + 5 + 3 = 13. It returns the index of the first appended element.
    EXPECT_EQ(array.Append(other), 5u);
    EXPECT_EQ(array.GetCapacity(), 13u);
    EXPECT_EQ(Items(array), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));

    Array<int> copy;
    copy.Copy(array);
    EXPECT_EQ(Items(copy), Items(array));
    EXPECT_EQ(copy.GetCapacity(), 8u);
}

TEST(Array, AddIfNotPresent) {
    Array<int> array;
    EXPECT_TRUE(array.AddIfNotPresent(7));
    EXPECT_FALSE(array.AddIfNotPresent(7));
    EXPECT_EQ(array.GetCount(), 1u);
    EXPECT_EQ(array.Find(7), 0u);
    EXPECT_EQ(array.Find(8), kInvalidIndex);
}

TEST(Array, AddingOwnElementSurvivesGrowth) {
    Array<Text> array;
    for (int i = 0; i < 4; ++i) array.Add(std::string(40, static_cast<char>('a' + i)));
    // The array must be full here, otherwise the next Add wouldn't move to a new block and the
    // test would prove nothing.
    ASSERT_EQ(array.GetCount(), array.GetCapacity());
    array.Add(array[1]);  // grows while the value lives in the old block
    EXPECT_EQ(array[4], std::string(40, 'b'));

    while (array.GetCount() < array.GetCapacity()) array.Add("x");
    // Growth and shifting both happen while the argument refers to an element of the array. The
    // original "c" ends up at index 3, one place further on.
    EXPECT_TRUE(array.InsertAt(0, array[2]));
    EXPECT_EQ(array[0], std::string(40, 'c'));
    EXPECT_EQ(array[3], std::string(40, 'c'));
}

TEST(Array, FailedGrowthLeavesArrayUnchanged) {
    Array<int> array = Make({1, 2, 3, 4});
    const int* items = array.GetItems();
    {
        FailingAllocator failing;
        EXPECT_EQ(array.Add(5), kInvalidIndex);
        EXPECT_EQ(array.AddEmpty(2, true), kInvalidIndex);
        EXPECT_FALSE(array.InsertAt(0, 9));
        EXPECT_FALSE(array.InsertEmptyAt(1));
        EXPECT_FALSE(array.Grow(0));
        // The result says that 6 was absent, not that it was stored: the contents checked below
        // don't include it.
        EXPECT_TRUE(array.AddIfNotPresent(6));
    }
    EXPECT_EQ(array.GetItems(), items);
    EXPECT_EQ(array.GetCapacity(), 4u);
    EXPECT_EQ(Items(array), (std::vector<int>{1, 2, 3, 4}));

    // Leaves three elements in a block of four, so FreeExtra has a reason to ask for a smaller
    // block.
    array.RemoveAt(3);
    {
        FailingAllocator failing;
        array.FreeExtra();  // keeps the larger block when a smaller one cannot be had
    }
    EXPECT_EQ(array.GetCapacity(), 4u);
    EXPECT_EQ(Items(array), (std::vector<int>{1, 2, 3}));

    // The same past the doubling range, where a step asks for half the block again.
    Array<int> large;
    while (large.GetCount() < 1536) large.Add(static_cast<int>(large.GetCount()));
    ASSERT_EQ(large.GetCapacity(), 1536u);
    {
        FailingAllocator failing;
        // The block is full at 1536, so this Add needs the step to 2304.
        EXPECT_EQ(large.Add(-1), kInvalidIndex);
    }
    EXPECT_EQ(large.GetCapacity(), 1536u);
    EXPECT_EQ(large.GetCount(), 1536u);
    EXPECT_EQ(large[1535], 1535);
}

TEST(Array, ElementsAreDestroyedOnRemoval) {
    Array<Text> array;
    array.Add(std::string(100, 'x'));
    array.Add(std::string(100, 'y'));
    array.RemoveAt(0);
    EXPECT_EQ(array[0], std::string(100, 'y'));
    // The remaining string is destroyed and the block is given back, so the item pointer becomes
    // null.
    array.RemoveAll(true, true);
    EXPECT_EQ(array.GetItems(), nullptr);
    // ASan reports the test if either string leaked.
}

}  // namespace
