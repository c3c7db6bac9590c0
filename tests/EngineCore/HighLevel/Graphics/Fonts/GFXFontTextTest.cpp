// Text to glyph lists: conversion of 8-bit and UTF-8 text with the lam-alef ligatures and the cursor,
// Arabic joining, right-to-left order, run widths, and line breaking with its markers, candidates
// and clipping, checked on tables of cases and on random texts.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tests/EngineCore/HighLevel/Graphics/Fonts/GFXFontFixture.h"

namespace Velmora {
namespace EngineCore {
namespace {

typedef std::vector<u16> Glyphs;
const u16 kBreak = GFXFont::kGlyphBreak;
const u16 kNone = GFXFont::kNoCursor;

// Converts a text; the list gets the room line breaking needs, and the terminator is checked.
Glyphs Convert(const GFXFont& font, const std::string& text, bool utf8, u16* cursor = nullptr) {
    Glyphs list(2 * text.size() + 1, 0xAAAA);
    u32 count = 99;
    u16 none = kNone;
    EXPECT_TRUE(font.ConvertTextToGlyphList(list.data(), count, text.data(), static_cast<u32>(text.size()),
                                            cursor ? *cursor : none, utf8));
    EXPECT_LE(count, text.size());
    EXPECT_EQ(list[count], 0);
    return Glyphs(list.begin(), list.begin() + count);
}

// The glyphs of an ASCII text in a static font: the characters themselves.
Glyphs Ascii(const std::string& text) { return Glyphs(text.begin(), text.end()); }

class GFXFontText : public GFXFontFixture {
protected:
    // A static font of the Arabic code page.
    static FontHolder NewArabicFont() {
        FontHolder font = NewFont(GFXFont::kFontTypeStatic);
        font->StaticFontSetCodePage(GFXFont::kCodePageISO8859_6);
        return font;
    }
    static FontHolder NewLatinFont() {
        FontHolder font = NewFont(GFXFont::kFontTypeStatic);
        font->StaticFontReloadCharMap();
        return font;
    }
};

// Arabic letters as UTF-8, and their cells in the Arabic layout.
#define LAM "\u0644"
#define ALEF "\u0627"
#define ALEF_HAMZA_ABOVE "\u0623"
#define ALEF_HAMZA_BELOW "\u0625"
#define BEH "\u0628"
const u16 kLamCell = 0xE4;
const u16 kAlefCell = 0xC7;
const u16 kBehCell = 0xC8;

TEST_F(GFXFontText, ConvertsUtf8WithLamAlefLigatures) {
    FontHolder arabic = NewArabicFont();
    const struct {
        const char* text;
        Glyphs glyphs;
    } cases[] = {
        {LAM ALEF, {127}},
        {BEH LAM ALEF, {kBehCell, 31}},
        {LAM ALEF_HAMZA_BELOW, {127}},
        {BEH LAM ALEF_HAMZA_BELOW, {kBehCell, 127}},
        {BEH LAM ALEF_HAMZA_ABOVE, {kBehCell, 127}},
        {"a " LAM ALEF, {'a', ' ', 127}},
        {"\u00A0" LAM ALEF, {0xA0, 127}},
        {"\n" LAM ALEF, {'\n', 127}},
        {LAM LAM ALEF, {kLamCell, 31}},
        {LAM ALEF ALEF, {127, kAlefCell}},
        {LAM " " ALEF, {kLamCell, ' ', kAlefCell}},
        // A character the layout does not carry shows as a space.
        {"\u4E00" BEH, {32, kBehCell}},
    };
    for (const auto& c : cases) EXPECT_EQ(Convert(*arabic, c.text, true), c.glyphs) << c.text;
    // The ligatures belong to the Arabic layout only.
    FontHolder latin = NewLatinFont();
    EXPECT_EQ(Convert(*latin, LAM ALEF, true), Glyphs({32, 32}));
}

TEST_F(GFXFontText, ConvertsBytesAndBadUtf8) {
    FontHolder latin = NewLatinFont();
    FontHolder digits = NewFont(GFXFont::kFontTypeStaticDigits);
    const struct {
        const GFXFont* font;
        std::string text;
        bool utf8;
        Glyphs glyphs;
    } cases[] = {
        {latin.get(), "A\xC3\xA9\xE2\x82\xAC", true, {'A', 0xE9, 0x80}},
        {latin.get(), "A\xC3\xA9", false, {'A', 0xC3, 0xA9}},
        {latin.get(), "", true, {}},
        // An invalid byte shows as a space and the text goes on after it; so does a stray
        // continuation byte, and a lead byte whose sequence is not whole.
        {latin.get(), "A\377B", true, {'A', 32, 'B'}},
        {latin.get(), "A\200B", true, {'A', 32, 'B'}},
        {latin.get(), "A\303B", true, {'A', 32, 'B'}},
        {latin.get(), "Caf\xE9 au lait", true, {'C', 'a', 'f', 32, ' ', 'a', 'u', ' ', 'l', 'a', 'i', 't'}},
        // A sequence cut by the length: each of its bytes is a space.
        {latin.get(), "A\xE2\x82", true, {'A', 32, 32}},
        {latin.get(), "A\xF0\x9F\x98", true, {'A', 32, 32, 32}},
        // A NUL character within the length is a space.
        {latin.get(), std::string("A\0B", 3), true, {'A', 32, 'B'}},
        {digits.get(), "12.5%x\n", true, {1, 2, 12, 5, 14, 15, 16}},
    };
    for (const auto& c : cases) EXPECT_EQ(Convert(*c.font, c.text, c.utf8), c.glyphs) << c.text;

    // In a Cyrillic layout an e-acute has no cell (a space), where the byte 0xE9 of 8-bit text is
    // the cell of that number; Ё is found in the layout either way.
    FontHolder cyrillic = NewFont(GFXFont::kFontTypeStatic);
    cyrillic->StaticFontSetCodePage(GFXFont::kCodePageISO8859_5);
    EXPECT_EQ(Convert(*cyrillic, "\xC3\xA9\xD0\x81", true), Glyphs({32, 0xA1}));
    EXPECT_EQ(Convert(*cyrillic, "\xE9\xA1", false), Glyphs({0xE9, 0xA1}));
    EXPECT_EQ(Convert(*latin, "\xC3\xA9", true), Glyphs({0xE9}));
}

TEST_F(GFXFontText, MapsTheCursorToItsGlyph) {
    FontHolder arabic = NewArabicFont();
    // "a", e-acute (bytes 1-2), space, "b": byte offsets 0, 1, 3, 4.
    const std::string latin = "a\xC3\xA9 b";
    const std::string ligature = BEH LAM ALEF "x";  // bytes 0, 2, 4, 6
    const struct {
        const std::string* text;
        bool utf8;
        u16 cursor;
        u16 expected;
    } cases[] = {
        {&latin, true, 0, 0},
        {&latin, true, 1, 1},
        {&latin, true, 3, 2},
        {&latin, true, 4, 3},
        {&latin, true, 5, 4},
        // An offset inside a character is not moved; one past the text is limited to the count.
        {&latin, true, 2, 2},
        {&latin, true, 200, 4},
        {&latin, true, kNone, kNone},
        // The alef's offset is the ligature's glyph.
        {&ligature, true, 4, 1},
        {&ligature, true, 2, 1},
        {&ligature, true, 6, 2},
        // Bytes: the cursor is left alone.
        {&latin, false, 200, 200},
    };
    for (const auto& c : cases) {
        u16 cursor = c.cursor;
        Convert(*arabic, *c.text, c.utf8, &cursor);
        EXPECT_EQ(cursor, c.expected) << *c.text << " at " << c.cursor;
    }
}

TEST_F(GFXFontText, FontsWithoutGlyphsGiveEmptyLists) {
    FontHolder none = NewFont(GFXFont::kFontTypeNone);
    FontHolder faceless = NewFont(GFXFont::kFontTypeDynamic);
    ASSERT_FALSE(faceless->HasFace());
    for (const GFXFont* font : {none.get(), faceless.get()}) {
        for (bool utf8 : {false, true}) {
            u16 list[8] = {7, 7, 7, 7, 7, 7, 7, 7};
            u32 count = 5;
            u16 cursor = 1;
            EXPECT_FALSE(font->ConvertTextToGlyphList(list, count, "abc", 3, cursor, utf8));
            EXPECT_EQ(count, 0u);
            EXPECT_EQ(list[0], 0);
        }
    }
    u32 count = 5;
    u16 cursor = kNone;
    EXPECT_FALSE(NewLatinFont()->ConvertTextToGlyphList(nullptr, count, "abc", 3, cursor, true));
    EXPECT_EQ(count, 0u);
}

TEST_F(GFXFontText, DynamicFontsShowMissingCharactersAsTheirSpace) {
    FontHolder font = NewDynamicFont(kDejaVuSansPath, 256);
    ASSERT_TRUE(font->HasFace());
    // Before any glyph is made, a missing character is a blank of the control page.
    EXPECT_EQ(Convert(*font, "a\n", true), Glyphs({0xFF20, 0xFF0A}));
    ASSERT_TRUE(font->DynamicFontGenerateGlyphs("H\xC3\xA9", 3, true));
    const u16 h = font->GetGlyphIndexFromCharCode('H');
    const u16 e = font->GetGlyphIndexFromCharCode(0xE9);
    ASSERT_EQ(font->GetGlyphIndexFromCharCode(' '), 1);
    EXPECT_EQ(Convert(*font, "H\xC3\xA9!\t\n", true), Glyphs({h, e, 1, 0xFF09, 0xFF0A}));
    EXPECT_EQ(Convert(*font, "H!", false), Glyphs({h, 1}));
    // No ligatures: lam and alef stay two (missing) characters.
    EXPECT_EQ(Convert(*font, LAM ALEF, true), Glyphs({1, 1}));
}

TEST_F(GFXFontText, JoinsArabicLetters) {
    FontHolder arabic = NewArabicFont();
    const struct {
        Glyphs in;
        u32 start;
        u32 count;
        Glyphs out;
    } cases[] = {
        {{0xC8, 0xC8, 0xC8}, 0, 3, {0x82, 0x83, 0x81}},
        {{' ', 0xC8, 0xC8}, 0, 3, {' ', 0x82, 0x81}},
        {{0xC8, 0xC8, ' '}, 0, 3, {0x82, 0x81, ' '}},
        {{' ', 0xC8, ' '}, 0, 3, {' ', 0xC8, ' '}},
        {{0xC8}, 0, 1, {0xC8}},
        // Thal does not join the letter after it, nor does alef in any of its shapes, nor a
        // lam-alef ligature.
        {{0xD0, 0xC8, 0xC8}, 0, 3, {0xD0, 0x82, 0x81}},
        {{0xC7, 0xC8, '.'}, 0, 3, {0xC7, 0xC8, '.'}},
        {{0xC8, 0xC7, 0xC8}, 0, 3, {0x82, 0x80, 0xC8}},
        {{0xC8, 0xC7, 0xC8, 0xC8}, 0, 4, {0x82, 0x80, 0x82, 0x81}},
        {{0xC3, 0xC8, 0xC8}, 0, 3, {0xC3, 0x82, 0x81}},
        {{0x7F, 0xC8, 0xC8}, 0, 3, {0x7F, 0x82, 0x81}},
        {{0xC8, 0x1F, 0xC8}, 0, 3, {0x82, 0x1F, 0xC8}},
        // The run's ends count as blanks.
        {{0xC8, 0xC8, 0xC8, 0xC8}, 1, 2, {0xC8, 0x82, 0x81, 0xC8}},
        // Cells below the letters stay; a letter without shapes stays.
        {{'a', 0xC8, 0xC1}, 0, 3, {'a', 0x83, 0xC1}},
    };
    for (const auto& c : cases) {
        Glyphs list = c.in;
        EXPECT_TRUE(arabic->ConvertGlyphListToCursive(list.data(), c.start, c.count));
        EXPECT_EQ(list, c.out);
    }
    // Other fonts.
    FontHolder latin = NewLatinFont();
    FontHolder digits = NewFont(GFXFont::kFontTypeStaticDigits);
    FontHolder dynamic = NewFont(GFXFont::kFontTypeDynamic);
    FontHolder none = NewFont(GFXFont::kFontTypeNone);
    Glyphs list = {0xC8, 0xC8, 0xC8};
    EXPECT_TRUE(latin->ConvertGlyphListToCursive(list.data(), 0, 3));
    EXPECT_TRUE(digits->ConvertGlyphListToCursive(list.data(), 0, 3));
    EXPECT_FALSE(dynamic->ConvertGlyphListToCursive(list.data(), 0, 3));
    EXPECT_FALSE(none->ConvertGlyphListToCursive(list.data(), 0, 3));
    EXPECT_EQ(list, Glyphs({0xC8, 0xC8, 0xC8}));
}

TEST_F(GFXFontText, OrdersRunsRightToLeft) {
    FontHolder latin = NewLatinFont();
    const struct {
        const char* in;
        u32 start;
        u32 count;
        const char* out;
    } cases[] = {
        {"AB12C", 0, 5, "C12BA"}, {"123", 0, 3, "123"}, {"X12", 0, 3, "12X"},         {"1A23B4", 0, 6, "4B23A1"},
        {"", 0, 0, ""},           {"AB", 0, 1, "AB"},   {"xAB12Cy", 1, 5, "xC12BAy"}, {"a 10 b", 0, 6, "b 10 a"},
    };
    for (const auto& c : cases) {
        Glyphs list = Ascii(c.in);
        EXPECT_TRUE(latin->ConvertGlyphListToRTL(list.data(), c.start, c.count));
        EXPECT_EQ(list, Ascii(c.out)) << c.in;
    }
    Glyphs list = Ascii("AB1");
    EXPECT_TRUE(NewFont(GFXFont::kFontTypeStaticDigits)->ConvertGlyphListToRTL(list.data(), 0, 3));
    EXPECT_FALSE(NewFont(GFXFont::kFontTypeDynamic)->ConvertGlyphListToRTL(list.data(), 0, 3));
    EXPECT_FALSE(NewFont(GFXFont::kFontTypeNone)->ConvertGlyphListToRTL(list.data(), 0, 3));
    EXPECT_EQ(list, Ascii("AB1"));
}

TEST_F(GFXFontText, MeasuresRuns) {
    FontHolder font = NewLatinFont();
    font->SetGlyphScale(1.5f);
    font->StaticFontSetGlyphWidth('i', 0.2f);  // 51 / 255
    font->StaticFontSetGlyphWidth('m', 0.8f);  // 204 / 255
    const Glyphs list = Ascii("xmi\ri");
    const struct {
        bool fixed;
        float spacing;
        u32 start;
        u32 count;
        float width;
    } cases[] = {
        // Fixed: every glyph one scale wide; the carriage return is not counted.
        {true, 0.1f, 0, 4, 3 * 1.5f + 2 * 0.1f},
        {true, 0.1f, 0, 5, 4 * 1.5f + 3 * 0.1f},
        {false, 0.0f, 1, 2, (204 + 51) * 1.5f / 255},
        {false, -0.25f, 0, 5, (255 + 204 + 51 + 51) * 1.5f / 255 - 3 * 0.25f},
        {false, 0.5f, 3, 1, 0.0f},
        {false, 0.5f, 0, 0, 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(font->ComputeGlyphListWidth(list.data(), c.fixed, c.spacing, c.start, c.count), c.width, 1e-5f);
    EXPECT_EQ(font->ComputeGlyphListWidth(nullptr, true, 0.0f, 0, 4), 0.0f);

    // A dynamic glyph: its width byte plus twice its x offset byte; control glyphs have none.
    FontHolder dynamic = NewDynamicFont(kDejaVuSansPath, 256);
    ASSERT_TRUE(dynamic->DynamicFontGenerateGlyphs("jW", 2, false));
    const GFXFont::GlyphPage* page = dynamic->DynamicFontGetPage(0);
    const u16 j = dynamic->GetGlyphIndexFromCharCode('j');
    const u16 w = dynamic->GetGlyphIndexFromCharCode('W');
    const Glyphs run = {j, 0xFF0A, w, 0xFF0D};
    const float expected =
        (page->aWidths[j] + 2 * page->aXOffsets[j] + page->aWidths[w] + 2 * page->aXOffsets[w]) / 255.0f;
    EXPECT_NEAR(dynamic->ComputeGlyphListWidth(run.data(), false, 0.0f, 0, 4), expected, 1e-5f);
    EXPECT_NEAR(dynamic->ComputeGlyphListWidth(run.data(), false, 0.1f, 0, 4), expected + 0.2f, 1e-5f);
}

// Line breaking in a static font whose glyphs are all one text height wide (the default widths):
// a box of width W holds the glyphs whose total stays below W text heights.
struct BreakCase {
    const char* text;
    float boxWidth;  // in text heights
    float textHeight;
    bool clip;
    const char* lines;  // the resulting list, '|' for a marker
    u32 breaks;
    bool clipped;
};

std::string Show(const u16* glyphs, u32 count) {
    std::string shown;
    for (u32 i = 0; i < count; ++i) shown += glyphs[i] == kBreak ? '|' : static_cast<char>(glyphs[i]);
    return shown;
}

TEST_F(GFXFontText, BreaksLinesInABox) {
    FontHolder font = NewLatinFont();
    const BreakCase cases[] = {
        // A line without blanks breaks before the first glyph that does not fit.
        {"abcdefg", 3.5f, 0.1f, false, "abc|def|g", 2, false},
        {"abc", 3.5f, 0.1f, false, "abc", 0, false},
        // Blanks: the last one that fits becomes the break.
        {"ab cd", 3.9f, 0.1f, false, "ab|cd", 1, false},
        {"ab cd ef gh", 5.9f, 0.1f, false, "ab cd|ef gh", 1, false},
        {"ab\tcd", 3.9f, 0.1f, false, "ab|cd", 1, false},
        {"ab\tc", 9.0f, 0.1f, false, "ab c", 0, false},
        // A blank that does not fit breaks there.
        {"abc def", 3.5f, 0.1f, false, "abc|def", 1, false},
        // Punctuation stays at the end of its line.
        {"one,two", 4.9f, 0.1f, false, "one,|two", 1, false},
        {"a.b,cdef", 5.5f, 0.1f, false, "a.b,|cdef", 1, false},
        // A blank before the punctuation wins.
        {"a b,cdef", 6.5f, 0.1f, false, "a|b,cdef", 1, false},
        // A break never stays the break point of the next line: the next word breaks inside.
        {"ab cdefgh", 3.5f, 0.1f, false, "ab|cde|fgh", 2, false},
        {"ab\ncdefg", 3.5f, 0.1f, false, "ab\ncde|fg", 2, false},
        {"ab,cdefgh", 3.5f, 0.1f, false, "ab,|cde|fgh", 2, false},
        // Newlines, and carriage returns that take no room.
        {"ab\ncd", 9.0f, 0.1f, false, "ab\ncd", 1, false},
        {"ab\r\ncd\r", 3.5f, 0.1f, false, "ab\r\ncd\r", 1, false},
        // A glyph wider than the box stays alone on its line.
        {"abc", 0.5f, 0.1f, false, "a|b|c", 2, false},
        {"a\nb", 0.5f, 0.1f, false, "a|b", 1, false},
        {"ab", 0.0f, 0.0f, false, "a|b", 1, false},
        // Clipping: three lines in a box of two keep two and end with a marker.
        {"aa\nbb\ncc", 9.0f, 0.5f, true, "aa\nbb", 1, true},
        {"aaaa bbbb cccc", 4.5f, 0.5f, true, "aaaa|bbbb", 1, true},
        {"aa\nbb\ncc", 9.0f, 0.5f, false, "aa\nbb\ncc", 2, false},
        {"aa\nbb", 9.0f, 0.5f, true, "aa\nbb", 1, false},
        // A line taller than the box is cut to nothing, as is a first glyph wider than the box.
        {"abc", 9.0f, 1.5f, true, "", 0, true},
        {"abc", 9.0f, 1.5f, false, "abc", 0, false},
        {"abc", 0.5f, 0.1f, true, "", 0, true},
        {"\nabc", 9.0f, 0.6f, true, "", 0, true},
    };
    for (const BreakCase& c : cases) {
        const std::string text = c.text;
        Glyphs list = Ascii(text);
        list.resize(2 * text.size() + 1, 0);
        u32 count = static_cast<u32>(text.size());
        bool clipped = !c.clipped;
        u16 cursor = kNone;
        const u32 breaks =
            font->ComputeGlyphListBreaks(list.data(), count, false, 0.0f, 0.0f, c.textHeight, c.boxWidth * c.textHeight,
                                         c.clip, clipped, cursor, nullptr, nullptr);
        EXPECT_EQ(Show(list.data(), count), c.lines) << text;
        EXPECT_EQ(breaks, c.breaks) << text;
        EXPECT_EQ(clipped, c.clipped) << text;
        if (c.clipped) {
            EXPECT_EQ(list[count], kBreak) << text;
            EXPECT_EQ(list[count + 1], 0) << text;
        } else {
            EXPECT_EQ(list[count], 0) << text;
        }
        EXPECT_EQ(cursor, kNone);
    }
}

TEST_F(GFXFontText, BreakingKeepsTheCursorAndPlacesGlyphs) {
    FontHolder font = NewLatinFont();
    font->SetGlyphScale(0.5f);
    font->StaticFontSetGlyphWidth('i', 0.5f);  // 127 / 255 of a cell
    // Fixed widths with letter spacing: each glyph takes 0.5 + 0.25 of a text height.
    const std::string text = "abcdefg";
    const struct {
        u16 cursor;
        u16 moved;
    } cursors[] = {{0, 0}, {2, 2}, {3, 3}, {4, 5}, {6, 7}, {7, 9}, {kNone, kNone}};
    for (const auto& c : cursors) {
        Glyphs list = Ascii(text);
        list.resize(2 * text.size() + 1, 0);
        u32 count = 7;
        bool clipped = false;
        u16 cursor = c.cursor;
        // The box holds three glyphs (0.5 + 0.25 + 0.5 + 0.25 + 0.5 < 2.2).
        EXPECT_EQ(font->ComputeGlyphListBreaks(list.data(), count, true, 0.25f, 0.0f, 0.1f, 0.22f, false, clipped,
                                               cursor, nullptr, nullptr),
                  2u);
        EXPECT_EQ(Show(list.data(), count), "abc|def|g");
        EXPECT_EQ(cursor, c.moved) << c.cursor;
    }

    // Places: x from -1 across the box, y the line's bottom from 1 down; widths in box units.
    Glyphs list = Ascii("ai bc");
    list.resize(11, 0);
    std::vector<Vector2> places(11);
    std::vector<float> widths(11, -1.0f);
    u32 count = 5;
    bool clipped = false;
    u16 cursor = kNone;
    // Text height 0.25 with half a line between lines; the box is 0.5 wide: 2 text heights.
    EXPECT_EQ(font->ComputeGlyphListBreaks(list.data(), count, false, 0.0f, 0.5f, 0.25f, 0.5f, false, clipped, cursor,
                                           places.data(), widths.data()),
              1u);
    EXPECT_EQ(Show(list.data(), count), "ai|bc");
    const float ink = 0.5f * 127 / 255;  // the 'i'
    const struct {
        u32 index;
        float x;
        float y;
        float width;
    } expected[] = {
        {0, -1.0f, 0.5f, 0.5f},
        {1, -0.5f, 0.5f, ink},
        // The second line's bottom is 0.25 + 1.5 x 0.25 below the top.
        {3, -1.0f, -0.25f, 0.5f},
        {4, -0.5f, -0.25f, 0.5f},
    };
    for (const auto& e : expected) {
        EXPECT_NEAR(places[e.index].x, e.x, 1e-5f) << e.index;
        EXPECT_NEAR(places[e.index].y, e.y, 1e-5f) << e.index;
        EXPECT_NEAR(widths[e.index], e.width, 1e-5f) << e.index;
    }
}

// Random texts from letters, blanks, punctuation, digits, line ends, accented and Arabic letters,
// now and then a byte that is not UTF-8 or a sequence cut short.
std::string RandomText(std::mt19937& rng) {
    static const char* const kPieces[] = {"a",
                                          "b",
                                          "W",
                                          "i",
                                          "m",
                                          "x",
                                          " ",
                                          " ",
                                          " ",
                                          "\t",
                                          "\n",
                                          "\r",
                                          ",",
                                          ".",
                                          "!",
                                          "1",
                                          "2",
                                          "\xC3\xA9",
                                          "\xE2\x82\xAC",
                                          LAM,
                                          ALEF,
                                          BEH,
                                          ALEF_HAMZA_BELOW,
                                          "\u0647"};
    std::string text;
    const u32 pieces = rng() % 48;
    for (u32 i = 0; i < pieces; ++i) {
        const u32 pick = rng() % 400;
        if (pick == 0)
            text += "\xFF";
        else if (pick == 1)
            text += "\xE2\x82";
        else
            text += kPieces[pick % (sizeof(kPieces) / sizeof(kPieces[0]))];
    }
    return text;
}

float Uniform(std::mt19937& rng, float low, float high) {
    return std::uniform_real_distribution<float>(low, high)(rng);
}

// The glyphs of a list that are neither blanks nor line ends, in order.
Glyphs Visible(const Glyphs& list, u32 count, const u16 ignored[5]) {
    Glyphs visible;
    for (u32 i = 0; i < count; ++i) {
        if (std::find(ignored, ignored + 5, list[i]) == ignored + 5) visible.push_back(list[i]);
    }
    return visible;
}

TEST_F(GFXFontText, BreakCountMatchesTheLinesOfRandomTexts) {
    std::mt19937 rng(68);
    FontHolder latin = NewLatinFont();
    FontHolder arabic = NewArabicFont();
    for (u32 glyph = 0; glyph < 256; ++glyph) {
        latin->StaticFontSetGlyphWidth(static_cast<u8>(glyph), Uniform(rng, 0.0f, 1.0f));
        arabic->StaticFontSetGlyphWidth(static_cast<u8>(glyph), Uniform(rng, 0.0f, 1.0f));
    }
    // A tab measures as the space it becomes.
    latin->StaticFontSetGlyphWidth(9, latin->GetGlyphWidth(32));
    arabic->StaticFontSetGlyphWidth(9, arabic->GetGlyphWidth(32));
    FontHolder digits = NewFont(GFXFont::kFontTypeStaticDigits);
    FontHolder dynamic = NewDynamicFont(kDejaVuSansPath, 256);
    ASSERT_TRUE(dynamic->HasFace());
    GFXFont* fonts[] = {latin.get(), arabic.get(), digits.get(), dynamic.get()};

    u32 clippedLists = 0;
    u32 brokenLists = 0;
    for (u32 round = 0; round < 10000; ++round) {
        GFXFont& font = *fonts[rng() % 4];
        const std::string text = RandomText(rng);
        const bool utf8 = rng() % 8 != 0;
        if (&font == dynamic.get()) font.DynamicFontGenerateGlyphs(text.data(), static_cast<u32>(text.size()), utf8);
        Glyphs converted = Convert(font, text, utf8);
        if (&font == arabic.get() && rng() % 2) {
            font.ConvertGlyphListToCursive(converted.data(), 0, static_cast<u32>(converted.size()));
            font.ConvertGlyphListToRTL(converted.data(), 0, static_cast<u32>(converted.size()));
        }
        u32 count = static_cast<u32>(converted.size());
        // Exactly the room the breaks may need.
        Glyphs list(2 * count + 1, 0);
        std::copy(converted.begin(), converted.end(), list.begin());
        std::vector<Vector2> places(rng() % 2 ? list.size() : 0);
        std::vector<float> widths(rng() % 2 ? list.size() : 0);

        const float textHeight = rng() % 20 ? Uniform(rng, 0.02f, 0.5f) : Uniform(rng, -0.1f, 1.5f);
        const float boxWidth = rng() % 20 ? Uniform(rng, 0.0f, 1.2f) : Uniform(rng, -0.2f, 0.02f);
        const float letterSpacing = Uniform(rng, -0.05f, 0.2f);
        const float lineSpacing = Uniform(rng, 0.0f, 1.0f);
        const bool fixed = rng() % 4 == 0;
        const bool clip = rng() % 2 == 0;
        font.SetGlyphScale(Uniform(rng, 0.5f, 1.5f));
        u16 cursor = rng() % 4 ? static_cast<u16>(rng() % (count + 2)) : kNone;
        bool clipped = false;
        const u32 breaks = font.ComputeGlyphListBreaks(
            list.data(), count, fixed, letterSpacing, lineSpacing, textHeight, boxWidth, clip, clipped, cursor,
            places.empty() ? nullptr : places.data(), widths.empty() ? nullptr : widths.data());
        ASSERT_LE(count, list.size() - 1);
        const u16 newline = font.GetGlyphIndexFromCharCode('\n');
        u32 lineEnds = 0;
        for (u32 i = 0; i < count; ++i) lineEnds += list[i] == kBreak || list[i] == newline;
        ASSERT_EQ(breaks, lineEnds) << "round " << round << ": " << text;
        ASSERT_EQ(list[count], clipped ? kBreak : 0) << "round " << round;
        ASSERT_TRUE(clip || !clipped);
        clippedLists += clipped;
        brokenLists += breaks > 0;

        // No glyph is lost or moved; a clipped list keeps the start of the text.
        const u16 ignored[5] = {kBreak, newline, font.GetGlyphIndexFromCharCode('\t'),
                                font.GetGlyphIndexFromCharCode('\r'),
                                &font == dynamic.get() ? static_cast<u16>(1) : font.GetGlyphIndexFromCharCode(' ')};
        const Glyphs before = Visible(converted, static_cast<u32>(converted.size()), ignored);
        const Glyphs after = Visible(list, count, ignored);
        ASSERT_LE(after.size(), before.size());
        ASSERT_TRUE(std::equal(after.begin(), after.end(), before.begin())) << "round " << round;
        if (!clipped) {
            ASSERT_EQ(after.size(), before.size()) << "round " << round;
        }

        // In a static font every line of two glyphs or more fits the box.
        const float maxWidth = std::fabs(textHeight) < 0.000001f ? 0.0f : boxWidth / textHeight;
        if (&font == dynamic.get() || maxWidth <= 0.0f) continue;
        u32 lineStart = 0;
        for (u32 i = 0; i <= count; ++i) {
            if (i < count && list[i] != kBreak && list[i] != newline) continue;
            const u32 glyphs =
                i - lineStart - static_cast<u32>(std::count(list.begin() + lineStart, list.begin() + i, ignored[3]));
            if (glyphs >= 2) {
                ASSERT_LT(font.ComputeGlyphListWidth(list.data(), fixed, letterSpacing, lineStart, i - lineStart),
                          maxWidth + 1e-3f)
                    << "round " << round << ": " << text;
            }
            lineStart = i + 1;
        }
    }
    // The random boxes both break and clip.
    EXPECT_GT(brokenLists, 3000u);
    EXPECT_GT(clippedLists, 1000u);
}

TEST_F(GFXFontText, LongTextsAndFacelessFonts) {
    // 64 KiB and more: byte offsets beyond a u16 cursor, and the marker value as "no cursor".
    FontHolder font = NewLatinFont();
    std::string text;
    while (text.size() < 70000) text += "ab \xC3\xA9 cdefgh,ij\n";
    for (u16 start : {kNone, static_cast<u16>(0xFFFE)}) {
        Glyphs list(2 * text.size() + 1);
        u32 count = 0;
        u16 cursor = start;
        ASSERT_TRUE(
            font->ConvertTextToGlyphList(list.data(), count, text.data(), static_cast<u32>(text.size()), cursor, true));
        EXPECT_LT(count, text.size());
        EXPECT_LE(cursor, start);
        if (start == kNone) {
            EXPECT_EQ(cursor, kNone);
        }
        list.resize(2 * count + 1);
        bool clipped = true;
        const u32 breaks = font->ComputeGlyphListBreaks(list.data(), count, false, 0.0f, 0.0f, 0.001f, 0.0035f, false,
                                                        clipped, cursor, nullptr, nullptr);
        EXPECT_FALSE(clipped);
        EXPECT_GT(breaks, 10000u);
        EXPECT_EQ(list[count], 0);
    }

    // A dynamic font without face has no glyphs to measure: nothing breaks but line ends.
    FontHolder faceless = NewFont(GFXFont::kFontTypeDynamic);
    Glyphs list = {0x0102, 0x0305, 0xFF0A, 0x0001, 0x1234, 0, 0, 0, 0, 0, 0};
    u32 count = 5;
    bool clipped = false;
    u16 cursor = 3;
    EXPECT_EQ(faceless->ComputeGlyphListBreaks(list.data(), count, false, 0.1f, 0.0f, 0.1f, 0.5f, true, clipped, cursor,
                                               nullptr, nullptr),
              1u);
    EXPECT_EQ(count, 5u);
    EXPECT_EQ(faceless->ComputeGlyphListWidth(list.data(), false, 0.0f, 0, 5), 0.0f);
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
