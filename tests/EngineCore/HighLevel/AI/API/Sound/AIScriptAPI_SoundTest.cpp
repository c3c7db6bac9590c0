// The "sound" package: its shape, its edge cases through both twins on a bank given by
// object.setSoundBank and played on a recording sound back end, and the spatialization gain
// against the clamped inverse-distance law computed here, heard from each listener of the chain.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/AI/API/AINativeAPIRows.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPIFrame.h"
#include "EngineCore/HighLevel/AI/API/Sound/AIScriptAPISound.h"
#include "EngineCore/HighLevel/AI/API/Sound/AIScriptAPI_Sound.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Sound/SoundController.h"
#include "tests/EngineCore/HighLevel/AI/API/Object/ObjectScriptFixture.h"
#include "tests/EngineCore/HighLevel/AI/API/PackageShape.h"
#include "tests/EngineCore/HighLevel/Sound/SoundTestSupport.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace SoundPackageTest {

// The gain heard d from a sound of reference distance r and rolloff factor f, in double precision:
// 1 within 0.000001, else the clamped inverse-distance law min(1, r / ((max(d, r) - r) f + r)).
double InverseDistanceGain(double d, double r, double f) {
    return d <= 1e-6 ? 1.0 : std::min(1.0, r / ((std::max(d, r) - r) * f + r));
}

TEST(AIScriptAPI_SoundShapeTest, TwentyOneRowsFortyReverbPresetsAndTheOldPlayHidden) {
    const std::vector<ShapeFunction> functions = {
        {"play", "", "hObject, nSoundIndex, nVolume, bLoop, nPriority", 0},
        {"pause", "", "hObject, nSoundIndex", 0},
        {"resume", "", "hObject, nSoundIndex", 0},
        {"stop", "", "hObject, nSoundIndex", 0},
        {"setVolume", "", "hObject, nSoundIndex, nVolume", 0},
        {"setPitch", "", "hObject, nSoundIndex, nPitch", 0},
        {"isPlaying", "bPlaying", "hObject, nSoundIndex", 0},
        {"isPaused", "bPaused", "hObject, nSoundIndex", 0},
        {"getPlaybackProgress", "nValue", "hObject, nSoundIndex", 0},
        {"setPlaybackProgress", "", "hObject, nSoundIndex, nValue", 0},
        {"getName", "sName", "hObject, nSoundIndex", 0},
        {"enableSpatialization", "", "hObject, bEnable", 0},
        {"isSpatializationEnabled", "bYes", "hObject", 0},
        {"setSpatializationRolloffFactor", "", "hObject, nFactor", 0},
        {"getSpatializationRolloffFactor", "nFactor", "hObject", 0},
        {"setSpatializationReferenceDistance", "", "hObject, nDistance", 0},
        {"getSpatializationReferenceDistance", "nDistance", "hObject", 0},
        {"getSpatializationGain", "nGain", "hObject", 0},
        {"enableDopplerEffect", "", "hObject, bEnable", 0},
        {"isDopplerEffectEnabled", "bYes", "hObject", 0},
        {"playSound", "", "hObject, nSoundIndex", 1, -1, "Deprecated..."},
    };
    const char* const presets[] = {
        "None",          "Generic",     "PaddedCell",  "Room",        "BathRoom",  "LivingRoom",      "StoneRoom",
        "Auditorium",    "ConcertHall", "Cave",        "Arena",       "Hangar",    "CarpetedHallway", "Hallway",
        "StoneCorridor", "Alley",       "Forest",      "City",        "Mountains", "Quarry",          "Plain",
        "ParkingLot",    "SewerPipe",   "Underwater",  "Drugged",     "Dizzy",     "Psychotic",       "SmallRoom",
        "MediumRoom",    "LargeRoom",   "MediumHall",  "LargeHall",   "Plate",     "MediumChamber",   "LargeChamber",
        "Cathedral",     "LargeRoom2",  "MediumHall2", "MediumHall3", "LargeHall2"};
    std::vector<std::string> names;
    std::vector<ShapeConstant> constants;
    for (const char* preset : presets) names.push_back(std::string("kReverbPreset") + preset);
    for (size_t i = 0; i < names.size(); ++i) constants.push_back({names[i].c_str(), static_cast<float>(i), 0});
    ExpectPackageShape(AIScriptAPI_Sound::oInstance, "sound", functions, constants);
    // Native code reaches every row but playSound and the Doppler switch.
    std::vector<std::string> natives;
    for (u32 slot = 0; slot < kAINativeAPISlotCount; ++slot) {
        const AINativeAPIRow& row = GetAINativeAPIRow(slot);
        if (std::string(row.szPackage) == "sound" && row.bNative) natives.push_back(row.szFunction);
    }
    ASSERT_EQ(natives.size(), 18u);
    for (size_t i = 0; i < natives.size(); ++i) EXPECT_EQ(natives[i], functions[i].szName) << i;
}

