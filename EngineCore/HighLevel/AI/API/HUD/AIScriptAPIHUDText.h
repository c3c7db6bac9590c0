// The "hud" package's text properties, one operation per property for every kind that shows text
// (labels, edit boxes, check boxes, buttons and lists), free of Lua so that the script rows and
// their native twins call the same code. Heights and spacings are in percent; alignments, case,
// encoding and direction keep the low 8 bits of the truncated number, the display range the low
// 16. A null component makes a setter do nothing and a getter give its row's default.
#pragma once

#include "EngineCore/HighLevel/AI/API/HUD/AIScriptAPIHUDComponent.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"
#include "EngineCore/LowLevel/Core/Strings/StringView.h"
#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

class HUDElement;

class AIScriptAPIHUDText {
public:
    // SetText: the text of any component, whole (HUDElement::SetText: an edit box given it keeps
    // its cursor within it and, in UTF-8, a well-formed text); SetEditText: an edit box's, cut to
    // its maximum length in bytes, with the cursor after it.
    static void SetText(HUDElement* component, StringView text);
    static void SetEditText(HUDElement* component, StringView text);
    static const char* GetText(HUDElement* component);

    static void SetHeight(HUDElement* component, float percent);
    static float GetHeight(HUDElement* component);
    static void SetLetterSpacing(HUDElement* component, float percent);
    static float GetLetterSpacing(HUDElement* component);
    static void SetLineSpacing(HUDElement* component, float percent);
    static float GetLineSpacing(HUDElement* component);

    // Horizontal then vertical; 0, 0 for none.
    static void SetAlignment(HUDElement* component, u32 horizontal, u32 vertical);
    static AIScriptAPIHUDPair GetAlignment(HUDElement* component);
    static void SetCase(HUDElement* component, u32 textCase);
    static u32 GetCase(HUDElement* component);
    // A change makes a dynamic font generate the glyphs the text needs; a list's setter always
    // does.
    static void SetEncoding(HUDElement* component, u32 encoding);
    static void SetListEncoding(HUDElement* component, u32 encoding);
    static u32 GetEncoding(HUDElement* component);
    static void SetDirection(HUDElement* component, u32 direction);
    static u32 GetDirection(HUDElement* component);

    // The characters from the first position up to the end position are drawn; 0, 65535 for
    // none.
    static void SetDisplayRange(HUDElement* component, u32 first, u32 end);
    static AIScriptAPIHUDPair GetDisplayRange(HUDElement* component);

    // No name removes the font (true); a name that loads no font keeps it (false).
    static bool SetFont(HUDElement* component, StringView name);
    static String GetFontName(HUDElement* component);

    // A list's setters store through the list's own operations, without comparing: its height,
    // spacings, case and direction (percent and bytes as above), and its font, whose result is
    // as SetFont's.
    static void SetListHeight(HUDElement* component, float percent);
    static void SetListLetterSpacing(HUDElement* component, float percent);
    static void SetListLineSpacing(HUDElement* component, float percent);
    static void SetListCase(HUDElement* component, u32 textCase);
    static void SetListDirection(HUDElement* component, u32 direction);
    static bool SetListFont(HUDElement* component, StringView name);

    static void EnableAntialiasing(HUDElement* component, bool enable);
    static bool IsAntialiasingEnabled(HUDElement* component);
    // The lines the text takes at the component's size with its own font; 0 without one.
    static u32 GetTotalLineCount(HUDElement* component);
};

}  // namespace EngineCore
}  // namespace Velmora
