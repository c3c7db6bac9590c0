// The sound natives' real caller: a script calls the sound test plug-in through
// ai.callNativePluginFunction, which plays a 440 Hz tone of an object's bank, watches it and stops it
// by the engine's published identifiers. A child run of this test program plays it through OpenAL
// Soft's wave writer (OpenAL picks its output once per process) and checks what the plug-in reads
// frame after frame; the parent measures the recorded output with sox. The tone is a sox sine that
// oggenc encodes, in a pack the pack tool makes, given to the object by object.setSoundBank.
#include <gtest/gtest.h>

#include <string>

#include "EngineCore/HighLevel/Sound/SoundController.h"
#include "EngineCore/LowLevel/Sound/SNDDevice.h"
#include "tests/EngineCore/HighLevel/AI/API/Sound/SoundOutputChild.h"
#include "tests/data/plugins/NativeSoundPlugin.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace SoundPluginTest {

const char* const kPluginPackVariable = "VELMORA_SOUND_PLUGIN_PACK";

class AIScriptAPI_Sound_PluginChild : public SoundOutputChild {
protected:
    void SetUp() override {
        SoundOutputChild::SetUp();
        pLibrary = AddTestPlugin<NativeSoundPlugin>(VELMORA_NATIVE_SOUND_TEST_PLUGIN_LIBRARY);
        ASSERT_NE(pLibrary, nullptr);
    }
    void TearDown() override {
        SoundOutputChild::TearDown();
        if (pLibrary) dlclose(pLibrary);
    }
    // What the plug-in reads of the tone: "playing progress".
    std::string Listen() {
        return Run(
            "local playing, progress = ai.callNativePluginFunction ( 2, obj ( 'bell' ), 0 ) "
            "trace = tostring ( playing ) .. ' ' .. progress");
    }
    static float ProgressOf(const std::string& listened) { return std::stof(listened.substr(listened.find(' ') + 1)); }

    void* pLibrary = nullptr;
};

// The schedule, in seconds from the play: the 2 s tone rings from 0 and is stopped at 0.8; the
// frames run on to 1.5.
TEST_F(AIScriptAPI_Sound_PluginChild, DISABLED_APluginPlaysWatchesAndStopsATone) {
    ASSERT_TRUE(StartOutput(kPluginPackVariable, "AIScriptAPI_Sound_PluginTest"));
    SNDDevice* device = Kernel::GetInstance()->GetSNDDevice();
    Object* bell = Add("bell");
    ASSERT_EQ(Run("trace = tostring ( object.setSoundBank ( obj ( 'bell' ), 'Tone' ) )"), "true");
    EXPECT_EQ(Listen(), "false 0");
    RunFrames(50);

    EXPECT_EQ(Run("ai.callNativePluginFunction ( 0, obj ( 'bell' ), 0, 1 )"), "");
    RunFrames(400);
    const std::string early = Listen();
    EXPECT_EQ(early.substr(0, 5), "true ") << early;
    RunFrames(400);
    const std::string later = Listen();
    EXPECT_EQ(later.substr(0, 5), "true ") << later;
    // Progress runs from 0 to 1 over the sound, as the controller reads it.
    EXPECT_GT(ProgressOf(early), 0.0f);
    EXPECT_GT(ProgressOf(later), ProgressOf(early));
    EXPECT_LT(ProgressOf(later), 1.0f);
    EXPECT_EQ(ProgressOf(Listen()), bell->GetSoundController()->GetSoundPlaybackProgress(0));

    EXPECT_EQ(Run("ai.callNativePluginFunction ( 1, obj ( 'bell' ), 0 )"), "");
    EXPECT_EQ(Listen(), "false 0");
    RunFrames(700);
    EXPECT_EQ(Listen(), "false 0");
    EXPECT_TRUE(device->Shutdown());
    if (!HasFailure()) MarkChildDone();
}

TEST(AIScriptAPI_Sound_PluginTest, ThePluginsToneIsHeardUntilItStops) {
    TemporaryFolder folder;
    const std::string pack = WriteTonePack(folder, "Tone", {{0, "A440", "2", 440}});
    ASSERT_FALSE(pack.empty());

    std::string wave;
    ASSERT_TRUE(RunChildOnWaveOutput("AIScriptAPI_Sound_PluginChild.DISABLED_APluginPlaysWatchesAndStopsATone",
                                     std::string(kPluginPackVariable) + "=" + pack, folder, wave));

    // Cuts are timed from the tone's start (the silence before it taken away).
    const std::string playing = "remix 1 silence 1 0.01 1% trim 0.1 0.5";
    EXPECT_NEAR(SoxStat(wave, playing, "Rough   frequency"), 440.0, 10.0);
    EXPECT_GT(SoxStat(wave, playing, "RMS     amplitude"), 0.05);
    // After the stop at 0.8 s, nothing, in a cut the recording holds whole.
    EXPECT_GT(SoxStat(wave, "remix 1 silence 1 0.01 1%", "Length (seconds)"), 1.4);
    EXPECT_LT(SoxStat(wave, "remix 1 silence 1 0.01 1% trim 0.9 0.5", "Maximum amplitude"), 0.001);
}

}  // namespace SoundPluginTest
