// The depth passes on llvmpipe, every pixel against the pass's formula evaluated on the processor:
// depth packing, the depth-of-field blend, silhouette outlines, ambient occlusion, the soft-shadow
// and soft-particle application, and the depth copies, which draw only without programs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "EngineCore/LowLevel/Core/Math/Matrix44.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceSfxPass.h"
#include "tests/EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceSfxFixture.h"
#include "tests/support/DeviceTextureRecords.h"

namespace Velmora {
namespace EngineCore {
namespace {

using namespace SfxTest;
typedef GFXDevice Device;

float Clamp01(float x) { return std::min(std::max(x, 0.0f), 1.0f); }
// The view distance of window depth z between near n and far f.
float Distance(float z, float n, float f) { return f * n / (f - z * (f - n)); }
// Each channel carries the part the one before was too coarse for: red in steps of 1/255, green
// 1/255 of that, then blue and alpha by 255 again (65025 = 255², 16581375 = 255³). The packing
// test reads the target through this and the occlusion reference reads its depth texture.
float Unpack(const Color& c) { return c.f[0] + c.f[1] / 255 + c.f[2] / 65025 + c.f[3] / 16581375; }

// Gives each depth test a target already filled with kFrame, so blended passes have a known
// destination, and gives the tests a way to build depth textures from a formula.
class SfxDepthGL : public SfxGL {
protected:
    void SetUp() override {
        SfxGL::SetUp();
        ClearTarget(kFrame);
    }
    // The noise texture goes first, while the device still has whatever maker is set; then the
    // maker is detached and the base fixture is taken down last.
    void TearDown() override {
        oDevice.ReleaseNoiseTexture();
        oDevice.SetTextureMaker(nullptr);
        SfxGL::TearDown();
    }
    // A texture of width x height whose red channel is red(x, y), the others 0.
    const GFXRenderTexture* RedTexture(int width, int height, std::vector<u8>& texels,
                                       const std::function<u8(int, int)>& red) {
        // The buffer belongs to the caller, who keeps it as the processor's copy of the texture:
        // the expected values are computed from it after the pass has run. The assign also clears
        // what an earlier use left in it.
        texels.assign(size_t(width) * height * 4, 0);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) texels[(size_t(y) * width + x) * 4] = red(x, y);
        return Texture(width, height, texels);
    }

