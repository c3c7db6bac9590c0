// The "hud" package's list operations: items and cells, the look of items, columns, selection and
// scrolling, each a few calls of the list's own operations.
#include "EngineCore/HighLevel/AI/API/HUD/AIScriptAPIHUDList.h"

#include <cmath>

#include "EngineCore/HighLevel/AI/API/AIScriptAPIValue.h"
#include "EngineCore/HighLevel/AI/API/HUD/AIScriptAPIHUD.h"
#include "EngineCore/HighLevel/AI/API/HUD/AIScriptAPIHUDUnits.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/HighLevel/HUD/HUDElement.h"
#include "EngineCore/HighLevel/HUD/HUDTree.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

namespace {
using namespace AIScriptAPIHUDUnits;
using LS = AIScriptAPIHUDList;

// The greatest unsigned 32-bit value as a script number: no index.
constexpr float kNoColumn = 4294967296.0f;
// Below this, a scroll range counts as none.
constexpr float kNoScrollRange = 0.000001f;

// A list colour from four truncated numbers, and one as four bytes (zeros without a list).
void SetListColor(HUDElement* list, void (HUDElement::*setter)(GFXColor), u32 red, u32 green, u32 blue, u32 alpha) {
    // The setter comes in as a member pointer, so the list colours share one null test and one way
    // of packing the four numbers.
    if (list) (list->*setter)(PackColor(red, green, blue, alpha));
}
AIScriptAPIHUDColor ListColorOf(const HUDElement* list, GFXColor (HUDElement::*getter)() const) {
    return {list ? (list->*getter)() : GFXColor(0u)};
}

String NameOf(const GFXTexture* texture) { return texture ? texture->GetName() : String(); }

// A texture setter from a name: no name hands null, a name that loads nothing hands nothing.
// True when the name was empty or loaded a texture.
template <typename Setter>
bool SetNamedTexture(StringView name, Setter set) {
    return AIScriptAPIHUD::SetNamedResource<GFXTexture>(Resource::kTypeTexture, name, set);
}

// The scroll-bar images in order; false only when each name was given and none was found.
bool SetScrollBarImages(HUDElement* list, const StringView* names, const HUDElement::ListScrollBarImage* slots,
                        u32 count) {
    if (!list) return false;
    bool done = false;
    // No slot is skipped after a success or a failure. With an empty name, one that loads nothing
    // and another empty name, the first and third images are removed, the second stays, and the
    // result is true.
    for (u32 i = 0; i < count; ++i) {
        const HUDElement::ListScrollBarImage slot = slots[i];
        if (SetNamedTexture(names[i], [list, slot](GFXTexture* image) { list->ListSetScrollBarImage(slot, image); }))
            done = true;
    }
    return done;
}

// Runs a removal of rows, whose components go with them, emptying the call's handles on those.
template <typename Remove>
void RemovingRows(HUDElement* list, Remove remove) {
    HUDTree* tree = list->GetTree();
    // The test looks at the children of the whole list, not at the rows being removed. Removing a
    // plain row therefore still takes the handle-emptying path when another row holds a component.
    // With no children there can be no handle to empty, and the removal runs directly.
    if (tree && list->GetChildCount() != 0)
        AIScriptAPIHUD::DestroyForgettingHandles(*tree, remove);
    else
        remove();
}
}  // namespace

