// Native values: the string pool's bounds, copies and growth, and the conversions every native
// function applies to its arguments.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "EngineCore/KVEX/KVEXAIVariable.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "tests/support/FailingAllocator.h"

using KVEX::AIVariable;
using namespace Velmora::EngineCore;

namespace {

// Collects the log's errors while it lives.
class ErrorRecorder {
public:
    // The callback is a plain function pointer and its lambda captures nothing, so the lines live
    // in static storage. They are cleared here because they would otherwise carry over from an
    // earlier recorder.
    ErrorRecorder() {
        Lines().clear();
        Log::SetErrorCallback(
            [](int category, const char* text) { Lines().push_back(std::to_string(category) + ":" + text); });
    }
    ~ErrorRecorder() { Log::SetErrorCallback(nullptr); }
    static std::vector<std::string>& Lines() {
        static std::vector<std::string> lines;
        return lines;
    }
};

// Each test starts from the pool a first script runtime makes: the default size, empty.
class KVEXStringPoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A reset alone would keep a larger pool left by an earlier test, as it never shrinks one.
        // Freeing first makes the next reset allocate exactly the default size.
        AIVariable::FreeStringPool();
        ASSERT_TRUE(AIVariable::ResetStringPool(AIVariable::kDefaultStringPoolSize));
    }
    void TearDown() override { AIVariable::FreeStringPool(); }
};

// Builds the expected log line; the leading "1:" is the category that ErrorRecorder puts before
// the text.
std::string Overflow(u32 requested, u32 left, u32 size) {
    return "1:KVEX::AIVariable::StringPool overflow: " + std::to_string(requested) + " bytes requested, only " +
           std::to_string(left) + " on " + std::to_string(size) + " available";
}

AIVariable Number(float number) {
    AIVariable value;
    value.SetNumberValue(number);
    return value;
}
// Points at the caller's text instead of copying it, so these values take no pool bytes. A null
// text gives a value that is tagged as a string but has no characters.
AIVariable Text(const char* text) {
    AIVariable value = {};
    value.iTag = AIVariable::kTagString;
    value.szString = text;
    return value;
}
// Writes the payload directly so that a test can make booleans other than 0 and 1.
AIVariable Boolean(u8 lowByte) {
    AIVariable value = {};
    value.iTag = AIVariable::kTagBoolean;
    value.iBoolean = lowByte;
    return value;
}
AIVariable Handle(u32 handle) {
    AIVariable value;
    value.SetHandleValue(handle);
    return value;
}
AIVariable Nil() {
    AIVariable value;
    value.SetNilValue();
    return value;
}

TEST_F(KVEXStringPoolTest, ExactFitThenOverflowLeavesWhatWasHandedOut) {
    ErrorRecorder errors;
    char* first = AIVariable::GetStringPoolBufferAndCopy("kept");
    ASSERT_NE(first, nullptr);
    // "kept" took 4 characters and a NUL, so 1048576 - 5 = 1048571 bytes are left and this request
    // takes every one of them. The next byte asked for must fail.
    char* rest = AIVariable::GetStringPoolBuffer(AIVariable::kDefaultStringPoolSize - 5);
    ASSERT_NE(rest, nullptr);
    EXPECT_EQ(rest, first + 5);
    EXPECT_EQ(AIVariable::GetStringPoolCursor(), AIVariable::kDefaultStringPoolSize);
    EXPECT_TRUE(ErrorRecorder::Lines().empty());

    // A refused request returns null and does not move the cursor, so all three messages report 0
    // bytes left. "x" asks for 2 bytes, its character and the NUL, while the counted copy asks for
    // exactly its count of 3.
    EXPECT_EQ(AIVariable::GetStringPoolBuffer(1), nullptr);
    EXPECT_EQ(AIVariable::GetStringPoolBufferAndCopy("x"), nullptr);
    EXPECT_EQ(AIVariable::GetStringPoolBufferAndCopy(3, "abc"), nullptr);
    EXPECT_EQ(ErrorRecorder::Lines(),
              (std::vector<std::string>{Overflow(1, 0, 1048576), Overflow(2, 0, 1048576), Overflow(3, 0, 1048576)}));
    EXPECT_STREQ(first, "kept");

    // A number's text takes a fixed block; without one it is empty. A string result reads empty.
    EXPECT_STREQ(Number(2.5f).GetStringValue(), "");
    AIVariable result;
    result.SetStringValue("lost");
    EXPECT_EQ(result.iTag, AIVariable::kTagString);
    // The failed copy leaves a string tag with a null pointer, so code that reads szString
    // directly must expect null. GetStringValue turns it into an empty text.
    EXPECT_EQ(result.szString, nullptr);
    EXPECT_STREQ(result.GetStringValue(), "");
    // Three refusals above, one for the number's text and one for "lost" make five. Reading the
    // null string afterwards logs nothing. Entry 3 is the number's text, whose block is 32 bytes
    // whatever its length.
    EXPECT_EQ(ErrorRecorder::Lines().size(), 5u);
    EXPECT_EQ(ErrorRecorder::Lines()[3], Overflow(32, 0, 1048576));
}

