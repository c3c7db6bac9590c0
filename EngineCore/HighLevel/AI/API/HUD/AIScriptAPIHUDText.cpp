// The "hud" package's text properties: each operation compares the converted value with the
// stored one and writes it only when it changed, so that a dynamic font is asked for glyphs only
// when the text, the font or the encoding really changed.
#include "EngineCore/HighLevel/AI/API/HUD/AIScriptAPIHUDText.h"

#include "EngineCore/HighLevel/AI/API/HUD/AIScriptAPIHUD.h"
#include "EngineCore/HighLevel/AI/API/HUD/AIScriptAPIHUDUnits.h"
#include "EngineCore/HighLevel/Graphics/Fonts/GFXFont.h"
#include "EngineCore/HighLevel/HUD/HUDElement.h"

namespace Velmora {
namespace EngineCore {

namespace {
using namespace AIScriptAPIHUDUnits;
using TX = AIScriptAPIHUDText;

// The low 16 bits of a truncated number.
constexpr u16 Word(u32 truncated) { return static_cast<u16>(truncated & 0xFFFFu); }
}  // namespace

// The && order matters: HUDElement::SetText runs first and its result decides whether glyphs are
// asked for, so the request is made for the new text. A null component stops the chain before
// either call.
void TX::SetText(HUDElement* component, StringView text) {
    if (component && component->SetText(AIScriptAPIHUD::TextOf(text))) component->GenerateMissingFontGlyphs();
}
// Unlike SetText, this makes no glyph request of its own; it leaves everything that follows from
// the new text to EditSetText.
void TX::SetEditText(HUDElement* component, StringView text) {
    if (component) component->EditSetText(AIScriptAPIHUD::TextOf(text));
}
// The stored text as far as its first NUL byte.
const char* TX::GetText(HUDElement* component) { return component ? component->GetText().GetText() : ""; }

// Only the unit changes here: 50 is handed on as 0.5 and 150 as 1.5. Nothing is clamped, so a
// negative percentage reaches the component as a negative fraction.
void TX::SetHeight(HUDElement* component, float percent) {
    if (component) component->SetTextHeight(PercentToFraction(percent));
}
// The value goes through two float multiplications, by 0.01 when set and by 100 when read, so a
// script may get back a number that differs slightly from the one it gave.
float TX::GetHeight(HUDElement* component) { return component ? FractionToPercent(component->GetTextHeight()) : 0.0f; }
void TX::SetLetterSpacing(HUDElement* component, float percent) {
    if (component) component->SetTextLetterSpacing(PercentToFraction(percent));
}
float TX::GetLetterSpacing(HUDElement* component) {
    return component ? FractionToPercent(component->GetTextLetterSpacing()) : 0.0f;
}
void TX::SetLineSpacing(HUDElement* component, float percent) {
    if (component) component->SetTextLineSpacing(PercentToFraction(percent));
}
float TX::GetLineSpacing(HUDElement* component) {
    return component ? FractionToPercent(component->GetTextLineSpacing()) : 0.0f;
}

// Each number is cut to a byte before the component sees it, so 256 arrives as 0 and 257 as 1. No
// check is made here that the byte names an existing alignment.
void TX::SetAlignment(HUDElement* component, u32 horizontal, u32 vertical) {
    if (component) component->SetTextAlignment(Byte(horizontal), Byte(vertical));
}
// The 0, 0 of a null component is also what a component with both alignments at 0 gives, so a
// caller can't tell the two apart from the result.
AIScriptAPIHUDPair TX::GetAlignment(HUDElement* component) {
    if (!component) return {0.0f, 0.0f};
    return {static_cast<float>(component->GetTextHorizontalAlignment()),
            static_cast<float>(component->GetTextVerticalAlignment())};
}
void TX::SetCase(HUDElement* component, u32 textCase) {
    if (component) component->SetTextCase(Byte(textCase));
}
u32 TX::GetCase(HUDElement* component) { return component ? component->GetTextCase() : 0; }
// The component's kind is not checked: whatever it is, the change goes through
// EditSetTextEncoding. Lists have SetListEncoding, which calls a different operation.
void TX::SetEncoding(HUDElement* component, u32 encoding) {
    if (component) component->EditSetTextEncoding(Byte(encoding));
}
void TX::SetListEncoding(HUDElement* component, u32 encoding) {
    if (component) component->ListSetTextEncoding(Byte(encoding));
}
u32 TX::GetEncoding(HUDElement* component) { return component ? component->GetTextEncoding() : 0; }
void TX::SetDirection(HUDElement* component, u32 direction) {
    if (component) component->SetTextDirection(Byte(direction));
}
u32 TX::GetDirection(HUDElement* component) { return component ? component->GetTextDirection() : 0; }

// Both positions wrap at 16 bits: 65535 is kept, 65536 becomes 0 and 70000 becomes 4464. The order
// of the two is not checked here, and after wrapping a larger number can end up as the smaller
// position.
void TX::SetDisplayRange(HUDElement* component, u32 first, u32 end) {
    if (component) component->SetTextDisplayRange(Word(first), Word(end));
}
// 65535 is the largest value Word can give, and a float holds it exactly.
AIScriptAPIHUDPair TX::GetDisplayRange(HUDElement* component) {
    if (!component) return {0.0f, 65535.0f};
    return {static_cast<float>(component->GetTextDisplayRangeStart()),
            static_cast<float>(component->GetTextDisplayRangeCount())};
}

// A null component gives false before the name is looked up. The lambda holds the component as a
// plain pointer and is the one place where this operation stores the font.
bool TX::SetFont(HUDElement* component, StringView name) {
    return component && AIScriptAPIHUD::SetNamedResource<GFXFont>(
                            Resource::kTypeFont, name, [component](GFXFont* font) { component->LabelSetFont(font); });
}
// The font is tested before its name is read, since a component may have none; both a null
// component and a missing font give an empty String.
String TX::GetFontName(HUDElement* component) {
    return component && component->GetFont() ? component->GetFont()->GetName() : String();
}

// The list setters convert units just as the plain ones do and differ only in the HUDElement
// operation they call. They have no getters of their own in this class.
void TX::SetListHeight(HUDElement* component, float percent) {
    if (component) component->ListSetTextHeight(PercentToFraction(percent));
}
void TX::SetListLetterSpacing(HUDElement* component, float percent) {
    if (component) component->ListSetTextLetterSpacing(PercentToFraction(percent));
}
void TX::SetListLineSpacing(HUDElement* component, float percent) {
    if (component) component->ListSetTextLineSpacing(PercentToFraction(percent));
}
void TX::SetListCase(HUDElement* component, u32 textCase) {
    if (component) component->ListSetTextCase(Byte(textCase));
}
void TX::SetListDirection(HUDElement* component, u32 direction) {
    if (component) component->ListSetTextDirection(Byte(direction));
}
// The same steps as SetFont, but the callback stores through ListSetTextFont; using LabelSetFont
// here would bypass the list's own operation.
bool TX::SetListFont(HUDElement* component, StringView name) {
    return component &&
           AIScriptAPIHUD::SetNamedResource<GFXFont>(Resource::kTypeFont, name,
                                                     [component](GFXFont* font) { component->ListSetTextFont(font); });
}

void TX::EnableAntialiasing(HUDElement* component, bool enable) {
    if (component) component->SetTextAntialiased(enable);
}
// The mask leaves the flag's own bit value, so the comparison with 0 is what turns it into a plain
// true or false.
bool TX::IsAntialiasingEnabled(HUDElement* component) {
    return component && (component->GetFlags() & HUDElement::kFlagTextAntialiasing) != 0;
}
// A result of 0 can mean a null component as well as one without a font.
u32 TX::GetTotalLineCount(HUDElement* component) { return component ? component->ComputeTextTotalLineCount() : 0; }

}  // namespace EngineCore
}  // namespace Velmora
