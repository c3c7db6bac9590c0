// The "hud" package's text property and per-kind natives of labels, edit boxes, check boxes and
// buttons, each the same AIScriptAPIHUDText or AIScriptAPIHUDControls call as its script twin,
// and the container natives.
#include "EngineCore/HighLevel/AI/API/AIScriptAPINative.h"
#include "EngineCore/HighLevel/AI/API/HUD/AIScriptAPIHUD.h"
#include "EngineCore/HighLevel/AI/API/HUD/AIScriptAPIHUDControls.h"
#include "EngineCore/HighLevel/AI/API/HUD/AIScriptAPIHUDHandles.h"
#include "EngineCore/HighLevel/AI/API/HUD/AIScriptAPIHUDText.h"
#include "EngineCore/HighLevel/AI/API/HUD/AIScriptAPI_HUD.h"

namespace Velmora {
namespace EngineCore {

namespace {
using NT = AIScriptAPIHUDText;
using NK = AIScriptAPIHUDControls;
}  // namespace

// Binds the native entry points to the same static functions as the script rows, so a rule changed
// in NT or NK holds for both ways of calling. Each entry point does no reading of its own: it
// names a function at compile time, hands argc, args and results to AIScriptAPINativeBinding and
// returns what that returns. The parameter names come from AISCRIPTAPI_NATIVE_PARAMETERS, so
// renaming them in the macro breaks every body here. The four container natives come first and
// call AIScriptAPIHUD instead of the text classes.
int KVEX_AIScriptAPI_hud_getContainerChildCount(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIHUD::GetContainerChildCount>(argc, args, results);
}
// Meant to be used with getContainerChildCount, which gives the number of children to walk
// through; the index is passed to AIScriptAPIHUD::GetContainerChildAt without a check here.
int KVEX_AIScriptAPI_hud_getContainerChildAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIHUD::GetContainerChildAt>(argc, args, results);
}
// Clipping is a property of the container itself, so the setter and its getter sit with the child
// queries and not among the text rows.
int KVEX_AIScriptAPI_hud_setContainerClipChildren(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIHUD::SetContainerClipChildren>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_getContainerClipChildren(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIHUD::GetContainerClipChildren>(argc, args, results);
}
// Labels, check boxes and buttons share NT::SetText. The kind in the native's name is not passed
// on, so the function has to work for each of these from its arguments alone.
int KVEX_AIScriptAPI_hud_setLabelText(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NT::SetText>(argc, args, results);
}
// Bound to the getter that all four kinds use. The text comes back through results, which is why
// the binding is given that pointer as well as the arguments.
int KVEX_AIScriptAPI_hud_getLabelText(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NT::GetText>(argc, args, results);
}
// Starts the seven get and set pairs, from height to direction, that are repeated for edit boxes,
// check boxes and buttons with the same NT functions. Keep the four groups alike: a pair bound
// differently in one of them would make the same property behave differently by kind.
int KVEX_AIScriptAPI_hud_setLabelTextHeight(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NT::SetHeight>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_getLabelTextHeight(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NT::GetHeight>(argc, args, results);
}
// Letter spacing and line spacing take the same form of binding, so a mix-up between the two would
// compile without complaint; check the function name against the native's name.
int KVEX_AIScriptAPI_hud_setLabelTextLetterSpacing(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NT::SetLetterSpacing>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_getLabelTextLetterSpacing(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NT::GetLetterSpacing>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_setLabelTextLineSpacing(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NT::SetLineSpacing>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_getLabelTextLineSpacing(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NT::GetLineSpacing>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_setLabelTextAlignment(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NT::SetAlignment>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_getLabelTextAlignment(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NT::GetAlignment>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_setLabelTextCase(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NT::SetCase>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_getLabelTextCase(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NT::GetCase>(argc, args, results);
}
// Encoding and direction are set by separate calls, so a caller that changes both makes two calls,
// and neither native touches the other property here.
int KVEX_AIScriptAPI_hud_setLabelTextEncoding(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NT::SetEncoding>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_getLabelTextEncoding(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NT::GetEncoding>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_setLabelTextDirection(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NT::SetDirection>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_getLabelTextDirection(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NT::GetDirection>(argc, args, results);
}
// Offered for labels and edit boxes only, as on the script side. Offering it for another kind
// means adding both the script row and the native, or the two sides no longer match.
int KVEX_AIScriptAPI_hud_setLabelTextDisplayRange(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NT::SetDisplayRange>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_getLabelTextDisplayRange(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NT::GetDisplayRange>(argc, args, results);
}
// Goes to NK because only labels have this row; check boxes set their icons through SetCheckIcons.
int KVEX_AIScriptAPI_hud_setLabelIcon(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NK::SetLabelIcon>(argc, args, results);
}
// Setting takes the font and reading gives its name, through one pair of functions for all four
// kinds.
int KVEX_AIScriptAPI_hud_setLabelFont(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NT::SetFont>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_getLabelFontName(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NT::GetFontName>(argc, args, results);
}
// The antialiasing pair and the line count carry no kind in their names and appear once, so there
// is no edit, check or button version to keep in step.
int KVEX_AIScriptAPI_hud_enableTextAntialiasing(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NT::EnableAntialiasing>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_isTextAntialiasingEnabled(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NT::IsAntialiasingEnabled>(argc, args, results);
}
// Read only: there is a getter for the line count and no native that sets it.
int KVEX_AIScriptAPI_hud_getTextTotalLineCount(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NT::GetTotalLineCount>(argc, args, results);
}
// Edit boxes are the exception among the text setters and use SetEditText, exactly as the script
// twin does. Changing only one of the two would make a script and its native build treat the same
// call differently.
int KVEX_AIScriptAPI_hud_setEditText(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NT::SetEditText>(argc, args, results);
}
// Only the setter is special to edit boxes; reading uses the shared GetText.
int KVEX_AIScriptAPI_hud_getEditText(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NT::GetText>(argc, args, results);
}
// The shared pairs again, now for edit boxes. None of them goes through an edit box version, so a
// change made in NT for the sake of an edit box also reaches labels, check boxes and buttons.
int KVEX_AIScriptAPI_hud_setEditTextHeight(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NT::SetHeight>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_getEditTextHeight(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NT::GetHeight>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_setEditTextLetterSpacing(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NT::SetLetterSpacing>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_getEditTextLetterSpacing(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NT::GetLetterSpacing>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_setEditTextLineSpacing(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NT::SetLineSpacing>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_getEditTextLineSpacing(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NT::GetLineSpacing>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_setEditTextAlignment(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NT::SetAlignment>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_getEditTextAlignment(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NT::GetAlignment>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_setEditTextCase(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NT::SetCase>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_getEditTextCase(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NT::GetCase>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_setEditTextEncoding(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NT::SetEncoding>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_getEditTextEncoding(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NT::GetEncoding>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_setEditTextDirection(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NT::SetDirection>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_getEditTextDirection(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NT::GetDirection>(argc, args, results);
}
// The second and last user of SetDisplayRange, next to the label native.
int KVEX_AIScriptAPI_hud_setEditTextDisplayRange(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NT::SetDisplayRange>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_getEditTextDisplayRange(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NT::GetDisplayRange>(argc, args, results);
}
// The maximum length belongs to edit boxes only and is bound to NK, between text rows that are
// bound to NT.
int KVEX_AIScriptAPI_hud_setEditTextMaxLength(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NK::SetEditMaxLength>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_getEditTextMaxLength(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NK::GetEditMaxLength>(argc, args, results);
}
// Back to the shared font functions; an edit box has no font handling of its own.
int KVEX_AIScriptAPI_hud_setEditFont(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NT::SetFont>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_getEditFontName(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NT::GetFontName>(argc, args, results);
}
// The change action is stored as the second action although an edit box has no native for a first
// one. The number is part of the contract with the code that runs the action, so it has to stay
// the same as in the script twin.
int KVEX_AIScriptAPI_hud_setEditOnChangedAction(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NK::SetSecondAction>(argc, args, results);
}
// Setter and getter of the secure mode both go to NK; no other kind has a counterpart.
int KVEX_AIScriptAPI_hud_setEditSecure(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NK::SetEditSecure>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_isEditSecure(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NK::IsEditSecure>(argc, args, results);
}
// The cursor here is the text cursor inside one edit box. The natives called setCursorPosition and
// getCursorPosition in the sound and cursor group are something else and go to another class.
int KVEX_AIScriptAPI_hud_setEditCursorPosition(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NK::SetEditCursorPosition>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_getEditCursorPosition(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NK::GetEditCursorPosition>(argc, args, results);
}
// The text before and after the cursor are fetched by two calls. If the cursor or the text changes
// between them, the two parts need not fit together.
int KVEX_AIScriptAPI_hud_getEditTextBeforeCursor(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NK::GetEditTextBeforeCursor>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_getEditTextAfterCursor(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NK::GetEditTextAfterCursor>(argc, args, results);
}
// Check boxes use the shared text setter, so from here on the group follows the label pattern up
// to the direction, with no display range after it.
int KVEX_AIScriptAPI_hud_setCheckText(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NT::SetText>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_getCheckText(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NT::GetText>(argc, args, results);
}
// Same function as the label, edit box and button heights; there is no separate height for the
// text of a check box.
int KVEX_AIScriptAPI_hud_setCheckTextHeight(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NT::SetHeight>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_getCheckTextHeight(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NT::GetHeight>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_setCheckTextLetterSpacing(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NT::SetLetterSpacing>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_getCheckTextLetterSpacing(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NT::GetLetterSpacing>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_setCheckTextLineSpacing(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NT::SetLineSpacing>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_getCheckTextLineSpacing(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NT::GetLineSpacing>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_setCheckTextAlignment(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NT::SetAlignment>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_getCheckTextAlignment(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NT::GetAlignment>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_setCheckTextCase(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NT::SetCase>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_getCheckTextCase(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NT::GetCase>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_setCheckTextEncoding(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NT::SetEncoding>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_getCheckTextEncoding(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NT::GetEncoding>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_setCheckTextDirection(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NT::SetDirection>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_getCheckTextDirection(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NT::GetDirection>(argc, args, results);
}
// Check box icons are set through their own NK function, not through the label's SetLabelIcon, and
// there is no native here that reads them back.
int KVEX_AIScriptAPI_hud_setCheckIcons(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NK::SetCheckIcons>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_setCheckFont(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NT::SetFont>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_getCheckFontName(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NT::GetFontName>(argc, args, results);
}
// First action for checked, second for unchecked. The order is fixed only by these two bindings
// and their script twins, so all four lines have to change together.
int KVEX_AIScriptAPI_hud_setCheckOnCheckedAction(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NK::SetFirstAction>(argc, args, results);
}
// Shares SetSecondAction with the edit box change action and the clicked action of buttons, so a
// change to that function affects three kinds.
int KVEX_AIScriptAPI_hud_setCheckOnUncheckedAction(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NK::SetSecondAction>(argc, args, results);
}
// The state is answered through results, while its setter in the next native gets the new state in
// args; both use the same binding call.
int KVEX_AIScriptAPI_hud_getCheckState(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NK::GetCheckState>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_setCheckState(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NK::SetCheckState>(argc, args, results);
}
// Last of the three natives on NT::SetText, after the label and the check box.
int KVEX_AIScriptAPI_hud_setButtonText(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NT::SetText>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_getButtonText(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NT::GetText>(argc, args, results);
}
// The fourth and last run of the shared pairs. It ends with the direction, as for check boxes, and
// the font and the actions follow.
int KVEX_AIScriptAPI_hud_setButtonTextHeight(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NT::SetHeight>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_getButtonTextHeight(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NT::GetHeight>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_setButtonTextLetterSpacing(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NT::SetLetterSpacing>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_getButtonTextLetterSpacing(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NT::GetLetterSpacing>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_setButtonTextLineSpacing(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NT::SetLineSpacing>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_getButtonTextLineSpacing(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NT::GetLineSpacing>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_setButtonTextAlignment(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NT::SetAlignment>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_getButtonTextAlignment(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NT::GetAlignment>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_setButtonTextCase(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NT::SetCase>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_getButtonTextCase(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NT::GetCase>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_setButtonTextEncoding(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NT::SetEncoding>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_getButtonTextEncoding(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NT::GetEncoding>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_setButtonTextDirection(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NT::SetDirection>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_getButtonTextDirection(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NT::GetDirection>(argc, args, results);
}
// The button font closes the shared part of the group; what follows are the actions, which come
// from NK.
int KVEX_AIScriptAPI_hud_setButtonFont(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NT::SetFont>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_getButtonFontName(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NT::GetFontName>(argc, args, results);
}
// onClick is the first action and onClicked the second. With names this close, check the ending of
// the native's name against First or Second in the binding.
int KVEX_AIScriptAPI_hud_setButtonOnClickAction(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NK::SetFirstAction>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_setButtonOnClickedAction(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NK::SetSecondAction>(argc, args, results);
}
// Only button actions have getters. This one has to stay on the first action, like
// setButtonOnClickAction, so that a caller reads back what it has set.
int KVEX_AIScriptAPI_hud_getButtonOnClickAction(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NK::GetFirstAction>(argc, args, results);
}
// Partner of setButtonOnClickedAction on the second action; pairing it with GetFirstAction would
// return the onClick action instead.
int KVEX_AIScriptAPI_hud_getButtonOnClickedAction(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NK::GetSecondAction>(argc, args, results);
}

}  // namespace EngineCore
}  // namespace Velmora
