// The ocean updater's ring: four steps at most queued or running, a fifth push refused with its
// scene left idle, the worker started once, and steps left queued at deletion handed back.
#include <chrono>
#include <memory>
#include <thread>

#include "EngineCore/HighLevel/Scene/SceneOceanUpdater.h"
#include "tests/support/SceneTestFixture.h"

using namespace Velmora::EngineCore;

namespace {

class SceneOceanUpdaterTest : public SceneTestFixture {
protected:
    void SetUp() override {
        SceneTestFixture::SetUp();
        for (auto& scene : aScenes) {
            scene = NewScene();
            ASSERT_NE(scene, nullptr);
            ASSERT_TRUE(scene->CreateOcean(8, 1.0f, 4.0f));
        }
    }
    void TearDown() override {
        for (Scene* scene : aScenes)
            if (scene) scene->Release();
        SceneTestFixture::TearDown();
    }
    // Pauses the worker, then fills the ring: afterwards four steps wait and the worker sleeps.
    // Returns the number of scenes pushed.
    u32 FillWhilePaused(SceneOceanUpdater& updater) {
        EXPECT_TRUE(updater.PushScene(aScenes[0], Vector3()));
        updater.SetWantPause();
        while (!updater.IsPaused()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        u32 pushed = 1;
        while (updater.GetQueuedCount() < SceneOceanUpdater::kCapacity) {
            EXPECT_TRUE(updater.PushScene(aScenes[pushed], Vector3()));
            ++pushed;
        }
        return pushed;
    }
    Scene* aScenes[6] = {};
};

TEST_F(SceneOceanUpdaterTest, FifthPushFailsAndLeavesItsSceneIdle) {
    SceneOceanUpdater updater;
    EXPECT_FALSE(updater.IsRunning());
    const u32 pushed = FillWhilePaused(updater);
    ASSERT_LE(pushed, 5u);
    u32 busy = 0;
    for (u32 i = 0; i < pushed; ++i) busy += aScenes[i]->IsOceanBusy();
    EXPECT_EQ(busy, 4u);
    Scene* fifth = aScenes[pushed];
    EXPECT_FALSE(updater.PushScene(fifth, Vector3()));
    EXPECT_FALSE(fifth->IsOceanBusy());
    EXPECT_EQ(updater.GetQueuedCount(), 4u);

    updater.Resume();
    updater.Flush();
    EXPECT_TRUE(updater.IsRunning());
    for (Scene* scene : aScenes) EXPECT_FALSE(scene->IsOceanBusy());
    // The worker keeps running: later pushes go to it.
    EXPECT_TRUE(updater.PushScene(fifth, Vector3()));
    updater.Flush();
    EXPECT_FALSE(fifth->IsOceanBusy());
}

TEST_F(SceneOceanUpdaterTest, DeletionHandsQueuedStepsBack) {
    std::unique_ptr<SceneOceanUpdater> updater(new SceneOceanUpdater());
    const u32 pushed = FillWhilePaused(*updater);
    updater.reset();
    for (u32 i = 0; i < pushed; ++i) EXPECT_FALSE(aScenes[i]->IsOceanBusy()) << i;
    // Nothing holds the scenes' oceans any more: destroying them does not wait.
    for (Scene* scene : aScenes) scene->DestroyOcean(false);
}

TEST_F(SceneOceanUpdaterTest, KernelMakesOneAndScenesUseIt) {
    SceneOceanUpdater* updater = Kernel::GetInstance()->GetSceneOceanUpdater();
    ASSERT_NE(updater, nullptr);
    Object* camera = AddObjectAt(Object::kTypeCamera, Vector3(1.0f, 2.0f, 3.0f));
    pScene->SetActiveCamera(camera);
    ASSERT_TRUE(pScene->CreateOcean(8, 1.0f, 4.0f));
    pScene->RunOneFrame(0.1f, 1);
    EXPECT_TRUE(updater->IsRunning());
    updater->Flush();
    EXPECT_FALSE(pScene->IsOceanBusy());
}

}  // namespace
