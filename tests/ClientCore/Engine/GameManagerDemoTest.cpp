// The game manager with the demo game loaded from its pack: the hand-over's key, key file name and
// saves folder, the users the multiplayer session adds, moves and renumbers, what the user package
// answers for such a distant user and where its events go, the pending document the frame applies,
// and what the manager's destruction leaves in the game.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "ClientCore/Engine/GameManager.h"
#include "ClientCore/Messaging/MessageBuilder.h"
#include "ClientCore/Network/NetworkManager.h"
#include "ClientCore/Network/QMBIN/QMBINConnectionManager.h"
#include "EngineCore/HighLevel/AI/AIVariable.h"
#include "EngineCore/HighLevel/AI/API/User/AIScriptAPIUser.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GameFactory.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Game/MessageManager.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "tests/data/DemoGame/DemoGameContent.h"
#include "tests/support/DemoPack.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/KernelTestFixture.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/TemporaryFolder.h"

namespace {

using namespace Velmora::EngineCore;
using Velmora::ClientCore::GameManager;
using Velmora::ClientCore::MessageBuilder;
using Velmora::ClientCore::NetworkManager;
using Velmora::ClientCore::QMBINConnectionManager;
using Velmora::Test::RecordBytes;
using Velmora::Test::TemporaryFolder;
namespace Demo = Velmora::Test::DemoGame;

// The pack's text as the client engine would hand it over.
const char kPackText[] = "packs/DemoGame.ypk";

// What python3 prints for an expression, with zlib imported.
std::string Python(const std::string& expression) {
    // The expression is placed between double quotes on the command line, so it may hold single
    // quotes but no double quote. Two values separated by a comma come back with one space between
    // them, because print gets them as two arguments.
    std::string output;
    // A failed run is only an EXPECT, since gtest's fatal assertions need a function that returns
    // void. The caller then notices the wrong size of the text.
    EXPECT_TRUE(Velmora::Test::RunToolText("python3 -c \"import zlib; print(" + expression + ")\"", output))
        << expression;
    return output;
}

// The environment's name, then "name=value" for each of its variables in name order (a number
// with n, a string with s).
std::string Environment(GamePlayer& user) {
    std::vector<std::string> variables;
    for (u32 i = 0; i < user.GetEnvironmentVariableCount(); ++i) {
        const String& name = user.GetEnvironmentVariableNameAt(i);
        const AIVariable& v = *user.GetEnvironmentVariable(name);
        std::string text = std::string(name.GetText()) + "=";
        // std::to_string writes six decimals, so 42.5 reads "n42.500000" and 0 reads "n0.000000".
        // A variable of another type than these three leaves just "name=".
        if (v.GetType() == AIVariable::kTypeNumber) text += "n" + std::to_string(v.GetNumberValue());
        if (v.GetType() == AIVariable::kTypeString) text += std::string("s") + v.GetStringValue();
        if (v.GetType() == AIVariable::kTypeBoolean) text += v.GetBooleanValue() ? "true" : "false";
        variables.push_back(text);
    }
    // Sorting makes the text independent of the order in the variable table, so a state that was
    // set by hand and one that was loaded from a document compare equal.
    std::sort(variables.begin(), variables.end());
    std::string out = std::string(user.GetEnvironment().sName.GetText()) + ":";
    for (const std::string& text : variables) out += " " + text;
    return out;
}

// The fixture makes a temporary folder the kernel's work path, mounts the demo pack and puts a
// second game file beside it. Tests take games through LoadGame, which leaves their release to
// TearDown, and compare a manager's condition as the one line State builds.
class GameManagerDemoTest : public KernelTestFixture {
protected:
    void SetUp() override {
        KernelTestFixture::SetUp();
        // The closing slash belongs to the prefix that State cuts off, so a folder that merely
        // starts with the same letters is not taken for one below the work path.
        sWorkPath = oFolder.GetPath() + "/";
        Kernel::GetInstance()->SetWorkPath(String(sWorkPath.c_str()));
        String name;
        ASSERT_TRUE(MountDemoPack(name, "GameManagerDemoTest")) << "the demo pack does not load";
        // "Zero": the demo's game file with its identifier cleared, beside the pack.
        std::string file = Demo::Text(Demo::GameFile());
        // 2026 is 0x07EA, stored here with its low byte first. The length 4 is given because the
        // literal holds NUL bytes, at which a plain C string would end.
        const std::string id("\xEA\x07\0\0", 4);
        ASSERT_NE(file.find(id), std::string::npos);
        // The first and the last find agree only when the four bytes occur once, so the
        // replacement below cannot hit other data that happens to look the same.
        ASSERT_EQ(file.find(id), file.rfind(id));
        file.replace(file.find(id), id.size(), std::string(4, '\0'));
        oFolder.WriteFile("Games/Zero.gam", file);
    }
    void TearDown() override {
        // gtest calls TearDown after a failed SetUp too, and then the list is simply empty. The
        // games go before the pack files and the work path they were loaded with.
        for (Game* game : aGames) game->Release();
        Kernel::GetInstance()->GetFileManager()->RemoveAllPakFile();
        Kernel::GetInstance()->SetWorkPath(String(""));
        KernelTestFixture::TearDown();
    }
    // Each successful call records one pointer and TearDown releases it once, so a test must not
    // release the game itself. A failed load gives null, which is not recorded and which the tests
    // check for.
    Game* LoadGame(const char* name) {
        Game* game = Kernel::GetInstance()->GetGameFactory()->GetGame(String(name));
        if (game) aGames.push_back(game);
        return game;
    }
    // The hand-over's results, the users ("id:scene:L" local, "D" distant) and the users with a
    // QMBIN connection entry; the work path reads WORK/.
    std::string State(const GameManager& manager, const Game& game) const {
        // The temporary folder differs from run to run, so its path is replaced: a work path
        // "/tmp/x/" and a folder "/tmp/x/Saves" give "WORK/Saves", while "/data/saves" stays as it
        // is.
        std::string folder = manager.GetSavesFolder().GetText();
        if (folder.rfind(sWorkPath, 0) == 0) folder = "WORK/" + folder.substr(sWorkPath.size());
        std::string state = std::string("key=") + manager.GetGameKeyText().GetText() +
                            " file=" + manager.GetKeyFileName().GetText() + " folder=" + folder +
                            (manager.IsSavesFolderCreated() ? " created" : "") + " users=";
        // The manager must have been given a network manager through Init before State is called,
        // as the pointer is used without a check.
        QMBINConnectionManager* connections = manager.GetNetworkManager()->GetQMBINConnectionManager();
        std::string assigned;
        // Only IDs of users still in the game are asked for, so an assignment left under an ID
        // without a user would not show in the text.
        for (u32 i = 0; i < game.GetPlayerCount(); ++i) {
            const GamePlayer* user = game.GetPlayerAt(i);
            const std::string id = std::to_string(user->GetID());
            state += (i ? "," : "") + id + ":" + std::to_string(user->GetSceneID()) + (user->IsLocal() ? ":L" : ":D");
            if (connections->HasAssignedBuffer(user->GetID())) assigned += (assigned.empty() ? "" : ",") + id;
        }
        return state + " assigned=" + assigned;
    }