// A given count includes the closing NUL: 3 bytes of "abc" give "ab", and 4 give "abc". A count of
// 0 or a null source gives null, takes nothing and logs no error.
TEST_F(KVEXStringPoolTest, CopiesTakeTheirBytesAndEndWithANul) {
    ErrorRecorder errors;
    const struct {
        const char* szBytes;
        int iCount;          // -1: copy the C string
        const char* szCopy;  // null: no copy
        u32 iTaken;
    } cases[] = {
        {"", -1, "", 1}, {"abc", -1, "abc", 4}, {"abc", 3, "ab", 3},       {"abc", 4, "abc", 4},
        {"x", 1, "", 1}, {"x", 0, nullptr, 0},  {nullptr, -1, nullptr, 0}, {nullptr, 2, nullptr, 0},
    };
    for (const auto& c : cases) {
        // The pool is not reset between cases, so each one is measured from its own starting
        // cursor.
        const u32 before = AIVariable::GetStringPoolCursor();
        const char* copy = c.iCount < 0 ? AIVariable::GetStringPoolBufferAndCopy(c.szBytes)
                                        : AIVariable::GetStringPoolBufferAndCopy(static_cast<u32>(c.iCount), c.szBytes);
        const std::string label = std::string(c.szBytes ? c.szBytes : "null") + " " + std::to_string(c.iCount);
        if (c.szCopy)
            EXPECT_STREQ(copy, c.szCopy) << label;
        else
            EXPECT_EQ(copy, nullptr) << label;
        EXPECT_EQ(AIVariable::GetStringPoolCursor() - before, c.iTaken) << label;
    }
    EXPECT_TRUE(ErrorRecorder::Lines().empty());
}

TEST_F(KVEXStringPoolTest, ResetsEmptyAndOnlyEverGrow) {
    char* first = AIVariable::GetStringPoolBufferAndCopy("a");
    ASSERT_TRUE(AIVariable::ResetStringPool(1024));
    EXPECT_EQ(AIVariable::GetStringPoolSize(), AIVariable::kDefaultStringPoolSize);
    EXPECT_EQ(AIVariable::GetStringPoolCursor(), 0u);
    // The reset rewound the cursor to 0, so "b" lands on the address that held "a". Pointers
    // handed out before a reset no longer keep their text.
    EXPECT_EQ(AIVariable::GetStringPoolBufferAndCopy("b"), first);

    ASSERT_TRUE(AIVariable::ResetStringPool(AIVariable::kDefaultStringPoolSize * 2));
    EXPECT_EQ(AIVariable::GetStringPoolSize(), AIVariable::kDefaultStringPoolSize * 2);
    // Asks for the whole doubled size at once, so that the growth is shown by a buffer and not
    // just by the reported size.
    EXPECT_NE(AIVariable::GetStringPoolBuffer(AIVariable::kDefaultStringPoolSize * 2), nullptr);

    // A pool that cannot grow keeps the one it has, emptied; without any pool the reset fails.
    ErrorRecorder errors;
    {
        Velmora::Test::FailingAllocator failing;
        // True means that a pool exists afterwards, not that it has the size asked for: the
        // request for three times the default leaves the doubled pool in place.
        EXPECT_TRUE(AIVariable::ResetStringPool(AIVariable::kDefaultStringPoolSize * 3));
        EXPECT_EQ(AIVariable::GetStringPoolSize(), AIVariable::kDefaultStringPoolSize * 2);
        EXPECT_EQ(AIVariable::GetStringPoolCursor(), 0u);
        EXPECT_STREQ(AIVariable::GetStringPoolBufferAndCopy("c"), "c");
        EXPECT_TRUE(AIVariable::ResetStringPool(AIVariable::kMaxStringPoolSize + 1));
        AIVariable::FreeStringPool();
        EXPECT_FALSE(AIVariable::ResetStringPool(16));
    }
    EXPECT_EQ(AIVariable::GetStringPoolSize(), 0u);
    EXPECT_EQ(AIVariable::GetStringPoolBufferAndCopy("c"), nullptr);
    // The failed resets add no line here. The single one comes from copying "c", which needs 2
    // bytes from a pool of size 0.
    EXPECT_EQ(ErrorRecorder::Lines(), std::vector<std::string>{Overflow(2, 0, 0)});
    ASSERT_TRUE(AIVariable::ResetStringPool(16));
    EXPECT_STREQ(AIVariable::GetStringPoolBufferAndCopy("c"), "c");
}