u32 LS::GetItemCount(HUDElement* list) { return list ? list->ListGetItemCount() : 0; }
AIScriptAPIHUDIndex LS::AddItem(HUDElement* list, StringView text) {
    if (!list) return {};
    const u32 item = list->ListAddItem(AIScriptAPIHUD::TextOf(text), nullptr);
    // The failure value must be caught before the conversion to float, or the script would receive
    // it as if it were a row number.
    if (item == kInvalidIndex) return {};
    return {static_cast<float>(item), true};
}
void LS::RemoveItemAt(HUDElement* list, u32 item) {
    // The range test comes first, so a row that does not exist never starts a removal: with four
    // items, 3 is the last one accepted.
    if (list && item < list->ListGetItemCount()) RemovingRows(list, [list, item] { list->ListRemoveItemAt(item); });
}
void LS::RemoveAllItems(HUDElement* list) {
    if (list) RemovingRows(list, [list] { list->ListRemoveAllItems(); });
}
String LS::GetItemTextAt(HUDElement* list, u32 item, u32 column) {
    const HUDElement::ListItem* row = list ? list->ListGetItemAt(item) : nullptr;
    // The column is compared with the number of texts this row holds, not with the list's column
    // count, so a cell without a text entry reads as an empty string instead of indexing past the
    // array.
    return row && column < row->aTexts.GetCount() ? row->aTexts[column] : String();
}
void LS::SetItemTextAt(HUDElement* list, u32 item, u32 column, StringView text) {
    // Row and column go to the list as given, so the range is for the list's setter to judge,
    // unlike the icon and child setters below, which test it here.
    if (list) list->ListSetItemTextAt(item, column, AIScriptAPIHUD::TextOf(text));
}
String LS::GetItemIconAt(HUDElement* list, u32 item, u32 column) {
    const HUDElement::ListItem* row = list ? list->ListGetItemAt(item) : nullptr;
    // Icons have an array of their own, so its count is used and not that of the texts. A cell
    // whose icon is null also gives an empty name, through NameOf.
    return row && column < row->aIcons.GetCount() ? NameOf(row->aIcons[column]) : String();
}
bool LS::SetItemIconAt(HUDElement* list, u32 item, u32 column, StringView icon) {
    // The cell is tested before the name is looked up, so a wrong row or column gives false
    // without loading a texture. The column limit is the fixed maximum for lists, not the number
    // of columns added so far.
    if (!list || item >= list->ListGetItemCount() || column >= HUDElement::kListMaxColumns) return false;
    return AIScriptAPIHUD::SetNamedIcon(
        icon, [list, item, column](GFXTexture* texture) { list->ListSetItemIconAt(item, column, texture); });
}
void LS::GetItemChildAt(HUDElement*, u32, u32) {}
bool LS::SetItemChildAt(HUDElement* list, u32 item, u32 column, HUDElement* child) {
    // These are the same limits as for icons. The result comes from this test alone, since the
    // list's call returns nothing that is used.
    if (!list || item >= list->ListGetItemCount() || column >= HUDElement::kListMaxColumns) return false;
    list->ListSetItemChildAt(item, column, child);
    return true;
}

void LS::SetItemsHeight(HUDElement* list, float percent) {
    // Scripts speak in percent while the list stores a fraction; the getter applies the reverse
    // conversion, so both must change together.
    if (list) list->ListSetItemsHeight(PercentToFraction(percent));
}
float LS::GetItemsHeight(HUDElement* list) { return list ? FractionToPercent(list->ListGetItemsHeight()) : 0.0f; }
void LS::SetItemsBackgroundImage(HUDElement* list, StringView image) {
    // The result of the lookup is dropped: a name that loads nothing leaves the old image in
    // place, and the script is not told.
    if (list) SetNamedTexture(image, [list](GFXTexture* texture) { list->ListSetItemsBackgroundImage(texture); });
}
String LS::GetItemsBackgroundImageName(HUDElement* list) {
    return list ? NameOf(list->ListGetItemsBackgroundImage()) : String();
}
void LS::SetItemsBackgroundImageSelected(HUDElement* list, StringView image) {
    if (list)
        SetNamedTexture(image, [list](GFXTexture* texture) { list->ListSetItemsBackgroundImageSelected(texture); });
}
String LS::GetItemsBackgroundImageSelectedName(HUDElement* list) {
    return list ? NameOf(list->ListGetItemsBackgroundImageSelected()) : String();
}
void LS::SetItemsBackgroundColor(HUDElement* list, u32 red, u32 green, u32 blue, u32 alpha) {
    // There is no separate colour for all items, so both alternating colours are written. This
    // overwrites an earlier odd or even colour, and a script that wants stripes must set them
    // after this call.
    SetListColor(list, &HUDElement::ListSetItemsBackgroundColorOdd, red, green, blue, alpha);
    SetListColor(list, &HUDElement::ListSetItemsBackgroundColorEven, red, green, blue, alpha);
}
void LS::SetItemsBackgroundColorOdd(HUDElement* list, u32 red, u32 green, u32 blue, u32 alpha) {
    SetListColor(list, &HUDElement::ListSetItemsBackgroundColorOdd, red, green, blue, alpha);
}
AIScriptAPIHUDColor LS::GetItemsBackgroundColorOdd(HUDElement* list) {
    return ListColorOf(list, &HUDElement::ListGetItemsBackgroundColorOdd);
}
void LS::SetItemsBackgroundColorEven(HUDElement* list, u32 red, u32 green, u32 blue, u32 alpha) {
    SetListColor(list, &HUDElement::ListSetItemsBackgroundColorEven, red, green, blue, alpha);
}
AIScriptAPIHUDColor LS::GetItemsBackgroundColorEven(HUDElement* list) {
    return ListColorOf(list, &HUDElement::ListGetItemsBackgroundColorEven);
}
void LS::SetItemsBackgroundColorSelected(HUDElement* list, u32 red, u32 green, u32 blue, u32 alpha) {
    SetListColor(list, &HUDElement::ListSetItemsBackgroundColorSelected, red, green, blue, alpha);
}
AIScriptAPIHUDColor LS::GetItemsBackgroundColorSelected(HUDElement* list) {
    return ListColorOf(list, &HUDElement::ListGetItemsBackgroundColorSelected);
}
void LS::SetItemsForegroundColorSelected(HUDElement* list, u32 red, u32 green, u32 blue, u32 alpha) {
    SetListColor(list, &HUDElement::ListSetItemsForegroundColorSelected, red, green, blue, alpha);
}
AIScriptAPIHUDColor LS::GetItemsForegroundColorSelected(HUDElement* list) {
    return ListColorOf(list, &HUDElement::ListGetItemsForegroundColorSelected);
}
void LS::SetTextLeftMargin(HUDElement* list, float percent) {
    if (list) list->ListSetTextLeftMargin(PercentToFraction(percent));
}
float LS::GetTextLeftMargin(HUDElement* list) { return list ? FractionToPercent(list->ListGetTextLeftMargin()) : 0.0f; }
void LS::SetTextRightMargin(HUDElement* list, float percent) {
    if (list) list->ListSetTextRightMargin(PercentToFraction(percent));
}
float LS::GetTextRightMargin(HUDElement* list) {
    return list ? FractionToPercent(list->ListGetTextRightMargin()) : 0.0f;
}
void LS::SetIconsHeight(HUDElement* list, float percent) {
    if (list) list->ListSetIconsHeight(PercentToFraction(percent));
}

