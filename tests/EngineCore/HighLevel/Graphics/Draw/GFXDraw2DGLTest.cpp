// 2D drawing on Mesa's llvmpipe, read back from a 16 x 16 surface: a turned textured rectangle, the
// three blend modes over a grey background, a dynamic font's string inside its box, and the fade.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "EngineCore/HighLevel/Graphics/Draw/GFXDraw2DText.h"
#include "EngineCore/HighLevel/Graphics/Fonts/GFXFont.h"
#include "tests/EngineCore/HighLevel/Graphics/Draw/LitDrawFixture.h"

namespace Velmora {
namespace EngineCore {
namespace {

// Installed by fonts-dejavu-core.
constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Draws one 2D primitive at a time on a real GL context and judges it by the pixels it leaves.
// Each test clears to a known colour, draws, then reads the surface back through Pixel; the tests
// that open a 2D pass themselves close it before reading. Positions run from -1 to 1 on both axes,
// so on the 16-pixel side a coordinate c falls at (c + 1) * 8: -0.5 is pixel edge 4 and 0.5 is
// edge 12. Row 0 is the bottom of the screen.
class Draw2DGL : public LitDrawFixture {
protected:
    void SetUp() override {
        LitDrawFixture::SetUp();
        StartDrawing(false);
        Restart(true);
    }
    // The colour is packed with red in the highest byte and alpha in the lowest, so 0x000000FF is
    // opaque black.
    void Clear(u32 rgba) { pContext->Clear(true, false, false, GFXColor(rgba), true, true, true, true); }
    static std::vector<int> Pixel(int x, int y) {
        const std::vector<u8> image = Image();
        // Rows are tightly packed at four bytes a pixel: (5, 10) starts at byte (10 * 16 + 5) * 4
        // = 660. The whole surface is read back on every call.
        const u8* p = &image[(y * kSize + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
    // Expected must hold four values, since all four channels are indexed.
    static void ExpectPixel(int x, int y, std::vector<int> expected, int tolerance) {
        const std::vector<int> got = Pixel(x, y);
        for (u32 c = 0; c < 4; ++c)
            EXPECT_LE(std::abs(got[c] - expected[c]), tolerance) << x << "," << y << " channel " << c << ": " << got[0]
                                                                 << " " << got[1] << " " << got[2] << " " << got[3];
    }
    // Untextured and spanning -1 to 1 on both axes, so any one pixel stands for the whole result.
    bool FullScreen(GFXColor color, u8 blendMode) {
        return Device().Draw2DRectangle(Vector2(-1.0f, -1.0f), Vector2(1.0f, 1.0f), 0.0f, true, color, blendMode,
                                        nullptr, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1, 1, 4);
    }
};

TEST_F(Draw2DGL, ATurnedTexturedRectangle) {
    // Red, green on the bottom row; blue, white on the top one.
    const u8 texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    GFXTexture* texture = MakeTexture(2, 2, texels);
    ASSERT_NE(texture, nullptr);
    Clear(0x000000FFu);
    ASSERT_TRUE(Device().Draw2DBegin(false, 1.0f));
    // A quarter turn (clockwise), nearest filtering, neutral colour 128.
    ASSERT_TRUE(Device().Draw2DRectangle(Vector2(-0.5f, -0.5f), Vector2(0.5f, 0.5f), 1.5707964f, true,
                                         GFXColor(0x808080FFu), 0, texture, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f,
                                         1.0f, 1, 1, 3));
    ASSERT_TRUE(Device().Draw2DEnd());
    // The turn carries the bottom-left texel to the top left, and the other three follow
    // clockwise.
    ExpectPixel(5, 10, {255, 0, 0, 255}, 1);
    ExpectPixel(10, 10, {0, 0, 255, 255}, 1);
    ExpectPixel(10, 5, {255, 255, 255, 255}, 1);
    ExpectPixel(5, 5, {0, 255, 0, 255}, 1);
    // The rectangle covers pixels 4 to 11, so this corner must keep the clear colour exactly.
    ExpectPixel(1, 1, {0, 0, 0, 255}, 0);
    EXPECT_EQ(glDriver.glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(Draw2DGL, TheThreeBlendModes) {
    struct Case {
        const char* name;
        u8 iMode;
        GFXColor cColor;
        // Colour channels count double, alpha does not. Default red: 128 * 0.5 + 128 * 0.5 = 128,
        // green 0 + 64; add: 64 + 128 = 192; modulate: 128 * 128 / 255 = 64.
        std::vector<int> aExpected;
    };
    // Over grey 128: alpha blending of half-transparent red, additive grey, modulation by half.
    const Case cases[] = {
        {"default", 0, GFXColor(64, 0, 0, 128), {128, 64, 64}},
        {"add", 2, GFXColor(32, 32, 32, 255), {192, 192, 192}},
        {"modulate", 1, GFXColor(64, 64, 64, 255), {64, 64, 64}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every mode mixes with what is already there, so each case needs the grey restored.
        Clear(0x808080FFu);
        ASSERT_TRUE(Device().Draw2DBegin(false, 1.0f));
        ASSERT_TRUE(FullScreen(c.cColor, c.iMode));
        ASSERT_TRUE(Device().Draw2DEnd());
        // Alpha blends like the colour channels; only red, green and blue are compared.
        const std::vector<int> got = Pixel(8, 8);
        for (u32 channel = 0; channel < 3; ++channel) EXPECT_NEAR(got[channel], c.aExpected[channel], 2) << channel;
    }
    // GL keeps an error flag until it is read, so one check covers all three cases.
    EXPECT_EQ(glDriver.glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(Draw2DGL, ADynamicFontStringStaysInsideItsBox) {
    GFXFont* font = nullptr;
    ASSERT_TRUE(GFXFont::Create(GFXFont::kFontTypeDynamic, &font));
    font->DynamicFontSetPreferredTextureSize(256);
    ASSERT_TRUE(font->DynamicFontImportData(String(kFontPath)));
    Clear(0x000000FFu);
    ASSERT_TRUE(Device().Draw2DBegin(false, 1.0f));
    // The box covers pixels 2 to 13 across and 4 to 11 up.
    EXPECT_TRUE(GFXDraw2DText::Draw(
        Device(), Vector2(-0.75f, -0.5f), Vector2(0.75f, 0.5f), 0.0f, "HH", false, false, font, GFXColor(0xFFFFFFFFu),
        0, 1.0f, GFXDraw2DText::kAlignCenter, GFXDraw2DText::kAlignCenter, false, 0.0f, 0.0f, GFXDraw2DText::kNoCursor,
        GFXColor(), 0, GFXDraw2DText::kWholeRange, 0, 0, 0.0f, 0.0f, 0.0f, 0.0f, false, false, nullptr));
    ASSERT_TRUE(Device().Draw2DEnd());
    int inside = 0, outside = 0;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const int red = Pixel(x, y)[0];
            // Keeps the brightest red on either side of the box edge.
            if (x >= 2 && x <= 13 && y >= 4 && y <= 11)
                inside = red > inside ? red : inside;
            else
                outside = red > outside ? red : outside;
        }
    }
    // Without this a blank surface would pass the check outside the box.
    EXPECT_GT(inside, 200);
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(glDriver.glGetError(), GLenum(GL_NO_ERROR));
    font->Release();
}

TEST_F(Draw2DGL, TheFadeShowsHalfTheColourDoubled) {
    Clear(0x000000FFu);
    ASSERT_TRUE(Device().BlendColor(GFXColor(0xFFFFFFFFu), 1.5f));
    // 255 halves to 127 and doubles to 254; at strength 1.5 none of the black shows through.
    ExpectPixel(8, 8, {254, 254, 254, 255}, 1);
    // The fade was drawn without an explicit Draw2DBegin and must not leave the device in 2D mode.
    EXPECT_FALSE(Device().Is2DMode());
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
