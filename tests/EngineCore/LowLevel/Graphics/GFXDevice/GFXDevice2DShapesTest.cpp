// The 2D frame and its shapes on the null back end: the vertices each shape streams into the 2D
// rendering buffer (counts, crop boxes and texture ranges, outlines with and without lines), the
// cached quad, the world matrix of rotated boxes, the projection of a rotated screen, the opaque
// case of blending, the append-then-discard use of the buffer, and the fade's colour.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "tests/support/ScopedEnvironment.h"

namespace Velmora {
namespace EngineCore {
namespace {

typedef GFXVertexBuffer VB;
typedef GFXDeviceContext Context;

struct Vertex {
    float x, y, u, v;
};

class Device2D : public ::testing::Test {
protected:
    void SetUp() override {
        // 200 x 100 pixels: the aspect factor is 0.5, a pixel is 0.01 wide and 0.02 high.
        ASSERT_TRUE(oDevice.Init(0, 0, 200, 100, false, true, 0, false, nullptr, false, false, false, true));
        ASSERT_TRUE(oDevice.SetRenderTarget(oDevice.GetMainRenderTarget()));
        // The null back end makes no context current; its draws still fill the context's state.
        Context::__pCurrentGFXDeviceContext = oDevice.GetMainRenderTarget()->pMainContext;
        oDevice.oCaps.bFlag53 = 1;
        oDevice.oCaps.bDynamicBufferAppend = 1;
        oDevice.oCaps.bTextureEnvCombine = 1;
        ASSERT_TRUE(oDevice.Draw2DBegin(false, 1.0f));
        pContext = Context::GetCurrent();
        ASSERT_NE(pContext, nullptr);
    }
    void TearDown() override {
        oDevice.Draw2DEnd();
        EXPECT_FALSE(oDevice.Is2DMode());
        Context::__pCurrentGFXDeviceContext = nullptr;
    }

    // The vertices of the last 2D draw.
    std::vector<Vertex> Drawn() const {
        std::vector<Vertex> out;
        VB* buffer = oDevice.oInternal.p2DRenderingBuffer;
        const u32 first = oDevice.oInternal.n2DRenderingBaseVertex;
        const u32 count = oDevice.oInternal.n2DRenderingNextVertex - first;
        if (!buffer || count == 0 || !buffer->Lock(VB::kLockRead, first, count, VB::kLockOptionNone)) return out;
        for (u32 i = 0; i < count; ++i) {
            const float* p = buffer->GetLockedComponent<float>(VB::kPosition, i);
            const float* t = buffer->GetLockedComponent<float>(VB::kTexCoord0, i);
            out.push_back({p[0], p[1], t[0], t[1]});
        }
        buffer->Unlock();
        return out;
    }
    bool Rectangle(bool filled, float cropRight = 0.0f, float scaleV = 1.0f, float rotation = 0.0f,
                   GFXColor color = GFXColor(0x808080FFu), const GFXRenderTexture* texture = nullptr) {
        return oDevice.Draw2DRectangle(Vector2(-0.5f, -0.5f), Vector2(0.5f, 0.5f), rotation, filled, color, 0, texture,
                                       0.0f, cropRight, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, scaleV, 1, 1, 4);
    }
    bool RoundRectangle(bool filled, float width = 1.0f, float radius = 0.1f) {
        return oDevice.Draw2DRoundRectangle(Vector2(-0.5f, -0.5f), Vector2(-0.5f + width, 0.5f), 0.0f, filled,
                                            GFXColor(0x808080FFu), 0, nullptr, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f,
                                            1.0f, 1, 1, 4, radius);
    }
    bool Ellipse(bool filled, float end, float rotation = 0.0f) {
        return oDevice.Draw2DEllipse(Vector2(-0.5f, -0.5f), Vector2(0.5f, 0.5f), rotation, filled,
                                     GFXColor(0x808080FFu), 0, nullptr, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f,
                                     1, 1, 4, 0.0f, end);
    }
    u32 DrawnCount() const {
        return oDevice.oInternal.n2DRenderingNextVertex - oDevice.oInternal.n2DRenderingBaseVertex;
    }

