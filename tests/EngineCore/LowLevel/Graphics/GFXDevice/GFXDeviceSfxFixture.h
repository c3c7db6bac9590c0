// What the full-screen pass tests share: a 16 x 16 device on llvmpipe drawing into its main render
// target, source textures and 3D tables made through the device, the frame read back, and a
// comparison of every pixel with an evaluation of the pass on the processor.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <functional>
#include <vector>

#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXResourceContext.h"
#include "tests/EngineCore/LowLevel/Graphics/GFXDeviceGLFixture.h"

namespace Velmora {
namespace EngineCore {
namespace SfxTest {

constexpr int kSize = 16;
// Pass type 7 changes no blending: after DrawSfxBegin the pass writes its colour and alpha as is.
constexpr GFXDevice::SfxBlendType kWrite = GFXDevice::SfxBlendType(7);

struct Color {
    float f[4];
};

constexpr u32 RGBA(u32 r, u32 g, u32 b, u32 a) { return r << 24 | g << 16 | b << 8 | a; }

inline Color Bytes(u32 rgba) {
    return {{(rgba >> 24) / 255.0f, ((rgba >> 16) & 0xFF) / 255.0f, ((rgba >> 8) & 0xFF) / 255.0f,
             (rgba & 0xFF) / 255.0f}};
}

// Texels spread over the range, different in each channel and from texel to texel; with
// noZero, no channel is 0.
inline std::vector<u8> Texels(int width, int height, u8 seed, bool noZero = false) {
    std::vector<u8> texels(size_t(width) * height * 4);
    for (size_t i = 0; i < texels.size(); ++i) {
        u8 value = u8((i * 53 + seed + (i / 4) * 29) % 256);
        if (noZero && value == 0) value = 1;
        texels[i] = value;
    }
    return texels;
}

// What a pass may change of the current context.
struct ContextState {
    explicit ContextState(const GFXDeviceContext& c)
        : oDesired(c.oDesired),
          pVertexProgram(c.pVertexProgram),
          pFragmentProgram(c.pFragmentProgram),
          iVPDirty{c.iVPFirstDirtySlot, c.iVPEndDirtySlot},
          iFPDirty{c.iFPFirstDirtySlot, c.iFPEndDirtySlot},
          iUnitsToApply(c.iTextureUnitsToApply) {
        std::memcpy(aDirty, c.aDirtyMask, sizeof(aDirty));
        std::memcpy(aUnits, c.aTextureUnits, sizeof(aUnits));
        std::memcpy(aVP, c.aVPConstants, sizeof(aVP));
        std::memcpy(aFP, c.aFPConstants, sizeof(aFP));
    }
    bool operator==(const ContextState& o) const {
        return std::memcmp(&oDesired, &o.oDesired, sizeof(oDesired)) == 0 && pVertexProgram == o.pVertexProgram &&
               pFragmentProgram == o.pFragmentProgram && iVPDirty[0] == o.iVPDirty[0] && iVPDirty[1] == o.iVPDirty[1] &&
               iFPDirty[0] == o.iFPDirty[0] && iFPDirty[1] == o.iFPDirty[1] && iUnitsToApply == o.iUnitsToApply &&
               std::memcmp(aDirty, o.aDirty, sizeof(aDirty)) == 0 && std::memcmp(aUnits, o.aUnits, sizeof(aUnits)) == 0 &&
               std::memcmp(aVP, o.aVP, sizeof(aVP)) == 0 && std::memcmp(aFP, o.aFP, sizeof(aFP)) == 0;
    }

    GFXDeviceContext::State oDesired;
    const u32* pVertexProgram;
    const u32* pFragmentProgram;
    u32 iVPDirty[2];
    u32 iFPDirty[2];
    u32 iUnitsToApply;
    u32 aDirty[2];
    GFXDeviceContext::TextureUnit aUnits[GFXDeviceContext::kTextureUnitCount];
    float aVP[GFXDeviceContext::kConstantSlotCount][4];
    float aFP[GFXDeviceContext::kConstantSlotCount][4];
};

// The texel at (x, y) of a width x height texture, clamped to its edges.
inline Color TexelAt(const std::vector<u8>& texels, int width, int height, int x, int y) {
    x = x < 0 ? 0 : (x >= width ? width - 1 : x);
    y = y < 0 ? 0 : (y >= height ? height - 1 : y);
    const u8* t = &texels[(size_t(y) * width + x) * 4];
    return {{t[0] / 255.0f, t[1] / 255.0f, t[2] / 255.0f, t[3] / 255.0f}};
}
// Linear filtering at (s, t) in texels, clamped to the edges.
inline Color Bilinear(const std::vector<u8>& texels, int width, int height, float s, float t) {
    const float x = s - 0.5f, y = t - 0.5f;
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    const float fx = x - float(x0), fy = y - float(y0);
    Color out;
    for (int c = 0; c < 4; ++c) {
        const float bottom = TexelAt(texels, width, height, x0, y0).f[c] * (1 - fx) +
                             TexelAt(texels, width, height, x0 + 1, y0).f[c] * fx;
        const float top = TexelAt(texels, width, height, x0, y0 + 1).f[c] * (1 - fx) +
                          TexelAt(texels, width, height, x0 + 1, y0 + 1).f[c] * fx;
        out.f[c] = bottom * (1 - fy) + top * fy;
    }
    return out;
}
// Nearest filtering at (s, t) in texels.
inline Color Nearest(const std::vector<u8>& texels, int width, int height, float s, float t) {
    return TexelAt(texels, width, height, int(std::floor(s)), int(std::floor(t)));
}

class SfxGL : public GFXDeviceGLTest {
protected:
    typedef GFXDeviceContext Context;