    // The folder holds the Zero game file and serves as the work path, so it has to live as long
    // as the test does.
    TemporaryFolder oFolder;
    std::string sWorkPath;
    std::vector<Game*> aGames;
};

// Each row hands a game to a new manager, with one step before and one after, and compares the
// resulting state. The two games are shared by the rows, so whatever a step changes in them must
// be gone before the next row.
TEST_F(GameManagerDemoTest, HandOverAndSessionUsers) {
    Game* demo = LoadGame("Demo");
    Game* zero = LoadGame("Zero");
    ASSERT_NE(demo, nullptr);
    ASSERT_NE(zero, nullptr);
    ASSERT_EQ(demo->GetID(), 2026u);
    ASSERT_EQ(zero->GetID(), 0u);
    // The key file name of the pack text (the CRC-32 of its halves, then 1), and the key of
    // "Zero", in one run.
    const std::string computed =
        Python("(lambda t: '%08x%08x1' % (zlib.crc32(t[:len(t)//2]), zlib.crc32(t[len(t)//2:])))(b'" +
               std::string(kPackText) + "'), '%08x' % (zlib.crc32(b'Zero') ^ 0x203C)");
    // The 17 characters are two CRCs of eight hex digits and the closing 1; then come the space
    // from print and the eight digits of the key of "Zero". The pack text has 18 characters, so
    // its halves are "packs/Dem" and "oGame.ypk".
    ASSERT_EQ(computed.size(), 17u + 1u + 8u) << computed;
    const std::string file = computed.substr(0, 17);
    // Position 18 skips the 17 characters of the file name and the space.
    const std::string zeroKey = computed.substr(18);
    // The key is the identifier as eight hex digits: 2026 is 0x7ea, which gives 000007ea. Without
    // a saves path of its own, the manager uses Saves below the work path.
    const std::string demoState = "key=000007ea file=" + file + " folder=WORK/Saves";

    typedef std::function<void(GameManager&, Game&, QMBINConnectionManager&)> Step;
    const Step nothing = [](GameManager&, Game&, QMBINConnectionManager&) {};
    const struct {
        const char* sWhat;
        Game* pGame;
        Step fBefore;  // before the hand-over
        Step fAfter;
        std::string sState;
    } cases[] = {
        {"an identifier is its own key", demo, nothing, nothing, demoState + " users=0:0:L assigned="},
        {"identifier 0: the name's CRC-32 mixed", zero, nothing, nothing,
         "key=" + zeroKey + " file=" + file + " folder=WORK/Saves users=0:0:L assigned="},
        {"a saves path set before the hand-over is used",
         demo,
         [](GameManager& m, Game&, QMBINConnectionManager&) { m.SetUserSavesPath("file:///data/saves/"); },
         nothing,
         "key=000007ea file=" + file + " folder=/data/saves users=0:0:L assigned="},
        {"one set after waits for the next hand-over", demo, nothing,
         [](GameManager& m, Game&, QMBINConnectionManager&) { m.SetUserSavesPath("/data/saves/"); },
         demoState + " users=0:0:L assigned="},
        {"which uses it", demo, nothing,
         [](GameManager& m, Game& g, QMBINConnectionManager&) {
             // The second hand-over passes the same game again and picks up the path set just
             // before it. The trailing slash is dropped from the folder.
             m.SetUserSavesPath("/data/saves/");
             m.InitGame(&g, kPackText);
         },
         "key=000007ea file=" + file + " folder=/data/saves users=0:0:L assigned="},
        {"a hand-over counts the folder as not created", demo, nothing,
         [](GameManager& m, Game& g, QMBINConnectionManager&) {
             // The flag is set by hand and the second InitGame clears it, which shows as the
             // missing " created" in the expected state.
             m.SetSavesFolderCreated(true);
             m.InitGame(&g, kPackText);
         },
         demoState + " users=0:0:L assigned="},
        {"a local user keeps its scene", demo, nothing,
         [](GameManager& m, Game& g, QMBINConnectionManager&) {
             // The request for scene 9 is ignored because user 0 is local. The next row expects
             // scene 0 again from the same game, so the 6 must not outlive the hand-overs in
             // between.
             g.GetPlayer(0)->SetSceneID(6);
             m.AddGamePlayer(0, 9);
         },
         demoState + " users=0:6:L assigned="},
        {"a distant user is made, then only moved", demo, nothing,
         [](GameManager& m, Game&, QMBINConnectionManager&) {
             // The first call creates user 5 as distant in scene 3. The second finds it and
             // changes only its scene, so the list shows one entry, 5:4:D.
             m.AddGamePlayer(5, 3);
             m.AddGamePlayer(5, 4);
         },
         demoState + " users=0:0:L,5:4:D assigned="},
        {"the same ID twice only drops the assignment", demo, nothing,
         [](GameManager& m, Game&, QMBINConnectionManager& c) {
             // Both users get an assignment, and ChangePlayerID(0, 0) takes away that of user 0
             // alone. User 5 keeps its own, and the created flag stays because no ID really
             // changed.
             m.AddGamePlayer(5, 3);
             c.AssignBufferRequest(nullptr, 0);
             c.AssignBufferRequest(nullptr, 5);
             m.SetSavesFolderCreated(true);
             m.ChangePlayerID(0, 0);
         },
         demoState + " created users=0:0:L,5:3:D assigned=5"},
        {"two IDs renumber and count the folder as not created", demo, nothing,
         [](GameManager& m, Game&, QMBINConnectionManager& c) {
             // User 0 becomes 3 and keeps its scene and its local mark. The empty assigned list
             // shows that the assignment made for ID 0 did not move along to ID 3.
             c.AssignBufferRequest(nullptr, 0);
             m.SetSavesFolderCreated(true);
             m.ChangePlayerID(0, 3);
         },
         demoState + " users=3:0:L assigned="},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sWhat);
        GameManager manager;
        NetworkManager network;
        // The two managers are given each other's address before any step runs: the steps need the
        // connection manager, and State reaches it through the game manager.
        network.Init(nullptr, &manager);
        manager.Init(&network);
        QMBINConnectionManager& connections = *network.GetQMBINConnectionManager();
        c.fBefore(manager, *c.pGame, connections);
        manager.InitGame(c.pGame, kPackText);
        c.fAfter(manager, *c.pGame, connections);
        EXPECT_EQ(State(manager, *c.pGame), c.sState);
        // Taking the game away here happens while the network manager still exists, as locals are
        // destroyed in reverse order and the network goes first. It also ends this row's hold on
        // the shared game.
        manager.InitGame(nullptr, "");
    }
}

