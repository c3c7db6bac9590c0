// A HUD that hides the whole viewport spares the camera pass: the demo game's "Stage" scene on
// llvmpipe at 640 x 480 under a full-screen opaque rectangle, and under the same rectangle moved
// by its origin or turned, which leave parts of the scene to be drawn.
#include <gtest/gtest.h>

#include "EngineCore/HighLevel/HUD/HUDTree.h"
#include "EngineCore/HighLevel/Rendering/RendererHUDManager.h"
#include "tests/EngineCore/HighLevel/Rendering/RendererDemoSceneFixture.h"
#include "tests/data/DemoGame/DemoStage.h"

namespace Velmora {
namespace EngineCore {
namespace {

class RendererHUDCover : public RendererDemoSceneFixture {
protected:
    void SetUp() override {
        KernelTestFixture::SetUp();
        LoadScene(Velmora::Test::DemoStage::SceneName());
        ASSERT_TRUE(Alloc(pTree, true, "tests/RendererHUDCover", __LINE__, Memory::kCategoryHUD));
        pCover = pTree->CreateElement(HUDElement::kTypePicture, "cover");
        ASSERT_NE(pCover, nullptr);
        pCover->SetSize(Vector2(2.0f, 2.0f));
        pCover->SetBackgroundColor(GFXColor(0x008000FFu));
        pCover->SetBorderColor(GFXColor(0u));
    }
    void TearDown() override {
        if (pTree) pTree->Release();
        RendererDemoSceneFixture::TearDown();
    }
    // Draw calls of one frame of the scene with the tree queued.
    u32 DrawFrame() {
        pRenderer->GetHUDManager()->DrawTree(pTree);
        const u32 before = pDevice->oStatistics.iDrawCalls;
        EXPECT_TRUE(pRenderer->Draw(pScene, true));
        return pDevice->oStatistics.iDrawCalls - before;
    }

    HUDTree* pTree = nullptr;
    HUDElement* pCover = nullptr;
};

TEST_F(RendererHUDCover, AFullScreenOpaqueRectangleSkipsTheCameraPass) {
    const u32 hudOnly = 1;
    EXPECT_EQ(DrawFrame(), hudOnly);
    // Green 128 doubled, at both corners.
    EXPECT_EQ(ReadPixel(2, 2), 0x00FF00FFu);
    EXPECT_EQ(ReadPixel(kDemoSceneWidth - 3, kDemoSceneHeight - 3), 0x00FF00FFu);

    const struct {
        const char* sName;
        u8 iOrigin;
        float fRotation;
        bool bCovers;
    } cases[] = {
        {"placed by its top-left corner at the centre", HUDElement::kOriginTopLeft, 0.0f, false},
        {"turned", HUDElement::kOriginCenter, 0.3f, false},
        {"turned a whole turn", HUDElement::kOriginCenter, 6.2831853f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sName);
        pCover->SetOrigin(c.iOrigin);
        pCover->SetRotation(c.fRotation);
        pRenderer->GetHUDManager()->DrawTree(pTree);
        EXPECT_EQ(pRenderer->GetHUDManager()->IsEntireScreenCovered(), c.bCovers);
        const u32 calls = DrawFrame();
        if (c.bCovers) {
            EXPECT_EQ(calls, hudOnly);
        } else {
            EXPECT_GT(calls, hudOnly + 2);
        }
    }
    // The rectangle moved right and down by its top-left origin leaves the scene at the top left.
    pCover->SetOrigin(HUDElement::kOriginTopLeft);
    pCover->SetRotation(0.0f);
    DrawFrame();
    EXPECT_NE(ReadPixel(20, kDemoSceneHeight - 20), 0x00FF00FFu);
    EXPECT_EQ(ReadPixel(kDemoSceneWidth - 20, 20), 0x00FF00FFu);
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
