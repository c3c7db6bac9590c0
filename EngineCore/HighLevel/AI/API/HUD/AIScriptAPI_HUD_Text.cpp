// The "hud" package's text property rows of labels, edit boxes, check boxes and buttons, and the
// rows of one kind each (label icon, edit length, cursor and secure mode, check icons and state,
// action slots): each one call of AIScriptAPIHUDText or AIScriptAPIHUDControls.
#include <lua.hpp>

#include "EngineCore/HighLevel/AI/API/HUD/AIScriptAPIHUDControls.h"
#include "EngineCore/HighLevel/AI/API/HUD/AIScriptAPIHUDHandles.h"
#include "EngineCore/HighLevel/AI/API/HUD/AIScriptAPIHUDText.h"
#include "EngineCore/HighLevel/AI/API/HUD/AIScriptAPI_HUD.h"

namespace Velmora {
namespace EngineCore {

namespace {
using HT = AIScriptAPIHUDText;
using HK = AIScriptAPIHUDControls;
}  // namespace

// Binds script names to shared text functions: the row name says label, edit, check or button, but
// the function behind it is often the same for several kinds. The kind is not passed along, since
// the binding gets only the Lua state and the function to call. A change to HT::SetText therefore
// reaches labels, check boxes and buttons at once. Each row returns the binding's int, which Lua
// takes as the number of results on the stack.
int AIScriptAPI_hud_setLabelText(lua_State* state) { return AIScriptAPIBinding<&HT::SetText>(state); }
// GetText serves all four kinds, edit boxes included, although edit boxes have a setter of their
// own.
int AIScriptAPI_hud_getLabelText(lua_State* state) { return AIScriptAPIBinding<&HT::GetText>(state); }
// From here to the text direction come seven get and set pairs that labels, edit boxes, check
// boxes and buttons all have, each kind bound to the same fourteen functions. A new property of
// this sort needs a pair of rows for each kind that should offer it.
int AIScriptAPI_hud_setLabelTextHeight(lua_State* state) { return AIScriptAPIBinding<&HT::SetHeight>(state); }
int AIScriptAPI_hud_getLabelTextHeight(lua_State* state) { return AIScriptAPIBinding<&HT::GetHeight>(state); }
int AIScriptAPI_hud_setLabelTextLetterSpacing(lua_State* state) {
    return AIScriptAPIBinding<&HT::SetLetterSpacing>(state);
}
int AIScriptAPI_hud_getLabelTextLetterSpacing(lua_State* state) {
    return AIScriptAPIBinding<&HT::GetLetterSpacing>(state);
}
// Line spacing and letter spacing are separate properties with separate functions; their row names
// differ in one word, so take care when copying a row.
int AIScriptAPI_hud_setLabelTextLineSpacing(lua_State* state) { return AIScriptAPIBinding<&HT::SetLineSpacing>(state); }
int AIScriptAPI_hud_getLabelTextLineSpacing(lua_State* state) { return AIScriptAPIBinding<&HT::GetLineSpacing>(state); }
int AIScriptAPI_hud_setLabelTextAlignment(lua_State* state) { return AIScriptAPIBinding<&HT::SetAlignment>(state); }
int AIScriptAPI_hud_getLabelTextAlignment(lua_State* state) { return AIScriptAPIBinding<&HT::GetAlignment>(state); }
int AIScriptAPI_hud_setLabelTextCase(lua_State* state) { return AIScriptAPIBinding<&HT::SetCase>(state); }
int AIScriptAPI_hud_getLabelTextCase(lua_State* state) { return AIScriptAPIBinding<&HT::GetCase>(state); }
int AIScriptAPI_hud_setLabelTextEncoding(lua_State* state) { return AIScriptAPIBinding<&HT::SetEncoding>(state); }
int AIScriptAPI_hud_getLabelTextEncoding(lua_State* state) { return AIScriptAPIBinding<&HT::GetEncoding>(state); }
int AIScriptAPI_hud_setLabelTextDirection(lua_State* state) { return AIScriptAPIBinding<&HT::SetDirection>(state); }
int AIScriptAPI_hud_getLabelTextDirection(lua_State* state) { return AIScriptAPIBinding<&HT::GetDirection>(state); }
// Only labels and edit boxes have display range rows; the check box and button groups stop at the
// text direction.
int AIScriptAPI_hud_setLabelTextDisplayRange(lua_State* state) {
    return AIScriptAPIBinding<&HT::SetDisplayRange>(state);
}
// Uses the same getter as the edit box row, so what it returns to a script has the same form for
// both kinds.
int AIScriptAPI_hud_getLabelTextDisplayRange(lua_State* state) {
    return AIScriptAPIBinding<&HT::GetDisplayRange>(state);
}
// The icon is particular to labels, so this row goes to HK, the class for what belongs to single
// kinds, while its neighbours go to HT.
int AIScriptAPI_hud_setLabelIcon(lua_State* state) { return AIScriptAPIBinding<&HK::SetLabelIcon>(state); }
// The setter row speaks of a font and the getter row of a font name; the same two functions stand
// behind the font rows of all four kinds.
int AIScriptAPI_hud_setLabelFont(lua_State* state) { return AIScriptAPIBinding<&HT::SetFont>(state); }
int AIScriptAPI_hud_getLabelFontName(lua_State* state) { return AIScriptAPIBinding<&HT::GetFontName>(state); }
// This row and the next two name no kind of component, and they are bound once instead of being
// repeated in each group.
int AIScriptAPI_hud_enableTextAntialiasing(lua_State* state) {
    return AIScriptAPIBinding<&HT::EnableAntialiasing>(state);
}
int AIScriptAPI_hud_isTextAntialiasingEnabled(lua_State* state) {
    return AIScriptAPIBinding<&HT::IsAntialiasingEnabled>(state);
}
// A query with no setter beside it: a script can read the line count but gets no row here to set
// it.
int AIScriptAPI_hud_getTextTotalLineCount(lua_State* state) {
    return AIScriptAPIBinding<&HT::GetTotalLineCount>(state);
}
// The one text setter that is not HT::SetText. Binding this row to the shared setter would compile
// as well, but would skip whatever SetEditText does for edit boxes.
int AIScriptAPI_hud_setEditText(lua_State* state) { return AIScriptAPIBinding<&HT::SetEditText>(state); }
// Reading needs no edit box version, so this goes back to the GetText that labels, check boxes and
// buttons use.
int AIScriptAPI_hud_getEditText(lua_State* state) { return AIScriptAPIBinding<&HT::GetText>(state); }
// The edit box group repeats the seven label pairs with the same functions, so the two groups can
// be compared row by row.
int AIScriptAPI_hud_setEditTextHeight(lua_State* state) { return AIScriptAPIBinding<&HT::SetHeight>(state); }
int AIScriptAPI_hud_getEditTextHeight(lua_State* state) { return AIScriptAPIBinding<&HT::GetHeight>(state); }
int AIScriptAPI_hud_setEditTextLetterSpacing(lua_State* state) {
    return AIScriptAPIBinding<&HT::SetLetterSpacing>(state);
}
int AIScriptAPI_hud_getEditTextLetterSpacing(lua_State* state) {
    return AIScriptAPIBinding<&HT::GetLetterSpacing>(state);
}
int AIScriptAPI_hud_setEditTextLineSpacing(lua_State* state) { return AIScriptAPIBinding<&HT::SetLineSpacing>(state); }
int AIScriptAPI_hud_getEditTextLineSpacing(lua_State* state) { return AIScriptAPIBinding<&HT::GetLineSpacing>(state); }
int AIScriptAPI_hud_setEditTextAlignment(lua_State* state) { return AIScriptAPIBinding<&HT::SetAlignment>(state); }
int AIScriptAPI_hud_getEditTextAlignment(lua_State* state) { return AIScriptAPIBinding<&HT::GetAlignment>(state); }
int AIScriptAPI_hud_setEditTextCase(lua_State* state) { return AIScriptAPIBinding<&HT::SetCase>(state); }
int AIScriptAPI_hud_getEditTextCase(lua_State* state) { return AIScriptAPIBinding<&HT::GetCase>(state); }
int AIScriptAPI_hud_setEditTextEncoding(lua_State* state) { return AIScriptAPIBinding<&HT::SetEncoding>(state); }
int AIScriptAPI_hud_getEditTextEncoding(lua_State* state) { return AIScriptAPIBinding<&HT::GetEncoding>(state); }
int AIScriptAPI_hud_setEditTextDirection(lua_State* state) { return AIScriptAPIBinding<&HT::SetDirection>(state); }
int AIScriptAPI_hud_getEditTextDirection(lua_State* state) { return AIScriptAPIBinding<&HT::GetDirection>(state); }
// Shares its function with setLabelTextDisplayRange, so a change to the range handling affects
// both kinds.
int AIScriptAPI_hud_setEditTextDisplayRange(lua_State* state) {
    return AIScriptAPIBinding<&HT::SetDisplayRange>(state);
}
int AIScriptAPI_hud_getEditTextDisplayRange(lua_State* state) {
    return AIScriptAPIBinding<&HT::GetDisplayRange>(state);
}
// The maximum length exists for edit boxes alone and so comes from HK, although its name looks
// like one of the text properties around it.
int AIScriptAPI_hud_setEditTextMaxLength(lua_State* state) { return AIScriptAPIBinding<&HK::SetEditMaxLength>(state); }
int AIScriptAPI_hud_getEditTextMaxLength(lua_State* state) { return AIScriptAPIBinding<&HK::GetEditMaxLength>(state); }
int AIScriptAPI_hud_setEditFont(lua_State* state) { return AIScriptAPIBinding<&HT::SetFont>(state); }
int AIScriptAPI_hud_getEditFontName(lua_State* state) { return AIScriptAPIBinding<&HT::GetFontName>(state); }
// The change action of an edit box is kept as the second action, the one that check boxes use for
// unchecking and buttons for clicked. Edit boxes have no row for the first action, and binding
// this one to SetFirstAction would register the script's action under the wrong event.
int AIScriptAPI_hud_setEditOnChangedAction(lua_State* state) { return AIScriptAPIBinding<&HK::SetSecondAction>(state); }
// Secure mode, the cursor position and the text on either side of the cursor are edit box
// features, so the rows down to getEditTextAfterCursor all go to HK.
int AIScriptAPI_hud_setEditSecure(lua_State* state) { return AIScriptAPIBinding<&HK::SetEditSecure>(state); }
int AIScriptAPI_hud_isEditSecure(lua_State* state) { return AIScriptAPIBinding<&HK::IsEditSecure>(state); }
int AIScriptAPI_hud_setEditCursorPosition(lua_State* state) {
    return AIScriptAPIBinding<&HK::SetEditCursorPosition>(state);
}
int AIScriptAPI_hud_getEditCursorPosition(lua_State* state) {
    return AIScriptAPIBinding<&HK::GetEditCursorPosition>(state);
}
// This row and the next are two separate queries about the text around the cursor; a script that
// needs both parts makes two calls.
int AIScriptAPI_hud_getEditTextBeforeCursor(lua_State* state) {
    return AIScriptAPIBinding<&HK::GetEditTextBeforeCursor>(state);
}
int AIScriptAPI_hud_getEditTextAfterCursor(lua_State* state) {
    return AIScriptAPIBinding<&HK::GetEditTextAfterCursor>(state);
}
// Check boxes go back to the shared SetText, as labels do; only edit boxes differ here.
int AIScriptAPI_hud_setCheckText(lua_State* state) { return AIScriptAPIBinding<&HT::SetText>(state); }
int AIScriptAPI_hud_getCheckText(lua_State* state) { return AIScriptAPIBinding<&HT::GetText>(state); }
int AIScriptAPI_hud_setCheckTextHeight(lua_State* state) { return AIScriptAPIBinding<&HT::SetHeight>(state); }
int AIScriptAPI_hud_getCheckTextHeight(lua_State* state) { return AIScriptAPIBinding<&HT::GetHeight>(state); }
int AIScriptAPI_hud_setCheckTextLetterSpacing(lua_State* state) {
    return AIScriptAPIBinding<&HT::SetLetterSpacing>(state);
}
int AIScriptAPI_hud_getCheckTextLetterSpacing(lua_State* state) {
    return AIScriptAPIBinding<&HT::GetLetterSpacing>(state);
}
int AIScriptAPI_hud_setCheckTextLineSpacing(lua_State* state) { return AIScriptAPIBinding<&HT::SetLineSpacing>(state); }
int AIScriptAPI_hud_getCheckTextLineSpacing(lua_State* state) { return AIScriptAPIBinding<&HT::GetLineSpacing>(state); }
int AIScriptAPI_hud_setCheckTextAlignment(lua_State* state) { return AIScriptAPIBinding<&HT::SetAlignment>(state); }
int AIScriptAPI_hud_getCheckTextAlignment(lua_State* state) { return AIScriptAPIBinding<&HT::GetAlignment>(state); }
int AIScriptAPI_hud_setCheckTextCase(lua_State* state) { return AIScriptAPIBinding<&HT::SetCase>(state); }
int AIScriptAPI_hud_getCheckTextCase(lua_State* state) { return AIScriptAPIBinding<&HT::GetCase>(state); }
int AIScriptAPI_hud_setCheckTextEncoding(lua_State* state) { return AIScriptAPIBinding<&HT::SetEncoding>(state); }
int AIScriptAPI_hud_getCheckTextEncoding(lua_State* state) { return AIScriptAPIBinding<&HT::GetEncoding>(state); }
int AIScriptAPI_hud_setCheckTextDirection(lua_State* state) { return AIScriptAPIBinding<&HT::SetDirection>(state); }
int AIScriptAPI_hud_getCheckTextDirection(lua_State* state) { return AIScriptAPIBinding<&HT::GetDirection>(state); }
// The icons are what check boxes have in place of the single label icon, with a function of their
// own in HK.
int AIScriptAPI_hud_setCheckIcons(lua_State* state) { return AIScriptAPIBinding<&HK::SetCheckIcons>(state); }
int AIScriptAPI_hud_setCheckFont(lua_State* state) { return AIScriptAPIBinding<&HT::SetFont>(state); }
int AIScriptAPI_hud_getCheckFontName(lua_State* state) { return AIScriptAPIBinding<&HT::GetFontName>(state); }
// Checked is the first action and unchecked the second. Both setters are bound the same way, so
// swapping them would still compile and would run each action on the opposite change.
int AIScriptAPI_hud_setCheckOnCheckedAction(lua_State* state) { return AIScriptAPIBinding<&HK::SetFirstAction>(state); }
int AIScriptAPI_hud_setCheckOnUncheckedAction(lua_State* state) {
    return AIScriptAPIBinding<&HK::SetSecondAction>(state);
}
// Reads and writes the state through HK, since no other kind in this group of rows has one.
int AIScriptAPI_hud_getCheckState(lua_State* state) { return AIScriptAPIBinding<&HK::GetCheckState>(state); }
int AIScriptAPI_hud_setCheckState(lua_State* state) { return AIScriptAPIBinding<&HK::SetCheckState>(state); }
// The button group has the text, the seven shared pairs and the font, but no display range and no
// icon row.
int AIScriptAPI_hud_setButtonText(lua_State* state) { return AIScriptAPIBinding<&HT::SetText>(state); }
int AIScriptAPI_hud_getButtonText(lua_State* state) { return AIScriptAPIBinding<&HT::GetText>(state); }
int AIScriptAPI_hud_setButtonTextHeight(lua_State* state) { return AIScriptAPIBinding<&HT::SetHeight>(state); }
int AIScriptAPI_hud_getButtonTextHeight(lua_State* state) { return AIScriptAPIBinding<&HT::GetHeight>(state); }
int AIScriptAPI_hud_setButtonTextLetterSpacing(lua_State* state) {
    return AIScriptAPIBinding<&HT::SetLetterSpacing>(state);
}
int AIScriptAPI_hud_getButtonTextLetterSpacing(lua_State* state) {
    return AIScriptAPIBinding<&HT::GetLetterSpacing>(state);
}
int AIScriptAPI_hud_setButtonTextLineSpacing(lua_State* state) {
    return AIScriptAPIBinding<&HT::SetLineSpacing>(state);
}
int AIScriptAPI_hud_getButtonTextLineSpacing(lua_State* state) {
    return AIScriptAPIBinding<&HT::GetLineSpacing>(state);
}
int AIScriptAPI_hud_setButtonTextAlignment(lua_State* state) { return AIScriptAPIBinding<&HT::SetAlignment>(state); }
int AIScriptAPI_hud_getButtonTextAlignment(lua_State* state) { return AIScriptAPIBinding<&HT::GetAlignment>(state); }
int AIScriptAPI_hud_setButtonTextCase(lua_State* state) { return AIScriptAPIBinding<&HT::SetCase>(state); }
int AIScriptAPI_hud_getButtonTextCase(lua_State* state) { return AIScriptAPIBinding<&HT::GetCase>(state); }
int AIScriptAPI_hud_setButtonTextEncoding(lua_State* state) { return AIScriptAPIBinding<&HT::SetEncoding>(state); }
int AIScriptAPI_hud_getButtonTextEncoding(lua_State* state) { return AIScriptAPIBinding<&HT::GetEncoding>(state); }
int AIScriptAPI_hud_setButtonTextDirection(lua_State* state) { return AIScriptAPIBinding<&HT::SetDirection>(state); }
int AIScriptAPI_hud_getButtonTextDirection(lua_State* state) { return AIScriptAPIBinding<&HT::GetDirection>(state); }
int AIScriptAPI_hud_setButtonFont(lua_State* state) { return AIScriptAPIBinding<&HT::SetFont>(state); }
int AIScriptAPI_hud_getButtonFontName(lua_State* state) { return AIScriptAPIBinding<&HT::GetFontName>(state); }
// The two button actions have names only two letters apart: onClick is the first action, onClicked
// the second.
int AIScriptAPI_hud_setButtonOnClickAction(lua_State* state) { return AIScriptAPIBinding<&HK::SetFirstAction>(state); }
int AIScriptAPI_hud_setButtonOnClickedAction(lua_State* state) {
    return AIScriptAPIBinding<&HK::SetSecondAction>(state);
}
// Buttons are the only kind here whose actions can be read back. Each getter has to name the same
// action as its setter, or a script would set one action and read the other.
int AIScriptAPI_hud_getButtonOnClickAction(lua_State* state) { return AIScriptAPIBinding<&HK::GetFirstAction>(state); }
int AIScriptAPI_hud_getButtonOnClickedAction(lua_State* state) {
    return AIScriptAPIBinding<&HK::GetSecondAction>(state);
}

}  // namespace EngineCore
}  // namespace Velmora
