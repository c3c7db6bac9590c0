// The font resource: a static font drawn from one texture of 16 x 16 glyph cells (with a code page
// that maps characters to cells), a static digits font of 4 x 4 cells, or a dynamic font that keeps
// the bytes of a font file and rasterises each character with FreeType, the first time a text needs
// it, into page textures of 16 x 16 cells. The font file, the glyph metrics and the process-wide
// FreeType library are here too.
#pragma once

#include "EngineCore/Kernel/Resource.h"
#include "EngineCore/LowLevel/Core/Containers/IntegerHashTable.h"
#include "EngineCore/LowLevel/Core/Math/Vector.h"
#include "EngineCore/LowLevel/Core/Memory/Buffer.h"

struct FT_FaceRec_;
struct FT_LibraryRec_;

namespace Velmora {
namespace EngineCore {

class File;
class GFXTexture;

class GFXFont : public Resource {
public:
    enum FontType : u8 { kFontTypeNone = 0, kFontTypeStatic = 1, kFontTypeStaticDigits = 2, kFontTypeDynamic = 3 };
    enum CodePage : u8 {
        kCodePageANSI = 0,
        kCodePageISO8859_2 = 2,
        kCodePageISO8859_5 = 5,
        kCodePageISO8859_6 = 6,
        kCodePageISO8859_7 = 7,
        kCodePageISO8859_9 = 9,
        kCodePageISO8859_15 = 15,
        kCodePageNone = 255
    };
    enum Flags : u32 { kFlagUseSystemFont = 0x1 };
    static constexpr u8 kVersion = 4;
    // Glyphs 0xFF00 to 0xFF0D stand for the character codes 0 to 13; their page is never made.
    static constexpr u16 kControlGlyphBase = 0xFF00;
    static constexpr u16 kControlPage = 255;
    static constexpr u16 kMaxPreferredTextureSize = 32768;
    // In a glyph list: the end of a line. As a cursor: no cursor.
    static constexpr u16 kGlyphBreak = 0xFFFF;
    static constexpr u16 kNoCursor = 0xFFFF;

    // One page of a dynamic font: its texture and the metrics of its 256 cells, widths and heights
    // in 1/255 of a cell edge, offsets in 1/127.
    struct GlyphPage {
        GFXTexture* pTexture;
        GFXTexture* pShadowTexture;
        u8 aWidths[256];
        u8 aHeights[256];
        s8 aXOffsets[256];
        s8 aYOffsets[256];
    };

    // Allocates a font of the type (set as it is, without SetType's work); false, with an error
    // logged, when out of memory.
    static bool Create(FontType type, GFXFont** out);
    // For the resource factory: an empty font of type 0.
    static bool Create(GFXFont** out) { return Create(kFontTypeNone, out); }

    // A font of type 0; the page texture format is chosen now from the graphics device.
    GFXFont();
    ~GFXFont() override;
    void Release() override { ReleaseObject(this); }

    // The FreeType library is made on the first face opening; Shutdown releases it.
    static bool Init() { return true; }
    static void Shutdown();

    bool Load() override;
    // Reads a font file (after its header); false for a bad header (the font unchanged) or a file
    // that ends inside a field.
    bool LoadFromFile(File& file);
    // Empties the font back to no texture, face or pages, then loads it again.
    bool Reload() override;
    // Writes the font file at the newest version.
    bool Save(const String& path) override;
    // The texture of a static font, and what that texture refers to.
    bool SearchReferencedResources(Type type, ResourceRefList& list, bool modifiedOnly, bool recursive) const override;

    FontType GetFontType() const { return static_cast<FontType>(iFontType); }
    // Leaving the dynamic type drops the pages and the face; entering it loads the system font (when
    // asked) and opens the face; a static type rebuilds the character map.
    void SetType(FontType type);
    CodePage GetCodePage() const { return static_cast<CodePage>(iCodePage); }
    u32 GetFontFlags() const { return iFontFlags; }
    u8 GetBytesPerTexel() const { return iBytesPerTexel; }

