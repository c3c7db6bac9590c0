#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "EngineCore/LowLevel/Core/Strings/String.h"
#include "tests/support/FailingAllocator.h"
#include "tests/support/StringBytes.h"

using namespace Velmora::EngineCore;
using Velmora::Test::FailingAllocator;

namespace {

using Velmora::Test::StringFromBytes;

std::string Bytes(const String& s) { return Velmora::Test::BytesOf(s); }

struct Case {
    std::string input;
    std::string expected;
};

TEST(StringEncodings, URLEncodeAndDecode) {
    const Case encoded[] = {
        {"a b+c", "a+b%2Bc"},
        {"~", "%7E"},
        {"\xE9", "%E9"},
        {"100%", "100%25"},
        {"AZaz09", "AZaz09"},
        {std::string("a\0b", 3), "a%00b"},
        {"._-*\n", "%2E%5F%2D%2A%0A"},
        {"", ""},
    };
    for (const Case& c : encoded) {
        String s = StringFromBytes(c.input);
        EXPECT_EQ(Bytes(s.URLEncode()), c.expected) << c.input;
    }
    const Case decoded[] = {
        {"a+b", "a b"},     {"%41%42c+d", "ABc d"}, {"%2541", "%41"}, {"%zz%4", "%zz%4"}, {"ab%00cd", "abcd"},
        {"%2B", "+"},       {"%e9%E9", "\xE9\xE9"}, {"%", "%"},       {"%4", "%4"},       {"100%25", "100%"},
        {"%00", ""},        {"%4g%41", "%4gA"},
    };
    for (const Case& c : decoded) {
        String s(c.input.c_str());
        EXPECT_EQ(Bytes(s.URLDecode()), c.expected) << c.input;
    }
    // Every byte goes through encoding and back.
    std::string all;
    for (int b = 255; b >= 0; --b) all += static_cast<char>(b);
    String s = StringFromBytes(all);
    EXPECT_EQ(s.URLEncode().GetCharCount(), 3u * 256 - 2 * 62 - 2);  // letters and digits stay, a space gives '+'
    EXPECT_EQ(Bytes(s.URLDecode()), all.substr(0, 255));  // "%00" decodes to nothing
}

TEST(StringEncodings, HTMLEncode) {
    const Case cases[] = {
        {"a  b", "a &#160;b"},
        {"a   b", "a &#160; b"},
        {" \tx", " \tx"},
        {"~._-", "&#126;&#46;&#95;&#45;"},
        {"<a>", "&#60;a&#62;"},
        {"\xC3\xA9", "&#233;"},                 // UTF-8 sequence: one reference
        {"\xE9t\xE9", "&#233;t&#233;"},         // Latin-1 bytes without continuation
        {"\xE2\x82\xAC!", "&#8364;&#33;"},      // three-byte sequence
        {"\xF0\x9F\x98\x80", "&#128512;"},      // four-byte sequence
        {"\xC3(", "&#195;&#40;"},               // broken sequence: its bytes one by one
        {"\xC3", "&#195;"},                     // sequence cut by the end of the text
        {"&#160;", "&#38;&#35;160&#59;"},
        {"\x7F", "&#127;"},
    };
    for (const Case& c : cases) {
        String s = StringFromBytes(c.input);
        EXPECT_EQ(Bytes(s.HTMLEncode()), c.expected) << c.input;
    }
}

TEST(StringEncodings, HTMLDecode) {
    const Case cases[] = {
        {"X&Icirc;YZ", "X\xCEYZ"},
        {"X&ltx;YZ", "X<;YZ"},  // the character after the name goes too
        {"a&#1600;b", "a ;b"},  // "&#160" and the character after it
        {"&#254;", "\xFE"},
        {"&#255;", "\xC3\xBF"},
        {"&#8364;", "\xE2\x82\xAC"},
        {"a&#123456;b", "a&#123456;b"},  // no ';' among the 7 characters after '&'
        {"a&LT;b", "a&LT;b"},
        {"a&#x41;b", "ab"},
        {"a&#0;&lt;b", "a<b"},
        {"&amp;lt;", "&lt;"},  // decoded text is not decoded again
        {"&#65;&#66;", "AB"},
        {"&nbsp;&mdash;&euro;", " \x96\x80"},
        {"&ndash;&apos;&hellip;&trade;&Yacute;&thorn;", "&ndash;&apos;&hellip;&trade;&Yacute;&thorn;"},
        {"a & b; c", "a & b; c"},
        {"&", "&"},
        {"&;", "&;"},
        {"&lt", "&lt"},
        {"x&lt;", "x<"},
    };
    for (const Case& c : cases) {
        String s(c.input.c_str());
        EXPECT_EQ(Bytes(s.HTMLDecode()), c.expected) << c.input;
    }
}

// The byte of every name, from the HTML entity table of the reference data.
TEST(StringEncodings, HTMLDecodeNamedReferences) {
    std::ifstream in(std::string(VELMORA_TEST_DATA_DIR) + "/html/named_references.txt");
    ASSERT_TRUE(in.good());
    std::string name;
    unsigned int byte;
    int count = 0;
    while (in >> name >> std::hex >> byte) {
        String s(("<&" + name + ";>").c_str());
        EXPECT_EQ(Bytes(s.HTMLDecode()), std::string("<") + static_cast<char>(byte) + ">") << name;
        ++count;
    }
    EXPECT_EQ(count, 78);
}

TEST(StringEncodings, UTF8Encode) {
    const struct {
        const char* format;
        std::string input;
        std::string expected;
    } cases[] = {
        {"\\u%4x", "a\\u00e9b", "a\xC3\xA9" "b"},
        {"\\u%4x", "\\u20AC\\u0041", "\xE2\x82\xAC" "A"},
        {"\\u%4x", "\\u00e9123", "\xC3\xA9" "123"},  // the width stops the number
        {"&#%u;", "x&#8364;y&#65;", "x\xE2\x82\xAC" "yA"},
        {"&#%d;", "&#233;", "\xC3\xA9"},
        {"&#%u;", "&#65 x", "&#65 x"},  // no ';': not an escape
        {"&#%u;", "&#;", "&#;"},
        {"%%%2X", "%41%4a", "AJ"},
        {"%x", "41 4a", "AJ"},  // the conversion skips the blank
        {"%o", "101", "A"},
        {"U+%x;", "U+1F600;", "\xF0\x9F\x98\x80"},
        // Zero-led widths and the length modifiers read as the C library reads them.
        {"\\u%04x", "a\\u00e9b", "a\xC3\xA9" "b"},
        {"%0x", "41", "A"},
        {"\\u%4hx", "\\u20AC", "\xE2\x82\xAC"},
        {"&#%hhu;", "&#321;", "A"},  // kept to a byte, as sscanf does
        {"&#%hd;", "&#65;", "A"},
        {"%lx", "41", "A"},
        {"%llx", "1F600", "\xF0\x9F\x98\x80"},
        // Anything but one integer conversion among literals leaves the text as it is.
        {"%s", "abc", "abc"},
        {"%n", "abc", "abc"},
        {"%x%x", "4142", "4142"},
        {"%*x", "41", "41"},
        {"%hhhx", "41", "41"},
        {"%", "41", "41"},
        {"%2$x", "41", "41"},
        {"", "41", "41"},
        {"%x", "", ""},
    };
    for (const auto& c : cases) {
        const String s = StringFromBytes(c.input);
        EXPECT_EQ(Bytes(s.UTF8Encode(c.format)), c.expected) << c.format << " " << c.input;
    }
    EXPECT_EQ(Bytes(String("41").UTF8Encode(nullptr)), "41");
}

// Escapes and runs longer than the part of the text one scan is shown (255 characters) read as
// they read on the whole text: long blank runs and leading zeros, a number's prefix at that edge,
// a closing literal far away, and escapes all along a long text.
TEST(StringEncodings, UTF8EncodeAlongLongText) {
    const std::string blanks(300, ' ');
    const std::string zeros(300, '0');
    const std::string tail(300, 'z');
    std::string escapes, letters;
    for (int i = 0; i < 200; ++i) {
        escapes += "\\u0041.";
        letters += "A.";
    }
    const struct {
        const char* format;
        std::string input;
        std::string expected;
    } cases[] = {
        {"%x", blanks + "41" + tail, "A" + tail},
        {"&#%u;", "&#" + zeros + "65;" + tail, "A" + tail},
        {"&#%u;", "&#" + zeros + "65" + tail, "&#" + zeros + "65" + tail},
        {"&#%u;", "&#" + blanks + "233;" + tail, "\xC3\xA9" + tail},
        {"%x", std::string(253, ' ') + "0x41" + tail, "A" + tail},
        {"%d", std::string(254, ' ') + "+65" + tail, "A" + tail},
        {"\\u%4x", escapes, letters},
    };
    for (const auto& c : cases) {
        const String s = StringFromBytes(c.input);
        EXPECT_EQ(Bytes(s.UTF8Encode(c.format)), c.expected) << c.format << " " << c.input.size();
    }
}

// A rewrite that cannot get its buffer leaves the text as it was.
TEST(StringEncodings, FailedAllocationKeepsText) {
    const std::string text(400, '<');
    String s(text.c_str());
    {
        FailingAllocator failing;
        s.URLEncode();
        s.HTMLEncode();
    }
    EXPECT_EQ(Bytes(s), text);
    std::string escaped;
    for (int i = 0; i < 400; ++i) escaped += "%3C";
    EXPECT_EQ(Bytes(s.URLEncode()), escaped);
}

}  // namespace
