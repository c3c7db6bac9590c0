// The renderer's frame on Mesa's llvmpipe, read back: the clear colours, the fade that hides the
// frame, the terrain refined for the viewing cameras, the frames that are refused or cannot begin,
// the mask bands, and the render maps drawn directly into their textures or by copy.
#include <gtest/gtest.h>

#include <vector>

#include "EngineCore/HighLevel/Graphics/Textures/GFXRenderMap.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GL/GFXDeviceGL_HardwareObjects.h"
#include "Platform/Linux/LinuxGL.h"
#include "tests/EngineCore/HighLevel/Rendering/RendererFixture.h"
#include "tests/support/TerrainGrid.h"

namespace Velmora {
namespace EngineCore {
namespace {

const u32 kOldFrame = 0x204060FFu;
const u32 kBackground = 0x3366CCFFu;
const u32 kBlack = 0x000000FFu;

class RendererFrame : public RendererFixture {};

TEST_F(RendererFrame, ClearsWithTheSceneBackgroundOrTheDefaultColour) {
    Fill(kOldFrame);
    EXPECT_TRUE(pRenderer->Draw(nullptr, true));
    EXPECT_EQ(ReadPixel(10, 10), kBlack);
    EXPECT_EQ(pRenderer->GetScene(), nullptr);

    pScene->oBackgroundColor = GFXColor(kBackground);
    EXPECT_TRUE(pRenderer->Draw(pScene, true));
    EXPECT_EQ(ReadPixel(10, 10), kBackground);
    EXPECT_EQ(pRenderer->GetScene(), pScene);
    // The camera pass put the ambient colour back.
    EXPECT_EQ(pDevice->oInput.cSceneAmbient.iRGBA, 0u);
    // Without a clear the frame keeps what the target held.
    Fill(kOldFrame);
    EXPECT_TRUE(pRenderer->Draw(pScene, false));
    EXPECT_EQ(ReadPixel(10, 10), kOldFrame);
}

TEST_F(RendererFrame, FadeModeTwoDrawsNothingButUpdatesTheObjects) {
    Object* moved = AddObjectAt(Object::kTypeDummy, Vector3(0.0f, 0.0f, 0.0f));
    moved->GetTransform().SetTranslation(Vector3(10.0f, 0.0f, 0.0f), kGlobalSpace);
    pScene->oBackgroundColor = GFXColor(kBackground);
    pRenderer->GetEffectManager()->SetFadeMode(RendererEffectManager::kFadeHide);
    Fill(kOldFrame);
    EXPECT_TRUE(pRenderer->Draw(pScene, true));
    EXPECT_EQ(ReadPixel(10, 10), kOldFrame);
    EXPECT_FLOAT_EQ(moved->GetBoundingSphere().center.x, 10.0f);

    // Fade mode 1 blends the finished frame towards the fade colour.
    pRenderer->GetEffectManager()->SetFadeMode(RendererEffectManager::kFadeBlend);
    pRenderer->GetEffectManager()->SetFadeColor(GFXColor(0xFFFFFFFFu));
    pRenderer->GetEffectManager()->SetFadeFactor(1.0f);
    EXPECT_TRUE(pRenderer->Draw(pScene, true));
    EXPECT_EQ(ReadPixel(10, 10) & 0xF0F0F000u, 0xF0F0F000u);
}

// The frame refines the scene's terrain for its viewing cameras, the active camera standing in for
// an empty list, also in a frame that the fade hides.
TEST_F(RendererFrame, TheTerrainIsRefinedForTheViewingCamerasOrTheActiveOne) {
    ASSERT_TRUE(pScene->CreateTerrain());
    Terrain& terrain = *pScene->GetTerrain();
    Velmora::Test::BuildTerrainGrid(terrain, 2, 2);
    ASSERT_TRUE(terrain.RebuildChunkTree());
    const TerrainChunkTree& tree = terrain.GetChunkTree();
    const auto nearest = [&tree]() {
        float best = -1.0f;
        for (u32 i = 0; i < tree.GetActiveNodeCount(); ++i)
            if (best < 0.0f || tree.GetActiveNodeAt(i).fDistance < best) best = tree.GetActiveNodeAt(i).fDistance;
        return best;
    };
    ASSERT_TRUE(pScene->GetViewingCameras().IsEmpty());
    EXPECT_TRUE(pRenderer->Draw(pScene, true));
    ASSERT_EQ(pScene->GetViewingCameras().GetCount(), 1u);
    EXPECT_EQ(pScene->GetViewingCameras()[0], pCamera);
    EXPECT_GT(tree.GetActiveNodeCount(), 0u);
    EXPECT_EQ(nearest(), 0.0f) << "chunk 0's object stands at the active camera";

    Object* far = AddObjectAt(Object::kTypeCamera, Vector3(0.0f, 0.0f, 1000.0f), Object::kFlagVisible);
    pScene->GetViewingCameras().RemoveAll(false);
    pScene->GetViewingCameras().Add(far);
    pRenderer->GetEffectManager()->SetFadeMode(RendererEffectManager::kFadeHide);
    EXPECT_TRUE(pRenderer->Draw(pScene, true));
    EXPECT_EQ(pScene->GetViewingCameras().GetCount(), 1u);
    // From that far only the root is drawn: its object stands at the grid's centre (16, 0, 16).
    EXPECT_EQ(tree.GetActiveNodeCount(), 1u);
    EXPECT_NEAR(nearest(), 16.0f * 16.0f + 984.0f * 984.0f, 1.0f);
}

TEST_F(RendererFrame, RefusesFramesWithoutASurfaceAndSkipsAFrameThatCannotBegin) {
    GFXDeviceContext* context = pTarget->pMainContext;
    Fill(kOldFrame);
    // A zero-sized surface, then no render target at all.
    const u16 width = context->iWidth;
    context->iWidth = 0;
    EXPECT_FALSE(pRenderer->Draw(nullptr, true));
    context->iWidth = width;
    ASSERT_TRUE(pDevice->SetRenderTarget(nullptr));
    EXPECT_FALSE(pRenderer->Draw(nullptr, true));
    ASSERT_TRUE(pDevice->SetRenderTarget(pTarget));
    EXPECT_EQ(ReadPixel(10, 10), kOldFrame);

    // A scene already open: this frame cannot begin, which is no failure.
    ASSERT_TRUE(pDevice->BeginScene(false, false, false));
    EXPECT_TRUE(pRenderer->Draw(nullptr, true));
    EXPECT_TRUE(pDevice->EndScene());
    EXPECT_EQ(ReadPixel(10, 10), kOldFrame);

    // The camera pass refuses a viewport under 0.001 of the target and an object without camera
    // attributes.
    Object* dummy = AddObjectAt(Object::kTypeDummy, Vector3(0.0f, 0.0f, 0.0f));
    pTarget->aViewport[2] = 0.0009f;
    EXPECT_FALSE(pRenderer->Draw(pCamera, nullptr, nullptr));
    pTarget->aViewport[2] = 1.0f;
    EXPECT_TRUE(pRenderer->Draw(pCamera, nullptr, nullptr));
    EXPECT_FALSE(pRenderer->Draw(dummy, nullptr, nullptr));
    EXPECT_FALSE(pRenderer->SetupCamera(nullptr, nullptr, nullptr));

    // Once the kernel is shutting down nothing is drawn.
    Kernel::GetInstance()->SetWillShutdown();
    EXPECT_FALSE(pRenderer->Draw(nullptr, true));
    EXPECT_EQ(ReadPixel(10, 10), kOldFrame);
}

// Rows (mode 1) or columns (mode 2) of the 64 x 32 target: the bands cover a tenth of the view at
// each end, the middle 80 % shows the frame.
TEST_F(RendererFrame, MaskBandsLeaveTheMiddleEightyPercent) {
    struct Case {
        u32 iMode;
        int aInside[2][2];
        int aOutside[4][2];
    };
    const Case cases[] = {
        {RendererEffectManager::kMaskHorizontalBands, {{32, 4}, {32, 27}}, {{32, 1}, {32, 2}, {32, 30}, {0, 31}}},
        {RendererEffectManager::kMaskVerticalBands, {{7, 16}, {56, 16}}, {{0, 16}, {5, 0}, {59, 16}, {63, 31}}},
    };
    pScene->oBackgroundColor = GFXColor(kBackground);
    for (const Case& c : cases) {
        pRenderer->GetEffectManager()->SetMaskMode(c.iMode);
        EXPECT_TRUE(pRenderer->Draw(pScene, true));
        for (const auto& p : c.aInside) EXPECT_EQ(ReadPixel(p[0], p[1]), kBackground) << c.iMode << " " << p[0];
        for (const auto& p : c.aOutside) EXPECT_EQ(ReadPixel(p[0], p[1]), kBlack) << c.iMode << " " << p[0];
    }
}

// A 256 x 128 render map on a 1024 x 768 window target.
class RendererRenderMaps : public RendererFixture {
protected:
    // The first texel of a texture, packed red high.
    static u32 ReadTexel(const GFXTexture* texture) { return ReadTexelAt(texture, 0, 0); }
    void SetUp() override {
        SetUpWithSize(1024, 768);
        ASSERT_TRUE(GFXRenderMap::Create(&pMap));
        pMap->SetDesiredWidth(256);
        pMap->SetDesiredHeight(128);
        ASSERT_TRUE(pMap->AdjustSizeToDesiredSize());
        pMapCamera = AddObjectAt(Object::kTypeCamera, Vector3(0.0f, 0.0f, 5.0f), Object::kFlagVisible);
        Camera(pMapCamera).SetRenderMap(pMap);
        Camera(pMapCamera).SetAspectRatioScale(1.5f);
        Camera(pMapCamera).SetStereo(0.25f, 4.0f);
        pScene->oBackgroundColor = GFXColor(kBackground);
    }
    void TearDown() override {
        if (pMap) pMap->Release();
        RendererFixture::TearDown();
    }
    // Clears the map's texture to a colour the frame never draws.
    void MarkTexture() {
        ASSERT_TRUE(pDevice->EnableRenderToTexture(pMap->GetRenderToTextureHandle()));
        pDevice->Clear(true, true, true, false, GFXColor(kOldFrame), true, true, true, true);
        pDevice->DisableRenderToTexture();
        ASSERT_EQ(ReadTexel(pMap->GetColorTexture()), kOldFrame);
    }

