// Text to glyphs: the conversion of 8-bit or UTF-8 text into a glyph list (with the lam-alef
// ligatures of the Arabic code page), Arabic joining, right-to-left order, the width of a run and
// the breaking of a list into the lines of a box. Everything works in place on the caller's arrays.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "EngineCore/HighLevel/Graphics/Fonts/GFXFont.h"
#include "EngineCore/HighLevel/Graphics/Fonts/GFXFont_CharMaps.h"
#include "EngineCore/LowLevel/Core/Strings/Unicode.h"

namespace Velmora {
namespace EngineCore {

namespace {

const u32 kNoIndex = 0xFFFFFFFFu;
const u32 kLam = 0x0644;
const u32 kAlefHamzaAbove = 0x0623;
const u32 kAlefHamzaBelow = 0x0625;
const u32 kAlef = 0x0627;
const u16 kLamAlefIsolated = 127;
const u16 kLamAlefJoined = 31;

// What a dynamic font shows for a character it has no glyph for: its space, or, before the space
// is made, a blank of the control page, which is never drawn.
u16 GetDynamicMissingGlyph(const GFXFont& font) {
    const u16 space = font.GetGlyphIndexFromCharCode(' ');
    return space ? space : static_cast<u16>(GFXFont::kControlGlyphBase + ' ');
}

// The glyphs that lines and runs are made of, found by value. A dynamic font's space is the blank
// that stands for its missing characters.
struct ControlGlyphs {
    u16 iCarriageReturn;
    u16 iNewline;
    u16 iTab;
    u16 iSpace;
};

ControlGlyphs GetControlGlyphs(const GFXFont& font) {
    switch (font.GetFontType()) {
        case GFXFont::kFontTypeStatic:
            return {13, 10, 9, 32};
        case GFXFont::kFontTypeStaticDigits:
            return {17, 16, 15, 15};
        case GFXFont::kFontTypeDynamic:
            return {GFXFont::kControlGlyphBase + 13, GFXFont::kControlGlyphBase + 10, GFXFont::kControlGlyphBase + 9,
                    GetDynamicMissingGlyph(font)};
        default:
            return {0, 0, 0, 0};
    }
}

// The length of the UTF-8 sequence that lead starts, 0 for a byte that starts none.
u32 GetSequenceLength(u8 lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    if ((lead & 0xFC) == 0xF8) return 5;
    if ((lead & 0xFE) == 0xFC) return 6;
    return 0;
}

// Arabic joining, on the low bytes of the cells: the signs that end a word, and the cells a letter
// after them does not join to.
const u8 kWordEnds[] = {0x0A, 0x20, 0x21, 0x22, 0x28, 0x29, 0x2E, 0x3A, 0x3B, 0x3C, 0x3E, 0x3F, 0x40, 0x5B, 0x5D, 0xBF};

bool EndsWord(u8 g) { return std::find(std::begin(kWordEnds), std::end(kWordEnds), g) != std::end(kWordEnds); }

// Letters that never join the letter after them: the alef in its forms (its joined shape 0x80
// among them) and the two lam-alef ligatures.
const u8 kJoinNoNext[] = {0x1F, 0x7F, 0x80, 0xC2, 0xC3, 0xC5, 0xC7};

bool JoinsNext(u8 g) {
    if (EndsWord(g)) return false;
    if (std::find(std::begin(kJoinNoNext), std::end(kJoinNoNext), g) != std::end(kJoinNoNext)) return false;
    if (g >= 0x94 && g <= 0x97) return false;
    if (g >= 0xCF && g <= 0xD2) return false;
    return g != 0xC4 && g != 0xE8 && g != 0xF8;
}

bool IsDigit(u16 glyph) { return glyph >= 0x30 && glyph <= 0x39; }

}  // namespace

bool GFXFont::ConvertTextToGlyphList(u16* glyphs, u32& count, const char* text, u32 length, u16& cursor,
                                     bool utf8) const {
    count = 0;
    if (!glyphs) return false;
    glyphs[0] = 0;
    const bool dynamic = iFontType == kFontTypeDynamic;
    if (iFontType == kFontTypeNone || (dynamic && !pFace)) return false;
    if (!text) length = 0;
    const u16 missing = dynamic ? GetDynamicMissingGlyph(*this) : 32;

    if (iFontType == kFontTypeStaticDigits || !utf8) {
        for (u32 i = 0; i < length; ++i) {
            u16 glyph = GetGlyphIndexFromCharCode(static_cast<u8>(text[i]));
            if (dynamic && glyph == 0) glyph = missing;
            glyphs[i] = glyph;
        }
        count = length;
        glyphs[count] = 0;
        return true;
    }

    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
    const bool ligatures = iFontType == kFontTypeStatic && iCodePage == kCodePageISO8859_6;
    u32 beforePrevious = 0;
    u32 previous = 0;
    u32 offset = 0;
    while (offset < length) {
        // The decoder stops at a byte that does not continue a sequence, so it reads nothing beyond
        // the sequence's own bytes; one that runs past the length is not decoded.
        const u32 needed = GetSequenceLength(bytes[offset]);
        unsigned int code = 0;
        const int decoded = needed <= length - offset ? Unicode::UTF8toUCS4(bytes + offset, &code) : 0;
        if (decoded <= 0) {
            // A byte that begins no whole character: the missing glyph, and the text goes on after it.
            if (cursor != kNoCursor && offset == cursor) cursor = static_cast<u16>(count);
            glyphs[count++] = missing;
            beforePrevious = previous;
            previous = 0;
            ++offset;
            continue;
        }
        const u32 used = static_cast<u32>(decoded);

        u16 glyph;
        if (ligatures && previous == kLam && (code == kAlefHamzaAbove || code == kAlefHamzaBelow || code == kAlef)) {
            --count;
            const bool wordStart = beforePrevious < 31 || beforePrevious == 0x20 || beforePrevious == 0xA0;
            glyph = wordStart || code != kAlef ? kLamAlefIsolated : kLamAlefJoined;
        } else {
            glyph = GetGlyphIndexFromCharacter(code);
        }
        if (cursor != kNoCursor && offset == cursor) cursor = static_cast<u16>(count);
        glyphs[count++] = glyph ? glyph : missing;
        beforePrevious = previous;
        previous = code;
        offset += used;
    }
    if (cursor != kNoCursor && cursor > count) cursor = static_cast<u16>(count);
    glyphs[count] = 0;
    return true;
}

bool GFXFont::ConvertGlyphListToCursive(u16* glyphs, u32 start, u32 count) const {
    if (iFontType == kFontTypeStaticDigits) return true;
    if (iFontType != kFontTypeStatic) return false;
    if (iCodePage != kCodePageISO8859_6 || !glyphs) return true;
    u16* run = glyphs + start;
    for (u32 i = 0; i < count; ++i) {
        const u8 glyph = static_cast<u8>(run[i]);
        if (glyph < 0xC0) continue;
        // The entry before is already in its joined shape.
        const u8 previous = i > 0 ? static_cast<u8>(run[i - 1]) : 0x20;
        const u8 next = i + 1 < count ? static_cast<u8>(run[i + 1]) : 0x20;
        const u8* shapes = GFXFont_CharMap_ISO8859_6_CursiveVariationMap[glyph - 0xC0];
        if (JoinsNext(previous)) {
            run[i] = EndsWord(next) ? shapes[3] : shapes[2];
        } else if (!EndsWord(next)) {
            run[i] = shapes[1];
        }
    }
    return true;
}

bool GFXFont::ConvertGlyphListToRTL(u16* glyphs, u32 start, u32 count) const {
    if (iFontType == kFontTypeStaticDigits) return true;
    if (iFontType != kFontTypeStatic) return false;
    if (!glyphs || count < 2) return true;
    // Reversing the whole run reverses each digit run too: turn those back.
    u16* run = glyphs + start;
    std::reverse(run, run + count);
    for (u32 i = 0; i < count;) {
        if (!IsDigit(run[i])) {
            ++i;
            continue;
        }
        u32 end = i + 1;
        while (end < count && IsDigit(run[end])) ++end;
        std::reverse(run + i, run + end);
        i = end;
    }
    return true;
}

float GFXFont::ComputeGlyphListWidth(const u16* glyphs, bool fixed, float letterSpacing, u32 start, u32 count) const {
    if (!glyphs || count == 0) return 0.0f;
    const u16 carriageReturn = GetControlGlyphs(*this).iCarriageReturn;
    s64 sum = 0;
    u32 counted = 0;
    for (u32 i = start; i < start + count; ++i) {
        const u16 glyph = glyphs[i];
        if (glyph == carriageReturn) continue;
        ++counted;
        if (fixed) {
            sum += 255;
        } else if (iFontType == kFontTypeDynamic) {
            const GlyphPage* page = (glyph >> 8) == kControlPage ? nullptr : DynamicFontGetPage(glyph >> 8);
            if (page) sum += page->aWidths[glyph & 0xFF] + 2 * page->aXOffsets[glyph & 0xFF];
        } else {
            sum += aGlyphWidths[glyph & 0xFF];
        }
    }
    if (counted == 0) return 0.0f;
    return static_cast<float>(sum) * fGlyphScale / 255.0f + static_cast<float>(counted - 1) * letterSpacing;
}

u32 GFXFont::ComputeGlyphListBreaks(u16* glyphs, u32& count, bool fixed, float letterSpacing, float lineSpacing,
                                    float textHeight, float boxWidth, bool clip, bool& clipped, u16& cursor,
                                    Vector2* positions, float* widths) const {
    clipped = false;
    if (!glyphs || count == 0) return 0;

    const ControlGlyphs control = GetControlGlyphs(*this);
    const bool dynamic = iFontType == kFontTypeDynamic;
    // The break points after punctuation: the glyphs of '!', ',' and '.'.
    u16 punctuation[3] = {0x21, 0x2C, 0x2E};
    if (dynamic) {
        punctuation[0] = GetGlyphIndexFromCharCode('!');
        punctuation[1] = GetGlyphIndexFromCharCode(',');
        punctuation[2] = GetGlyphIndexFromCharCode('.');
    }
    auto isPunctuation = [&](u16 glyph) {
        return glyph != 0 && (glyph == punctuation[0] || glyph == punctuation[1] || glyph == punctuation[2]);
    };

    // Widths in text heights; y is the bottom of the current line in box heights from the top.
    const float lineAdvance = (lineSpacing + 1.0f) * textHeight;
    const float maxWidth = std::fabs(textHeight) < 0.000001f ? 0.0f : boxWidth / textHeight;
    const float toBox = maxWidth > 0.0f ? 2.0f / maxWidth : 0.0f;
    float x = 0.0f;
    float y = textHeight;
    u32 breaks = 0;
    // The entry that ended the line before the current one (0 on the first line), where a clip cuts.
    u32 lineStart = 0;
    bool lineHasGlyph = false;
    u32 candidate = kNoIndex;
    bool candidateIsPunctuation = false;

    auto breakLine = [&](u32 at) {
        y += lineAdvance;
        ++breaks;
        x = 0.0f;
        lineStart = at;
        lineHasGlyph = false;
        candidate = kNoIndex;
    };
    auto insertBreak = [&](u32 at) {
        std::memmove(glyphs + at + 1, glyphs + at, (count - at + 1) * sizeof(u16));
        glyphs[at] = kGlyphBreak;
        ++count;
        if (cursor != kNoCursor && cursor > at && cursor < kNoCursor - 1) ++cursor;
    };

    u32 i = 0;
    while (i < count) {
        const u16 glyph = glyphs[i];
        u32 next = i + 1;
        if (glyph == control.iCarriageReturn) {
            i = next;
            continue;
        }
        if (glyph == kGlyphBreak) {
            breakLine(i);
        } else {
            float advance;
            float visible;
            const u32 pageIndex = glyph >> 8;
            const GlyphPage* page = dynamic && pageIndex != kControlPage ? DynamicFontGetPage(pageIndex) : nullptr;
            if (fixed) {
                advance = visible = fGlyphScale;
            } else if (dynamic) {
                const u8 cell = glyph & 0xFF;
                visible = page ? fGlyphScale * page->aWidths[cell] / 255.0f : 0.0f;
                advance = page ? fGlyphScale * (page->aWidths[cell] / 255.0f + page->aXOffsets[cell] / 127.0f) : 0.0f;
            } else {
                advance = visible = fGlyphScale * aGlyphWidths[glyph & 0xFF] / 255.0f;
            }
            if (positions) positions[i] = Vector2(x * toBox - 1.0f, 1.0f - 2.0f * y);
            if (widths) widths[i] = visible * toBox;
            x += advance;

            if (x >= maxWidth) {
                if (glyph == control.iNewline || glyph == control.iSpace || glyph == control.iTab) {
                    glyphs[i] = kGlyphBreak;
                    breakLine(i);
                } else if (candidate != kNoIndex && !candidateIsPunctuation) {
                    // The line ends at its last blank; what followed it is measured again.
                    const u32 at = candidate;
                    glyphs[at] = kGlyphBreak;
                    breakLine(at);
                    next = at + 1;
                } else if (candidate != kNoIndex) {
                    // The punctuation stays at the end of the line.
                    const u32 at = candidate + 1;
                    insertBreak(at);
                    breakLine(at);
                    next = at + 1;
                } else if (lineHasGlyph) {
                    // The glyph starts the next line.
                    insertBreak(i);
                    breakLine(i);
                    if (positions) positions[i + 1] = Vector2(-1.0f, 1.0f - 2.0f * y);
                    if (widths) widths[i + 1] = visible * toBox;
                    x = visible + letterSpacing;
                    lineHasGlyph = true;
                    next = i + 2;
                } else if (i == 0 && clip) {
                    // Not even the first glyph fits the box.
                    glyphs[0] = kGlyphBreak;
                    glyphs[1] = 0;
                    count = 0;
                    clipped = true;
                    return 0;
                } else {
                    // The first glyph of a line stays on it, however wide.
                    x += letterSpacing;
                    lineHasGlyph = true;
                }
            } else {
                lineHasGlyph = true;
                if (glyph == control.iNewline) {
                    breakLine(i);
                } else {
                    x += letterSpacing;
                    if (glyph == control.iTab || glyph == control.iSpace) {
                        glyphs[i] = control.iSpace;
                        candidate = i;
                        candidateIsPunctuation = false;
                    } else if (isPunctuation(glyph) && (candidate == kNoIndex || candidateIsPunctuation)) {
                        candidate = i;
                        candidateIsPunctuation = true;
                    }
                }
            }
        }

        if (clip && y > 1.0001f) {
            // The current line does not fit below the others: the list ends where it starts.
            glyphs[lineStart] = kGlyphBreak;
            glyphs[lineStart + 1] = 0;
            count = lineStart;
            clipped = true;
            return breaks > 0 ? breaks - 1 : 0;
        }
        i = next;
    }
    return breaks;
}

}  // namespace EngineCore
}  // namespace Velmora
