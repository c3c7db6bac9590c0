// The host's requests on the demo game with a HUD action of the current user: Lua commands and HUD
// calls with their arguments and log lines, an action still running holding both queues, the host's
// events written as message records and handed over within two frames, and the event hooks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "ClientCore/Engine/GameManager.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GameFactory.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Game/MessageManager.h"
#include "EngineCore/HighLevel/HUD/HUDAction.h"
#include "EngineCore/HighLevel/HUD/HUDTree.h"
#include "tests/support/DemoPack.h"
#include "tests/support/KernelTestFixture.h"
#include "tests/support/LogRecorder.h"

namespace {

using namespace Velmora::EngineCore;
using Velmora::ClientCore::GameManager;
using Velmora::Test::LogRecorder;

// Takes the lowest byte first, so 12 becomes 0C 00 00 00 on any host.
std::string U32(u32 value) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>(value >> (8 * i));
    return bytes;
}
std::string F32(float value) {
    u8 bytes[4];
    MessageRecord::StoreFloat(bytes, value);
    return std::string(reinterpret_cast<const char*>(bytes), 4);
}
// A text argument or model name field: count with the NUL, bytes, NUL.
std::string Text(const std::string& text) { return U32(u32(text.size() + 1)) + text + '\0'; }
// A user event record around its fields after the length.
std::string Record(const std::string& body) {
    // The length goes first, low byte before high byte, and covers the body only, so a body may
    // have at most 65535 bytes.
    return std::string(1, char(body.size() & 0xFF)) + char(body.size() >> 8) + body;
}
// The size is passed along because records contain NUL bytes, and the whole buffer is taken
// whatever has been read from it.
std::string Bytes(const Buffer& buffer) {
    return std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetSize());
}

KVEX::AIVariable Number(float value) {
    KVEX::AIVariable v{};
    v.SetNumberValue(value);
    return v;
}
KVEX::AIVariable Boolean(bool value) {
    KVEX::AIVariable v{};
    v.SetBooleanValue(value);
    return v;
}
// The host's own string, not a copy.
KVEX::AIVariable Str(const char* text) {
    // Only the pointer is stored, so the caller's text must live as long as the variable is used.
    // A null pointer is allowed and makes a string without text.
    KVEX::AIVariable v{};
    v.iTag = KVEX::AIVariable::kTagString;
    v.szString = text;
    return v;
}

// What a hook was handed, as "n2.5 shi btrue -" (- for nil), and with which user data.
struct HookCall {
    // The count grows with every call until a test resets the structure, while the user data and
    // the arguments describe the latest call only.
    int iCalls = 0;
    void* pUserData = nullptr;
    std::string sArguments;
};
// One object shared by the hook function and the tests. It outlives a single test, so the fixture
// resets it by assigning through the returned reference.
HookCall& LastHook() {
    static HookCall call;
    return call;
}
void RecordHook(u8 count, const void* arguments, void* userData) {
    HookCall& call = LastHook();
    ++call.iCalls;
    call.pUserData = userData;
    call.sArguments.clear();
    // The hook gets its arguments as an untyped pointer to count consecutive variables, which must
    // be read during the call; here they are turned into text at once.
    const KVEX::AIVariable* values = static_cast<const KVEX::AIVariable*>(arguments);
    for (u8 i = 0; i < count; ++i) {
        const KVEX::AIVariable& v = values[i];
        if (!call.sArguments.empty()) call.sArguments += ' ';
        switch (v.iTag) {
            case KVEX::AIVariable::kTagNumber: {
                char text[32];
                // "%g" keeps six significant digits, so 60000 stays "n60000" while 4000000000
                // becomes "n4e+09".
                std::snprintf(text, sizeof(text), "n%g", double(v.fNumber));
                call.sArguments += text;
                break;
            }
            case KVEX::AIVariable::kTagString:
                call.sArguments += v.szString ? std::string("s") + v.szString : std::string("snull");
                break;
            case KVEX::AIVariable::kTagBoolean:
                call.sArguments += v.iBoolean ? "btrue" : "bfalse";
                break;
            default:
                call.sArguments += "-";
        }
    }
}

