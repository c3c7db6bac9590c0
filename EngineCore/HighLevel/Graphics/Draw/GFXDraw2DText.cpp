// 2D text: the set-up, the line layout (breaking, the line cap, vertical centring, alignment and
// justification), the glyph quads of each page, and the cursor bar.
#include "EngineCore/HighLevel/Graphics/Draw/GFXDraw2DText.h"

#include <cmath>
#include <cstring>

#include "EngineCore/HighLevel/Graphics/Fonts/GFXFont.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

namespace Velmora {
namespace EngineCore {

namespace {

// Draws a string as textured glyph quads inside a box, with an optional cursor bar. Draw converts
// the text to glyph entries, has the font break them to the box's width, and turns each run
// between breaks into a Line with its own position, scale and clip limits. WritePage then walks
// those lines once per glyph page, and LocateCursor walks them again with the same Advance, so the
// bar and the glyphs agree. The layout only points at the glyph entries, which live in the
// device's shared work array, so it must not outlast this one call.
typedef GFXVertexBuffer VB;
typedef GFXDraw2DText Text;

const float kTiny = 0.000001f;
// Added in local units, so the margin does not shrink or grow with the text height.
const float kRTLGrowth = 0.01f;

// One line of the layout, in local units (x from the box's left, y from its bottom).
struct Line {
    u32 iStart;
    u32 iLength;
    float fBottom;
    // This and fBottomClip are measured in line heights above fBottom: a top of 1 leaves the line
    // whole, 0.5 cuts away its upper half.
    float fTop;
    float fBottomClip;
    // Turns pen positions, which are in line heights, into local x units. Justified lines get
    // their own value.
    float fScale;
    float fOffset;
    float fWidth;
};

struct Layout {
    GFXFont* pFont;
    const u16* pGlyphs;
    Array<Line> aLines;
    u16 iCarriageReturn;
    float fGlyphScale;
    float fLineHeight;
    float fLetterSpacing;
    bool bFixed;
    bool bRightToLeft;
    // Cells along each side of a glyph texture: 16 gives 256 cells, 4 gives 16.
    u32 iCells;
};

// The pen advance of a glyph, in line heights.
float Advance(const Layout& layout, u16 glyph) {
    const float s = layout.fGlyphScale;
    // Fixed width replaces only the glyph's own width; its x offset and the letter spacing still
    // count. With a scale of 0.8, an offset of 0.05 and a spacing of 0.1, the pen moves 0.8 + 0.04
    // + 0.1 = 0.94.
    const float width = layout.bFixed ? s : layout.pFont->GetGlyphWidth(glyph) * s;
    return width + layout.pFont->GetGlyphXOffset(glyph) * s + layout.fLetterSpacing;
}

// The cursor entry of a line: right-to-left lines place the cursor mirrored.
u32 LineCursor(const Layout& layout, const Line& line, u32 cursor) {
    if (!layout.bRightToLeft) return cursor;
    if (cursor < line.iStart || cursor > line.iStart + line.iLength) return 0xFFFFFFFFu;
    // Mirrors the position within the line: with start 10 and length 4, cursor 11 becomes 20 + 4 -
    // 11 = 13, and the two ends, 10 and 14, change places.
    return 2 * line.iStart + line.iLength - cursor;
}

// Where the cursor stands, as the two ends of its bar in local units; false when no glyph
// position of the lines matches it.
bool LocateCursor(const Layout& layout, u32 cursor, Vector2& bottom, Vector2& top) {
    bool found = false;
    for (const Line& line : layout.aLines) {
        const u32 entry = LineCursor(layout, line, cursor);
        float pen = 0.0f;
        const auto place = [&](float at) {
            bottom = Vector2(line.fScale * at + line.fOffset, line.fBottom);
            top = Vector2(bottom.x, line.fBottom + layout.fLineHeight);
            found = true;
        };
        if (line.iLength == 0 || line.fWidth <= 0.0f) {
            // An empty line: the cursor stands where its alignment starts it.
            if (entry == line.iStart) place(0.0f);
            continue;
        }
        for (u32 e = line.iStart; e < line.iStart + line.iLength; ++e) {
            const u16 glyph = layout.pGlyphs[e];
            // Carriage returns take no width here and get no quad in WritePage; both must skip
            // them for the pens to stay equal.
            if (glyph == layout.iCarriageReturn) continue;
            if (entry == e) place(pen);
            pen += Advance(layout, glyph);
            // The right edge is needed for the position after the last glyph, where no further
            // glyph starts.
            if (entry == e + 1) place(pen);
        }
    }
    return found;
}

// Writes the quads of the glyphs of one page (all glyphs of a static font: page 0); glyphs of
// other pages or outside the display range get quads with every corner at 0. Returns the count
// of vertices written.
u32 WritePage(const Layout& layout, u32 page, bool dynamic, u32 perGlyph, u32 rangeStart, u32 rangeEnd, VB& buffer) {
    const float s = layout.fGlyphScale, h = layout.fLineHeight;
    const float cells = float(layout.iCells);
    u32 written = 0;
    // Counts glyphs of every page, not just this one, so the display range means the same glyphs
    // in each pass.
    u32 number = 0;
    const auto put = [&](float x, float y, float u, float v) {
        float* position = buffer.GetLockedComponent<float>(VB::kPosition, written);
        float* uv = buffer.GetLockedComponent<float>(VB::kTexCoord0, written);
        position[0] = x;
        position[1] = y;
        position[2] = 0.0f;
        uv[0] = u;
        uv[1] = v;
        ++written;
    };
    for (const Line& line : layout.aLines) {
        if (line.fWidth <= 0.0f) continue;
        float pen = 0.0f;
        for (u32 e = line.iStart; e < line.iStart + line.iLength; ++e) {
            const u16 glyph = layout.pGlyphs[e];
            if (glyph == layout.iCarriageReturn) continue;
            // A dynamic font's glyph has its page in the high byte and its cell in the low byte:
            // 0x0341 is cell 65 of page 3.
            const bool onPage = !dynamic || u32(glyph >> 8) == page;
            float corners[4][4] = {};
            if (onPage && number >= rangeStart && number < rangeEnd) {
                GFXFont& font = *layout.pFont;
                const float wg = font.GetGlyphWidth(glyph), hg = font.GetGlyphHeight(glyph);
                const float xo = font.GetGlyphXOffset(glyph), yo = font.GetGlyphYOffset(glyph);
                // vt and vb are the parts of the glyph left by the two clips, measured from its
                // own bottom. With fTop 0.5, an offset of 0.1 and a height of 0.8, vt is 0.4 and
                // the upper half goes. The texture coordinates below use the same values, so the
                // image is cut, not squeezed.
                const float vt = line.fTop - yo < hg ? line.fTop - yo : hg;
                const float vb = line.fBottomClip - yo > 0.0f ? line.fBottomClip - yo : 0.0f;
                // When the clips leave nothing, the bottom is pulled down to the top, giving a
                // quad of no height instead of one turned upside down.
                const float low = vt < vb ? vt : vb;
                const u32 cell = glyph & 0xFF;
                const float uLeft = float(cell % layout.iCells) / cells;
                const float uRight = uLeft + wg / cells;
                // Rows count from the top of the texture while v grows upwards: cell 65 of 16 x 16
                // is column 1, row 4, so its lower edge is at 1 - 5/16 = 0.6875.
                const float vCell = 1.0f - float(cell / layout.iCells + 1) / cells;
                float left = (pen + xo * s) * line.fScale + line.fOffset;
                float right = (pen + (wg + xo) * s) * line.fScale + line.fOffset;
                // A scaled glyph is centred in its line: a scale of 0.8 leaves a tenth of the line
                // height below and above.
                float bottom = ((low + yo) * s + (1.0f - s) / 2.0f) * h + line.fBottom;
                float top = ((vt + yo) * s + (1.0f - s) / 2.0f) * h + line.fBottom;
                const float vBottom = vCell + (low > 0.0f ? low : 0.0f) / cells;
                const float vTop = vCell + (vt < 1.0f ? vt : 1.0f) / cells;
                if (layout.bRightToLeft) {
                    // Only the positions grow; the texture coordinates stay, so the image is
                    // stretched slightly over the larger quad.
                    left -= kRTLGrowth;
                    bottom -= kRTLGrowth;
                    right += kRTLGrowth;
                    top += kRTLGrowth;
                }
                const float quad[4][4] = {{left, bottom, uLeft, vBottom},
                                          {left, top, uLeft, vTop},
                                          {right, top, uRight, vTop},
                                          {right, bottom, uRight, vBottom}};
                std::memcpy(corners, quad, sizeof(quad));
            }
            for (u32 k = 0; k < 4; ++k) put(corners[k][0], corners[k][1], corners[k][2], corners[k][3]);
            // Without quad primitives, the six vertices 0, 1, 2, 3, 0, 2 form the triangles 0-1-2
            // and 3-0-2.
            if (perGlyph == 6) {
                put(corners[0][0], corners[0][1], corners[0][2], corners[0][3]);
                put(corners[2][0], corners[2][1], corners[2][2], corners[2][3]);
            }
            // The pen also moves past glyphs of other pages, which keeps this page's glyphs in
            // their places.
            pen += Advance(layout, glyph);
            ++number;
        }
    }
    return written;
}

void DrawCursor(GFXDevice& device, const Vector2& bottom, const Vector2& top, GFXColor color) {
    device.Draw2DRectangle(bottom, top, 0.0f, false, color, GFXDevice::kBlend2DDefault, nullptr, 0.0f, 0.0f, 0.0f, 0.0f,
                           0.0f, 0.0f, 1.0f, 1.0f, 1, 1, 4);
}

}  // namespace

// Returns true when there is simply nothing to draw, and false when the font, the buffers or the
// programs cannot be had. The box corners are in screen units, while everything in the layout is
// relative to p0 and reaches the screen through the world matrix.
bool GFXDraw2DText::Draw(GFXDevice& device, const Vector2& p0, const Vector2& p1, float rotation, const char* text,
                         bool utf8, bool rightToLeft, GFXFont* font, GFXColor color, u8 blendMode, float textHeight,
                         u8 horizontalAlign, u8 verticalAlign, bool fixedWidth, float letterSpacing, float lineSpacing,
                         u16 cursor, GFXColor cursorColor, u16 rangeStart, u16 rangeEnd, u16, u16, float, float,
                         float topClip, float bottomClip, bool antialiasing, bool, GFXVertexBuffer*) {
    if (!text) return true;
    if (!font) device.GetDefaultFont(&font);
    if (!font) return false;
    const bool dynamic = font->GetFontType() == GFXFont::kFontTypeDynamic;
    if (!dynamic && !font->StaticFontGetTexture()) return false;
    device.Setup2DColor(color);

    const float boxWidth = p1.x - p0.x, boxHeight = p1.y - p0.y;
    const float h = boxHeight * textHeight;
    const float aspect = device.fViewportAspect;
    float firstBottom = boxHeight - h;
    // The fallback bar, already in screen units: one line high, centred vertically at the box's
    // left edge. It is used whenever no glyph position can be found for the cursor.
    Vector2 cursorBottom(p0.x, p0.y + (boxHeight - h) / 2.0f);
    Vector2 cursorTop(p0.x, p1.y - (boxHeight - h) / 2.0f);

    const u32 length = u32(std::strlen(text));
    const u32 perGlyph = device.oCaps.bQuadPrimitives ? 4 : 6;
    const GFXVertexBuffer* before = device.oInternal.p2DRenderingBuffer;
    const u32 capacity = before ? before->GetVertexCount() : 0;
    if (!device.Check2DRenderingBuffer(length * perGlyph * 2)) return false;
    // The check may swap or enlarge the buffer. Comparing both the pointer and the vertex count
    // catches either case, and only then are the streams set up again.
    if (device.oInternal.p2DRenderingBuffer != before ||
        device.oInternal.p2DRenderingBuffer->GetVertexCount() != capacity)
        device.SetupVPU_Streams();

    const bool hasCursor = cursor != kNoCursor;
    // An empty text has no glyph to measure, so the bar is placed from the alignment alone.
    if (length == 0) {
        const float x = horizontalAlign == kAlignRight    ? p1.x
                        : horizontalAlign == kAlignCenter ? (p0.x + p1.x) / 2.0f
                                                          : p0.x;
        cursorBottom.x = cursorTop.x = x;
        if (hasCursor) DrawCursor(device, cursorBottom, cursorTop, cursorColor);
        return true;
    }
    if (boxWidth <= kTiny || boxHeight <= kTiny) {
        if (hasCursor) DrawCursor(device, cursorBottom, cursorTop, cursorColor);
        return true;
    }

    Matrix44 world = GFXDevice::Compute2DWorldMatrix(p0, p1, rotation, aspect);
    // The translation becomes the point to which the matrix takes p0, so local (0, 0) lands on the
    // box's corner and the layout need not add p0 to its x and y.
    world.SetColumn3(3, world.TransformVector34(Vector3(p0.x, p0.y, 0.0f)));
    device.oInput.mModel = world;
    device.SetupRS_Matrices();

    GFXDeviceContext* context = GFXDeviceContext::GetCurrent();
    const GFXTexture* staticTexture = font->StaticFontGetTexture();
    const bool mipmaps = !dynamic && staticTexture && staticTexture->GetLevelCount() > 1 && antialiasing &&
                         !device.Is2DTextMipmappingOff();
    device.Setup2DBlending(blendMode, false);
    device.Setup2DModulateStage(blendMode);
    const bool alphaText = dynamic && font->GetBytesPerTexel() == 1;
    if (!device.Setup2DPrograms(GFXDevice::Get2DFragmentProgram(blendMode, false, alphaText))) return false;

    Array<u16, 0>& work = device.a2DGlyphWork;
    // The glyph list may need more entries than the text has bytes. The pointer is taken only
    // after this, as growing the array can move its items.
    if (work.GetCount() < 2 * length + 1 && work.AddEmpty(2 * length + 1 - work.GetCount(), true) == kInvalidIndex)
        return false;
    u16* glyphs = work.GetItems();
    if (dynamic) font->DynamicFontGenerateGlyphs(text, length, utf8);
    u32 count = 0;
    // From the conversion on, this is used as an index into the glyph entries, no longer into the
    // text; hasCursor still goes by the caller's value.
    u16 glyphCursor = cursor;
    font->ConvertTextToGlyphList(glyphs, count, text, length, glyphCursor, utf8);
    if (count == 0) {
        if (hasCursor) DrawCursor(device, cursorBottom, cursorTop, cursorColor);
        return true;
    }
    bool clipped = false;
    const u32 breaks =
        font->ComputeGlyphListBreaks(glyphs, count, fixedWidth, letterSpacing, lineSpacing, textHeight,
                                     boxWidth / boxHeight / aspect, true, clipped, glyphCursor, nullptr, nullptr);

    Layout layout;
    layout.pFont = font;
    layout.pGlyphs = glyphs;
    layout.iCarriageReturn = font->GetGlyphIndexFromCharCode(13);
    layout.fGlyphScale = font->GetGlyphScale();
    layout.fLineHeight = h;
    layout.fLetterSpacing = letterSpacing;
    layout.bFixed = fixedWidth;
    layout.bRightToLeft = rightToLeft;
    layout.iCells = font->GetFontType() == GFXFont::kFontTypeStaticDigits ? 4 : 16;
    const u16 newline = font->GetGlyphIndexFromCharCode(10);
    const bool digits = font->GetFontType() == GFXFont::kFontTypeStaticDigits;

    // Lines considered: those that fit twice the viewport height, and two more.
    const u32 lines = breaks + 1;
    const float lineGap = h * lineSpacing;
    float total = float(lines) * h + float(breaks) * lineGap;
    u32 considered = lines;
    // With h 0.25, no line spacing and 12 lines, the total is 3. The loop lowers fit from 11 to 8,
    // whose height is exactly 2, and 10 lines are considered. The total then covers only the 8
    // that fit, and centring works with that.
    if (total > 2.0f && lines > 1) {
        u32 fit = breaks;
        while (fit > 1 && float(fit - 1) * lineGap + float(fit) * h > 2.0f) --fit;
        if (fit + 1 < breaks) {
            considered = fit + 2;
            total = float(fit - 1) * lineGap + float(fit) * h;
        }
    }
    // Moves the block down by half the free height, or up when it is taller than the box. With a
    // box of 1 and two lines of 0.25, the first bottom goes from 0.75 to 0.5, leaving 0.25 free on
    // both sides.
    if (verticalAlign == kAlignCenter) firstBottom += (boxHeight - total) * -0.5f;

    const float advance = (lineSpacing + 1.0f) * h;
    u32 entry = 0;
    // Equality with count is allowed on purpose: a text ending in a newline gets one last empty
    // line, on which the cursor can stand.
    for (u32 number = 0; number < considered && entry <= count; ++number) {
        Line line = {};
        line.iStart = entry;
        while (entry < count && glyphs[entry] != GFXFont::kGlyphBreak && glyphs[entry] != newline &&
               (digits || glyphs[entry] != 0))
            ++entry;
        line.iLength = entry - line.iStart;
        // Tells a newline in the text from a break put in by wrapping; justification treats the
        // two differently.
        const bool endsParagraph = entry < count && glyphs[entry] == newline;
        ++entry;
        line.fBottom = firstBottom - float(number) * advance;
        // A line that starts above the top of the viewport is left out and does not use up the
        // cap, while number still advances, so the lines below keep their positions.
        if (p0.y + line.fBottom > 1.0f) {
            ++considered;
            continue;
        }
        if (line.iLength > 0) {
            // The width is measured last, after the cursive and right-to-left steps, so that it
            // belongs to the glyphs as they will be drawn.
            font->ConvertGlyphListToCursive(glyphs, line.iStart, line.iLength);
            if (rightToLeft) font->ConvertGlyphListToRTL(glyphs, line.iStart, line.iLength);
            line.fWidth = font->ComputeGlyphListWidth(glyphs, fixedWidth, letterSpacing, line.iStart, line.iLength);
        }
        // With a box height of 1, a top clip of 0.25, a line bottom of 0.5 and h 0.5, this is
        // (0.75 - 0.5) / 0.5 = 0.5: the upper half of the line is cut.
        line.fTop = topClip > kTiny ? (boxHeight * (1.0f - topClip) - line.fBottom) / h : 1.0f;
        line.fBottomClip = (boxHeight * bottomClip - line.fBottom) / h;
        line.fScale = aspect * h;
        const float width = line.fWidth * line.fScale;
        // Last means either that the cap is reached or that the entries have run out.
        const bool lastLine = number + 1 >= considered || entry > count;
        switch (horizontalAlign) {
            case kAlignRight:
                line.fOffset = boxWidth - width;
                break;
            case kAlignCenter:
                line.fOffset = (boxWidth - width) / 2.0f;
                break;
            case kAlignJustify:
                // Lines that end a paragraph keep their natural width unless the font reported
                // clipping. The stretch goes into fScale, so it widens the glyphs as well as the
                // gaps, and the cursor follows it.
                if (line.fWidth > 0.0f && (clipped || (!lastLine && !endsParagraph)))
                    line.fScale = boxWidth / line.fWidth;
                break;
            default:
                break;
        }
        layout.aLines.Add(line);
    }

    // One lock and one draw per page.
    u8 pages[256];
    // The page is one byte of the glyph, so there are at most 256 different ones.
    u32 pageCount = 0;
    if (dynamic) {
        for (const Line& line : layout.aLines)
            font->DynamicFontComputeGlyphListPages(glyphs + line.iStart, line.iLength, pages, pageCount);
    } else {
        pages[pageCount++] = 0;
    }
    u32 entries = 0;
    // An upper bound for the lock: it includes carriage returns, for which WritePage writes
    // nothing. The draw therefore uses the returned count.
    for (const Line& line : layout.aLines) entries += line.iLength;
    const u32 end = rangeEnd == kWholeRange ? 0xFFFFFFFFu : rangeEnd;
    for (u32 p = 0; p < pageCount && entries > 0; ++p) {
        GFXTexture* texture = dynamic ? font->DynamicFontGetPageTexture(pages[p]) : font->StaticFontGetTexture();
        // A page without a texture, or a failed lock below, costs only that page's glyphs; the
        // other pages and the cursor are still drawn.
        if (!texture) continue;
        device.Setup2DTexture(texture, 1, 1, 4);
        if (context && mipmaps)
            context->SetUnitState(0, GFXDeviceContext::TextureUnit::kBitMinFilter,
                                  &GFXDeviceContext::TextureUnit::eMinFilter,
                                  u32(GFXDeviceContext::kMinLinearMipmapLinear));
        VB* buffer = device.Lock2DVertices(entries * perGlyph, false);
        if (!buffer) continue;
        const u32 written = WritePage(layout, pages[p], dynamic, perGlyph, rangeStart, end, *buffer);
        device.Draw2DVertices(written,
                              perGlyph == 4 ? GFXDevice::kPrimitiveQuadList : GFXDevice::kPrimitiveTriangleList);
    }

    if (!hasCursor) return true;
    Vector2 bottom, top;
    // The ends found are local, so they go through the same matrix as the glyphs and the bar turns
    // with a rotated box. A cursor on a line that was left out keeps the fallback bar.
    if (glyphCursor != kNoCursor && LocateCursor(layout, glyphCursor, bottom, top)) {
        const Vector3 b = world.TransformVector34(Vector3(bottom.x, bottom.y, 0.0f));
        const Vector3 t = world.TransformVector34(Vector3(top.x, top.y, 0.0f));
        cursorBottom = Vector2(b.x, b.y);
        cursorTop = Vector2(t.x, t.y);
    }
    // Drawn after the glyph pages, so the bar lies over the text.
    DrawCursor(device, cursorBottom, cursorTop, cursorColor);
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
