// The glow and motion passes on llvmpipe, every pixel against the pass's formula evaluated on the
// processor: the high-pass family, the glow and bloom composites, the motion blur and the
// velocity blur.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "EngineCore/LowLevel/Core/Math/Matrix44.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "tests/EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceSfxFixture.h"

namespace Velmora {
namespace EngineCore {
namespace {

using namespace SfxTest;
typedef GFXDevice Device;

// The weights add up to 1, so a grey colour has a luma equal to its own channel value and the
// desaturation in HighPass leaves it unchanged.
float GlowLuma(const Color& c) { return 0.299f * c.f[0] + 0.587f * c.f[1] + 0.114f * c.f[2]; }
// The high pass: the colour desaturated towards its luma by 1 - coloring, each channel kept where
// it reaches the threshold.
Color HighPass(const Color& c, float threshold, float coloring, float alpha) {
    const float l = GlowLuma(c);
    Color out;
    for (int i = 0; i < 3; ++i) {
        // Coloring 1 gives back the channel and 0 gives the luma. For (0.8, 0.2, 0.2) the luma is
        // 0.3794, so with coloring 0.6 the red becomes 0.3794 + 0.6 * 0.4206 = 0.632 and the other
        // two 0.272; a threshold of 0.45 then keeps only the red.
        const float m = l + coloring * (c.f[i] - l);
        // The comparison lets equality through, so threshold 0 passes black channels too. Each
        // channel is tested on its own, after the desaturation, and a kept channel is not reduced
        // by the threshold.
        out.f[i] = m >= threshold ? m : 0.0f;
    }
    // The source's alpha plays no part; the caller gives the alpha it expects in the target.
    out.f[3] = alpha;
    return out;
}
// The mean of the 2 x 2 texels under pixel (x, y) of a source twice the target's size.
Color Mean4(const std::vector<u8>& texels, int x, int y) {
    Color out = {{0, 0, 0, 0}};
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i) {
            // Pixel (3, 5) reads columns 6 and 7 of rows 10 and 11. The source is taken as exactly
            // 2 * kSize on a side, so a texture of another size needs its own helper.
            const Color c = TexelAt(texels, 2 * kSize, 2 * kSize, 2 * x + i, 2 * y + j);
            for (int k = 0; k < 4; ++k) out.f[k] += c.f[k] / 4;
        }
    return out;
}

// Shared textures for the glow passes. Each texture is made from a byte array that stays in the
// fixture, so the expected colours are worked out from the same texels that the pass samples. The
// velocity fixture below builds on this one.
class SfxGlowGL : public SfxGL {
protected:
    void SetUp() override {
        // The base set-up has to come first, as the textures and the clear below need what it
        // prepares.
        SfxGL::SetUp();
        aTexels = Texels(kSize, kSize, 11);
        aGlowTexels = Texels(kSize, kSize, 99);
        aLargeTexels = Texels(2 * kSize, 2 * kSize, 33);
        pSource = Texture(kSize, kSize, aTexels);
        pGlow = Texture(kSize, kSize, aGlowTexels);
        // Twice the target on each side, so that one target pixel covers the 2 x 2 texels that
        // Mean4 averages.
        pLarge = Texture(2 * kSize, 2 * kSize, aLargeTexels);
        // A background with four different channels, so a pass that leaves pixels untouched or
        // mixes up channels shows in the comparison.
        ClearTarget(RGBA(10, 20, 30, 40));
    }
    // The texels under pixel (x, y) of the two 16 x 16 textures.
    Color Tex(int x, int y) const { return TexelAt(aTexels, kSize, kSize, x, y); }
    Color Glow(int x, int y) const { return TexelAt(aGlowTexels, kSize, kSize, x, y); }

