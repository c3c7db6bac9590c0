// Two scenes' oceans run 1,000 frames while the kernel's ocean updater computes their wave steps:
// the main thread reads the grids, heights and normal maps between steps (ThreadSanitizer checks
// the hand-over). A script's createOcean and destroyOcean alternate for 200 frames while the
// updater works on the ocean being freed or replaced.
#include <cmath>

#include "EngineCore/HighLevel/AI/API/Scene/AIScriptAPISceneOcean.h"
#include "EngineCore/HighLevel/Scene/SceneOceanUpdater.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "tests/support/SceneTestFixture.h"

using namespace Velmora::EngineCore;

namespace {

class OceanUpdaterStressTest : public SceneTestFixture {};

TEST_F(OceanUpdaterStressTest, TwoScenesRunThousandFrames) {
    GFXDevice* device = Kernel::GetInstance()->GetGFXDevice();
    device->oInput.bProgrammableVertex = 1;
    device->oInput.bProgrammableFragment = 1;
    Scene* scenes[2] = {pScene, NewScene()};
    ASSERT_NE(scenes[1], nullptr);
    for (u32 s = 0; s < 2; ++s) {
        Object* camera = scenes[s]->CreateObject(Object::kTypeCamera);
        ASSERT_NE(camera, nullptr);
        scenes[s]->SetActiveCamera(camera);
        ASSERT_TRUE(scenes[s]->CreateOcean(s ? 16 : 32, 1.0f, 20.0f));
    }
    u32 idleFrames = 0;
    for (u32 frame = 0; frame < 1000; ++frame) {
        for (u32 s = 0; s < 2; ++s) {
            Object* camera = scenes[s]->GetActiveCamera();
            camera->GetTransform().SetTranslation(Vector3(float(frame) * 0.37f, 3.0f, -float(frame) * 0.21f),
                                                  kGlobalSpace);
            camera->Update(true);
            idleFrames += !scenes[s]->IsOceanBusy();
            scenes[s]->RunOneFrame(0.016f, frame);
            const float height = scenes[s]->GetOceanHeightAtPoint(float(frame) * 0.37f, -float(frame) * 0.21f);
            ASSERT_TRUE(std::isfinite(height));
        }
    }
    EXPECT_GT(idleFrames, 0u);
    Kernel::GetInstance()->GetSceneOceanUpdater()->Flush();
    scenes[1]->Release();
    device->oInput.bProgrammableVertex = 0;
    device->oInput.bProgrammableFragment = 0;
}

// Each frame either destroys the ocean or creates one (replacing none or the last), alternating
// grid sizes, while the frame before queued a wave step for the ocean that goes.
TEST_F(OceanUpdaterStressTest, CreateAndDestroyAlternateForTwoHundredFrames) {
    GFXDevice* device = Kernel::GetInstance()->GetGFXDevice();
    device->oInput.bProgrammableVertex = 1;
    device->oInput.bProgrammableFragment = 1;
    Object* camera = pScene->CreateObject(Object::kTypeCamera);
    ASSERT_NE(camera, nullptr);
    pScene->SetActiveCamera(camera);
    u32 created = 0;
    for (u32 frame = 0; frame < 200; ++frame) {
        if (frame % 3 == 2) {
            AIScriptAPISceneOcean::DestroyOcean(pScene);
            EXPECT_EQ(AIScriptAPISceneOcean::GetHeight(pScene, 0.0f, 0.0f), 0.0f);
        } else {
            ASSERT_TRUE(AIScriptAPISceneOcean::CreateOcean(pScene, frame % 2 ? 16 : 32, 1.0f, 20.0f));
            ++created;
        }
        camera->GetTransform().SetTranslation(Vector3(float(frame) * 0.5f, 3.0f, 0.0f), kGlobalSpace);
        camera->Update(true);
        pScene->RunOneFrame(0.016f, frame);
        const Vector3 normal = AIScriptAPISceneOcean::GetNormal(pScene, float(frame) * 0.5f, 0.0f);
        ASSERT_TRUE(std::isfinite(normal.x) && std::isfinite(normal.y) && std::isfinite(normal.z));
    }
    EXPECT_EQ(created, 134u);
    AIScriptAPISceneOcean::DestroyOcean(pScene);
    Kernel::GetInstance()->GetSceneOceanUpdater()->Flush();
    device->oInput.bProgrammableVertex = 0;
    device->oInput.bProgrammableFragment = 0;
}

}  // namespace
