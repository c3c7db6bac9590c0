// A HUD list's content as the HUD manager draws it: the scroll position advanced, the vertical
// scroll bar (background with its caps, arrows, thumb with its caps), then the visible rows cut by
// the scroll position, each divided into its columns' cells showing a component, an icon or a text.
#include "EngineCore/HighLevel/Graphics/Draw/GFXDraw2DText.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/HighLevel/HUD/HUDTree.h"
#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/HighLevel/Rendering/RendererHUDManager.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

namespace Velmora {
namespace EngineCore {

namespace {
const u8 kListAddressingClamp = 1;
const u8 kListFilteringBilinear = 4;
// Given for the cursor and for both ends of the selection, since cell texts have neither.
const u16 kListNoCursor = 0xFFFF;
const GFXColor kListIconColor(0x808080FFu);

// The colour's alpha times the opacity, below 1 only.
GFXColor ListFade(GFXColor color, float opacity) {
    // At full opacity the colour passes through untouched. Below it the alpha is cut to a whole
    // number, so 255 at opacity 0.5 becomes 127.
    if (opacity >= 1.0f) return color;
    const float alpha = 255.0f * (float(color.iRGBA & 0xFFu) / 255.0f) * opacity;
    const u32 a = alpha >= 255.0f ? 255u : u32(alpha);
    return GFXColor((color.iRGBA & 0xFFFFFF00u) | a);
}

// Draws the list's rectangles: its rotation and blend mode, unclipped or with the row's top and
// bottom fractions, the whole texture.
struct ListPainter {
    // Holds the list's unsnapped box, so that the scroll bar and the rows are placed by the same
    // conversion.
    GFXDevice* pDevice;
    const HUDElement* pList;
    Vector2 vCentre;
    float fWidth, fHeight;