    std::vector<u8> aTexels, aGlowTexels, aLargeTexels;
    const GFXRenderTexture* pSource = nullptr;
    const GFXRenderTexture* pGlow = nullptr;
    const GFXRenderTexture* pLarge = nullptr;
};

// Both forms of the pass are checked against the same HighPass formula; only the colour fed into
// it differs, a single texel or the mean of four.
TEST_F(SfxGlowGL, TheHighPassKeepsTheChannelsThatReachTheThreshold) {
    const struct {
        float fThreshold;
        float fColoring;
    } kCases[] = {
        {0.0f, 1.0f},   // every colour passes as it is
        {1.01f, 1.0f},  // nothing passes: black
        {0.0f, 0.0f},   // grey: the luma in every channel
        {0.45f, 0.6f},  {0.3f, 0.0f},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << "threshold " << c.fThreshold << ", coloring " << c.fColoring);
        ASSERT_TRUE(
            Run([&] { return oDevice.DrawSfxHiPass(pSource, kWrite, 0.7f, c.fThreshold, c.fColoring); }));
        // The 0.7 is expected in the alpha alone; the colours are expected unscaled.
        EXPECT_TRUE(Frame([&](int x, int y) { return HighPass(Tex(x, y), c.fThreshold, c.fColoring, 0.7f); }));
        // The down-sampling form reads the mean of the 2 x 2 texels under the pixel.
        ASSERT_TRUE(Run([&] {
            return oDevice.DrawSfxDownsampleHiPass(pLarge, kWrite, 0.7f, c.fThreshold, c.fColoring);
        }));
        // The averaging comes before the threshold. Thresholding four texels and averaging
        // afterwards would give other values: 0.8 and three zeros average to 0.2, which a
        // threshold of 0.45 drops, while the other order would give 0.2.
        EXPECT_TRUE(
            Frame([&](int x, int y) { return HighPass(Mean4(aLargeTexels, x, y), c.fThreshold, c.fColoring, 0.7f); }));
    }
    // Spot checks of the table's two ends.
    ASSERT_TRUE(Run([&] { return oDevice.DrawSfxHiPass(pSource, Device::kSfxBlendReplace, 1.0f, 0.0f, 1.0f); }));
    // With threshold 0 and coloring 1 the formula collapses to the source colour, so this
    // expectation does without HighPass and would catch a mistake shared by the helper and the
    // pass.
    EXPECT_TRUE(Frame([&](int x, int y) {
        Color c = Tex(x, y);
        c.f[3] = 1;
        return c;
    }));
    // A texel channel is at most 1, so none can reach 1.01.
    ASSERT_TRUE(Run([&] { return oDevice.DrawSfxHiPass(pSource, Device::kSfxBlendReplace, 1.0f, 1.01f, 1.0f); }));
    EXPECT_TRUE(Frame([](int, int) { return Bytes(RGBA(0, 0, 0, 255)); }, 0.0f));
}

TEST_F(SfxGlowGL, TheSecondHighPassKeepsTheBrighterOfItAndThePreviousGlow) {
    for (const float persistence : {0.0f, 0.6f}) {
        SCOPED_TRACE(testing::Message() << "persistence " << persistence);
        // The previous glow fades by the persistence and each channel keeps the larger value. A
        // high pass of 0.5 against a glow of 0.9 at persistence 0.6 gives max(0.5, 0.54) = 0.54;
        // at persistence 0 the glow term is 0 and the high pass stands. Alpha is 1 throughout.
        const auto expected = [&](const Color& colour, int x, int y) {
            Color out = HighPass(colour, 0.4f, 0.7f, 1.0f);
            for (int i = 0; i < 3; ++i) out.f[i] = std::max(out.f[i], Glow(x, y).f[i] * persistence);
            return out;
        };
        ASSERT_TRUE(Run([&] { return oDevice.DrawSfxHiPass2(pSource, pGlow, persistence, 0.4f, 0.7f); }));
        EXPECT_TRUE(Frame([&](int x, int y) { return expected(Tex(x, y), x, y); }));
        ASSERT_TRUE(Run([&] { return oDevice.DrawSfxDownsampleHiPass2(pLarge, pGlow, persistence, 0.4f, 0.7f); }));
        // Only the colour comes from the large texture; the previous glow has the target's size
        // and is read at the pixel itself.
        EXPECT_TRUE(Frame([&](int x, int y) { return expected(Mean4(aLargeTexels, x, y), x, y); }));
    }
    // With persistence 0 it is the high pass written without blending.
    ASSERT_TRUE(Run([&] { return oDevice.DrawSfxHiPass2(pSource, pGlow, 0.0f, 0.4f, 0.7f); }));
    // The result is copied out first, since the next clear and draw overwrite the target it is
    // read from.
    std::vector<Color> second;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) second.push_back(Pixel(x, y));
    // Without this clear the old picture would still be there, and a second pass that drew nothing
    // would compare equal to it.
    ClearTarget(0);
    ASSERT_TRUE(Run([&] { return oDevice.DrawSfxHiPass(pSource, Device::kSfxBlendReplace, 1.0f, 0.4f, 0.7f); }));
    // The copy was filled row by row, so pixel (x, y) sits at y * kSize + x.
    EXPECT_TRUE(Frame([&](int x, int y) { return second[size_t(y) * kSize + x]; }, 0.0f));
    // Unit 1 is unbound after the draw.
    EXPECT_EQ(pContext->aTextureUnits[1].pTextureNames, nullptr);
}