    // Four different values, none of them 0 or 255, so swapped channels or a missing blend change
    // the result.
    static constexpr u32 kFrame = RGBA(0x30, 0x90, 0xC0, 0x80);
};

TEST_F(SfxDepthGL, PackingStoresTheViewDistanceOverFarBelowOne) {
    // Near 1, far 100: z = 0 is 0.01, z = 1 just below 1; the columns between spread over the range.
    std::vector<u8> depthTexels;
    // The first and last columns are pinned to the two ends of the range because the loop below
    // has separate checks for them. Between them the byte wraps at 256: x = 2, y = 3 gives 74 + 33
    // = 107.
    const GFXRenderTexture* depth = RedTexture(kSize, kSize, depthTexels, [](int x, int y) {
        return u8(x == 0 ? 0 : (x == kSize - 1 ? 255 : (x * 37 + y * 11) % 256));
    });
    ASSERT_TRUE(Run([&] { return oDevice.DrawSfxDepthLinearizeAndPack(depth, 1.0f, 100.0f); }));
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const float z = TexelAt(depthTexels, kSize, kSize, x, y).f[0];
            const float unpacked = Unpack(Pixel(x, y));
            // The tolerance is three steps of the green channel, far finer than the 1/255 steps of
            // red, so a pass that filled only red would fail. Byte 128 is z = 0.502, a distance of
            // 100 / (100 - 49.7) = 1.99, and 0.0199 once divided by far.
            EXPECT_NEAR(unpacked, Distance(z, 1, 100) / 100, 3.0f / 65025) << x << ", " << y;
            if (x == 0) {
                EXPECT_NEAR(unpacked, 0.01f, 1.0f / 65025);
            } else if (x == kSize - 1) {
                // At z = 1 the formula gives exactly 1. The stored value has to stay under that
                // and still lie within the tolerance above.
                EXPECT_LT(unpacked, 1.0f);
            }
        }
}

TEST_F(SfxDepthGL, TheDepthBlendFadesTheBlurredImageInAroundTheFocus) {
    const std::vector<u8> colour = Texels(kSize, kSize, 17);
    const std::vector<u8> rectangleColour = Texels(24, 20, 18);
    std::vector<u8> depthTexels;
    const GFXRenderTexture* texture = Texture(kSize, kSize, colour);
    const GFXRenderTexture* rectangle = Texture(24, 20, rectangleColour);
    const GFXRenderTexture* depth =
        RedTexture(kSize, kSize, depthTexels, [](int x, int y) { return u8((x * 16 + y * 7) % 256); });
    const float n = 1, f = 20, opacity = 0.8f;
    // The reference for one pixel. Colour comes from the source, and alpha alone carries the blur
    // amount, since the pass is run with kWrite and its output is compared without mixing in the
    // frame.
    const auto expected = [&](int x, int y, bool rect, float focus, float range) {
        // The 24 x 20 source does not lie texel on pixel, so its colour is interpolated at the
        // pixel centre scaled to texels: pixel 0 reads at 0.75 across and 0.625 up.
        Color c = rect ? Bilinear(rectangleColour, 24, 20, (x + 0.5f) * 24 / kSize, (y + 0.5f) * 20 / kSize)
                       : TexelAt(colour, kSize, kSize, x, y);
        // Divided by far - near and not by far, so the value does not run from 0 to 1: with near 1
        // and far 20 it goes from 1/19 = 0.053 to 20/19 = 1.053.
        const float d = Distance(TexelAt(depthTexels, kSize, kSize, x, y).f[0], n, f) / (f - n);
        // Full blur at the camera, falling to none at the focus: with focus 0.3 a distance of 0.15
        // gives 0.5. Focus 0 is handled apart because it would divide by zero.
        const float nearAmount = focus > 0 ? 1 - Clamp01(d / focus) : 1.0f;
        // The slope of the far blur depends on the range: 0.5 gives t = 0.5 and 0.7 gives t =
        // 0.42. A range of 0 or 1 makes t zero, and the far part then drops out instead of
        // dividing by it.
        const float t = (1 - range) * 2 * range;
        const float farAmount = t > 0 ? Clamp01(d - range) / t : 0.0f;
        // The sum is clamped before the opacity is applied, so alpha never exceeds the opacity
        // even where the near and far parts overlap.
        c.f[3] = Clamp01(nearAmount + farAmount) * opacity;
        return c;
    };
    // fFocus is what the pass is given and fFocusSeen what the reference uses. They differ only
    // for 1.5, which must act as 1.
    const struct {
        float fFocus, fRange, fFocusSeen;
        bool bRectangle;
    } kCases[] = {
        {0.0f, 0.5f, 0.0f, false},  // 1 / focus = 0: in front everywhere, alpha the opacity
        {0.3f, 0.5f, 0.3f, false},  // t = 0.5: far = clamp01(D - 0.5) x 2
        {1.5f, 0.5f, 1.0f, false},  // as focus 1
        {0.4f, 0.7f, 0.4f, true},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << "focus " << c.fFocus << ", range " << c.fRange);
        ASSERT_TRUE(Run([&] {
            return oDevice.DrawSfxDepthBlend(c.bRectangle ? rectangle : texture, kWrite, opacity, depth, n, f, c.fFocus,
                                             c.fRange);
        }));
        EXPECT_TRUE(Frame([&](int x, int y) { return expected(x, y, c.bRectangle, c.fFocusSeen, c.fRange); }));
        // Besides the picture, the pass has to leave the second texture unit empty, so that
        // nothing of it carries over into later draws.
        EXPECT_EQ(pContext->aTextureUnits[1].pTextureNames, nullptr);
    }
}