// "bell" carries the bank "Bells" (sounds under IDs 0 and 2, so its limit is 3 and ID 1 is a gap)
// through object.setSoundBank; "box" has no sound controller. The sound device plays on a back end
// that records each play. The script global asUser ( h ) gives a user handle on the object of h,
// and forget ( h ) empties every handle on it, as the engine does with an object it destroys.
class AIScriptAPI_SoundTest : public ObjectScriptFixture {
protected:
    void SetUp() override {
        ObjectScriptFixture::SetUp();
        Expose(AIScriptAPI_Sound::oInstance);
        SetGlobalFunction("asUser", AsUser);
        SetGlobalFunction("forget", Forget);
        SNDDevice* device = Kernel::GetInstance()->GetSNDDevice();
        ASSERT_TRUE(device->SetBackend(&oBackend));
        ASSERT_TRUE(device->Init());
        device->SetSoundsVolume(1.0f);
        oFolder.WriteFile("Resources/Sounds/Bell.snd", MakeVAG(64));
        oFolder.WriteFile("Resources/Sounds/Chime.snd", MakeVAG(32));
        oFolder.WriteFile("Resources/SoundBanks/Bells.snb", AsString(WriteBank(2, {{0, "Bell"}, {2, "Chime"}}).Get()));
        Add("box");
        NewBell();
    }
    // A fresh "bell" with a fresh controller, the back end's record emptied.
    void NewBell() {
        pBell = Add("bell");
        ASSERT_EQ(Run("trace = tostring ( object.setSoundBank ( obj ( 'bell' ), 'Bells' ) )"), "true");
        oBackend.aPlays.clear();
    }

    ChannelAudioBackend oBackend;
    Object* pBell = nullptr;

private:
    static int AsUser(lua_State* state) {
        const Handle* handle = ReadHandleEntry(state, 1);
        AIStack* stack = Kernel::GetInstance()->GetCurrentAIStack();
        AIStack::PushTemporaryHandle(
            state, stack->CreateTemporaryHandle(AIStack::kHandleUser, handle ? handle->pObject : nullptr, false));
        return 1;
    }
    static int Forget(lua_State* state) {
        const Handle* handle = ReadHandleEntry(state, 1);
        if (handle && handle->pObject)
            Kernel::GetInstance()->GetCurrentAIStack()->ForgetTemporaryHandleObject(handle->pObject);
        return 0;
    }
};

