// The curve draw path on llvmpipe: the vertices written into the curve buffer (count, positions,
// the colour ramp and the alpha scale with its clamping and truncation), what draws nothing, the
// restart at the buffer's start, its growth, the state of a run, and a line read back from the
// frame.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "EngineCore/LowLevel/Core/Math/Curve3.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"
#include "tests/EngineCore/LowLevel/Graphics/GFXDevice/GFXDeviceEffectRunFixture.h"
#include "tests/support/MathTestSupport.h"

namespace Velmora {
namespace EngineCore {
namespace {

using namespace EffectRunTest;
using Velmora::Test::VectorsNear;

// Tests build a Curve3, open a run with DrawCurveBegin and send the curve to the device while a
// spy records the GL draws. The device appends vertices to one curve buffer shared by all draws:
// nCurveBaseVertex is where the last curve begins and nCurveNextVertex where the next may. Draw
// compares that cursor before and after to learn how many vertices were written, and Written
// decodes them into this struct from the base vertex on. Written therefore has to be called before
// another curve moves the base. Expected colours and counts follow from the number of spans, the
// segments per span and a linear ramp.
struct CurveVertex {
    Vector3 vPosition;
    // 0xRRGGBBAA.
    u32 iColor;
};

class DrawCurveGL : public EffectRunGL {
protected:
    // DrawCurveBegin makes oDraw point to the curve buffer, and a failed ASSERT can end a test
    // inside a run. The draw resources are therefore released before the buffer is destroyed, and
    // both before the base fixture takes down the rest.
    void TearDown() override {
        oDevice.ReleaseDrawResources();
        oDevice.DestroyCurveBuffer();
        EffectRunGL::TearDown();
    }
    // A point the curve refuses is reported as a failure, but the shorter curve is still returned,
    // so the expectations that follow may fail as well.
    static Curve3 MakeCurve(Curve3::Type type, const std::vector<Vector3>& points) {
        Curve3 curve;
        curve.SetType(type);
        for (const Vector3& p : points) EXPECT_TRUE(curve.AddPoint(p));
        return curve;
    }
    // The vertices of the last draw, from its first vertex.
    std::vector<CurveVertex> Written(u32 count) const {
        const GFXVertexBuffer* buffer = oDevice.oInternal.pCurveBuffer;
        std::vector<CurveVertex> out;
        for (u32 i = 0; i < count; ++i) {
            // Position and colour are found through the buffer's own stride and offsets, so only
            // their formats are fixed here: three floats and four bytes.
            const u8* v = buffer->GetVertexData() + (oDevice.oInternal.nCurveBaseVertex + i) * buffer->GetStride();
            float xyz[3];
            u8 rgba[4];
            std::memcpy(xyz, v + buffer->GetOffset(GFXVertexBuffer::kPosition), sizeof(xyz));
            std::memcpy(rgba, v + buffer->GetOffset(GFXVertexBuffer::kColor), 4);
            // The bytes lie in memory as red, green, blue, alpha. Shifting them together one by
            // one gives 0xRRGGBBAA whatever the byte order of the host.
            out.push_back({Vector3(xyz[0], xyz[1], xyz[2]),
                           u32(rgba[0]) << 24 | u32(rgba[1]) << 16 | u32(rgba[2]) << 8 | rgba[3]});
        }
        return out;
    }
    // The draws one curve makes, with the vertices it wrote.
    std::vector<GLCallSpy::Draw> Draw(Curve3& curve, GFXColor start, GFXColor end, u32 segments, float alphaScale,
                                      u32* written = nullptr) {
        GLCallSpy spy;
        // The cursor has to be read before the draw. If it has not moved afterwards, nothing was
        // written, and the base vertex still belongs to an earlier curve and must not be used for
        // the count.
        const u32 cursor = oDevice.oInternal.nCurveNextVertex;
        // DrawCurve also returns true for a curve that draws nothing, so that case shows in the
        // recorded draws and the count, not in the result.
        EXPECT_TRUE(oDevice.DrawCurve(curve, start, end, segments, alphaScale));
        if (written)
            *written = oDevice.oInternal.nCurveNextVertex == cursor
                           ? 0
                           : oDevice.oInternal.nCurveNextVertex - oDevice.oInternal.nCurveBaseVertex;
        return spy.aDraws;
    }
};

TEST_F(DrawCurveGL, CatmullRomSpansGetTheirSegmentsAndRunFromTheStartToTheEndColour) {
    Curve3 curve = MakeCurve(Curve3::kCurveTypeCatmullRom, {Vector3(-0.75f, -0.5f, 0), Vector3(-0.25f, 0.5f, 0),
                                                            Vector3(0.25f, -0.5f, 0), Vector3(0.75f, 0.5f, 0)});
    ASSERT_TRUE(oDevice.DrawCurveBegin());
    u32 written = 0;
    const std::vector<GLCallSpy::Draw> draws =
        Draw(curve, GFXColor(0xFF000080u), GFXColor(0x0000FFFFu), 32, 1.0f, &written);
    // Four points make 3 spans of 32 segments, and the strip needs one more vertex to close: 3 *
    // 32 + 1 = 97.
    ASSERT_EQ(written, 97u);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].eMode, GLenum(GL_LINE_STRIP));
    EXPECT_EQ(draws[0].iFirst, GLint(oDevice.oInternal.nCurveBaseVertex));
    EXPECT_EQ(draws[0].iCount, 97);