    void SetUp() override {
        GFXDeviceGLTest::SetUp();
        // The quad of the passes gets its copy on the device.
        GFXResourceContext::SetDevice(&oDevice);
        ASSERT_TRUE(oDevice.SetRenderTarget(oDevice.GetMainRenderTarget()));
        pContext = Context::GetCurrent();
        ASSERT_NE(pContext, nullptr);
    }
    void TearDown() override {
        Handle pixelBuffer = 0;
        for (GFXRenderTexture& texture : aTextures) {
            if (texture.iDepth > 1)
                oDevice.DestroyHardwareTexture3D(texture.hHardware, pixelBuffer, 0);
            else
                oDevice.DestroyHardwareTexture2D(texture.hHardware, pixelBuffer, 0);
        }
        oDevice.Destroy2DQuadBuffers();
        GFXResourceContext::Clear();
    }

    // A static RGBA texture of the texels, rows bottom first; a size that is not a power of two
    // makes a rectangle texture.
    const GFXRenderTexture* Texture(int width, int height, const std::vector<u8>& texels) {
        GFXRenderTexture texture = {0, 0, 0, u16(width), u16(height), 1, 1, 3};
        Handle pixelBuffer = 0;
        EXPECT_TRUE(oDevice.CreateHardwareTexture2D(texture.hHardware, 3, u32(width), u32(height), 1, 0, 0,
                                                    texels.data(), 3, pixelBuffer, 0, GFXColor(0u)));
        if (texture.hHardware)
            texture.bRectangle = GFXDeviceGL_GetHardwareObject(texture.hHardware)->eTarget == GL_TEXTURE_RECTANGLE_ARB;
        aTextures.push_back(texture);
        return &aTextures.back();
    }
    // An n x n x n table whose texel (i, j, k) is the colour of value(i, j, k), alpha 255.
    const GFXRenderTexture* Table(int n, const std::function<u32(int, int, int)>& value) {
        std::vector<u8> texels;
        for (int k = 0; k < n; ++k)
            for (int j = 0; j < n; ++j)
                for (int i = 0; i < n; ++i) {
                    const u32 rgba = value(i, j, k);
                    for (int shift = 24; shift >= 0; shift -= 8) texels.push_back(u8(rgba >> shift));
                }
        GFXRenderTexture table = {0, 0, 0, u16(n), u16(n), u16(n), 1, 3};
        Handle pixelBuffer = 0;
        EXPECT_TRUE(oDevice.CreateHardwareTexture3D(table.hHardware, 3, u32(n), u32(n), u32(n), 1, 0, 0, texels.data(),
                                                    3, pixelBuffer, 0, 0));
        aTextures.push_back(table);
        return &aTextures.back();
    }
    // The whole target in one colour, whatever the viewport.
    void ClearTarget(u32 rgba) {
        glDriver.glDisable(GL_SCISSOR_TEST);
        glDriver.glViewport(0, 0, kSize, kSize);
        glDriver.glClearColor((rgba >> 24) / 255.0f, ((rgba >> 16) & 0xFF) / 255.0f, ((rgba >> 8) & 0xFF) / 255.0f,
                              (rgba & 0xFF) / 255.0f);
        glDriver.glClear(GL_COLOR_BUFFER_BIT);
        pContext->ForgetSentState();
    }
    // One pass in its bracket; the pass's result.
    bool Run(const std::function<bool()>& pass) {
        EXPECT_TRUE(oDevice.DrawSfxBegin());
        const bool drawn = pass();
        EXPECT_TRUE(oDevice.DrawSfxEnd());
        EXPECT_EQ(glDriver.glGetError(), GLenum(GL_NO_ERROR));
        return drawn;
    }
    static Color Pixel(int x, int y) {
        GLubyte rgba[4] = {0, 0, 0, 0};
        glDriver.glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glDriver.glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return {{rgba[0] / 255.0f, rgba[1] / 255.0f, rgba[2] / 255.0f, rgba[3] / 255.0f}};
    }
    // Every pixel of the target against the evaluation (clamped to 0..1 as the target stores it),
    // within tolerance / 255 per channel; the first difference is reported.
    static ::testing::AssertionResult Frame(const std::function<Color(int, int)>& expected, float tolerance = 2.0f) {
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                const Color got = Pixel(x, y), want = expected(x, y);
                for (int c = 0; c < 4; ++c) {
                    const float w = std::fmin(std::fmax(want.f[c], 0.0f), 1.0f);
                    if (std::fabs(got.f[c] - w) > tolerance / 255.0f)
                        return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") channel " << c
                                                             << ": " << got.f[c] * 255 << " for " << w * 255;
                }
            }
        return ::testing::AssertionSuccess();
    }
    // The texel of a width x height texture under the centre of target pixel (x, y), sampled nearest.
    static Color Texel(const std::vector<u8>& texels, int width, int height, int x, int y) {
        const int u = int(std::floor((x + 0.5f) * width / kSize)), v = int(std::floor((y + 0.5f) * height / kSize));
        const u8* t = &texels[(size_t(v) * width + u) * 4];
        return {{t[0] / 255.0f, t[1] / 255.0f, t[2] / 255.0f, t[3] / 255.0f}};
    }

    Context* pContext = nullptr;
    // Stable addresses: the passes are given pointers to the records.
    std::deque<GFXRenderTexture> aTextures;
};

}  // namespace SfxTest
}  // namespace EngineCore
}  // namespace Velmora
