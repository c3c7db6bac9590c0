// A script crossfades a scene's music, heard through OpenAL Soft's wave writer in a child run of
// this test program (OpenAL picks its output once per process): the scene and its two musics, sox's
// 440 Hz and 880 Hz tones, come from a pack the pack tool makes; the script plays the first music,
// then the second with a one-second fade, and sox reads the recorded output before, during and
// after the fade.
#include <gtest/gtest.h>

#include <string>

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPIFrame.h"
#include "EngineCore/HighLevel/AI/API/Music/AIScriptAPI_Music.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/HighLevel/Scene/SceneSoundManager.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Files/FileManager.h"
#include "EngineCore/LowLevel/Sound/SNDDevice.h"
#include "tests/EngineCore/LowLevel/Sound/SoundChildRun.h"
#include "tests/EngineCore/LowLevel/Sound/SoundTestFiles.h"
#include "tests/support/ScriptHarness.h"
#include "tests/support/SceneFileFixture.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace MusicOutputTest {

const char* const kPackVariable = "VELMORA_MUSIC_PACK";

class AIScriptAPI_MusicOutputChild : public ScriptHarness {
protected:
    void SetUp() override {
        ScriptHarness::SetUp();
        Expose(AIScriptAPI_Music::oInstance);
        SetGlobalFunction("scene", PushScene);
    }
    void TearDown() override {
        if (pScene) pScene->Release();
        pScene = nullptr;
        Kernel::GetInstance()->GetFileManager()->RemoveAllPakFile();
        ScriptHarness::TearDown();
    }
    // The scene's frames, in real time, for a while.
    void RunFrames(int milliseconds) {
        RunRealTimeFrames(milliseconds, [](float dt) { pScene->GetSoundManager()->RunOneFrame(dt); });
    }
    static int PushScene(lua_State* state) { return PushHandleResult(state, AIStack::kHandleScene, pScene); }

    static inline Scene* pScene = nullptr;
};

TEST_F(AIScriptAPI_MusicOutputChild, DISABLED_PlaysThenCrossfades) {
    ASSERT_TRUE(MountChildPack(kPackVariable, "AIScriptAPI_MusicOutputTest"));

    SNDDevice* device = Kernel::GetInstance()->GetSNDDevice();
    ASSERT_TRUE(device->Init());
    device->SetMasterVolume(1.0f);
    pScene = Kernel::GetInstance()->GetSceneFactory()->GetScene(String("Club"), String());
    ASSERT_NE(pScene, nullptr);
    ASSERT_TRUE(pScene->Load(false));
    ASSERT_EQ(pScene->GetSoundManager()->GetReferencedMusicCount(), 2u);

    EXPECT_EQ(Run("music.play ( scene ( ), 0, 0 )"), "");
    RunFrames(1000);
    EXPECT_EQ(Run("music.play ( scene ( ), 1, 1 )"), "");
    RunFrames(2000);
    EXPECT_EQ(Run("music.stop ( scene ( ), 0 )"), "");
    RunFrames(100);
    EXPECT_TRUE(device->Shutdown());
    if (!HasFailure()) MarkChildDone();
}

TEST(AIScriptAPI_MusicOutputTest, TheFadeGoesFromOneToneToTheOther) {
    TemporaryFolder folder;
    SceneFileFields scene;
    // The music section: its version, the count and the names.
    scene.oSound = RecordBytes().U8(1).U32(2).Str("Low").Str("High");
    folder.WriteFile("packed/Scenes/Club.scn", ToString(WriteSceneFile(scene)));
    for (const auto& music : {std::make_pair("Low", 440u), std::make_pair("High", 880u)}) {
        const std::vector<unsigned char> ogg = MakeToneOgg(1, 44100, "8", music.second);
        ASSERT_FALSE(ogg.empty());
        folder.WriteFile(std::string("packed/Resources/Musics/") + music.first + ".mus", std::string(ogg.begin(), ogg.end()));
    }
    const std::string pack = folder / "club.ypk";
    std::string printed;
    ASSERT_TRUE(RunToolText(std::string(VELMORA_YPKTOOL) + " create '" + pack + "' '" + (folder / "packed") + "'", printed))
        << printed;

    std::string wave;
    ASSERT_TRUE(RunChildOnWaveOutput("AIScriptAPI_MusicOutputChild.DISABLED_PlaysThenCrossfades",
                                     std::string(kPackVariable) + "=" + pack, folder, wave));

    // Cuts are timed from the first music's start, the silence before it (the device opens, the
    // scene loads) taken away: the fade starts a second later and lasts a second. Each tone's
    // level comes through a band-pass filter around it.
    const auto figure = [&](const char* cut, const char* name) {
        return SoxStat(wave, std::string("remix 1 silence 1 0.01 1% trim ") + cut, name);
    };
    const auto level = [&](const char* cut, const char* band) { return SoxBandLevel(wave, cut, band); };
    const char* const kLow = "400-480";
    const char* const kHigh = "840-920";
    // The first music alone, once it has come up to its level.
    EXPECT_NEAR(figure("0.35 0.4", "Rough   frequency"), 440.0, 20.0);
    const double low = level("0.35 0.4", kLow);
    EXPECT_GT(low, 0.02);
    EXPECT_LT(level("0.35 0.4", kHigh), low / 20);
    // Half-way through the fade both are heard.
    EXPECT_GT(level("1.3 0.35", kLow), low / 5);
    EXPECT_GT(level("1.3 0.35", kHigh), low / 5);
    // The second music alone.
    EXPECT_NEAR(figure("2.25 0.5", "Rough   frequency"), 880.0, 30.0);
    const double high = level("2.25 0.5", kHigh);
    EXPECT_GT(high, 0.02);
    EXPECT_LT(level("2.25 0.5", kLow), high / 20);
}

}  // namespace MusicOutputTest
