// The sound natives' real caller: a script calls the sound test plug-in through
// ai.callNativePluginFunction, which plays a 440 Hz tone of an object's bank, watches it and stops it
// by the engine's published identifiers. A child run of this test program plays it through OpenAL
// Soft's wave writer (OpenAL picks its output once per process) and checks what the plug-in reads
// frame after frame; the parent measures the recorded output with sox. The tone is a sox sine that
// oggenc encodes, in a pack the pack tool makes, given to the object by object.setSoundBank.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "EngineCore/HighLevel/AI/API/Sound/AIScriptAPI_Sound.h"
#include "EngineCore/HighLevel/Sound/SoundController.h"
#include "EngineCore/LowLevel/Sound/SNDDevice.h"
#include "tests/EngineCore/HighLevel/AI/API/Object/ObjectScriptFixture.h"
#include "tests/EngineCore/HighLevel/Sound/SoundTestSupport.h"
#include "tests/EngineCore/LowLevel/Sound/SoundChildRun.h"
#include "tests/EngineCore/LowLevel/Sound/SoundTestFiles.h"
#include "tests/data/plugins/NativeSoundPlugin.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace SoundPluginTest {

const char* const kPluginPackVariable = "VELMORA_SOUND_PLUGIN_PACK";

class AIScriptAPI_Sound_PluginChild : public ObjectScriptFixture {
protected:
    void SetUp() override {
        ObjectScriptFixture::SetUp();
        Expose(AIScriptAPI_Sound::oInstance);
        pLibrary = dlopen(VELMORA_NATIVE_SOUND_TEST_PLUGIN_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(pLibrary, nullptr) << dlerror();
        const NativeSoundPluginEntry entry = reinterpret_cast<NativeSoundPluginEntry>(dlsym(pLibrary, "GetPlugin"));
        ASSERT_NE(entry, nullptr);
        const NativeSoundPlugin* plugin = entry();
        for (u32 i = 0; i < plugin->iFunctionCount; ++i)
            ASSERT_EQ(Stack()->AddNativePluginFunction(&plugin->pFunctions[i]), i);
    }
    void TearDown() override {
        Kernel::GetInstance()->GetFileManager()->RemoveAllPakFile();
        ObjectScriptFixture::TearDown();
        if (pLibrary) dlclose(pLibrary);
    }
    void RunFrames(int milliseconds) {
        RunRealTimeFrames(milliseconds, [this](float dt) { pScene->RunOneFrame(dt, 0xFFFFFFFFu); });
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
    ASSERT_TRUE(MountChildPack(kPluginPackVariable, "AIScriptAPI_Sound_PluginTest"));
    SNDDevice* device = Kernel::GetInstance()->GetSNDDevice();
    ASSERT_TRUE(device->Init());
    device->SetMasterVolume(1.0f);
    device->SetSoundsVolume(1.0f);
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
    const std::vector<unsigned char> ogg = MakeOggencTone("2", 440);
    ASSERT_FALSE(ogg.empty());
    folder.WriteFile("packed/Resources/Sounds/A440.snd", AsString(ogg));
    folder.WriteFile("packed/Resources/SoundBanks/Tone.snb", AsString(WriteBank(1, {{0, "A440"}}).Get()));
    const std::string pack = folder / "tone.ypk";
    std::string printed;
    ASSERT_TRUE(
        RunToolText(std::string(VELMORA_YPKTOOL) + " create '" + pack + "' '" + (folder / "packed") + "'", printed))
        << printed;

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
