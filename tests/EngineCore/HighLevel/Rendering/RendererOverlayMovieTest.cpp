// The overlay movie's frame on Mesa's llvmpipe, read back: a black screen with the picture fitted
// at its own aspect ratio (bands left and right, above and below, or none), the host overlay
// texture drawn upside down, the black screen alone without a picture, and the target's viewport
// kept.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineCore/HighLevel/Graphics/Textures/GFXTemporaryTextureMaker.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "tests/EngineCore/HighLevel/Rendering/RendererFixture.h"

namespace Velmora {
namespace EngineCore {
namespace {

const u32 kOverlayBlack = 0x000000FFu;
const u32 kOverlayOldFrame = 0x204060FFu;
const u32 kRed = 0xFF0000FFu;
const u32 kGreen = 0x00FF00FFu;
// The texels drawn with the neutral 2D colour (0x7F doubled).
const u32 kRedDrawn = 0xFE0000FFu;
const u32 kGreenDrawn = 0x00FE00FFu;

// A 128 x 72 target: the aspect ratio of 1280 x 720.
class RendererOverlayMovie : public RendererFixture {
protected:
    void SetUp() override { SetUpWithSize(128, 72); }
    void TearDown() override {
        for (GFXTexture* texture : aTextures) GFXTemporaryTextureMaker::GetInstance()->ReleaseTexture(texture);
        RendererFixture::TearDown();
    }
    // A texture of one colour, or of two: the first half of its rows (the rows drawn at v = 0) in
    // the first colour, the others in the second.
    GFXTexture* MakeTexture(u16 width, u16 height, u32 first, u32 second) {
        std::vector<u8> texels;
        for (u32 row = 0; row < height; ++row) {
            const u32 colour = row < height / 2u ? first : second;
            for (u32 column = 0; column < width; ++column)
                for (int shift = 24; shift >= 0; shift -= 8) texels.push_back(u8(colour >> shift));
        }
        GFXTexture* texture = GFXTemporaryTextureMaker::GetInstance()->CreateTexture(width, height, texels.data());
        if (texture) aTextures.push_back(texture);
        return texture;
    }
    // Whether the pixel shows the picture (not the black screen).
    static bool Lit(int x, int y) { return ReadPixel(x, y) != kOverlayBlack; }

    std::vector<GFXTexture*> aTextures;
};

TEST_F(RendererOverlayMovie, FitsThePictureAtItsOwnAspectRatio) {
    const struct {
        u16 width, height;
        // The picture's box in pixels of the 128 x 72 target: [left, right) x [bottom, top).
        int left, right, bottom, top;
    } cases[] = {
        {640, 480, 16, 112, 0, 72},  // 4:3: (-0.75, -1)-(0.75, 1), bands left and right
        {1920, 800, 0, 128, 9, 63},  // 2.4: (-1, -0.741)-(1, 0.741), bands above and below
        {1280, 720, 0, 128, 0, 72},  // the target's own ratio fills it
    };
    for (const auto& c : cases) {
        GFXTexture* picture = MakeTexture(c.width / 80, c.height / 80, kRed, kRed);
        ASSERT_NE(picture, nullptr);
        Fill(kOverlayOldFrame);
        EXPECT_TRUE(pRenderer->DrawOverlayMovieTexture(picture));
        const std::string what = std::to_string(c.width) + " x " + std::to_string(c.height);
        // The picture's own colour (these textures are not powers of two: addressed in texels).
        EXPECT_EQ(ReadPixel(64, 36), kRedDrawn) << what;
        // Just inside and just outside each edge of the box.
        EXPECT_TRUE(Lit(c.left + 1, 36) && Lit(c.right - 2, 36)) << what;
        EXPECT_TRUE(Lit(64, c.bottom + 1) && Lit(64, c.top - 2)) << what;
        if (c.left > 0) {
            EXPECT_FALSE(Lit(c.left - 2, 36) || Lit(c.right + 1, 36)) << what;
        }
        if (c.bottom > 0) {
            EXPECT_FALSE(Lit(64, c.bottom - 2) || Lit(64, c.top + 1)) << what;
        }
    }
}

// Drawn upside down whether the texture is a power of two or not (addressed in texels, which
// cannot repeat).
TEST_F(RendererOverlayMovie, TheHostTextureIsDrawnUpsideDown) {
    const u16 sizes[][2] = {{16, 8}, {12, 6}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size[0]) + " x " + std::to_string(size[1]));
        GFXTexture* picture = MakeTexture(size[0], size[1], kRed, kGreen);
        ASSERT_NE(picture, nullptr);
        // The same texture drawn upright through the 2D frame shows its first rows at the bottom.
        Fill(kOverlayOldFrame);
        ASSERT_TRUE(pDevice->BeginScene(false, false, false));
        ASSERT_TRUE(pDevice->Draw2DBegin(false, 1.0f));
        pDevice->Draw2DRectangle(Vector2(-1.0f, -1.0f), Vector2(1.0f, 1.0f), 0.0f, true, GFXColor(0x7F7F7FFFu),
                                 GFXDevice::kBlend2DDefault, picture, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1,
                                 1, 4);
        pDevice->Draw2DEnd();
        ASSERT_TRUE(pDevice->EndScene());
        // Sampled a quarter of the height in from the bottom and the top, away from the rows that
        // filtering blends.
        EXPECT_EQ(ReadPixel(64, 18), kRedDrawn);
        EXPECT_EQ(ReadPixel(64, 54), kGreenDrawn);

