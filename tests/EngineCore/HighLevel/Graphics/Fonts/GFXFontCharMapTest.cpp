// The character maps of static fonts: the code page tables against glibc's iconv, the Arabic cell
// layout, the digits font and the lookups of each font kind.
#include <gtest/gtest.h>
#include <iconv.h>

#include <functional>

#include "EngineCore/HighLevel/Graphics/Fonts/GFXFont_CharMaps.h"
#include "tests/EngineCore/HighLevel/Graphics/Fonts/GFXFontFixture.h"

namespace Velmora {
namespace EngineCore {
namespace {

// The code point iconv gives for one byte of the encoding; 0 when the byte has no character.
u32 Decode(const char* encoding, u8 byte) {
    iconv_t converter = iconv_open("UCS-4LE", encoding);
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        ADD_FAILURE() << "iconv does not know " << encoding;
        return 0;
    }
    char in[1] = {static_cast<char>(byte)};
    u8 out[4] = {};
    char* inPointer = in;
    char* outPointer = reinterpret_cast<char*>(out);
    size_t inLeft = 1, outLeft = 4;
    const size_t result = iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft);
    iconv_close(converter);
    if (result == static_cast<size_t>(-1) || outLeft != 0) return 0;
    return out[0] | (out[1] << 8) | (out[2] << 16) | (static_cast<u32>(out[3]) << 24);
}

// Each table equals iconv's decoding of its encoding, but for the positions the font layout sets
// apart (given as the expected code point, or -1 to follow iconv).
TEST(GFXFontCharMap, CodePagesFollowTheStandardTables) {
    struct Case {
        const char* szEncoding;
        GFXFont::CodePage eCodePage;
        std::function<long(u32)> fException;
    };
    const Case cases[] = {
        {"CP1252", GFXFont::kCodePageANSI, [](u32 i) -> long { return i < 0x20 || i == 0x7F ? long(i) : -1; }},
        {"ISO-8859-2", GFXFont::kCodePageISO8859_2,
         [](u32 i) -> long { return (i >= 1 && i <= 0x1F) || (i >= 0x7F && i <= 0x9F) ? 0 : -1; }},
        {"ISO-8859-5", GFXFont::kCodePageISO8859_5,
         [](u32 i) -> long {
             if (i == 0x7F) return 0x2014;
             return (i >= 1 && i <= 0x1F) || (i >= 0x80 && i <= 0x9F) ? 0 : -1;
         }},
        {"ISO-8859-7", GFXFont::kCodePageISO8859_7,
         [](u32 i) -> long { return (i >= 1 && i <= 0x1F) || (i >= 0x7F && i <= 0x9F) ? 0 : -1; }},
        {"ISO-8859-9", GFXFont::kCodePageISO8859_9,
         [](u32 i) -> long { return (i >= 1 && i <= 0x1F) || (i >= 0x7F && i <= 0x9F) ? 0 : -1; }},
        {"ISO-8859-15", GFXFont::kCodePageISO8859_15, [](u32 i) -> long { return i <= 0x9F ? long(i) : -1; }},
    };
    GFXFont* made = nullptr;
    ASSERT_TRUE(GFXFont::Create(GFXFont::kFontTypeStatic, &made));
    FontHolder font(made);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szEncoding);
        font->StaticFontSetCodePage(c.eCodePage);
        for (u32 i = 0; i < 256; ++i) {
            const long exception = c.fException(i);
            const u32 expected =
                exception >= 0 ? static_cast<u32>(exception) : Decode(c.szEncoding, static_cast<u8>(i));
            EXPECT_EQ(font->StaticFontGetCharCodeFromGlyphIndex(static_cast<u8>(i)), expected) << "cell " << i;
        }
    }
    // The 2003 edition of the Greek table, and the cells 1252 leaves free.
    EXPECT_EQ(GFXFont_CharMap_ISO8859_7[0xA4], 0x20ACu);
    EXPECT_EQ(GFXFont_CharMap_ISO8859_7[0xAA], 0x037Au);
    for (u32 i : {0xAEu, 0xD2u, 0xFFu}) EXPECT_EQ(GFXFont_CharMap_ISO8859_7[i], 0u);
    for (u32 i : {0x81u, 0x8Du, 0x8Fu, 0x90u, 0x9Du}) EXPECT_EQ(GFXFont_CharMap_ANSI[i], 0u);
}

// The Arabic layout: the standard's letters where ISO 8859-6 has them, presentation forms in
// every other printable cell, the lam-alef ligatures in 0x1F and 0x7F.
TEST(GFXFontCharMap, ArabicLayout) {
    const u32* table = GFXFont_CharMap_ISO8859_6;
    for (u32 i = 0; i <= 0x1E; ++i) EXPECT_EQ(table[i], 0u) << i;
    for (u32 i = 0x20; i <= 0x7E; ++i) EXPECT_EQ(table[i], i);
    EXPECT_EQ(table[0x1F], 0xFEFCu);
    EXPECT_EQ(table[0x7F], 0xFEFBu);
    const u32 standard[][2] = {{0xA0, 0xA0}, {0xA4, 0xA4}, {0xAC, 0x60C}, {0xAD, 0xAD}, {0xBB, 0x61B}, {0xBF, 0x61F}};
    for (const auto& pair : standard) EXPECT_EQ(table[pair[0]], pair[1]) << pair[0];
    for (u32 i = 0xC1; i <= 0xDA; ++i) EXPECT_EQ(table[i], 0x621 + (i - 0xC1)) << i;
    for (u32 i = 0xE0; i <= 0xF2; ++i) EXPECT_EQ(table[i], 0x640 + (i - 0xE0)) << i;
    // Where ISO 8859-6 agrees with the layout, iconv says the same.
    for (u32 i : {0xA0u, 0xACu, 0xBBu, 0xBFu, 0xC1u, 0xDAu, 0xE0u, 0xF2u})
        EXPECT_EQ(table[i], Decode("ISO-8859-6", static_cast<u8>(i)));
    const u32 forms[][2] = {{0x80, 0xFE8E}, {0x9F, 0xFEBB}, {0xA1, 0xFEBC}, {0xA3, 0xFEBF},
                            {0xA5, 0xFEC0}, {0xAB, 0xFEC8}, {0xAE, 0xFECA}, {0xBA, 0xFEDA},
                            {0xBC, 0xFEDB}, {0xC0, 0xFEDF}, {0xDB, 0xFEE0}, {0xDF, 0xFEE6},
                            {0xF3, 0xFEE7}, {0xFC, 0xFEF4}, {0xFD, 0xFE8A}, {0xFF, 0xFE8C}};
    for (const auto& pair : forms) EXPECT_EQ(table[pair[0]], pair[1]) << pair[0];
    // Every presentation form cell holds a form of the Arabic presentation block.
    for (u32 i = 0x80; i <= 0xFF; ++i) {
        if (table[i] >= 0xFE70) {
            EXPECT_LE(table[i], 0xFEFCu) << i;
        }
        EXPECT_NE(table[i], 0u) << i;
    }
}

