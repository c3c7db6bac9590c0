// HUD list: its rows of cells and columns, the selection rules, the vertical scroll state with its
// smoothing and inertia, the scroll-bar geometry, and the place of a cell's component in the list.
#include <cmath>

#include "EngineCore/HighLevel/Graphics/Fonts/GFXFont.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/HighLevel/HUD/HUDElement.h"
#include "EngineCore/HighLevel/HUD/HUDTree.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Below this, a content height fits the list and nothing scrolls.
constexpr float kListMinScrollableContent = 1.000001f;
// A distance to the target or a velocity below this counts as being at rest.
constexpr float kListScrollEpsilon = 1e-6f;
// Tells GrowListCells which of a row's three cell arrays to lengthen.
enum ListCellArray : u8 { kListCellTexts, kListCellIcons, kListCellChildren };
}  // namespace

// Appends a row with one cell of each sort and returns its index, or kInvalidIndex when the row
// cannot be added. Further cells appear only when a setter reaches their column.
u32 HUDElement::ListAddItem(const String& text, GFXTexture* icon) {
    iListSelectedRank = kInvalidIndex;
    const u32 row = aListItems.AddEmpty(1, true);
    if (row == kInvalidIndex) return kInvalidIndex;
    ListItem& item = aListItems[row];
    // A cell array that cannot grow leaves the row with fewer cells.
    item.aTexts.Add(text);
    // The reference is taken only once a cell holds the icon; otherwise nothing would be left to
    // release it when the row goes.
    if (item.aIcons.Add(icon) != kInvalidIndex && icon) icon->AddRef();
    item.aChildren.Add(nullptr);
    return row;
}

// Empties a row before it is removed. The list owns its cells' components: they are destroyed with
// the row, whereas ListSetItemChildAt only detaches the one it replaces.
void HUDElement::ReleaseListItem(ListItem& item) {
    for (GFXTexture*& icon : item.aIcons) SwapCounted(icon, static_cast<GFXTexture*>(nullptr));
    // The cells are emptied first: each destruction clears the cells that still hold its component.
    Array<HUDElement*, Memory::kCategoryHUD> children;
    children.Swap(item.aChildren);
    for (HUDElement* child : children) {
        if (!child) continue;
        // The component leaves the container before the tree destroys it; without a tree it is
        // only detached.
        ContainerRemoveChild(child);
        if (pTree) pTree->DestroyElement(child);
    }
}

void HUDElement::ListRemoveItemAt(u32 row) {
    if (row >= aListItems.GetCount()) return;
    iListSelectedRank = kInvalidIndex;
    ReleaseListItem(aListItems[row]);
    // Destroying a cell's component cannot add or remove rows, so the index still holds.
    aListItems.RemoveAt(row);
    // Reset a second time, because a selection query made during the destruction above would have
    // cached a row index that the removal may shift.
    iListSelectedRank = kInvalidIndex;
}

void HUDElement::ListRemoveAllItems() {
    while (aListItems.GetCount() != 0) ListRemoveItemAt(aListItems.GetCount() - 1);
    // With no rows left there is nothing to glide towards, so target, position and velocity
    // restart together. The columns stay; ClearList drops those too.
    fListScrollTarget = fListScrollPosition = fListScrollVelocity = 0.0f;
}

void HUDElement::ClearList() {
    ListRemoveAllItems();
    aListColumns.RemoveAll();
}

u32 HUDElement::ListAddColumn() { return aListColumns.Add(ListColumn()); }

// Lengthens one array until column exists: a row with one text asked for column 3 gains three
// empty strings. The arrays grow separately, so a row can hold four texts and one icon, and each
// must be bounded by its own count. On failure, cells already added remain.
bool HUDElement::GrowListCells(ListItem& item, u32 column, u8 which) {
    if (column >= kListMaxColumns) return false;
    switch (which) {
        case kListCellTexts:
            while (item.aTexts.GetCount() <= column)
                if (item.aTexts.Add(String()) == kInvalidIndex) return false;
            return true;
        case kListCellIcons:
            while (item.aIcons.GetCount() <= column)
                if (item.aIcons.Add(nullptr) == kInvalidIndex) return false;
            return true;
        default:
            while (item.aChildren.GetCount() <= column)
                if (item.aChildren.Add(nullptr) == kInvalidIndex) return false;
            return true;
    }
}

