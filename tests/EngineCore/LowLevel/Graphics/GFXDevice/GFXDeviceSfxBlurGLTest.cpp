// The separable blurs on llvmpipe, every pixel against the seven linearly filtered taps evaluated
// on the processor: plain and depth-aware, along both axes, over 2D and rectangle sources.
#include <gtest/gtest.h>

#include <cmath>

#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "tests/EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceSfxFixture.h"

namespace Velmora {
namespace EngineCore {
namespace {

using namespace SfxTest;
// Draws the device's horizontal and vertical blur passes and compares the frame with the same blur
// computed on the processor. A Source keeps its texels next to the texture made from them, so the
// GPU and the reference work from the same image. Run receives the draw call, then Frame receives
// a function giving the expected colour of each target pixel, so a pass must have run before its
// frame is checked. The depth-aware passes reuse the reference with weights that shrink across
// depth differences. The last test checks that refused passes leave the context's state alone.
typedef GFXDevice Device;

// The taps: offsets in steps and their weights.
const float kOffsets[7] = {-2.75f, -1.75f, -0.75f, 0.0f, 0.75f, 1.75f, 2.75f};
// The weights are symmetric and add up to 1, so dividing by their sum changes the plain blur only
// by rounding. Index 3 is the centre tap, which the depth-aware reference relies on.
const float kWeights[7] = {0.05f, 0.1f, 0.2f, 0.3f, 0.2f, 0.1f, 0.05f};

// A source image with its record.
struct Source {
    int iWidth;
    int iHeight;
    // Kept after the upload because the reference samples these bytes itself instead of reading
    // the texture back.
    std::vector<u8> aTexels;
    const GFXRenderTexture* pTexture;

    // The texel coordinates of target pixel (x, y) moved by offset texels along the axis.
    float S(int x, float offset, bool vertical) const { return (x + 0.5f) * iWidth / kSize + (vertical ? 0 : offset); }
    // Maps the pixel's centre onto the source's height, then moves it only for a vertical blur.
    // With a source as tall as the target, row 4 gives 4.5, a texel centre; an offset of 0.75
    // gives 5.25, where linear filtering takes a quarter of texel 4 and three quarters of texel 5.
    float T(int y, float offset, bool vertical) const {
        return (y + 0.5f) * iHeight / kSize + (vertical ? offset : 0);
    }
};

// Pairs the processor's reference blur with the device passes it is compared to, so that the tests
// differ just in source, axis, step, opacity and weights.
class SfxBlurGL : public SfxGL {
protected:
    Source MakeSource(int width, int height, u8 seed) {
        Source source = {width, height, Texels(width, height, seed), nullptr};
        source.pTexture = Texture(width, height, source.aTexels);
        return source;
    }
    // The blur of pixel (x, y): the taps step texels apart, weighted by weight(k, tap coordinates)
    // and divided by the weights' sum; alpha the opacity.
    static Color Blur(const Source& source, int x, int y, bool vertical, float step, float opacity,
                      const std::function<float(int, float, float)>& weight) {
        Color sum = {{0, 0, 0, 0}};
        float total = 0;
        for (int k = 0; k < 7; ++k) {
            // The step stretches the tap spacing: at step 2.5 the outermost tap lies 2.75 * 2.5 =
            // 6.875 texels from the centre.
            const float s = source.S(x, kOffsets[k] * step, vertical), t = source.T(y, kOffsets[k] * step, vertical);
            const float w = weight(k, s, t);
            const Color c = Bilinear(source.aTexels, source.iWidth, source.iHeight, s, t);
            for (int i = 0; i < 4; ++i) sum.f[i] += w * c.f[i];
            total += w;
        }
        // Dividing by the weights actually used keeps the brightness when taps are weighed down.
        // If only the centre remains, its 0.3 share divided by 0.3 gives back its own colour. The
        // centre's full weight also keeps the divisor above 0. Alpha is left out because the
        // opacity replaces it.
        for (int i = 0; i < 3; ++i) sum.f[i] /= total;
        sum.f[3] = opacity;
        return sum;
    }
    static float Plain(int k, float, float) { return kWeights[k]; }