    // Static fonts.
    GFXTexture* StaticFontGetTexture() const { return pTexture; }
    void StaticFontSetTexture(GFXTexture* texture);
    void StaticFontSetCodePage(CodePage codePage);
    // The code page's cells as (code point, cell) pairs for a static texture font; the lowest cell
    // keeps a code point that several cells hold.
    void StaticFontReloadCharMap();
    u32 StaticFontGetCharCodeFromGlyphIndex(u8 glyph) const;
    void StaticFontSetGlyphWidth(u8 glyph, float width);
    void StaticFontGenerateShadowTexture() {}

    // Glyph lookup (0: no glyph) and metrics, in fractions of a cell.
    u16 GetGlyphIndexFromCharCode(u32 code) const;
    // The glyph of a character decoded from UTF-8: a static font with a code page finds codes 0x80
    // to 0xFF through the page's map as it finds larger ones, where a byte of 8-bit text (the
    // lookup above) is its cell.
    u16 GetGlyphIndexFromCharacter(u32 code) const;
    float GetGlyphWidth(u16 glyph) const;
    float GetGlyphHeight(u16 glyph) const;
    float GetGlyphXOffset(u16 glyph) const;
    float GetGlyphYOffset(u16 glyph) const;
    float GetGlyphScale() const { return fGlyphScale; }
    void SetGlyphScale(float scale) { fGlyphScale = scale; }

    // Dynamic font settings; each change throws the pages away and opens the face again.
    // Reads a font file's bytes as the font data; false, font unchanged, when it cannot be read.
    bool DynamicFontImportData(const String& path);
    void DynamicFontSetUseSystemFont(bool use);
    void DynamicFontSetSystemFontNames(const String& names);
    const String& DynamicFontGetSystemFontNames() const { return sSystemFontNames; }
    const Buffer& DynamicFontGetData() const { return oFontData; }
    // Rounded to a power of two (0 to 2) and kept to at most 32768.
    void DynamicFontSetPreferredTextureSize(u16 size);
    u16 DynamicFontGetPreferredTextureSize() const { return iPreferredPageSize; }
    u16 DynamicFontGetActualTextureSize() const { return iActualPageSize; }

    // Dynamic font pages and faces.
    // Reads the first system font of the names (then the platform's default one) that loads.
    bool DynamicFontReloadSystemFontData();
    bool DynamicFontFaceOpen();
    bool DynamicFontFaceOpen_FreeType();
    void DynamicFontFaceClose() { DynamicFontFaceClose_FreeType(); }
    void DynamicFontFaceClose_FreeType();
    // Slots of a second rasteriser that this platform does not have.
    bool DynamicFontFaceOpen_CoreGraphics() { return false; }
    void DynamicFontFaceClose_CoreGraphics() {}
    bool DynamicFontGenerateGlyph_CoreGraphics(u32, u16, u16) { return false; }
    bool HasFace() const { return pFace != nullptr; }
    // The preferred size, limited by the device and by the running game's option.
    void DynamicFontComputeActualTextureSize();
    bool DynamicFontPageCreate();
    void DynamicFontPageDestroy(u16 page);
    void DynamicFontPageDestroyAll();
    u32 DynamicFontGetPageCount() const { return aPages.GetCount(); }
    const GlyphPage* DynamicFontGetPage(u16 page) const { return page < aPages.GetCount() ? &aPages[page] : nullptr; }
    u16 DynamicFontGetNextGlyphSlot() const { return iNextGlyphSlot; }
    // Rasterises the character into the next free slot and maps it there.
    bool DynamicFontGenerateGlyph(u32 code);
    bool DynamicFontGenerateGlyph_FreeType(u32 code, u16 page, u16 cell);
    // Generates the glyphs of a text's characters that have none yet (the space first on a new face).
    bool DynamicFontGenerateGlyphs(const char* text, u32 length, bool utf8);
    // Appends to pages the pages of the glyphs not listed yet among its first pageCount entries.
    bool DynamicFontComputeGlyphListPages(const u16* glyphs, u32 count, u8* pages, u32& pageCount) const;
    // The page's texture, with the texels waiting in the cache uploaded first; null past the last page.
    GFXTexture* DynamicFontGetPageTexture(u8 page);
    GFXTexture* DynamicFontGetPageShadowTexture(u8 page);
    void DynamicFontPageUploadTexelCache(u16 page);
    void DynamicFontPageUploadShadowTexelCache(u16 page);
    // The texels of the page being filled, bottom row first.
    const Array<u8>& DynamicFontGetTexelCache() const { return aTexelCache; }
    bool IsTexelCacheDirty() const { return bTexelCacheDirty; }

