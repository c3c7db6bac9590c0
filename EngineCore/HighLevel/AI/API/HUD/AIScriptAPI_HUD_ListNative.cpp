// The "hud" package's list natives, each the same AIScriptAPIHUDList or AIScriptAPIHUDText call
// as its script twin.
#include "EngineCore/HighLevel/AI/API/AIScriptAPINative.h"
#include "EngineCore/HighLevel/AI/API/HUD/AIScriptAPIHUDHandles.h"
#include "EngineCore/HighLevel/AI/API/HUD/AIScriptAPIHUDList.h"
#include "EngineCore/HighLevel/AI/API/HUD/AIScriptAPIHUDText.h"
#include "EngineCore/HighLevel/AI/API/HUD/AIScriptAPI_HUD.h"

namespace Velmora {
namespace EngineCore {

// Turns native calls on a HUD list into calls of AIScriptAPIHUDList or AIScriptAPIHUDText, and
// keeps no state of its own. A native hands its argument count, argument array and result array to
// AIScriptAPINativeBinding, whose template argument names the function to run, and passes the
// binding's int back to its caller. The writer below serves functions that answer with an
// AIScriptAPIHUDIndex: a given index goes to results[0] as a number, one that is not given goes
// there as nil. Index 0 and no index thus stay apart, and results must have room for at least one
// variable.
int AIScriptAPIWriteNativeResult(KVEX::AIVariable* results, const AIScriptAPIHUDIndex& value) {
    return value.bGiven ? WriteNativeNumber(results[0], value.fValue) : WriteNativeNil(results[0]);
}

namespace {
using NL = AIScriptAPIHUDList;
using NLT = AIScriptAPIHUDText;
}  // namespace

// The function to run is a template argument, so it is fixed at compile time and nothing is looked
// up by name during a call. argc travels with args because the bare array pointer does not carry
// its own length.
int KVEX_AIScriptAPI_hud_getListItemCount(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NL::GetItemCount>(argc, args, results);
}
// The wrapper knows nothing of AddItem's parameters. If they change, this code still reads the
// same, yet what a script has to pass changes with them, here and in the script twin.
int KVEX_AIScriptAPI_hud_addListItem(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NL::AddItem>(argc, args, results);
}
// The index goes on as the script gave it. No range check and no shift between counting bases is
// made at this level, so one added here would make the native differ from its script twin.
int KVEX_AIScriptAPI_hud_removeListItemAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NL::RemoveItemAt>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_selectListItemAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NL::SelectItemAt>(argc, args, results);
}
// Works on a single item. The switch for selection in the list as a whole is a separate function,
// reached through enableListSelection further down.
int KVEX_AIScriptAPI_hud_enableListItemSelectionAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NL::EnableItemSelectionAt>(argc, args, results);
}
// The word order differs from the class: removeListAllItems here, RemoveAllItems there. A search
// for one name does not find the other, so look for both before renaming either.
int KVEX_AIScriptAPI_hud_removeListAllItems(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NL::RemoveAllItems>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_selectListAllItems(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NL::SelectAllItems>(argc, args, results);
}
// The wrapper does not say what kind of value comes back. That follows from the function named in
// the template argument, so changing its return type changes what the script receives without an
// edit here.
int KVEX_AIScriptAPI_hud_getListItemTextAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NL::GetItemTextAt>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_getListItemIconAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NL::GetItemIconAt>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_getListItemChildAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NL::GetItemChildAt>(argc, args, results);
}
// Item text is set through NL, while the look of the text, such as its font, case and spacing, is
// set through NLT for the list and not per item.
int KVEX_AIScriptAPI_hud_setListItemTextAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NL::SetItemTextAt>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_setListItemIconAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NL::SetItemIconAt>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_setListItemChildAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NL::SetItemChildAt>(argc, args, results);
}
// Takes no item index in its name or its target: the height is a property of the list's items
// together, unlike the At natives above, which address one item.
int KVEX_AIScriptAPI_hud_setListItemsHeight(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NL::SetItemsHeight>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_getListItemsHeight(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NL::GetItemsHeight>(argc, args, results);
}
// The reading side is GetItemsBackgroundImageName, not a function named after this setter, so the
// two halves of the pair have to be matched by hand.
int KVEX_AIScriptAPI_hud_setListItemsBackgroundImage(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NL::SetItemsBackgroundImage>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_getListItemsBackgroundImageName(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NL::GetItemsBackgroundImageName>(argc, args, results);
}
// A separate function from the odd and even setters below, not a wrapper that calls both of them.
// How the three colours combine is settled inside NL, so the effect of calling them in different
// orders has to be read there.
int KVEX_AIScriptAPI_hud_setListItemsBackgroundColor(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NL::SetItemsBackgroundColor>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_setListItemsBackgroundColorOdd(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NL::SetItemsBackgroundColorOdd>(argc, args, results);
}
// The odd and even wrappers have the same shape. Crossing their template arguments could still
// compile and would show up only at run time, as the colour of the wrong rows.
int KVEX_AIScriptAPI_hud_getListItemsBackgroundColorOdd(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NL::GetItemsBackgroundColorOdd>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_setListItemsBackgroundColorEven(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NL::SetItemsBackgroundColorEven>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_getListItemsBackgroundColorEven(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NL::GetItemsBackgroundColorEven>(argc, args, results);
}
// The selected look has its own image and colours, set apart from the ordinary ones above. A
// change to the ordinary background function therefore does not by itself cover this one.
int KVEX_AIScriptAPI_hud_setListItemsBackgroundImageSelected(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NL::SetItemsBackgroundImageSelected>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_getListItemsBackgroundImageSelectedName(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NL::GetItemsBackgroundImageSelectedName>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_setListItemsBackgroundColorSelected(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NL::SetItemsBackgroundColorSelected>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_getListItemsBackgroundColorSelected(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NL::GetItemsBackgroundColorSelected>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_setListItemsForegroundColorSelected(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NL::SetItemsForegroundColorSelected>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_getListItemsForegroundColorSelected(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NL::GetItemsForegroundColorSelected>(argc, args, results);
}
// The margins belong to NL although they concern text. The text properties that follow, from the
// height to the direction, go to NLT instead.
int KVEX_AIScriptAPI_hud_setListTextLeftMargin(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NL::SetTextLeftMargin>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_getListTextLeftMargin(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NL::GetTextLeftMargin>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_setListTextRightMargin(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NL::SetTextRightMargin>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_getListTextRightMargin(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NL::GetTextRightMargin>(argc, args, results);
}
// The setters of this group call NLT functions with List in their names, while the matching
// getters call ones without it: SetListHeight is paired with GetHeight. A change to a getter can
// thus reach users other than lists, so check its callers first.
int KVEX_AIScriptAPI_hud_setListTextHeight(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NLT::SetListHeight>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_getListTextHeight(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NLT::GetHeight>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_setListTextLetterSpacing(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NLT::SetListLetterSpacing>(argc, args, results);
}
// Reads through the general GetLetterSpacing, not a list version, so the element handed in has to
// be one which that function accepts.
int KVEX_AIScriptAPI_hud_getListTextLetterSpacing(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NLT::GetLetterSpacing>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_setListTextLineSpacing(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NLT::SetListLineSpacing>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_getListTextLineSpacing(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NLT::GetLineSpacing>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_setListTextFont(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NLT::SetListFont>(argc, args, results);
}
// Gives the font back by name, so the value read here need not be of the same kind as the one
// setListTextFont takes.
int KVEX_AIScriptAPI_hud_getListTextFontName(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NLT::GetFontName>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_setListTextCase(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NLT::SetListCase>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_getListTextCase(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NLT::GetCase>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_setListTextEncoding(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NLT::SetListEncoding>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_getListTextEncoding(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NLT::GetEncoding>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_setListTextDirection(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NLT::SetListDirection>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_getListTextDirection(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NLT::GetDirection>(argc, args, results);
}
// Back to NL: icons are handled by the list class, not by the text class used just above.
int KVEX_AIScriptAPI_hud_setListIconsHeight(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NL::SetIconsHeight>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_getListColumnCount(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NL::GetColumnCount>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_addListColumn(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NL::AddColumn>(argc, args, results);
}
// As with items, the column index passes through unchanged. Removing a column may change which
// column a later index means, so a script should not hold on to old indices without thought.
int KVEX_AIScriptAPI_hud_removeListColumnAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NL::RemoveColumnAt>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_setListColumnTextAlignmentAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NL::SetColumnTextAlignmentAt>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_setListColumnWidthAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NL::SetColumnWidthAt>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_getListColumnWidthAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NL::GetColumnWidthAt>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_enableListSelection(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NL::EnableSelection>(argc, args, results);
}
// One of three separate selection switches, with enableListSelection before it and the toggling
// one after it. No wrapper sets or checks another switch, so any dependence between them lies in
// NL.
int KVEX_AIScriptAPI_hud_enableListSingleSelection(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NL::EnableSingleSelection>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_enableListSingleSelectionToggling(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NL::EnableSingleSelectionToggling>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_enableListSmoothScrolling(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NL::EnableSmoothScrolling>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_enableListFingerScrolling(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NL::EnableFingerScrolling>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_enableListMouseWheelHandling(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NL::EnableMouseWheelHandling>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_getListSelectedItemCount(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NL::GetSelectedItemCount>(argc, args, results);
}
// Its index counts through the selected items, as bounded by getListSelectedItemCount, and not
// through all the items of the list.
int KVEX_AIScriptAPI_hud_getListSelectedItemAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NL::GetSelectedItemAt>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_setListFingerScrollingInertia(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NL::SetFingerScrollingInertia>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_getListFingerScrollingInertia(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NL::GetFingerScrollingInertia>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_setListVerticalScrollPos(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NL::SetVerticalScrollPos>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_getListVerticalScrollPos(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NL::GetVerticalScrollPos>(argc, args, results);
}
// From here to the end the natives are setters without a reading side next to them, so a script
// that needs such a value later has to remember it.
int KVEX_AIScriptAPI_hud_setListVerticalScrollBarWidth(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NL::SetVerticalScrollBarWidth>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_setListVerticalScrollBarArrowHeight(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NL::SetVerticalScrollBarArrowHeight>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_setListScrollBarBackgroundColor(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NL::SetScrollBarBackgroundColor>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_setListScrollBarForegroundColor(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NL::SetScrollBarForegroundColor>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_setListScrollBarArrowColor(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NL::SetScrollBarArrowColor>(argc, args, results);
}
// The background, foreground and arrow parts have one native each for images and one each for
// colours. The six calls are independent at this level, and none resets another.
int KVEX_AIScriptAPI_hud_setListScrollBarBackgroundImages(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NL::SetScrollBarBackgroundImages>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_setListScrollBarForegroundImages(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NL::SetScrollBarForegroundImages>(argc, args, results);
}
int KVEX_AIScriptAPI_hud_setListScrollBarArrowImages(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NL::SetScrollBarArrowImages>(argc, args, results);
}
// Registers what is to happen on a change and does not run it. The argument is interpreted behind
// the binding, so this wrapper neither looks the action up nor tests that it exists.
int KVEX_AIScriptAPI_hud_setListOnSelectionChangedAction(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&NL::SetOnSelectionChangedAction>(argc, args, results);
}

}  // namespace EngineCore
}  // namespace Velmora