TEST_F(SfxGlowGL, TheCompositesAddTheGlowAndTheMotionBlurMixesFrames) {
    const std::vector<u8> rectangleTexels = Texels(24, 20, 7);
    const GFXRenderTexture* rectangle = Texture(24, 20, rectangleTexels);
    // The second composite case is meant to sample a rectangle texture, so the test stops here if
    // the 24 x 20 one was made as another kind.
    ASSERT_TRUE(rectangle->bRectangle);
    // Maps the pixel's centre to texel units. Over 16 pixels, x = 0 falls at 0.75 and x = 15 at
    // 23.25 of 24, so the picture is stretched to the target rather than copied texel for texel.
    const auto rectangleAt = [&](int x, int y) {
        return Nearest(rectangleTexels, 24, 20, (x + 0.5f) * 24 / kSize, (y + 0.5f) * 20 / kSize);
    };
    // Must match the colour that the loop clears to, as the additive case adds the pass to it.
    const Color frame = Bytes(RGBA(10, 20, 30, 40));
    const struct {
        const char* sName;
        std::function<bool()> fPass;
        std::function<Color(int, int)> fExpected;
    } kCases[] = {
        {"glow composite", [&] { return oDevice.DrawSfxSaturation(pSource, Device::kSfxBlendReplace, 0.999f, pGlow, 0.5f); },
         [&](int x, int y) {
             // Replace below opacity 1: source alpha, zero.
             Color c;
             // The sum is clamped before the opacity is applied: 0.8 + 0.5 * 0.6 = 1.1 becomes 1
             // and then 0.999. Scaling first would give 1.0989 and a brighter result.
             for (int i = 0; i < 3; ++i) c.f[i] = std::min(Tex(x, y).f[i] + 0.5f * Glow(x, y).f[i], 1.0f) * 0.999f;
             // The opacity counts twice in the alpha: once as the value the pass puts out and once
             // as the blend factor it is multiplied by.
             c.f[3] = 0.999f * 0.999f;
             return c;
         }},
        {"glow composite over a rectangle",
         [&] { return oDevice.DrawSfxSaturation(rectangle, Device::kSfxBlendAdd, 0.25f, pGlow, 2.0f); },
         [&](int x, int y) {
             Color c;
             for (int i = 0; i < 3; ++i)
                 c.f[i] = frame.f[i] + std::min(rectangleAt(x, y).f[i] + 2.0f * Glow(x, y).f[i], 1.0f);
             // The opacity of 0.25 reaches only the alpha, 40 / 255 + 0.25 = 0.407; the colours
             // above are added at full strength.
             c.f[3] = frame.f[3] + 0.25f;
             return c;
         }},
        {"bloom composite", [&] { return oDevice.DrawSfxBloomComposite(pSource, 0.5f, pGlow, 0.75f); },
         [&](int x, int y) {
             Color c;
             // Unlike in the glow composite, the source has a weight of its own.
             for (int i = 0; i < 3; ++i) c.f[i] = 0.5f * Tex(x, y).f[i] + 0.75f * Glow(x, y).f[i];
             c.f[3] = 1;
             return c;
         }},
        {"motion blur", [&] { return oDevice.DrawSfxMotionBlur(pSource, pGlow, 0.3f); },
         [&](int x, int y) {
             Color c;
             // The strength is the share of the first texture: 1.0 over a second-texture value of
             // 0.5 gives 0.5 + 0.3 * 0.5 = 0.65.
             for (int i = 0; i < 3; ++i) c.f[i] = Glow(x, y).f[i] + 0.3f * (Tex(x, y).f[i] - Glow(x, y).f[i]);
             c.f[3] = 1;
             return c;
         }},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.sName);
        // Cleared for each case, because the additive composite would otherwise build on the
        // picture the case before it left.
        ClearTarget(RGBA(10, 20, 30, 40));
        ASSERT_TRUE(Run(c.fPass));
        EXPECT_TRUE(Frame(c.fExpected));
        EXPECT_EQ(pContext->aTextureUnits[1].pTextureNames, nullptr);
    }
}

