// Two scenes' oceans run 1,000 frames while the kernel's ocean updater computes their wave steps:
// the main thread reads the grids, heights and normal maps between steps (ThreadSanitizer checks
// the hand-over).
#include <cmath>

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

}  // namespace
