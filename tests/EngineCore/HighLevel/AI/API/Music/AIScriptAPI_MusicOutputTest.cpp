// A script crossfades a scene's music, heard through OpenAL Soft's wave writer in a child run of
// this test program (OpenAL picks its output once per process): the scene and its two musics, sox's
// 440 Hz and 880 Hz tones, come from a pack the pack tool makes; the script plays the first music,
// then the second with a one-second fade, and sox reads the recorded output before, during and
// after the fade.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPIFrame.h"
#include "EngineCore/HighLevel/AI/API/Music/AIScriptAPI_Music.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/HighLevel/Scene/SceneSoundManager.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Files/FileManager.h"
#include "EngineCore/LowLevel/Core/Files/PakFile.h"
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
    // The device's and the scene's frames, in real time, for a while.
    void RunFrames(int milliseconds) {
        SNDDevice* device = Kernel::GetInstance()->GetSNDDevice();
        auto last = std::chrono::steady_clock::now();
        const auto end = last + std::chrono::milliseconds(milliseconds);
        while (std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            const auto now = std::chrono::steady_clock::now();
            pScene->GetSoundManager()->RunOneFrame(std::chrono::duration<float>(now - last).count());
            last = now;
            device->Update(Vector3(0, 0, 0), Vector3(0, 0, -1), Vector3(0, 1, 0));
        }
    }
    static int PushScene(lua_State* state) { return PushHandleResult(state, AIStack::kHandleScene, pScene); }

    static inline Scene* pScene = nullptr;
};

TEST_F(AIScriptAPI_MusicOutputChild, DISABLED_PlaysThenCrossfades) {
    const char* pack = std::getenv(kPackVariable);
    ASSERT_NE(pack, nullptr);
    PakFile* pak = nullptr;
    ASSERT_TRUE(Alloc(pak, true, "AIScriptAPI_MusicOutputTest", __LINE__, 0));
    ASSERT_TRUE(pak->LoadPakFile(String(pack), false, nullptr, String(), 0, false));
    Kernel::GetInstance()->GetFileManager()->AddPakFile(pak);
    pak->SetUsePakSystem(true);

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

    const std::string wave = folder / "out.wav";
    folder.WriteFile("alsoft.conf", "[general]\nfrequency = 44100\n[wave]\nfile = " + wave + "\n");
    ASSERT_TRUE(RunChildTest("AIScriptAPI_MusicOutputChild.DISABLED_PlaysThenCrossfades",
                             "ALSOFT_DRIVERS=wave ALSOFT_CONF=" + (folder / "alsoft.conf") + " " + kPackVariable + "=" +
                                 pack,
                             folder));

    // Cuts are timed from the first music's start, the silence before it (the device opens, the
    // scene loads) taken away: the fade starts a second later and lasts a second. Each tone's
    // level comes through a band-pass filter around it.
    const auto figure = [&](const char* cut, const std::string& more, const char* name) {
        return SoxStat(wave, std::string("remix 1 silence 1 0.01 1% trim ") + cut + more, name);
    };
    const auto level = [&](const char* cut, const char* band) {
        return figure(cut, std::string(" sinc ") + band, "RMS     amplitude");
    };
    const char* const kLow = "400-480";
    const char* const kHigh = "840-920";
    // The first music alone, once it has come up to its level.
    EXPECT_NEAR(figure("0.35 0.4", "", "Rough   frequency"), 440.0, 20.0);
    const double low = level("0.35 0.4", kLow);
    EXPECT_GT(low, 0.02);
    EXPECT_LT(level("0.35 0.4", kHigh), low / 20);
    // Half-way through the fade both are heard.
    EXPECT_GT(level("1.3 0.35", kLow), low / 5);
    EXPECT_GT(level("1.3 0.35", kHigh), low / 5);
    // The second music alone.
    EXPECT_NEAR(figure("2.25 0.5", "", "Rough   frequency"), 880.0, 30.0);
    const double high = level("2.25 0.5", kHigh);
    EXPECT_GT(high, 0.02);
    EXPECT_LT(level("2.25 0.5", kLow), high / 20);
}

}  // namespace MusicOutputTest