// An exact half goes down: 1.5 gives 1 and 2.5 gives 2, which neither rounding halves up nor
// rounding them to even would produce. The smallest step is 1, also for zero and negative widths,
// so the neighbours never fall on the centre texel.
TEST_F(SfxDepthGL, TheOutlineStepIsTheRoundedWidth) {
    const struct {
        float fWidth;
        s32 iStep;
    } kCases[] = {{1.5f, 1}, {1.6f, 2}, {0.2f, 1}, {0.0f, 1}, {2.5f, 2}, {2.51f, 3}, {-4.0f, 1}};
    for (const auto& c : kCases) EXPECT_EQ(GFXDeviceSfxPass::OutlineStep(c.fWidth), c.iStep) << c.fWidth;
}

TEST_F(SfxDepthGL, TheOutlineMarksPixelsWhoseDiagonalNeighboursLieFarther) {
    // A near block in front of a far, slightly sloped background, on a 20 x 12 rectangle depth.
    std::vector<u8> depthTexels;
    // The block holds bytes 126 to 133, which is 1.9 to 2.1 units away, and the background 240 to
    // 247, about 13 to 20 units. With a fade from 2 to 12 the block keeps nearly full strength
    // while the background fades out completely.
    const GFXRenderTexture* depth = RedTexture(20, 12, depthTexels, [](int x, int y) {
        return u8(x >= 6 && x < 14 && y >= 3 && y < 9 ? 120 + x : 240 + (x + y) / 4);
    });
    ASSERT_TRUE(depth->bRectangle);
    const float n = 1, f = 50, threshold = 0.2f, opacity = 0.9f;
    const GFXColor colour(RGBA(200, 40, 90, 255));
    const struct {
        float fWidth;
        float fFadeStart, fFadeEnd;
    } kCases[] = {{1.5f, 2.0f, 12.0f}, {1.6f, 2.0f, 12.0f}, {0.2f, 5.0f, 5.0f}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << "width " << c.fWidth << ", fade " << c.fFadeStart << " to " << c.fFadeEnd);
        // The same rounding that the step test pins down. The step is counted in texels of the
        // depth texture, not in pixels of the target.
        const int k = GFXDeviceSfxPass::OutlineStep(c.fWidth);
        ASSERT_TRUE(Run([&] {
            return oDevice.DrawSfxDepthOutline(colour, kWrite, opacity, threshold, c.fWidth, c.fFadeStart, c.fFadeEnd,
                                               depth, n, f);
        }));
        int edges = 0;
        EXPECT_TRUE(Frame([&](int x, int y) {
            const float s = (x + 0.5f) * 20 / kSize, t = (y + 0.5f) * 12 / kSize;
            const auto distance = [&](float ds, float dt) {
                return Distance(Nearest(depthTexels, 20, 12, s + ds, t + dt).f[0], n, f);
            };
            const float centre = distance(0, 0);
            // Negated, this is the sum of the four diagonal distances less four times the centre.
            // It is positive where neighbours lie farther, so the line falls on the near side of a
            // step. The threshold scales with the centre distance: at distance 2 and threshold 0.2
            // an excess of 0.4 is enough, and a single neighbour at 13 adds 11.
            const float a = 4 * centre - distance(k, k) - distance(-k, -k) - distance(k, -k) - distance(-k, k);
            const float edge = -a >= centre * threshold ? 1.0f : 0.0f;
            // Equal fade distances use 0 as the inverse: no fade.
            const float inverse = c.fFadeEnd == c.fFadeStart ? 0.0f : 1 / (c.fFadeEnd - c.fFadeStart);
            const float fade = 1 - Clamp01((centre - c.fFadeStart) * inverse);
            // Counted as a side effect of evaluating the expected frame. The check after it makes
            // sure the scene really has outlined pixels, as a frame without edges would prove
            // little.
            edges += edge > 0;
            Color out = Bytes(colour.iRGBA);
            // The outline colour is written everywhere, and only alpha tells an edge from the
            // rest.
            out.f[3] = edge * fade * opacity;
            return out;
        }));
        EXPECT_GT(edges, 0);
        EXPECT_FLOAT_EQ(pContext->aFPConstants[3][0], float(k));
    }
}