class GFXFontLookup : public GFXFontFixture {};

TEST_F(GFXFontLookup, GlyphsOfEachFontKind) {
    FontHolder font = NewFont(GFXFont::kFontTypeNone);
    font->SetType(GFXFont::kFontTypeStatic);
    struct Case {
        GFXFont::CodePage eCodePage;
        u32 iCode;
        u16 iGlyph;
    };
    const Case cases[] = {
        {GFXFont::kCodePageANSI, 0xE9, 233},          {GFXFont::kCodePageANSI, 0x20AC, 0x80},
        {GFXFont::kCodePageANSI, 0x0401, 0},          {GFXFont::kCodePageISO8859_5, 0x2014, 0x7F},
        {GFXFont::kCodePageISO8859_5, 0x0401, 0xA1},  {GFXFont::kCodePageISO8859_6, 0xFEFC, 0x1F},
        {GFXFont::kCodePageISO8859_7, 0x03A9, 0xD9},  {GFXFont::kCodePageISO8859_2, 0x0141, 0xA3},
        {GFXFont::kCodePageISO8859_15, 0x20AC, 0xA4}, {GFXFont::kCodePageISO8859_9, 0x011E, 0xD0},
    };
    for (const Case& c : cases) {
        font->StaticFontSetCodePage(c.eCodePage);
        EXPECT_EQ(font->GetGlyphIndexFromCharCode(c.iCode), c.iGlyph) << c.iCode;
    }
    // Without a table the map stays as it was and no glyph has a character.
    font->StaticFontSetCodePage(GFXFont::kCodePageNone);
    EXPECT_EQ(font->StaticFontGetCharCodeFromGlyphIndex(0x41), 0u);
    EXPECT_EQ(font->GetGlyphIndexFromCharCode(0x20AC), 0u);
    EXPECT_EQ(font->GetGlyphIndexFromCharCode(0x41), 0x41);

    // Digits: a 4 x 4 grid of digits and signs, with a space cell for the rest.
    font->SetType(GFXFont::kFontTypeStaticDigits);
    const std::pair<u32, u16> digits[] = {{'1', 1},   {'2', 2},   {'.', 12}, {'5', 5},  {'%', 14},
                                          {'0', 0},   {'9', 9},   {'-', 10}, {'+', 11}, {'/', 13},
                                          {'\n', 16}, {'\r', 17}, {'A', 15}, {'z', 15}, {0x100 + '7', 7}};
    for (const auto& digit : digits)
        EXPECT_EQ(font->GetGlyphIndexFromCharCode(digit.first), digit.second) << digit.first;

    // A font of no kind has no glyphs; a dynamic font's codes 0 to 13 are its control glyphs.
    font->SetType(GFXFont::kFontTypeNone);
    EXPECT_EQ(font->GetGlyphIndexFromCharCode('A'), 0);
    FontHolder dynamic = NewFont(GFXFont::kFontTypeDynamic);
    EXPECT_EQ(dynamic->GetGlyphIndexFromCharCode(10), 0xFF0A);
    EXPECT_EQ(dynamic->GetGlyphIndexFromCharCode(13), 0xFF0D);
    EXPECT_EQ(dynamic->GetGlyphIndexFromCharCode(14), 0);
    EXPECT_EQ(dynamic->GetGlyphWidth(0xFF0A), 0.0f);
    EXPECT_EQ(dynamic->GetGlyphHeight(0xFF0A), 1.0f);
}

TEST_F(GFXFontLookup, StaticGlyphWidthsAndScale) {
    FontHolder font = NewFont(GFXFont::kFontTypeStatic);
    EXPECT_EQ(font->GetGlyphWidth('A'), 1.0f);
    EXPECT_EQ(font->GetGlyphScale(), 1.0f);
    const std::pair<float, u8> widths[] = {{0.5f, 127}, {-1.0f, 0}, {2.0f, 255}, {0.999f, 254}};
    for (const auto& width : widths) {
        font->StaticFontSetGlyphWidth('A', width.first);
        EXPECT_EQ(font->GetGlyphWidth('A'), width.second / 255.0f) << width.first;
    }
    EXPECT_EQ(font->GetGlyphHeight('A'), 1.0f);
    EXPECT_EQ(font->GetGlyphXOffset('A'), 0.0f);
    EXPECT_EQ(font->GetGlyphYOffset('A'), 0.0f);
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