        EXPECT_TRUE(pRenderer->DrawOverlayMovieTexture(picture));
        EXPECT_EQ(ReadPixel(64, 18), kGreenDrawn);
        EXPECT_EQ(ReadPixel(64, 54), kRedDrawn);
    }
}

TEST_F(RendererOverlayMovie, WithoutAPictureTheScreenIsBlack) {
    GFXTexture* empty = nullptr;
    ASSERT_TRUE(GFXTexture::CreateEmpty(&empty));
    // No movie, no texture, and a texture without an area (its aspect ratio would divide by zero).
    for (int k = 0; k < 3; ++k) {
        Fill(kOverlayOldFrame);
        const bool drawn = k == 0 ? pRenderer->DrawOverlayMovie(nullptr)
                                  : pRenderer->DrawOverlayMovieTexture(k == 1 ? nullptr : empty);
        EXPECT_TRUE(drawn) << k;
        EXPECT_EQ(ReadPixel(1, 1), kOverlayBlack) << k;
        EXPECT_EQ(ReadPixel(64, 36), kOverlayBlack) << k;
    }
    empty->Release();
}

TEST_F(RendererOverlayMovie, KeepsTheTargetsViewport) {
    GFXTexture* picture = MakeTexture(8, 6, kRed, kRed);
    ASSERT_NE(picture, nullptr);
    const float viewport[4] = {0.25f, 0.5f, 0.5f, 0.25f};
    // The black screen covers the whole target whatever the viewport.
    Fill(kOverlayOldFrame);
    for (int i = 0; i < 4; ++i) pTarget->aViewport[i] = viewport[i];
    EXPECT_TRUE(pRenderer->DrawOverlayMovieTexture(picture));
    EXPECT_EQ(ReadPixel(1, 1), kOverlayBlack);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(pTarget->aViewport[i], viewport[i]) << i;

    // A frame that cannot begin draws nothing, reports it, and keeps the viewport too.
    for (int i = 0; i < 4; ++i) pTarget->aViewport[i] = i < 2 ? 0.0f : 1.0f;
    Fill(kOverlayOldFrame);
    for (int i = 0; i < 4; ++i) pTarget->aViewport[i] = viewport[i];
    ASSERT_TRUE(pDevice->BeginScene(false, false, false));
    EXPECT_FALSE(pRenderer->DrawOverlayMovieTexture(picture));
    EXPECT_TRUE(pDevice->EndScene());
    EXPECT_EQ(ReadPixel(1, 1), kOverlayOldFrame);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(pTarget->aViewport[i], viewport[i]) << i;
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
