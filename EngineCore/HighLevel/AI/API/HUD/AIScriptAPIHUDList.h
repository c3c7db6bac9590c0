// The "hud" package's list operations, free of Lua so that the script rows and their native twins
// call the same code: items and their cells (texts, icons, components), the look of items, columns,
// selection, scrolling and the scroll bar. Sizes are in percent, colours four bytes, the scroll
// position a percentage of the scroll range. None of them tests the kind: on another component they
// act on the same storage. A null component makes a setter do nothing and a getter give its row's
// default; cell setters refuse columns above 255.
#pragma once

#include "EngineCore/HighLevel/AI/API/HUD/AIScriptAPIHUDComponent.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"
#include "EngineCore/LowLevel/Core/Strings/StringView.h"
#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

class HUDAction;
class HUDElement;

// One number, or nil when there is none.
struct AIScriptAPIHUDIndex {
    float fValue = 0.0f;
    bool bGiven = false;
};
int AIScriptAPIPushResult(lua_State* state, const AIScriptAPIHUDIndex& value);
int AIScriptAPIWriteNativeResult(KVEX::AIVariable* results, const AIScriptAPIHUDIndex& value);

class AIScriptAPIHUDList {
public:
    // Items and cells. A removed row's components are destroyed, and the running call's handles on
    // them emptied.
    static u32 GetItemCount(HUDElement* list);
    static AIScriptAPIHUDIndex AddItem(HUDElement* list, StringView text);
    static void RemoveItemAt(HUDElement* list, u32 item);
    static void RemoveAllItems(HUDElement* list);
    static String GetItemTextAt(HUDElement* list, u32 item, u32 column);
    static void SetItemTextAt(HUDElement* list, u32 item, u32 column, StringView text);
    static String GetItemIconAt(HUDElement* list, u32 item, u32 column);
    // True only when a named icon was found; no name removes the icon and gives false.
    static bool SetItemIconAt(HUDElement* list, u32 item, u32 column, StringView icon);
    // Gives nothing.
    static void GetItemChildAt(HUDElement* list, u32 item, u32 column);
    // True for an existing row; no component empties the cell.
    static bool SetItemChildAt(HUDElement* list, u32 item, u32 column, HUDElement* child);

    // The look of items.
    static void SetItemsHeight(HUDElement* list, float percent);
    static float GetItemsHeight(HUDElement* list);
    // No name removes the image; a name that loads nothing keeps it.
    static void SetItemsBackgroundImage(HUDElement* list, StringView image);
    static String GetItemsBackgroundImageName(HUDElement* list);
    static void SetItemsBackgroundImageSelected(HUDElement* list, StringView image);
    static String GetItemsBackgroundImageSelectedName(HUDElement* list);
    // Odd and even items alike.
    static void SetItemsBackgroundColor(HUDElement* list, u32 red, u32 green, u32 blue, u32 alpha);
    static void SetItemsBackgroundColorOdd(HUDElement* list, u32 red, u32 green, u32 blue, u32 alpha);
    static AIScriptAPIHUDColor GetItemsBackgroundColorOdd(HUDElement* list);
    static void SetItemsBackgroundColorEven(HUDElement* list, u32 red, u32 green, u32 blue, u32 alpha);
    static AIScriptAPIHUDColor GetItemsBackgroundColorEven(HUDElement* list);
    static void SetItemsBackgroundColorSelected(HUDElement* list, u32 red, u32 green, u32 blue, u32 alpha);
    static AIScriptAPIHUDColor GetItemsBackgroundColorSelected(HUDElement* list);
    static void SetItemsForegroundColorSelected(HUDElement* list, u32 red, u32 green, u32 blue, u32 alpha);
    static AIScriptAPIHUDColor GetItemsForegroundColorSelected(HUDElement* list);
    static void SetTextLeftMargin(HUDElement* list, float percent);
    static float GetTextLeftMargin(HUDElement* list);
    static void SetTextRightMargin(HUDElement* list, float percent);
    static float GetTextRightMargin(HUDElement* list);
    static void SetIconsHeight(HUDElement* list, float percent);

    // Columns. A new column's index, or 4294967296 (no index) when none was added.
    static u32 GetColumnCount(HUDElement* list);
    static float AddColumn(HUDElement* list);
    // Removes nothing: logs that it is not done.
    static void RemoveColumnAt(HUDElement* list, u32 column);
    static void SetColumnTextAlignmentAt(HUDElement* list, u32 column, u32 horizontal, u32 vertical);
    static void SetColumnWidthAt(HUDElement* list, u32 column, float percent);
    static float GetColumnWidthAt(HUDElement* list, u32 column);

    // Selection; none of these runs the on-selection-changed action. The row is truncated toward
    // zero: -0.5 is row 0, -1 and below no row.
    static void SelectItemAt(HUDElement* list, float item, bool select);
    static void SelectAllItems(HUDElement* list, bool select);
    static void EnableItemSelectionAt(HUDElement* list, u32 item, bool enable);
    static void EnableSelection(HUDElement* list, bool enable);
    static void EnableSingleSelection(HUDElement* list, bool enable);
    static void EnableSingleSelectionToggling(HUDElement* list, bool enable);
    static u32 GetSelectedItemCount(HUDElement* list);
    // The row of the n-th selected item; -1 when there is none.
    static float GetSelectedItemAt(HUDElement* list, u32 n);
    // No action removes it; an action of another HUD changes nothing.
    static void SetOnSelectionChangedAction(HUDElement* list, HUDAction* action);

    // Scrolling and the scroll bar.
    static void EnableSmoothScrolling(HUDElement* list, bool enable);
    static void EnableFingerScrolling(HUDElement* list, bool enable);
    static void EnableMouseWheelHandling(HUDElement* list, bool enable);
    // Seconds, 0 to 9999.
    static void SetFingerScrollingInertia(HUDElement* list, float seconds);
    static float GetFingerScrollingInertia(HUDElement* list);
    // The target; without smooth scrolling the position too.
    static void SetVerticalScrollPos(HUDElement* list, float percent);
    static float GetVerticalScrollPos(HUDElement* list);
    static void SetVerticalScrollBarWidth(HUDElement* list, float percent);
    static void SetVerticalScrollBarArrowHeight(HUDElement* list, float percent);
    static void SetScrollBarBackgroundColor(HUDElement* list, u32 red, u32 green, u32 blue, u32 alpha);
    static void SetScrollBarForegroundColor(HUDElement* list, u32 red, u32 green, u32 blue, u32 alpha);
    static void SetScrollBarArrowColor(HUDElement* list, u32 red, u32 green, u32 blue, u32 alpha);
    // False only when every name was given and none loaded a texture.
    static bool SetScrollBarBackgroundImages(HUDElement* list, StringView top, StringView middle, StringView bottom);
    static bool SetScrollBarForegroundImages(HUDElement* list, StringView top, StringView middle, StringView bottom);
    static bool SetScrollBarArrowImages(HUDElement* list, StringView top, StringView bottom);
};

}  // namespace EngineCore
}  // namespace Velmora