void HUDElement::ListSetItemTextAt(u32 row, u32 column, const String& text) {
    if (row >= aListItems.GetCount() || !GrowListCells(aListItems[row], column, kListCellTexts)) return;
    String& cell = aListItems[row].aTexts[column];
    if (cell == text) return;
    cell = text;
    // Only the new text is passed to the dynamic font, which spares a pass over the whole list for
    // each cell set.
    if (iType == kTypeList && pFont && pFont->GetFontType() == GFXFont::kFontTypeDynamic && !text.IsEmpty())
        pFont->DynamicFontGenerateGlyphs(text.GetText(), text.GetCharCount(), iTextEncoding == kEncodingUTF8);
}

void HUDElement::ListSetItemIconAt(u32 row, u32 column, GFXTexture* icon) {
    if (row >= aListItems.GetCount() || !GrowListCells(aListItems[row], column, kListCellIcons)) return;
    // Cells added by growing start as null, so the swap finds either null or the icon set earlier.
    SwapCounted(aListItems[row].aIcons[column], icon);
}

// Puts a component in a cell and makes it a child of the list; null empties the cell. The
// reference to the cell is held to the end, so nothing called in between may add rows or grow this
// row's array.
void HUDElement::ListSetItemChildAt(u32 row, u32 column, HUDElement* child) {
    if (row >= aListItems.GetCount() || !GrowListCells(aListItems[row], column, kListCellChildren)) return;
    HUDElement*& cell = aListItems[row].aChildren[column];
    if (cell == child) return;
    HUDElement* previous = cell;
    // The cell is overwritten before the old component is removed, so clearing the cells that hold
    // the old one cannot wipe the new one.
    cell = child;
    if (previous) ContainerRemoveChild(previous);
    if (!child) return;
    ContainerAddChild(child);
    // A component the list cannot hold (of another HUD, or the list itself or one of its
    // containers) leaves the cell empty, so that removing the row never destroys it.
    if (child->GetParent() != this) cell = nullptr;
}

// The width is a fraction of the area left of the scroll bar, as ListCellToLocal reads it. An
// unknown column is ignored; ListAddColumn must come first.
void HUDElement::ListSetColumnWidth(u32 column, float width) {
    if (column < aListColumns.GetCount()) aListColumns[column].fWidth = width;
}

void HUDElement::ListSetColumnTextHorizontalAlignmentAt(u32 column, u8 alignment) {
    if (column < aListColumns.GetCount()) aListColumns[column].iTextHorizontalAlignment = alignment;
}

void HUDElement::ListSetColumnTextVerticalAlignmentAt(u32 column, u8 alignment) {
    if (column < aListColumns.GetCount()) aListColumns[column].iTextVerticalAlignment = alignment;
}

// Cells are set to null, not removed, so the components in later columns keep their column index.
void HUDElement::RemoveElementFromListItems(const HUDElement* element) {
    if (iType != kTypeList) return;
    for (ListItem& item : aListItems)
        for (HUDElement*& cell : item.aChildren)
            if (cell == element) cell = nullptr;
}

// Clears the selected flag whatever the list's type flags say; callers that must honour disabled
// toggling test it first.
void HUDElement::DeselectAllListItems() {
    iListSelectedRank = kInvalidIndex;
    for (ListItem& item : aListItems) item.iFlags &= ~u32(kListItemFlagSelected);
}

// Returns true only when this row's own flag changed. Asking for the state the row already has
// returns false before any other row is touched.
bool HUDElement::ListSelectItemAt(u32 index, bool select) {
    if (index >= aListItems.GetCount()) return false;
    iListSelectedRank = kInvalidIndex;
    ListItem& item = aListItems[index];
    if (((item.iFlags & kListItemFlagSelected) != 0) == select) return false;
    const bool single = (iTypeFlags & kListFlagSingleSelection) != 0;
    if (!select) {
        if (single && (iTypeFlags & kListFlagSingleSelectionTogglingDisabled)) return false;
        item.iFlags &= ~u32(kListItemFlagSelected);
        return true;
    }
    // The other rows are deselected before this row's disabled flag is tested. In single
    // selection, with row 0 selected and row 2 disabled, selecting row 2 returns false and leaves
    // no row selected.
    if (single) DeselectAllListItems();
    if (item.iFlags & kListItemFlagSelectionDisabled) return false;
    item.iFlags |= kListItemFlagSelected;
    return true;
}