TEST_F(AIScriptAPI_SoundTest, EdgeCasesThroughBothTwins) {
    struct Case {
        const char* szSetter;
        const char* szArguments;
        const char* szGetter;
        const char* szExpected;
        size_t iPlays;
    };
    const Case cases[] = {
        // No controller: nothing plays, the getters give their defaults.
        {"sound.play", "obj ( 'box' ), 0, 0.5, true, 1", "sound.isPlaying ( obj ( 'box' ), 0 )", "1: boolean=false", 0},
        {"sound.enableSpatialization", "obj ( 'box' ), true", "sound.getSpatializationGain ( obj ( 'box' ) )",
         "1: number=1", 0},
        // Past the bank's limit, and the gap below it.
        {"sound.play", "obj ( 'bell' ), 3, 1, false, 1", "sound.isPlaying ( obj ( 'bell' ), 3 )", "1: boolean=false",
         0},
        {"sound.play", "obj ( 'bell' ), 1, 1, false, 1", "sound.isPlaying ( obj ( 'bell' ), 1 )", "1: boolean=false",
         0},
        {"sound.play", "obj ( 'bell' ), 2, 0.5, true, 3", "sound.isPlaying ( obj ( 'bell' ), 2 )", "1: boolean=true",
         1},
        // A negative identifier wraps past the limit; a fraction truncates.
        {"sound.play", "obj ( 'bell' ), -1, 1, false, 1", "sound.isPlaying ( obj ( 'bell' ), -1 )", "1: boolean=false",
         0},
        {"sound.play", "obj ( 'bell' ), 0.9, 1, false, 1", "sound.isPlaying ( obj ( 'bell' ), 0 )", "1: boolean=true",
         1},
        // Names: the bank's table, whatever the limit.
        {"sound.stop", "obj ( 'bell' ), 0", "sound.getName ( obj ( 'bell' ), 2 )", "1: string=Chime", 0},
        {"sound.stop", "obj ( 'bell' ), 0", "sound.getName ( obj ( 'bell' ), 1 )", "1: string=", 0},
        {"sound.stop", "obj ( 'bell' ), 0", "sound.getName ( obj ( 'bell' ), 70000 )", "1: string=", 0},
        // The controller keeps its settings at 0.000001 or above.
        {"sound.setSpatializationRolloffFactor", "obj ( 'bell' ), 0",
         "sound.getSpatializationRolloffFactor ( obj ( 'bell' ) )", "1: number=9.9999999747524e-07", 0},
        {"sound.setSpatializationReferenceDistance", "obj ( 'bell' ), 0",
         "sound.getSpatializationReferenceDistance ( obj ( 'bell' ) )", "1: number=9.9999999747524e-07", 0},
        {"sound.setSpatializationReferenceDistance", "obj ( 'bell' ), -4",
         "sound.getSpatializationReferenceDistance ( obj ( 'bell' ) )", "1: number=9.9999999747524e-07", 0},
        {"sound.setSpatializationReferenceDistance", "obj ( 'bell' ), 2.5",
         "sound.getSpatializationReferenceDistance ( obj ( 'bell' ) )", "1: number=2.5", 0},
        {"sound.enableSpatialization", "obj ( 'bell' ), 0", "sound.isSpatializationEnabled ( obj ( 'bell' ) )",
         "1: boolean=true", 0},
        // Bad handles: the package's own defaults, not the controller's.
        {"sound.setSpatializationReferenceDistance", "nil, 3", "sound.getSpatializationReferenceDistance ( nil )",
         "1: number=0", 0},
        {"sound.setSpatializationRolloffFactor", "scene ( ), 3", "sound.getSpatializationRolloffFactor ( scene ( ) )",
         "1: number=0", 0},
        {"sound.enableSpatialization", "handle ( 999 ), true", "sound.getSpatializationGain ( handle ( 999 ) )",
         "1: number=1", 0},
        {"sound.play", "nil, 0, 1, false, 1", "sound.getName ( nil, 0 )", "1: string=", 0},
        {"sound.setPlaybackProgress", "nil, 0, 0.5", "sound.getPlaybackProgress ( obj ( 'box' ), 0 )", "1: number=0",
         0},
        // Handles of other kinds name no object.
        {"sound.play", "asUser ( obj ( 'bell' ) ), 0, 1, false, 1", "sound.isPlaying ( obj ( 'bell' ), 0 )",
         "1: boolean=false", 0},
        {"sound.setSpatializationRolloffFactor", "asUser ( obj ( 'bell' ) ), 3",
         "sound.getSpatializationRolloffFactor ( asUser ( obj ( 'bell' ) ) )", "1: number=0", 0},
        // An index far past the bank's limit makes no channel slot; NaN reads as 0, as every number
        // argument does.
        {"sound.play", "obj ( 'bell' ), 10 ^ 9, 1, true, 1", "sound.isPlaying ( obj ( 'bell' ), 10 ^ 9 )",
         "1: boolean=false", 0},
        {"sound.setPlaybackProgress", "obj ( 'bell' ), 10 ^ 9, 0.5",
         "sound.getPlaybackProgress ( obj ( 'bell' ), 10 ^ 9 )", "1: number=0", 0},
        {"sound.setVolume", "obj ( 'bell' ), 10 ^ 9, 2", "sound.getName ( obj ( 'bell' ), 10 ^ 9 )", "1: string=", 0},
        {"sound.play", "obj ( 'bell' ), 0 / 0, 1, false, 1", "sound.isPlaying ( obj ( 'bell' ), 0 )", "1: boolean=true",
         1},
        {"sound.stop", "obj ( 'bell' ), 0 / 0", "sound.getName ( obj ( 'bell' ), 0 / 0 )", "1: string=Bell", 0},
    };
    for (const Case& c : cases) {
        for (const bool native : {false, true}) {
            NewBell();
            EXPECT_EQ(After(native, c.szSetter, c.szArguments, "", c.szGetter), c.szExpected)
                << c.szSetter << " ( " << c.szArguments << " )" << (native ? " (native)" : "");
            EXPECT_EQ(oBackend.aPlays.size(), c.iPlays) << c.szSetter << " ( " << c.szArguments << " )";
            EXPECT_LE(pBell->GetSoundController()->GetSoundInfoCount(), 3u)
                << c.szSetter << " ( " << c.szArguments << " )";
        }
    }
}

