// The trail draw path on llvmpipe: the vertices written into the trail buffer (the walk of the
// ring, texture coordinates and the wrapping seam, the colour ramp and the narrowing width), the
// strips drawn between closed segments, the buffer growing for a long trail, and a frame read back.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"
#include "EngineCore/LowLevel/Graphics/Trails/GFXTrailDrawView.h"
#include "tests/EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceEffectRunFixture.h"
#include "tests/support/MathTestSupport.h"

namespace Velmora {
namespace EngineCore {
namespace {

using namespace EffectRunTest;
using Velmora::Test::VectorsNear;

class DrawTrailGL : public EffectRunGL {
protected:
    // A ring of capacity segments, each across y from -0.5 to 0.5 at x = its slot / 4, young.
    void MakeRing(u32 capacity) {
        aSegments.assign(capacity, GFXPolygonTrailSegment());
        for (u32 i = 0; i < capacity; ++i)
            aSegments[i] = {0, 0.0f, Vector3(float(i) / 4, -0.5f, 0), Vector3(float(i) / 4, 0.5f, 0)};
    }
    // The view of the ring with count live segments from first; one colour, no narrowing.
    GFXTrailDrawView View(u32 first, u32 count, bool wrapping = false) const {
        GFXTrailDrawView view = {};
        view.pSegments = aSegments.data();
        view.iCapacity = u16(aSegments.size());
        view.iFirst = u16(first);
        view.iCount = u16(count);
        view.iFlags = wrapping ? u32(GFXTrailDrawView::kFlagTextureWrapping) : 0u;
        view.oStartColor = view.oMiddleColor = view.oEndColor = GFXColor(0x00FF00FFu);
        view.fEndSpacing = 1.0f;
        view.fLifeTime = 10.0f;
        view.iMiddleTime = 127;
        return view;
    }
    // The vertices the last draw wrote, from its range start.
    std::vector<WrittenVertex> Written(u32 count) const {
        return ReadWrittenVertices(oDevice.oInternal.pTrailBuffer, oDevice.oInternal.nTrailBaseVertex, count);
    }
    // The strips one trail draws, as (first vertex from the trail's range start, count), and the
    // vertices it wrote.
    std::vector<std::pair<int, int>> Strips(const GFXTrailDrawView& view, u32* written = nullptr) {
        GLCallSpy spy;
        EXPECT_TRUE(oDevice.DrawTrail(view, 1.0f));
        const u32 start = oDevice.oInternal.nTrailBaseVertex;
        std::vector<std::pair<int, int>> strips;
        for (const GLCallSpy::Draw& draw : spy.aDraws) {
            EXPECT_EQ(draw.eMode, GLenum(GL_TRIANGLE_STRIP));
            strips.push_back({draw.iFirst - int(start), draw.iCount});
        }
        if (written) *written = oDevice.oInternal.nTrailNextVertex - start;
        return strips;
    }

