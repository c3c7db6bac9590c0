// The "scene" package's backdrop seen in frames of the demo game's "Stage" on llvmpipe: with its six
// sky faces emptied by the package, the background colour set in unit form shows in a corner of
// the frame that no shape covers.
#include <gtest/gtest.h>

#include "EngineCore/HighLevel/AI/API/Scene/AIScriptAPIScene.h"
#include "tests/EngineCore/HighLevel/Rendering/RendererDemoSceneFixture.h"
#include "tests/data/DemoGame/DemoStage.h"

namespace Velmora {
namespace EngineCore {
namespace SceneBackdropStageTest {

namespace Stage = Velmora::Test::DemoStage;

class RendererDemoStageBackdrop : public RendererDemoSceneFixture {
protected:
    void SetUp() override {
        KernelTestFixture::SetUp();
        LoadScene(Stage::SceneName());
    }
    // The top-left pixel, above the floor's far edge as the camera sees the stage, without alpha.
    static u32 CornerColour() { return ReadPixel(0, kDemoSceneHeight - 1) | 0xFF; }
};

TEST_F(RendererDemoStageBackdrop, WithoutSkyFacesTheBackgroundColourFillsTheCorner) {
    const u32 wanted = 0xFF007FFF;
    ASSERT_TRUE(pRenderer->Draw(pScene, true));
    const u32 withSky = CornerColour();
    EXPECT_NE(withSky, wanted) << "the sky box already shows the colour the test sets";

    // Setting the colour alone leaves the sky box in front of it.
    AIScriptAPIScene::SetBackgroundColor(pScene, 1.5f, -1.0f, 0.5f);
    ASSERT_TRUE(pRenderer->Draw(pScene, true));
    EXPECT_EQ(CornerColour(), withSky);

    for (u32 face = 0; face < Scene::kSkyBoxFaceCount; ++face)
        AIScriptAPIScene::SetSkyBoxFaceMap(pScene, face, StringView("", 0));
    for (u32 face = 0; face < Scene::kSkyBoxFaceCount; ++face)
        ASSERT_EQ(pScene->GetSkyBoxTexture(static_cast<Scene::SkyBoxFace>(face)), nullptr) << face;
    ASSERT_TRUE(pRenderer->Draw(pScene, true));
    EXPECT_EQ(CornerColour(), wanted) << std::hex << CornerColour();
}

}  // namespace SceneBackdropStageTest
}  // namespace EngineCore
}  // namespace Velmora
