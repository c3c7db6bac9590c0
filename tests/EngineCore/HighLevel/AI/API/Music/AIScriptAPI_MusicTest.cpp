// The "music" package through both twins on a scene whose musics play on a fake sound device with
// two music channels: plays with their initial progress, stops, musics played by name, volume and
// pause, and the defaults for handles that name no scene.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPIFrame.h"
#include "EngineCore/HighLevel/AI/API/Music/AIScriptAPI_Music.h"
#include "EngineCore/HighLevel/AI/API/Table/AIScriptAPI_Table.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/HighLevel/Scene/SceneSoundManager.h"
#include "EngineCore/HighLevel/Sound/SNDMusic.h"
#include "EngineCore/KVEX/KVEXAIVariable.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "tests/EngineCore/HighLevel/AI/API/PackageShape.h"
#include "tests/EngineCore/HighLevel/AI/API/PackageTwins.h"
#include "tests/EngineCore/HighLevel/Sound/SoundTestSupport.h"
#include "tests/support/NativeTwinHarness.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace MusicTest {

// The fixture gives a script two scenes, one holding three musics and one holding none, and lets
// the same statements run through either twin. RunThrough picks the twin and runs the statements
// against the first scene. The tests then step that scene's sound manager by hand with RunOneFrame
// and read the outcome from the manager or straight from the fake backend's channel map. No time
// passes unless a test runs a frame.
class AIScriptAPI_MusicTest : public NativeTwinHarness {
protected:
    void SetUp() override {
        NativeTwinHarness::SetUp();
        Expose(AIScriptAPI_Music::oInstance);
        // The table package is not under test; it supplies a handle of another kind, from
        // table.newInstance, for the cases with a wrong handle.
        Expose(AIScriptAPI_Table::oInstance);
        oBackend.iMusicChannelCount = 2;
        SNDDevice* device = Kernel::GetInstance()->GetSNDDevice();
        // The backend goes in before Init, so that the device starts on the fake one, its channel
        // count already set.
        ASSERT_TRUE(device->SetBackend(&oBackend));
        ASSERT_TRUE(device->Init());
        // The loop below gives the scene only m0 to m2, so "extra" can be reached by name through
        // playAdditional but by no index.
        for (const char* name : {"m0", "m1", "m2", "extra"})
            oFolder.WriteFile(std::string("Resources/Musics/") + name + ".mus", "not decoded by the fake device");
        SceneFactory* scenes = Kernel::GetInstance()->GetSceneFactory();
        pScene = scenes->CreateTemporaryScene(nullptr);
        pBareScene = scenes->CreateTemporaryScene(nullptr);
        ASSERT_TRUE(pScene && pBareScene);
        // Slot i holds the music named "m" plus i, which is why a play of index 2 is expected to
        // show "m2".
        for (u32 i = 0; i < 3; ++i) {
            Resource* music = ResourceFactory::GetPackResource(Resource::kTypeMusic, String(("m" + std::to_string(i)).c_str()));
            ASSERT_NE(music, nullptr) << i;
            pScene->GetSoundManager()->SetReferencedMusic(i, static_cast<SNDMusic*>(music));
            // The reference taken by this loop is given back only after the manager has been
            // handed the music.
            music->Release();
        }
        // The functions registered next are static and have no fixture of their own, so they find
        // the scenes through this pointer; it has to be set before a script calls scene or
        // bareScene.
        pCurrent = this;
        SetGlobalFunction("scene", PushScene);
        SetGlobalFunction("bareScene", PushBareScene);
        ASSERT_TRUE(RunCommand(PackageTwins::Bind({"music"})));
    }
    // The null checks matter because TearDown also runs when an assertion in SetUp stopped it
    // before the scenes were made.
    void TearDown() override {
        if (pScene) pScene->Release();
        if (pBareScene) pBareScene->Release();
        pCurrent = nullptr;
        NativeTwinHarness::TearDown();
    }

    // The global "twins" is set by a command of its own, then the statements run with P as the
    // chosen music table and S as a handle from a new call of scene. What a statement leaves in
    // "trace" is what the cases compare.
    std::string RunThrough(const char* twins, const std::string& statements) {
        EXPECT_TRUE(RunCommand(std::string("twins = ") + twins));
        return Run("local P, S = twins.music, scene ( ) " + statements);
    }
    SceneSoundManager& Manager() { return *pScene->GetSoundManager(); }
    // The name of the music playing, "-" for none.
    std::string Current() {
        const SNDMusic* music = Manager().GetCurrentMusic();
        return music ? music->GetName().GetText() : "-";
    }