    std::vector<GFXPolygonTrailSegment> aSegments;
};

TEST_F(DrawTrailGL, ClosedSegmentsCutTheStrip) {
    // Six live segments (12 vertices) of a ring of 8.
    const struct {
        const char* sName;
        std::vector<u32> aClosed;
        std::vector<std::pair<int, int>> aStrips;
    } kCases[] = {
        {"none", {}, {{0, 12}}},
        {"the newest", {5}, {{0, 12}}},
        {"the middle", {2}, {{0, 6}, {6, 6}}},
        // The lone segment between two closed ones is dropped with its pair.
        {"two in a row", {2, 3}, {{0, 6}, {8, 4}}},
        {"the oldest", {0}, {{2, 10}}},
        {"every other", {0, 2, 4}, {{2, 4}, {6, 4}}},
    };
    MakeRing(8);
    ASSERT_TRUE(oDevice.DrawTrailBegin());
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.sName);
        for (GFXPolygonTrailSegment& segment : aSegments) segment.iClosed = 0;
        for (const u32 slot : c.aClosed) aSegments[slot].iClosed = 1;
        u32 written = 0;
        EXPECT_EQ(Strips(View(0, 6), &written), c.aStrips);
        EXPECT_EQ(written, 12u);
    }
    // One live segment: its pair alone, nothing drawn.
    for (GFXPolygonTrailSegment& segment : aSegments) segment.iClosed = 0;
    u32 written = 0;
    EXPECT_TRUE(Strips(View(3, 1), &written).empty());
    EXPECT_EQ(written, 2u);
    // No live segment: nothing written.
    const u32 cursor = oDevice.oInternal.nTrailNextVertex;
    EXPECT_TRUE(Strips(View(3, 0)).empty());
    EXPECT_EQ(oDevice.oInternal.nTrailNextVertex, cursor);
    EXPECT_TRUE(oDevice.DrawTrailEnd());
    EXPECT_EQ(oDevice.oDraw.bTrailRange, 0);
    EXPECT_EQ(oDevice.oDraw.pVertexBuffer, nullptr);
    EXPECT_EQ(glDriver.glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(DrawTrailGL, TextureCoordinatesRunAlongTheRingWithASeamWhereItWraps) {
    // Slots 2, 3, 0, 1 of a ring of 4 are live, oldest first.
    const struct {
        const char* sName;
        bool bWrapping;
        bool bLastOfPartOneClosed;
        std::vector<u32> aSlots;
        std::vector<float> aV;
    } kCases[] = {
        {"wrapping", true, false, {2, 3, 0, 0, 1}, {0.5f, 0.75f, 1, 0, 0.25f}},
        {"wrapping, closed before the seam", true, true, {2, 3, 0, 1}, {0.5f, 0.75f, 0, 0.25f}},
        {"along the live segments", false, false, {2, 3, 0, 1}, {0, 0.25f, 0.5f, 0.75f}},
    };
    MakeRing(4);
    ASSERT_TRUE(oDevice.DrawTrailBegin());
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.sName);
        aSegments[3].iClosed = c.bLastOfPartOneClosed;
        u32 written = 0;
        Strips(View(2, 4, c.bWrapping), &written);
        ASSERT_EQ(written, 2 * c.aSlots.size());
        const std::vector<WrittenVertex> vertices = Written(written);
        for (size_t k = 0; k < c.aSlots.size(); ++k) {
            const GFXPolygonTrailSegment& segment = aSegments[c.aSlots[k]];
            EXPECT_TRUE(VectorsNear(vertices[2 * k].vPosition, segment.vPoint0, 1e-6f)) << k;
            EXPECT_TRUE(VectorsNear(vertices[2 * k + 1].vPosition, segment.vPoint1, 1e-6f)) << k;
            EXPECT_EQ(vertices[2 * k].fU, 0.0f);
            EXPECT_EQ(vertices[2 * k + 1].fU, 1.0f);
            EXPECT_FLOAT_EQ(vertices[2 * k].fV, c.aV[k]) << k;
            EXPECT_FLOAT_EQ(vertices[2 * k + 1].fV, c.aV[k]) << k;
        }
    }
    EXPECT_TRUE(oDevice.DrawTrailEnd());
}

TEST_F(DrawTrailGL, AgeingSegmentsNarrowAndRampThroughTheirColours) {
    // Start red, middle green, end blue at half alpha; the width ends at a quarter.
    const u32 kStart = 0xFF0000FFu, kMiddle = 0x00FF00FFu, kEnd = 0x0000FF80u;
    const struct {
        const char* sName;
        float fAge, fLife;
        u8 iMiddleTime;
        float fOpacity;
        u32 iColor;
        float fWidth;
    } kCases[] = {
        {"new", 0, 2, 127, 1, kStart, 2},
        {"at the end", 2, 2, 127, 1, kEnd, 0.5f},
        {"past the end", 5, 2, 127, 1, kEnd, 0.5f},
        {"no life", 0, 0, 127, 1, kEnd, 0.5f},
        {"a life of 1e-6", 0, 1e-6f, 127, 1, kEnd, 0.5f},
        {"middle key at 0", 0, 2, 0, 1, kMiddle, 2},
        {"middle key at 1, at the end", 2, 2, 255, 1, kEnd, 0.5f},
        // Halfway to a middle key at 1: half the start plus half the middle, alpha 127 + 127.
        {"middle key at 1, halfway", 1, 2, 255, 1, 0x7F7F00FEu, 1.25f},
        {"halfway to the end", 1.5f, 2, 127, 1, 0x00000000u, 0.875f},
        {"half opacity", 2, 2, 127, 0.5f, 0x0000FF40u, 0.5f},
    };
    MakeRing(4);
    ASSERT_TRUE(oDevice.DrawTrailBegin());
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.sName);
        aSegments[0] = {0, c.fAge, Vector3(1, 0, 0), Vector3(1, 2, 0)};
        GFXTrailDrawView view = View(0, 1);
        view.oStartColor = GFXColor(kStart);
        view.oMiddleColor = GFXColor(kMiddle);
        view.oEndColor = GFXColor(kEnd);
        view.fEndSpacing = 0.25f;
        view.fLifeTime = c.fLife;
        view.iMiddleTime = c.iMiddleTime;
        ASSERT_TRUE(oDevice.DrawTrail(view, c.fOpacity));
        const std::vector<WrittenVertex> pair = Written(2);
        // The width about the unchanged centre (1, 1, 0).
        EXPECT_TRUE(VectorsNear(pair[0].vPosition, Vector3(1, 1 - c.fWidth / 2, 0), 1e-5f));
        EXPECT_TRUE(VectorsNear(pair[1].vPosition, Vector3(1, 1 + c.fWidth / 2, 0), 1e-5f));
        if (c.iColor != 0) {
            EXPECT_EQ(pair[0].iColor, c.iColor) << std::hex << pair[0].iColor;
            EXPECT_EQ(pair[1].iColor, c.iColor) << std::hex << pair[1].iColor;
        } else {
            // Between the middle (at 127/255) and the end: green falls as blue rises.
            const u32 color = pair[0].iColor;
            EXPECT_EQ(color >> 24, 0u);
            EXPECT_GT((color >> 16) & 0xFF, 0u);
            EXPECT_LT((color >> 16) & 0xFF, 255u);
            EXPECT_GT((color >> 8) & 0xFF, 0u);
            EXPECT_LT((color >> 8) & 0xFF, 255u);
        }
    }
    EXPECT_TRUE(oDevice.DrawTrailEnd());
}