    bool BlurPass(const Source& source, bool vertical, float opacity, float step) {
        return Run([&] {
            return vertical ? oDevice.DrawSfxBlurV(source.pTexture, kWrite, opacity, step)
                            : oDevice.DrawSfxBlurU(source.pTexture, kWrite, opacity, step);
        });
    }
};

TEST_F(SfxBlurGL, TheBlurAveragesSevenTapsAlongItsAxis) {
    const Source square = MakeSource(kSize, kSize, 3), rectangle = MakeSource(24, 20, 9);
    // Makes sure the rectangle cases really use a rectangle texture, whose coordinates count
    // texels instead of running from 0 to 1.
    ASSERT_TRUE(rectangle.pTexture->bRectangle);
    const struct {
        const char* sName;
        const Source& oSource;
        bool bVertical;
        float fStep;
    } kCases[] = {
        {"U of a 2D texture", square, false, 1.0f},  {"V of a 2D texture", square, true, 1.0f},
        {"U, step 2.5", square, false, 2.5f},         {"U of a rectangle", rectangle, false, 1.0f},
        {"V of a rectangle", rectangle, true, 1.5f},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.sName);
        ASSERT_TRUE(BlurPass(c.oSource, c.bVertical, 1.0f, c.fStep));
        EXPECT_TRUE(
            Frame([&](int x, int y) { return Blur(c.oSource, x, y, c.bVertical, c.fStep, 1.0f, Plain); }));
    }
}

TEST_F(SfxBlurGL, StepZeroReproducesTheSourceWithTheOpacityAsAlpha) {
    for (const bool rect : {false, true}) {
        const Source source = rect ? MakeSource(32, 24, 21) : MakeSource(kSize, kSize, 21);
        for (const bool vertical : {false, true}) {
            SCOPED_TRACE(rect ? "rectangle" : "2D");
            // At step 0 the seven taps fall on one point and their weights add up to 1, so the
            // result is a single filtered read of the source on either axis.
            ASSERT_TRUE(BlurPass(source, vertical, 0.6f, 0.0f));
            EXPECT_TRUE(Frame([&](int x, int y) {
                Color c = Bilinear(source.aTexels, source.iWidth, source.iHeight, source.S(x, 0, false),
                                   source.T(y, 0, false));
                c.f[3] = 0.6f;
                return c;
            }, 1.0f));
        }
    }
}

TEST_F(SfxBlurGL, OneStepIsATexelOfTheAxis) {
    // A 2D texture 256 x 64: the outer taps of U sit 2.75 / 256 away, those of V 2.75 / 64.
    const GFXRenderTexture* wide = Texture(256, 64, Texels(256, 64, 1));
    // The width is four times the height, so a pass that divided by the wrong dimension would be
    // off by a factor of four.
    for (const bool vertical : {false, true}) {
        ASSERT_TRUE(Run([&] {
            return vertical ? oDevice.DrawSfxBlurV(wide, kWrite, 1.0f, 1.0f)
                            : oDevice.DrawSfxBlurU(wide, kWrite, 1.0f, 1.0f);
        }));
        const float size = vertical ? 64.0f : 256.0f;
        // The pass leaves its tap distances in the first vertex program constant, where they can
        // be read after drawing. Three are enough, since the taps mirror each other around a
        // centre at 0. For U the first is 0.75 / 256, about 0.0029.
        const float* offsets = pContext->aVPConstants[0];
        EXPECT_FLOAT_EQ(offsets[0], 0.75f / size);
        EXPECT_FLOAT_EQ(offsets[1], 1.75f / size);
        EXPECT_FLOAT_EQ(offsets[2], 2.75f / size);
    }
}

TEST_F(SfxBlurGL, TheSmartBlurWeighsTapsDownAcrossDepthSteps) {
    const Source source = MakeSource(kSize, kSize, 40);
    // Packed depth (red and green carry it): columns in bands of three at 0.2, 0.5 and 0.9 of
    // depthScale, rows above 8 a little farther.
    std::vector<u8> depthTexels(kSize * kSize * 4, 0);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            u8* t = &depthTexels[(size_t(y) * kSize + x) * 4];
            // Red steps every three columns: 51, 128 and 230 out of 255 become depths of about
            // 2.0, 5.0 and 9.0 at a scale of 10. Neighbouring bands differ by more than the range
            // of 2.5 used below, so taps across a band edge lose their whole weight.
            t[0] = u8((x / 3) % 3 == 0 ? 51 : ((x / 3) % 3 == 1 ? 128 : 230));
            // Green is worth 1/255 of red, so 200 adds only about 0.03 to the scaled depth. Across
            // this row edge a tap keeps nearly 99% of its weight at range 2.5, which exercises the
            // partial falloff.
            t[1] = u8(y > 8 ? 200 : 0);
        }
    const GFXRenderTexture* depth = Texture(kSize, kSize, depthTexels);
    const float depthScale = 10.0f;
    // The processor's depth at texel coordinates, read nearest.
    const auto depthAt = [&](float s, float t) {
        // Read without filtering, because blending texels from two bands would yield a depth that
        // neither of them has.
        const Color d = Nearest(depthTexels, kSize, kSize, s, t);
        // Each channel counts 1/255 of the one before it, hence the divisors 255, 255 squared and
        // 255 cubed.
        return (d.f[0] + d.f[1] / 255 + d.f[2] / 65025 + d.f[3] / 16581375) * depthScale;
    };