// The bell's handle emptied within the call after sound 0 started: the setters reach nothing and
// the getters give their defaults, whichever twin reads.
TEST_F(AIScriptAPI_SoundTest, AHandleOnAnObjectGoneWithinTheCallGivesTheDefaults) {
    const std::string prelude =
        "local h = obj ( 'bell' ) sound.play ( h, 0, 1, true, 1 ) "
        "sound.enableSpatialization ( h, true ) forget ( h )";
    const struct {
        const char* szFunction;
        const char* szArguments;
        const char* szExpected;
    } cases[] = {
        {"sound.play", "h, 2, 1, false, 1", "0:"},
        {"sound.setSpatializationReferenceDistance", "h, 7", "0:"},
        {"sound.isPlaying", "h, 0", "1: boolean=false"},
        {"sound.getPlaybackProgress", "h, 0", "1: number=0"},
        {"sound.getName", "h, 0", "1: string="},
        {"sound.isSpatializationEnabled", "h", "1: boolean=false"},
        {"sound.getSpatializationReferenceDistance", "h", "1: number=0"},
        {"sound.getSpatializationGain", "h", "1: number=1"},
    };
    for (const auto& c : cases) {
        NewBell();
        EXPECT_EQ(RunTwins(c.szFunction, c.szArguments, prelude).sResults, c.szExpected) << c.szFunction;
        // Only the play before the handle was emptied reached the bell (in the second twin's run it
        // found the sound playing and left it alone).
        EXPECT_EQ(oBackend.aPlays.size(), 1u) << c.szFunction;
        EXPECT_TRUE(AIScriptAPISound::IsPlaying(pBell, 0)) << c.szFunction;
        EXPECT_FALSE(AIScriptAPISound::IsPlaying(pBell, 2)) << c.szFunction;
        EXPECT_EQ(AIScriptAPISound::GetSpatializationReferenceDistance(pBell), 1.0f) << c.szFunction;
    }
}

