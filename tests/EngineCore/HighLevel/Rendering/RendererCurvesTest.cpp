// The curve step of the camera pass on llvmpipe: the segments per span by screen size, the
// curves of the queue drawn with their object's transform and fade, and a curve in the frame.
#include <gtest/gtest.h>

#include "EngineCore/HighLevel/Graphics/Renderables/GFXCurve.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"
#include "tests/EngineCore/HighLevel/Rendering/RendererSceneFixture.h"

namespace Velmora {
namespace EngineCore {
namespace {

class RendererCurves : public RendererSceneFixture {
protected:
    void SetUp() override {
        RendererSceneFixture::SetUp();
        ASSERT_TRUE(pDevice->BeginScene(true, true, true));
    }
    void TearDown() override {
        if (pDevice && pDevice->oInput.bInScene) pDevice->EndScene();
        RendererSceneFixture::TearDown();
    }
    // A curve of the shape through the points (object space), one colour.
    static GFXCurve* AddCurveTo(Object* shape, Curve3::Type type, std::initializer_list<Vector3> points, u32 rgba) {
        GFXCurve* curve = Shape(shape).AddCurve();
        curve->SetType(type);
        for (const Vector3& p : points) curve->AddPoint(p);
        curve->SetStartColor(GFXColor(rgba));
        curve->SetEndColor(GFXColor(rgba));
        return curve;
    }
    u32 CurveDraws() {
        pRenderer->SetupDisplayLists(pCamera, true);
        const u32 before = pDevice->oStatistics.iDrawCalls;
        EXPECT_TRUE(pRenderer->DrawCurves(pCamera, false));
        return pDevice->oStatistics.iDrawCalls - before;
    }
};

TEST_F(RendererCurves, SegmentsFollowTheScreenSizeWithHalvesGoingDown) {
    const struct {
        float fScreenSize;
        u32 iSegments;
    } kCases[] = {
        {0.0f, 0},         {0.015625f, 0}, {0.0157f, 1}, {1.5f / 32.0f, 1},
        {2.5f / 32.0f, 2}, {0.25f, 8},     {1.0f, 32},   {-0.5f, 0},
    };
    for (const auto& c : kCases) EXPECT_EQ(Renderer::ComputeCurveSegments(c.fScreenSize), c.iSegments) << c.fScreenSize;
}

TEST_F(RendererCurves, QueuedCurvesAreDrawnWithTheirObjectsTransform) {
    // Without curves the step does nothing.
    AddShape(Vector3(0, 0, -5));
    EXPECT_EQ(CurveDraws(), 0u);
    EXPECT_EQ(pDevice->oDraw.bCurveRange, 0);

    Object* shape = AddShape(Vector3(1, 0, -5));
    AddCurveTo(shape, Curve3::kCurveTypeCatmullRom, {Vector3(0, 0, 0), Vector3(0.5f, 0.5f, 0), Vector3(1, 0, 0)},
               0xFF0000FFu);
    // A single point draws no line.
    AddCurveTo(shape, Curve3::kCurveTypePolyLine, {Vector3(0, 0, 0)}, 0xFF0000FFu);
    EXPECT_EQ(CurveDraws(), 1u);
    EXPECT_EQ(pDevice->oDraw.bCurveRange, 0);
    const RenderInfo& entry = pRenderer->GetCurvesQueue()[0];
    const u32 segments = Renderer::ComputeCurveSegments(entry.fScreenSize);
    ASSERT_GT(segments, 0u);
    EXPECT_EQ(pDevice->oInternal.nCurveNextVertex - pDevice->oInternal.nCurveBaseVertex, 2 * segments + 1);
    const Matrix44& model = shape->GetTransform().GetLocalToGlobalMatrix();
    for (u32 i = 0; i < 16; ++i) EXPECT_EQ(pDevice->oInput.mModel.m[i], model.m[i]) << i;
}

TEST_F(RendererCurves, TheCameraPassDrawsTheCurves) {
    // A red line across the view, five units ahead, level with the camera.
    Object* shape = AddShape(Vector3(0, 0, -5));
    AddCurveTo(shape, Curve3::kCurveTypePolyLine, {Vector3(-20, 0, 0), Vector3(20, 0, 0)}, 0xFF0000FFu);
    Fill(0x000000FFu);
    ASSERT_TRUE(pRenderer->Draw(pCamera, nullptr, nullptr));
    // The centre row is on the line: one of the two rows around it is red, on both sides.
    for (int x : {4, 59}) {
        const bool red = ReadPixel(x, kHeight / 2) == 0xFF0000FFu || ReadPixel(x, kHeight / 2 - 1) == 0xFF0000FFu;
        EXPECT_TRUE(red) << x;
        EXPECT_EQ(ReadPixel(x, 4), 0x000000FFu) << x;
    }
    EXPECT_EQ(glDriver.glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
