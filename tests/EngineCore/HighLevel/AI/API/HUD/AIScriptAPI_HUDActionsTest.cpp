// The "hud" package's action, timer, sound and cursor rows through both twins: the bytes a
// command stream holds, one table of edge cases (calls and their arguments, running actions,
// timers, volumes, sound names, stops, the cursor), and actions that run over frames of the
// tree: an interpolation, a finish, a timer's ticks and a component destroyed before its action
// runs; the default click actions' natives. Sounds play on OpenAL Soft's null output from a bank of sox tones.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/HUD/HUDAction.h"
#include "EngineCore/HighLevel/HUD/HUDTimer.h"
#include "EngineCore/LowLevel/Sound/SNDDevice.h"
#include "tests/EngineCore/HighLevel/AI/API/HUD/HUDPackageFixture.h"
#include "tests/EngineCore/HighLevel/Sound/SoundTestSupport.h"
#include "tests/EngineCore/LowLevel/Sound/SoundTestFiles.h"

namespace HUDPackageTest {

namespace {
// An action 'A' that sleeps a second: it stays running over the cases' frames.
const char* const kSleeper =
    "local a = H.newAction ( u, 'A' ) H.beginActionCommand ( a, hud.kCommandTypeSleep ) "
    "H.pushActionCommandArgument ( a, 1000 ) H.endActionCommand ( a ) ";
const char* const kLocked = "M:5:HUD : Trying to push an argument into a locked action...";

std::vector<u8> Bytes(const HUDAction* action) {
    const u8* data = action->GetCommandStream().GetData();
    return std::vector<u8>(data, data + action->GetCommandStream().GetSize());
}
std::vector<u8> Four(u32 value) {
    u8 bytes[4];
    std::memcpy(bytes, &value, 4);
    return std::vector<u8>(bytes, bytes + 4);
}
std::vector<u8> Cat(std::initializer_list<std::vector<u8>> parts) {
    std::vector<u8> all;
    for (const std::vector<u8>& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}
}  // namespace

class AIScriptAPI_HUDActions : public AIScriptAPI_HUDTest {
protected:
    void SetUp() override {
        AIScriptAPI_HUDTest::SetUp();
        // Without a local user the two queries give no value at all.
        AllowNoResult("hud.isActionRunning");
        AllowNoResult("hud.isActionPaused");
    }
    // The statements run through a twin as RunThrough runs them: their trace and log lines.
    TwinOutcome Logged(const char* twins, const std::string& statements) {
        TwinOutcome outcome = RunScript("tostring", "trace",
                                        std::string("trace = nil twins = ") + twins +
                                            " local H = twins.hud local u, o, d = application.getCurrentUser ( ), "
                                            "application.getUser ( 5 ), application.getUser ( 7 ) " +
                                            statements);
        const std::string prefix = "1: string=";
        if (outcome.sResults.compare(0, prefix.size(), prefix) == 0) outcome.sResults.erase(0, prefix.size());
        return outcome;
    }
    // The bank "Bell": a 5 s tone under identifiers 0 ("Low") and 2 ("Mid"), with the sound device
    // started.
    void StartSounds() {
        const std::vector<unsigned char> ogg = MakeToneOgg(1, 22050, "5");
        ASSERT_FALSE(ogg.empty());
        oFolder.WriteFile("Resources/Sounds/Low.snd", AsString(ogg));
        oFolder.WriteFile("Resources/Sounds/Mid.snd", AsString(ogg));
        oFolder.WriteFile("Resources/SoundBanks/Bell.snb", AsString(WriteBank(2, {{0, "Low"}, {2, "Mid"}}).Get()));
        ASSERT_TRUE(Kernel::GetInstance()->GetSNDDevice()->Init());
    }
    void TearDown() override {
        for (u32 id : {pGame->GetDefaultPlayerID(), kOtherLocalUser})
            if (pGame->GetPlayer(id)) Tree(id).SetSoundBank(nullptr);
        Kernel::GetInstance()->GetSNDDevice()->Shutdown();
        AIScriptAPI_HUDTest::TearDown();
    }
    HUDAction& Action(const char* tag) const { return *CurrentTree().GetAction(tag); }
    const HUDTree::SoundInfo& Sound(u32 id) const { return CurrentTree().GetSounds()[id]; }
};

// begin, pushes of true, 2.5, "ab", nil, a component and a runtime value, end, then pushes into
// the closed action; a table and a user; command types by their low 8 bits; an end without a
// begin.
TEST_F(AIScriptAPI_HUDActions, CommandBytesThroughBothTwins) {
    for (const char* twins : PackageTwins::kTwins) {
        SCOPED_TRACE(twins);
        MakeUsers();
        const TwinOutcome outcome =
            Logged(twins,
                   "local a = H.newAction ( u, 'A' ) local c = H.newComponent ( u, 5, 'C' ) "
                   "H.beginActionCommand ( a, hud.kCommandTypeSetPosition ) H.pushActionCommandArgument ( a, true ) "
                   "H.pushActionCommandArgument ( a, 2.5 ) H.pushActionCommandArgument ( a, 'ab' ) "
                   "H.pushActionCommandArgument ( a, nil ) H.pushActionCommandArgument ( a, c ) "
                   "H.pushActionCommandRuntimeArgument ( a, hud.kRuntimeValueCallArgument1 ) H.endActionCommand ( a ) "
                   "H.pushActionCommandArgument ( a, 7 ) H.pushActionCommandRuntimeArgument ( a, 1 ) "
                   "local b = H.newAction ( u, 'B' ) H.endActionCommand ( b ) H.beginActionCommand ( b, 260.7 ) "
                   "H.pushActionCommandArgument ( b, { } ) H.pushActionCommandArgument ( b, u ) "
                   "H.pushActionCommandArgument ( b, H.newTimer ( o ) ) H.beginActionCommand ( b, -1 ) "
                   "H.beginActionCommand ( nil, 1 ) H.pushActionCommandArgument ( c, 1 ) H.endActionCommand ( c )");
        EXPECT_EQ(outcome.aLines, std::vector<std::string>({kLocked, kLocked}));

        const HUDElement* component = CurrentTree().GetElement("C");
        ASSERT_NE(component, nullptr);
        const u32 token = CurrentTree().GetReferenceToken(HUDTree::kReferenceElement, component);
        EXPECT_NE(token, 0u);
        EXPECT_EQ(Bytes(&Action("A")), Cat({{HUDAction::kCommandTypeSetPosition, 1, 1, 8},
                                            Four(0x40200000u),
                                            {9},
                                            Four(3),
                                            {'a', 'b', 0, 10},
                                            Four(0),
                                            {10},
                                            Four(token),
                                            {11, HUDAction::kRuntimeValueCallArgument0 + 1, 255}}));
        // The token resolves back to the component, and to nothing once it is destroyed.
        EXPECT_EQ(CurrentTree().ResolveReferenceToken(HUDTree::kReferenceElement, token), component);
        // The user is its ID plus one; another user's timer is no object of this tree.
        EXPECT_EQ(Bytes(&Action("B")),
                  Cat({{255, 4, 10}, Four(0), {10}, Four(pGame->GetDefaultPlayerID() + 1), {10}, Four(0), {255}}));
        // -1 is the end byte, but as a command type: the action stays open.
        EXPECT_TRUE(Action("B").IsOpen());
        RunThrough(twins, "H.destroyComponent ( H.getComponent ( u, 'C' ) )");
        EXPECT_EQ(CurrentTree().ResolveReferenceToken(HUDTree::kReferenceElement, token), nullptr);
    }
}

// One table through both twins: each case's trace and log lines, then what the tree holds.
TEST_F(AIScriptAPI_HUDActions, EdgeCasesThroughBothTwins) {
    StartSounds();
    // The kinds of the action's eight value slots, call arguments first.
    const auto slots = [this](const char* tag) {
        std::string kinds;
        for (u32 i = 0; i < HUDAction::kSlotCount; ++i) kinds += char('0' + Action(tag).GetSlotType(i));
        return kinds;
    };
    const std::string unsupported = "W:5:Unsupported argument type";
    struct EdgeCase {
        std::string sStatements;
        const char* szTrace;
        std::vector<std::string> aLines;
        std::function<void()> fCheck;
    };
    const EdgeCase cases[] = {
        // Call arguments: kinds 2, 1, 3 from slot 0; a table skipped with a warning; a fifth in
        // the first register; twelve, of which a nil warns and the eight first values stay.
        {std::string(kSleeper) + "trace = tostring ( H.callAction ( u, 'A', 1, true, 'x' ) )",
         "true",
         {},
         [&] { EXPECT_EQ(slots("A"), "21300000"); }},
        {std::string(kSleeper) + "trace = tostring ( H.callAction ( nil, 'A', 1, { }, 'x' ) )",
         "true",
         {unsupported},
         [&] {
             EXPECT_EQ(slots("A"), "23000000");
             EXPECT_STREQ(Action("A").GetSlotString(1), "x");
         }},
        {std::string(kSleeper) + "trace = tostring ( H.callAction ( u, 'A', 1, 2, 3, 4, 'five' ) )",
         "true",
         {},
         [&] { EXPECT_EQ(slots("A"), "22223000"); }},
        {std::string(kSleeper) + "trace = tostring ( H.callAction ( u, 'A', 1, 2, 3, 4, 5, 6, 7, 8, 9, nil, 11, 12 ) )",
         "true",
         {unsupported},
         [&] {
             EXPECT_EQ(slots("A"), "22222222");
             EXPECT_EQ(Action("A").GetSlotNumber(7), 8.0f);
         }},
        // The next call empties the slots the last one filled.
        {std::string(kSleeper) + "H.callAction ( u, 'A', 1, 2, 3, 4, 5 ) H.stopAction ( u, 'A' ) "
                                 "trace = tostring ( H.callAction ( u, 'A', false ) )",
         "true",
         {},
         [&] { EXPECT_EQ(slots("A"), "10000000"); }},
        // An empty action does not start; a running one warns.
        {"H.newAction ( u, 'E' ) trace = tostring ( H.callAction ( u, 'E' ) )", "false", {}, nullptr},
        {std::string(kSleeper) + "H.callAction ( u, 'A' ) trace = tostring ( H.callAction ( u, 'A', 1 ) ) .. ' ' .. "
                                 "tostring ( H.isActionRunning ( nil, 'A' ) )",
         "false true",
         {"W:5:hud.callAction : action 'A' already running"},
         nullptr},
        // Tags that name no action, each function its own warning; a nil tag names none.
        {"trace = tostring ( H.callAction ( u, 'Z' ) ) .. ' ' .. tostring ( H.isActionRunning ( u, 'Z' ) ) .. ' ' .. "
         "tostring ( H.isActionPaused ( nil, nil ) ) H.stopAction ( u, 'Z' ) H.pauseAction ( u, 'Z' ) "
         "H.resumeAction ( u, 12.5 ) H.finishAction ( u, 'Z' )",
         "false false false",
         {"W:5:hud.callAction : action 'Z' not found", "W:5:hud.isActionRunning : action 'Z' not found",
          "W:5:hud.isActionPaused : action '' not found", "W:5:hud.stopAction : action 'Z' not found",
          "W:5:hud.pauseAction : action 'Z' not found", "W:5:hud.resumeAction : action '12.5' not found",
          "W:5:hud.finishAction : action 'Z' not found"},
         nullptr},
        // No local user: no value at all from the queries, false from a call, no warning.
        {std::string(kSleeper) + "trace = select ( '#', H.isActionRunning ( d, 'A' ) ) .. ' ' .. "
                                 "select ( '#', H.isActionPaused ( d, 'A' ) ) .. ' ' .. tostring ( H.callAction ( d, "
                                 "'A' ) ) .. ' ' .. tostring ( H.isActionRunning ( u, 'A' ) )",
         "0 0 false false",
         {},
         nullptr},
        // Paused, resumed, paused and stopped: a stopped action is not paused.
        {std::string(kSleeper) +
             "H.callAction ( u, 'A' ) H.pauseAction ( u, 'A' ) local p = tostring ( H.isActionPaused ( u, 'A' ) ) "
             "H.resumeAction ( u, 'A' ) p = p .. ' ' .. tostring ( H.isActionPaused ( u, 'A' ) ) "
             "H.pauseAction ( u, 'A' ) H.stopAction ( nil, 'A' ) "
             "trace = p .. ' ' .. tostring ( H.isActionPaused ( u, 'A' ) ) .. ' ' .. tostring ( H.isActionRunning ( u, "
             "'A' ) )",
         "true false false false",
         {},
         nullptr},
        // Every action of a tree: no fallback to the current user.
        {std::string(kSleeper) +
             "H.callAction ( u, 'A' ) H.pauseAllActions ( u ) local p = tostring ( H.isActionPaused ( u, 'A' ) ) "
             "H.resumeAllActions ( u ) p = p .. ' ' .. tostring ( H.isActionPaused ( u, 'A' ) ) "
             "H.stopAllActions ( nil ) H.pauseAllActions ( nil ) p = p .. ' ' .. tostring ( H.isActionRunning ( u, 'A' "
             ") ) "
             ".. ' ' .. tostring ( H.isActionPaused ( u, 'A' ) ) H.finishAllActions ( u ) "
             "trace = p .. ' ' .. tostring ( H.isActionRunning ( u, 'A' ) )",
         "true false true false false",
         {},
         nullptr},
        // Timers: nil and a timer leave the tick action; the tick time is taken as it is.
        {std::string(kSleeper) + "local t = H.newTimer ( u, 'T' ) H.setTimerTickTime ( t, -0.5 ) "
                                 "H.setTimerOnTickAction ( t, a ) H.setTimerOnTickAction ( t, nil ) "
                                 "H.setTimerOnTickAction ( t, H.newTimer ( u ) ) H.startTimer ( t ) H.startTimer ( a )",
         "nil",
         {},
         [&] {
             const HUDTimer* timer = CurrentTree().GetTimer("T");
             EXPECT_EQ(timer->GetOnTickAction(), &Action("A"));
             EXPECT_EQ(timer->GetTickTime(), -0.5f);
             EXPECT_TRUE(timer->IsRunning());
         }},
        // Sounds: the bank by name for the current user, a missing bank keeps it, names by the
        // truncated identifier.
        {"trace = tostring ( H.setSoundBank ( nil, 'Bell' ) ) .. ' ' .. H.getSoundBankName ( u ) .. ' ' .. "
         "tostring ( H.setSoundBank ( u, 'NoBank' ) ) .. ' ' .. H.getSoundBankName ( nil ) .. ' ' .. "
         "H.getSoundName ( u, 2.7 ) .. ' [' .. H.getSoundName ( u, 1 ) .. '] [' .. H.getSoundName ( d, 2 ) .. '] ' .. "
         "tostring ( H.setSoundBank ( d, 'Bell' ) ) .. ' [' .. H.getSoundBankName ( d ) .. ']'",
         "true Bell false Bell Mid [] [] false []",
         {"W:3:Cannot open resource file '" + oFolder.GetPath() + "/Resources/SoundBanks/NoBank.snb' for load",
          "W:3:Could not load resource 'NoBank'"},
         nullptr},
        // Volumes 510, -10 and 127.5 clamped to 0 to 1; a fade of 500 ms rises from 0; a volume
        // set with a fade applies at once.
        {"H.setSoundBank ( u, 'Bell' ) H.playSound ( u, 0, 510, false ) H.playSound ( u, 2, -10, true ) "
         "trace = tostring ( H.isSoundPlaying ( u, 0 ) ) .. ' ' .. tostring ( H.isSoundPlaying ( u, 1 ) ) .. ' ' .. "
         "tostring ( H.isSoundPaused ( u, 0 ) ) .. ' ' .. H.getSoundPlaybackProgress ( u, 1 )",
         "true false false 0",
         {},
         [&] {
             EXPECT_EQ(Sound(0).fCurrentVolume, 1.0f);
             EXPECT_EQ(Sound(2).fCurrentVolume, 0.0f);
         }},
        {"H.setSoundBank ( u, 'Bell' ) H.playSound ( u, 0, 127.5, false, 500 ) local fading = H.isSoundPlaying ( u, 0 "
         ") "
         "H.playSound ( u, 2, 255, false ) H.setSoundVolume ( u, 2, 127.5, 1000 ) trace = tostring ( fading )",
         "true",
         {},
         [&] {
             EXPECT_EQ(Sound(0).fCurrentVolume, 0.0f);
             EXPECT_FLOAT_EQ(Sound(0).fTargetVolume, 0.5f);
             EXPECT_FLOAT_EQ(Sound(0).fFadeRate, 1.0f);
             EXPECT_FLOAT_EQ(Sound(2).fCurrentVolume, 0.5f);
             EXPECT_EQ(Sound(2).fFadeRate, 0.0f);
         }},
        // stopSound with two arguments stops at once, with a fade of 500 ms it fades out first;
        // a pause with a fade waits for it too.
        {"H.setSoundBank ( u, 'Bell' ) H.playSound ( u, 0, 255, false ) H.playSound ( u, 2, 255, false ) "
         "H.stopSound ( u, 0 ) H.stopSound ( u, 2, 500 ) "
         "trace = tostring ( H.isSoundPlaying ( u, 0 ) ) .. ' ' .. tostring ( H.isSoundPlaying ( u, 2 ) )",
         "false true",
         {},
         [&] {
             EXPECT_EQ(Sound(2).iFlags, u32(HUDTree::kSoundFlagStopAfterFade));
             EXPECT_FLOAT_EQ(Sound(2).fFadeRate, -2.0f);
         }},
        // Paused at once and resumed; a bank removed stops its sounds.
        {"H.setSoundBank ( u, 'Bell' ) H.playSound ( u, 0, 255, true ) H.pauseSound ( u, 0 ) "
         "local p = tostring ( H.isSoundPaused ( u, 0 ) ) .. ' ' .. tostring ( H.isSoundPlaying ( u, 0 ) ) "
         "H.resumeSound ( u, 0 ) p = p .. ' ' .. tostring ( H.isSoundPaused ( u, 0 ) ) "
         "trace = p .. ' ' .. tostring ( H.setSoundBank ( u, nil ) ) .. ' [' .. H.getSoundBankName ( u ) .. '] ' .. "
         "tostring ( H.isSoundPlaying ( u, 0 ) )",
         "true true false true [] false",
         {},
         [&] { EXPECT_EQ(CurrentTree().GetSounds().GetCount(), 0u); }},
        // The cursor: 50, 50 without a user, then where it was put; shapes by their low 8 bits.
        {"local x, y = H.getCursorPosition ( nil ) H.setCursorPosition ( u, 25, 75 ) "
         "local a, b = H.getCursorPosition ( u ) H.forceCursorShape ( u, 257 ) "
         "trace = x .. ' ' .. y .. ' ' .. a .. ' ' .. b .. ' ' .. select ( '#', H.getCursorPosition ( d ) )",
         "50 50 25 75 2",
         {},
         [&] { EXPECT_EQ(CurrentTree().GetForcedCursorShape(), 1u); }},
        {"H.forceCursorShape ( u, hud.kCursorShapeIBeam ) H.setCursorVisible ( u, false ) "
         "H.forceCursorShape ( d, hud.kCursorShapeDefault ) H.setCursorVisible ( d, true )",
         "nil",
         {},
         [&] {
             EXPECT_EQ(CurrentTree().GetForcedCursorShape(), u32(HUDTree::kCursorShapeIBeam));
             EXPECT_FALSE(CurrentTree().IsCursorVisible());
             EXPECT_TRUE(Tree(kDistantUser).IsCursorVisible());
         }},
    };
    for (const EdgeCase& c : cases) {
        for (const char* twins : PackageTwins::kTwins) {
            SCOPED_TRACE(std::string(twins) + ": " + c.sStatements);
            MakeUsers();
            const TwinOutcome outcome = Logged(twins, c.sStatements);
            EXPECT_EQ(outcome.sResults, c.szTrace);
            EXPECT_EQ(outcome.aLines, c.aLines);
            if (c.fCheck) c.fCheck();
            CurrentTree().SetSoundBank(nullptr);
        }
    }
}

// On a back end that reports each channel's progress and pause: the progress read is the
// device's times 255, the pause the device's.
class AIScriptAPI_HUDSoundDevice : public AIScriptAPI_HUDActions {
protected:
    ChannelAudioBackend oBackend;
};

TEST_F(AIScriptAPI_HUDSoundDevice, ProgressAndPauseAreTheDevices) {
    ASSERT_TRUE(Kernel::GetInstance()->GetSNDDevice()->SetBackend(&oBackend));
    StartSounds();
    for (const char* twins : PackageTwins::kTwins) {
        SCOPED_TRACE(twins);
        MakeUsers();
        RunThrough(twins, "H.setSoundBank ( u, 'Bell' ) H.playSound ( u, 2, 255, false )");
        for (auto& channel : oBackend.aChannels) channel.second.fProgress = 0.5f;
        EXPECT_EQ(RunThrough(twins,
                             "trace = H.getSoundPlaybackProgress ( u, 2 ) .. ' ' .. "
                             "tostring ( H.isSoundPaused ( u, 2 ) ) .. ' ' .. H.getSoundPlaybackProgress ( u, 0 )"),
                  "127.5 false 0");
        for (auto& channel : oBackend.aChannels) channel.second.bPaused = true;
        EXPECT_EQ(RunThrough(twins,
                             "trace = tostring ( H.isSoundPaused ( u, 2 ) ) .. ' ' .. "
                             "tostring ( H.isSoundPlaying ( u, 2 ) )"),
                  "true true");
        CurrentTree().SetSoundBank(nullptr);
    }
}

// Started, advanced by the tree, paused by the HUD, started again where it stood, stopped, and
// started from 0.
TEST_F(AIScriptAPI_HUDActions, TimersStartStopAndResume) {
    for (const char* twins : PackageTwins::kTwins) {
        SCOPED_TRACE(twins);
        MakeUsers();
        RunThrough(twins, "H.startTimer ( H.newTimer ( u, 'T' ) )");
        HUDTimer* timer = CurrentTree().GetTimer("T");
        CurrentTree().RunOneFrame(0.25f);
        EXPECT_EQ(timer->GetElapsed(), 0.25f);
        RunThrough(twins, "H.startTimer ( H.getTimer ( u, 'T' ) )");
        EXPECT_EQ(timer->GetElapsed(), 0.0f);
        CurrentTree().RunOneFrame(0.25f);
        timer->Pause();
        RunThrough(twins, "H.startTimer ( H.getTimer ( u, 'T' ) )");
        EXPECT_TRUE(timer->IsRunning());
        EXPECT_FALSE(timer->IsPaused());
        EXPECT_EQ(timer->GetElapsed(), 0.25f);
        RunThrough(twins, "H.stopTimer ( H.getTimer ( u, 'T' ) )");
        EXPECT_FALSE(timer->IsRunning());
        EXPECT_EQ(timer->GetElapsed(), 0.25f);
        RunThrough(twins, "H.startTimer ( H.getTimer ( u, 'T' ) )");
        EXPECT_EQ(timer->GetElapsed(), 0.0f);
    }
}

// An action written by a script moves a picture from (0, 0) to (100, 0) over a second along the
// linear curve, frame after frame; finished, it is at the end at once. A timer of 0.5 s turns a
// second picture by 10 degrees at each of its ticks; a fifth call argument is the label's text.
TEST_F(AIScriptAPI_HUDActions, ActionsRunOverFrames) {
    const float kFrame = 0.25f;
    for (const char* twins : PackageTwins::kTwins) {
        SCOPED_TRACE(twins);
        MakeUsers();
        EXPECT_EQ(
            RunThrough(twins,
                       "local p = H.newComponent ( u, hud.kComponentTypePicture, 'P' ) "
                       "H.setComponentPosition ( p, 0, 0 ) local m = H.newAction ( u, 'Move' ) "
                       "H.beginActionCommand ( m, hud.kCommandTypeInterpolatePosition ) "
                       "H.pushActionCommandArgument ( m, p ) H.pushActionCommandArgument ( m, 100 ) "
                       "H.pushActionCommandArgument ( m, 0 ) "
                       "H.pushActionCommandArgument ( m, hud.kInterpolatorTypeLinear ) "
                       "H.pushActionCommandArgument ( m, 1000 ) H.endActionCommand ( m ) "
                       "local r = H.newComponent ( u, hud.kComponentTypePicture, 'R' ) "
                       "local turn = H.newAction ( u, 'Turn' ) H.beginActionCommand ( turn, hud.kCommandTypeRotate ) "
                       "H.pushActionCommandArgument ( turn, r ) H.pushActionCommandArgument ( turn, 10 ) "
                       "H.endActionCommand ( turn ) local t = H.newTimer ( u, 'Tick' ) "
                       "H.setTimerTickTime ( t, 0.5 ) H.setTimerOnTickAction ( t, turn ) H.startTimer ( t ) "
                       "trace = tostring ( H.callAction ( u, 'Move' ) )"),
            "true");
        for (int frame = 1; frame <= 3; ++frame) {
            CurrentTree().RunOneFrame(kFrame);
            const float expected = 100.0f * frame * kFrame / 1.0f;
            const std::string position = RunThrough(
                twins, "local x, y = H.getComponentPosition ( H.getComponent ( u, 'P' ) ) trace = x .. ' ' .. y");
            EXPECT_NEAR(std::stof(position), expected, 1e-3f) << frame;
            EXPECT_EQ(position.substr(position.find(' ') + 1), "0") << frame;
            // The timer ticks once every two frames, before the actions run.
            const int ticks = static_cast<int>(frame * kFrame / 0.5f);
            EXPECT_NEAR(std::stof(RunThrough(twins, "trace = H.getComponentRotation ( H.getComponent ( u, 'R' ) )")),
                        10.0f * ticks, 1e-3f)
                << frame;
        }
        EXPECT_EQ(RunThrough(twins,
                             "H.finishAction ( u, 'Move' ) local x, y = H.getComponentPosition ( H.getComponent "
                             "( u, 'P' ) ) trace = x .. ' ' .. y .. ' ' .. tostring ( H.isActionRunning ( u, "
                             "'Move' ) )"),
                  "100 0 false");

        // The fifth argument is register 0, which the label takes as its text.
        EXPECT_EQ(
            RunThrough(twins,
                       "local l = H.newComponent ( u, hud.kComponentTypeLabel, 'L' ) "
                       "local s = H.newAction ( u, 'Say' ) H.beginActionCommand ( s, hud.kCommandTypeSetLabelText ) "
                       "H.pushActionCommandArgument ( s, l ) "
                       "H.pushActionCommandRuntimeArgument ( s, hud.kRuntimeValueRegister0 ) H.endActionCommand ( s ) "
                       "trace = tostring ( H.callAction ( u, 'Say', 1, 2, 3, 4, 'five' ) )"),
            "true");
        CurrentTree().RunOneFrame(kFrame);
        EXPECT_EQ(RunThrough(twins, "trace = H.getLabelText ( H.getComponent ( u, 'L' ) )"), "five");
    }
}

// The default click actions' natives, which no row offers yet: the current user for nil, a nil
// action keeps the default, a distant user's tree is left alone.
TEST_F(AIScriptAPI_HUDActions, DefaultClickActionsThroughTheirNatives) {
    AIStack* stack = Kernel::GetInstance()->GetCurrentAIStack();
    ASSERT_NE(stack, nullptr);
    const struct {
        KVEX::AINativeFunction pNative;
        HUDAction* (HUDTree::*pGet)() const;
    } natives[] = {{KVEX_AIScriptAPI_hud_setDefaultOnClickAction, &HUDTree::GetDefaultOnClickAction},
                   {KVEX_AIScriptAPI_hud_setDefaultOnClickedAction, &HUDTree::GetDefaultOnClickedAction}};
    for (const auto& n : natives) {
        MakeUsers();
        HUDAction* action = CurrentTree().CreateAction("Click");
        HUDAction* distantAction = Tree(kDistantUser).CreateAction("Click");
        KVEX::AIVariable args[2] = {};
        args[0].SetNilValue();
        args[1].SetHandleValue(stack->CreateTemporaryHandle(AIStack::kHandleHUDAction, action, false));
        EXPECT_EQ(n.pNative(2, args, nullptr), 0);
        EXPECT_EQ((CurrentTree().*n.pGet)(), action);
        args[1].SetNilValue();
        n.pNative(2, args, nullptr);
        EXPECT_EQ((CurrentTree().*n.pGet)(), action);
        args[0].SetHandleValue(
            stack->CreateTemporaryHandle(AIStack::kHandleUser, pGame->GetPlayer(kDistantUser), false));
        args[1].SetHandleValue(stack->CreateTemporaryHandle(AIStack::kHandleHUDAction, distantAction, false));
        n.pNative(2, args, nullptr);
        EXPECT_EQ((Tree(kDistantUser).*n.pGet)(), nullptr);
        stack->ClearTemporaryHandles();
    }
}

// An action of the other local user's HUD, handed to the current user's timer, list, button, slider,
// event handler and default clicks: each refuses it, so that nothing keeps it once its own HUD destroys
// it, and the timer's ticks run nothing.
TEST_F(AIScriptAPI_HUDActions, ActionsOfAnotherHUDAreRefused) {
    AIStack* stack = Kernel::GetInstance()->GetCurrentAIStack();
    ASSERT_NE(stack, nullptr);
    for (const char* twins : PackageTwins::kTwins) {
        SCOPED_TRACE(twins);
        MakeUsers();
        HUDAction* own = CurrentTree().CreateAction("Own");
        CurrentTree().SetDefaultOnClickAction(own);
        HUDAction* other = Tree(kOtherLocalUser).CreateAction("Other");
        KVEX::AIVariable args[2] = {};
        args[0].SetNilValue();
        args[1].SetHandleValue(stack->CreateTemporaryHandle(AIStack::kHandleHUDAction, other, false));
        KVEX_AIScriptAPI_hud_setDefaultOnClickAction(2, args, nullptr);
        KVEX_AIScriptAPI_hud_setDefaultOnClickedAction(2, args, nullptr);
        stack->ClearTemporaryHandles();
        RunThrough(twins,
                   "local x = H.getAction ( o, 'Other' ) local t = H.newTimer ( u, 'T' ) "
                   "local l = H.newComponent ( u, hud.kComponentTypeList, 'L' ) "
                   "local b = H.newComponent ( u, hud.kComponentTypeButton, 'B' ) "
                   "local s = H.newComponent ( u, hud.kComponentTypeSlider, 'S' ) H.setSliderOnChangedAction ( s, x ) "
                   "H.setTimerOnTickAction ( t, x ) H.setTimerTickTime ( t, 0.1 ) H.startTimer ( t ) "
                   "H.setListOnSelectionChangedAction ( l, x ) H.setButtonOnClickAction ( b, x ) "
                   "H.addComponentEventHandler ( b, hud.kEventTypeMouseEnter, x ) H.destroyAction ( x )");
        EXPECT_EQ(CurrentTree().GetDefaultOnClickAction(), own);
        EXPECT_EQ(CurrentTree().GetDefaultOnClickedAction(), nullptr);
        ASSERT_NE(CurrentTree().GetTimer("T"), nullptr);
        EXPECT_EQ(CurrentTree().GetTimer("T")->GetOnTickAction(), nullptr);
        ASSERT_NE(CurrentTree().GetElement("L"), nullptr);
        EXPECT_EQ(CurrentTree().GetElement("L")->GetFirstAction(), nullptr);
        ASSERT_NE(CurrentTree().GetElement("B"), nullptr);
        EXPECT_EQ(CurrentTree().GetElement("B")->GetFirstAction(), nullptr);
        EXPECT_EQ(CurrentTree().GetElement("B")->GetEventAction(HUDElement::kEventTypeMouseEnter), nullptr);
        ASSERT_NE(CurrentTree().GetElement("S"), nullptr);
        EXPECT_EQ(CurrentTree().GetElement("S")->GetSecondAction(), nullptr);
        if (HasFailure()) return;
        for (int frame = 0; frame < 3; ++frame) CurrentTree().RunOneFrame(0.5f);
        EXPECT_TRUE(CurrentTree().CheckValidity());
    }
}

// A component destroyed before its action runs, and a million pushes: nothing stale is reached.
TEST_F(AIScriptAPI_HUDActions, BadInput) {
    for (const char* twins : PackageTwins::kTwins) {
        SCOPED_TRACE(twins);
        MakeUsers();
        EXPECT_EQ(RunThrough(twins,
                             "local p = H.newComponent ( u, hud.kComponentTypePicture, 'P' ) "
                             "local m = H.newAction ( u, 'Move' ) "
                             "H.beginActionCommand ( m, hud.kCommandTypeInterpolatePosition ) "
                             "H.pushActionCommandArgument ( m, p ) H.pushActionCommandArgument ( m, 100 ) "
                             "H.pushActionCommandArgument ( m, 0 ) H.pushActionCommandArgument ( m, 1 ) "
                             "H.pushActionCommandArgument ( m, 1000 ) H.endActionCommand ( m ) "
                             "H.beginActionCommand ( m, hud.kCommandTypeSetVisible ) "
                             "H.pushActionCommandArgument ( m, p ) H.pushActionCommandArgument ( m, false ) "
                             "H.endActionCommand ( m ) H.callAction ( u, 'Move' ) H.destroyComponent ( p ) "
                             "local q = H.newComponent ( u, hud.kComponentTypePicture, 'Q' ) "
                             "trace = tostring ( H.isActionRunning ( u, 'Move' ) )"),
                  "true");
        for (int frame = 0; frame < 3; ++frame) CurrentTree().RunOneFrame(0.5f);
        EXPECT_EQ(RunThrough(twins,
                             "local x, y = H.getComponentPosition ( H.getComponent ( u, 'Q' ) ) trace = x .. "
                             "' ' .. y .. ' ' .. tostring ( H.isComponentVisible ( H.getComponent ( u, 'Q' ) ) ) "
                             ".. ' ' .. tostring ( H.isActionRunning ( u, 'Move' ) )"),
                  "50 50 true false");
        EXPECT_TRUE(CurrentTree().CheckValidity());

        RunThrough(twins,
                   "local m = H.newAction ( u, 'Many' ) H.beginActionCommand ( m, 1 ) "
                   "local push = H.pushActionCommandArgument for i = 1, 1000000 do push ( m, i ) end "
                   "H.endActionCommand ( m )");
        EXPECT_EQ(Action("Many").GetCommandStream().GetSize(), 2u + 5u * 1000000u);
    }
}

}  // namespace HUDPackageTest