// Follows the rules of ListSelectItemAt: in single selection, turning a row on first deselects the
// rest, even if the row then proves disabled, and a selected row stays on when toggling is
// disabled.
bool HUDElement::ListToggleSelectItemAt(u32 index) {
    if (index >= aListItems.GetCount()) return false;
    iListSelectedRank = kInvalidIndex;
    ListItem& item = aListItems[index];
    const bool selected = (item.iFlags & kListItemFlagSelected) != 0;
    if ((iTypeFlags & kListFlagSingleSelection) != 0) {
        if (selected && (iTypeFlags & kListFlagSingleSelectionTogglingDisabled)) return false;
        if (!selected) DeselectAllListItems();
    }
    if (selected) {
        item.iFlags &= ~u32(kListItemFlagSelected);
        return true;
    }
    if (item.iFlags & kListItemFlagSelectionDisabled) return false;
    item.iFlags |= kListItemFlagSelected;
    return true;
}

void HUDElement::ListSelectAllItems(bool select) {
    iListSelectedRank = kInvalidIndex;
    const bool single = (iTypeFlags & kListFlagSingleSelection) != 0;
    if (!select) {
        if (single && (iTypeFlags & kListFlagSingleSelectionTogglingDisabled)) return;
        DeselectAllListItems();
        return;
    }
    // Multiple selection only adds: a disabled row keeps the state it had.
    if (!single) {
        for (ListItem& item : aListItems)
            if (!(item.iFlags & kListItemFlagSelectionDisabled)) item.iFlags |= kListItemFlagSelected;
        return;
    }
    // Selecting the rows one after the other, each selection deselecting every row first: from
    // the first row not yet selected on, every later row is visited again, so the walk ends with
    // the last row alone selected, or none when the last row's selection is disabled. A list
    // whose rows are all selected already is left as it is.
    bool allSelected = true;
    for (const ListItem& item : aListItems)
        if (!(item.iFlags & kListItemFlagSelected)) {
            allSelected = false;
            break;
        }
    // An empty list also returns here, as the loop found no unselected row; this keeps GetCount()
    // - 1 below from wrapping around.
    if (allSelected) return;
    DeselectAllListItems();
    ListItem& last = aListItems[aListItems.GetCount() - 1];
    if (!(last.iFlags & kListItemFlagSelectionDisabled)) last.iFlags |= kListItemFlagSelected;
}

void HUDElement::ListSetItemSelectionDisabledAt(u32 index, bool disabled) {
    if (index >= aListItems.GetCount()) return;
    iListSelectedRank = kInvalidIndex;
    ListItem& item = aListItems[index];
    if (!disabled) {
        item.iFlags &= ~u32(kListItemFlagSelectionDisabled);
        return;
    }
    item.iFlags |= kListItemFlagSelectionDisabled;
    const u8 keeps = kListFlagSingleSelection | kListFlagSingleSelectionTogglingDisabled;
    // A row being disabled loses its selection unless both flags are set. With both, a selected
    // row may not be turned off without another replacing it, so it stays selected.
    if ((iTypeFlags & keeps) != keeps) item.iFlags &= ~u32(kListItemFlagSelected);
}

// Disabling drops the selection under the same two-flag exception as for a single row. Enabling
// again does not bring it back.
void HUDElement::ListEnableSelection(bool enable) {
    SetTypeFlag(kListFlagSelectionDisabled, !enable);
    const u8 keeps = kListFlagSingleSelection | kListFlagSingleSelectionTogglingDisabled;
    if (!enable && (iTypeFlags & keeps) != keeps) DeselectAllListItems();
}

u32 HUDElement::ListGetSelectedItemCount() const {
    u32 count = 0;
    for (const ListItem& item : aListItems)
        if (item.iFlags & kListItemFlagSelected) ++count;
    return count;
}

// Returns the row of the n-th selected item, counting from 0, or -1 past the last. The cache pairs
// a rank with its row, so whatever changes rows or selected flags must reset iListSelectedRank.
// With rows 2, 5 and 9 selected, asking for 1 after 0 resumes at row 2, counts it as rank 0 and
// stops at row 5. A smaller n than the cached one starts again from row 0.
s32 HUDElement::ListGetSelectedItemAt(u32 n) const {
    if (n >= aListItems.GetCount()) return -1;
    // A walk of the selection in order goes on from the last answer instead of from row 0.
    u32 row = 0;
    u32 rank = 0;
    if (iListSelectedRank != kInvalidIndex && iListSelectedRank <= n) {
        row = iListSelectedRow;
        rank = iListSelectedRank;
    }
    for (; row < aListItems.GetCount(); ++row) {
        if (!(aListItems[row].iFlags & kListItemFlagSelected)) continue;
        if (rank == n) {
            iListSelectedRank = n;
            iListSelectedRow = row;
            return s32(row);
        }
        ++rank;
    }
    return -1;
}