    Velmora::Test::ScopedEnvironment oVideo{"SDL_VIDEODRIVER", "dummy"};
    GFXDevice oDevice;
    Context* pContext = nullptr;
};

TEST_F(Device2D, TheFrameSetsItsStateAndEndUndoesIt) {
    EXPECT_TRUE(oDevice.Is2DMode());
    EXPECT_GE(oDevice.oInternal.p2DRenderingBuffer->GetVertexCount(), GFXDevice::k2DFrameVertexCount);
    EXPECT_EQ(oDevice.oDraw.pVertexBuffer, oDevice.oInternal.p2DRenderingBuffer);
    EXPECT_FLOAT_EQ(oDevice.fViewportAspect, 0.5f);
    const Context::State& s = pContext->oDesired;
    EXPECT_EQ(s.bDepthTest, 0u);
    EXPECT_EQ(s.bDepthWrite, 0u);
    EXPECT_EQ(s.bCullFace, 0u);
    EXPECT_EQ(s.bBlend, 1u);
    EXPECT_EQ(s.eBlendSrc, u32(Context::kBlendSrcAlpha));
    EXPECT_EQ(s.eBlendDst, u32(Context::kBlendInvSrcAlpha));
    EXPECT_EQ(s.bLineSmooth, 1u);
    EXPECT_EQ(pContext->aTextureUnits[0].eWrapU, u32(Context::kWrapClampToEdge));
    EXPECT_EQ(pContext->aTextureUnits[0].eMinFilter, u32(Context::kMinLinear));

    EXPECT_TRUE(oDevice.Draw2DEnd());
    EXPECT_FALSE(oDevice.Is2DMode());
    EXPECT_EQ(oDevice.oDraw.pVertexBuffer, nullptr);
    EXPECT_EQ(pContext->oDesired.bLineSmooth, 0u);
}

TEST_F(Device2D, ShapesWriteTheirVertexCountsAndPrimitives) {
    struct Case {
        const char* name;
        bool lines;
        bool filled;
        int shape;  // 0 cropped rectangle, 1 rounded rectangle, 2 ellipse
        u32 count;
        u8 primitive;
    };
    const Case cases[] = {
        {"filled rectangle", true, true, 0, 4, GFXDevice::kPrimitiveTriangleFan},
        {"rectangle outline", true, false, 0, 5, GFXDevice::kPrimitiveLineStrip},
        {"rectangle frame", false, false, 0, 24, GFXDevice::kPrimitiveTriangleList},
        {"filled rounded rectangle", true, true, 1, 38, GFXDevice::kPrimitiveTriangleFan},
        {"rounded outline", true, false, 1, 37, GFXDevice::kPrimitiveLineStrip},
        {"rounded frame", false, false, 1, 240, GFXDevice::kPrimitiveTriangleList},
        {"filled ellipse", true, true, 2, 34, GFXDevice::kPrimitiveTriangleFan},
        {"ellipse outline", true, false, 2, 34, GFXDevice::kPrimitiveLineStrip},
        {"ellipse frame", false, false, 2, 198, GFXDevice::kPrimitiveTriangleList},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        oDevice.oCaps.bFlag53 = c.lines;
        // A crop and a turn keep the rectangle and the ellipse off their cached buffers.
        const bool drawn = c.shape == 0   ? Rectangle(c.filled, 0.1f)
                           : c.shape == 1 ? RoundRectangle(c.filled)
                                          : Ellipse(c.filled, 6.2831855f, 0.5f);
        EXPECT_TRUE(drawn);
        EXPECT_EQ(DrawnCount(), c.count);
        EXPECT_EQ(oDevice.oDraw.iPrimitiveType, c.primitive);
    }
}

TEST_F(Device2D, ACroppedProgressBarShowsTheLeftOfItsTexture) {
    ASSERT_TRUE(Rectangle(true, 0.7f));
    const std::vector<Vertex> v = Drawn();
    ASSERT_EQ(v.size(), 4u);
    const float expected[4][4] = {
        {-0.5f, -0.5f, 0.0f, 0.0f}, {-0.2f, -0.5f, 0.3f, 0.0f}, {-0.2f, 0.5f, 0.3f, 1.0f}, {-0.5f, 0.5f, 0.0f, 1.0f}};
    for (u32 i = 0; i < 4; ++i) {
        EXPECT_NEAR(v[i].x, expected[i][0], 1e-6f) << i;
        EXPECT_NEAR(v[i].y, expected[i][1], 1e-6f) << i;
        EXPECT_NEAR(v[i].u, expected[i][2], 1e-6f) << i;
        EXPECT_NEAR(v[i].v, expected[i][3], 1e-6f) << i;
    }
}

TEST_F(Device2D, TheCachedQuadServesUnlessTheTextureRangeLeavesTheUnitSquare) {
    GFXVertexBuffer* buffer = oDevice.oInternal.p2DRenderingBuffer;
    const u32 next = oDevice.oInternal.n2DRenderingNextVertex;
    ASSERT_TRUE(Rectangle(true));
    // Drawn from the cached quad, as a fan of 4, then the 2D buffer is current again.
    EXPECT_EQ(oDevice.oInternal.n2DRenderingNextVertex, next);
    GFXVertexBuffer* quad = oDevice.Get2DQuadBuffer(0.0f, 0.0f, 1.0f, 1.0f);
    ASSERT_NE(quad, nullptr);
    EXPECT_EQ(quad->GetDrawCount(), 4u);
    EXPECT_EQ(oDevice.oDraw.pVertexBuffer, buffer);
    EXPECT_FLOAT_EQ(pContext->mModel.m[0], 1.0f);
    EXPECT_FLOAT_EQ(pContext->mModel.m[12], -0.5f);
    ASSERT_TRUE(Rectangle(false));
    EXPECT_EQ(quad->GetDrawCount(), 5u);

    // A vertically flipped render map: v runs from 0 down to -1 through the 2D buffer.
    ASSERT_TRUE(Rectangle(true, 0.0f, -1.0f));
    const std::vector<Vertex> v = Drawn();
    ASSERT_EQ(v.size(), 4u);
    EXPECT_FLOAT_EQ(v[0].v, 0.0f);
    EXPECT_FLOAT_EQ(v[2].v, -1.0f);
}

TEST_F(Device2D, OutlinesWithoutLinesAreFramesOnePixelWide) {
    oDevice.oCaps.bFlag53 = 0;
    ASSERT_TRUE(Rectangle(false, 0.1f));
    const std::vector<Vertex> v = Drawn();
    ASSERT_EQ(v.size(), 24u);
    // The bottom side: inner bottom-left, outer bottom-left, outer bottom-right.
    EXPECT_NEAR(v[0].x, -0.5f, 1e-6f);
    EXPECT_NEAR(v[1].x, -0.51f, 1e-6f);
    EXPECT_NEAR(v[1].y, -0.52f, 1e-6f);
    EXPECT_NEAR(v[2].x, 0.41f, 1e-6f);
    EXPECT_NEAR(v[2].y, -0.52f, 1e-6f);
    EXPECT_NEAR(v[5].x, 0.4f, 1e-6f);
    EXPECT_NEAR(v[5].y, -0.5f, 1e-6f);
    EXPECT_FALSE(oDevice.Draw2DLine(Vector2(0.0f, 0.0f), Vector2(1.0f, 1.0f), GFXColor(0xFFFFFFFFu), 0));
}

TEST_F(Device2D, RoundedRectanglesAndEllipses) {
    // Radius 0: the 36 corner points collapse onto the box's corners.
    ASSERT_TRUE(RoundRectangle(true, 1.0f, 0.0f));
    std::vector<Vertex> v = Drawn();
    ASSERT_EQ(v.size(), 38u);
    EXPECT_NEAR(v[0].x, 0.0f, 1e-6f);
    EXPECT_NEAR(v[0].u, 0.5f, 1e-6f);
    for (u32 i = 1; i <= 9; ++i) {
        EXPECT_NEAR(v[i].x, 0.5f, 1e-6f) << i;
        EXPECT_NEAR(v[i].y, 0.5f, 1e-6f) << i;
    }
    EXPECT_NEAR(v[37].x, v[1].x, 1e-6f);

    // Zero width draws nothing and succeeds.
    const u32 next = oDevice.oInternal.n2DRenderingNextVertex;
    EXPECT_TRUE(RoundRectangle(true, 0.0f));
    EXPECT_EQ(oDevice.oInternal.n2DRenderingNextVertex, next);

    // A filled half ellipse: a fan from the centre over the upper half.
    ASSERT_TRUE(Ellipse(true, 3.14159265f));
    v = Drawn();
    ASSERT_EQ(v.size(), 34u);
    EXPECT_NEAR(v[0].x, 0.0f, 1e-6f);
    EXPECT_NEAR(v[1].x, 0.5f, 1e-6f);
    EXPECT_NEAR(v[33].x, -0.5f, 1e-5f);
    for (u32 i = 1; i < 34; ++i) EXPECT_GE(v[i].y, -1e-6f) << i;

    // The outline of a whole ellipse closes on its first point; an arc does not close.
    ASSERT_TRUE(Ellipse(false, 6.2831855f));
    v = Drawn();
    ASSERT_EQ(v.size(), 34u);
    EXPECT_FLOAT_EQ(v[33].x, v[0].x);
    EXPECT_FLOAT_EQ(v[33].y, v[0].y);
    ASSERT_TRUE(Ellipse(false, 3.0f));
    EXPECT_EQ(DrawnCount(), 33u);
}

TEST_F(Device2D, TheWorldMatrixTurnsAboutTheCentreInYUnits) {
    const Vector2 p0(0.0f, 0.0f), p1(1.0f, 0.5f);
    const Matrix44 still = GFXDevice::Compute2DWorldMatrix(p0, p1, 0.0000005f, 0.5f);
    Matrix44 identity;
    identity.CreateIdentity();
    for (u32 i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(still.m[i], identity.m[i]) << i;

    // A quarter turn (positive angles turn clockwise) with x spanning half of y: the point right
    // of the centre by 0.5 in x (1 in y units) moves to 1 below it, and the point 0.5 above the
    // centre to 0.5 y units (0.25 in x) right of it.
    const Matrix44 turned = GFXDevice::Compute2DWorldMatrix(p0, p1, 1.5707964f, 0.5f);
    const Vector3 moved = turned.TransformVector34(Vector3(1.0f, 0.25f, 0.0f));
    EXPECT_NEAR(moved.x, 0.5f, 1e-5f);
    EXPECT_NEAR(moved.y, -0.75f, 1e-5f);
    const Vector3 raised = turned.TransformVector34(Vector3(0.5f, 0.75f, 0.0f));
    EXPECT_NEAR(raised.x, 0.75f, 1e-5f);
    EXPECT_NEAR(raised.y, 0.25f, 1e-5f);
    const Vector3 centre = turned.TransformVector34(Vector3(0.5f, 0.25f, 0.0f));
    EXPECT_NEAR(centre.x, 0.5f, 1e-6f);
    EXPECT_NEAR(centre.y, 0.25f, 1e-6f);
}

TEST_F(Device2D, ARotatedScreenTurnsTheProjectionUnlessKept) {
    oDevice.oInput.iViewportRotation = 90;
    ASSERT_TRUE(oDevice.Draw2DBegin(false, 1.0f));
    // The top of the normalised space is shown at the rotated screen's top: the right edge.
    const Vector3 top = oDevice.oInput.mProjection.TransformVector44(Vector3(0.0f, 1.0f, 0.0f));
    EXPECT_NEAR(top.x, 1.0f, 1e-6f);
    EXPECT_NEAR(top.y, 0.0f, 1e-6f);
    // The aspect factor of a screen turned by 90 degrees is inverted.
    EXPECT_FLOAT_EQ(oDevice.fViewportAspect, 2.0f);
    ASSERT_TRUE(oDevice.Draw2DBegin(true, 1.0f));
    const Vector3 kept = oDevice.oInput.mProjection.TransformVector44(Vector3(0.0f, 1.0f, 0.0f));
    EXPECT_NEAR(kept.x, 0.0f, 1e-6f);
    EXPECT_NEAR(kept.y, 1.0f, 1e-6f);
    oDevice.oInput.iViewportRotation = 0;
}

TEST_F(Device2D, OpaqueFillsDrawWithoutBlending) {
    const Context::State& s = pContext->oDesired;
    ASSERT_TRUE(Rectangle(true, 0.0f, 1.0f, 0.0f, GFXColor(0x808080FFu)));
    EXPECT_EQ(s.bBlend, 0u);
    EXPECT_EQ(s.bAlphaTestEnabled, 0u);
    ASSERT_TRUE(Rectangle(true, 0.0f, 1.0f, 0.0f, GFXColor(0x808080FEu)));
    EXPECT_EQ(s.bBlend, 1u);
    EXPECT_EQ(s.eBlendSrc, u32(Context::kBlendSrcAlpha));
    // An outline, or a texture with alpha, blends whatever the colour.
    ASSERT_TRUE(Rectangle(false, 0.0f, 1.0f, 0.0f, GFXColor(0x808080FFu)));
    EXPECT_EQ(s.bBlend, 1u);
    GFXRenderTexture withAlpha = {};
    withAlpha.iFormat = 3;
    ASSERT_TRUE(Rectangle(true, 0.0f, 1.0f, 0.0f, GFXColor(0x808080FFu), &withAlpha));
    EXPECT_EQ(s.bBlend, 1u);
    GFXRenderTexture withoutAlpha = {};
    withoutAlpha.iFormat = 1;
    ASSERT_TRUE(Rectangle(true, 0.0f, 1.0f, 0.0f, GFXColor(0x808080FFu), &withoutAlpha));
    EXPECT_EQ(s.bBlend, 0u);

    // Modulate and additive factors.
    ASSERT_TRUE(oDevice.Draw2DLine(Vector2(0.0f, 0.0f), Vector2(1.0f, 1.0f), GFXColor(0xFFFFFFFFu), 1));
    EXPECT_EQ(s.eBlendSrc, u32(Context::kBlendZero));
    EXPECT_EQ(s.eBlendDst, u32(Context::kBlendSrcColor));
    ASSERT_TRUE(oDevice.Draw2DLine(Vector2(0.0f, 0.0f), Vector2(1.0f, 1.0f), GFXColor(0xFFFFFFFFu), 2));
    EXPECT_EQ(s.eBlendSrc, u32(Context::kBlendSrcAlpha));
    EXPECT_EQ(s.eBlendDst, u32(Context::kBlendOne));
    EXPECT_EQ(DrawnCount(), 2u);
    EXPECT_EQ(oDevice.oDraw.iPrimitiveType, GFXDevice::kPrimitiveLineList);
}

TEST_F(Device2D, ShapesAppendBehindEachOtherThenDiscardWhenFull) {
    GFXDevice::InternalDatas& in = oDevice.oInternal;
    const u32 capacity = in.p2DRenderingBuffer->GetVertexCount();
    ASSERT_TRUE(Rectangle(true, 0.1f));
    const u32 first = in.n2DRenderingBaseVertex;
    ASSERT_TRUE(Rectangle(true, 0.1f));
    EXPECT_EQ(in.n2DRenderingBaseVertex, first + 4);
    EXPECT_EQ(in.n2DRenderingNextVertex, first + 8);

    // Where the buffer ends, the shape restarts at vertex 0.
    in.n2DRenderingNextVertex = capacity - 4;
    ASSERT_TRUE(Rectangle(true, 0.1f));
    EXPECT_EQ(in.n2DRenderingBaseVertex, 0u);
    EXPECT_EQ(in.n2DRenderingNextVertex, 4u);

    // Area shapes append only where the device may write a buffer in use; lines always do.
    oDevice.oCaps.bDynamicBufferAppend = 0;
    ASSERT_TRUE(Rectangle(true, 0.1f));
    EXPECT_EQ(in.n2DRenderingBaseVertex, 0u);
    ASSERT_TRUE(oDevice.Draw2DLine(Vector2(0.0f, 0.0f), Vector2(1.0f, 1.0f), GFXColor(0xFFFFFFFFu), 0));
    EXPECT_EQ(in.n2DRenderingBaseVertex, 4u);
}

TEST_F(Device2D, TheFadeDrawsHalfTheColourWithTheAmountAsAlpha) {
    ASSERT_TRUE(oDevice.Draw2DEnd());
    ASSERT_TRUE(oDevice.BlendColor(GFXColor(0xFFFFFFFFu), 1.5f));
    EXPECT_EQ(pContext->oDesired.cEmissive, GFXColor(127, 127, 127, 255));
    EXPECT_EQ(pContext->oDesired.cTextureConstant, GFXColor(127, 127, 127, 255));
    EXPECT_FALSE(oDevice.Is2DMode());
    ASSERT_TRUE(oDevice.BlendColor(GFXColor(200, 100, 50, 0), 0.5f));
    EXPECT_EQ(pContext->oDesired.cCurrentColor, GFXColor(100, 50, 25, 127));
    // Where no texture stage can double the colour, it is doubled before use.
    oDevice.oCaps.bTextureEnvCombine = 0;
    ASSERT_TRUE(oDevice.BlendColor(GFXColor(0xFFFFFFFFu), 1.5f));
    EXPECT_EQ(pContext->oDesired.cEmissive, GFXColor(254, 254, 254, 255));
    ASSERT_TRUE(oDevice.BlendColor(GFXColor(200, 100, 50, 0), -1.0f));
    EXPECT_EQ(pContext->oDesired.cEmissive, GFXColor(200, 100, 50, 0));
    ASSERT_TRUE(oDevice.Draw2DBegin(false, 1.0f));
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