TEST_F(DrawTrailGL, ALongTrailGrowsTheBufferBeforeWriting) {
    MakeRing(1500);
    ASSERT_TRUE(oDevice.DrawTrailBegin());
    EXPECT_EQ(oDevice.oInternal.pTrailBuffer->GetVertexCount(), GFXDevice::kTrailBufferVertexCount);
    u32 written = 0;
    const std::vector<std::pair<int, int>> strips = Strips(View(700, 1500), &written);
    EXPECT_EQ(written, 3000u);
    EXPECT_EQ(strips, (std::vector<std::pair<int, int>>{{0, 3000}}));
    EXPECT_GE(oDevice.oInternal.pTrailBuffer->GetVertexCount(), 3002u);
    // Oldest first: slot 700 leads, slot 699 closes.
    const std::vector<WrittenVertex> vertices = Written(3000);
    EXPECT_TRUE(VectorsNear(vertices[0].vPosition, aSegments[700].vPoint0, 1e-6f));
    EXPECT_TRUE(VectorsNear(vertices[2999].vPosition, aSegments[699].vPoint1, 1e-6f));
    EXPECT_TRUE(oDevice.DrawTrailEnd());
    EXPECT_EQ(glDriver.glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(DrawTrailGL, TheRibbonLandsBetweenItsSegmentsAndBreaksWhereClosed) {
    // Four segments across y from -0.25 to 0.25 at x = -0.75, -0.25, 0.25, 0.75; the second is
    // closed, so the ribbon has a gap between x = -0.25 and 0.25.
    MakeRing(4);
    const float xs[4] = {-0.75f, -0.25f, 0.25f, 0.75f};
    for (u32 i = 0; i < 4; ++i) aSegments[i] = {u8(i == 1), 0.0f, Vector3(xs[i], -0.25f, 0), Vector3(xs[i], 0.25f, 0)};
    ClearFrame(0x000000FFu, 1.0f);
    ASSERT_TRUE(oDevice.DrawTrailBegin());
    ASSERT_TRUE(oDevice.DrawTrail(View(0, 4), 1.0f));
    ASSERT_TRUE(oDevice.DrawTrailEnd());
    EXPECT_EQ(glDriver.glGetError(), GLenum(GL_NO_ERROR));
    for (int y = 0; y < kFrameSize; ++y)
        for (int x = 0; x < kFrameSize; ++x) {
            const float px = (x + 0.5f) / 8 - 1, py = (y + 0.5f) / 8 - 1;
            const bool across = py > -0.25f && py < 0.25f;
            const bool along = (px > -0.75f && px < -0.25f) || (px > 0.25f && px < 0.75f);
            const u32 expected = across && along ? 0x00FF00FFu : 0x000000FFu;
            EXPECT_TRUE(Near(Pixel(x, y), expected, 1)) << x << ", " << y << ": " << std::hex << Pixel(x, y);
        }
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