TEST_F(AIScriptAPI_SoundTest, PlaySoundIsPlayAtFullVolumeOnceAtPriorityOne) {
    EXPECT_EQ(Run("sound.playSound ( obj ( 'bell' ), 2 )"), "");
    EXPECT_EQ(Run("sound.play ( obj ( 'bell' ), 0, 1, false, 1 )"), "");
    ASSERT_EQ(oBackend.aPlays.size(), 2u);
    const ChannelAudioBackend::Play& old = oBackend.aPlays[0];
    const ChannelAudioBackend::Play& now = oBackend.aPlays[1];
    EXPECT_EQ(old.fVolume, now.fVolume);
    EXPECT_EQ(old.bLoop, now.bLoop);
    EXPECT_EQ(old.fPriority, now.fPriority);
    EXPECT_EQ(old.fVolume, 1.0f);
    EXPECT_FALSE(old.bLoop);
    const SoundController::SoundInfo& info = pBell->GetSoundController()->GetSoundInfoAt(2);
    EXPECT_EQ(info.fVolume, 1.0f);
    EXPECT_EQ(info.fPriority, 1.0f);
    EXPECT_FALSE(info.bLoop);
}

TEST_F(AIScriptAPI_SoundTest, PauseResumeStopAndTheSettingsReachTheController) {
    for (const bool native : {false, true}) {
        NewBell();
        const std::string label = native ? "native" : "script";
        const auto call = [&](const std::string& function, const std::string& arguments) {
            return native ? RunNative(function, arguments).sResults : RunScript(function, arguments).sResults;
        };
        call("sound.play", "obj ( 'bell' ), 0, 0.25, true, 2");
        EXPECT_EQ(call("sound.isPlaying", "obj ( 'bell' ), 0"), "1: boolean=true") << label;
        call("sound.pause", "obj ( 'bell' ), 0");
        EXPECT_EQ(call("sound.isPaused", "obj ( 'bell' ), 0"), "1: boolean=true") << label;
        call("sound.resume", "obj ( 'bell' ), 0");
        EXPECT_EQ(call("sound.isPaused", "obj ( 'bell' ), 0"), "1: boolean=false") << label;
        call("sound.setVolume", "obj ( 'bell' ), 0, 3");
        call("sound.setPitch", "obj ( 'bell' ), 0, 0.5");
        const SoundController::SoundInfo& info = pBell->GetSoundController()->GetSoundInfoAt(0);
        EXPECT_EQ(info.fVolume, 3.0f) << label;
        EXPECT_EQ(info.fPitch, 0.5f) << label;
        EXPECT_TRUE(info.bLoop) << label;
        call("sound.stop", "obj ( 'bell' ), 0");
        EXPECT_EQ(call("sound.isPlaying", "obj ( 'bell' ), 0"), "1: boolean=false") << label;
        // Only false and nil turn the loop off: the number 0 loops.
        call("sound.play", "obj ( 'bell' ), 2, 1, 0, 1");
        EXPECT_TRUE(pBell->GetSoundController()->GetSoundInfoAt(2).bLoop) << label;
        EXPECT_TRUE(oBackend.aPlays.back().bLoop) << label;
    }
    // The Doppler switch is the script's alone.
    EXPECT_EQ(RunScript("sound.enableDopplerEffect", "obj ( 'bell' ), 1").sResults, "0:");
    EXPECT_EQ(RunScript("sound.isDopplerEffectEnabled", "obj ( 'bell' )").sResults, "1: boolean=true");
    EXPECT_EQ(RunScript("sound.isDopplerEffectEnabled", "obj ( 'box' )").sResults, "1: boolean=false");
}

// Spatialization on, reference 2, rolloff 1: the listener 10 away, 1 away (inside the reference
// distance) and on the bell; each figure also from the law.
TEST_F(AIScriptAPI_SoundTest, GainAtTheEdgesThroughBothTwins) {
    Object* listener = Add("ear");
    Kernel::GetInstance()->GetCurrentGame()->SetGlobalAudioListenerObject(listener);
    struct Case {
        float fDistance;
        bool bSpatialized;
        const char* szExpected;
    };
    const Case cases[] = {{10.0f, true, "1: number=0.20000000298023"},
                          {1.0f, true, "1: number=1"},
                          {0.0f, true, "1: number=1"},
                          {1000.0f, false, "1: number=1"},
                          {1e-7f, true, "1: number=1"}};
    for (const Case& c : cases) {
        NewBell();
        AIScriptAPISound::EnableSpatialization(pBell, c.bSpatialized);
        AIScriptAPISound::SetSpatializationReferenceDistance(pBell, 2.0f);
        pBell->GetTransform().SetTranslation(Vector3(1.0f, 2.0f, 3.0f), kGlobalSpace);
        listener->GetTransform().SetTranslation(Vector3(1.0f, 2.0f + c.fDistance, 3.0f), kGlobalSpace);
        const std::string heard = RunTwins("sound.getSpatializationGain", "obj ( 'bell' )").sResults;
        EXPECT_EQ(heard, c.szExpected) << c.fDistance;
        const double law = c.bSpatialized ? InverseDistanceGain(c.fDistance, 2.0, 1.0) : 1.0;
        EXPECT_NEAR(std::stod(heard.substr(heard.find('=') + 1)), law, 1e-6) << c.fDistance;
    }
    Kernel::GetInstance()->GetCurrentGame()->SetGlobalAudioListenerObject(nullptr);
}

