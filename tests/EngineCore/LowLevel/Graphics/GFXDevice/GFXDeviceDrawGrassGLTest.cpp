// The grass draw path on llvmpipe: runs without entities, the filtering modes, the quads written
// for the anchors without wind, the batches through the grass buffer with quads and with triangle
// pairs, and the wind of the processor against the wind of the vertex program, read back from
// the frame.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXEntityAnchor.h"
#include "tests/EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceEffectRunFixture.h"
#include "tests/support/MathTestSupport.h"

namespace Velmora {
namespace EngineCore {
namespace {

using namespace EffectRunTest;
using Velmora::Test::VectorsNear;

class DrawGrassGL : public EffectRunGL {
protected:
    typedef Context::TextureUnit Unit;

    void TearDown() override {
        oDevice.ReleaseDrawResources();
        oDevice.DestroyGrassBuffer();
        EffectRunGL::TearDown();
    }
    static GFXEntityAnchor Anchor(const Vector3& position, float yaw, const Vector3& scale, u32 rgba) {
        GFXEntityAnchor anchor;
        Quaternion turn;
        turn.SetAngles(0.0f, yaw, 0.0f);
        anchor.mPlacement.CreateTransfo(position, turn, scale, Vector3(0, 0, 0));
        anchor.cColor = GFXColor(rgba);
        return anchor;
    }
    // The vertices of the last batch, from its first vertex.
    std::vector<WrittenVertex> Written(u32 count) const {
        return ReadWrittenVertices(oDevice.oInternal.pGrassBuffer, oDevice.oInternal.nGrassBaseVertex, count);
    }
    // An opaque white 2 x 2 texture.
    const GFXRenderTexture* White() { return Texture(2, 2, std::vector<u8>(16, 0xFF)); }
    // The frame, rows from the bottom.
    static std::vector<u32> Frame() {
        std::vector<u32> pixels;
        for (int y = 0; y < kFrameSize; ++y)
            for (int x = 0; x < kFrameSize; ++x) pixels.push_back(Pixel(x, y));
        return pixels;
    }
    static int Differences(const std::vector<u32>& a, const std::vector<u32>& b) {
        int count = 0;
        for (size_t i = 0; i < a.size(); ++i) count += Near(a[i], b[i], 2) ? 0 : 1;
        return count;
    }
};

TEST_F(DrawGrassGL, ARunWithoutEntitiesDrawsNothing) {
    ASSERT_TRUE(oDevice.DrawGrassBegin());
    EXPECT_EQ(oDevice.oInternal.pGrassBuffer->GetVertexCount(), GFXDevice::kGrassBufferVertexCount);
    EXPECT_EQ(oDevice.oDraw.bGrassRange, 1);
    const GFXEntityAnchor anchor = Anchor(Vector3(0, 0, 0), 0, Vector3(1, 1, 1), 0xFFFFFFFFu);
    GLCallSpy spy;
    EXPECT_TRUE(oDevice.DrawGrass(&anchor, 0, nullptr, 0.5f, 0.0f, 0.0f, 1));
    EXPECT_TRUE(oDevice.DrawGrass(nullptr, 4, nullptr, 0.5f, 0.0f, 0.0f, 1));
    EXPECT_TRUE(spy.aDraws.empty());
    EXPECT_EQ(oDevice.oInternal.nGrassNextVertex, 0u);
    EXPECT_TRUE(oDevice.DrawGrassEnd());
    EXPECT_EQ(oDevice.oDraw.bGrassRange, 0);
    EXPECT_EQ(oDevice.oDraw.pVertexBuffer, nullptr);
    // Outside a run nothing is drawn either.
    EXPECT_TRUE(oDevice.DrawGrass(&anchor, 1, nullptr, 0.5f, 0.0f, 0.0f, 1));
    EXPECT_TRUE(spy.aDraws.empty());
}

TEST_F(DrawGrassGL, FilteringModesSetUnitZerosFiltersAndOtherModesKeepTheRunsOwn) {
    GFXRenderTexture mipmapped = *White();
    mipmapped.iLevelCount = 2;
    const GFXRenderTexture* plain = White();
    const struct {
        u8 iMode;
        const GFXRenderTexture* pTexture;
        u32 eMin;
        u32 eMag;
    } kCases[] = {
        {0, &mipmapped, Context::kMinNearestMipmapNearest, Context::kMagNearest},
        {1, &mipmapped, Context::kMinLinearMipmapNearest, Context::kMagLinear},
        {2, &mipmapped, Context::kMinLinearMipmapLinear, Context::kMagLinear},
        {3, &mipmapped, Context::kMinNearest, Context::kMagNearest},
        {4, &mipmapped, Context::kMinLinear, Context::kMagLinear},
        // A texture without mipmaps takes the plain form of a mipmapped filter.
        {0, plain, Context::kMinNearest, Context::kMagNearest},
        {2, plain, Context::kMinLinear, Context::kMagLinear},
        // Modes beyond 4 leave what the run began with.
        {7, &mipmapped, Context::kMinLinearMipmapNearest, Context::kMagLinear},
    };
    const GFXEntityAnchor anchor = Anchor(Vector3(0, -0.5f, 0), 0, Vector3(1, 1, 1), 0xFFFFFFFFu);
    for (const auto& c : kCases) {
        SCOPED_TRACE(int(c.iMode));
        ASSERT_TRUE(oDevice.DrawGrassBegin());
        const Unit& unit = pContext->aTextureUnits[0];
        EXPECT_EQ(unit.eWrapU, u32(Context::kWrapClampToEdge));
        EXPECT_EQ(unit.eWrapV, u32(Context::kWrapClampToEdge));
        EXPECT_TRUE(oDevice.DrawGrass(&anchor, 1, c.pTexture, 0.25f, 0.0f, 0.0f, c.iMode));
        EXPECT_EQ(unit.eMinFilter, c.eMin);
        EXPECT_EQ(unit.eMagFilter, c.eMag);
        EXPECT_EQ(pContext->oDesired.fAlphaRef, 0.25f);
        EXPECT_TRUE(oDevice.DrawGrassEnd());
    }
    const Context::State& s = pContext->oDesired;
    EXPECT_EQ(s.bAlphaTestEnabled, 1u);
    EXPECT_EQ(s.eShadeModel, u32(Context::kShadeFlat));
    EXPECT_EQ(s.bBlend, 1u);
    EXPECT_EQ(s.bDepthWrite, 1u);
    EXPECT_EQ(s.bCullFace, 0u);
    EXPECT_EQ(glDriver.glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(DrawGrassGL, WithoutWindEachEntityIsItsTransformedUnitQuad) {
    const struct {
        const char* sName;
        bool bQuads;
        std::vector<u32> aCorners;
    } kCases[] = {
        {"quads", true, {0, 1, 2, 3}},
        {"triangle pairs", false, {0, 1, 2, 3, 0, 2}},
    };
    const Vector3 unit[4] = {Vector3(-0.5f, 0, 0), Vector3(0.5f, 0, 0), Vector3(0.5f, 1, 0), Vector3(-0.5f, 1, 0)};
    const float kU[4] = {0, 1, 1, 0}, kV[4] = {0, 0, 1, 1};
    const std::vector<GFXEntityAnchor> anchors = {
        Anchor(Vector3(0, 0, 0), 0.0f, Vector3(1, 1, 1), 0x11223344u),
        Anchor(Vector3(3, -1, 2), 0.7f, Vector3(0.5f, 2, 1), 0xFF8000C0u),
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.sName);
        oDevice.DestroyGrassBuffer();
        oDevice.oCaps.bQuadPrimitives = c.bQuads;
        ASSERT_TRUE(oDevice.DrawGrassBegin());
        GLCallSpy spy;
        // A wind amplitude of 0 (or less) sways nothing, on either path.
        oDevice.bGrassWindInVertexProgram = c.bQuads;
        EXPECT_TRUE(oDevice.DrawGrass(anchors.data(), 2, nullptr, 0.0f, c.bQuads ? 0.0f : -1.0f, 5.0f, 1));
        const u32 k = u32(c.aCorners.size());
        ASSERT_EQ(spy.aDraws.size(), 1u);
        EXPECT_EQ(spy.aDraws[0].eMode, GLenum(c.bQuads ? GL_QUADS : GL_TRIANGLES));
        EXPECT_EQ(spy.aDraws[0].iCount, GLsizei(2 * k));
        // No wind leaves no vertex program bound.
        EXPECT_EQ(pContext->pVertexProgram, nullptr);
        const std::vector<WrittenVertex> v = Written(2 * k);
        for (u32 e = 0; e < 2; ++e) {
            for (u32 i = 0; i < k; ++i) {
                const u32 corner = c.aCorners[i];
                const WrittenVertex& vertex = v[e * k + i];
                EXPECT_TRUE(VectorsNear(vertex.vPosition, anchors[e].mPlacement.TransformVector34(unit[corner]), 0.0f))
                    << e << " " << i;
                EXPECT_EQ(vertex.iColor, anchors[e].cColor.iRGBA);
                EXPECT_EQ(vertex.fU, kU[corner]);
                EXPECT_EQ(vertex.fV, kV[corner]);
            }
        }
        // An identity placement stands from (-0.5, 0, 0) to (0.5, 1, 0).
        EXPECT_TRUE(VectorsNear(v[0].vPosition, Vector3(-0.5f, 0, 0), 0.0f));
        EXPECT_TRUE(VectorsNear(v[2].vPosition, Vector3(0.5f, 1, 0), 0.0f));
        EXPECT_TRUE(oDevice.DrawGrassEnd());
    }
}

TEST_F(DrawGrassGL, LongRunsAreDrawnInBatchesThroughTheGrassBuffer) {
    const struct {
        const char* sName;
        bool bQuads;
        u32 iEntities;
        // Vertices per batch; every batch but the first that does not fit restarts at vertex 0,
        // discarding the buffer's contents.
        std::vector<std::pair<int, int>> aDraws;
        int iDiscards;
    } kCases[] = {
        // 16,384 entities per batch: the first fills the buffer exactly, the second restarts.
        {"quads", true, 20000, {{0, 65536}, {0, 14464}}, 1},
        // 10,922 per batch.
        {"triangle pairs", false, 25000, {{0, 65532}, {0, 65532}, {0, 18936}}, 2},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.sName);
        oDevice.DestroyGrassBuffer();
        oDevice.oCaps.bQuadPrimitives = c.bQuads;
        ASSERT_TRUE(oDevice.DrawGrassBegin());
        std::vector<GFXEntityAnchor> anchors;
        for (u32 i = 0; i < c.iEntities; ++i)
            anchors.push_back(Anchor(Vector3(float(i % 100) * 0.01f, 0, 0), 0, Vector3(0.01f, 0.01f, 1), i));
        {
            GLCallSpy spy;
            EXPECT_TRUE(oDevice.DrawGrass(anchors.data(), c.iEntities, nullptr, 0.0f, 0.0f, 0.0f, 1));
            ASSERT_EQ(spy.aDraws.size(), c.aDraws.size());
            for (size_t i = 0; i < c.aDraws.size(); ++i) {
                EXPECT_EQ(spy.aDraws[i].iFirst, c.aDraws[i].first) << i;
                EXPECT_EQ(spy.aDraws[i].iCount, c.aDraws[i].second) << i;
            }
            int discards = 0;
            for (const GLCallSpy::Upload& upload : spy.aUploads) discards += upload.bDiscard ? 1 : 0;
            EXPECT_EQ(discards, c.iDiscards);
            EXPECT_FALSE(spy.aUploads.front().bDiscard);
            // The last batch holds the last anchors.
            const u32 k = c.bQuads ? 4 : 6;
            const u32 lastBatch = u32(c.aDraws.back().second) / k;
            EXPECT_EQ(Written(1)[0].iColor, c.iEntities - lastBatch);
            EXPECT_EQ(oDevice.oInternal.nGrassNextVertex, u32(c.aDraws.back().second));
        }
        // A short run appends behind it without discarding.
        GLCallSpy next;
        EXPECT_TRUE(oDevice.DrawGrass(anchors.data(), 3, nullptr, 0.0f, 0.0f, 0.0f, 1));
        ASSERT_EQ(next.aDraws.size(), 1u);
        EXPECT_EQ(next.aDraws[0].iFirst, c.aDraws.back().second);
        for (const GLCallSpy::Upload& upload : next.aUploads) EXPECT_FALSE(upload.bDiscard);
        EXPECT_TRUE(oDevice.DrawGrassEnd());
    }
    EXPECT_EQ(glDriver.glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(DrawGrassGL, TheProcessorAndTheVertexProgramSwayTheTopCornersAlike) {
    // The processor's sway: each top corner moves on all three axes, by its own unswayed position.
    Vector3 right(0.5f, 1, 0.3f), left(-0.5f, 1, 0.3f);
    GFXDevice::ComputeGrassWind(right, left, 2.0f, 0.25f);
    const float r = 2.0f * std::cos(0.75f) * std::sin(0.55f), l = 2.0f * std::sin(-0.25f) * std::cos(0.55f);
    EXPECT_TRUE(VectorsNear(right, Vector3(0.5f + r, 1 + r, 0.3f + r), 1e-6f));
    EXPECT_TRUE(VectorsNear(left, Vector3(-0.5f + l, 1 + l, 0.3f + l), 1e-6f));

    // One white entity over most of the frame, its top corners at phases within a radian, where
    // the vertex program's series of sine and cosine stay within 1e-6 of them: both paths place
    // the corners within a hundred-thousandth of a pixel, so the frames match but for a pixel
    // whose centre lies on an edge. The sway itself moves the top by several pixels.
    const GFXRenderTexture* white = White();
    const GFXEntityAnchor anchor = Anchor(Vector3(0, -0.8f, 0.3f), 0.0f, Vector3(1.6f, 1.6f, 1), 0x00FF00FFu);
    const auto draw = [&](bool program, float amplitude) {
        ClearFrame(0x000000FFu, 1.0f);
        oDevice.bGrassWindInVertexProgram = program;
        EXPECT_TRUE(oDevice.DrawGrassBegin());
        EXPECT_TRUE(oDevice.DrawGrass(&anchor, 1, white, 0.0f, amplitude, 0.0f, 4));
        EXPECT_EQ(pContext->pVertexProgram != nullptr, program && amplitude > 0.0f);
        EXPECT_TRUE(oDevice.DrawGrassEnd());
        return Frame();
    };
    const std::vector<u32> still = draw(false, 0.0f);
    const std::vector<u32> processor = draw(false, 1.5f);
    const std::vector<u32> program = draw(true, 1.5f);
    EXPECT_LE(Differences(processor, program), 2);
    EXPECT_GE(Differences(processor, still), 12);
    // The bottom stays: the lowest row is green across the quad on every path.
    for (int x = 2; x < 14; ++x) {
        EXPECT_TRUE(Near(processor[size_t(x + kFrameSize * 2)], 0x00FF00FFu, 2)) << x;
        EXPECT_TRUE(Near(program[size_t(x + kFrameSize * 2)], 0x00FF00FFu, 2)) << x;
    }
    EXPECT_EQ(glDriver.glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