// The fixture hands the demo game to a manager and gives the default user's HUD tree two actions,
// "act" and "other". Once called they stay running, so a test can tell from an action's state and
// arguments which request reached it, and must stop it before the next call.
class GameManagerHostRequestsTest : public KernelTestFixture {
protected:
    void SetUp() override {
        KernelTestFixture::SetUp();
        String name;
        ASSERT_TRUE(MountDemoPack(name, "GameManagerHostRequestsTest"));
        pGame = Kernel::GetInstance()->GetGameFactory()->GetGame(String("Demo"));
        ASSERT_NE(pGame, nullptr);
        oManager.InitGame(pGame, "");
        Kernel::GetInstance()->SetCurrentGame(pGame);
        // The tree belongs to the default user of the game, which exists only after the hand-over
        // above. The pointers to the tree and its actions are borrowed, and nothing here releases
        // them.
        pTree = pGame->GetPlayer(pGame->GetDefaultPlayerID())->GetHUDTree();
        ASSERT_NE(pTree, nullptr);
        pAction = NewAction("act");
        pOther = NewAction("other");
        LastHook() = HookCall();
    }
    void TearDown() override {
        oManager.InitGame(nullptr, "");
        Kernel::GetInstance()->SetCurrentGame(nullptr);
        // The check matters when SetUp stopped early, as TearDown runs even then. The manager and
        // the kernel let go of the game before its release.
        if (pGame) pGame->Release();
        Kernel::GetInstance()->GetFileManager()->RemoveAllPakFile();
        KernelTestFixture::TearDown();
    }
    // An action that sleeps long enough to stay running once called.
    HUDAction* NewAction(const char* tag) {
        HUDAction* action = pTree->CreateAction(tag);
        action->BeginCommand(HUDAction::kCommandTypeSleep);
        action->PushCommandArgument(100000.0f);
        action->EndCommand();
        return action;
    }
    // The action's call arguments as "n12 btrue s5 s" and whether it runs.
    static std::string Arguments(const HUDAction* action) {
        // Reads the slots the last call filled. An empty string shows as a lone "s", which keeps
        // it apart from having no argument at all.
        std::string text;
        for (u32 i = 0; i < action->GetCallArgumentCount(); ++i) {
            if (!text.empty()) text += ' ';
            char number[32];
            switch (action->GetSlotType(i)) {
                case HUDAction::kArgumentTypeBoolean:
                    text += action->GetSlotBoolean(i) ? "btrue" : "bfalse";
                    break;
                case HUDAction::kArgumentTypeNumber:
                    std::snprintf(number, sizeof(number), "n%g", double(action->GetSlotNumber(i)));
                    text += number;
                    break;
                case HUDAction::kArgumentTypeString:
                    text += std::string("s") + action->GetSlotString(i);
                    break;
                default:
                    text += "?";
            }
        }
        return (action->IsRunning() ? "running: " : "idle: ") + text;
    }
    std::string MainQueue() const { return Bytes(pGame->GetMessageManager()->GetMainQueue()); }

    Game* pGame = nullptr;
    HUDTree* pTree = nullptr;
    HUDAction* pAction = nullptr;
    HUDAction* pOther = nullptr;
    GameManager oManager;
};

