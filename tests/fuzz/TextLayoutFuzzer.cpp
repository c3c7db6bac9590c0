// Fuzz target of text layout: a text converted into the glyph list of a static font (8-bit or
// UTF-8), joined and reordered for right-to-left display, measured and broken into the lines of a
// box. Input: a font byte (0 Latin, 1 Arabic, 2 digits), an option byte (bit 0 UTF-8, bit 1 fixed
// widths, bit 2 clip, bit 3 right-to-left), a u16 cursor, u16 box width and text height in 1/1000
// of the box, then the text. The break count must equal the line ends of the resulting list.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "EngineCore/HighLevel/Graphics/Fonts/GFXFont.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace Velmora::EngineCore;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Velmora::Fuzz::InitialiseProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x100000) return 0;
    Velmora::Fuzz::InputCursor input(data, size);
    const u8 kind = input.TakeU8() % 3;
    const u8 options = input.TakeU8();
    u16 cursor = input.TakeU16();
    const float boxWidth = input.TakeU16() / 1000.0f;
    const float textHeight = input.TakeU16() / 1000.0f;
    const char* text = reinterpret_cast<const char*>(input.GetRest());
    const u32 length = static_cast<u32>(input.GetRestSize());

    Velmora::Fuzz::KernelScope scope;
    GFXFont* font = nullptr;
    if (!GFXFont::Create(kind == 2 ? GFXFont::kFontTypeStaticDigits : GFXFont::kFontTypeStatic, &font)) return 0;
    if (kind == 1) font->StaticFontSetCodePage(GFXFont::kCodePageISO8859_6);
    font->StaticFontReloadCharMap();
    for (u32 glyph = 0; glyph < 256; ++glyph) font->StaticFontSetGlyphWidth(static_cast<u8>(glyph), (glyph % 7) / 6.0f);

    std::vector<u16> glyphs(2 * static_cast<size_t>(length) + 1);
    u32 count = 0;
    if (font->ConvertTextToGlyphList(glyphs.data(), count, text, length, cursor, options & 1)) {
        if (options & 8) {
            font->ConvertGlyphListToCursive(glyphs.data(), 0, count);
            font->ConvertGlyphListToRTL(glyphs.data(), 0, count);
        }
        font->ComputeGlyphListWidth(glyphs.data(), options & 2, 0.05f, 0, count);
        glyphs.resize(2 * static_cast<size_t>(count) + 1);
        std::vector<Vector2> positions(glyphs.size());
        std::vector<float> widths(glyphs.size());
        bool clipped = false;
        const u32 breaks =
            font->ComputeGlyphListBreaks(glyphs.data(), count, options & 2, 0.05f, 0.2f, textHeight, boxWidth,
                                         options & 4, clipped, cursor, positions.data(), widths.data());
        const u16 newline = font->GetGlyphIndexFromCharCode('\n');
        u32 lineEnds = 0;
        for (u32 i = 0; i < count; ++i) lineEnds += glyphs[i] == GFXFont::kGlyphBreak || glyphs[i] == newline;
        if (breaks != lineEnds || glyphs[count] != (clipped ? GFXFont::kGlyphBreak : 0)) std::abort();
    }
    font->Release();
    return 0;
}
