// What the game asks of the kernel's sound device, in order: a reset at start, the listener every
// frame, mute and suspend around a pause, and the audio options.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineCore/LowLevel/Sound/SNDDevice.h"
#include "tests/EngineCore/HighLevel/Game/GameLifecycleTestSupport.h"
#include "tests/EngineCore/LowLevel/Sound/RecordingAudioBackend.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace {

typedef std::vector<std::string> Calls;

class GameSoundTest : public GameFrameFixture {
protected:
    void SetUp() override {
        GameFrameFixture::SetUp();
        pSound = Kernel::GetInstance()->GetSNDDevice();
        ASSERT_NE(pSound, nullptr);
        oBackend.bSuspendSupported = true;
        ASSERT_TRUE(pSound->SetBackend(&oBackend));
        ASSERT_TRUE(pSound->Init());
        oBackend.Take();
    }

    RecordingAudioBackend oBackend;
    SNDDevice* pSound = nullptr;
};

const Calls kReset = {"StopAllChannels", "EnableAudioCapture 0 11025", "SetGlobalReverbPropertiesByPreset 0",
                      "SetGlobalReverbLevel 0"};

TEST_F(GameSoundTest, StartFramesPauseResumeAndStopReachTheDeviceInOrder) {
    ASSERT_TRUE(pGame->Run());
    EXPECT_EQ(oBackend.Take(), kReset);

    Object* listener = RuntimeObject(nullptr);
    ASSERT_NE(listener, nullptr);
    listener->GetTransform().SetTranslation({1.0f, 2.0f, 3.0f}, kGlobalSpace);
    ASSERT_TRUE(pGame->SetGlobalAudioListenerObject(listener));
    pGame->RunOneFrame();
    EXPECT_EQ(oBackend.Take(), Calls({"Update 1 2 3 -0 -0 -1 0 1 0"}));

    // Muted before suspending, resumed before unmuting: a suspended device ignores the mute.
    pGame->Pause();
    EXPECT_EQ(oBackend.Take(), Calls({"SetMasterVolume 0", "Suspend 1"}));
    EXPECT_TRUE(pGame->Resume());
    EXPECT_EQ(oBackend.Take(), Calls({"Suspend 0", "SetMasterVolume 0.5"}));

    // Stopping a paused game gives the sound back before the reset.
    pGame->Pause();
    oBackend.Take();
    pGame->Stop();
    Calls expected = {"Suspend 0", "SetMasterVolume 0.5"};
    expected.insert(expected.end(), kReset.begin(), kReset.end());
    EXPECT_EQ(oBackend.Take(), expected);
    EXPECT_FALSE(pSound->IsMuted());
    EXPECT_FALSE(pSound->IsSuspended());
}

TEST_F(GameSoundTest, AudioOptionsSetTheMasterVolumeAndSpatialisation) {
    pGame->SetOption(Game::kOptionAudioMasterVolume, 80, true);
    EXPECT_EQ(oBackend.Take(), Calls({"SetMasterVolume 0.8"}));
    pGame->SetOption(Game::kOptionAudioSpatializationEnabled, 0, true);
    EXPECT_FALSE(pSound->IsAudioSpatializationEnabled());
    pGame->SetOption(Game::kOptionAudioSpatializationEnabled, 1, true);
    EXPECT_TRUE(pSound->IsAudioSpatializationEnabled());
    // Stored only.
    pGame->SetOption(Game::kOptionAudioMasterVolume, 20, false);
    EXPECT_EQ(oBackend.Take(), Calls());
}

}  // namespace