    const std::vector<CurveVertex> v = Written(97);
    // The ends of the ramp must be exact, without any loss from the interpolation.
    EXPECT_EQ(v.front().iColor, 0xFF000080u);
    EXPECT_EQ(v.back().iColor, 0x0000FFFFu);
    EXPECT_TRUE(VectorsNear(v.front().vPosition, Vector3(-0.75f, -0.5f, 0), 1e-5f));
    EXPECT_TRUE(VectorsNear(v.back().vPosition, Vector3(0.75f, 0.5f, 0), 1e-5f));
    // Every vertex lies on the curve at its share of the length.
    for (u32 i = 0; i < 97; i += 8)
        EXPECT_TRUE(VectorsNear(v[i].vPosition, curve.Evaluate(float(i) / 96.0f, true), 1e-5f)) << i;
    // The ramp: vertex 48 halfway, truncated.
    EXPECT_EQ(v[48].iColor, 0x7F007FBFu);
    EXPECT_TRUE(oDevice.DrawCurveEnd());
    EXPECT_EQ(oDevice.oDraw.bCurveRange, 0);
    EXPECT_EQ(glDriver.glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(DrawCurveGL, APolylineTakesItsControlPoints) {
    Curve3 curve =
        MakeCurve(Curve3::kCurveTypePolyLine, {Vector3(0, 0, 0), Vector3(0.5f, 0, 0), Vector3(0.5f, 0.5f, 0)});
    ASSERT_TRUE(oDevice.DrawCurveBegin());
    u32 written = 0;
    // The segment count does not matter.
    EXPECT_EQ(Draw(curve, GFXColor(0x000000FFu), GFXColor(0xFEFEFEFFu), 32, 1.0f, &written).size(), 1u);
    ASSERT_EQ(written, 3u);
    // The middle point is halfway along the ramp: 0 to 0xFE gives 127, which is 0x7F, without a
    // remainder, and the alpha stays at 0xFF since both ends have it.
    const std::vector<CurveVertex> v = Written(3);
    EXPECT_EQ(v[0].iColor, 0x000000FFu);
    EXPECT_EQ(v[1].iColor, 0x7F7F7FFFu);
    EXPECT_EQ(v[2].iColor, 0xFEFEFEFFu);
    // A tolerance of 0 demands that the control points arrive unchanged, not evaluated.
    for (u32 i = 0; i < 3; ++i) EXPECT_TRUE(VectorsNear(v[i].vPosition, curve.points[i].position, 0.0f)) << i;
}

TEST_F(DrawCurveGL, CurvesWithoutALineDrawNothing) {
    const struct {
        const char* sName;
        Curve3::Type eType;
        std::vector<Vector3> aPoints;
        u32 iStartAlpha;
        u32 iEndAlpha;
        u32 iSegments;
    } kCases[] = {
        {"one point", Curve3::kCurveTypePolyLine, {Vector3(0, 0, 0)}, 255, 255, 32},
        {"no point", Curve3::kCurveTypeBSpline, {}, 255, 255, 32},
        {"both alphas 0", Curve3::kCurveTypeCatmullRom, {Vector3(0, 0, 0), Vector3(1, 0, 0)}, 0, 0, 32},
        // No segment per span leaves a single vertex.
        {"no segment", Curve3::kCurveTypeCatmullRom, {Vector3(0, 0, 0), Vector3(1, 0, 0)}, 255, 255, 0},
    };
    ASSERT_TRUE(oDevice.DrawCurveBegin());
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.sName);
        Curve3 curve = MakeCurve(c.eType, c.aPoints);
        // Starts at a value other than the expected 0, so that the count must come from Draw.
        u32 written = 1;
        // The alpha is the lowest byte of the colour, so the case's value can be put in with an
        // or. The colours themselves are not black, which leaves the alphas as the reason in the
        // third case.
        EXPECT_TRUE(Draw(curve, GFXColor(0xFF000000u | c.iStartAlpha), GFXColor(0x00FF0000u | c.iEndAlpha), c.iSegments,
                         1.0f, &written)
                        .empty());
        EXPECT_EQ(written, 0u);
    }
    // One alpha of two is enough to draw.
    Curve3 curve = MakeCurve(Curve3::kCurveTypePolyLine, {Vector3(0, 0, 0), Vector3(1, 0, 0)});
    // An end alpha of 1 is the smallest that still counts as visible.
    EXPECT_EQ(Draw(curve, GFXColor(0xFF000000u), GFXColor(0x00FF0001u), 1, 1.0f).size(), 1u);
}

TEST_F(DrawCurveGL, TheAlphaScaleStretchesTheChangeFromTheStartAlpha) {
    // The expected alpha is start + (end - start) * scale * t, limited to 0 to 255 and then
    // truncated, with t = 0.5 in the middle and 1 at the end. From 200 to 20 at scale 1 the middle
    // is 200 - 90 = 110. From 128 to 255 at scale 2 the middle is exactly 255 and the end would be
    // 382. From 0 to 255 at 127.9 / 255 the middle is 63.95, kept as 63.
    const struct {
        const char* sName;
        u8 iStart;
        u8 iEnd;
        float fScale;
        u8 iMiddle;
        u8 iLast;
    } kCases[] = {
        {"scale 0 keeps the start", 200, 20, 0.0f, 200, 200},     {"scale 1 runs to the end", 200, 20, 1.0f, 110, 20},
        {"scale 2 clamps at 255", 128, 255, 2.0f, 255, 255},      {"scale 2 clamps at 0", 100, 0, 2.0f, 0, 0},
        {"127.9 is truncated", 0, 255, 127.9f / 255.0f, 63, 127},
    };
    // A polyline of 3 points: the middle vertex is halfway.
    Curve3 curve = MakeCurve(Curve3::kCurveTypePolyLine, {Vector3(0, 0, 0), Vector3(0.5f, 0, 0), Vector3(1, 0, 0)});
    ASSERT_TRUE(oDevice.DrawCurveBegin());
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.sName);
        u32 written = 0;
        Draw(curve, GFXColor(10, 20, 30, c.iStart), GFXColor(50, 60, 70, c.iEnd), 1, c.fScale, &written);
        ASSERT_EQ(written, 3u);
        const std::vector<CurveVertex> v = Written(3);
        EXPECT_EQ(v[0].iColor, GFXColor(10, 20, 30, c.iStart).iRGBA);
        // The scale touches only the alpha.
        EXPECT_EQ(v[1].iColor >> 8, 0x1E2832u);
        EXPECT_EQ(v[1].iColor & 0xFFu, c.iMiddle);
        // These are 50, 60, 70, the full end colour, even at scale 0, where the alpha never leaves
        // its start.
        EXPECT_EQ(v[2].iColor >> 8, 0x323C46u);
        EXPECT_EQ(v[2].iColor & 0xFFu, c.iLast);
    }
}