// Every distance, reference and rolloff of a grid against min(1, r / ((max(d, r) - r) f + r)) in
// double precision, heard from the global listener, then without it from the default user's active
// camera, then from its main camera; with none of them the gain is 1.
TEST_F(AIScriptAPI_SoundTest, GainFollowsTheInverseDistanceLawFromEachListener) {
    Game* game = Kernel::GetInstance()->GetCurrentGame();
    GamePlayer* user = game->CreatePlayer(game->GetDefaultPlayerID(), Object::kRuntimeIDFlag, Object::kRuntimeIDFlag);
    ASSERT_NE(user, nullptr);
    Object* global = Add("global");
    Object* active = Add("active", Object::kTypeCamera);
    Object* main = Add("main", Object::kTypeCamera);
    AIScriptAPISound::EnableSpatialization(pBell, true);
    pBell->GetTransform().SetTranslation(Vector3(-2.0f, 1.0f, 0.5f), kGlobalSpace);
    const Vector3 direction = Vector3(2.0f, -1.0f, 2.0f) * (1.0f / 3.0f);

    struct Listener {
        const char* szName;
        Object* pObject;
    };
    user->SetMainCamera(main);
    user->SetActiveCamera(active);
    game->SetGlobalAudioListenerObject(global);
    for (const Listener& heard : {Listener{"global", global}, Listener{"active", active}, Listener{"main", main}}) {
        if (heard.pObject == active) game->SetGlobalAudioListenerObject(nullptr);
        if (heard.pObject == main) user->SetActiveCamera(nullptr);
        ASSERT_EQ(game->GetAudioListener(), heard.pObject) << heard.szName;
        for (const float reference : {0.5f, 1.0f, 2.0f, 4.0f}) {
            for (const float rolloff : {0.25f, 1.0f, 3.0f}) {
                AIScriptAPISound::SetSpatializationReferenceDistance(pBell, reference);
                AIScriptAPISound::SetSpatializationRolloffFactor(pBell, rolloff);
                for (const float distance : {0.0f, 0.25f, 0.5f, 1.0f, 1.5f, 3.0f, 4.0f, 7.5f, 20.0f, 100.0f}) {
                    heard.pObject->GetTransform().SetTranslation(
                        pBell->GetTransform().ComputeGlobalTranslation() + direction * distance, kGlobalSpace);
                    EXPECT_NEAR(AIScriptAPISound::GetSpatializationGain(pBell),
                                InverseDistanceGain(distance, reference, rolloff), 1e-5)
                        << heard.szName << " d " << distance << " r " << reference << " f " << rolloff;
                }
            }
        }
    }
    user->SetMainCamera(nullptr);
    ASSERT_EQ(game->GetAudioListener(), nullptr);
    EXPECT_EQ(AIScriptAPISound::GetSpatializationGain(pBell), 1.0f);
    // Reading the gain changed nothing.
    EXPECT_EQ(AIScriptAPISound::GetSpatializationReferenceDistance(pBell), 4.0f);
    EXPECT_EQ(AIScriptAPISound::GetSpatializationRolloffFactor(pBell), 3.0f);
    EXPECT_TRUE(oBackend.aPlays.empty());
}

}  // namespace SoundPackageTest