// The text is cut at its commas into as many pieces as the count asks for, and each piece becomes
// a number, a boolean or a string by its look. "12,true" with count 2 gives the number 12 and the
// boolean true.
TEST_F(GameManagerHostRequestsTest, LuaCommandsSplitTheirTextUpToTheirCount) {
    const struct {
        // The count is an upper limit, not a promise: 3 with "no comma" yields one argument, 1
        // with "a,b" yields just "a", and 0 or -1 yields none.
        s16 iCount;
        const char* szText;
        const char* szArguments;
        const char* szLog;
    } cases[] = {
        {2, "12,true", "running: n12 btrue", "0:Lua call : act(12, true) "},
        {1, "a,b", "running: sa", "0:Lua call : act(a, ) "},
        {3, "no comma", "running: sno comma", "0:Lua call : act(no comma) "},
        {0, "1,2", "running: ", "0:Lua call : act "},
        {-1, "1", "running: ", "0:Lua call : act "},
        {4, ",false,-2.5,x y", "running: s bfalse n-2.5 sx y", "0:Lua call : act(, false, -2.5, x y) "},
        {5, "1,2,3,4,5", "idle: ", "0:too much LUA arguments (max = 4)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szText);
        // Without the stop, the action left running by the row before would hold this command
        // back; without the emptying, its old arguments would show in the row that is refused.
        pTree->StopAction(pAction, false);
        pAction->EmptyCallArguments();
        LogRecorder log;
        ASSERT_TRUE(oManager.AddLuaCommand(String("act"), c.iCount, String(c.szText)));
        oManager.RunOneFrame();
        EXPECT_EQ(Arguments(pAction), c.szArguments);
        // Comparing the full list also proves that nothing else was logged. Five arguments give
        // the single refusal line, and the action stays idle.
        EXPECT_EQ(log.Get(), std::vector<std::string>({c.szLog}));
        // A command refused for too many arguments leaves the queue as well, so it is not tried
        // again.
        EXPECT_EQ(oManager.GetLuaCommands().GetCount(), 0u);
    }
    // An empty action name is turned down when the command is added, before anything is queued.
    EXPECT_FALSE(oManager.AddLuaCommand(String(""), 1, String("1")));
}

// A leading quote makes a text a string whatever follows: "5" in quotes arrives as the string 5,
// while a bare 5 is a number. The closing quote is dropped if there is one, and a lone quote gives
// an empty string.
TEST_F(GameManagerHostRequestsTest, HUDCallTextsBecomeTypedArguments) {
    const struct {
        std::vector<const char*> aTexts;
        // The count decides how many texts are used, so 0 ignores the two that are passed.
        u16 iCount;
        const char* szArguments;
        const char* szLog;
    } cases[] = {
        {{"\"5\""}, 1, "running: s5", "0:Lua call : act : \"5\" "},
        {{"5"}, 1, "running: n5", "0:Lua call : act : 5 "},
        {{"\""}, 1, "running: s", "0:Lua call : act : \" "},
        {{"\"true", "true", ""}, 3, "running: stru btrue s", "0:Lua call : act : \"true, true,  "},
        {{"1", "2", "3", "4", "5", "6"}, 6, "running: n1 n2 n3 n4", "0:Lua call : act : 1, 2, 3, 4 "},
        {{"1", "2"}, 0, "running: ", "0:Lua call : act "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szLog);
        pTree->StopAction(pAction, false);
        pAction->EmptyCallArguments();
        LogRecorder log;
        // The cast is needed because the function takes a pointer to changeable pointers, whereas
        // the data of a const vector are const pointers.
        ASSERT_TRUE(oManager.CallHUDAction("act", c.iCount, const_cast<const char**>(c.aTexts.data())));
        ASSERT_EQ(oManager.GetHUDCalls().GetCount(), 1u);
        // The queue keeps the count as given, 6 in the longest row. The limit of four applies only
        // when the call is run, so just 1 to 4 reach the action.
        EXPECT_EQ(oManager.GetHUDCalls()[0].iArgumentCount, c.iCount);
        oManager.RunOneFrame();
        EXPECT_EQ(Arguments(pAction), c.szArguments);
        EXPECT_EQ(log.Get(), std::vector<std::string>({c.szLog}));
    }
    EXPECT_FALSE(oManager.CallHUDAction(nullptr, 0, nullptr));
    EXPECT_FALSE(oManager.CallHUDAction("", 0, nullptr));
}

TEST_F(GameManagerHostRequestsTest, ARunningActionHoldsBothQueuesUntilItStops) {
    // The action is started directly on the tree, so it is busy before either queue gets its first
    // entry.
    ASSERT_TRUE(pTree->CallAction(pAction));
    const char* one[] = {"1"};
    oManager.AddLuaCommand(String("act"), 1, String("7"));
    oManager.AddLuaCommand(String("other"), 0, String());
    oManager.CallHUDAction("act", 1, one);
    oManager.CallHUDAction("other", 0, nullptr);
    // A second frame with the same result shows that a held entry stays at the front and is tried
    // again each frame.
    for (int frame = 0; frame < 2; ++frame) {
        LogRecorder log;
        oManager.RunOneFrame();
        // There is one line for each queue and none for "other": a blocked first entry stops its
        // queue, although the second entry's action is idle.
        EXPECT_EQ(log.Get(), std::vector<std::string>({"0:Action act already running", "0:Action act already running"}));
        EXPECT_EQ(oManager.GetLuaCommands().GetCount(), 2u);
        EXPECT_EQ(oManager.GetHUDCalls().GetCount(), 2u);
        EXPECT_FALSE(pOther->IsRunning());
    }
    // Stopped, the Lua command runs it again: the HUD call for it waits for the next stop.
    pTree->StopAction(pAction, false);
    // The Lua queue runs both of its commands in this frame, and "act" is then busy again when the
    // HUD queue asks for it. So both HUD calls remain, even though the first was held only by
    // "act".
    oManager.RunOneFrame();
    EXPECT_EQ(Arguments(pAction), "running: n7");
    EXPECT_TRUE(pOther->IsRunning());
    EXPECT_EQ(oManager.GetLuaCommands().GetCount(), 0u);
    ASSERT_EQ(oManager.GetHUDCalls().GetCount(), 2u);
    // Both actions are running now, so both have to be stopped for the HUD queue to drain in one
    // frame.
    pTree->StopAction(pAction, false);
    pTree->StopAction(pOther, false);
    oManager.RunOneFrame();
    EXPECT_EQ(Arguments(pAction), "running: n1");
    EXPECT_TRUE(pOther->IsRunning());
    EXPECT_EQ(oManager.GetHUDCalls().GetCount(), 0u);
}

// A request for an unknown action costs one log line and is gone, unlike one for a running action,
// which waits. The later log shows no second line for "nope".
TEST_F(GameManagerHostRequestsTest, UnknownActionsAreDroppedAndNoUserLogsAnEmptyCall) {
    LogRecorder log;
    oManager.AddLuaCommand(String("nope"), 0, String());
    oManager.CallHUDAction("nope", 0, nullptr);
    oManager.RunOneFrame();
    EXPECT_EQ(log.Get(), std::vector<std::string>({"0:No Action found named nope", "0:No Action found named nope"}));
    // Without its current user the game has no tree: the call goes, unrun.
    ASSERT_TRUE(pGame->SetPlayerID(pGame->GetDefaultPlayerID(), 77));
    // The default user was first renumbered to 77, so destroying 77 leaves the default ID without
    // a user. The tree and action pointers of the fixture came from that user and are not used
    // from here on.
    pGame->DestroyPlayer(77);
    log.Clear();
    oManager.AddLuaCommand(String("act"), 1, String("1"));
    oManager.RunOneFrame();
    // With no tree to search, neither the action's name nor the argument "1" appears in the line.
    // The command still counts as handled and leaves the queue.
    EXPECT_EQ(log.Get(), std::vector<std::string>({"0:Lua call :  "}));
    EXPECT_EQ(oManager.GetLuaCommands().GetCount(), 0u);
}

TEST_F(GameManagerHostRequestsTest, WithoutAGameTheQueuesWaitAndDropTheGameDestroysThem) {
    // A manager of its own is used because the fixture's already has a game.
    GameManager manager;
    EXPECT_TRUE(manager.AddLuaCommand(String("act"), 0, String()));
    EXPECT_TRUE(manager.CallHUDAction("act", 0, nullptr));
    // Each processing step returns false without a game and leaves its queue alone; the command is
    // still there afterwards.
    EXPECT_FALSE(manager.ProcessLuaCommand());
    EXPECT_FALSE(manager.ProcessHUDCall());
    EXPECT_FALSE(manager.ProcessExternalAIMessage());
    EXPECT_EQ(manager.GetLuaCommands().GetCount(), 1u);
    const KVEX::AIVariable value = Number(1.0f);
    EXPECT_TRUE(manager.AddAIMetaMessage(3, "Hero", "onHost", 1, &value));
    // Handing over no game empties the commands and the calls, even though this manager had no
    // game before.
    manager.InitGame(nullptr, "");
    EXPECT_EQ(manager.GetLuaCommands().GetCount(), 0u);
    EXPECT_EQ(manager.GetHUDCalls().GetCount(), 0u);
    // Host events stay for the next game.
    EXPECT_GT(manager.GetPendingEvents().GetSize(), 0u);
}

TEST_F(GameManagerHostRequestsTest, HostEventsAreWrittenAsUserEventRecords) {
    // Each row takes the first values up to its own count, so the row with count 0 ignores the
    // array although it is passed. A value-initialised variable stands for nil.
    const KVEX::AIVariable values[] = {Number(2.5f), Str("hi"), Boolean(true), KVEX::AIVariable{}, Str(nullptr)};
    const struct {
        const char* szModel;
        const char* szHandler;
        u32 iCount;
        // The byte after the model counts the handler too, so three arguments give 4 and none
        // gives 1. A null name is written as the count 0 alone, without a NUL, where an empty text
        // would have count 1. The first row's body has 42 bytes.
        std::string sRecord;
    } cases[] = {
        {"Hero", "onHost", 3,
         Record(std::string("\x11") + U32(5) + Text("Hero") + '\x04' + '\x09' + Text("onHost") + '\x08' + F32(2.5f) +
                '\x09' + Text("hi") + '\x01' + '\x01')},
        {nullptr, nullptr, 0, Record(std::string("\x11") + U32(5) + U32(0) + '\x01' + '\x09' + U32(0))},
        // Nil is an object argument naming none; a null string is a text of count 0.
        {"Hero", "onNil", 5,
         Record(std::string("\x11") + U32(5) + Text("Hero") + '\x06' + '\x09' + Text("onNil") + '\x08' + F32(2.5f) +
                '\x09' + Text("hi") + '\x01' + '\x01' + '\x0A' + U32(0) + '\x09' + U32(0))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szHandler ? c.szHandler : "null");
        // A new manager for each row keeps the pending buffer down to this one record.
        GameManager manager;
        ASSERT_TRUE(manager.AddAIMetaMessage(5, c.szModel, c.szHandler, c.iCount, values));
        const std::string record = Bytes(manager.GetPendingEvents());
        EXPECT_EQ(record, c.sRecord);
        // The length field leaves out its own two bytes.
        EXPECT_EQ(MessageRecord::LoadU16(reinterpret_cast<const u8*>(record.data())), record.size() - 2);
    }
}

TEST_F(GameManagerHostRequestsTest, EventsThatNoRecordHoldsAreRefused) {
    // With the handler, 255 arguments make 256, one more than the count byte can hold.
    std::vector<KVEX::AIVariable> many(255, Number(1.0f));
    // 70 * 1024 is 71680 bytes, more than the 65535 that the two length bytes can express. The
    // string has a name because the variable below only points to its text.
    const std::string big(70 * 1024, 'x');
    const KVEX::AIVariable large = Str(big.c_str());
    // This name passes 65535 only together with the rest of the record: the type, the user, the
    // field's count, its NUL and the argument count already bring the body to 65541 bytes, before
    // the handler is added.
    const std::string name(65530, 'm');
    LogRecorder log;
    EXPECT_FALSE(oManager.AddAIMetaMessage(1, "Hero", "onMany", 255, many.data()));
    EXPECT_FALSE(oManager.AddAIMetaMessage(1, "Hero", "onBig", 1, &large));
    EXPECT_FALSE(oManager.AddAIMetaMessage(1, name.c_str(), "onLongModel", 0, nullptr));
    // A count of 2 with no array is refused instead of being read.
    EXPECT_FALSE(oManager.AddAIMetaMessage(1, "Hero", "onNothing", 2, nullptr));
    EXPECT_EQ(log.Get().size(), 4u);
    // A refused event leaves no partial record behind, which would shift everything added after
    // it.
    EXPECT_EQ(oManager.GetPendingEvents().GetSize(), 0u);
    // 254 arguments fit the count byte.
    EXPECT_TRUE(oManager.AddAIMetaMessage(1, "Hero", "onMany", 254, many.data()));
    // The offset skips the length (2), the type (1), the user (4), the model's count (4) and
    // "Hero" with its NUL (5). The cast is needed because char may be signed and would then read
    // as -1.
    EXPECT_EQ(u8(Bytes(oManager.GetPendingEvents())[2 + 1 + 4 + 4 + 5]), 255);
}

// An added event may need one or two processing steps to arrive. The second round repeats this
// from the state the first one left, so the result does not depend on where the manager stands
// when an event comes in.
TEST_F(GameManagerHostRequestsTest, EventsReachTheMessageManagerWithinTwoFrames) {
    const KVEX::AIVariable value = Number(1.0f);
    for (int added = 0; added < 2; ++added) {
        SCOPED_TRACE(added);
        pGame->GetMessageManager()->Reset();
        ASSERT_TRUE(oManager.AddAIMetaMessage(pGame->GetDefaultPlayerID(), "Hero", "onHost", 1, &value));
        // The record is copied before any processing, since the pending buffer is what gets handed
        // over.
        const std::string record = Bytes(oManager.GetPendingEvents());
        int frames = 0;
        // The limit of three keeps a lost event from looping forever, and the check below then
        // reports it.
        while (MainQueue().empty() && frames < 3) {
            oManager.ProcessExternalAIMessage();
            ++frames;
        }
        EXPECT_LE(frames, 2);
        EXPECT_EQ(MainQueue(), record);
    }
}

// A handler of a model takes one hook at a time: a second one is refused until the first is
// removed, and removing an unknown one changes nothing. The hook gets the arguments after the
// handler name.
TEST_F(GameManagerHostRequestsTest, HooksSeeTheirEventsBeforeDelivery) {
    // The two integers serve only as distinct addresses, to tell which installation was called.
    int first = 0, second = 0;
    ASSERT_TRUE(oManager.InstallCurrentUserEventHook("Hero", "onHost", RecordHook, &first));
    EXPECT_FALSE(oManager.InstallCurrentUserEventHook("Hero", "onHost", RecordHook, &second));
    oManager.RemoveCurrentUserEventHook("Hero", "onHost");
    oManager.RemoveCurrentUserEventHook("Hero", "unknown");
    ASSERT_TRUE(oManager.InstallCurrentUserEventHook("Hero", "onHost", RecordHook, &second));

    // Both buffers at once, through the game's own flush.
    const KVEX::AIVariable values[] = {Number(2.5f), Str("hi"), Boolean(true), KVEX::AIVariable{}};
    ASSERT_TRUE(oManager.AddAIMetaMessage(pGame->GetDefaultPlayerID(), "Hero", "onHost", 4, values));
    oManager.ProcessExternalAIMessage();
    ASSERT_TRUE(oManager.AddAIMetaMessage(pGame->GetDefaultPlayerID(), "Hero", "onOther", 0, nullptr));
    oManager.ProcessExternalAIMessage();
    // The extra step lets the event added last arrive too, so that the flush below finds both.
    oManager.ProcessExternalAIMessage();
    ASSERT_TRUE(pGame->GetMessageManager()->FlushAIMessages());
    // Both events pass through the flush, but "onOther" has no hook, so the count is 1. The user
    // data is that of the second installation.
    EXPECT_EQ(LastHook().iCalls, 1);
    EXPECT_EQ(LastHook().pUserData, &second);
    EXPECT_EQ(LastHook().sArguments, "n2.5 shi btrue -");

    // 70 arguments after the handler: 64 reach the hook.
    std::vector<KVEX::AIVariable> many;
    for (int i = 0; i < 70; ++i) many.push_back(Number(float(i)));
    // A second manager is used only to write the record, so the queues of the one under test stay
    // out of it.
    GameManager writer;
    ASSERT_TRUE(writer.AddAIMetaMessage(1, "Hero", "onHost", 70, many.data()));
    CommandBuffer record;
    record.AddData(writer.GetPendingEvents().GetSize(), writer.GetPendingEvents().GetData());
    // The result is false although the hook was called: running a hook does not count as having
    // sent the record.
    EXPECT_FALSE(oManager.SendAIMetaMessage(&record));
    EXPECT_EQ(LastHook().iCalls, 2);
    // 64 arguments are separated by 63 spaces. The values count up from 0, so a last one of n63
    // shows that the first 64 were kept and the tail was cut.
    EXPECT_EQ(std::count(LastHook().sArguments.begin(), LastHook().sArguments.end(), ' '), 63);
    EXPECT_EQ(LastHook().sArguments.substr(LastHook().sArguments.size() - 3), "n63");
}

// Peer records: every integer kind, an object reference and the arguments after it; an event
// without a hook goes on unchanged; records that lie about their sizes never reach a hook.
TEST_F(GameManagerHostRequestsTest, HooksReadEveryArgumentKindOfAPeerRecord) {
    ASSERT_TRUE(oManager.InstallCurrentUserEventHook("Hero", "onPeer", RecordHook, nullptr));
    const std::string head = std::string("\x11") + U32(1) + Text("Hero");
    // The count 0A is the handler plus nine arguments. Multi-byte integers have their low byte
    // first, and signed kinds keep their sign: FD is -3, C8 as the unsigned kind is 200, D4 FE is
    // 0xFED4 or -300, and 60 EA is 60000. The object reference reaches the hook as nil.
    const std::string all = head + '\x0A' + '\x09' + Text("onPeer") + '\x02' + '\xFD' + '\x03' + '\xC8' + '\x04' +
                            "\xD4\xFE" + '\x05' + "\x60\xEA" + '\x06' + U32(u32(-70000)) + '\x07' + U32(4000000000u) +
                            '\x0A' + U32(12) + '\x08' + F32(0.5f) + '\x01' + '\x01';
    const struct {
        const char* szWhat;
        // The faulty records keep a valid start, so each fails at one point: a string of 900 bytes
        // with two present, five arguments announced with two present, or a length of 240 beyond
        // the buffer. The hook is not called with the part that could be read.
        std::string sRecord;
        int iCalls;
        const char* szArguments;
    } cases[] = {
        {"every kind", Record(all), 1, "n-3 n200 n-300 n60000 n-70000 n4e+09 - n0.5 btrue"},
        {"another handler", Record(head + '\x01' + '\x09' + Text("onOther")), 0, ""},
        {"string count past the end", Record(head + '\x02' + '\x09' + Text("onPeer") + '\x09' + U32(900) + "ab"), 0, ""},
        {"unknown kind", Record(head + '\x02' + '\x09' + Text("onPeer") + '\x0B' + U32(1)), 0, ""},
        {"count past the arguments", Record(head + '\x05' + '\x09' + Text("onPeer") + '\x08' + F32(1)), 0, ""},
        {"length past the buffer", std::string("\xF0\x00", 2) + head, 0, ""},
        {"handler without NUL", Record(head + '\x01' + '\x09' + U32(3) + "onP"), 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szWhat);
        LastHook() = HookCall();
        CommandBuffer buffer;
        buffer.AddData(u32(c.sRecord.size()), c.sRecord.data());
        EXPECT_FALSE(oManager.SendAIMetaMessage(&buffer));
        // Looking for a hook must not consume or change the record, whatever it contains, because
        // delivery still has to read it from the start.
        EXPECT_EQ(buffer.GetReadOffset(), 0u);
        EXPECT_EQ(Bytes(buffer), c.sRecord);
        EXPECT_EQ(LastHook().iCalls, c.iCalls);
        EXPECT_EQ(LastHook().sArguments, c.szArguments);
    }
    // A missing buffer is answered with false, like a record that is not sent.
    EXPECT_FALSE(oManager.SendAIMetaMessage(nullptr));
}

}  // namespace
