// Dynamic fonts through FreeType: the process's library, the face over the font data, and the
// rasterising of one character into a cell of the page being filled, with the cell's metrics.
// Only this file includes FreeType's headers.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H

#include "EngineCore/HighLevel/Graphics/Fonts/GFXFont.h"

namespace Velmora {
namespace EngineCore {

FT_LibraryRec_* GFXFont::pFreeTypeLibrary = nullptr;

namespace {

// Light hinting as the load target.
constexpr FT_Int32 kLoadFlags = FT_LOAD_TARGET_LIGHT;

// Metrics truncated toward zero and kept to their byte's range.
s8 ToSignedByte(float value) {
    // The limits are tested before the cast because a larger value would not survive it. -3.9
    // becomes -3 and 200 becomes 127.
    if (value <= -128.0f) return -128;
    if (value >= 127.0f) return 127;
    return static_cast<s8>(static_cast<int>(value));
}

u8 ToUnsignedRatio(float value) {
    if (value <= 0.0f) return 0;
    if (value >= 255.0f) return 255;
    return static_cast<u8>(static_cast<int>(value));
}

// These are the spaces that may have an empty bitmap; for other characters an empty one counts as
// a failure.
bool IsBlankCharacter(u32 code) { return code == 0x20 || code == 0xA0 || code == 0x3000; }

// Releases the glyph copy on every path.
struct GlyphHolder {
    FT_Glyph pGlyph = nullptr;
    ~GlyphHolder() {
        if (pGlyph) FT_Done_Glyph(pGlyph);
    }
};

}  // namespace

// FT_Done_FreeType also destroys the faces made from the library, so fonts must close theirs first
// or keep a dangling pFace. The null lets a later face opening make a new library.
void GFXFont::Shutdown() {
    if (pFreeTypeLibrary) FT_Done_FreeType(pFreeTypeLibrary);
    pFreeTypeLibrary = nullptr;
}

bool GFXFont::DynamicFontFaceOpen_FreeType() {
    // An open face is kept as it is, so new font data needs a close first. FreeType does not copy
    // the buffer, which must stay unchanged until FT_Done_Face.
    if (pFace) return true;
    if (oFontData.GetSize() == 0) return false;
    if (!pFreeTypeLibrary) {
        FT_Library library = nullptr;
        if (FT_Init_FreeType(&library) != 0) return false;
        pFreeTypeLibrary = library;
    }
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(pFreeTypeLibrary, oFontData.GetData(), static_cast<FT_Long>(oFontData.GetSize()), 0,
                           &face) != 0)
        return false;
    pFace = face;
    return true;
}

void GFXFont::DynamicFontFaceClose_FreeType() {
    if (pFace) FT_Done_Face(pFace);
    pFace = nullptr;
}

void GFXFont::PutTexel(u32 x, u32 y, u8 coverage) {
    // Nothing is checked here; the caller keeps x and y inside the page. With a 1024 page and 2
    // bytes per texel, texel (3, 2) is bytes 4102 and 4103.
    const u32 offset = (y * iActualPageSize + x) * iBytesPerTexel;
    for (u32 i = 0; i < iBytesPerTexel; ++i) aTexelCache[offset + i] = coverage;
}

bool GFXFont::DynamicFontGenerateGlyph_FreeType(u32 code, u16 page, u16 cell) {
    if (!pFace || page >= aPages.GetCount() || cell > 255) return false;
    const u32 size = iActualPageSize;
    const u32 edge = size / 16;
    if (edge == 0 || aTexelCache.GetCount() < static_cast<u64>(iBytesPerTexel) * size * size) return false;
    FT_Face face = pFace;
    // Sizes are in 1/64 point, and at 72 dpi a point is a pixel, so the em square is as large as a
    // cell: 64 pixels on a 1024 page.
    if (FT_Set_Char_Size(face, static_cast<FT_F26Dot6>(edge) * 64, static_cast<FT_F26Dot6>(edge) * 64, 72, 72) != 0)
        return false;
    if (FT_Load_Char(face, code, kLoadFlags) != 0) return false;

    GlyphHolder holder;
    if (FT_Get_Glyph(face->glyph, &holder.pGlyph) != 0) return false;
    FT_BBox box;
    FT_Glyph_Get_CBox(holder.pGlyph, FT_GLYPH_BBOX_PIXELS, &box);
    // The final 1 destroys the source glyph and puts the bitmap glyph in its place, so the holder
    // still has one glyph to release.
    if (FT_Glyph_To_Bitmap(&holder.pGlyph, FT_RENDER_MODE_NORMAL, nullptr, 1) != 0) return false;
    if (holder.pGlyph->format != FT_GLYPH_FORMAT_BITMAP) return false;
    const FT_BitmapGlyph bitmapGlyph = reinterpret_cast<FT_BitmapGlyph>(holder.pGlyph);
    const FT_Bitmap& bitmap = bitmapGlyph->bitmap;

    GlyphPage& target = aPages[page];
    if (bitmap.rows == 0 || bitmap.width == 0 || !bitmap.buffer) {
        if (!IsBlankCharacter(code)) return false;
        // There is no bitmap to measure, so a blank gets about half a cell (127/255). No texel
        // changes, and the cache is not marked dirty.
        target.aWidths[cell] = 127;
        target.aHeights[cell] = 0;
        target.aXOffsets[cell] = 0;
        target.aYOffsets[cell] = 0;
        return true;
    }
    // Coverage bitmaps only: colour and one-bit strikes have no byte per pixel to copy.
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return false;

    const s64 left = bitmapGlyph->left;
    const u32 width = bitmap.width;
    const u32 rows = bitmap.rows;
    const u32 copied = rows < edge ? rows : edge;
    const s64 startColumn = left > 0 ? left : 0;
    const u32 cellX = (cell % 16) * edge;
    // The cache starts with the bottom row, so cell row 0 lies highest. With an edge of 64, cell
    // 44 (column 12, row 2) starts at x 768, y 832.
    const u32 cellY = (15 - cell / 16) * edge;
    // Row r from the top, whichever way the bitmap flows.
    const int pitch = bitmap.pitch;
    const unsigned char* top = pitch < 0 ? bitmap.buffer - static_cast<s64>(pitch) * (rows - 1) : bitmap.buffer;
    s64 lastInked = -1;
    for (u32 r = 0; r < copied; ++r) {
        const unsigned char* source = top + static_cast<s64>(pitch) * r;
        // The last copied row lands on the cell's bottom line; the height above or below the
        // baseline goes into the y offset instead.
        const u32 y = cellY + (copied - 1 - r);
        for (u32 i = 0; i < width; ++i) {
            if (source[i]) lastInked = r;
            // Columns past the cell's right edge are clipped.
            if (startColumn + i >= edge) continue;
            PutTexel(cellX + static_cast<u32>(startColumn + i), y, source[i]);
        }
    }
    const float cellEdge = static_cast<float>(edge);
    const s64 bottomPixels = box.yMin;
    target.aWidths[cell] = ToUnsignedRatio(static_cast<float>(startColumn + width) / cellEdge * 255.0f);
    target.aHeights[cell] = ToUnsignedRatio(static_cast<float>(lastInked + 1) / cellEdge * 255.0f);
    // A positive bearing is already drawn as empty columns and counted in the width. A negative
    // one cannot be drawn in the cell and becomes the offset: -3 of 64 gives -5.
    target.aXOffsets[cell] = ToSignedByte(static_cast<float>(left < 0 ? left : 0) / cellEdge * 127.0f);
    const float fontBottom = static_cast<float>(face->bbox.yMin);
    const float fontHeight = static_cast<float>(face->bbox.yMax) - fontBottom;
    const float baseline =
        (fontHeight > 0.000001f || fontHeight < -0.000001f) ? -fontBottom / fontHeight * 127.0f : 0.0f;
    // Adds the share of the font's box that lies below the baseline. With a box from -500 to 1500
    // that is 31.75; a glyph bottom at -8 of 64 is -15.875, and the sum is stored as 15.
    target.aYOffsets[cell] = ToSignedByte(static_cast<float>(bottomPixels) / cellEdge * 127.0f + baseline);
    bTexelCacheDirty = true;
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
