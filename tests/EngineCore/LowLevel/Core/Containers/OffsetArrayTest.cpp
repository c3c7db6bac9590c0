#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <new>
#include <random>
#include <string>

#include "EngineCore/LowLevel/Core/Containers/OffsetArray.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"

using namespace Velmora::EngineCore;

namespace {

typedef OffsetArray<String> Texts;

std::deque<std::string> ElementsOf(const Texts& texts) {
    std::deque<std::string> out;
    for (const String& text : texts) out.push_back(text.GetText());
    return out;
}

// Removals and insertions at the front, in the middle and at the end, in a random order, read
// back by index, by walk and by search as a deque holding the same elements reads them; copies and
// exchanges take the elements alone.
TEST(OffsetArray, ReadsAsTheSameElementsInOrder) {
    std::mt19937 random(7);
    Texts texts;
    std::deque<std::string> model;
    for (int step = 0; step < 4000; ++step) {
        const u32 count = texts.GetCount();
        const std::string value = "v" + std::to_string(step);
        switch (random() % 7) {
            case 0:
            case 1:
                ASSERT_TRUE(texts.InsertAt(0, String(value.c_str())));
                model.push_front(value);
                break;
            case 2:
                texts.RemoveAt(0);
                if (!model.empty()) model.pop_front();
                break;
            case 3: {
                ASSERT_NE(texts.Add(String(value.c_str())), kInvalidIndex);
                model.push_back(value);
                break;
            }
            case 4: {
                const u32 at = count ? static_cast<u32>(random() % (count + 1)) : 0;
                ASSERT_TRUE(texts.InsertAt(at, String(value.c_str())));
                model.insert(model.begin() + at, value);
                break;
            }
            case 5:
                if (count) {
                    const u32 at = static_cast<u32>(random() % count);
                    const u32 n = 1 + static_cast<u32>(random() % (count - at));
                    texts.RemoveAt(at, n);
                    model.erase(model.begin() + at, model.begin() + at + n);
                }
                break;
            default:
                // The first element inserted again before itself: a copy, taken before the front moves.
                if (count) {
                    ASSERT_TRUE(texts.InsertAt(0, texts[count - 1]));
                    model.push_front(model.back());
                }
                break;
        }
        ASSERT_EQ(texts.GetCount(), model.size()) << step;
        ASSERT_EQ(ElementsOf(texts), model) << step;
        if (!model.empty()) {
            EXPECT_EQ(std::string(texts[0].GetText()), model.front());
            EXPECT_EQ(texts.Find(String(model.back().c_str())),
                      static_cast<u32>(std::find(model.begin(), model.end(), model.back()) - model.begin()));
        }
        ASSERT_GE(texts.GetCapacity(), texts.GetCount());
    }
    Texts copy(texts);
    EXPECT_EQ(ElementsOf(copy), model);
    Texts other;
    other.Add(String("x"));
    other.Swap(copy);
    EXPECT_EQ(ElementsOf(other), model);
    EXPECT_EQ(ElementsOf(copy), std::deque<std::string>{"x"});
    texts.FreeExtra();
    EXPECT_EQ(texts.GetCapacity(), texts.GetCount());
    EXPECT_EQ(ElementsOf(texts), model);
    texts.RemoveAll();
    EXPECT_TRUE(texts.IsEmpty());
    EXPECT_EQ(texts.Find(String("x")), kInvalidIndex);
}

// A queue (added at the end, taken from the front) and a stack at the front keep their order and
// hold a bounded number of spare slots; the raw slot opened at the front is the caller's to build.
TEST(OffsetArray, QueueAndFrontStack) {
    Texts queue;
    for (int i = 0; i < 1000; ++i) {
        queue.Add(String(std::to_string(i).c_str()));
        if (i % 3 != 2) continue;
        EXPECT_EQ(std::string(queue[0].GetText()), std::to_string(i / 3));
        queue.RemoveAt(0);
    }
    EXPECT_EQ(queue.GetCount(), 667u);
    EXPECT_EQ(std::string(queue[0].GetText()), "333");
    EXPECT_EQ(std::string(queue[666].GetText()), "999");
    EXPECT_LE(queue.GetCapacity(), 2 * 1000u);

    Texts stack;
    for (int i = 0; i < 1000; ++i) {
        ASSERT_TRUE(stack.InsertEmptyAt(0));
        new (&stack[0]) String(std::to_string(i).c_str());
    }
    for (int i = 999; i >= 0; --i) {
        ASSERT_EQ(std::string(stack[0].GetText()), std::to_string(i));
        stack.RemoveAt(0);
    }
    EXPECT_TRUE(stack.IsEmpty());
    EXPECT_FALSE(stack.InsertEmptyAt(1));
    EXPECT_FALSE(stack.InsertAt(1, String("x")));
}

}  // namespace