    // Text to glyphs. A glyph list ends with a 0 entry after its last glyph; kGlyphBreak entries end
    // lines. The cursor is a byte offset into the text that becomes the index of its glyph (limited
    // to the glyph count); kNoCursor is left alone. glyphs holds at least length + 1 entries. False,
    // with an empty list, for a font without glyphs (type 0, or a dynamic font without face).
    bool ConvertTextToGlyphList(u16* glyphs, u32& count, const char* text, u32 length, u16& cursor, bool utf8) const;
    // Joins the Arabic letters of a static font of the Arabic code page into their contextual shapes.
    bool ConvertGlyphListToCursive(u16* glyphs, u32 start, u32 count) const;
    // Reverses a run for right-to-left display, each run of digits keeping its own order.
    bool ConvertGlyphListToRTL(u16* glyphs, u32 start, u32 count) const;
    // The width of a run in text heights (carriage returns not counted).
    float ComputeGlyphListWidth(const u16* glyphs, bool fixed, float letterSpacing, u32 start, u32 count) const;
    // Breaks the list into lines of at most boxWidth (both widths in the same unit as textHeight),
    // writing a kGlyphBreak where each line ends; returns the number of breaks in the resulting list.
    // The list can grow by one entry per line, so it must hold 2 x count + 1 entries. With clip,
    // the lines below the box are cut off: the list then ends with a kGlyphBreak at index count
    // (not counted) and clipped is set. positions and widths, when given, receive each glyph's
    // place and visible width in box coordinates (x from -1 to 1, y the line's bottom from 1 down).
    u32 ComputeGlyphListBreaks(u16* glyphs, u32& count, bool fixed, float letterSpacing, float lineSpacing,
                               float textHeight, float boxWidth, bool clip, bool& clipped, u16& cursor,
                               Vector2* positions, float* widths) const;

    // 1 and powers of two stay; any other value becomes the nearer power of two, the lower on a tie.
    static u32 RoundToPowerOfTwo(u32 value);

private:
    void ReleaseTextures();
    void ResetCharMap() { oCharMap.RemoveAll(false); }
    // The whole font reset of every dynamic setting: pages, face, system font, face again.
    void ReopenDynamicFace();
    // Writes one coverage value into every byte of texel (x, y) of the cache.
    void PutTexel(u32 x, u32 y, u8 coverage);

    u32 iFontFlags;
    IntegerHashTable<u16> oCharMap;
    float fGlyphScale;
    u8 iFontType;
    u8 iCodePage;
    GFXTexture* pTexture;
    GFXTexture* pShadowTexture;
    u8 aGlyphWidths[256];
    u8 iBytesPerTexel;
    u16 iPreferredPageSize;
    u16 iActualPageSize;
    Buffer oFontData;
    FT_FaceRec_* pFace;
    Array<GlyphPage> aPages;
    Array<u8> aTexelCache;
    Array<u8> aShadowTexelCache;
    bool bTexelCacheDirty;
    bool bShadowTexelCacheDirty;
    u16 iNextGlyphSlot;
    String sSystemFontNames;

    static FT_LibraryRec_* pFreeTypeLibrary;
};

}  // namespace EngineCore
}  // namespace Velmora