TEST_F(KVEXStringPoolTest, ValuesReadAsNumbersTextsAndTruth) {
    // Text counts as a number when nothing but white space surrounds it: " 12.5 " reads 12.5, but
    // "12abc" reads 0 and not 12. Zero, empty text and a null string are all true; in this table
    // nil and the booleans 0 and 2 are false.
    const struct {
        AIVariable oValue;
        const char* szLabel;
        float fNumber;
        bool bNumeric;
        const char* szText;  // null: no string
        bool bTruth;
    } cases[] = {
        {Number(12.5f), "12.5", 12.5f, true, "12.5", true},
        {Number(0.1f), "0.1", 0.1f, true, "0.1", true},
        {Number(1e20f), "1e20", 1e20f, true, "1e+20", true},
        {Number(0.0f), "0", 0.0f, true, "0", true},
        {Text(" 12.5 "), "' 12.5 '", 12.5f, true, " 12.5 ", true},
        {Text("12abc"), "'12abc'", 0.0f, false, "12abc", true},
        {Text(""), "''", 0.0f, false, "", true},
        {Text("  \t "), "spaces", 0.0f, false, "  \t ", true},
        {Text("1e3\n"), "'1e3\\n'", 1000.0f, true, "1e3\n", true},
        {Text("-7\v\f\r"), "'-7' and white space", -7.0f, true, "-7\v\f\r", true},
        {Text(nullptr), "null string", 0.0f, false, "", true},
        {Boolean(1), "true", 0.0f, false, nullptr, true},
        {Boolean(0), "false", 0.0f, false, nullptr, false},
        {Boolean(2), "low byte 2", 0.0f, false, nullptr, false},
        {Nil(), "nil", 0.0f, false, nullptr, false},
        {Handle(3), "handle", 0.0f, false, nullptr, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.oValue.GetNumberValue(), c.fNumber) << c.szLabel;
        EXPECT_EQ(c.oValue.IsNumberValue(), c.bNumeric) << c.szLabel;
        // Called once per row because each call on a number takes a new pool block; the cursor
        // check after the loop relies on one block for each of the four number rows.
        const char* text = c.oValue.GetStringValue();
        if (c.szText)
            EXPECT_STREQ(text, c.szText) << c.szLabel;
        else
            EXPECT_EQ(text, nullptr) << c.szLabel;
        EXPECT_EQ(c.oValue.GetBooleanValue(), c.bTruth) << c.szLabel;
    }
    // Each number's text took one fixed block.
    EXPECT_EQ(AIVariable::GetStringPoolCursor(), 4 * AIVariable::kNumberTextSize);
    // Integers truncate toward zero and keep the low 32 bits.
    EXPECT_EQ(Number(-2.9f).GetIntegerValue(), 0xFFFFFFFEu);
    // Floats near 2^32 are 512 apart, so this sum is exact. Dropping the bits above the low 32
    // leaves 4096.
    EXPECT_EQ(Number(4294967296.0f + 4096.0f).GetIntegerValue(), 4096u);
    EXPECT_EQ(Text("7.9").GetIntegerValue(), 7u);
    // NaN gives 0; numbers past the 64-bit range saturate before the low 32 bits are kept.
    EXPECT_EQ(Number(std::nanf("")).GetIntegerValue(), 0u);
    // Saturation gives 0x7FFFFFFFFFFFFFFF, whose low half is all ones. The negative limit,
    // 0x8000000000000000, has a low half of 0, hence the next result.
    EXPECT_EQ(Number(1e30f).GetIntegerValue(), 0xFFFFFFFFu);
    EXPECT_EQ(Number(-1e30f).GetIntegerValue(), 0u);
}

TEST_F(KVEXStringPoolTest, WritingClearsTheWholeValue) {
    AIVariable value;
    // Fills every byte with a pattern first, so any byte the setter misses shows up in the
    // comparison.
    std::memset(&value, 0xAB, sizeof(value));
    value.SetBooleanValue(true);
    // The tag sits at the start and the payload at byte 8, low byte first. The bytes between and
    // after them must be zero as well, because other tests compare whole values with memcmp.
    const unsigned char expected[16] = {AIVariable::kTagBoolean, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(&value, expected, sizeof(expected)), 0);
    value.SetNumberValue(1.0f);
    EXPECT_EQ(value.iBits, 0x3F800000u);
    value.SetStringValue("copied");
    EXPECT_STREQ(value.szString, "copied");
    // A string value reads as handle 0, not as the bits of its pointer.
    EXPECT_EQ(value.GetHandleValue(), 0u);
}

}  // namespace