// Ambient occlusion over a bumpy surface 5 to 7 units away (packed depth 12 x 12, normals 24 x 24,
// both rectangles) with the device's kernel and noise texture.
class SfxOcclusionGL : public SfxDepthGL {
protected:
    // Builds both inputs as bytes, uploads them and keeps the bytes, so that Occlusion reads the
    // same quantised values as the pass.
    void SetUp() override {
        SfxDepthGL::SetUp();
        aDepth.assign(12 * 12 * 4, 0);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x) {
                const float linear = (6 + 0.9f * std::sin(x * 1.7f) * std::cos(y * 1.3f)) / kFar;
                // The inverse of Unpack: each channel keeps the fraction the previous one cut off.
                // For 0.06, red is 15.3 cut to 15, green takes the 0.3 as byte 76 and blue the
                // rest as 127, which adds up to 0.06 again. The bytes must be truncated, because
                // rounding up would count the remainder twice. Alpha stays 0.
                const float scaled[3] = {linear, linear * 255, linear * 65025};
                for (int c = 0; c < 3; ++c)
                    aDepth[(size_t(y) * 12 + x) * 4 + c] = u8((scaled[c] - std::floor(scaled[c])) * 255);
            }
        aNormals.assign(24 * 24 * 4, 255);
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x) {
                // x and y swing between bytes 67 and 187 around the middle, while z stays at 230,
                // about 0.8 after decoding. The normals therefore tilt but keep facing the viewer,
                // who looks down negative z.
                u8* t = &aNormals[(size_t(y) * 24 + x) * 4];
                t[0] = u8(127 + 60 * std::sin(x * 0.9f + y));
                t[1] = u8(127 + 60 * std::cos(y * 0.7f - x));
                t[2] = 230;
            }
        pDepth = Texture(12, 12, aDepth);
        pNormals = Texture(24, 24, aNormals);
        // 60 degrees, square, near 1, far 100.
        const float a = 1 / std::tan(0.5236f), c = -101.0f / 99, d = -200.0f / 99;
        mProjection.CreateIdentity();
        mProjection.m[0] = mProjection.m[5] = a;
        mProjection.m[10] = c;
        mProjection.m[14] = d;
        // The matrix is stored by columns, so this is row 3, column 2, and it makes w equal to -z.
        // Element 15 must be cleared because the identity left a 1 there.
        mProjection.m[11] = -1;
        mProjection.m[15] = 0;
        ASSERT_TRUE(mInverse.SetInverse(mProjection));
        // The device's own function fills the reference noise, so the test cannot drift from the
        // texels the pass uses.
        aNoise.resize(GFXDevice::kNoiseTextureTexelBytes);
        GFXDevice::ComputeNoiseTexels(aNoise.data());
    }
    // Row r of a matrix times v.
    static float Row(const Matrix44& m, int r, const float v[4]) {
        return m.m[r] * v[0] + m.m[4 + r] * v[1] + m.m[8 + r] * v[2] + m.m[12 + r] * v[3];
    }
    // Mirrored repeat of a coordinate in 0..1 units.
    static float Mirrored(float c) {
        // The coordinate is folded into a period of 2 and its second half runs backwards: 1.25
        // becomes 0.75. Using floor keeps this right for negative coordinates too.
        const float period = c - 2 * std::floor(c / 2);
        return period > 1 ? 2 - period : period;
    }
    // The reference for one pixel: rebuild the surface point from its depth, turn the kernel into
    // the frame of the surface normal, then count the samples that lie behind the stored depth.
    float Occlusion(int px, int py, u32 samples) const {
        const float u = (px + 0.5f) / kSize, v = (py + 0.5f) / kSize;
        const float screen[4] = {2 * u - 1, 2 * v - 1, -1, 1};
        // For this projection the result always has z = -1, so no division by w is needed, and
        // multiplying by the depth lands on the surface at view z = -depth.
        const float ray[3] = {Row(mInverse, 0, screen), Row(mInverse, 1, screen), Row(mInverse, 2, screen)};
        const float depth = Unpack(Nearest(aDepth, 12, 12, u * 12, v * 12)) * kFar;
        // The surface lies inside the fade range, so the fade is tested with values between 0 and
        // 1: a depth of 6 gives 1 - 2 / 5 = 0.6.
        const float fade = 1 - Clamp01((depth - kFadeStart) / (kFadeEnd - kFadeStart));
        const Color nt = Nearest(aNormals, 24, 24, u * 24, v * 24);
        // One noise texel per texel of the normals. The 24 texels cover the 16 of the noise one
        // and a half times, hence the mirrored coordinate.
        const Color zt = Nearest(aNoise, 16, 16, Mirrored(u * 24 / 16) * 16, Mirrored(v * 24 / 16) * 16);
        float normal[3], noise[3], tangent[3], bitangent[3];
        for (int i = 0; i < 3; ++i) normal[i] = nt.f[i] * 2 - 1, noise[i] = zt.f[i] * 2 - 1;
        const auto normalise = [](float* w) {
            const float scale = 1 / std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
            for (int i = 0; i < 3; ++i) w[i] *= scale;
        };
        normalise(normal);
        // Taking away the part along the normal leaves a tangent at right angles to it, turned
        // differently from pixel to pixel by the noise. This holds only because the normal has
        // already been scaled to length 1. The bitangent is tangent x normal; the opposite order
        // would mirror the kernel's second axis.
        const float dot = normal[0] * noise[0] + normal[1] * noise[1] + normal[2] * noise[2];
        for (int i = 0; i < 3; ++i) tangent[i] = noise[i] - normal[i] * dot;
        normalise(tangent);
        for (int i = 0; i < 3; ++i)
            bitangent[i] = tangent[(i + 1) % 3] * normal[(i + 2) % 3] - tangent[(i + 2) % 3] * normal[(i + 1) % 3];
        float sum = 0;
        for (u32 i = 0; i < samples; ++i) {
            // Read from the device itself, so both sides use the same sample directions.
            const float* k = oDevice.oInternal.aRandomHemisphereKernel[i];
            float s[4] = {0, 0, 0, 1};
            for (int j = 0; j < 3; ++j)
                s[j] = ray[j] * depth + kRadius * (tangent[j] * k[0] + bitangent[j] * k[1] + normal[j] * k[2]);
            // The sample is projected back to the screen to find which depth texel covers it; the
            // division by w and the scale by 12 give texel coordinates.
            const float w = Row(mProjection, 3, s);
            const float x = (Row(mProjection, 0, s) / w * 0.5f + 0.5f) * 12;
            const float y = (Row(mProjection, 1, s) / w * 0.5f + 0.5f) * 12;
            const float sampled = Unpack(Nearest(aDepth, 12, 12, x, y)) * kFar + kBias;
            // A sample counts when the stored surface, moved back by the bias, is nearer than the
            // sample. Its weight falls with the gap between that surface and the pixel's own
            // depth: a gap of 0.3 at radius 0.6 counts half, and from 0.6 on nothing, so distant
            // foreground objects cast no dark halo.
            if (sampled < -s[2]) sum += 1 - Clamp01(std::fabs(sampled - depth) / kRadius);
        }
        return Clamp01(sum * kStrength / float(samples)) * fade;
    }
    bool Occlude(u32 samples, const GFXRenderTexture* depth, const GFXRenderTexture* normals) {
        // The bias is handed over negated while the reference adds kBias to the sampled depth, so
        // the two signs have to change together.
        return oDevice.DrawSfxSSAO(kColour, Device::kSfxBlendReplace, 1.0f, kRadius, kStrength, -kBias, kFadeStart,
                                   kFadeEnd, samples, depth, normals, nullptr, kFar, mProjection);
    }

    static constexpr float kFar = 100, kRadius = 0.6f, kStrength = 1.5f, kBias = 0.02f, kFadeStart = 4, kFadeEnd = 9;
    const GFXColor kColour = GFXColor(RGBA(51, 77, 128, 255));
    std::vector<u8> aDepth, aNormals, aNoise;
    const GFXRenderTexture* pDepth = nullptr;
    const GFXRenderTexture* pNormals = nullptr;
    Matrix44 mProjection, mInverse;
};