u32 LS::GetColumnCount(HUDElement* list) { return list ? list->ListGetColumnCount() : 0; }
float LS::AddColumn(HUDElement* list) {
    // A null list is given the same value as a failed add, so the single test below covers both.
    const u32 column = list ? list->ListAddColumn() : kInvalidIndex;
    // A float cannot hold 4294967295 exactly and rounds it to 4294967296, which is why the
    // constant is written that way. Real column numbers are small enough to convert exactly.
    return column == kInvalidIndex ? kNoColumn : static_cast<float>(column);
}
void LS::RemoveColumnAt(HUDElement* list, u32) {
    if (list) Log::Error(Log::kCategoryScripting, "TODO");
}
void LS::SetColumnTextAlignmentAt(HUDElement* list, u32 column, u32 horizontal, u32 vertical) {
    if (!list) return;
    // The two alignments are separate settings of the column, each narrowed to a byte before it is
    // stored.
    list->ListSetColumnTextHorizontalAlignmentAt(column, Byte(horizontal));
    list->ListSetColumnTextVerticalAlignmentAt(column, Byte(vertical));
}
void LS::SetColumnWidthAt(HUDElement* list, u32 column, float percent) {
    if (list) list->ListSetColumnWidth(column, PercentToFraction(percent));
}
float LS::GetColumnWidthAt(HUDElement* list, u32 column) {
    // A null list and a column the list does not have both end as a null pointer here, so both
    // give a width of 0.
    const HUDElement::ListColumn* at = list ? list->ListGetColumnAt(column) : nullptr;
    return at ? FractionToPercent(at->fWidth) : 0.0f;
}

// The row arrives as a float so that its sign can still be seen; truncated first, -0.5 would
// become 0 and select the first row. The small amount added lets 0 itself pass the strict
// comparison.
void LS::SelectItemAt(HUDElement* list, float item, bool select) {
    // The number is tested before it is truncated: any negative row, -0.5 as well as -1, is none.
    if (list && item + 0.000001f > 0.0f) list->ListSelectItemAt(static_cast<u32>(TruncateScriptNumber(item)), select);
}
void LS::SelectAllItems(HUDElement* list, bool select) {
    if (list) list->ListSelectAllItems(select);
}
void LS::EnableItemSelectionAt(HUDElement* list, u32 item, bool enable) {
    // The list stores the opposite flag, selection disabled, so the script's value is inverted on
    // the way in.
    if (list) list->ListSetItemSelectionDisabledAt(item, !enable);
}
void LS::EnableSelection(HUDElement* list, bool enable) {
    if (list) list->ListEnableSelection(enable);
}
void LS::EnableSingleSelection(HUDElement* list, bool enable) {
    if (list) list->ListEnableSingleSelection(enable);
}
void LS::EnableSingleSelectionToggling(HUDElement* list, bool enable) {
    if (list) list->ListEnableSingleSelectionToggling(enable);
}
u32 LS::GetSelectedItemCount(HUDElement* list) { return list ? list->ListGetSelectedItemCount() : 0; }
float LS::GetSelectedItemAt(HUDElement* list, u32 n) {
    // The argument counts through the selected items and is not a row number. A null list gives 0,
    // which is also the number of the first row, so a caller should consult GetSelectedItemCount
    // before relying on the answer.
    return list ? static_cast<float>(list->ListGetSelectedItemAt(n)) : 0.0f;
}
void LS::SetOnSelectionChangedAction(HUDElement* list, HUDAction* action) {
    // Unlike the button and check box setters, this one does not refuse a null action itself;
    // MayHoldAction decides whether null may reach the list.
    if (list && AIScriptAPIHUD::MayHoldAction(list->GetTree(), action)) list->ListSetOnSelectionChangedAction(action);
}

