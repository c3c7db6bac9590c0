// The state cache drawing on Mesa's llvmpipe through the device's headless window.
#include <gtest/gtest.h>

#include <cstdlib>

#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GL/GLDriver.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXRenderTarget.h"
#include "tests/support/GLBindingsCheck.h"

namespace Velmora {
namespace EngineCore {
namespace {

typedef GFXDeviceContext Context;

class ContextRendering : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(oDevice.Init(0, 0, 16, 16, false, true, 0, false, nullptr, false, false, false, false));
        pContext = oDevice.GetMainRenderTarget()->pMainContext;
    }

    // A fresh state on the whole surface, cleared to a colour.
    void Begin(u32 clearColor) {
        pContext->Reset();
        SetViewport(16);
        pContext->Clear(true, true, true, GFXColor(clearColor), true, true, true, true);
    }
    void SetViewport(s32 scissorWidth) {
        pContext->SetState(Context::kBitViewportWidth, &Context::State::iViewportWidth, 16);
        pContext->SetState(Context::kBitViewportHeight, &Context::State::iViewportHeight, 16);
        pContext->SetState(Context::kBitScissorWidth, &Context::State::iScissorWidth, scissorWidth);
        pContext->SetState(Context::kBitScissorHeight, &Context::State::iScissorHeight, 16);
    }
    void Set(Context::StateBit bit, u32 Context::State::*field, u32 value) { pContext->SetState(bit, field, value); }
    // A square over the whole surface, counter-clockwise (front facing) unless asked otherwise.
    void DrawQuad(u32 color, float z = 0.0f, bool clockwise = false) {
        pContext->SetState(Context::kBitCurrentColor, &Context::State::cCurrentColor, GFXColor(color));
        pContext->ApplyChanges();
        const float xs[4] = {-1, 1, 1, -1};
        glDriver.glBegin(GL_QUADS);
        for (int i = 0; i < 4; ++i) {
            const int at = clockwise ? 3 - i : i;
            glDriver.glVertex3f(xs[at], at < 2 ? -1.0f : 1.0f, z);
        }
        glDriver.glEnd();
    }
    static u32 ReadPixel(int x, int y) {
        GLubyte rgba[4] = {0, 0, 0, 0};
        glDriver.glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glDriver.glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return (u32(rgba[0]) << 24) | (u32(rgba[1]) << 16) | (u32(rgba[2]) << 8) | rgba[3];
    }
    static bool Near(u32 a, u32 b) {
        for (int shift = 0; shift < 32; shift += 8) {
            if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 1) return false;
        }
        return true;
    }

    void TearDown() override { Velmora::Test::ExpectDriverHoldsCurrentContextBindings(); }

    GFXDevice oDevice;
    Context* pContext = nullptr;
};

TEST_F(ContextRendering, StateCombinationsGiveTheExpectedPixels) {
    Begin(0x000000FFu);
    DrawQuad(0xFF0000FFu);
    EXPECT_EQ(ReadPixel(8, 8), 0xFF0000FFu);

    // Source alpha blending: half blue over red.
    Begin(0xFF0000FFu);
    Set(Context::kBitBlend, &Context::State::bBlend, 1);
    DrawQuad(0x0000FF80u);
    EXPECT_TRUE(Near(ReadPixel(8, 8), 0x7F0080C0u)) << std::hex << ReadPixel(8, 8);

    // Source colour as source factor is one, destination colour as destination factor is zero.
    Begin(0xFF0000FFu);
    Set(Context::kBitBlend, &Context::State::bBlend, 1);
    Set(Context::kBitBlendSrc, &Context::State::eBlendSrc, Context::kBlendSrcColor);
    Set(Context::kBitBlendDst, &Context::State::eBlendDst, Context::kBlendDstColor);
    DrawQuad(0x0000FF40u);
    EXPECT_EQ(ReadPixel(8, 8), 0x0000FF40u);

    // Red and alpha writes only.
    Begin(0x000000FFu);
    Set(Context::kBitColorWriteMask, &Context::State::iColorWriteMask, 9);
    DrawQuad(0xFFFFFF80u);
    EXPECT_EQ(ReadPixel(3, 3), 0xFF000080u);

    // The alpha test passes greater alphas only.
    Begin(0x000000FFu);
    Set(Context::kBitAlphaTestEnabled, &Context::State::bAlphaTestEnabled, 1);
    pContext->SetState(Context::kBitAlphaRef, &Context::State::fAlphaRef, 0.5f);
    DrawQuad(0x00FF0040u);
    EXPECT_EQ(ReadPixel(8, 8), 0x000000FFu);
    DrawQuad(0x00FF00C0u);
    EXPECT_EQ(ReadPixel(8, 8), 0x00FF00C0u);
}

TEST_F(ContextRendering, DepthCullingAndScissorHideWhatTheyShould) {
    // Cleared depth 1: a quad at depth 0.5 fails GREATER and passes LEQUAL.
    Begin(0x000000FFu);
    Set(Context::kBitDepthTest, &Context::State::bDepthTest, 1);
    Set(Context::kBitDepthFunc, &Context::State::eDepthFunc, Context::kCompareGreater);
    DrawQuad(0xFFFFFFFFu);
    EXPECT_EQ(ReadPixel(8, 8), 0x000000FFu);
    Set(Context::kBitDepthFunc, &Context::State::eDepthFunc, Context::kCompareLessEqual);
    DrawQuad(0xFFFFFFFFu);
    EXPECT_EQ(ReadPixel(8, 8), 0xFFFFFFFFu);
    // A function outside what is issued leaves the last one in force.
    Set(Context::kBitDepthFunc, &Context::State::eDepthFunc, Context::kCompareLess);
    DrawQuad(0x00FF00FFu);
    EXPECT_EQ(ReadPixel(8, 8), 0x00FF00FFu);

    // Back faces culled by default once culling is on.
    Begin(0x000000FFu);
    Set(Context::kBitCullFace, &Context::State::bCullFace, 1);
    DrawQuad(0xFF0000FFu, 0.0f, true);
    EXPECT_EQ(ReadPixel(8, 8), 0x000000FFu);
    DrawQuad(0xFF0000FFu);
    EXPECT_EQ(ReadPixel(8, 8), 0xFF0000FFu);
    Set(Context::kBitCullMode, &Context::State::eCullMode, Context::kCullFront);
    DrawQuad(0x0000FFFFu);
    EXPECT_EQ(ReadPixel(8, 8), 0xFF0000FFu);

    // A scissor over the left half.
    Begin(0x000000FFu);
    SetViewport(8);
    DrawQuad(0xFFFF00FFu);
    EXPECT_EQ(ReadPixel(3, 8), 0xFFFF00FFu);
    EXPECT_EQ(ReadPixel(12, 8), 0x000000FFu);
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