// The host's side of the flush: it keeps every record it is offered and consumes it.
bool RecordFlushed(CommandBuffer* queue, void* records) {
    const u8* at = queue->GetData() + queue->GetReadOffset();
    // The two leading bytes are the body's length, low byte first, and do not count themselves. A
    // length field of 2A 00 therefore means 42 bytes of body and 44 bytes to copy and skip.
    const u32 size = 2u + (at[0] | (at[1] << 8));
    static_cast<std::vector<std::vector<u8>>*>(records)->emplace_back(at, at + size);
    // Moving the read offset past the record is what consumes it. Without this step the queue
    // would still show unread data after the flush.
    queue->SetReadOffset(queue->GetReadOffset() + size);
    return true;
}

// A distant user is examined through the script API first, then an event sent for it is caught by
// a flush callback and compared byte by byte with a record built by hand.
TEST_F(GameManagerDemoTest, ADistantUserAnswersItsIdentityAndItsEventsGoToTheHost) {
    Game* demo = LoadGame("Demo");
    ASSERT_NE(demo, nullptr);
    u32 stage = 0;
    // The scene's ID is looked up by name so that the test does not depend on how the demo numbers
    // its scenes. Entries without a scene object are skipped, and a stage of 0 means the name was
    // not found.
    for (u32 i = 0; i < demo->GetReferencedSceneCount(); ++i) {
        const Scene* scene = demo->GetReferencedSceneAt(i).pScene;
        if (scene && std::string(scene->GetName().GetText()) == "Stage") stage = demo->GetReferencedSceneIDAt(i);
    }
    ASSERT_NE(stage, 0u);
    GameManager manager;
    manager.InitGame(demo, kPackText);
    manager.AddGamePlayer(5, stage);
    GamePlayer* distant = demo->GetPlayer(5);
    ASSERT_NE(distant, nullptr);
    // The demo is made the kernel's current game for the script calls and the event below, and is
    // taken off again once the flush is done.
    Kernel::GetInstance()->SetCurrentGame(demo);

    EXPECT_FALSE(AIScriptAPIUser::IsLocal(distant));
    EXPECT_TRUE(AIScriptAPIUser::IsLocal(demo->GetPlayer(0)));
    EXPECT_EQ(AIScriptAPIUser::GetID(distant), 5u);
    EXPECT_STREQ(AIScriptAPIUser::GetSceneName(distant).GetText(), "Stage");
    // Only a local user moves: the distant one answers with the scene it stands in, none here.
    const AIScriptAPIHandleResult scene = AIScriptAPIUser::SetScene(distant, StringView("Arena", 5));
    // Both the returned handle and the scene ID are compared, so a request that answered correctly
    // but still moved the user to "Arena" would fail.
    EXPECT_EQ(scene.pObject, static_cast<void*>(distant->GetScene()));
    EXPECT_EQ(distant->GetSceneID(), stage);
    EXPECT_STREQ(AIScriptAPIUser::GetSceneName(distant).GetText(), "Stage");

    std::vector<std::vector<u8>> records;
    demo->GetMessageManager()->SetAIMessageFlushCallback(&RecordFlushed, &records);
    {
        // The inner block ends the event and its values before the flush, so the record that
        // reaches the callback has to stand on its own in the queue.
        AIScriptValue number, text, flag;
        number.eKind = AIScriptValue::kNumber;
        number.fNumber = 2.5f;
        text.eKind = AIScriptValue::kString;
        text.oText = StringView("hi", 2);
        flag.eKind = AIScriptValue::kBoolean;
        flag.bBoolean = true;
        AIScriptAPIUserEvent event(distant, StringView("onPing", 6), AIScriptAPIUserEvent::kQueued);
        event.Add(number);
        event.Add(text);
        event.Add(flag);
        event.Send(StringView("Players/Twin", 12), 0.0f);
    }
    EXPECT_TRUE(demo->GetMessageManager()->FlushAIMessages());
    // The callback is removed because it points at the local vector of this test, while the game
    // lives on until TearDown.
    demo->GetMessageManager()->SetAIMessageFlushCallback(nullptr, nullptr);
    Kernel::GetInstance()->SetCurrentGame(nullptr);

    // A user event for user 5, the model without its folder, the handler name then the values.
    RecordBytes body;
    // The 5 after the user ID is the length of "Twin" with its NUL. The 4 counts the handler name
    // and the three values, since the name travels as the first argument.
    body.U8(MessageManager::UserEvent).U32(5).U32(5).Bytes({'T', 'w', 'i', 'n', 0}).U8(4);
    body.U8(9).U32(7).Bytes({'o', 'n', 'P', 'i', 'n', 'g', 0}).U8(8).F32(2.5f);
    body.U8(9).U32(3).Bytes({'h', 'i', 0}).U8(1).U8(1);
    RecordBytes expected;
    // The body has 15 bytes up to the argument count, 17 for the handler and the number and 10 for
    // the text and the boolean, so the length field holds 42.
    expected.U16(static_cast<u32>(body.Size())).Bytes(body.Get());
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0], expected.Get());
    // The expected bytes use the enumerator, so this line pins its value as well: were UserEvent
    // renumbered, the comparison above would still pass and this one would fail.
    EXPECT_EQ(records[0][2], 17);
    EXPECT_EQ(MessageRecord::LoadU32(&records[0][3]), 5u);
    EXPECT_EQ(demo->GetMessageManager()->GetMainQueue().GetUnreadSize(), 0u);
    manager.InitGame(nullptr, "");
}