void LS::EnableSmoothScrolling(HUDElement* list, bool enable) {
    if (list) list->ListEnableSmoothScrolling(enable);
}
void LS::EnableFingerScrolling(HUDElement* list, bool enable) {
    if (list) list->ListEnableFingerScrolling(enable);
}
void LS::EnableMouseWheelHandling(HUDElement* list, bool enable) {
    if (list) list->ListEnableMouseScrollWheel(enable);
}
void LS::SetFingerScrollingInertia(HUDElement* list, float seconds) {
    // The time is handed over as given, with no conversion like the one the percent settings need.
    if (list) list->ListSetFingerScrollingInertia(seconds);
}
float LS::GetFingerScrollingInertia(HUDElement* list) { return list ? list->ListGetFingerScrollingInertia() : 0.0f; }
void LS::SetVerticalScrollPos(HUDElement* list, float percent) {
    // The percent is taken of the scroll range as it is now: with a range of 2.5, 40 becomes
    // position 1.0. Nothing is clamped here, so 150 asks the list for 3.75. If the range changes
    // later, the same position reads back as another percent.
    if (list) list->ListSetVScrollPos(percent * list->ListGetVScrollRange() * 0.01f);
}
float LS::GetVerticalScrollPos(HUDElement* list) {
    if (!list) return 0.0f;
    const float range = list->ListGetVScrollRange();
    // This reverses SetVerticalScrollPos: position 1.0 in a range of 2.5 gives 40. When the
    // content does not scroll, the range is near zero and the division would give infinity or no
    // number, so the answer is 0.
    return std::fabs(range) < kNoScrollRange ? 0.0f : list->ListGetVScrollPos() * (1.0f / range) * 100.0f;
}
void LS::SetVerticalScrollBarWidth(HUDElement* list, float percent) {
    // As with the other sizes of a list, the percent is stored as a fraction.
    if (list) list->ListSetVScrollBarWidth(PercentToFraction(percent));
}
void LS::SetVerticalScrollBarArrowHeight(HUDElement* list, float percent) {
    if (list) list->ListSetVScrollBarArrowsHeight(PercentToFraction(percent));
}
void LS::SetScrollBarBackgroundColor(HUDElement* list, u32 red, u32 green, u32 blue, u32 alpha) {
    SetListColor(list, &HUDElement::ListSetScrollBarBackgroundColor, red, green, blue, alpha);
}
void LS::SetScrollBarForegroundColor(HUDElement* list, u32 red, u32 green, u32 blue, u32 alpha) {
    SetListColor(list, &HUDElement::ListSetScrollBarForegroundColor, red, green, blue, alpha);
}
void LS::SetScrollBarArrowColor(HUDElement* list, u32 red, u32 green, u32 blue, u32 alpha) {
    SetListColor(list, &HUDElement::ListSetScrollBarArrowColor, red, green, blue, alpha);
}
bool LS::SetScrollBarBackgroundImages(HUDElement* list, StringView top, StringView middle, StringView bottom) {
    // Names and slots are matched by index, so a change of order in one array needs the same
    // change in the other.
    const StringView names[] = {top, middle, bottom};
    const HUDElement::ListScrollBarImage slots[] = {HUDElement::kListImageBackgroundTop,
                                                    HUDElement::kListImageBackgroundMiddle,
                                                    HUDElement::kListImageBackgroundBottom};
    // The arrays are passed as pointers and lose their length, so the count must equal the number
    // of entries in both.
    return SetScrollBarImages(list, names, slots, 3);
}
bool LS::SetScrollBarForegroundImages(HUDElement* list, StringView top, StringView middle, StringView bottom) {
    const StringView names[] = {top, middle, bottom};
    const HUDElement::ListScrollBarImage slots[] = {HUDElement::kListImageForegroundTop,
                                                    HUDElement::kListImageForegroundMiddle,
                                                    HUDElement::kListImageForegroundBottom};
    return SetScrollBarImages(list, names, slots, 3);
}
bool LS::SetScrollBarArrowImages(HUDElement* list, StringView top, StringView bottom) {
    const StringView names[] = {top, bottom};
    const HUDElement::ListScrollBarImage slots[] = {HUDElement::kListImageArrowTop, HUDElement::kListImageArrowBottom};
    // Arrows have no middle part, so the count is 2; a 3 copied from the functions above would
    // read past the end of both arrays.
    return SetScrollBarImages(list, names, slots, 2);
}

}  // namespace EngineCore
}  // namespace Velmora