TEST_F(SfxOcclusionGL, OccludedKernelSamplesDarkenTowardsTheColour) {
    Velmora::Test::DeviceTextureRecords maker(oDevice);
    // The pass needs a maker to obtain its noise texture; without one it refuses to draw, as the
    // next test shows.
    oDevice.SetTextureMaker(&maker);
    const Color colour = Bytes(kColour.iRGBA);
    for (const u32 samples : {8u, 16u, 24u, 32u}) {
        SCOPED_TRACE(testing::Message() << samples << " samples");
        ASSERT_TRUE(Run([&] { return Occlude(samples, pDepth, pNormals); }));
        int occluded = 0;
        EXPECT_TRUE(Frame([&](int x, int y) {
            const float occlusion = Occlusion(x, y, samples);
            occluded += occlusion > 0.05f;
            Color out;
            // A blend from white to the colour: occlusion 0.5 with a red of 51 / 255 = 0.2 gives
            // 0.6. No occlusion leaves white.
            for (int i = 0; i < 3; ++i) out.f[i] = 1 + occlusion * (colour.f[i] - 1);
            out.f[3] = 1;
            return out;
        }, 3.0f));
        // Some pixels must be occluded and some not; otherwise a constant frame could match.
        EXPECT_GT(occluded, 0);
        EXPECT_LT(occluded, kSize * kSize);
    }
    // The maker is local to this test and is gone before TearDown runs, so the noise texture has
    // to be released here.
    oDevice.ReleaseNoiseTexture();
}

