// The colour passes on llvmpipe, every pixel against an evaluation of the pass's formula on the
// processor: the flat colour, the copies, the 2 x 2 down-sample, both monochrome forms, contrast,
// luminance, gamma and colour grading through 3D tables.
#include <gtest/gtest.h>

#include <cmath>

#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "tests/EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceSfxFixture.h"

namespace Velmora {
namespace EngineCore {
namespace {

using namespace SfxTest;
typedef GFXDevice Device;

float Luma(const Color& c) { return 0.299f * c.f[0] + 0.587f * c.f[1] + 0.114f * c.f[2]; }
float Lerp(float x, float y, float t) { return x + t * (y - x); }
// src × its alpha + dst × (1 − its alpha), the interpolating blend.
Color Interpolated(const Color& src, const Color& dst) {
    Color out;
    for (int c = 0; c < 4; ++c) out.f[c] = src.f[c] * src.f[3] + dst.f[c] * (1.0f - src.f[3]);
    return out;
}
Color Added(const Color& src, const Color& dst) {
    Color out;
    for (int c = 0; c < 4; ++c) out.f[c] = src.f[c] + dst.f[c];
    return out;
}

class SfxColorGL : public SfxGL {
protected:
    void SetUp() override {
        SfxGL::SetUp();
        aTexels = Texels(kSize, kSize, 77);
        pSource = Texture(kSize, kSize, aTexels);
        ClearTarget(kFrame);
    }
    // The source texel under the pixel: the 16 x 16 source lies texel on pixel, so linear and
    // nearest sampling read the same.
    Color Tex(int x, int y) const { return Texel(aTexels, kSize, kSize, x, y); }