    static int PushScene(lua_State* state) { return PushHandleResult(state, AIStack::kHandleScene, pCurrent->pScene); }
    static int PushBareScene(lua_State* state) {
        return PushHandleResult(state, AIStack::kHandleScene, pCurrent->pBareScene);
    }

    // The device is given this member's address, and the tests look into its aChannels to see what
    // reached the output.
    ChannelAudioBackend oBackend;
    Scene* pScene = nullptr;
    Scene* pBareScene = nullptr;
    static inline AIScriptAPI_MusicTest* pCurrent = nullptr;
};

// The last number of a row is 1 for just the two spectrum rows, the same two for which FindNative
// gives null further down.
TEST(AIScriptAPI_MusicShapeTest, RowsInTheirOrderWithTheSpectrumHidden) {
    ExpectPackageShape(AIScriptAPI_Music::oInstance, "music",
                       {{"play", "", "hScene, nMusicIndex, nFadeTime, nInitialProgress", 0},
                        {"pause", "", "hScene, nFadeTime", 0},
                        {"resume", "", "hScene, nFadeTime", 0},
                        {"stop", "", "hScene, nFadeTime", 0},
                        {"setVolume", "", "hScene, nVolume, nFadeTime", 0},
                        {"getPlaybackProgress", "nValue", "hScene", 0},
                        {"playAdditional", "bOK", "hScene, nMusicName, nFadeTime", 0},
                        {"enableSpectrumAnalyzer", "", "hScene, bEnable", 1},
                        {"getSpectrumLevel", "nValue", "hScene, nFrequency", 1}},
                       {});
}

// No frame runs between the statements and the checks, so a progress of 0.5 is read back exactly
// as it was given. An index out of range also ends the music already playing, leaving "-", while a
// name that fails to load keeps "m1".
TEST_F(AIScriptAPI_MusicTest, PlayStopAndMusicsByNameThroughBothTwins) {
    const struct {
        const char* szStatements;
        const char* szTrace;
        const char* szCurrent;
    } cases[] = {
        // The initial progress counts with exactly four arguments.
        {"P.play ( S, 2, 1.5 ) trace = P.getPlaybackProgress ( S )", "0", "m2"},
        {"P.play ( S, 2, 1.5, 0.5 ) trace = P.getPlaybackProgress ( S )", "0.5", "m2"},
        {"P.play ( S, 2, 1.5, 0.5, 7 ) trace = P.getPlaybackProgress ( S )", "0", "m2"},
        {"P.play ( S, 1, 0 ) P.stop ( S, 0 ) trace = P.getPlaybackProgress ( S )", "0", "-"},
        // "" stops as stop does; a name that loads nothing leaves the music playing.
        {"P.play ( S, 1, 0 ) trace = showAll ( P.playAdditional ( S, '', 2 ) )", "true", "-"},
        {"P.play ( S, 1, 0 ) trace = showAll ( P.playAdditional ( S, nil, 2 ) )", "true", "-"},
        {"P.play ( S, 1, 0 ) trace = showAll ( P.playAdditional ( S, 'missing', 2 ) )", "false", "m1"},
        {"P.play ( S, 1, 0 ) trace = showAll ( P.playAdditional ( S, 'extra', 1 ) )", "true", "extra"},
        // Indices the scene does not have play nothing.
        {"P.play ( S, 1, 0 ) P.play ( S, -1, 0 ) trace = P.getPlaybackProgress ( S )", "0", "-"},
        {"P.play ( S, 1, 0 ) P.play ( S, 1e9, 0 ) trace = P.getPlaybackProgress ( S )", "0", "-"},
        // Handles that name no scene, and a scene without musics.
        {"P.play ( S, 1, 0, 0.25 ) local T = table.newInstance ( )\n"
         "P.play ( T, 0, 0 ) P.stop ( nil, 0 ) P.pause ( 3, 0 ) P.setVolume ( 'S', 0, 0 )\n"
         "trace = showAll ( P.getPlaybackProgress ( T ), P.playAdditional ( nil, 'extra', 0 ), P.playAdditional ( T, '', 0 ) )",
         "0,false,false", "m1"},
        {"local B = bareScene ( ) P.play ( B, 0, 0, 0.5 ) P.stop ( B, 1 )\n"
         "trace = showAll ( P.getPlaybackProgress ( B ), P.playAdditional ( B, 'missing', 0 ) )",
         "0,false", "-"},
    };
    for (const char* twins : PackageTwins::kTwins) {
        for (const auto& c : cases) {
            // Each case has to start with nothing playing. The last one works on the bare scene
            // and expects "-" from the main scene, but the case before it leaves "m1" playing
            // there.
            Manager().Reinit();
            EXPECT_EQ(RunThrough(twins, c.szStatements), c.szTrace) << twins << ": " << c.szStatements;
            EXPECT_EQ(Current(), c.szCurrent) << twins << ": " << c.szStatements;
        }
    }
}