// The velocity blur over rectangle textures: the colour, and a depth in red.
class SfxVelocityGL : public SfxGlowGL {
protected:
    void SetUp() override {
        SfxGlowGL::SetUp();
        // Width and height differ from each other and from the target's, so a swapped axis or a
        // missing scale to texel units changes the result.
        aColour = Texels(20, 12, 4);
        aDepth = Texels(20, 12, 8);
        pColour = Texture(20, 12, aColour);
        pDepth = Texture(20, 12, aDepth);
        // A perspective view-projection and its inverse.
        mViewProjection.CreateIdentity();
        // The matrices are stored by columns, as Expected reads them. Here w = -z and the clip
        // depth is -1.02z - 2.02, so depth 0 lies at z = -1.98 and depth 1 at z = -101; w stays
        // well away from 0 for the depths in the texture.
        mViewProjection.m[0] = 1.2f;
        mViewProjection.m[5] = 1.6f;
        mViewProjection.m[10] = -1.02f;
        mViewProjection.m[11] = -1.0f;
        mViewProjection.m[14] = -2.02f;
        mViewProjection.m[15] = 0.0f;
        mViewProjection.m[12] = 0.1f;
        // Expected and the draws all use this inverse, so nothing after it is meaningful if the
        // inversion fails.
        ASSERT_TRUE(mInverse.SetInverse(mViewProjection));
    }
    // The pass on the processor: the pixel's screen position through the inverse to the world,
    // through the previous view-projection back to the screen, both divided by w; eight taps along
    // the difference.
    Color Expected(int x, int y, const Matrix44& previous, float strength) const {
        const float u = (x + 0.5f) / kSize, v = (y + 0.5f) / kSize;
        // The stored depth goes in as it is, from 0 to 1, while x and y are spread to -1 to 1.
        const float z = Nearest(aDepth, 20, 12, u * 20, v * 12).f[0];
        const float p[4] = {2 * u - 1, 2 * v - 1, z, 1};
        float world[4], q[4];
        for (int r = 0; r < 4; ++r)
            world[r] = mInverse.m[r] * p[0] + mInverse.m[4 + r] * p[1] + mInverse.m[8 + r] * p[2] + mInverse.m[12 + r];
        // The loop stops at 3 so that world[3] stays intact as the divisor. From here on the
        // point's w counts as 1, which is why the product below adds the fourth column unscaled.
        for (int r = 0; r < 3; ++r) world[r] /= world[3];
        for (int r = 0; r < 4; ++r)
            q[r] = previous.m[r] * world[0] + previous.m[4 + r] * world[1] + previous.m[8 + r] * world[2] +
                   previous.m[12 + r];
        // The half turns a distance in the -1 to 1 range into a share of the texture, and the 7 is
        // the number of steps between eight taps. With strength 2 and an x difference of 0.14, k
        // is 1/7 and vx is 0.14 / 7 * 20 = 0.4 texels, so the last tap lies 2.8 texels away.
        const float k = strength * 0.5f / 7;
        const float vx = (p[0] - q[0] / q[3]) * k * 20, vy = (p[1] - q[1] / q[3]) * k * 12;
        // The weights add up to 1, so a pixel that did not move keeps its brightness.
        const float weights[8] = {0.285f, 0.213f, 0.160f, 0.120f, 0.089f, 0.067f, 0.044f, 0.022f};
        Color sum = {{0, 0, 0, 0}};
        for (int i = 0; i < 8; ++i) {
            // Tap 0 is the pixel's own position and has the largest weight; the later ones step on
            // in the direction from the previous position to the present one.
            const Color c = Bilinear(aColour, 20, 12, u * 20 + vx * i, v * 12 + vy * i);
            for (int j = 0; j < 3; ++j) sum.f[j] += weights[i] * c.f[j];
        }
        sum.f[3] = 1;
        return sum;
    }

    std::vector<u8> aColour, aDepth;
    const GFXRenderTexture* pColour = nullptr;
    const GFXRenderTexture* pDepth = nullptr;
    Matrix44 mViewProjection, mInverse;
};