    static constexpr u32 kFrame = RGBA(0x20, 0x80, 0xE0, 0x40);
    std::vector<u8> aTexels;
    const GFXRenderTexture* pSource = nullptr;
};

TEST_F(SfxColorGL, TheFlatColourScalesEveryChannelSaturatingAndBlendsByTheFactor) {
    // (255, 0, 0, 255) x 0.5: every channel and alpha halved, truncated.
    ClearTarget(0);
    ASSERT_TRUE(Run([&] { return oDevice.DrawSfxColor(GFXColor(0xFF0000FFu), Device::kSfxBlendAdd, 0.5f); }));
    EXPECT_EQ(pContext->oDesired.cEmissive.iRGBA, RGBA(127, 0, 0, 127));
    EXPECT_EQ(pContext->oDesired.cCurrentColor.iRGBA, RGBA(127, 0, 0, 127));
    EXPECT_TRUE(Frame([](int, int) { return Bytes(RGBA(127, 0, 0, 127)); }, 0.0f));

    // Factor 3 saturates 200 at 255; opacity 3 writes without blending.
    ASSERT_TRUE(Run([&] { return oDevice.DrawSfxColor(GFXColor(RGBA(200, 64, 32, 16)), Device::kSfxBlendReplace, 3.0f); }));
    EXPECT_TRUE(Frame([](int, int) { return Bytes(RGBA(255, 192, 96, 48)); }, 0.0f));

    // Interpolated with opacity 0.5, the halved colour is mixed by its own alpha, 127 / 255.
    ClearTarget(RGBA(0, 0, 255, 255));
    ASSERT_TRUE(Run([&] { return oDevice.DrawSfxColor(GFXColor(0xFF0000FFu), Device::kSfxBlendInterpolate, 0.5f); }));
    EXPECT_TRUE(Frame([](int, int) { return Interpolated(Bytes(RGBA(127, 0, 0, 127)), Bytes(RGBA(0, 0, 255, 255))); }));
}

TEST_F(SfxColorGL, TheCopyWritesTheTextureOrMixesItByItsOwnAlpha) {
    ASSERT_TRUE(Run([&] { return oDevice.DrawSfxColorCopy(pSource, false); }));
    EXPECT_TRUE(Frame([&](int x, int y) { return Tex(x, y); }, 0.0f));
    ClearTarget(kFrame);
    ASSERT_TRUE(Run([&] { return oDevice.DrawSfxColorCopy(pSource, true); }));
    EXPECT_TRUE(Frame([&](int x, int y) { return Interpolated(Tex(x, y), Bytes(kFrame)); }));
}

TEST_F(SfxColorGL, TheByPassTakesTheOpacityAsAlphaAndAlphaReplicateSpreadsTheAlpha) {
    ASSERT_TRUE(Run([&] { return oDevice.DrawSfxByPass(pSource, Device::kSfxBlendInterpolate, 0.25f); }));
    EXPECT_TRUE(Frame([&](int x, int y) {
        Color c = Tex(x, y);
        c.f[3] = 0.25f;
        return Interpolated(c, Bytes(kFrame));
    }));
    ASSERT_TRUE(Run([&] { return oDevice.DrawSfxAlphaReplicate(pSource); }));
    EXPECT_TRUE(Frame([&](int x, int y) {
        const float a = Tex(x, y).f[3];
        return Color{{a, a, a, a}};
    }, 0.0f));
}

TEST_F(SfxColorGL, TheDownsampleAveragesTheTwoByTwoTexelsUnderEachPixel) {
    // A 2D source of twice the size, and a rectangle one of 2.5 x 1.5 times it, whose taps fall
    // half a texel around the pixel's point in the source.
    const struct {
        int iWidth, iHeight;
    } kSources[] = {{2 * kSize, 2 * kSize}, {40, 24}};
    for (const auto& s : kSources) {
        SCOPED_TRACE(testing::Message() << s.iWidth << " x " << s.iHeight);
        const std::vector<u8> texels = Texels(s.iWidth, s.iHeight, 11);
        const GFXRenderTexture* source = Texture(s.iWidth, s.iHeight, texels);
        ASSERT_EQ(source->bRectangle, s.iWidth != 2 * kSize);
        ASSERT_TRUE(Run([&] { return oDevice.DrawSfxColorDownsample(source); }));
        EXPECT_TRUE(Frame([&](int x, int y) {
            const float u = (x + 0.5f) * s.iWidth / kSize, v = (y + 0.5f) * s.iHeight / kSize;
            Color mean = {{0, 0, 0, 0}};
            for (const float du : {-0.5f, 0.5f})
                for (const float dv : {-0.5f, 0.5f}) {
                    const u8* t = &texels[(size_t(std::floor(v + dv)) * s.iWidth + size_t(std::floor(u + du))) * 4];
                    for (int c = 0; c < 4; ++c) mean.f[c] += t[c] / 255.0f / 4.0f;
                }
            return mean;
        }));
    }
}

TEST_F(SfxColorGL, MonochromeTintsTheLuminanceAloneOrMixedOverTheColour) {
    ASSERT_TRUE(Run([&] { return oDevice.DrawSfxMonochrome(pSource, Device::kSfxBlendAdd, 0.6f, 1.0f, 0.5f, 0.25f); }));
    EXPECT_TRUE(Frame([&](int x, int y) {
        const float l = Luma(Tex(x, y));
        return Added(Color{{l, l * 0.5f, l * 0.25f, 0.6f}}, Bytes(kFrame));
    }));
    ASSERT_TRUE(Run([&] { return oDevice.DrawSfxMonochrome(pSource, 0.3f, 0.9f, 0.8f, 0.2f); }));
    EXPECT_TRUE(Frame([&](int x, int y) {
        const Color c = Tex(x, y);
        const float l = Luma(c);
        return Color{{Lerp(c.f[0], l * 0.9f, 0.3f), Lerp(c.f[1], l * 0.8f, 0.3f), Lerp(c.f[2], l * 0.2f, 0.3f), 1.0f}};
    }));
}

TEST_F(SfxColorGL, ContrastPushesTheChannelsAwayFromTheMiddle) {
    for (const float amount : {0.0f, 0.4f, 1.0f}) {
        SCOPED_TRACE(amount);
        ASSERT_TRUE(Run([&] { return oDevice.DrawSfxContrast(pSource, Device::kSfxBlendInterpolate, amount); }));
        // Alpha 1: whether blended or not, the pass covers the frame.
        EXPECT_TRUE(Frame([&](int x, int y) {
            Color c = Tex(x, y);
            for (int i = 0; i < 3; ++i) c.f[i] += (c.f[i] - 0.5f) * amount;
            c.f[3] = 1.0f;
            return c;
        }, amount == 0.0f ? 0.0f : 2.0f));
    }
    // At amount 1, 0.75 reaches 1 and 0.25 falls to 0 (as their nearest bytes 192 and 63 do).
    std::vector<u8> halves(kSize * kSize * 4);
    for (size_t i = 0; i < halves.size(); ++i) halves[i] = (i / 4) % kSize < kSize / 2 ? 192 : 63;
    const GFXRenderTexture* source = Texture(kSize, kSize, halves);
    ASSERT_TRUE(Run([&] { return oDevice.DrawSfxContrast(source, Device::kSfxBlendReplace, 1.0f); }));
    EXPECT_TRUE(Frame([](int x, int) { return x < kSize / 2 ? Bytes(0xFFFFFFFFu) : Bytes(0x000000FFu); }, 0.0f));
}

TEST_F(SfxColorGL, LuminanceWritesTheWeightedSumWithTheOpacity) {
    ASSERT_TRUE(Run([&] { return oDevice.DrawSfxLuminance(pSource, Device::kSfxBlendReplace, 1.0f); }));
    EXPECT_TRUE(Frame([&](int x, int y) {
        const float l = Luma(Tex(x, y));
        return Color{{l, l, l, 1.0f}};
    }));
    ClearTarget(kFrame);
    ASSERT_TRUE(Run([&] { return oDevice.DrawSfxLuminance(pSource, Device::kSfxBlendInterpolate, 0.5f); }));
    EXPECT_TRUE(Frame([&](int x, int y) {
        const float l = Luma(Tex(x, y));
        return Interpolated(Color{{l, l, l, 0.5f}}, Bytes(kFrame));
    }));
}

TEST_F(SfxColorGL, GammaRaisesEachChannelToItsReciprocalAndGammaZeroToNothing) {
    // No channel is 0: the exponent 0 makes every one of them 1.
    const std::vector<u8> texels = Texels(kSize, kSize, 31, true);
    const GFXRenderTexture* source = Texture(kSize, kSize, texels);
    const std::vector<u8> wideTexels = Texels(20, 12, 8, true);
    const GFXRenderTexture* rectangle = Texture(20, 12, wideTexels);
    ASSERT_TRUE(rectangle->bRectangle);
    const struct {
        const GFXRenderTexture* pSource;
        const std::vector<u8>* pTexels;
        int iWidth, iHeight;
        float fGamma;
    } kCases[] = {{source, &texels, kSize, kSize, 2.2f},
                  {source, &texels, kSize, kSize, 0.5f},
                  {source, &texels, kSize, kSize, 0.0f},
                  {rectangle, &wideTexels, 20, 12, 2.2f}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << "gamma " << c.fGamma << ", width " << c.iWidth);
        ASSERT_TRUE(Run([&] { return oDevice.DrawSfxGamma(c.pSource, c.fGamma); }));
        const float exponent = c.fGamma == 0.0f ? 0.0f : 1.0f / c.fGamma;
        EXPECT_EQ(pContext->aFPConstants[0][0], exponent);
        EXPECT_TRUE(Frame([&](int x, int y) {
            Color t = Texel(*c.pTexels, c.iWidth, c.iHeight, x, y);
            for (int i = 0; i < 3; ++i) t.f[i] = std::pow(t.f[i], exponent);
            return t;
        }, 2.5f));
    }
}

TEST_F(SfxColorGL, GradingLooksTheColourUpInTheTablesAndBlendsByTheIntensity) {
    constexpr int n = 16;
    // Channel index i holds i × 17: 0 to 255 over the 16 texels.
    const GFXRenderTexture* identity = Table(n, [](int i, int j, int k) { return RGBA(i * 17, j * 17, k * 17, 255); });
    const GFXRenderTexture* inverse =
        Table(n, [](int i, int j, int k) { return RGBA(255 - i * 17, 255 - j * 17, 255 - k * 17, 255); });
    const std::vector<u8> wideTexels = Texels(20, 12, 2);
    const GFXRenderTexture* rectangle = Texture(20, 12, wideTexels);
    const auto graded = [](Color t, float alpha, const std::function<float(float)>& f) {
        for (int c = 0; c < 3; ++c) t.f[c] = f(t.f[c]);
        t.f[3] = alpha;
        return t;
    };
    const auto same = [](float v) { return v; };

    // The identity table gives the colour back, written opaque at full intensity.
    ASSERT_TRUE(Run([&] { return oDevice.DrawSfxColorGrading(pSource, 1.0f, identity, nullptr, 1.0f, 1); }));
    EXPECT_TRUE(Frame([&](int x, int y) { return graded(Tex(x, y), 1.0f, same); }, 2.5f));
    // Also from a rectangle source.
    ASSERT_TRUE(Run([&] { return oDevice.DrawSfxColorGrading(rectangle, 1.0f, identity, nullptr, 1.0f, 1); }));
    EXPECT_TRUE(Frame([&](int x, int y) { return graded(Texel(wideTexels, 20, 12, x, y), 1.0f, same); }, 2.5f));

    // Filtering mode 3 reads the nearest texel of the table.
    ASSERT_TRUE(Run([&] { return oDevice.DrawSfxColorGrading(pSource, 1.0f, identity, nullptr, 1.0f, 3); }));
    EXPECT_TRUE(Frame([&](int x, int y) {
        return graded(Tex(x, y), 1.0f, [](float v) { return std::round(v * (n - 1)) * 17.0f / 255.0f; });
    }, 0.0f));

    // Two tables mixed: a quarter of the first.
    ASSERT_TRUE(Run([&] { return oDevice.DrawSfxColorGrading(pSource, 1.0f, identity, inverse, 0.25f, 1); }));
    EXPECT_TRUE(Frame([&](int x, int y) {
        return graded(Tex(x, y), 1.0f, [](float v) { return 0.25f * v + 0.75f * (1.0f - v); });
    }, 2.5f));

    // Half intensity blends the graded colour half over the frame.
    ClearTarget(kFrame);
    ASSERT_TRUE(Run([&] { return oDevice.DrawSfxColorGrading(pSource, 0.5f, inverse, nullptr, 1.0f, 1); }));
    EXPECT_TRUE(Frame([&](int x, int y) {
        return Interpolated(graded(Tex(x, y), 0.5f, [](float v) { return 1.0f - v; }), Bytes(kFrame));
    }, 2.5f));

    // The second table alone is weighted by 1 − mix: at mix 1 the frame stays, at mix 0 it is graded.
    ClearTarget(kFrame);
    ASSERT_TRUE(Run([&] { return oDevice.DrawSfxColorGrading(pSource, 1.0f, nullptr, inverse, 1.0f, 1); }));
    EXPECT_TRUE(Frame([](int, int) { return Bytes(kFrame); }, 0.0f));
    ASSERT_TRUE(Run([&] { return oDevice.DrawSfxColorGrading(pSource, 1.0f, nullptr, inverse, -2.0f, 1); }));
    EXPECT_TRUE(Frame([&](int x, int y) { return graded(Tex(x, y), 1.0f, [](float v) { return 1.0f - v; }); }, 2.5f));
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
