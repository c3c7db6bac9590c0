/*
 * Checks how String owns and changes its buffer, from construction through appending, assigning,
 * inserting and removing to formatting and comparing. Many checks go through ExpectString, which
 * ties together the text, the length including the terminator, and the buffer, which is null at
 * length 0. Other tests compare buffer addresses to show when a buffer is kept or moved, or pass
 * operands that point into the string being changed. The last test makes allocations fail and
 * expects the edited string to keep its old text.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "EngineCore/LowLevel/Core/Strings/String.h"
#include "EngineCore/LowLevel/Core/Strings/StringManager.h"
#include "tests/support/FailingAllocator.h"

using namespace Velmora::EngineCore;
using Velmora::Test::FailingAllocator;

namespace {

// The bytes of a string including embedded zeros (not the terminator).
std::string CharsOf(const String& s) { return std::string(s.GetText(), s.GetCharCount()); }

// The length separates two forms of the empty text: 0 without a buffer, and 1 when a buffer
// holding only the terminator remains.
struct Expected {
    const char* text;
    u32 length;
};

void ExpectString(const String& s, Expected e) {
    EXPECT_EQ(s.GetLength(), e.length) << e.text;
    EXPECT_EQ(CharsOf(s), e.text);
    // Length 0 has to be handled first: the terminator check below would otherwise index a null
    // buffer at 0 - 1, which wraps around.
    if (s.GetLength() == 0) EXPECT_EQ(s.GetBuffer(), nullptr);
    else EXPECT_EQ(s.GetBuffer()[s.GetLength() - 1], 0);
}

TEST(String, Constructors) {
    const struct {
        // With an unsigned number the second argument is the base, and hexadecimal digits come out
        // in lower case. The smallest int is written as -2147483647 - 1 because 2147483648 alone
        // does not fit an int.
        String value;
        Expected expected;
    } cases[] = {
        {String(static_cast<const char*>(nullptr)), {"", 0}},
        {String(""), {"", 0}},
        {String("abc"), {"abc", 4}},
        {String(0u, 10), {"0", 2}},
        {String(255u, 16), {"ff", 3}},
        {String(4294967295u, 10), {"4294967295", 11}},
        {String(0xDEADBEEFu, 16), {"deadbeef", 9}},
        {String(-42), {"-42", 4}},
        {String(0), {"0", 2}},
        {String(-2147483647 - 1), {"-2147483648", 12}},
        {String(2147483647), {"2147483647", 11}},
        {String(1.5f), {"1.500000", 9}},
        {String(-0.25f), {"-0.250000", 10}},
        {String(String("copy")), {"copy", 5}},
        {String(String()), {"", 0}},
    };
    for (const auto& c : cases) ExpectString(c.value, c.expected);
}

TEST(String, FloatTextMatchesPrintf) {
    const float values[] = {0.0f, -0.0f, 3.14159265f, 1e-7f, 123456.789f, -98765.4321f, 3.4028235e38f, 1e30f};
    for (float v : values) {
        // The largest float prints as 39 digits, a point and 6 decimals, 46 characters, so 64
        // leaves room for a sign and the terminator.
        char expected[64];
        std::snprintf(expected, sizeof(expected), "%f", static_cast<double>(v));
        EXPECT_STREQ(String(v).GetText(), expected);
    }
}

TEST(String, Append) {
    const struct {
        const char* start;
        const char* appended;
        Expected expected;
    } cases[] = {
        {"ab", "", {"ab", 3}},
        {"ab", nullptr, {"ab", 3}},
        {"ab", "c", {"abc", 4}},
        {"", "x", {"x", 2}},
        {"", "", {"", 0}},
        {"hello ", "world", {"hello world", 12}},
    };
    for (const auto& c : cases) {
        // The same text is appended in three ways, from a C string, from a String and through
        // AddData, and the results must agree. Null counts as empty in each.
        String viaText(c.start);
        viaText += c.appended;
        ExpectString(viaText, c.expected);
        String viaString(c.start);
        viaString += String(c.appended);
        ExpectString(viaString, c.expected);
        String viaAddData(c.start);
        viaAddData.AddData(c.appended);
        ExpectString(viaAddData, c.expected);
    }
}

TEST(String, AppendCharactersAndBytes) {
    String s("ab");
    s += 'c';
    ExpectString(s, {"abc", 4});
    String empty;
    empty += 'x';
    ExpectString(empty, {"x", 2});
    String zero("a");
    zero += '\0';
    // Two characters and the terminator: an appended zero is part of the text and does not end it.
    EXPECT_EQ(zero.GetLength(), 3u);
    EXPECT_EQ(CharsOf(zero), std::string("a\0", 2));

    const char bytes[] = {'a', 0, 'b'};
    String withZero("x");
    // With a count the bytes are copied as they are, so the zero in the middle stays and the text
    // has 4 characters.
    withZero.AddData(3, bytes);
    EXPECT_EQ(withZero.GetCharCount(), 4u);
    EXPECT_EQ(CharsOf(withZero), std::string("xa\0b", 4));
    const char leadingZero[] = {0, 'a', 'b'};
    // Data that begins with a zero adds nothing, whatever the count, just like a count of 0 or a
    // null pointer.
    withZero.AddData(3, leadingZero);
    withZero.AddData(0, bytes);
    withZero.AddData(3, nullptr);
    EXPECT_EQ(withZero.GetCharCount(), 4u);
    // Appending to the empty string makes room for the terminator.
    String fresh;
    fresh.AddData(2, "xyz");
    ExpectString(fresh, {"xy", 3});
}

TEST(String, LongTextsAppendedPieceByPieceGrowGeometrically) {
    String s;
    std::string expected;
    u32 moves = 0;
    const char* last = nullptr;
    for (int i = 0; i < 2000; ++i) {
        const std::string piece = std::to_string(i) + ";";
        // Taken before the append, since the old length tells whether the buffer about to be
        // replaced came from a pool.
        const bool pooled = s.GetLength() <= StringManager::kLargestPooledSize;
        s += piece.c_str();
        expected += piece;
        if (!pooled && s.GetBuffer() != last) ++moves;  // short texts move from pool to pool
        last = s.GetBuffer();
    }
    EXPECT_EQ(CharsOf(s), expected);
    // The pieces come to 10*2 + 90*3 + 900*4 + 1000*5 = 8890 characters, and the terminator adds
    // one.
    EXPECT_EQ(s.GetLength(), expected.size() + 1);
    EXPECT_LT(moves, 12u);  // 300 to 8,900 bytes by half again: 9 moves
    EXPECT_GE(StringManager::GetHeapBufferSize(s.GetBuffer()), s.GetLength());

    // Appending a text to itself within the room left, and a copy, which takes an exact buffer.
    String half(s.Left(300));
    // This small append forces the buffer to grow and so creates the spare room that the next
    // append needs.
    half += "x";
    const char* room = half.GetBuffer();
    // Source and target are the same buffer. The first 100 characters go behind the 301 already
    // there, so the two areas do not overlap.
    half.AddData(100, half.GetBuffer());
    EXPECT_EQ(half.GetBuffer(), room);
    EXPECT_EQ(CharsOf(half), expected.substr(0, 300) + "x" + expected.substr(0, 100));
    const String copy(half);
    EXPECT_EQ(StringManager::GetHeapBufferSize(copy.GetBuffer()), copy.GetLength());
    EXPECT_EQ(CharsOf(copy), CharsOf(half));
}

TEST(String, AliasedOperandsAreCopiedBeforeTheBufferGoesBack) {
    String s("abc");
    s += s;
    ExpectString(s, {"abcabc", 7});
    // The pointer leads into the string's own buffer. From "abcabc" it takes "bca", which must be
    // read before a larger buffer replaces the old one.
    s.AddData(3, s.GetBuffer() + 1);
    ExpectString(s, {"abcabcbca", 10});
    // The whole text of 9 characters goes in after its own first two: "ab", then "abcabcbca", then
    // the remaining "cabcbca", 18 characters in all.
    s.InsertData(s, 2);
    ExpectString(s, {"ababcabcbcacabcbca", 19});
    // Assigns the last three characters of the string to itself. The new length differs, so the
    // buffer is replaced while the source still lies in the old one.
    s = s.GetBuffer() + 15;
    ExpectString(s, {"bca", 4});
    s = s.GetBuffer();
    ExpectString(s, {"bca", 4});
    const String& same = s;
    s = same;
    ExpectString(s, {"bca", 4});
    String big;
    for (int i = 0; i < 40; ++i) big += "0123456789";
    big += big;
    EXPECT_EQ(big.GetCharCount(), 800u);
    // Position 400 is where the second copy begins, so this shows that a large text also survives
    // being appended to itself.
    EXPECT_EQ(std::string(big.GetText()).substr(400, 10), "0123456789");
}

TEST(String, AssignmentReusesEqualLengths) {
    String s("abc");
    const char* buffer = s.GetBuffer();
    s = "xyz";
    // A text of equal length is written into the buffer already held, so the address stays the
    // same.
    EXPECT_EQ(s.GetBuffer(), buffer);
    ExpectString(s, {"xyz", 4});
    const String same("123");
    s = same;
    // Assigning another String copies its characters as well; the two do not come to share a
    // buffer.
    EXPECT_EQ(s.GetBuffer(), buffer);
    s = "xy";
    ExpectString(s, {"xy", 3});
    s = "";
    ExpectString(s, {"", 0});
    s = "q";
    s = nullptr;
    ExpectString(s, {"", 0});
    String other("moved");
    // The cast selects the move assignment, which leaves the source empty with length 0.
    s = static_cast<String&&>(other);
    ExpectString(s, {"moved", 6});
    ExpectString(other, {"", 0});
}

TEST(String, InsertRemoveAndSubstrings) {
    String s("abc");
    s.InsertData("XY", 1);
    ExpectString(s, {"aXYbc", 6});
    String empty;
    empty.InsertData("XY", 7);
    ExpectString(empty, {"XY", 3});
    s.InsertData("", 0);
    ExpectString(s, {"aXYbc", 6});
    // Positions beyond the text are cut to it.
    s.InsertData("!", 99);
    ExpectString(s, {"aXYbc!", 7});

    String r("abc");
    r.RemoveData(1, 1);
    ExpectString(r, {"ac", 3});
    r.RemoveData(0, 3);
    // The count 3 is cut to the two characters present. Removing them keeps a buffer with just the
    // terminator, so the length is 1, and IsEmpty has to accept that form too.
    ExpectString(r, {"", 1});
    EXPECT_TRUE(r.IsEmpty());
    String clamp("abcdef");
    clamp.RemoveData(4, 100);
    ExpectString(clamp, {"abcd", 5});
    clamp.RemoveData(100, 1);
    ExpectString(clamp, {"abcd", 5});

    const String text("abcdef");
    // Left and Mid cut their ranges to the text: Mid(4, 100) of "abcdef" gives "ef". An empty
    // result has length 0, even when taken from r, whose own length is 1.
    const struct {
        String value;
        Expected expected;
    } cases[] = {
        {text.Left(2), {"ab", 3}},       {text.Left(0), {"", 0}},        {text.Left(100), {"abcdef", 7}},
        {text.Mid(2, 3), {"cde", 4}},    {text.Mid(6, 1), {"", 0}},      {text.Mid(4, 100), {"ef", 3}},
        {text.Mid(100, 100), {"", 0}},   {String().Left(3), {"", 0}},    {String().Mid(0, 3), {"", 0}},
        {String(r).Left(1), {"", 0}},
    };
    for (const auto& c : cases) ExpectString(c.value, c.expected);
}

TEST(String, Reverse) {
    const struct {
        const char* text;
        const char* reversed;
    } cases[] = {{"", ""}, {"a", "a"}, {"ab", "ba"}, {"abc", "cba"}, {"abcd", "dcba"}};
    for (const auto& c : cases) {
        String s(c.text);
        EXPECT_STREQ(s.Reverse().GetText(), c.reversed);
    }
}

TEST(String, FormatCutsAtItsLimit) {
    String s;
    s.Format("%s-%d-%.2f", "x", 42, 1.5);
    ExpectString(s, {"x-42-1.50", 10});
    s.Format("%s", "");
    ExpectString(s, {"", 0});
    const std::string longText(5000, 'z');
    // The 5004 characters are cut to the limit instead of being refused. The expected text comes
    // from longText alone, which works as long as the limit is no more than 5000.
    s.Format("%s%s", longText.c_str(), "tail");
    EXPECT_EQ(s.GetCharCount(), String::kFormatLimit);
    EXPECT_EQ(std::string(s.GetText()), longText.substr(0, String::kFormatLimit));
}

TEST(String, Compare) {
    const struct {
        const char* a;
        const char* b;
        bool caseSensitive;
        // The result is exactly -1, 0 or 1, and a shorter text sorts before a longer one that it
        // begins. The order of bytes above 0x7F depends on the mode: "\xE9" sorts before "a" when
        // case is ignored and after it otherwise, so the two modes must not be mixed in one
        // ordering.
        int expected;
    } cases[] = {
        {"abc", "ABD", false, -1}, {"ab", "abc", false, -1}, {"abc", "ab", false, 1}, {"aBc", "AbC", false, 0},
        {"abc", "abc", true, 0},   {"abc", "abd", true, -1}, {"", "", true, 0},       {"", "a", true, -1},
        {"\xE9", "a", false, -1},  {"\xE9", "a", true, 1},   {"", "", false, 0},      {"b", "", false, 1},
        {"ABC", "abc", true, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(String(c.a).Compare(String(c.b), c.caseSensitive), c.expected) << c.a << " " << c.b;
    }
}

TEST(String, BeginsAndEndsBy) {
    const struct {
        const char* text;
        // An empty affix fits every text, the empty one included, and an affix longer than the
        // text never fits.
        const char* affix;
        bool begins;
        bool ends;
    } cases[] = {
        {"abc", "", true, true},       {"", "", true, true},       {"abc", "abcd", false, false},
        {"abc", "abc", true, true},    {"abc", "ab", true, false}, {"abc", "bc", false, true},
        {"abc", "b", false, false},    {"", "a", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(String(c.text).BeginsBy(String(c.affix)), c.begins) << c.text << " " << c.affix;
        EXPECT_EQ(String(c.text).EndsBy(String(c.affix)), c.ends) << c.text << " " << c.affix;
    }
}

TEST(String, EqualityTreatsBothEmptyFormsAlike) {
    // Gives a string of length 1 that must equal one of length 0, so equality cannot rest on
    // comparing the stored lengths.
    String terminatorOnly("a");
    terminatorOnly.RemoveData(0, 1);
    EXPECT_TRUE(terminatorOnly == String());
    EXPECT_TRUE(String("ab") == String("ab"));
    EXPECT_FALSE(String("ab") == String("abc"));
    EXPECT_TRUE(String("ab") != String("ac"));
}

TEST(String, AllocationFailureLeavesTheStringAsItWas) {
    String grown;
    for (int i = 0; i < 30; ++i) grown += "0123456789";
    String s(grown);  // a heap-sized string without room to spare: copies take an exact buffer
    const std::string before = CharsOf(s);
    {
        FailingAllocator failing;
        s += "more";
        s.InsertData("x", 3);
        // Removing characters is expected to fail here too, so a caller cannot count on shortening
        // a string when memory has run out.
        s.RemoveData(0, 10);
        // The new text has 400 characters against 300, so the present buffer cannot be reused and
        // the assignment depends on a new one.
        s = std::string(400, 'q').c_str();
        EXPECT_EQ(CharsOf(s), before);
        // On the owner thread small strings still come from pools that already exist.
        EXPECT_TRUE(StringManager::GetInstance()->IsPoolAddress(String("small").GetBuffer()));
    }
}

}  // namespace
