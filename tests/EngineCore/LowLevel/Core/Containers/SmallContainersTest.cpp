/*
 * Exercises four small containers at the edges of their capacity: a ring queue, a pool of slots, a
 * fixed-size string and a bit field. Each test builds its own object and follows a short script
 * whose expected values can be worked out by hand. Refusals are checked along with successes: a
 * full queue, an exhausted pool and an overlong string must report or ignore the request and keep
 * what they hold.
 */
#include <gtest/gtest.h>

#include <string>

#include "EngineCore/LowLevel/Core/Containers/BitField.h"
#include "EngineCore/LowLevel/Core/Containers/Pool.h"
#include "EngineCore/LowLevel/Core/Containers/Queue.h"
#include "EngineCore/LowLevel/Core/Strings/StaticString.h"
#include "tests/support/FailingAllocator.h"

using namespace Velmora::EngineCore;

namespace {

TEST(Queue, RingWrapsAndRefusesWhenFull) {
    Queue<int> queue(4);
    for (int i = 1; i <= 3; ++i) EXPECT_TRUE(queue.Push(i));
    queue.Pop();
    queue.Pop();
    // Two pops have moved the head to slot 2, so 4 goes into slot 3 while 5 and 6 wrap round to
    // slots 0 and 1.
    for (int i = 4; i <= 6; ++i) EXPECT_TRUE(queue.Push(i));
    EXPECT_EQ(queue.GetCount(), 4u);
    EXPECT_EQ(queue.GetHead(), 2u);
    EXPECT_FALSE(queue.Push(7));
    // ItemAt counts from the head and not from slot 0, so the items read 3, 4, 5, 6.
    for (u32 i = 0; i < 4; ++i) EXPECT_EQ(*queue.ItemAt(i), static_cast<int>(i + 3));
    EXPECT_EQ(queue.ItemAt(4), nullptr);
}

TEST(Queue, EmptyAndCapacityChanges) {
    Queue<int> queue(2);
    queue.Pop();  // nothing to pop
    EXPECT_EQ(queue.GetCount(), 0u);
    EXPECT_EQ(queue.ItemAt(0), nullptr);
    queue.Push(1);
    queue.SetCapacity(3);
    // Changing the capacity drops the queued items, so the 1 pushed above is gone.
    EXPECT_EQ(queue.GetCount(), 0u);
    EXPECT_EQ(queue.GetCapacity(), 3u);

    Queue<int> none;
    EXPECT_FALSE(none.Push(1));
    {
        Velmora::Test::FailingAllocator failing;
        Queue<int> starved(8);
        // The constructor can't return a failure; it shows as a capacity of 0, and pushes are then
        // refused.
        EXPECT_EQ(starved.GetCapacity(), 0u);
        EXPECT_FALSE(starved.Push(1));
    }
}

TEST(Pool, HandsOutSlotsInOrderAndReusesFreedOnes) {
    Pool<double> pool;
    ASSERT_TRUE(pool.Init(3));
    EXPECT_FALSE(pool.Contains(&pool));  // nothing in use yet
    double* a = pool.AllocItem();
    double* b = pool.AllocItem();
    double* c = pool.AllocItem();
    ASSERT_TRUE(a && b && c);
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);
    EXPECT_EQ(pool.AllocItem(), nullptr);
    EXPECT_EQ(pool.GetUsedCount(), 3u);
    EXPECT_TRUE(pool.Contains(b));
    double outside = 0;
    EXPECT_FALSE(pool.Contains(&outside));

    pool.FreeItem(b);
    EXPECT_EQ(pool.GetUsedCount(), 2u);
    EXPECT_EQ(pool.AllocItem(), b);
    pool.FreeItem(a);
    pool.FreeItem(c);
    pool.FreeItem(b);
    EXPECT_EQ(pool.GetUsedCount(), 0u);
    // The address still lies in the pool's storage, but with no slot in use Contains answers
    // false.
    EXPECT_FALSE(pool.Contains(a));
    // Freed slots go first on the free list: the last freed comes back first.
    EXPECT_EQ(pool.AllocItem(), b);
    EXPECT_EQ(pool.AllocItem(), c);
    EXPECT_EQ(pool.AllocItem(), a);
}

