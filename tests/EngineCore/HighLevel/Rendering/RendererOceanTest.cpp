// The ocean step of the camera pass: left out of reflection and refraction views, its material,
// fog switches and draw arguments as they reach the device's ocean path, and on llvmpipe the
// surface drawn below the horizon of a level camera and nowhere above it.
#include <gtest/gtest.h>

#include <vector>

#include "EngineCore/HighLevel/Scene/Scene.h"
#include "tests/EngineCore/HighLevel/Rendering/RendererSceneFixture.h"

namespace Velmora {
namespace EngineCore {
namespace {

class RendererOcean : public RendererSceneFixture {
protected:
    void SetUp() override {
        RendererSceneFixture::SetUp();
        ASSERT_TRUE(pScene->CreateOcean(16, 1.0f, 4.0f));
        pScene->SetOceanWavesAmplitude(0.0f);
        pScene->SetOceanReflectionColor(GFXColor(0xE02010FFu));
        MoveTo(pCamera, Vector3(0.0f, 2.0f, 0.0f));
        ASSERT_TRUE(pRenderer->SetupCamera(pCamera, nullptr, nullptr));
    }
    void TearDown() override {
        if (pDevice && pDevice->oInput.bInScene) pDevice->EndScene();
        pRenderer->bDrawingReflection = pRenderer->bDrawingRefraction = false;
        pRenderer->SetDisplayMode(0);
        RendererSceneFixture::TearDown();
    }
    // Draw calls of the ocean step, inside a scene.
    u32 OceanDraws() {
        if (!pDevice->oInput.bInScene) EXPECT_TRUE(pDevice->BeginScene(true, true, true));
        const u32 before = pDevice->oStatistics.iDrawCalls;
        EXPECT_TRUE(pRenderer->DrawOcean(pCamera, true));
        return pDevice->oStatistics.iDrawCalls - before;
    }
    const float* VertexLocal(u32 i) const { return GFXDeviceContext::GetCurrent()->aVPConstants[8 + i]; }
};

TEST_F(RendererOcean, ReflectionAndRefractionViewsLeaveTheOceanOut) {
    EXPECT_GT(OceanDraws(), 0u);
    pRenderer->bDrawingReflection = true;
    EXPECT_EQ(OceanDraws(), 0u);
    pRenderer->bDrawingReflection = false;
    pRenderer->bDrawingRefraction = true;
    EXPECT_EQ(OceanDraws(), 0u);
    pRenderer->bDrawingRefraction = false;
    pScene->DestroyOcean(false);
    EXPECT_EQ(OceanDraws(), 0u);
}

// The material's fog needs the ocean's fog flag and a scene fog density; the device's fog switch
// needs the flag and height or distance fog, the other switches follow the scene's fog.
TEST_F(RendererOcean, TheMaterialAndFogSwitchesFollowTheOceanFlagAndTheScenesFog) {
    struct Case {
        bool bFlag;
        float fDensity;
        bool bD, bH, bC;
        bool bMaterialFog, bFog, bPlane, bCombined;
    };
    const Case cases[] = {
        {false, 0.1f, true, true, true, false, false, true, true},
        {true, 0.0f, true, false, false, false, true, true, false},
        {true, 0.1f, false, false, false, true, false, false, false},
        {true, 0.1f, false, true, false, true, true, false, false},
        {true, 0.1f, true, true, true, true, true, true, true},
        {true, 0.1f, true, false, true, true, true, true, false},
    };
    const GFXMaterial& material = *pRenderer->GetOceanMaterial();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bFlag << " " << c.fDensity << " " << c.bD << c.bH << c.bC);
        pScene->SetOceanFlags(c.bFlag ? Scene::kOceanFlagRendered : 0);
        pScene->fFogDensity = c.fDensity;
        pRenderer->bDistanceFog = c.bD;
        pRenderer->bHeightFog = c.bH;
        pRenderer->bCombinedFog = c.bC;
        OceanDraws();
        EXPECT_EQ((material.GetMainFlags() & GFXMaterial::kFlagFog) != 0, c.bMaterialFog);
        EXPECT_EQ(pDevice->oDraw.bFog != 0, c.bFog);
        EXPECT_EQ(pDevice->oDraw.bHeightFog != 0, c.bH);
        EXPECT_EQ(pDevice->oStageInput.bHeightFogPlane != 0, c.bPlane);
        EXPECT_EQ(pDevice->oStageInput.bHeightFogOption != 0, c.bCombined);
    }
    EXPECT_EQ(material.GetDiffuseColor().iRGBA, 0x808080FFu);
    EXPECT_EQ(material.GetSpecularColor().iRGBA, 0x808080FFu);
    EXPECT_EQ(material.GetEmissiveColor().iRGBA, 0x000000FFu);
    EXPECT_EQ(material.GetEffectMap0AlphaMode(), 3u);
    EXPECT_TRUE(material.GetMainFlags() & GFXMaterial::kFlagDepthWrite);
    EXPECT_TRUE(material.GetMainFlags() & GFXMaterial::kFlagPreLightingReceiver);
}

// The ocean's origin is the model's translation, the maps scroll by their speeds times the
// device's time, and display mode 1 draws the surface as lines.
TEST_F(RendererOcean, TheOriginScrollingAndWireframeReachTheDrawPath) {
    pScene->vOceanOrigin = Vector3(2.0f, -1.0f, 4.0f);
    pScene->SetOceanNormalMapScrollingSpeed(Vector2(0.5f, -0.25f));
    OceanDraws();
    EXPECT_EQ(pDevice->oInput.mModel.GetTranslation(), Vector3(2.0f, -1.0f, 4.0f));
    EXPECT_EQ(pDevice->oInput.mInverseModel.GetTranslation(), Vector3(-2.0f, 1.0f, -4.0f));
    if (pDevice->oInput.bProgrammableVertex) {
        EXPECT_EQ(std::vector<float>(VertexLocal(0), VertexLocal(0) + 3), (std::vector<float>{2.0f, -1.0f, 4.0f}));
        const float t = pDevice->GetTime();
        EXPECT_FLOAT_EQ(VertexLocal(2)[0], 0.5f * t);
        EXPECT_FLOAT_EQ(VertexLocal(2)[1], -0.25f * t);
    }
    EXPECT_EQ(pDevice->oDraw.bWireframe, 0u);
    pRenderer->SetDisplayMode(1);
    OceanDraws();
    EXPECT_EQ(pDevice->oDraw.bWireframe, 1u);
}

// A level camera 2 units above a flat ocean: the surface covers the rows below the horizon, the
// rows above keep the clear colour; through the camera pass too.
TEST_F(RendererOcean, TheSurfaceShowsBelowTheHorizonOnly) {
    Fill(0x000000FFu);
    ASSERT_TRUE(pDevice->BeginScene(false, false, false));
    ASSERT_TRUE(pRenderer->Draw(pCamera, nullptr, nullptr));
    pDevice->EndScene();
    for (int x : {2, kWidth / 2, kWidth - 3}) {
        EXPECT_NE(ReadPixel(x, 1), 0x000000FFu) << x;
        EXPECT_NE(ReadPixel(x, kHeight / 2 - 3), 0x000000FFu) << x;
        EXPECT_EQ(ReadPixel(x, kHeight / 2 + 2), 0x000000FFu) << x;
        EXPECT_EQ(ReadPixel(x, kHeight - 1), 0x000000FFu) << x;
    }
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
