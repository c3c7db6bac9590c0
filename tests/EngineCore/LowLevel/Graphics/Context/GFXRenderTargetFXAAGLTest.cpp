// The antialiasing filter on llvmpipe against FXAA 3.11's console algorithm evaluated on the
// processor (its bilinear taps included): a flat frame, a diagonal edge and a disc; the copy it
// skips when the frame is drawn into the copy texture; and a device without fragment programs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/EngineCore/LowLevel/Graphics/Context/GFXRenderTargetFSFXFixture.h"
#include "tests/EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceSfxFixture.h"

namespace Velmora {
namespace EngineCore {
namespace {

using namespace FSFXTest;
using SfxTest::Color;
typedef GFXRenderTarget Target;

constexpr int kWidth = 48;
constexpr int kHeight = 40;

u8 Byte(float value) { return u8(std::lround(std::fmin(std::fmax(value, 0.0f), 1.0f) * 255.0f)); }
u32 Pack(const Color& c) { return u32(Byte(c.f[0])) << 24 | Byte(c.f[1]) << 16 | Byte(c.f[2]) << 8 | Byte(c.f[3]); }
std::vector<u8> Bytes(const std::vector<u32>& pixels) {
    std::vector<u8> bytes;
    for (u32 p : pixels)
        for (int shift : {24, 16, 8, 0}) bytes.push_back(u8(p >> shift));
    return bytes;
}

// The first pass: the colour kept, the square root of its luma in alpha, stored in 8 bits.
std::vector<u32> LumaInAlpha(const std::vector<u32>& frame) {
    std::vector<u32> out;
    for (u32 p : frame) {
        const float luma = (0.299f * (p >> 24) + 0.587f * ((p >> 16) & 0xFF) + 0.114f * ((p >> 8) & 0xFF)) / 255.0f;
        out.push_back((p & 0xFFFFFF00u) | Byte(std::sqrt(luma)));
    }
    return out;
}

// The second pass at every pixel, reading the luma-in-alpha image with linear filtering.
std::vector<u32> FXAA(const std::vector<u32>& image) {
    const std::vector<u8> texels = Bytes(image);
    const auto sample = [&](float s, float t) { return SfxTest::Bilinear(texels, kWidth, kHeight, s, t); };
    std::vector<u32> out;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const float mx = x + 0.5f, my = y + 0.5f;
            const float nw = sample(mx - 0.5f, my + 0.5f).f[3];
            const float ne = sample(mx + 0.5f, my + 0.5f).f[3] + 0.0026f;
            const float sw = sample(mx - 0.5f, my - 0.5f).f[3];
            const float se = sample(mx + 0.5f, my - 0.5f).f[3];
            const float m = sample(mx, my).f[3];
            const float minCorners = std::min({nw, ne, sw, se}), maxCorners = std::max({nw, ne, sw, se});
            const float lumaMin = std::min(minCorners, m), lumaMax = std::max(maxCorners, m);
            float dx = (sw + se) - (nw + ne), dy = (nw + sw) - (ne + se);
            const float length = std::sqrt(dx * dx + dy * dy + 0.0001f * 0.0001f);
            dx /= length;
            dy /= length;
            const float scale = 1.0f / (8.0f * std::min(std::fabs(dx), std::fabs(dy)));
            const float d2x = std::fmin(std::fmax(dx * scale, -2.0f), 2.0f);
            const float d2y = std::fmin(std::fmax(dy * scale, -2.0f), 2.0f);
            Color a, b;
            const Color a0 = sample(mx - dx * 0.5f, my - dy * 0.5f), a1 = sample(mx + dx * 0.5f, my + dy * 0.5f);
            const Color b0 = sample(mx - d2x * 2.0f, my - d2y * 2.0f), b1 = sample(mx + d2x * 2.0f, my + d2y * 2.0f);
            for (int c = 0; c < 4; ++c) {
                a.f[c] = (a0.f[c] + a1.f[c]) * 0.5f;
                b.f[c] = a.f[c] * 0.5f + (b0.f[c] + b1.f[c]) * 0.25f;
            }
            const bool outside = b.f[3] < minCorners || b.f[3] >= maxCorners;
            const bool flat = lumaMax - lumaMin < std::max(0.05f, 0.125f * maxCorners);
            out.push_back(Pack(outside || flat ? a : b));
        }
    return out;
}

// The largest and the mean difference of any channel, in 1/255 steps.
struct Difference {
    int iMaximum = 0;
    double fMean = 0.0;
};
Difference Compare(const std::vector<u32>& got, const std::vector<u32>& want) {
    Difference d;
    long total = 0;
    for (size_t i = 0; i < got.size(); ++i)
        for (int shift : {24, 16, 8, 0}) {
            const int delta = std::abs(int((got[i] >> shift) & 0xFF) - int((want[i] >> shift) & 0xFF));
            d.iMaximum = std::max(d.iMaximum, delta);
            total += delta;
        }
    d.fMean = double(total) / double(got.size() * 4);
    return d;
}

class FXAAGL : public FSFXTargetGL {
protected:
    void SetUp() override {
        FSFXTargetGL::SetUp();
        ASSERT_TRUE(pTarget->EnableFSFXSupport(true));
    }
};

TEST_F(FXAAGL, AFlatFrameKeepsItsColours) {
    const u32 flat = 0x5A8CC8FFu;
    Fill(flat);
    ASSERT_TRUE(pTarget->PerformFSAA());
    EXPECT_FALSE(pTarget->iFSFXFlags & Target::kFSFXFlagColorCopyCurrent);
    const std::vector<u32> expected = LumaInAlpha(std::vector<u32>(kWidth * kHeight, flat));
    const Difference d = Compare(Frame(), expected);
    EXPECT_LE(d.iMaximum, 1);
    for (u32 p : Frame()) ASSERT_EQ(p & 0xFFFFFF00u, flat & 0xFFFFFF00u);
}

TEST_F(FXAAGL, EdgesMatchTheReferenceOnTheProcessor) {
    const struct {
        const char* sName;
        std::function<u32(int, int)> oPixel;
    } cases[] = {
        {"a diagonal edge", [](int x, int y) { return 3 * x > 2 * y + 20 ? 0xF0E0D0FFu : 0x202830FFu; }},
        {"a disc", [](int x, int y) {
             const float dx = x + 0.5f - 23.0f, dy = y + 0.5f - 19.0f;
             return dx * dx + dy * dy < 121.0f ? 0xFFC040FFu : 0x1040A0FFu;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sName);
        Fill(c.oPixel);
        const std::vector<u32> before = Frame();
        ASSERT_TRUE(pTarget->PerformFSAA());
        const std::vector<u32> after = Frame();
        // llvmpipe filters with 8-bit weights: a step at most 2 apart, rarely any.
        const Difference d = Compare(after, FXAA(LumaInAlpha(before)));
        EXPECT_LE(d.iMaximum, 2);
        EXPECT_LT(d.fMean, 0.05);
        // The filter did smooth something: some pixels along the edge changed colour.
        int changed = 0;
        for (size_t i = 0; i < after.size(); ++i) changed += (after[i] & 0xFFFFFF00u) != (before[i] & 0xFFFFFF00u);
        EXPECT_GT(changed, 10);
    }
}

TEST_F(FXAAGL, AFrameDrawnIntoTheCopyIsNotCopiedFirst) {
    // The copy holds red while the frame shows green: with the frame drawn into the copy, the first
    // pass reads the copy as it is.
    for (const bool direct : {true, false}) {
        SCOPED_TRACE(direct);
        Fill(0xFF0000FFu);
        ASSERT_NE(pTarget->GetFSFXColorCopyTexture(true), nullptr);
        Fill(0x00FF00FFu);
        pTarget->iFSFXFlags = direct ? u32(Target::kFSFXFlagDirectFramebuffer) : 0u;
        ASSERT_TRUE(pTarget->PerformFSAA());
        EXPECT_EQ(PackedPixel(20, 20) & 0xFFFFFF00u, direct ? 0xFF000000u : 0x00FF0000u);
    }
}

TEST_F(FXAAGL, NothingIsDrawnWithoutFragmentProgramsAndSupportIsWhatIsAsked) {
    Fill(0x102030FFu);
    oDevice.oInput.bProgrammableFragment = 0;
    EXPECT_FALSE(pTarget->PerformFSAA());
    EXPECT_EQ(PackedPixel(3, 3), 0x102030FFu);
    EXPECT_EQ(pTarget->aFSFXColorCopyTextures[0], nullptr);
    EXPECT_TRUE(pTarget->EnableFSAASupport(true));
    EXPECT_FALSE(pTarget->EnableFSAASupport(false));
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