TEST_F(SfxOcclusionGL, OcclusionIsRefusedWithoutItsInputs) {
    const GFXRenderTexture* square = Texture(kSize, kSize, Texels(kSize, kSize, 1));
    // Begin and end are called directly because the state has to be captured between them: a
    // refused pass must return false and leave the context exactly as it was.
    ASSERT_TRUE(oDevice.DrawSfxBegin());
    // No texture maker: no noise texture.
    {
        const ContextState before(*pContext);
        EXPECT_FALSE(Occlude(8, pDepth, pNormals));
        EXPECT_TRUE(ContextState(*pContext) == before);
    }
    // From here on the noise texture can be made, so each refusal below comes from the one input
    // its case names.
    Velmora::Test::DeviceTextureRecords maker(oDevice);
    oDevice.SetTextureMaker(&maker);
    const struct {
        const char* sName;
        u32 iSamples;
        const GFXRenderTexture* pDepth;
        const GFXRenderTexture* pNormals;
    } kCases[] = {
        {"12 samples", 12, pDepth, pNormals}, {"0 samples", 0, pDepth, pNormals},
        {"40 samples", 40, pDepth, pNormals}, {"no depth", 8, nullptr, pNormals},
        {"no normals", 8, pDepth, nullptr},   {"2D depth", 8, square, pNormals},
        {"2D normals", 16, pDepth, square},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.sName);
        const ContextState before(*pContext);
        EXPECT_FALSE(Occlude(c.iSamples, c.pDepth, c.pNormals));
        EXPECT_TRUE(ContextState(*pContext) == before);
    }
    EXPECT_TRUE(oDevice.DrawSfxEnd());
    oDevice.ReleaseNoiseTexture();
}

