// The demo game's "Walk" scene drawn on llvmpipe while its walker, sent behind the crate by its
// navigation controller, is halfway along its path: the walker's body shows where the test projects
// it from the walker's new place, and no longer where it stood.
#include <gtest/gtest.h>

#include "tests/EngineCore/HighLevel/Rendering/RendererDemoSceneFixture.h"
#include "tests/data/DemoGame/DemoStage.h"
#include "tests/data/DemoGame/DemoWalk.h"
#include "tests/support/DemoWalkNavigation.h"

namespace Velmora {
namespace EngineCore {
namespace {

namespace WalkScene = Velmora::Test::DemoWalk;
namespace StageScene = Velmora::Test::DemoStage;

class RendererDemoWalkPath : public RendererDemoSceneFixture {
protected:
    void SetUp() override {
        KernelTestFixture::SetUp();
        StopDrawingClock();
        LoadScene(WalkScene::SceneName());
    }
};

TEST_F(RendererDemoWalkPath, TheWalkerIsDrawnWhereItHasWalkedTo) {
    Object* walker = Velmora::Test::FindDemoWalker(*pScene);
    ASSERT_NE(walker, nullptr);
    const Vector3 start = walker->GetTransform().GetTranslation();
    ASSERT_NE(Velmora::Test::SendDemoWalkerBehindTheCrate(*walker), SceneNavigationManager::kNoNode);
    const NAVController* controller = walker->GetNAVController();
    // Halfway: the first frame leaves the path with every node but the walker's own.
    pScene->RunOneFrame(1.0f / 60.0f, 0);
    const u32 nodes = controller->GetPath().GetCount();
    u32 frame = 1;
    while (controller->GetPath().GetCount() > nodes / 2 && frame < 6000) pScene->RunOneFrame(1.0f / 60.0f, frame++);
    const Vector3 at = walker->GetTransform().GetTranslation();
    ASSERT_GT((at - start).GetLength(), 2.0f) << "halfway after " << frame << " frames";
    ASSERT_TRUE(pRenderer->Draw(pScene, true));

    const u32 body = DemoSceneLit(WalkScene::BodyTexel(), StageScene::MaterialAmbient(), WalkScene::SceneAmbient(),
                                  StageScene::MaterialDiffuse(), StageScene::LightColor(), 0.0f);
    const Vector3 nearFace = WalkScene::BodyCentre() + Vector3(0.5f * WalkScene::BodySize().x, 0.0f, 0.0f);
    int x = 0, y = 0;
    Project(at + nearFace, x, y);
    ASSERT_TRUE(IsInFrame(x, y));
    EXPECT_TRUE(DemoSceneColorsNear(ReadPixel(x, y), body)) << "the body at " << x << ", " << y;
    Project(start + nearFace, x, y);
    ASSERT_TRUE(IsInFrame(x, y));
    EXPECT_FALSE(DemoSceneColorsNear(ReadPixel(x, y), body)) << "the body where it stood, at " << x << ", " << y;
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