// Scroll positions are fractions of the content height, which is itself measured in list heights.
// Content of 4 gives a range of 0.75: three list heights pass above the top and the fourth fills
// the view.
float HUDElement::ListGetVScrollRange() const {
    const float content = ListGetContentHeight();
    return content > kListMinScrollableContent ? 1.0f - 1.0f / content : 0.0f;
}

void HUDElement::ListSetVScrollPos(float position) {
    fListScrollTarget = std::fmin(std::fmax(position, 0.0f), ListGetVScrollRange());
    // With smooth scrolling only the target moves, and ListUpdateVScrollPos brings the position
    // after it. The velocity is zeroed either way, so an explicit position ends any inertia.
    if (!(iTypeFlags & kListFlagSmoothScrolling)) fListScrollPosition = fListScrollTarget;
    fListScrollVelocity = 0.0f;
}

void HUDElement::ScrollByRows(float rows) {
    const float content = ListGetContentHeight();
    if (content <= kListMinScrollableContent) return;
    // Rows become a fraction of the content: 3 rows of height 0.125 in content of 2 add 0.1875.
    // Starting from the target, not the position, lets quick successive steps add up while
    // smoothing still lags behind.
    const float target = fListScrollTarget + rows * fListItemsHeight / content;
    fListScrollTarget = std::fmin(std::fmax(target, 0.0f), 1.0f - 1.0f / content);
    if (!(iTypeFlags & kListFlagSmoothScrolling)) fListScrollPosition = fListScrollTarget;
    fListScrollVelocity = 0.0f;
}

void HUDElement::ListUpdateVScrollPos() {
    // At rest the timer is neither read nor reset, so the first step after a pause can measure the
    // whole pause; ListAdvanceVScrollPos caps it.
    if (std::fabs(fListScrollTarget - fListScrollPosition) < kListScrollEpsilon &&
        std::fabs(fListScrollVelocity) < kListScrollEpsilon)
        return;
    oListScrollTimer.Update();
    ListAdvanceVScrollPos(oListScrollTimer.GetElapsed());
    oListScrollTimer.Reset();
}

void HUDElement::ListAdvanceVScrollPos(float dt) {
    // With the cap, a step covers at most 0.1 * 5 = half of the remaining distance, so a long
    // frame cannot carry the position past its target.
    dt = std::fmin(dt, 0.1f);
    const bool moving = std::fabs(fListScrollVelocity) >= kListScrollEpsilon;
    if (moving)
        fListScrollTarget = std::fmin(std::fmax(fListScrollTarget + fListScrollVelocity, 0.0f), ListGetVScrollRange());
    fListScrollPosition += (fListScrollTarget - fListScrollPosition) * dt * 5.0f;
    if (!moving) return;
    // Velocity loses the share dt / inertia: 0.1 over 0.5 takes off a fifth. The limit of 1 stops
    // it from changing sign, and an inertia under 0.001 is not used as a divisor but ends the
    // motion at once.
    if (fListFingerScrollingInertia >= 0.001f)
        fListScrollVelocity -= fListScrollVelocity * std::fmin(dt / fListFingerScrollingInertia, 1.0f);
    else
        fListScrollVelocity = 0.0f;
}

// Returns the row at the top edge, or -1 for an empty list; offset is the fraction of that row
// already scrolled out. Rows of 0.25 in content of 2 at position 0.3125 give 0.625 above the top:
// row 2, offset 0.5.
s32 HUDElement::ListGetFirstVisibleItem(float& offset) const {
    offset = 0.0f;
    if (aListItems.IsEmpty()) return -1;
    if (ListGetVScrollRange() == 0.0f || fListScrollPosition == 0.0f || fListItemsHeight <= 0.0f) return 0;
    const float content = fListScrollPosition * ListGetContentHeight();
    offset = std::fmod(content, fListItemsHeight) / fListItemsHeight;
    const float row = std::floor(content / fListItemsHeight);
    return row > 0.0f ? s32(std::fmin(row, float(aListItems.GetCount() - 1))) : 0;
}

