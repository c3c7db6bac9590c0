// A scene object plays a bank's Ogg Vorbis sound through OpenAL (OpenAL Soft's null output): the
// sound decodes in the background, the play waits for it, and the sound stops when the scene
// deactivates the object and plays on when it comes back.
#include <gtest/gtest.h>

#include <string>

#include "EngineCore/HighLevel/Object/ObjectCameraAttributes.h"
#include "EngineCore/HighLevel/Sound/SoundBank.h"
#include "EngineCore/HighLevel/Sound/SoundController.h"
#include "EngineCore/LowLevel/Sound/SNDDevice.h"
#include "tests/EngineCore/HighLevel/Sound/SoundTestSupport.h"
#include "tests/EngineCore/LowLevel/Sound/SoundTestFiles.h"
#include "tests/support/SceneTestFixture.h"
#include "tests/support/TemporaryFolder.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace {

// Runs the whole path from files to an audible channel: a bank and its sound are read from a
// temporary folder, a controller on a scene object starts the sound, and the device plays it. The
// test then moves the object out of its activation range and back, running one frame after each
// move. It compares two views of the sound throughout: what the controller remembers as playing,
// and what the device's channel really does.
class SoundControllerOpenALTest : public SceneTestFixture {
protected:
    void SetUp() override {
        SceneTestFixture::SetUp();
        Kernel::GetInstance()->SetWorkPath(String((oFolder.GetPath() + "/").c_str()));
        pDevice = Kernel::GetInstance()->GetSNDDevice();
        ASSERT_TRUE(pDevice->Init());
    }
    void TearDown() override {
        SceneTestFixture::TearDown();
        Kernel::GetInstance()->SetWorkPath(String(""));
    }
    // The scene runs first, so changes in the object's activation reach the device before its
    // update. The listener stays at the origin looking down -z, where the camera stands.
    void RunFrame() {
        pScene->RunOneFrame(0.1f, 0xFFFFFFFFu);
        pDevice->Update(Vector3(0, 0, 0), Vector3(0, 0, -1), Vector3(0, 1, 0));
    }

    TemporaryFolder oFolder;
    SNDDevice* pDevice = nullptr;
};

TEST_F(SoundControllerOpenALTest, SceneObjectPlaysABankSound) {
    const std::vector<unsigned char> ogg = MakeToneOgg(1, 22050, "1");
    ASSERT_FALSE(ogg.empty());
    oFolder.WriteFile("Resources/Sounds/Tone.snd", AsString(ogg));
    oFolder.WriteFile("Resources/SoundBanks/Bank.snb", AsString(WriteBank(2, {{3, "Tone"}}).Get()));

    Object* camera = AddObjectAt(Object::kTypeCamera, Vector3(0, 0, 0));
    static_cast<ObjectCameraAttributes*>(camera->GetAttributes(Object::kTypeCamera))->ComputeMatrices(1.0f, 0);
    pScene->SetActiveCamera(camera);
    Object* object = AddObjectAt(Object::kTypeDummy, Vector3(0, 0, -5), Object::kFlagDistanceActivation);
    // At 5 units from the camera the object is inside both distances, and at 50 it is beyond both,
    // so the test does not depend on what happens between 10 and 20.
    object->SetActivationDistances(10.0f, 20.0f);
    ASSERT_TRUE(object->CreateSoundController());
    SoundController* controller = object->GetSoundController();
    Resource* bank = Kernel::GetInstance()->GetResourceFactory()->GetResource(Resource::kTypeSoundBank, String("Bank"),
                                                                              String(), false);
    ASSERT_NE(bank, nullptr);
    controller->SetSoundBank(static_cast<SoundBank*>(bank));
    // The controller keeps its own reference to the bank, so the one from the factory can go at
    // once.
    bank->Release();
    controller->EnableDistanceAttenuation(true);
    // One frame has to pass before the play, because activation is decided while the scene runs.
    RunFrame();
    ASSERT_TRUE(object->GetState() & Object::kStateActive);

    controller->PlaySound(3, 1.0f, true, 1.0f);
    // The channel is remembered, so the device can still be asked about it after the object is
    // deactivated.
    const s32 channel = controller->GetSoundInfoAt(3).iChannel;
    ASSERT_GE(channel, 0);
    RunFrame();
    EXPECT_TRUE(controller->IsSoundPlaying(3));
    EXPECT_TRUE(pDevice->IsChannelPlaying(channel));

    MoveTo(object, Vector3(0, 0, -50));
    RunFrame();
    EXPECT_FALSE(object->GetState() & Object::kStateActive);
    EXPECT_FALSE(pDevice->IsChannelPlaying(channel));
    // The controller still reports the sound as playing although its channel has stopped; this is
    // what lets it start again on return.
    EXPECT_TRUE(controller->IsSoundPlaying(3));

    MoveTo(object, Vector3(0, 0, -5));
    RunFrame();
    EXPECT_TRUE(object->GetState() & Object::kStateActive);
    // The channel is read anew, since the resumed sound need not get the number it had before.
    const s32 again = controller->GetSoundInfoAt(3).iChannel;
    ASSERT_GE(again, 0);
    EXPECT_TRUE(pDevice->IsChannelPlaying(again));
    controller->StopSound(3);
    EXPECT_FALSE(controller->IsSoundPlaying(3));
}

}  // namespace