    GFXRenderMap* pMap = nullptr;
    Object* pMapCamera = nullptr;
};

// Directly into the texture the view covers the whole texture (height-to-width 0.75 of the
// context); by copy it covers 256 x 128 pixels of the frame buffer, 0.25 x 0.1667 of the target,
// and the camera's aspect scale is its own x 0.5 for the draw. Both put back the viewport and the
// camera's framing.
TEST_F(RendererRenderMaps, DrawDirectlyOrByCopyAndRestoreTheViewportAndCamera) {
    struct Case {
        bool bDirect;
        float fAspect;
        float fScale;
    };
    const Case cases[] = {{true, 0.75f, 1.5f * (1024.0f / 768.0f) / 2.0f}, {false, 0.5f, 1.5f * 0.5f}};
    const u8 framebufferObjects = pDevice->oCaps.bFrameBufferObjects;
    for (const Case& c : cases) {
        MarkTexture();
        pDevice->oCaps.bFrameBufferObjects = c.bDirect ? framebufferObjects : 0;
        EXPECT_TRUE(pRenderer->Draw(pScene, true));
        pDevice->oCaps.bFrameBufferObjects = framebufferObjects;
        EXPECT_EQ(ReadTexel(pMap->GetColorTexture()), kBackground) << c.bDirect;
        // The matrices were last computed for the map's view.
        ObjectCameraAttributes& camera = Camera(pMapCamera);
        EXPECT_NEAR(camera.GetAspectRatio(), c.fAspect, 1e-4f) << c.bDirect;
        ObjectCameraAttributes expected;
        expected.SetFieldOfView(camera.GetFieldOfView());
        expected.SetAspectRatioScale(c.fScale);
        expected.SetStereo(0.0f, 4.0f);
        expected.ComputeMatrices(c.fAspect, 0);
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(camera.GetProjection().m[i], expected.GetProjection().m[i], 1e-4f) << c.bDirect << " " << i;
        EXPECT_FLOAT_EQ(camera.GetAspectRatioScale(), 1.5f);
        EXPECT_FLOAT_EQ(camera.GetStereoEyeOffset(), 0.25f);
        EXPECT_EQ(std::vector<float>(pTarget->aViewport, pTarget->aViewport + 4),
                  (std::vector<float>{0.0f, 0.0f, 1.0f, 1.0f}));
        EXPECT_EQ(pDevice->oDraw.bVerticalFlip, 0);
        EXPECT_EQ(pDevice->oResources.hActiveRenderToTexture, 0u);
    }
    // The frame itself was drawn after the map.
    EXPECT_EQ(ReadPixel(1000, 700), kBackground);
}

TEST_F(RendererRenderMaps, AHiddenParentKeepsItsCameraFromItsMap) {
    Object* parent = AddObjectAt(Object::kTypeDummy, Vector3(0.0f, 0.0f, 0.0f));
    ASSERT_TRUE(pMapCamera->SetParent(parent, true));
    MarkTexture();
    EXPECT_TRUE(pRenderer->Draw(pScene, true));
    EXPECT_EQ(ReadTexel(pMap->GetColorTexture()), kOldFrame);
    parent->SetFlags(parent->GetFlags() | Object::kFlagVisible);
    EXPECT_TRUE(pRenderer->Draw(pScene, true));
    EXPECT_EQ(ReadTexel(pMap->GetColorTexture()), kBackground);
    // The link holds a reference of its own.
    pMapCamera->SetParent(nullptr, true);
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