TEST_F(SfxDepthGL, TheSoftShadowMaskModulatesTheFrameTowardsTheShadowColour) {
    const std::vector<u8> mask = Texels(kSize, kSize, 3);
    const GFXRenderTexture* texture = Texture(kSize, kSize, mask);
    oDevice.oInput.cShadowColor = GFXColor(RGBA(0x40, 0x80, 0xC0, 0xFF));
    const Color shadow = Bytes(RGBA(0x40, 0x80, 0xC0, 0xFF)), frame = Bytes(kFrame);
    ASSERT_TRUE(Run([&] { return oDevice.DrawSfxApplySoftShadows(texture); }));
    EXPECT_TRUE(Frame([&](int x, int y) {
        const float m = TexelAt(mask, kSize, kSize, x, y).f[0];
        // The mask's red moves the factor from 1 towards the shadow colour: red 0.5 with a shadow
        // of 0x40 (0.251) multiplies the frame by 0.63. Alpha keeps the frame's value, unlike in
        // the pass without programs below, where all four channels are multiplied.
        Color out = frame;
        for (int i = 0; i < 3; ++i) out.f[i] *= 1 + m * (shadow.f[i] - 1);
        return out;
    }));
    // Without programs the mask itself modulates the frame.
    ClearTarget(kFrame);
    oDevice.oInput.bProgrammableVertex = oDevice.oInput.bProgrammableFragment = 0;
    ASSERT_TRUE(Run([&] { return oDevice.DrawSfxApplySoftShadows(texture); }));
    EXPECT_TRUE(Frame([&](int x, int y) {
        const Color m = TexelAt(mask, kSize, kSize, x, y);
        Color out = frame;
        for (int i = 0; i < 4; ++i) out.f[i] *= m.f[i];
        return out;
    }));
}

TEST_F(SfxDepthGL, SoftParticlesAreLaidOverInsideTheirScreenRectangle) {
    const float window[4] = {0, 0, 800, 600};
    // The rectangle is left, bottom, right, top in -1..1, and the scissor is x, y, width, height
    // in pixels. In the last case y from -0.25 to 0.75 is 225 to 525 from the bottom, so counted
    // from the top it starts at 600 - 525 = 75 and is 300 high.
    const struct {
        Vector4 oRect;
        bool bFlip;
        s32 aScissor[4];
    } kScissors[] = {
        {Vector4(-1, -1, 1, 1), false, {0, 0, 800, 600}},
        {Vector4(-2, -3, 4, 5), false, {0, 0, 800, 600}},  // clamped to the screen
        {Vector4(-1, 0, 0, 1), false, {0, 300, 400, 300}},
        {Vector4(-1, 0, 0, 1), true, {0, 0, 400, 300}},  // rows from the top
        {Vector4(-0.5f, -0.25f, 0.5f, 0.75f), true, {200, 75, 400, 300}},
    };
    for (const auto& c : kScissors) {
        s32 scissor[4];
        GFXDeviceSfxPass::ScreenRectScissor(window, c.oRect, c.bFlip, 600, scissor);
        EXPECT_EQ(std::vector<s32>(scissor, scissor + 4), std::vector<s32>(c.aScissor, c.aScissor + 4));
    }

    // The lower right quarter of the 16 x 16 target.
    const std::vector<u8> buffer = Texels(kSize, kSize, 71);
    const GFXRenderTexture* texture = Texture(kSize, kSize, buffer);
    const Color frame = Bytes(kFrame);
    for (const bool additive : {true, false}) {
        SCOPED_TRACE(additive ? "additive" : "premultiplied");
        ClearTarget(kFrame);
        ASSERT_TRUE(Run([&] { return oDevice.DrawSfxApplyOffscreenSoftParticles(texture, additive, Vector4(0, -1, 1, 0)); }));
        EXPECT_EQ(pContext->oDesired.iScissorX, 8);
        EXPECT_EQ(pContext->oDesired.iScissorWidth, 8);
        EXPECT_TRUE(Frame([&](int x, int y) {
            // Outside the scissor the frame must come through untouched; row 0 is the bottom one.
            if (x < 8 || y >= 8) return frame;
            const Color b = TexelAt(buffer, kSize, kSize, x, y);
            Color out;
            // In the second mode the buffer's alpha is the share of the frame that remains: 1
            // keeps all of it under the added colour and 0 hides it. This is the reverse of the
            // usual interpolating blend.
            for (int i = 0; i < 4; ++i) out.f[i] = b.f[i] + frame.f[i] * (additive ? 1 : b.f[3]);
            return out;
        }));
    }
}

