// A script plays a sound of its HUD's bank with a fade-in and stops it, heard through OpenAL
// Soft's wave writer in a child run of this test program (OpenAL picks its output once per
// process): the bank holds a 440 Hz tone that sox writes as Ogg Vorbis. The child runs the HUD's
// frames in real time; the parent reads the recorded output with sox.
#include <gtest/gtest.h>

#include <string>

#include "EngineCore/LowLevel/Sound/SNDDevice.h"
#include "tests/EngineCore/HighLevel/AI/API/HUD/HUDPackageFixture.h"
#include "tests/EngineCore/HighLevel/Sound/SoundTestSupport.h"
#include "tests/EngineCore/LowLevel/Sound/SoundChildRun.h"
#include "tests/EngineCore/LowLevel/Sound/SoundTestFiles.h"

namespace HUDPackageTest {

class AIScriptAPI_HUDSoundOutputChild : public AIScriptAPI_HUDTest {
protected:
    void TearDown() override {
        if (pGame && pGame->GetPlayer(pGame->GetDefaultPlayerID())) CurrentTree().SetSoundBank(nullptr);
        Kernel::GetInstance()->GetSNDDevice()->Shutdown();
        AIScriptAPI_HUDTest::TearDown();
    }
    void RunFrames(int milliseconds) {
        RunRealTimeFrames(milliseconds, [this](float dt) { CurrentTree().RunOneFrame(dt); });
    }
};

// The schedule, in seconds from the play: a fade-in over 0.5 s, the tone at its volume until 1,
// stopped then at once (through the native twin).
TEST_F(AIScriptAPI_HUDSoundOutputChild, DISABLED_FadesInAndStops) {
    const std::vector<unsigned char> ogg = MakeToneOgg(1, 44100, "3", 440);
    ASSERT_FALSE(ogg.empty());
    oFolder.WriteFile("Resources/Sounds/Tone.snd", AsString(ogg));
    oFolder.WriteFile("Resources/SoundBanks/Chime.snb", AsString(WriteBank(2, {{0, "Tone"}}).Get()));
    SNDDevice* device = Kernel::GetInstance()->GetSNDDevice();
    ASSERT_TRUE(device->Init());
    device->SetMasterVolume(1.0f);
    device->SetSoundsVolume(1.0f);
    RunFrames(50);

    EXPECT_EQ(RunThrough("scriptTwins",
                         "trace = tostring ( H.setSoundBank ( u, 'Chime' ) ) "
                         "H.playSound ( u, 0, 255, false, 500 )"),
              "true");
    RunFrames(1000);
    EXPECT_EQ(RunThrough("nativeTwins",
                         "trace = tostring ( H.isSoundPlaying ( u, 0 ) ) H.stopSound ( u, 0 ) "
                         "trace = trace .. ' ' .. tostring ( H.isSoundPlaying ( u, 0 ) )"),
              "true false");
    RunFrames(500);
    if (!HasFailure()) MarkChildDone();
}

TEST(AIScriptAPI_HUDSoundOutputTest, AFadeInRisesOverHalfASecondAndAStopSilences) {
    TemporaryFolder folder;
    std::string wave;
    ASSERT_TRUE(RunChildOnWaveOutput("AIScriptAPI_HUDSoundOutputChild.DISABLED_FadesInAndStops", "", folder, wave));

    // Cuts of 0.1 s timed from the first sound, the tone's band alone.
    const auto level = [&](const char* cut) { return SoxBandLevel(wave, cut, "400-480"); };
    const double steady = level("0.6 0.3");
    EXPECT_GT(steady, 0.05);
    // The volume rises linearly over the first half second: about 0.1, 0.3, 0.5, 0.7 and 0.9 of
    // the steady level in its fifths.
    const char* const fifths[] = {"0 0.1", "0.1 0.1", "0.2 0.1", "0.3 0.1", "0.4 0.1"};
    double previous = 0.0;
    for (int i = 0; i < 5; ++i) {
        const double rise = level(fifths[i]);
        EXPECT_GT(rise, previous) << fifths[i];
        EXPECT_NEAR(rise / steady, 0.1 + 0.2 * i, 0.12) << fifths[i];
        previous = rise;
    }
    // Stopped at 1 s: silence after it, while the tone would last 3 s.
    EXPECT_LT(level("1.15 0.3"), steady / 20);
}

}  // namespace HUDPackageTest
