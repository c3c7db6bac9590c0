// A script plays, pauses, resumes, stops and loops the sounds of an object's bank, heard through
// OpenAL Soft's wave writer in a child run of this test program (OpenAL picks its output once per
// process). The bank and its two sounds, a 440 Hz and an 880 Hz tone that sox writes and oggenc
// encodes, come from a pack the pack tool makes; object.setSoundBank gives the bank to the object.
// The child checks what the script reads frame after frame; the parent reads the recorded output
// with sox.
#include <gtest/gtest.h>

#include <string>

#include "EngineCore/HighLevel/Sound/SoundController.h"
#include "EngineCore/LowLevel/Sound/SNDDevice.h"
#include "tests/EngineCore/HighLevel/AI/API/Sound/SoundOutputChild.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace SoundOutputPackageTest {

const char* const kPackVariable = "VELMORA_SOUND_BANK_PACK";

class AIScriptAPI_SoundOutputChild : public SoundOutputChild {
protected:
    // What the script reads of a sound: "playing paused".
    std::string State(int id) {
        const std::string sound = "obj ( 'bell' ), " + std::to_string(id);
        return Run("trace = tostring ( sound.isPlaying ( " + sound + " ) ) .. ' ' .. tostring ( sound.isPaused ( " +
                   sound + " ) )");
    }
    // The same read from the controller itself.
    std::string ControllerState(Object* bell, u32 id) {
        const SoundController* controller = bell->GetSoundController();
        return std::string(controller->IsSoundPlaying(id) ? "true" : "false") + " " +
               (controller->IsSoundPaused(id) ? "true" : "false");
    }
    float Progress(int id) {
        return std::stof(Run("trace = sound.getPlaybackProgress ( obj ( 'bell' ), " + std::to_string(id) + " )"));
    }
};

// The schedule, in seconds from the first play: the low tone from 0, paused from 0.6 to 1.2,
// stopped at 1.6; the high one (0.4 s long) looped from 1.6 to 3.
TEST_F(AIScriptAPI_SoundOutputChild, DISABLED_PlaysPausesResumesStopsAndLoops) {
    ASSERT_TRUE(StartOutput(kPackVariable, "AIScriptAPI_SoundOutputTest"));
    SNDDevice* device = Kernel::GetInstance()->GetSNDDevice();

    Object* bell = Add("bell");
    ASSERT_EQ(Run("trace = tostring ( object.setSoundBank ( obj ( 'bell' ), 'Chimes' ) )"), "true");
    EXPECT_EQ(Run("trace = sound.getName ( obj ( 'bell' ), 0 ) .. ' ' .. sound.getName ( obj ( 'bell' ), 1 )"),
              "Low High");
    RunFrames(50);

    EXPECT_EQ(Run("sound.play ( obj ( 'bell' ), 0, 1, false, 1 )"), "");
    RunFrames(300);
    EXPECT_EQ(State(0), "true false");
    const float early = Progress(0);
    EXPECT_GT(early, 0.0f);
    RunFrames(300);
    const float later = Progress(0);
    EXPECT_GT(later, early);

    EXPECT_EQ(Run("sound.pause ( obj ( 'bell' ), 0 )"), "");
    RunFrames(600);
    EXPECT_EQ(State(0), ControllerState(bell, 0));
    EXPECT_EQ(State(0).substr(State(0).find(' ') + 1), "true");
    const float paused = Progress(0);
    EXPECT_NEAR(paused, later, 0.05f);
    RunFrames(10);
    EXPECT_EQ(Progress(0), paused);

    EXPECT_EQ(Run("sound.resume ( obj ( 'bell' ), 0 )"), "");
    RunFrames(400);
    EXPECT_EQ(State(0), "true false");
    EXPECT_GT(Progress(0), paused);
    EXPECT_EQ(Run("sound.stop ( obj ( 'bell' ), 0 )"), "");
    EXPECT_EQ(State(0), "false false");
    EXPECT_EQ(State(0), ControllerState(bell, 0));

    EXPECT_EQ(Run("sound.play ( obj ( 'bell' ), 1, 1, true, 1 )"), "");
    RunFrames(1400);
    // Past three times its length, the looped sound plays on.
    EXPECT_EQ(State(1), "true false");
    EXPECT_EQ(Run("sound.stop ( obj ( 'bell' ), 1 )"), "");
    EXPECT_EQ(State(1), "false false");
    RunFrames(100);
    EXPECT_TRUE(device->Shutdown());
    if (!HasFailure()) MarkChildDone();
}

TEST(AIScriptAPI_SoundOutputTest, TheScriptsPlaysPausesAndLoopsAreHeard) {
    TemporaryFolder folder;
    const std::string pack = WriteTonePack(folder, "Chimes", {{0, "Low", "2", 440}, {1, "High", "0.4", 880}});
    ASSERT_FALSE(pack.empty());

    std::string wave;
    ASSERT_TRUE(RunChildOnWaveOutput("AIScriptAPI_SoundOutputChild.DISABLED_PlaysPausesResumesStopsAndLoops",
                                     std::string(kPackVariable) + "=" + pack, folder, wave));

    // Cuts are timed from the first play; each tone's level comes through a band-pass filter
    // around it.
    const auto level = [&](const char* cut, const char* band) { return SoxBandLevel(wave, cut, band); };
    const char* const kLow = "400-480";
    const char* const kHigh = "840-920";
    const double low = level("0.1 0.4", kLow);
    EXPECT_GT(low, 0.02);
    EXPECT_LT(level("0.1 0.4", kHigh), low / 20);
    // Paused: neither tone.
    EXPECT_LT(level("0.75 0.3", kLow), low / 20);
    EXPECT_LT(level("0.75 0.3", kHigh), low / 20);
    // Resumed.
    EXPECT_GT(level("1.3 0.2", kLow), low / 2);
    // The high tone looped, well past its 0.4 s, alone.
    const double high = level("2.2 0.6", kHigh);
    EXPECT_GT(high, 0.02);
    EXPECT_LT(level("2.2 0.6", kLow), high / 20);
}

}  // namespace SoundOutputPackageTest