TEST(StaticString, AssignmentAndAppendRespectCapacity) {
    StaticString<1024> text;
    EXPECT_EQ(text.GetLength(), 0u);
    text = "";
    EXPECT_EQ(text.GetLength(), 0u);  // never set stays at 0
    text = std::string(1023, 'a').c_str();
    // The length counts the terminator: 1023 characters and the zero fill the capacity of 1024
    // exactly.
    EXPECT_EQ(text.GetLength(), 1024u);
    text = std::string(1024, 'b').c_str();
    // With its terminator the new text needs 1025 places, so the assignment is refused and the old
    // text stays.
    EXPECT_EQ(text.GetBuffer()[0], 'a');
    text = "";
    EXPECT_EQ(text.GetLength(), 1u);

    StaticString<8> small("abc");
    small += "defg";
    EXPECT_STREQ(small.GetBuffer(), "abcdefg");
    // Seven characters and the terminator already fill the eight places, so the append changes
    // nothing.
    small += "h";
    EXPECT_STREQ(small.GetBuffer(), "abcdefg");
}

TEST(StaticString, FindFirst) {
    struct Case {
        const char* text;
        const char* pattern;
        // The end is exclusive, and kInvalidIndex stands for the end of the text. In "hello" the
        // match for "lo" covers positions 3 and 4, so an end of 4 is too small.
        u32 start, end;
        // A whole word has no letter next to it: in "xab ab" the match at 1 follows an x, so 4 is
        // expected, while the hyphen in "a-b" separates words.
        bool caseSensitive, wholeWord;
        u32 expected;
    };
    const Case cases[] = {
        {"xab ab", "ab", 0, kInvalidIndex, true, true, 4},
        {"abc", "ab", 0, kInvalidIndex, true, true, kInvalidIndex},
        {"xab ab", "ab", 0, kInvalidIndex, true, false, 1},
        {"abc", "ab", 0, kInvalidIndex, true, false, 0},
        {"hello", "LL", 0, kInvalidIndex, false, false, 2},
        {"hello", "LL", 0, kInvalidIndex, true, false, kInvalidIndex},
        {"hello", "lo", 0, 4, true, false, kInvalidIndex},  // must end at or before end
        {"hello", "lo", 4, 5, true, false, kInvalidIndex},  // range shorter than pattern
        {"hello", "l", 3, 5, true, false, 3},
        {"hello", "l", 0, 6, true, false, kInvalidIndex},  // end beyond the text
        {"hello", "", 0, kInvalidIndex, true, false, kInvalidIndex},
        {"", "a", 0, kInvalidIndex, true, false, kInvalidIndex},
        {"a-b", "b", 0, kInvalidIndex, true, true, 2},
    };
    for (const Case& c : cases) {
        StaticString<64> text(c.text);
        EXPECT_EQ(text.FindFirst(c.pattern, c.start, c.end, c.caseSensitive, c.wholeWord), c.expected)
            << c.text << " / " << c.pattern;
    }
}

TEST(BitField, WordsAndBits) {
    BitField256 keys;
    keys.Set(0);
    keys.Set(33);
    keys.Set(255);
    EXPECT_TRUE(keys.Test(33));
    EXPECT_FALSE(keys.Test(32));
    // Bit 33 is bit 1 of word 1 (33 = 32 + 1), giving 2; bit 255 is the top bit of word 7.
    EXPECT_EQ(keys.GetWord(1), 2u);
    EXPECT_EQ(keys.GetWord(7), 0x80000000u);
    keys.Clear(33);
    EXPECT_EQ(keys.GetWord(1), 0u);

    BitField32 flags(0x5);
    flags.Set(4);
    EXPECT_EQ(flags.GetBits(), 0x15u);
    EXPECT_TRUE(flags.Test(2));
}

}  // namespace