TEST_F(DrawCurveGL, ACurvePastTheBufferEndRestartsAtItsStartAndALongOneGrowsIt) {
    Curve3 curve = MakeCurve(Curve3::kCurveTypeBSpline,
                             {Vector3(0, 0, 0), Vector3(0.5f, 0.5f, 0), Vector3(1, 0, 0), Vector3(1, 1, 0)});
    ASSERT_TRUE(oDevice.DrawCurveBegin());
    ASSERT_EQ(oDevice.oInternal.pCurveBuffer->GetVertexCount(), 1024u);
    // Behind the last curve while it fits.
    oDevice.oInternal.nCurveNextVertex = 900;
    // 900 + 97 = 997 stays within the 1024 vertices, so the curve goes where the cursor stands.
    std::vector<GLCallSpy::Draw> draws = Draw(curve, GFXColor(0xFFFFFFFFu), GFXColor(0xFFFFFFFFu), 32, 1.0f);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].iFirst, 900);
    EXPECT_EQ(oDevice.oInternal.nCurveNextVertex, 997u);
    // From vertex 1000 the 97 vertices do not fit.
    oDevice.oInternal.nCurveNextVertex = 1000;
    // 1000 + 97 = 1097 is past 1024, but 97 vertices fit from the start, so the buffer is reused
    // at its size.
    draws = Draw(curve, GFXColor(0xFFFFFFFFu), GFXColor(0xFFFFFFFFu), 32, 1.0f);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].iFirst, 0);
    EXPECT_EQ(draws[0].iCount, 97);
    EXPECT_EQ(oDevice.oInternal.nCurveBaseVertex, 0u);
    EXPECT_EQ(oDevice.oInternal.nCurveNextVertex, 97u);
    // 400 segments per span: 1201 vertices, the buffer grows by steps of 256.
    u32 written = 0;
    draws = Draw(curve, GFXColor(0xFFFFFFFFu), GFXColor(0xFFFFFFFFu), 400, 1.0f, &written);
    EXPECT_EQ(written, 1201u);
    // 1201 vertices do not fit even from vertex 0. Four steps of 256 give 1024, so the fifth is
    // needed: 1280.
    EXPECT_EQ(oDevice.oInternal.pCurveBuffer->GetVertexCount(), 1280u);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].iFirst, 0);
    EXPECT_EQ(draws[0].iCount, 1201);
    EXPECT_EQ(glDriver.glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(DrawCurveGL, ARunDrawsBlendedDepthTestedLinesThroughTheCurvePrograms) {
    // Both values differ from what a run uses, so the checks below show that DrawCurveBegin sets
    // them itself.
    oDevice.oDraw.fLineWidth = 4.0f;
    oDevice.oDraw.bInvertedCulling = 1;
    ASSERT_TRUE(oDevice.DrawCurveBegin());
    EXPECT_EQ(oDevice.oDraw.bCurveRange, 1);
    EXPECT_EQ(oDevice.oDraw.pVertexBuffer, oDevice.oInternal.pCurveBuffer);
    EXPECT_EQ(oDevice.oDraw.pColorBuffer, oDevice.oInternal.pCurveBuffer);
    EXPECT_EQ(oDevice.oDraw.fLineWidth, 1.0f);
    EXPECT_EQ(oDevice.oDraw.bInvertedCulling, 0);
    const Context::State& s = pContext->oDesired;
    EXPECT_EQ(s.bDepthTest, 1u);
    EXPECT_EQ(s.bDepthWrite, 1u);
    EXPECT_EQ(s.eDepthFunc, u32(Context::kCompareLessEqual));
    EXPECT_EQ(s.bBlend, 1u);
    EXPECT_EQ(s.eBlendSrc, u32(Context::kBlendSrcAlpha));
    EXPECT_EQ(s.eBlendDst, u32(Context::kBlendInvSrcAlpha));
    EXPECT_EQ(s.bLighting, 0u);
    EXPECT_EQ(s.bCullFace, 0u);
    EXPECT_EQ(s.bFogEnabled, 0u);
    EXPECT_NE(pContext->pVertexProgram, nullptr);
    EXPECT_NE(pContext->pFragmentProgram, nullptr);

    // A red line across row 8 of the frame, over a black, far background; the points of a
    // polyline in green.
    ClearFrame(0x000000FFu, 1.0f);
    // On 16 rows, y = 0.0625 lands at (0.0625 + 1) * 8 = 8.5, the centre of row 8, so rounding
    // cannot push the line into a neighbouring row.
    Curve3 line = MakeCurve(Curve3::kCurveTypePolyLine, {Vector3(-1, 0.0625f, 0), Vector3(1, 0.0625f, 0)});
    EXPECT_TRUE(oDevice.DrawCurve(line, GFXColor(0xFF0000FFu), GFXColor(0xFF0000FFu), 1, 1.0f));
    // x = 0.5625 gives 12.5 and y = -0.4375 gives 4.5, the centre of pixel (12, 4). DrawCurve
    // would draw nothing for a single point, while DrawCurvePoints does.
    Curve3 point = MakeCurve(Curve3::kCurveTypePolyLine, {Vector3(0.5625f, -0.4375f, 0)});
    EXPECT_TRUE(oDevice.DrawCurvePoints(point, GFXColor(0x00FF00FFu), 0));
    EXPECT_EQ(oDevice.oDraw.iPrimitiveType, GFXDevice::kPrimitivePointList);
    EXPECT_TRUE(oDevice.DrawCurveEnd());
    EXPECT_TRUE(Near(Pixel(3, 8), 0xFF0000FFu, 2));
    EXPECT_TRUE(Near(Pixel(12, 8), 0xFF0000FFu, 2));
    // On the point's row but away from it, so the background must still be black.
    EXPECT_TRUE(Near(Pixel(3, 4), 0x000000FFu, 2));
    EXPECT_TRUE(Near(Pixel(12, 4), 0x00FF00FFu, 2));
    EXPECT_EQ(glDriver.glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