// Counterpart at the bottom edge: offset is the fraction of the returned row still hidden below. A
// list that does not scroll, or stands at the end of its range, gives its last row with offset 0.
s32 HUDElement::ListGetLastVisibleItem(float& offset) const {
    offset = 0.0f;
    if (aListItems.IsEmpty()) return -1;
    const s32 last = s32(aListItems.GetCount() - 1);
    const float range = ListGetVScrollRange();
    if (range == 0.0f || fListItemsHeight <= 0.0f) return last;
    if (fListScrollPosition == range) return last;
    // Since range is (content - 1) / content, this equals position * content + 1, the bottom edge
    // in list heights. Rows of 0.25 in content of 2 at 0.3125 give 1.625 / 0.25 = 6.5: row 6, half
    // hidden.
    const float end = ((ListGetContentHeight() - 1.0f) * fListScrollPosition / range + 1.0f) / fListItemsHeight;
    const s32 n = s32(end);
    if (n > last) return last;
    offset = 1.0f - (end - float(n));
    return n < 0 ? 0 : n;
}

void HUDElement::ListSetFingerScrollingInertia(float seconds) {
    fListFingerScrollingInertia = std::fmin(std::fmax(seconds, 0.0f), 9999.0f);
}

Vector2 HUDElement::ListGetVScrollBarForegroundMin() const {
    const float a = fListScrollBarArrowsHeight;
    const float track = 1.0f - 2.0f * a;
    return Vector2(1.0f - fListScrollBarWidth,
                   1.0f - a - (1.0f - ListGetVScrollRange()) * track - track * fListScrollPosition);
}

Vector2 HUDElement::ListGetVScrollBarForegroundMax() const {
    const float a = fListScrollBarArrowsHeight;
    // Moves by the same track * position as the lower corner, so the thumb keeps its length; in
    // that example its top is at 0.3.
    return Vector2(1.0f, 1.0f - a - (1.0f - 2.0f * a) * fListScrollPosition);
}

void HUDElement::ListSetTextFont(GFXFont* font) {
    SwapCounted(pFont, font);
    GenerateMissingFontGlyphs();
}

void HUDElement::ListSetTextEncoding(u8 encoding) {
    iTextEncoding = encoding;
    GenerateMissingFontGlyphs();
}

void HUDElement::ListSetItemsBackgroundImage(GFXTexture* image) { SwapCounted(pListItemsBackgroundImage, image); }

void HUDElement::ListSetItemsBackgroundImageSelected(GFXTexture* image) {
    SwapCounted(pListItemsBackgroundImageSelected, image);
}

void HUDElement::ListSetScrollBarImage(ListScrollBarImage which, GFXTexture* image) {
    if (which < kListImageCount) SwapCounted(aListScrollBarImages[which], image);
}

// Searches the rows for the cell holding child and maps a point from the cell's space to the
// list's. When no cell holds it, out is left untouched; LocalToGlobal ignores the result and
// relies on the value it put there beforehand.
bool HUDElement::ListCellToLocal(const HUDElement* child, const Vector2& point, Vector2& out) const {
    for (u32 row = 0; row < aListItems.GetCount(); ++row) {
        const ListItem& item = aListItems[row];
        for (u32 column = 0; column < item.aChildren.GetCount(); ++column) {
            if (item.aChildren[column] != child) continue;
            // Horizontally: the column's share of the item area left of the scroll bar.
            const float area = 1.0f - fListScrollBarWidth;
            float before = 0.0f;
            for (u32 c = 0; c < column && c < aListColumns.GetCount(); ++c) before += aListColumns[c].fWidth;
            // A cell beyond the declared columns gets zero width and collapses onto the right edge
            // of the last column.
            const float width = column < aListColumns.GetCount() ? aListColumns[column].fWidth : 0.0f;
            // With a scroll bar of 0.2 and columns of 0.25 and 0.5, column 1 is centred at 0.4 - 1
            // + 0.4 = -0.2 and runs from -0.6 to 0.2.
            out.x = 2.0f * before * area - 1.0f + area * width + point.x * area * width;
            // Vertically: rows 2 x items height high from the top, the content moved up by the
            // scroll position (a fraction of the content height, which is 2 x content local units).
            const float rowHeight = 2.0f * fListItemsHeight;
            // Row 2 with items height 0.25, content of 2 and position 0.3125 has its top at 1 - 1
            // + 1.25 = 1.25 and its bottom at 0.75: half of it is above the list's edge at 1,
            // matching the offset ListGetFirstVisibleItem reports.
            const float top = 1.0f - float(row) * rowHeight + 2.0f * fListScrollPosition * ListGetContentHeight();
            out.y = top - rowHeight * 0.5f + point.y * rowHeight * 0.5f;
            return true;
        }
    }
    return false;
}

}  // namespace EngineCore
}  // namespace Velmora
