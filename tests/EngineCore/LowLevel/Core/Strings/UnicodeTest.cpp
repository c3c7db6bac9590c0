/*
 * Checks the UTF-8 conversions of Unicode from three sides: round trips compared with iconv, byte
 * sequences that the strict length check refuses, and fixed results of the lenient decoder. The
 * two readers follow different rules: WellFormedUTF8Length answers 0 for overlong or too large
 * forms, while UTF8toUCS4 decodes them as they stand. The decoder is given no length, so its
 * inputs end in a zero byte; the strict check is given the number of readable bytes instead.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "EngineCore/LowLevel/Core/Strings/Unicode.h"
#include "tests/support/ExternalTool.h"

using namespace Velmora::EngineCore;

namespace {

using ByteList = std::vector<unsigned char>;

// UTF-8 of every code point of a sample (boundaries and random ones, surrogates left out) against iconv.
TEST(Unicode, EncodingAndDecodingAgreeWithIconv) {
    std::vector<unsigned int> codePoints = {0,      1,      0x7F,   0x80,    0x7FF,   0x800,    0xD7FF,
                                            0xE000, 0xFFFD, 0xFFFF, 0x10000, 0xFFFFF, 0x10FFFF, 0x20AC};
    // The fixed seed gives the same sample in every run, so a failure can be repeated.
    std::mt19937 random(1214);
    while (codePoints.size() < 5000) {
        const unsigned int c = random() % 0x110000;
        if (c < 0xD800 || c > 0xDFFF) codePoints.push_back(c);
    }
    ByteList utf32;
    for (const unsigned int c : codePoints) {
        // Least significant byte first, as UTF-32LE asks: 0x20AC becomes AC 20 00 00.
        for (int i = 0; i < 4; ++i) utf32.push_back(static_cast<unsigned char>(c >> (8 * i)));
    }
    ByteList expected;
    ASSERT_TRUE(Velmora::Test::RunTool("iconv -f UTF-32LE -t UTF-8", utf32, expected));

    ByteList encoded;
    for (const unsigned int c : codePoints) {
        unsigned char out[4];
        // The encoder returns the number of bytes it wrote. Four are enough here because the
        // sample ends at 0x10FFFF.
        encoded.insert(encoded.end(), out, out + Unicode::UCS4toUTF8(c, out));
        if (c <= 0xFFFF) {
            unsigned char out16[4];
            const int count16 = Unicode::UCS2toUTF8(static_cast<unsigned short>(c), out16);
            // The bytes just appended for c are the tail of encoded, so the 16-bit encoder has to
            // agree with the 32-bit one there.
            ASSERT_EQ(ByteList(out16, out16 + count16), ByteList(encoded.end() - count16, encoded.end())) << c;
        }
    }
    ASSERT_EQ(encoded, expected);

    // The decoder stops at this terminator. It is not part of the text, hence the size() - 1
    // below.
    expected.push_back(0);
    size_t position = 0;
    for (const unsigned int c : codePoints) {
        // This start value is no code point of the sample, so a decoder that returned a length
        // without storing a result would be noticed.
        unsigned int decoded = 0xFFFFFFFF;
        const int length = Unicode::UTF8toUCS4(expected.data() + position, &decoded);
        ASSERT_GT(length, 0) << c;
        ASSERT_EQ(decoded, c);
        EXPECT_EQ(Unicode::UTF8toUCS4(expected.data() + position), c);
        // The 16-bit decoder keeps the low 16 bits: U+10000 gives 0 and U+10FFFF gives 0xFFFF.
        EXPECT_EQ(Unicode::UTF8toUCS2(expected.data() + position), static_cast<unsigned short>(c));
        EXPECT_EQ(Unicode::WellFormedUTF8Length(expected.data() + position,
                                                static_cast<unsigned int>(expected.size() - 1 - position)),
                  static_cast<unsigned int>(length))
            << c;
        position += static_cast<size_t>(length);
    }
    EXPECT_EQ(position, expected.size() - 1);
}

// What RFC 3629 rules out: a lone or stray byte, overlong forms, surrogate halves, code points
// above U+10FFFF, 5- and 6-byte forms, sequences cut by the end of the readable bytes.
TEST(Unicode, WellFormedLengthRefusesWhatIsNotUTF8) {
    // A length of 0 means refused. readable may be smaller than the row's byte count: E2 82 AC
    // with 2 readable bytes is a euro sign cut short.
    const struct {
        ByteList bytes;
        unsigned int readable;
        unsigned int length;
    } cases[] = {
        {{'a'}, 1, 1},
        {{0xC2, 0xA0}, 2, 2},
        {{0xF4, 0x8F, 0xBF, 0xBF}, 4, 4},
        {{0x80}, 1, 0},
        {{0xC0, 0xAF}, 2, 0},
        {{0xC1, 0xBF}, 2, 0},
        {{0xE0, 0x9F, 0xBF}, 3, 0},
        {{0xED, 0xA0, 0x80}, 3, 0},
        {{0xF0, 0x8F, 0xBF, 0xBF}, 4, 0},
        {{0xF4, 0x90, 0x80, 0x80}, 4, 0},
        {{0xF8, 0x88, 0x80, 0x80, 0x80}, 5, 0},
        {{0xFC, 0x84, 0x80, 0x80, 0x80, 0x80}, 6, 0},
        {{0xE2, 0x82, 0xAC}, 2, 0},
        {{0xE2, 0x82, 'a'}, 3, 0},
        {{'a'}, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Unicode::WellFormedUTF8Length(c.bytes.data(), c.readable), c.length)
            << testing::PrintToString(c.bytes) << " " << c.readable;
    }
}

TEST(Unicode, LongAndInvalidSequences) {
    // length 0 marks a failure, for which 0 is stored as the code point; a lone zero byte is a
    // character of length 1. In the 5-byte row the lead F8 adds no bits and 88 adds 8 << 18, which
    // is 0x200000.
    const struct {
        ByteList bytes;
        int length;
        unsigned int codePoint;
    } cases[] = {
        {{0xC3, 0x28, 0}, 0, 0},                                     // second byte is no continuation
        {{0xC0, 0x80, 0}, 2, 0},                                     // overlong forms decode as they are
        {{0xE0, 0x80, 0xAF, 0}, 3, 0x2F},
        {{0xF4, 0x90, 0x80, 0x80, 0}, 4, 0x110000},                  // beyond Unicode, accepted
        {{0xF8, 0x88, 0x80, 0x80, 0x80, 0}, 5, 0x200000},
        {{0xFD, 0xBF, 0xBF, 0xBF, 0xBF, 0xBF, 0}, 6, 0x7FFFFFFF},
        {{0x80, 0}, 0, 0},                                           // continuation byte as lead
        {{0xFE, 0x80, 0}, 0, 0},
        {{0xFF, 0}, 0, 0},
        {{0xE2, 0x82, 0}, 0, 0},                                     // cut by the terminator
        {{0, 0}, 1, 0},
    };
    for (const auto& c : cases) {
        // The odd start value shows that a failed decode overwrites the result with 0.
        unsigned int codePoint = 12345;
        EXPECT_EQ(Unicode::UTF8toUCS4(c.bytes.data(), &codePoint), c.length);
        EXPECT_EQ(codePoint, c.codePoint);
    }

    unsigned char out[4];
    ASSERT_EQ(Unicode::UCS4toUTF8(0x20AC, out), 3);
    EXPECT_EQ(ByteList(out, out + 3), (ByteList{0xE2, 0x82, 0xAC}));
    // Beyond 21 bits the lead byte keeps its low 8 bits.
    ASSERT_EQ(Unicode::UCS4toUTF8(0x7FFFFFFF, out), 4);
    // 0x7FFFFFFF >> 18 is 0x1FFF, cut to FF; the three lower groups of six bits are 3F each and
    // become BF.
    EXPECT_EQ(ByteList(out, out + 4), (ByteList{0xFF, 0xBF, 0xBF, 0xBF}));

    const unsigned char emoji[] = {0xF0, 0x9F, 0x98, 0x80, 0};
    // The emoji is U+1F600, whose low 16 bits are F600. The overload with an output parameter
    // refuses it instead: it returns 0 and stores nothing.
    EXPECT_EQ(Unicode::UTF8toUCS2(emoji), 0xF600);
    unsigned short untouched = 7;
    EXPECT_EQ(Unicode::UTF8toUCS2(emoji, &untouched), 0);
    EXPECT_EQ(untouched, 7);
}

TEST(Unicode, CharCount) {
    // The literal is split because "a" is a hex digit and would otherwise be read as part of the
    // \xA9 escape.
    EXPECT_EQ(Unicode::UTF8StringCharCount(reinterpret_cast<const unsigned char*>("\xC3\xA9" "a")), 2);
    EXPECT_EQ(Unicode::UTF8StringCharCount(reinterpret_cast<const unsigned char*>("\xF0\x9F\x98\x80\xE2\x82\xAC")), 2);
    // E9 announces a 3-byte sequence, but no continuation bytes follow; the two bytes count as one
    // character each.
    EXPECT_EQ(Unicode::UTF8StringCharCount(reinterpret_cast<const unsigned char*>("\xE9\xE9")), 2);
    EXPECT_EQ(Unicode::UTF8StringCharCount(reinterpret_cast<const unsigned char*>("")), 0);
    EXPECT_EQ(Unicode::UTF8StringCharCount(nullptr), 0);
}

}  // namespace
