// The "hud" package's list rows: items and cells, the look of items, the list's text, columns,
// selection and scrolling, each one call of AIScriptAPIHUDList or, for the text, AIScriptAPIHUDText.
#include <lua.hpp>

#include "EngineCore/HighLevel/AI/API/AIScriptAPIFrame.h"
#include "EngineCore/HighLevel/AI/API/HUD/AIScriptAPIHUDHandles.h"
#include "EngineCore/HighLevel/AI/API/HUD/AIScriptAPIHUDList.h"
#include "EngineCore/HighLevel/AI/API/HUD/AIScriptAPIHUDText.h"
#include "EngineCore/HighLevel/AI/API/HUD/AIScriptAPI_HUD.h"

namespace Velmora {
namespace EngineCore {

// An index that was not given becomes one nil, so the caller gets a single value in either case.
// bGiven decides this and not the number itself, which lets an index of 0 through as 0 instead of
// being taken for "none". The value travels in fValue and is pushed as an ordinary Lua number, not
// by the count helper used for z-orders.
int AIScriptAPIPushResult(lua_State* state, const AIScriptAPIHUDIndex& value) {
    if (!value.bGiven) {
        lua_pushnil(state);
        return 1;
    }
    return PushNumberResult(state, value.fValue);
}

namespace {
using LR = AIScriptAPIHUDList;
using LT = AIScriptAPIHUDText;
}  // namespace

// Rows bound through LR work on the list itself; those bound through LT work on its text. The row
// adds nothing to the call, so range checks on item positions have to be made behind the binding,
// not here.
int AIScriptAPI_hud_getListItemCount(lua_State* state) { return AIScriptAPIBinding<&LR::GetItemCount>(state); }
int AIScriptAPI_hud_addListItem(lua_State* state) { return AIScriptAPIBinding<&LR::AddItem>(state); }
int AIScriptAPI_hud_removeListItemAt(lua_State* state) { return AIScriptAPIBinding<&LR::RemoveItemAt>(state); }
// Selecting an item and enabling its selection are two different methods. This one goes to
// SelectItemAt, and the next to EnableItemSelectionAt.
int AIScriptAPI_hud_selectListItemAt(lua_State* state) { return AIScriptAPIBinding<&LR::SelectItemAt>(state); }
int AIScriptAPI_hud_enableListItemSelectionAt(lua_State* state) {
    return AIScriptAPIBinding<&LR::EnableItemSelectionAt>(state);
}
// Clearing the list is a method of its own, so a script need not loop over removeListItemAt, where
// positions would shift while items are being removed.
int AIScriptAPI_hud_removeListAllItems(lua_State* state) { return AIScriptAPIBinding<&LR::RemoveAllItems>(state); }
int AIScriptAPI_hud_selectListAllItems(lua_State* state) { return AIScriptAPIBinding<&LR::SelectAllItems>(state); }
// An item's text, icon and child each have a reader here and a writer just below. They are
// separate methods, so a script that fills a cell with more than one of them makes one call for
// each.
int AIScriptAPI_hud_getListItemTextAt(lua_State* state) { return AIScriptAPIBinding<&LR::GetItemTextAt>(state); }
int AIScriptAPI_hud_getListItemIconAt(lua_State* state) { return AIScriptAPIBinding<&LR::GetItemIconAt>(state); }
int AIScriptAPI_hud_getListItemChildAt(lua_State* state) { return AIScriptAPIBinding<&LR::GetItemChildAt>(state); }
int AIScriptAPI_hud_setListItemTextAt(lua_State* state) { return AIScriptAPIBinding<&LR::SetItemTextAt>(state); }
int AIScriptAPI_hud_setListItemIconAt(lua_State* state) { return AIScriptAPIBinding<&LR::SetItemIconAt>(state); }
int AIScriptAPI_hud_setListItemChildAt(lua_State* state) { return AIScriptAPIBinding<&LR::SetItemChildAt>(state); }
int AIScriptAPI_hud_setListItemsHeight(lua_State* state) { return AIScriptAPIBinding<&LR::SetItemsHeight>(state); }
int AIScriptAPI_hud_getListItemsHeight(lua_State* state) { return AIScriptAPIBinding<&LR::GetItemsHeight>(state); }
// The "Items" rows name a look for the list's items in general, unlike the "At" rows above, which
// name a position.
int AIScriptAPI_hud_setListItemsBackgroundImage(lua_State* state) {
    return AIScriptAPIBinding<&LR::SetItemsBackgroundImage>(state);
}
int AIScriptAPI_hud_getListItemsBackgroundImageName(lua_State* state) {
    return AIScriptAPIBinding<&LR::GetItemsBackgroundImageName>(state);
}
// Sets the background colour without naming odd or even rows. The readers below are split by
// parity, so a script that wants the colours back asks for odd and even separately.
int AIScriptAPI_hud_setListItemsBackgroundColor(lua_State* state) {
    return AIScriptAPIBinding<&LR::SetItemsBackgroundColor>(state);
}
int AIScriptAPI_hud_setListItemsBackgroundColorOdd(lua_State* state) {
    return AIScriptAPIBinding<&LR::SetItemsBackgroundColorOdd>(state);
}
int AIScriptAPI_hud_getListItemsBackgroundColorOdd(lua_State* state) {
    return AIScriptAPIBinding<&LR::GetItemsBackgroundColorOdd>(state);
}
int AIScriptAPI_hud_setListItemsBackgroundColorEven(lua_State* state) {
    return AIScriptAPIBinding<&LR::SetItemsBackgroundColorEven>(state);
}
int AIScriptAPI_hud_getListItemsBackgroundColorEven(lua_State* state) {
    return AIScriptAPIBinding<&LR::GetItemsBackgroundColorEven>(state);
}
// The selected look has its own image and colours, apart from the normal ones. Restyling the
// ordinary items through the rows above does not go through these methods, so a script theme has
// to set both groups.
int AIScriptAPI_hud_setListItemsBackgroundImageSelected(lua_State* state) {
    return AIScriptAPIBinding<&LR::SetItemsBackgroundImageSelected>(state);
}
int AIScriptAPI_hud_getListItemsBackgroundImageSelectedName(lua_State* state) {
    return AIScriptAPIBinding<&LR::GetItemsBackgroundImageSelectedName>(state);
}
int AIScriptAPI_hud_setListItemsBackgroundColorSelected(lua_State* state) {
    return AIScriptAPIBinding<&LR::SetItemsBackgroundColorSelected>(state);
}
int AIScriptAPI_hud_getListItemsBackgroundColorSelected(lua_State* state) {
    return AIScriptAPIBinding<&LR::GetItemsBackgroundColorSelected>(state);
}
int AIScriptAPI_hud_setListItemsForegroundColorSelected(lua_State* state) {
    return AIScriptAPIBinding<&LR::SetItemsForegroundColorSelected>(state);
}
int AIScriptAPI_hud_getListItemsForegroundColorSelected(lua_State* state) {
    return AIScriptAPIBinding<&LR::GetItemsForegroundColorSelected>(state);
}
// The margins are bound to the list class although their names say text. Text height, spacing,
// font, case, encoding and direction, further down, are bound to the text class instead, so look
// up the alias before following a call.
int AIScriptAPI_hud_setListTextLeftMargin(lua_State* state) {
    return AIScriptAPIBinding<&LR::SetTextLeftMargin>(state);
}
int AIScriptAPI_hud_getListTextLeftMargin(lua_State* state) {
    return AIScriptAPIBinding<&LR::GetTextLeftMargin>(state);
}
int AIScriptAPI_hud_setListTextRightMargin(lua_State* state) {
    return AIScriptAPIBinding<&LR::SetTextRightMargin>(state);
}
int AIScriptAPI_hud_getListTextRightMargin(lua_State* state) {
    return AIScriptAPIBinding<&LR::GetTextRightMargin>(state);
}
// In the text rows the setter's method has "List" in its name and the getter's does not:
// SetListHeight here, GetHeight on the next line. The same holds down to the text direction rows.
// Do not add "List" to a getter to make the pair look even, since the names refer to different
// methods.
int AIScriptAPI_hud_setListTextHeight(lua_State* state) { return AIScriptAPIBinding<&LT::SetListHeight>(state); }
int AIScriptAPI_hud_getListTextHeight(lua_State* state) { return AIScriptAPIBinding<&LT::GetHeight>(state); }
int AIScriptAPI_hud_setListTextLetterSpacing(lua_State* state) {
    return AIScriptAPIBinding<&LT::SetListLetterSpacing>(state);
}
int AIScriptAPI_hud_getListTextLetterSpacing(lua_State* state) {
    return AIScriptAPIBinding<&LT::GetLetterSpacing>(state);
}
int AIScriptAPI_hud_setListTextLineSpacing(lua_State* state) {
    return AIScriptAPIBinding<&LT::SetListLineSpacing>(state);
}
int AIScriptAPI_hud_getListTextLineSpacing(lua_State* state) { return AIScriptAPIBinding<&LT::GetLineSpacing>(state); }
// The font is set through SetListFont and read back through GetFontName, so what comes back is a
// name and need not be the very value passed in.
int AIScriptAPI_hud_setListTextFont(lua_State* state) { return AIScriptAPIBinding<&LT::SetListFont>(state); }
int AIScriptAPI_hud_getListTextFontName(lua_State* state) { return AIScriptAPIBinding<&LT::GetFontName>(state); }
int AIScriptAPI_hud_setListTextCase(lua_State* state) { return AIScriptAPIBinding<&LT::SetListCase>(state); }
int AIScriptAPI_hud_getListTextCase(lua_State* state) { return AIScriptAPIBinding<&LT::GetCase>(state); }
int AIScriptAPI_hud_setListTextEncoding(lua_State* state) { return AIScriptAPIBinding<&LT::SetListEncoding>(state); }
int AIScriptAPI_hud_getListTextEncoding(lua_State* state) { return AIScriptAPIBinding<&LT::GetEncoding>(state); }
int AIScriptAPI_hud_setListTextDirection(lua_State* state) { return AIScriptAPIBinding<&LT::SetListDirection>(state); }
int AIScriptAPI_hud_getListTextDirection(lua_State* state) { return AIScriptAPIBinding<&LT::GetDirection>(state); }
// Icon height is a setting apart from the item height and the text height. Changing one of the
// three makes no call to the other two.
int AIScriptAPI_hud_setListIconsHeight(lua_State* state) { return AIScriptAPIBinding<&LR::SetIconsHeight>(state); }
int AIScriptAPI_hud_getListColumnCount(lua_State* state) { return AIScriptAPIBinding<&LR::GetColumnCount>(state); }
// Columns are added without "At" in the name but removed, aligned and sized by position. A script
// that stores column positions has to refresh them after a removal, because later columns move
// down: removing column 1 of 0, 1 and 2 leaves the old 2 at position 1.
int AIScriptAPI_hud_addListColumn(lua_State* state) { return AIScriptAPIBinding<&LR::AddColumn>(state); }
int AIScriptAPI_hud_removeListColumnAt(lua_State* state) { return AIScriptAPIBinding<&LR::RemoveColumnAt>(state); }
int AIScriptAPI_hud_setListColumnTextAlignmentAt(lua_State* state) {
    return AIScriptAPIBinding<&LR::SetColumnTextAlignmentAt>(state);
}
int AIScriptAPI_hud_setListColumnWidthAt(lua_State* state) { return AIScriptAPIBinding<&LR::SetColumnWidthAt>(state); }
int AIScriptAPI_hud_getListColumnWidthAt(lua_State* state) { return AIScriptAPIBinding<&LR::GetColumnWidthAt>(state); }
// Selection, single selection and the toggling of a single selection are three switches bound to
// three methods. No row here turns on one as a result of another, so any link between them is a
// matter for the list class.
int AIScriptAPI_hud_enableListSelection(lua_State* state) { return AIScriptAPIBinding<&LR::EnableSelection>(state); }
int AIScriptAPI_hud_enableListSingleSelection(lua_State* state) {
    return AIScriptAPIBinding<&LR::EnableSingleSelection>(state);
}
int AIScriptAPI_hud_enableListSingleSelectionToggling(lua_State* state) {
    return AIScriptAPIBinding<&LR::EnableSingleSelectionToggling>(state);
}
int AIScriptAPI_hud_enableListSmoothScrolling(lua_State* state) {
    return AIScriptAPIBinding<&LR::EnableSmoothScrolling>(state);
}
int AIScriptAPI_hud_enableListFingerScrolling(lua_State* state) {
    return AIScriptAPIBinding<&LR::EnableFingerScrolling>(state);
}
int AIScriptAPI_hud_enableListMouseWheelHandling(lua_State* state) {
    return AIScriptAPIBinding<&LR::EnableMouseWheelHandling>(state);
}
// The count and the lookup below belong together: a script reads how many items are selected, then
// asks for each one by its place among the selected. Changing the selection between the two calls
// can make the count out of date.
int AIScriptAPI_hud_getListSelectedItemCount(lua_State* state) {
    return AIScriptAPIBinding<&LR::GetSelectedItemCount>(state);
}
int AIScriptAPI_hud_getListSelectedItemAt(lua_State* state) {
    return AIScriptAPIBinding<&LR::GetSelectedItemAt>(state);
}
int AIScriptAPI_hud_setListFingerScrollingInertia(lua_State* state) {
    return AIScriptAPIBinding<&LR::SetFingerScrollingInertia>(state);
}
int AIScriptAPI_hud_getListFingerScrollingInertia(lua_State* state) {
    return AIScriptAPIBinding<&LR::GetFingerScrollingInertia>(state);
}
// The scroll position can be both set and read, so a script can store it before rebuilding the
// items and put it back afterwards.
int AIScriptAPI_hud_setListVerticalScrollPos(lua_State* state) {
    return AIScriptAPIBinding<&LR::SetVerticalScrollPos>(state);
}
int AIScriptAPI_hud_getListVerticalScrollPos(lua_State* state) {
    return AIScriptAPIBinding<&LR::GetVerticalScrollPos>(state);
}
int AIScriptAPI_hud_setListVerticalScrollBarWidth(lua_State* state) {
    return AIScriptAPIBinding<&LR::SetVerticalScrollBarWidth>(state);
}
int AIScriptAPI_hud_setListVerticalScrollBarArrowHeight(lua_State* state) {
    return AIScriptAPIBinding<&LR::SetVerticalScrollBarArrowHeight>(state);
}
// The scroll bar's background, foreground and arrows are styled by separate calls, first as
// colours and then as images. The image methods have plural names, where the item image methods
// are singular, so their arguments should not be assumed to match.
int AIScriptAPI_hud_setListScrollBarBackgroundColor(lua_State* state) {
    return AIScriptAPIBinding<&LR::SetScrollBarBackgroundColor>(state);
}
int AIScriptAPI_hud_setListScrollBarForegroundColor(lua_State* state) {
    return AIScriptAPIBinding<&LR::SetScrollBarForegroundColor>(state);
}
int AIScriptAPI_hud_setListScrollBarArrowColor(lua_State* state) {
    return AIScriptAPIBinding<&LR::SetScrollBarArrowColor>(state);
}
int AIScriptAPI_hud_setListScrollBarBackgroundImages(lua_State* state) {
    return AIScriptAPIBinding<&LR::SetScrollBarBackgroundImages>(state);
}
int AIScriptAPI_hud_setListScrollBarForegroundImages(lua_State* state) {
    return AIScriptAPIBinding<&LR::SetScrollBarForegroundImages>(state);
}
int AIScriptAPI_hud_setListScrollBarArrowImages(lua_State* state) {
    return AIScriptAPIBinding<&LR::SetScrollBarArrowImages>(state);
}
// Selection changes are reported through an action set on the list, while component event handlers
// are added and removed by rows in the component file. This is a "set" and not an "add", and there
// is no matching remove row beside it.
int AIScriptAPI_hud_setListOnSelectionChangedAction(lua_State* state) {
    return AIScriptAPIBinding<&LR::SetOnSelectionChangedAction>(state);
}

}  // namespace EngineCore
}  // namespace Velmora
