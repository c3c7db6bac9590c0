// HUD component: its text in its font (the glyphs a dynamic font still needs, the lines the text
// takes in the component's box).
#include "EngineCore/HighLevel/Graphics/Fonts/GFXFont.h"
#include "EngineCore/HighLevel/HUD/HUDElement.h"
#include "EngineCore/HighLevel/HUD/HUDTree.h"

namespace Velmora {
namespace EngineCore {

namespace {
// The text's byte count without its terminator.
u32 TextByteCount(const String& text) { return text.GetLength() == 0 ? 0 : text.GetLength() - 1; }
}  // namespace

void HUDElement::GenerateMissingFontGlyphs() const {
    if (!pFont || pFont->GetFontType() != GFXFont::kFontTypeDynamic || sText.IsEmpty()) return;
    pFont->DynamicFontGenerateGlyphs(sText.GetText(), TextByteCount(sText), iTextEncoding == kEncodingUTF8);
}

float HUDElement::GetTextBoxWidth() const {
    const float inverseAspectRatio = pTree ? pTree->GetInverseAspectRatio() : 1.0f;
    const float aspectRatio = pTree ? pTree->GetAspectRatio() : 1.0f;
    const Vector2 low = LocalToGlobal(Vector2(-1.0f, -1.0f), inverseAspectRatio);
    const Vector2 high = LocalToGlobal(Vector2(1.0f, 1.0f), inverseAspectRatio);
    return (high.x - low.x) / (high.y - low.y) * aspectRatio;
}

u32 HUDElement::ComputeTextTotalLineCount() const {
    if (!pFont || sText.IsEmpty()) return 0;

    const u32 length = TextByteCount(sText);
    const bool utf8 = iTextEncoding == kEncodingUTF8;
    // Room for one break after each glyph.
    Array<u16, Memory::kCategoryHUD> glyphs;
    if (glyphs.AddEmpty(2 * (length + 1) - 1, false) == kInvalidIndex) return 0;
    GenerateMissingFontGlyphs();
    u32 count = 0;
    u16 cursor = GFXFont::kNoCursor;
    if (!pFont->ConvertTextToGlyphList(glyphs.GetItems(), count, sText.GetText(), length, cursor, utf8)) return 0;
    bool clipped = false;
    const u32 breaks = pFont->ComputeGlyphListBreaks(glyphs.GetItems(), count, iTextCase == kCaseFixed,
                                                     fTextLetterSpacing, fTextLineSpacing, fTextHeight,
                                                     GetTextBoxWidth(), false, clipped, cursor, nullptr, nullptr);
    return 1 + breaks;
}

}  // namespace EngineCore
}  // namespace Velmora