// One environment document is written from a changed user, then wrapped in several ways and set as
// the pending document. Each time the user is put back to its initial state first, so that
// anything found afterwards came from the frame.
TEST_F(GameManagerDemoTest, TheFrameLoadsThePendingDocumentsEnvironmentAndEmptiesIt) {
    Game* demo = LoadGame("Demo");
    ASSERT_NE(demo, nullptr);
    GameManager manager;
    manager.InitGame(demo, kPackText);
    GamePlayer* user = demo->GetPlayer(0);
    ASSERT_NE(user, nullptr);
    const std::string initial = Environment(*user);
    ASSERT_EQ(initial, "Default: nBestScore=n0.000000");

    // The document the environment writer makes of another state of user 0.
    AIVariable score, title, flag;
    score.SetNumberValue(42.5f);
    // The title holds an angle bracket, an ampersand and quotes, which XML must escape, so the
    // round trip fails if either side treats them differently.
    title.SetStringValue("<Hero & \"co\">");
    flag.SetBooleanValue(true);
    user->SetEnvironmentVariable("nBestScore", score);
    user->SetEnvironmentVariable("sTitle", title);
    user->SetEnvironmentVariable("bDone", flag);
    Buffer written;
    ASSERT_TRUE(MessageBuilder::BuildGamePlayerEnvironmentSave_XML(user, "Profile", &written));
    const std::string ve(reinterpret_cast<const char*>(written.GetData()), written.GetSize());
    const std::string saved = "Profile: bDone=true nBestScore=n42.500000 sTitle=s<Hero & \"co\">";
    // Writing under the name "Profile" leaves the user's own environment called "Default". Cutting
    // the seven letters of "Profile" from the expected text leaves the part both states share.
    ASSERT_EQ(Environment(*user), "Default" + saved.substr(7));
    auto renamed = [&ve](const char* id) {
        // Works on a copy, so the original stays usable for later rows. The text must contain
        // i="0", five characters; otherwise find gives npos and replace throws.
        std::string text = ve;
        text.replace(text.find("i=\"0\""), 5, std::string("i=\"") + id + "\"");
        return text;
    };

    const struct {
        const char* sWhat;
        std::string sDocument;
        std::string sEnvironment;
    } cases[] = {
        {"its environment", "<Env>" + ve + "</Env>", saved},
        {"the first VE, after other elements", "<Env><U/>" + ve + renamed("5") + "</Env>", saved},
        {"no VE", "<Env><U><L idu=\"0\"/></U></Env>", initial},
        {"a VE of an unknown user", "<Env>" + renamed("77") + "</Env>", initial},
        {"a VE whose user is no number", "<Env>" + renamed("abc") + "</Env>", initial},
        {"a VE whose user is beyond 32 bits", "<Env>" + renamed("4294967296") + "</Env>", initial},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sWhat);
        // The previous row may have loaded the profile, so the name and the variables are rebuilt
        // to match the initial text, nBestScore=0 included.
        user->RemoveAllEnvironmentVariables();
        user->SetEnvironmentName("Default");
        user->SetEnvironmentVariable("nBestScore", AIVariable());
        user->GetEnvironmentVariable("nBestScore")->SetNumberValue(0.0f);
        ASSERT_TRUE(manager.GetPendingDocument().CreateFromString(c.sDocument.c_str())) << c.sDocument;
        manager.RunOneFrame();
        // The document is emptied even when nothing in it could be applied, so a useless one is
        // not tried again on the next frame.
        EXPECT_TRUE(manager.GetPendingDocument().IsEmpty());
        // 4294967296 is 2 to the power of 32 and would become 0 if cut to 32 bits, and "abc" could
        // likewise pass for 0. Expecting the initial state proves that neither reaches user 0.
        EXPECT_EQ(Environment(*user), c.sEnvironment);
        EXPECT_EQ(demo->GetPlayerCount(), 1u);
    }
    manager.InitGame(nullptr, "");
}