TEST_F(AIScriptAPI_MusicTest, StopWithoutFadeCutsAtOnceAndAFadeTakesItsTime) {
    for (const char* twins : PackageTwins::kTwins) {
        Manager().Reinit();
        RunThrough(twins, "P.play ( S, 0, 0 )");
        Manager().RunOneFrame(0.1f);
        ASSERT_EQ(oBackend.aChannels.size(), 1u) << twins;
        RunThrough(twins, "P.stop ( S, 0 )");
        // A frame of no length is enough for a stop without fade to close the channel.
        Manager().RunOneFrame(0.0f);
        EXPECT_TRUE(oBackend.aChannels.empty()) << twins;

        RunThrough(twins, "P.play ( S, 0, 0 )");
        Manager().RunOneFrame(0.1f);
        // A frame sets the volumes for the time passed before it.
        RunThrough(twins, "P.playAdditional ( S, '', 2 )");
        // With a fade of 2 seconds, this frame still sets the volume for 0 seconds passed, and the
        // next one for 1 second, giving 1 - 1/2 = 0.5.
        Manager().RunOneFrame(1.0f);
        Manager().RunOneFrame(1.0f);
        // The check stops the test before begin() would be read on an empty map.
        ASSERT_EQ(oBackend.aChannels.size(), 1u) << twins;
        EXPECT_NEAR(oBackend.aChannels.begin()->second.fVolume, 0.5f, 0.01f) << twins;
        // The two full seconds have passed before this frame, so it finds the fade finished and
        // closes the channel, whatever its own length.
        Manager().RunOneFrame(0.1f);
        EXPECT_TRUE(oBackend.aChannels.empty()) << twins;
    }
}

TEST_F(AIScriptAPI_MusicTest, VolumeAndPauseReachTheMusicChannel) {
    for (const char* twins : PackageTwins::kTwins) {
        Manager().Reinit();
        // The volume goes back to 1 before each twin, so the 0.25 read below must come from this
        // pass and not from the one before.
        Manager().SetMusicVolume(1.0f, 0.0f);
        RunThrough(twins, "P.play ( S, 0, 0 ) P.setVolume ( S, 0.25, 0 )");
        Manager().RunOneFrame(0.1f);
        EXPECT_FLOAT_EQ(Manager().GetMusicVolume(), 0.25f) << twins;
        ASSERT_EQ(oBackend.aChannels.size(), 1u) << twins;
        // The id is kept so that pause and resume are checked on the same channel.
        const u32 channel = oBackend.aChannels.begin()->first;
        // The flag is read with no frame in between, so the pause must reach the channel within
        // the call even with a fade time of 1.
        RunThrough(twins, "P.pause ( S, 1 )");
        EXPECT_TRUE(oBackend.aChannels[channel].bPaused) << twins;
        RunThrough(twins, "P.resume ( S, 1 )");
        EXPECT_FALSE(oBackend.aChannels[channel].bPaused) << twins;
    }
}

TEST_F(AIScriptAPI_MusicTest, TheSpectrumReadsZeroAndItsNativesHaveNoSlot) {
    // Only the script twins can run here, since these two rows have no native to bind; the native
    // functions are called directly below.
    EXPECT_EQ(RunThrough("scriptTwins", "P.enableSpectrumAnalyzer ( S, true ) P.play ( S, 0, 0 )\n"
                                        "trace = showAll ( P.getSpectrumLevel ( S, 0 ), P.getSpectrumLevel ( S, 440 ),\n"
                                        " P.getSpectrumLevel ( nil, 440 ) )"),
              "0,0,0");
    EXPECT_EQ(FindNative("music.enableSpectrumAnalyzer"), nullptr);
    EXPECT_EQ(FindNative("music.getSpectrumLevel"), nullptr);
    KVEX::AIVariable args[2] = {};
    args[1].SetNumberValue(440.0f);
    KVEX::AIVariable result;
    // The result starts at 5 so that the 0 read afterwards proves the function wrote it.
    result.SetNumberValue(5.0f);
    // The return value is the number of results: 1 for the level, 0 for the enabling call, which
    // gives nothing back.
    EXPECT_EQ(KVEX_AIScriptAPI_music_getSpectrumLevel(2, args, &result), 1);
    EXPECT_EQ(result.GetNumberValue(), 0.0f);
    args[1].SetBooleanValue(true);
    EXPECT_EQ(KVEX_AIScriptAPI_music_enableSpectrumAnalyzer(2, args, &result), 0);
}

}  // namespace MusicTest