TEST_F(SfxDepthGL, TheDepthCopiesDrawOnlyWithoutPrograms) {
    const std::vector<u8> colour = Texels(kSize, kSize, 5);
    const GFXRenderTexture* colourTexture = Texture(kSize, kSize, colour);
    std::vector<u8> depthTexels;
    const GFXRenderTexture* depth = RedTexture(kSize, kSize, depthTexels, [](int x, int) { return u8(x * 16); });
    // Programs driven: this back end has none for them.
    ASSERT_TRUE(oDevice.DrawSfxBegin());
    for (const bool both : {false, true}) {
        const ContextState before(*pContext);
        EXPECT_FALSE(both ? oDevice.DrawSfxColorAndDepthCopy(colourTexture, depth) : oDevice.DrawSfxDepthCopy(depth));
        EXPECT_TRUE(ContextState(*pContext) == before);
    }
    EXPECT_FALSE(oDevice.DrawSfxColorAndDepthCopy(nullptr, depth));
    EXPECT_FALSE(oDevice.DrawSfxColorAndDepthCopy(colourTexture, nullptr));
    EXPECT_FALSE(oDevice.DrawSfxDepthCopy(nullptr));
    EXPECT_TRUE(oDevice.DrawSfxEnd());

    oDevice.oInput.bProgrammableVertex = oDevice.oInput.bProgrammableFragment = 0;
    // The depth alone leaves the colour as it was; with colour, the colour is copied.
    ASSERT_TRUE(Run([&] { return oDevice.DrawSfxDepthCopy(depth); }));
    EXPECT_TRUE(Frame([&](int, int) { return Bytes(kFrame); }, 0.0f));
    // Drawing depth must not leave its write masks behind: afterwards all four colour channels are
    // writable again and depth writes are off.
    EXPECT_EQ(pContext->oDesired.iColorWriteMask, 15u);
    EXPECT_EQ(pContext->oDesired.bDepthWrite, 0u);
    ASSERT_TRUE(Run([&] { return oDevice.DrawSfxColorAndDepthCopy(colourTexture, depth); }));
    EXPECT_TRUE(Frame([&](int x, int y) { return TexelAt(colour, kSize, kSize, x, y); }, 0.0f));
    EXPECT_EQ(pContext->oDesired.iColorWriteMask, 15u);
    EXPECT_EQ(pContext->oDesired.bDepthWrite, 0u);
    EXPECT_EQ(pContext->aTextureUnits[1].pTextureNames, nullptr);
}

TEST_F(SfxDepthGL, RectangleOnlyPassesRefuseA2DDepth) {
    std::vector<u8> depthTexels;
    const GFXRenderTexture* depth = RedTexture(kSize, kSize, depthTexels, [](int x, int) { return u8(x * 16); });
    ASSERT_FALSE(depth->bRectangle);
    ASSERT_TRUE(oDevice.DrawSfxBegin());
    // One snapshot serves the whole run of refused calls, since none of them may change the
    // context.
    const ContextState before(*pContext);
    EXPECT_FALSE(oDevice.DrawSfxDepthOutline(GFXColor(0xFF0000FFu), kWrite, 1, 0.2f, 1, 0, 10, depth, 1, 50));
    EXPECT_TRUE(ContextState(*pContext) == before);
    EXPECT_FALSE(oDevice.DrawSfxDepthBlend(nullptr, kWrite, 1, depth, 1, 50, 0.5f, 0.5f));
    EXPECT_FALSE(oDevice.DrawSfxDepthLinearizeAndPack(nullptr, 1, 50));
    EXPECT_FALSE(oDevice.DrawSfxApplySoftShadows(nullptr));
    EXPECT_FALSE(oDevice.DrawSfxApplyOffscreenSoftParticles(nullptr, true, Vector4(-1, -1, 1, 1)));
    EXPECT_TRUE(ContextState(*pContext) == before);
    EXPECT_TRUE(oDevice.DrawSfxEnd());
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