    // Local coordinates run from (0, 0) at the list's bottom left to (1, 1) at its top right. With
    // width 0.8 and centre x 0.1, local x 1 gives 0.5 x 0.8 + 0.1 = 0.5.
    Vector2 ToHUD(const Vector2& local) const {
        return Vector2((local.x - 0.5f) * fWidth + vCentre.x, (local.y - 0.5f) * fHeight + vCentre.y);
    }
    void Rectangle(const Vector2& p0, const Vector2& p1, GFXColor color, const GFXRenderTexture* texture,
                   float top = 0.0f, float bottom = 0.0f) const {
        pDevice->Draw2DRectangle(p0, p1, pList->GetRotation(), true, color, pList->GetBlendMode(), texture, 0.0f, 0.0f,
                                 top, bottom, 0.0f, 0.0f, 1.0f, 1.0f, kListAddressingClamp, kListAddressingClamp,
                                 kListFilteringBilinear);
    }
    void LocalRectangle(const Vector2& l0, const Vector2& l1, GFXColor color, const GFXRenderTexture* texture) const {
        Rectangle(ToHUD(l0), ToHUD(l1), color, texture);
    }
};
}  // namespace

void RendererHUDManager::DrawList(HUDElement& list, float o, const Vector2& centre, float w, float h) {
    GFXDevice* device = pRenderer ? pRenderer->GetDevice() : nullptr;
    if (!device) return;
    // Drawing moves the scroll position on, so this has to come before the visible items and the
    // thumb's place are read; otherwise they would show the previous position.
    list.ListUpdateVScrollPos();
    // Filled by the two calls below with the part of the first row hidden above the list and the
    // part of the last row hidden below it, as fractions of a row.
    float firstHidden = 0.0f, lastHidden = 0.0f;
    const s32 first = list.ListGetFirstVisibleItem(firstHidden);
    const s32 last = list.ListGetLastVisibleItem(lastHidden);
    // The item height is a fraction of the list's height, here turned into HUD units.
    const float rowHeight = list.ListGetItemsHeight() * h;
    const ListPainter paint = {device, &list, centre, w, h};

    // The colours are faded once here, since every row uses the same ones. Cell components get the
    // opacity itself and fade their own.
    const GFXColor odd = ListFade(list.ListGetItemsBackgroundColorOdd(), o);
    const GFXColor even = ListFade(list.ListGetItemsBackgroundColorEven(), o);
    const GFXColor selected = ListFade(list.ListGetItemsBackgroundColorSelected(), o);
    const GFXColor foreground = ListFade(list.GetForegroundColor(), o);
    const GFXColor selectedForeground = ListFade(list.ListGetItemsForegroundColorSelected(), o);
    const GFXColor arrows = ListFade(list.ListGetScrollBarArrowColor(), o);
    const GFXColor thumb = ListFade(list.ListGetScrollBarForegroundColor(), o);
    const GFXColor bar = ListFade(list.ListGetScrollBarBackgroundColor(), o);
    const GFXColor icon =
        o < 1.0f ? GFXColor((kListIconColor.iRGBA & 0xFFFFFF00u) | u32(255.0f * o)) : kListIconColor;
    GFXFont* font = list.GetFont() ? list.GetFont() : (list.GetTree() ? list.GetTree()->GetDefaultFont() : nullptr);

    // Scroll bar background and its caps, as large as the arrows.
    const float bw = list.ListGetVScrollBarWidth(), ah = list.ListGetVScrollBarArrowsHeight();
    GFXTexture* top = list.ListGetScrollBarImage(HUDElement::kListImageBackgroundTop);
    GFXTexture* middle = list.ListGetScrollBarImage(HUDElement::kListImageBackgroundMiddle);
    GFXTexture* bottom = list.ListGetScrollBarImage(HUDElement::kListImageBackgroundBottom);
    const float x0 = 1.0f - bw;
    // From each end come the arrow, then the cap if it has an image, then the middle. With ah 0.05
    // and both caps the middle runs from 0.1 to 0.9; without caps it runs from 0.05 to 0.95 and
    // fills their place.
    const float middleLow = bottom ? 2.0f * ah : ah, middleHigh = top ? 1.0f - 2.0f * ah : 1.0f - ah;
    paint.LocalRectangle(Vector2(x0, middleLow), Vector2(1.0f, middleHigh), bar, middle);
    if (top) paint.LocalRectangle(Vector2(x0, 1.0f - 2.0f * ah), Vector2(1.0f, 1.0f - ah), bar, top);
    if (bottom) paint.LocalRectangle(Vector2(x0, ah), Vector2(1.0f, 2.0f * ah), bar, bottom);

    // Arrows.
    paint.LocalRectangle(list.ListGetVScrollBarTopArrowMin(), list.ListGetVScrollBarTopArrowMax(), arrows,
                         list.ListGetScrollBarImage(HUDElement::kListImageArrowTop));
    paint.LocalRectangle(list.ListGetVScrollBarBottomArrowMin(), list.ListGetVScrollBarBottomArrowMax(), arrows,
                         list.ListGetScrollBarImage(HUDElement::kListImageArrowBottom));

    // Thumb, its caps at most half its height and as high as an arrow.
    const Vector2 t0 = paint.ToHUD(list.ListGetVScrollBarForegroundMin());
    const Vector2 t1 = paint.ToHUD(list.ListGetVScrollBarForegroundMax());
    const float arrowHeight = ah * h;
    GFXTexture* thumbTop = list.ListGetScrollBarImage(HUDElement::kListImageForegroundTop);
    GFXTexture* thumbMiddle = list.ListGetScrollBarImage(HUDElement::kListImageForegroundMiddle);
    GFXTexture* thumbBottom = list.ListGetScrollBarImage(HUDElement::kListImageForegroundBottom);
    const float halfThumb = 0.5f * (t1.y - t0.y);
    // Half the thumb is the limit so that two caps never overlap: a thumb 0.06 high with arrows
    // 0.05 high gets caps of 0.03.
    const float cap = halfThumb < arrowHeight ? halfThumb : arrowHeight;
    const float topCap = thumbTop ? cap : 0.0f, bottomCap = thumbBottom ? cap : 0.0f;
    // When the caps take up the whole thumb there is no middle left to draw.
    if (t1.y - t0.y - topCap - bottomCap > kEpsilon)
        paint.Rectangle(Vector2(t0.x, t0.y + bottomCap), Vector2(t1.x, t1.y - topCap), thumb, thumbMiddle);
    if (thumbTop) paint.Rectangle(Vector2(t0.x, t1.y - topCap), t1, thumb, thumbTop);
    if (thumbBottom) paint.Rectangle(t0, Vector2(t1.x, t0.y + bottomCap), thumb, thumbBottom);

    // Rows.
    if (first < 0 || list.ListGetItemCount() == 0 || first > last) return;
    const float itemsLeft = paint.ToHUD(list.ListGetItemsMin()).x;
    const float itemsRight = paint.ToHUD(list.ListGetItemsMax()).x;
    const float rowWidth = itemsRight - itemsLeft;
    // Rows are stacked downwards from the list's top edge, its centre plus half its height.
    const float listTop = paint.ToHUD(Vector2(0.0f, 1.0f)).y;
    const bool utf8 = list.GetTextEncoding() != HUDElement::kEncodingASCII;
    const bool rightToLeft = list.GetTextDirection() != HUDElement::kDirectionLeftToRight;
    const bool fixedCase = list.GetTextCase() == HUDElement::kCaseFixed;
    const bool antialiased = (list.GetFlags() & HUDElement::kFlagTextAntialiasing) != 0;
    // i counts rows on the screen and k the items of the list, so only the visible items are
    // visited.
    for (s32 i = 0; first + i <= last; ++i) {
        const u32 k = u32(first + i);
        const HUDElement::ListItem* item = list.ListGetItemAt(k);
        if (!item) break;
        // The first row is raised by its hidden part so that the rest of it begins at the list's
        // top. With listTop 0.5, rows 0.1 high and 0.25 hidden, the row spans 0.525 to 0.425 and
        // the cut of 0.25 removes the 0.025 above the edge.
        const float rowTop = listTop - float(i) * rowHeight + firstHidden * rowHeight;
        const float rowBottom = rowTop - rowHeight;
        // Only the first and last visible rows are cut. When one row is both, both cuts apply to
        // it.
        const float topFraction = i == 0 ? firstHidden : 0.0f;
        const float bottomFraction = s32(k) == last ? lastHidden : 0.0f;
        if (topFraction >= 1.0f || bottomFraction >= 1.0f) continue;
        const bool isSelected = (item->iFlags & HUDElement::kListItemFlagSelected) != 0;
        // The stripe follows the item's index, not its place on the screen, so an item keeps its
        // colour while the list scrolls.
        paint.Rectangle(Vector2(itemsLeft, rowBottom), Vector2(itemsRight, rowTop),
                        isSelected ? selected : ((k & 1u) ? odd : even),
                        isSelected ? list.ListGetItemsBackgroundImageSelected() : list.ListGetItemsBackgroundImage(),
                        topFraction, bottomFraction);
        const GFXColor textColor = isSelected ? selectedForeground : foreground;
        float cellLeft = itemsLeft;
        // Column widths are fractions of the row's width, and each cell begins where the one
        // before it ended.
        for (u32 j = 0; j < list.ListGetColumnCount(); ++j) {
            const HUDElement::ListColumn& column = *list.ListGetColumnAt(j);
            const float cellRight = cellLeft + column.fWidth * rowWidth;
            const float cellWidth = cellRight - cellLeft;
            // An item may hold fewer entries than there are columns; the missing ones count as
            // null and leave the cell with the row's background.
            HUDElement* child = j < item->aChildren.GetCount() ? item->aChildren[j] : nullptr;
            GFXTexture* cellIcon = j < item->aIcons.GetCount() ? item->aIcons[j] : nullptr;
            const String* text = j < item->aTexts.GetCount() ? &item->aTexts[j] : nullptr;
            // A cell shows one thing: the component first, then the icon, then the text. A hidden
            // component still takes its cell, so no icon or text appears in its place.
            if (child) {
                if (child->IsVisible() && child->GetOpacity() != 0) {
                    const Vector4 cell(cellLeft, rowBottom, cellRight, rowTop);
                    // The parent box is the whole cell, even in a partly scrolled row, so the
                    // component keeps its size and is cut by the row's fractions instead of being
                    // squeezed.
                    DrawTreeElement(child, Vector2((cellLeft + cellRight) * 0.5f, (rowBottom + rowTop) * 0.5f),
                                    Vector2(cellWidth * 0.5f, rowHeight * 0.5f), o, &cell, 0.0f, 0.0f, topFraction,
                                    bottomFraction);
                }
            } else if (cellIcon) {
                // Square in pixels, as the row's height sets the width. The icon is centred unless
                // the column aligns it left or right.
                const float iconWidth = rowHeight * fInverseAspectRatio;
                float left = cellLeft + (cellWidth - iconWidth) * 0.5f;
                if (column.iTextHorizontalAlignment == HUDElement::kAlignRight) left = cellRight - iconWidth;
                if (column.iTextHorizontalAlignment == HUDElement::kAlignLeft) left = cellLeft;
                paint.Rectangle(Vector2(left, rowBottom), Vector2(left + iconWidth, rowTop), icon, cellIcon,
                                topFraction, bottomFraction);
            } else if (text && !text->IsEmpty()) {
                // The margins are fractions of the cell, so they grow with the column: 0.05 in a
                // cell 0.4 wide leaves 0.02.
                GFXDraw2DText::Draw(*device, Vector2(cellLeft + list.ListGetTextLeftMargin() * cellWidth, rowBottom),
                                    Vector2(cellRight - list.ListGetTextRightMargin() * cellWidth, rowTop),
                                    list.GetRotation(), text->GetText(), utf8, rightToLeft, font, textColor,
                                    list.GetBlendMode(), list.GetTextHeight(), column.iTextHorizontalAlignment,
                                    column.iTextVerticalAlignment, fixedCase, list.GetTextLetterSpacing(),
                                    list.GetTextLineSpacing(), kListNoCursor, GFXColor(0xFFFFFFFFu), 0, 0xFFFF, kListNoCursor,
                                    kListNoCursor, 0.0f, 0.0f, topFraction, bottomFraction, antialiased, false,
                                    nullptr);
            }
            // Moved on for every kind of cell, empty ones included, so that later columns stay in
            // place.
            cellLeft = cellRight;
        }
    }
}

}  // namespace EngineCore
}  // namespace Velmora