// With equal matrices the point comes back to where it started, so all eight taps fall on one spot
// whatever the strength. The expected picture is therefore the plain filtered source, worked out
// without Expected.
TEST_F(SfxVelocityGL, TheSameViewProjectionReproducesTheSource) {
    ASSERT_TRUE(Run([&] {
        return oDevice.DrawSfxVelocityBlur(pColour, Device::kSfxBlendReplace, 3.0f, pDepth, mViewProjection, mInverse);
    }));
    EXPECT_TRUE(Frame([&](int x, int y) {
        Color c = Bilinear(aColour, 20, 12, (x + 0.5f) * 20 / kSize, (y + 0.5f) * 12 / kSize);
        c.f[3] = 1;
        return c;
    }));
    EXPECT_EQ(pContext->aTextureUnits[1].pTextureNames, nullptr);
}

TEST_F(SfxVelocityGL, AMovedCameraSmearsAlongTheScreenMotion) {
    // The previous camera a little to the side and turned about the view axis.
    Matrix44 move;
    move.CreateIdentity();
    // These are the cosine and sine of 0.1 radian, about 5.7 degrees.
    move.m[0] = move.m[5] = 0.995f;
    move.m[1] = 0.0998f;
    move.m[4] = -0.0998f;
    move.m[12] = 0.05f;
    move.m[13] = -0.03f;
    Matrix44 previous;
    previous.SetProduct(mViewProjection, move);
    ASSERT_TRUE(Run([&] {
        return oDevice.DrawSfxVelocityBlur(pColour, Device::kSfxBlendReplace, 2.0f, pDepth, previous, mInverse);
    }));
    // The matrix and the strength have to be the ones given to the draw above, or the two sides
    // describe different motions.
    EXPECT_TRUE(Frame([&](int x, int y) { return Expected(x, y, previous, 2.0f); }, 3.0f));
}

TEST_F(SfxVelocityGL, PassesThatCannotDrawChangeNothing) {
    // Begin and end enclose the whole table, so the states compared below differ only by what the
    // refused pass itself does.
    ASSERT_TRUE(oDevice.DrawSfxBegin());
    // Each entry lacks one input the pass needs or gives it a texture of the wrong kind, with the
    // other arguments usable, so the refusal can be traced to that one input.
    const struct {
        const char* sName;
        std::function<bool()> fPass;
    } kCases[] = {
        {"velocity blur of a 2D colour",
         [&] { return oDevice.DrawSfxVelocityBlur(pSource, Device::kSfxBlendAdd, 1, pDepth, mViewProjection, mInverse); }},
        {"velocity blur over a 2D depth",
         [&] { return oDevice.DrawSfxVelocityBlur(pColour, Device::kSfxBlendAdd, 1, pGlow, mViewProjection, mInverse); }},
        {"velocity blur without depth",
         [&] { return oDevice.DrawSfxVelocityBlur(pColour, Device::kSfxBlendAdd, 1, nullptr, mViewProjection, mInverse); }},
        {"high pass of nothing", [&] { return oDevice.DrawSfxHiPass(nullptr, Device::kSfxBlendAdd, 1, 0, 1); }},
        {"down-sampled high pass of nothing",
         [&] { return oDevice.DrawSfxDownsampleHiPass(nullptr, Device::kSfxBlendAdd, 1, 0, 1); }},
        {"high pass 2 without previous glow", [&] { return oDevice.DrawSfxHiPass2(pSource, nullptr, 1, 0, 1); }},
        {"down-sampled high pass 2 without previous glow",
         [&] { return oDevice.DrawSfxDownsampleHiPass2(pLarge, nullptr, 1, 0, 1); }},
        {"glow composite without glow",
         [&] { return oDevice.DrawSfxSaturation(pSource, Device::kSfxBlendAdd, 1, nullptr, 1); }},
        {"bloom composite without glow", [&] { return oDevice.DrawSfxBloomComposite(pSource, 1, nullptr, 1); }},
        {"motion blur without previous frame", [&] { return oDevice.DrawSfxMotionBlur(pSource, nullptr, 0.5f); }},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.sName);
        // Taken anew for each case, so a change left behind is reported under the pass that made
        // it.
        const ContextState before(*pContext);
        EXPECT_FALSE(c.fPass());
        EXPECT_TRUE(ContextState(*pContext) == before);
    }
    EXPECT_TRUE(oDevice.DrawSfxEnd());
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