// These four functions match the callback signatures and ignore their arguments; the test looks at
// who is registered, not at what they do.
bool EnvironmentServed(GamePlayer*, const String&, void*) { return true; }
bool VariableServed(GamePlayer*, const String&, const String&, void*) { return true; }
bool FileServed(GamePlayer*, const String&, const Buffer&, void*) { return true; }
bool MessagesFlushed(CommandBuffer*, void*) { return true; }

TEST_F(GameManagerDemoTest, DestructionTakesItsCallbacksAndTheDistantUsersFromTheGame) {
    Game* demo = LoadGame("Demo");
    ASSERT_NE(demo, nullptr);
    // Only the address matters: it is an owner different from the manager.
    int host = 0;
    {
        GameManager manager;
        manager.InitGame(demo, kPackText);
        // This callback is installed by the hand-over itself, with the manager as its user data,
        // unlike those the test sets below.
        EXPECT_EQ(demo->GetPlayerSceneChangedCallback().pUserData, &manager);
        // What the environment and user file servers and the message flush install with the
        // manager as owner; the delete callback is the host's own.
        demo->SetPlayerEnvironmentSaveCallback(&EnvironmentServed, &manager);
        demo->SetPlayerEnvironmentLoadCallback(&EnvironmentServed, &manager);
        demo->SetPlayerEnvironmentDeleteCallback(&EnvironmentServed, &host);
        demo->SetPlayerEnvironmentVariableSaveCallback(&VariableServed, &manager);
        demo->SetPlayerEnvironmentVariableLoadCallback(&VariableServed, &manager);
        demo->SetPlayerFileSaveCallback(&FileServed, &manager);
        demo->GetMessageManager()->SetAIMessageFlushCallback(&MessagesFlushed, &manager);
        manager.AddGamePlayer(5, 2);
        manager.AddGamePlayer(6, 2);
        // The count is the local user 0 from the hand-over plus the two distant users just added.
        ASSERT_EQ(demo->GetPlayerCount(), 3u);
    }
    EXPECT_FALSE(demo->GetPlayerSceneChangedCallback());
    EXPECT_FALSE(demo->GetPlayerEnvironmentSaveCallback());
    EXPECT_FALSE(demo->GetPlayerEnvironmentLoadCallback());
    EXPECT_FALSE(demo->GetPlayerEnvironmentVariableSaveCallback());
    EXPECT_FALSE(demo->GetPlayerEnvironmentVariableLoadCallback());
    EXPECT_FALSE(demo->GetPlayerFileSaveCallback());
    EXPECT_FALSE(demo->GetMessageManager()->GetAIMessageFlushCallback());
    // Cleaning up goes by owner: a callback whose user data is not the manager has to survive its
    // destruction.
    EXPECT_EQ(demo->GetPlayerEnvironmentDeleteCallback().pUserData, &host);
    ASSERT_EQ(demo->GetPlayerCount(), 1u);
    EXPECT_TRUE(demo->GetPlayerAt(0)->IsLocal());
}

}  // namespace
