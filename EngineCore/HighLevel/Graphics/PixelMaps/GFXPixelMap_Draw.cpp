// Pixel map drawing: solid and brush points, lines and rectangles with their fills.
#include "EngineCore/HighLevel/Graphics/PixelMaps/GFXPixelMap.h"
#include "EngineCore/HighLevel/Graphics/PixelMaps/GFXPixelMapChannels.h"

namespace Velmora {
namespace EngineCore {

using namespace GFXPixelMapChannels;

namespace {
// The size must not be 0: size - 1 would turn into 65535. Callers test the canvas size first.
u16 Limit(u16 value, u16 size) { return value < size ? value : static_cast<u16>(size - 1); }
s32 Clamp(s32 value, s32 low, s32 high) { return value < low ? low : (value > high ? high : value); }
s32 Abs(s32 value) { return value < 0 ? -value : value; }

// Walks the line from (x1, y1) to (x2, y2), calling plot at every point.
template <typename Plot>
void WalkLine(s32 x1, s32 y1, s32 x2, s32 y2, Plot plot) {
    // Integer line walk: one step along the longer axis per point, with a step on the other axis
    // when the error calls for it. From (0, 0) to (4, 2) it plots (0, 0), (1, 0), (2, 1), (3, 1)
    // and (4, 2).
    const s32 dx = Abs(x2 - x1), dy = Abs(y2 - y1);
    const s32 sx = x2 >= x1 ? 1 : -1, sy = y2 >= y1 ? 1 : -1;
    // e is the distance of the true line from the plotted point on the shorter axis, in units of 1
    // / (2 x longer length). Above half a pixel the shorter axis steps; exactly half stays.
    s32 e = 0, x = x1, y = y1;
    if (dx < dy) {
        for (;;) {
            plot(x, y);
            // Tested after plotting and before stepping, so both ends are drawn and a line of a
            // single point is plotted once.
            if (y == y2) break;
            y += sy;
            if (e + 2 * dx > dy) {
                e += 2 * dx - 2 * dy;
                x += sx;
            } else {
                e += 2 * dx;
            }
        }
    } else {
        for (;;) {
            plot(x, y);
            if (x == x2) break;
            x += sx;
            if (e + 2 * dy > dx) {
                e += 2 * dy - 2 * dx;
                y += sy;
            } else {
                e += 2 * dy;
            }
        }
    }
}
}  // namespace

void GFXPixelMap::DrawPoint(u16 x, u16 y) {
    if (!IsLocked()) return;
    if (iPenMode == kPenModeSolid)
        DrawPoint_Solid(x, y);
    else if (iPenMode == kPenModeBrush)
        DrawPoint_Brush(x, y);
}

void GFXPixelMap::DrawPoint_Solid(u16 x, u16 y) {
    if (iWidth == 0 || iHeight == 0) return;
    x = Limit(x, iWidth);
    y = Limit(y, iHeight);
    // Stored directly, so the blend mode plays no part here, while solid lines go through
    // WritePixel.
    aPixels[x + static_cast<u32>(y) * iWidth].iRGBA = ToCanvas(cPenColor);
    GrowDirty(x, y, x, y);
}

void GFXPixelMap::DrawPoint_Brush(u16 x, u16 y) {
    if (sPenBrush.IsEmpty()) return;
    if (const Brush* brush = FindBrush(sPenBrush)) DrawPoint_BrushFast(x, y, brush);
}

// Takes signed coordinates because the brush's top-left corner, found by subtracting the origin,
// may lie left of or above the canvas.
void GFXPixelMap::DrawPoint_BrushFast(s32 x, s32 y, const Brush* brush) {
    if (!brush || iWidth == 0 || iHeight == 0) return;
    const s32 tx = x - brush->iOriginX, ty = y - brush->iOriginY;
    const s32 c0 = Clamp(tx, 0, iWidth - 1), r0 = Clamp(ty, 0, iHeight - 1);
    const s32 c1 = tx + brush->iWidth - 1 < iWidth - 1 ? tx + brush->iWidth - 1 : iWidth - 1;
    const s32 r1 = ty + brush->iHeight - 1 < iHeight - 1 ? ty + brush->iHeight - 1 : iHeight - 1;
    // A stamp that ends left of or above the canvas has a negative c1 or r1 and is dropped here.
    if (c1 < c0 || r1 < r0) return;
    // Brush columns and rows cut off at the left and top are skipped in the source as well. With a
    // brush 8 wide, origin 4 and x = 2, tx is -2: canvas columns 0 to 5 receive brush columns 2 to
    // 7.
    const s32 bx = tx < 0 ? -tx : 0, by = ty < 0 ? -ty : 0;
    // A fully white, opaque pen passes the brush's entries on unchanged, without the float
    // arithmetic and its truncation.
    const bool modulate = cPenColor.iRGBA != 0xFFFFFFFFu;
    const u32 pen = ToCanvas(cPenColor);
    for (s32 row = r0; row <= r1; ++row) {
        const u32* source = &brush->aPixels[static_cast<u32>(by + row - r0) * brush->iWidth + bx].iRGBA;
        const u32 first = static_cast<u32>(row) * iWidth;
        for (s32 column = c0; column <= c1; ++column) {
            const u32 entry = source[column - c0];
            WritePixel(first + static_cast<u32>(column), modulate ? Modulate(entry, pen) : entry);
        }
    }
    GrowDirty(static_cast<u32>(c0), static_cast<u32>(r0), static_cast<u32>(c1), static_cast<u32>(r1));
}

void GFXPixelMap::DrawLine(u16 x1, u16 y1, u16 x2, u16 y2) {
    if (!IsLocked()) return;
    if (iPenMode == kPenModeSolid)
        DrawLine_Solid(x1, y1, x2, y2);
    else if (iPenMode == kPenModeBrush)
        DrawLine_Brush(x1, y1, x2, y2);
}

void GFXPixelMap::DrawLine_Solid(u16 x1, u16 y1, u16 x2, u16 y2) {
    if (iWidth == 0 || iHeight == 0) return;
    x1 = Limit(x1, iWidth), x2 = Limit(x2, iWidth);
    y1 = Limit(y1, iHeight), y2 = Limit(y2, iHeight);
    // The box around both ends holds every point of the line, so it is grown once instead of per
    // pixel. The ends may come in either order, hence the sorting.
    GrowDirty(x1 < x2 ? x1 : x2, y1 < y2 ? y1 : y2, x1 < x2 ? x2 : x1, y1 < y2 ? y2 : y1);
    const u32 pen = ToCanvas(cPenColor);
    WalkLine(x1, y1, x2, y2, [&](s32 x, s32 y) { WritePixel(static_cast<u32>(x + y * iWidth), pen); });
}

void GFXPixelMap::DrawLine_Brush(u16 x1, u16 y1, u16 x2, u16 y2) {
    if (iWidth == 0 || iHeight == 0) return;
    x1 = Limit(x1, iWidth), x2 = Limit(x2, iWidth);
    y1 = Limit(y1, iHeight), y2 = Limit(y2, iHeight);
    GrowDirty(x1 < x2 ? x1 : x2, y1 < y2 ? y1 : y2, x1 < x2 ? x2 : x1, y1 < y2 ? y2 : y1);
    if (sPenBrush.IsEmpty()) return;
    // Looked up once for the whole line rather than at every point.
    const Brush* brush = FindBrush(sPenBrush);
    if (!brush) return;
    // Each stamp grows the dirty region itself, since a brush reaches beyond the box of the line.
    // Neighbouring stamps overlap, so a pixel may pass through the blend mode several times.
    WalkLine(x1, y1, x2, y2, [&](s32 x, s32 y) { DrawPoint_BrushFast(x, y, brush); });
}

void GFXPixelMap::DrawRectangle(u16 x1, u16 y1, u16 x2, u16 y2) {
    if (!IsLocked() || iWidth == 0 || iHeight == 0) return;
    // Corners are sorted before they are limited, and both edges are inclusive, so equal corners
    // still cover one pixel.
    const u16 left = Limit(x1 < x2 ? x1 : x2, iWidth), right = Limit(x1 < x2 ? x2 : x1, iWidth);
    const u16 top = Limit(y1 < y2 ? y1 : y2, iHeight), bottom = Limit(y1 < y2 ? y2 : y1, iHeight);
    GrowDirty(left, top, right, bottom);

    if (iFillMode == kFillModeBrush) {
        // An unnamed or unknown brush skips only the fill; the outline below is still drawn.
        const Brush* brush = sFillBrush.IsEmpty() ? nullptr : FindBrush(sFillBrush);
        if (brush) {
            const u32 fill = ToCanvas(cFillColor);
            for (u32 y = top; y <= bottom; ++y) {
                // The tiling is anchored to the canvas, not to the rectangle, so the pattern runs
                // on across neighbouring rectangles. With a brush 8 wide and origin 3, canvas
                // column 10 takes brush column 13 % 8 = 5. The divisions rely on CreateEmptyBrush
                // refusing empty sizes.
                const u32 brushRow = (y + brush->iOriginY) % brush->iHeight * brush->iWidth;
                for (u32 x = left; x <= right; ++x) {
                    const u32 entry = brush->aPixels[brushRow + (x + brush->iOriginX) % brush->iWidth].iRGBA;
                    WritePixel(x + y * iWidth, Modulate(entry, fill));
                }
            }
        }
    } else if (iFillMode == kFillModeSolid) {
        const u32 fill = ToCanvas(cFillColor);
        for (u32 y = top; y <= bottom; ++y) {
            for (u32 x = left; x <= right; ++x) WritePixel(x + y * iWidth, fill);
        }
    }

    // The outline comes after the fill, so it is blended over the filled edge pixels.
    if (iPenMode == kPenModeBrush) {
        DrawLine_Brush(left, top, left, bottom);
        DrawLine_Brush(left, bottom, right, bottom);
        DrawLine_Brush(right, bottom, right, top);
        DrawLine_Brush(right, top, left, top);
    } else if (iPenMode == kPenModeSolid) {
        const u32 pen = ToCanvas(cPenColor);
        for (u32 x = left; x <= right; ++x) WritePixel(x + top * static_cast<u32>(iWidth), pen);
        for (u32 x = left; x <= right; ++x) WritePixel(x + bottom * static_cast<u32>(iWidth), pen);
        // The side columns include the corners, which the two rows above have already written, so
        // corner pixels go through the blend mode more than once.
        for (u32 y = top; y <= bottom; ++y) {
            WritePixel(left + y * iWidth, pen);
            WritePixel(right + y * iWidth, pen);
        }
    }
}

}  // namespace EngineCore
}  // namespace Velmora