    for (const bool vertical : {false, true}) {
        for (const float range : {0.0f, 2.5f}) {
            SCOPED_TRACE(testing::Message() << (vertical ? "V" : "U") << " range " << range);
            ASSERT_TRUE(Run([&] {
                return vertical ? oDevice.DrawSfxSmartBlurV(source.pTexture, kWrite, 0.8f, 1.0f,
                                                            depth, 7.0f, depthScale, range)
                                : oDevice.DrawSfxSmartBlurU(source.pTexture, kWrite, 0.8f, 1.0f,
                                                            depth, 7.0f, depthScale, range);
            }));
            // A range of 0 keeps every tap's full weight: the plain blur.
            EXPECT_TRUE(Frame([&](int x, int y) {
                const float d0 = depthAt(source.S(x, 0, vertical), source.T(y, 0, vertical));
                return Blur(source, x, y, vertical, 1.0f, 0.8f, [&](int k, float s, float t) {
                    // The range test must come before the division below, which would otherwise
                    // divide by 0.
                    if (k == 3 || range == 0.0f) return kWeights[k];
                    const float difference = std::fabs(depthAt(s, t) - d0) / range;
                    // The weight falls linearly with the depth difference and stops at 0 once the
                    // difference reaches the range; without the clamp, distant taps would count
                    // negatively.
                    return kWeights[k] * (1 - std::fmin(difference, 1.0f));
                });
            }));
        }
    }
    // Its depth texture stays bound, filtered linearly again.
    EXPECT_NE(pContext->aTextureUnits[1].pTextureNames, nullptr);
    EXPECT_EQ(pContext->aTextureUnits[1].eMinFilter, u32(Context::kMinLinear));
}

TEST_F(SfxBlurGL, WithoutDepthTheSmartBlurIsThePlainBlur) {
    const Source source = MakeSource(kSize, kSize, 50);
    for (const bool vertical : {false, true}) {
        ASSERT_TRUE(Run([&] {
            return vertical ? oDevice.DrawSfxSmartBlurV(source.pTexture, kWrite, 0.5f, 2.0f, nullptr,
                                                        0, 1.0f, 1.0f)
                            : oDevice.DrawSfxSmartBlurU(source.pTexture, kWrite, 0.5f, 2.0f, nullptr,
                                                        0, 1.0f, 1.0f);
        }));
        // The depth-related arguments, including a nonzero range, must have no effect when there
        // is no depth texture. Step 2 and opacity 0.5 still apply.
        EXPECT_TRUE(Frame([&](int x, int y) { return Blur(source, x, y, vertical, 2.0f, 0.5f, Plain); }));
    }
}

TEST_F(SfxBlurGL, ABlurThatCannotDrawChangesNothing) {
    const Source source = MakeSource(kSize, kSize, 60);
    ASSERT_TRUE(oDevice.DrawSfxBegin());
    const struct {
        const char* sName;
        std::function<bool()> fPass;
    } kCases[] = {
        {"blur U of nothing", [&] { return oDevice.DrawSfxBlurU(nullptr, Device::kSfxBlendAdd, 1, 1); }},
        {"blur V of nothing", [&] { return oDevice.DrawSfxBlurV(nullptr, Device::kSfxBlendAdd, 1, 1); }},
        {"smart blur of nothing",
         [&] { return oDevice.DrawSfxSmartBlurU(nullptr, Device::kSfxBlendAdd, 1, 1, source.pTexture, 0, 1, 1); }},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.sName);
        // Taken after DrawSfxBegin and anew for each case, so the comparison covers just the
        // refused call and not the state that beginning the effects set up.
        const ContextState before(*pContext);
        EXPECT_FALSE(c.fPass());
        EXPECT_TRUE(ContextState(*pContext) == before);
    }
    // Programs are needed.
    oDevice.oInput.bProgrammableFragment = 0;
    // The source is valid this time, so the refusal must come from the fragment program flag that
    // was just cleared.
    const ContextState before(*pContext);
    EXPECT_FALSE(oDevice.DrawSfxBlurU(source.pTexture, Device::kSfxBlendAdd, 1, 1));
    EXPECT_TRUE(ContextState(*pContext) == before);
    // Refused passes must not upset the begin and end pairing: ending still succeeds after four of
    // them.
    EXPECT_TRUE(oDevice.DrawSfxEnd());
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
