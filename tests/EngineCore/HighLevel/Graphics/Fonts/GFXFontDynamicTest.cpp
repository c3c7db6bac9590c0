// Dynamic fonts rasterised by FreeType from DejaVu Sans and Liberation Sans: glyph slots and pages,
// page sizes, the texels and metrics of glyphs, system fonts, bad font data, and the device's
// default font.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "tests/EngineCore/HighLevel/Graphics/Fonts/GFXFontFixture.h"
#include "tests/support/LogRecorder.h"

namespace Velmora {
namespace EngineCore {
namespace {

class GFXFontDynamic : public GFXFontFixture {
protected:
    // Coverage of texel (x, y) of the page being filled.
    static u8 Texel(const GFXFont& font, u32 x, u32 y) {
        const u32 size = font.DynamicFontGetActualTextureSize();
        return font.DynamicFontGetTexelCache()[(y * size + x) * font.GetBytesPerTexel()];
    }
    // Whether any texel of cell holds ink.
    static bool CellHasInk(const GFXFont& font, u16 cell) {
        const u32 edge = font.DynamicFontGetActualTextureSize() / 16;
        for (u32 y = 0; y < edge; ++y)
            for (u32 x = 0; x < edge; ++x)
                if (Texel(font, (cell % 16) * edge + x, (15 - cell / 16) * edge + y)) return true;
        return false;
    }
};

TEST_F(GFXFontDynamic, SlotsFillPagesInOrder) {
    FontHolder font = NewDynamicFont(kDejaVuSansPath, 256);
    ASSERT_TRUE(font->HasFace());
    // The page format is the one the device asks fonts for.
    const u8 texelBytes = font->GetBytesPerTexel();
    const GFXTexture::Format format = texelBytes == 1   ? GFXTexture::kFormatA8
                                      : texelBytes == 2 ? GFXTexture::kFormatL8A8
                                                        : GFXTexture::kFormatR8G8B8A8;
    const std::string pageSuffix = " (256x256x" + std::to_string(texelBytes) + ")";
    ::Velmora::Test::LogRecorder log;
    // The space comes first on a new face; a character asked twice is made once.
    ASSERT_TRUE(font->DynamicFontGenerateGlyphs("AAB", 3, false));
    EXPECT_EQ(font->GetGlyphIndexFromCharCode(' '), 1);
    EXPECT_EQ(font->GetGlyphIndexFromCharCode('A'), 2);
    EXPECT_EQ(font->GetGlyphIndexFromCharCode('B'), 3);
    EXPECT_EQ(font->DynamicFontGetNextGlyphSlot(), 4);
    EXPECT_TRUE(log.Has("3:Created dynamic font page 0" + pageSuffix));
    ASSERT_EQ(font->DynamicFontGetPageCount(), 1u);
    EXPECT_EQ(font->DynamicFontGetPage(0)->pTexture->GetFormat(), format);
    EXPECT_EQ(font->DynamicFontGetPage(0)->pTexture->GetWidth(), 256);
    // UTF-8 text: each character once, whatever its length.
    ASSERT_TRUE(font->DynamicFontGenerateGlyphs("\xC3\xA9\xE2\x82\xAC\xC3\xA9", 7, true));
    EXPECT_EQ(font->GetGlyphIndexFromCharCode(0xE9), 4);
    EXPECT_EQ(font->GetGlyphIndexFromCharCode(0x20AC), 5);
    // A sequence cut by the length ends the text.
    ASSERT_TRUE(font->DynamicFontGenerateGlyphs("\xE2\x82\xA0", 2, true));
    EXPECT_EQ(font->GetGlyphIndexFromCharCode(0x20A0), 0);

    // 255 glyphs fill page 0; its texels go to the device when it is full.
    std::string text;
    for (u32 c = 0x100; font->DynamicFontGetNextGlyphSlot() < 256; ++c) {
        ASSERT_LT(c, 0x600u);
        std::string one;
        one += static_cast<char>(0xC0 | (c >> 6));
        one += static_cast<char>(0x80 | (c & 0x3F));
        font->DynamicFontGenerateGlyphs(one.c_str(), 2, true);
    }
    EXPECT_EQ(font->DynamicFontGetPageCount(), 1u);
    EXPECT_FALSE(font->IsTexelCacheDirty());
    ASSERT_TRUE(font->DynamicFontGenerateGlyph('Z'));
    EXPECT_EQ(font->GetGlyphIndexFromCharCode('Z'), 256);
    EXPECT_EQ(font->DynamicFontGetPageCount(), 2u);
    EXPECT_TRUE(log.Has("3:Created dynamic font page 1" + pageSuffix));
    // The new page starts from a cleared cache with the new glyph in cell 0 only.
    EXPECT_TRUE(CellHasInk(*font, 0));
    EXPECT_FALSE(CellHasInk(*font, 1));
    EXPECT_TRUE(font->IsTexelCacheDirty());
    EXPECT_NE(font->DynamicFontGetPageTexture(1), nullptr);
    EXPECT_FALSE(font->IsTexelCacheDirty());
    EXPECT_EQ(font->DynamicFontGetPageTexture(2), nullptr);

    const u16 glyphs[] = {1, 2, 0x0101, 0xFF0A, 0x0002};
    u8 pages[8] = {};
    u32 pageCount = 0;
    ASSERT_TRUE(font->DynamicFontComputeGlyphListPages(glyphs, 5, pages, pageCount));
    ASSERT_EQ(pageCount, 2u);
    EXPECT_EQ(pages[0], 0);
    EXPECT_EQ(pages[1], 1);
    FontHolder fixed = NewFont(GFXFont::kFontTypeStatic);
    EXPECT_FALSE(fixed->DynamicFontComputeGlyphListPages(glyphs, 5, pages, pageCount));
    EXPECT_FALSE(fixed->DynamicFontGenerateGlyphs("A", 1, false));
    EXPECT_FALSE(fixed->DynamicFontPageCreate());

    // Any setting change starts again from slot 1.
    font->DynamicFontSetPreferredTextureSize(128);
    EXPECT_EQ(font->DynamicFontGetPageCount(), 0u);
    EXPECT_EQ(font->DynamicFontGetNextGlyphSlot(), 1);
    EXPECT_EQ(font->GetGlyphIndexFromCharCode('A'), 0);
    EXPECT_TRUE(font->HasFace());
}

TEST_F(GFXFontDynamic, PageSizes) {
    const std::pair<u32, u32> rounding[] = {{1, 1},      {2, 2},       {3, 2},       {384, 256},     {600, 512},
                                            {800, 1024}, {1000, 1024}, {1024, 1024}, {49152, 32768}, {49153, 65536}};
    for (const auto& r : rounding) EXPECT_EQ(GFXFont::RoundToPowerOfTwo(r.first), r.second) << r.first;

    FontHolder font = NewDynamicFont(kDejaVuSansPath, 512);
    const std::pair<u16, u16> preferred[] = {{1000, 1024},   {0, 2},         {16, 16},
                                             {49152, 32768}, {65535, 32768}, {300, 256}};
    for (const auto& p : preferred) {
        font->DynamicFontSetPreferredTextureSize(p.first);
        EXPECT_EQ(font->DynamicFontGetPreferredTextureSize(), p.second) << p.first;
    }
    // The device's limit, then the running game's option, rounded.
    font->DynamicFontSetPreferredTextureSize(1024);
    Device().oCaps.iMaxTextureSize = 2048;
    Game* game = Game::Create();
    ASSERT_NE(game, nullptr);
    game->SetOption(Game::kOptionMaxDynamicFontSize, 300, false);
    Kernel::GetInstance()->SetCurrentGame(game);
    ASSERT_TRUE(font->DynamicFontFaceOpen());
    EXPECT_EQ(font->DynamicFontGetActualTextureSize(), 256);
    Kernel::GetInstance()->SetCurrentGame(nullptr);
    game->Release();
    Device().oCaps.iMaxTextureSize = 128;
    ASSERT_TRUE(font->DynamicFontFaceOpen());
    EXPECT_EQ(font->DynamicFontGetActualTextureSize(), 128);
    Device().oCaps.iMaxTextureSize = 4096;

    // A page of 16 texels has cells of one texel; under 16 there is no cell, so no glyph and no page.
    font->DynamicFontSetPreferredTextureSize(16);
    EXPECT_EQ(font->DynamicFontGetActualTextureSize(), 16);
    font->DynamicFontGenerateGlyphs("AgW", 3, false);
    ASSERT_EQ(font->DynamicFontGetPageCount(), 1u);
    EXPECT_EQ(font->DynamicFontGetPage(0)->pTexture->GetWidth(), 16);
    font->DynamicFontSetPreferredTextureSize(8);
    EXPECT_FALSE(font->DynamicFontGenerateGlyph('A'));
    EXPECT_EQ(font->DynamicFontGetPageCount(), 0u);
}

// Metrics stay within what the faces' shapes allow (hinting moves single texels).
TEST_F(GFXFontDynamic, GlyphMetricsOfRealFaces) {
    for (const char* path : {kDejaVuSansPath, kLiberationSansPath}) {
        SCOPED_TRACE(path);
        FontHolder font = NewDynamicFont(path, 512);
        ASSERT_TRUE(font->DynamicFontGenerateGlyphs("Hg.", 3, false));
        const u16 h = font->GetGlyphIndexFromCharCode('H');
        const u16 g = font->GetGlyphIndexFromCharCode('g');
        const u16 dot = font->GetGlyphIndexFromCharCode('.');
        const u16 space = font->GetGlyphIndexFromCharCode(' ');
        EXPECT_GT(font->GetGlyphWidth(h), 0.5f);
        EXPECT_LT(font->GetGlyphWidth(h), 0.9f);
        EXPECT_GT(font->GetGlyphHeight(h), 0.6f);
        EXPECT_LT(font->GetGlyphHeight(h), 0.8f);
        EXPECT_LT(font->GetGlyphWidth(dot), 0.3f);
        EXPECT_LT(font->GetGlyphHeight(dot), 0.2f);
        // The baseline sits above the font's lowest point; a descender reaches below it.
        EXPECT_GT(font->GetGlyphYOffset(h), 0.1f);
        EXPECT_LT(font->GetGlyphYOffset(h), 0.3f);
        EXPECT_LT(font->GetGlyphYOffset(g), font->GetGlyphYOffset(h) - 0.1f);
        EXPECT_LE(font->GetGlyphXOffset(h), 0.0f);
        EXPECT_EQ(font->GetGlyphWidth(space), 127 / 255.0f);
        EXPECT_EQ(font->GetGlyphHeight(space), 0.0f);
        // The ink of 'H' lies in its cell, touching the cell's bottom row (its baseline).
        EXPECT_TRUE(CellHasInk(*font, h));
        EXPECT_FALSE(CellHasInk(*font, space));
        const u32 edge = 32;
        bool bottomInk = false;
        for (u32 x = 0; x < edge; ++x) bottomInk |= Texel(*font, (h % 16) * edge + x, (15 - h / 16) * edge) != 0;
        EXPECT_TRUE(bottomInk);
        // A character the face lacks still draws its missing-glyph box.
        EXPECT_TRUE(font->DynamicFontGenerateGlyph(0x10FFFD));
    }
}

// The four bytes of each glyph, computed here from FreeType's own rendering of the character with
// the rules the cells follow (truncation toward zero, exact arithmetic): width (max(L, 0) + W) / C x
// 255, height (1 + last inked row) / C x 255, x offset min(L, 0) / C x 127, y offset yMin / C x 127
// plus the face's baseline -fyMin / (fyMax - fyMin) x 127; the bytes must match to the unit.
TEST_F(GFXFontDynamic, GlyphMetricsMatchFreeTypesExactly) {
    struct Expected {
        int iWidth, iHeight, iXOffset, iYOffset;
    };
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    const std::u32string characters = U"Hg.jyAWQ|/_\u00C9\u00E7\u0416\u222B";
    for (const char* path : {kDejaVuSansPath, kLiberationSansPath}) {
        FT_Face face = nullptr;
        ASSERT_EQ(FT_New_Face(library, path, 0, &face), 0) << path;
        int negativeLeft = 0, belowBaseline = 0;
        for (const u16 pageSize : {256, 512}) {
            SCOPED_TRACE(std::string(path) + " " + std::to_string(pageSize));
            const int edge = pageSize / 16;
            ASSERT_EQ(FT_Set_Char_Size(face, edge * 64, edge * 64, 72, 72), 0);
            FontHolder font = NewDynamicFont(path, pageSize);
            for (const char32_t code : characters) {
                SCOPED_TRACE(int(code));
                ASSERT_EQ(FT_Load_Char(face, code, FT_LOAD_TARGET_LIGHT), 0);
                FT_Glyph glyph = nullptr;
                ASSERT_EQ(FT_Get_Glyph(face->glyph, &glyph), 0);
                FT_BBox box;
                FT_Glyph_Get_CBox(glyph, FT_GLYPH_BBOX_PIXELS, &box);
                ASSERT_EQ(FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1), 0);
                const FT_BitmapGlyph bitmapGlyph = reinterpret_cast<FT_BitmapGlyph>(glyph);
                const FT_Bitmap& bitmap = bitmapGlyph->bitmap;
                const int left = bitmapGlyph->left, width = int(bitmap.width), rows = int(bitmap.rows);
                int inked = 0;
                for (int r = 0; r < rows && r < edge; ++r)
                    for (int i = 0; i < width; ++i)
                        if (bitmap.buffer[r * bitmap.pitch + i]) inked = r + 1;
                const double fontHeight = double(face->bbox.yMax) - face->bbox.yMin;
                const double baseline = std::fabs(fontHeight) < 0.000001 ? 0.0 : -double(face->bbox.yMin) / fontHeight;
                Expected expected;
                expected.iWidth = std::min(255, ((left > 0 ? left : 0) + width) * 255 / edge);
                expected.iHeight = std::min(255, inked * 255 / edge);
                expected.iXOffset = (left < 0 ? left : 0) * 127 / edge;
                expected.iYOffset = int(std::trunc(double(box.yMin) * 127.0 / edge + baseline * 127.0));
                negativeLeft += left < 0;
                belowBaseline += box.yMin < 0;
                FT_Done_Glyph(glyph);

                ASSERT_TRUE(font->DynamicFontGenerateGlyph(code));
                const u16 slot = font->GetGlyphIndexFromCharCode(code);
                const GFXFont::GlyphPage* page = font->DynamicFontGetPage(slot / 256);
                ASSERT_NE(page, nullptr);
                const u8 cell = slot % 256;
                EXPECT_EQ(page->aWidths[cell], expected.iWidth);
                EXPECT_EQ(page->aHeights[cell], expected.iHeight);
                EXPECT_EQ(page->aXOffsets[cell], expected.iXOffset);
                EXPECT_EQ(page->aYOffsets[cell], expected.iYOffset);
            }
        }
        // The characters reach below the baseline and left of the origin, so every term counts.
        EXPECT_GT(belowBaseline, 0) << path;
        EXPECT_GT(negativeLeft, 0) << path;
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
}

// A glyph taller than the cell keeps its top rows: its height is the whole cell and its ink stays
// within the cell's texels.
TEST_F(GFXFontDynamic, TallGlyphsAreCutToTheCell) {
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(library, kDejaVuSansPath, 0, &face), 0);
    const u32 edge = 16;
    FT_Set_Char_Size(face, edge * 64, edge * 64, 72, 72);
    u32 tall = 0;
    for (u32 code : {0x222Bu, 0x01FAu, 0x007Cu, 0x0192u, 0x2320u, 0x23AEu, 0x0001D11Eu}) {
        if (FT_Load_Char(face, code, FT_LOAD_TARGET_LIGHT | FT_LOAD_RENDER) == 0 && face->glyph->bitmap.rows > edge) {
            tall = code;
            break;
        }
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    ASSERT_NE(tall, 0u) << "no glyph of DejaVu Sans is taller than " << edge << " pixels";

    FontHolder font = NewDynamicFont(kDejaVuSansPath, 256);
    ASSERT_TRUE(font->DynamicFontGenerateGlyph(' '));
    ASSERT_TRUE(font->DynamicFontGenerateGlyph(tall));
    const u16 glyph = font->GetGlyphIndexFromCharCode(tall);
    EXPECT_EQ(font->GetGlyphHeight(glyph), 1.0f);
    EXPECT_TRUE(CellHasInk(*font, glyph));
    // No texel outside the glyph's cell holds ink.
    u32 outside = 0;
    for (u32 y = 0; y < 256; ++y) {
        for (u32 x = 0; x < 256; ++x) {
            const u32 cell = (15 - y / edge) * 16 + x / edge;
            if (cell != glyph && Texel(*font, x, y)) ++outside;
        }
    }
    EXPECT_EQ(outside, 0u);
}

// Page 255 holds the control glyphs: the glyph that would need it is refused, every earlier one made.
TEST_F(GFXFontDynamic, Page255IsNeverMade) {
    FontHolder font = NewDynamicFont(kDejaVuSansPath, 32);
    u32 code = 0x4E00;
    while (font->DynamicFontGetNextGlyphSlot() < 255 * 256 && code < 0x4E00 + 70000) {
        font->DynamicFontGenerateGlyph(code++);
    }
    ASSERT_EQ(font->DynamicFontGetNextGlyphSlot(), 255 * 256);
    EXPECT_EQ(font->DynamicFontGetPageCount(), 255u);
    EXPECT_FALSE(font->DynamicFontGenerateGlyph(0x41));
    EXPECT_EQ(font->DynamicFontGetPageCount(), 255u);
    EXPECT_EQ(font->GetGlyphIndexFromCharCode(0x41), 0);
}

TEST_F(GFXFontDynamic, SystemFontsByName) {
    FontHolder font = NewFont(GFXFont::kFontTypeStatic);
    font->DynamicFontSetSystemFontNames(String(" \tNo Such Font ,DejaVu Sans,"));
    font->DynamicFontSetUseSystemFont(true);
    ::Velmora::Test::LogRecorder log;
    font->SetType(GFXFont::kFontTypeDynamic);
    EXPECT_TRUE(font->HasFace());
    EXPECT_TRUE(log.Has("3:Searching for system font: 'No Such Font'"));
    EXPECT_TRUE(log.Has("3:Searching for system font: 'DejaVu Sans'"));
    EXPECT_TRUE(log.Has(std::string("3:Loaded system font: '") + kDejaVuSansPath + "'"));
    EXPECT_FALSE(log.Has("3:Searching for system font: 'Arial'"));
    const u32 dejaVuSize = font->DynamicFontGetData().GetSize();

    // Names that find nothing end with the platform's default font, Arial, standing in as
    // Liberation Sans; an empty piece between commas is tried as well.
    log.Clear();
    font->DynamicFontSetSystemFontNames(String("Nowhere,,Neither"));
    EXPECT_TRUE(log.Has("3:Searching for system font: ''"));
    EXPECT_TRUE(log.Has("3:Searching for system font: 'Arial'"));
    EXPECT_TRUE(log.Has(std::string("3:Loaded system font: '") + kLiberationSansPath + "'"));
    EXPECT_TRUE(font->HasFace());
    EXPECT_NE(font->DynamicFontGetData().GetSize(), dejaVuSize);
    // The same names again change nothing; leaving the system font keeps its data.
    log.Clear();
    font->DynamicFontSetSystemFontNames(String("Nowhere,,Neither"));
    EXPECT_TRUE(log.Get().empty());
    font->DynamicFontSetUseSystemFont(false);
    EXPECT_FALSE(font->DynamicFontReloadSystemFontData());
    EXPECT_TRUE(font->HasFace());
    EXPECT_TRUE(font->DynamicFontGenerateGlyphs("a", 1, false));
    EXPECT_NE(font->GetGlyphIndexFromCharCode('a'), 0);
    // Leaving the dynamic type drops the face and pages.
    font->SetType(GFXFont::kFontTypeStatic);
    EXPECT_FALSE(font->HasFace());
    EXPECT_EQ(font->DynamicFontGetPageCount(), 0u);
}

TEST_F(GFXFontDynamic, BadFontDataFailsCleanly) {
    const std::string notAFont = oFolder.WriteFile("bad.ttf", std::string(4096, '\x42'));
    const std::string truncated = [&] {
        std::vector<u8> bytes;
        FILE* file = std::fopen(kDejaVuSansPath, "rb");
        bytes.resize(2000);
        bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
        std::fclose(file);
        return oFolder.WriteFile("cut.ttf", std::string(bytes.begin(), bytes.end()));
    }();
    FontHolder font = NewDynamicFont(kDejaVuSansPath, 256);
    const u32 size = font->DynamicFontGetData().GetSize();
    EXPECT_FALSE(font->DynamicFontImportData(String((oFolder.GetPath() + "/missing.ttf").c_str())));
    EXPECT_EQ(font->DynamicFontGetData().GetSize(), size);
    EXPECT_TRUE(font->HasFace());
    for (const std::string& path : {notAFont, truncated}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(font->DynamicFontImportData(String(path.c_str())));
        EXPECT_FALSE(font->HasFace());
        EXPECT_FALSE(font->DynamicFontGenerateGlyph('A'));
        EXPECT_TRUE(font->DynamicFontGenerateGlyphs("AB", 2, false));
        EXPECT_EQ(font->GetGlyphIndexFromCharCode('A'), 0);
    }
}

TEST_F(GFXFontDynamic, DeviceDefaultFont) {
    FontHolder font = NewFont(GFXFont::kFontTypeStatic);
    GFXFont* held = nullptr;
    EXPECT_TRUE(Device().GetDefaultFont(&held));
    EXPECT_EQ(held, nullptr);
    EXPECT_TRUE(Device().SetDefaultFont(font.get()));
    EXPECT_TRUE(Device().SetDefaultFont(font.get()));
    EXPECT_EQ(font->GetRefCount(), 2u);
    Device().GetDefaultFont(&held);
    EXPECT_EQ(held, font.get());
    EXPECT_TRUE(Device().SetDefaultFont(nullptr));
    EXPECT_EQ(font->GetRefCount(), 1u);
    // The device lets its font go when it shuts down.
    Device().SetDefaultFont(font.get());
    Device().Shutdown();
    EXPECT_EQ(font->GetRefCount(), 1u);
}

// On llvmpipe the page reaches the device when its texture is fetched: read back, its alpha is the
// cache's coverage, rows in the same order.
class GFXFontDynamicGL : public GFXTextureTestBase {
protected:
    void SetUp() override {
        GFXTextureTestBase::SetUp();
        ASSERT_TRUE(StartDevice(false));
    }
};

TEST_F(GFXFontDynamicGL, PagesReachTheDevice) {
    GFXFont* made = nullptr;
    ASSERT_TRUE(GFXFont::Create(GFXFont::kFontTypeDynamic, &made));
    FontHolder font(made);
    EXPECT_EQ(font->GetBytesPerTexel(), Device().oCaps.bBorderClamping ? 1 : (Device().oCaps.bBorderColor ? 2 : 4));
    font->DynamicFontSetPreferredTextureSize(256);
    ASSERT_TRUE(font->DynamicFontImportData(String(kDejaVuSansPath)));
    ASSERT_TRUE(font->DynamicFontGenerateGlyphs("Hg", 2, false));
    ASSERT_TRUE(font->IsTexelCacheDirty());
    GFXTexture* page = font->DynamicFontGetPageTexture(0);
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(font->IsTexelCacheDirty());
    const std::vector<u8> pixels = ReadRGBA(*page, 0, 256, 256);
    ASSERT_EQ(pixels.size(), 256u * 256u * 4u);
    const Array<u8>& cache = font->DynamicFontGetTexelCache();
    u32 differing = 0, inked = 0;
    for (u32 i = 0; i < 256u * 256u; ++i) {
        const u8 coverage = cache[i * font->GetBytesPerTexel()];
        if (pixels[i * 4 + 3] != coverage) ++differing;
        if (coverage) ++inked;
    }
    EXPECT_EQ(differing, 0u);
    EXPECT_GT(inked, 50u);
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
