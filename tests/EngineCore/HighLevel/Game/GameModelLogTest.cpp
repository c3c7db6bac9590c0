// Models written as authors write them, in real Lua 5.0 chunks (tests/data/lua50/game, system,
// audio, user, sea, mariner, scene3, lobby, hud1 to hud6): a game written into the work
// folder gives its default user the model, events for the user go to the game's message manager
// before a frame, and Game::RunOneFrame delivers them and runs the user's AI. What the scripts log
// (category 5, each line its severity mark and text) must be the folder's expected log, line by
// line; with the chunks stored without debug information too. The audio model runs with a scene of
// two sox-made musics and the sound device on OpenAL Soft's null output.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/AI/API/AINativeAPI.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GameFactory.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Game/MessageManager.h"
#include "EngineCore/KVEX/KVEXAIFunction.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/KernelNetworkInfos.h"
#include "EngineCore/LowLevel/Core/Digests/Crc32.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "EngineCore/LowLevel/Sound/SNDDevice.h"
#include "tests/EngineCore/HighLevel/AI/API/HUD/MainMenuTemplate.h"
#include "tests/EngineCore/HighLevel/AI/API/PixelMap/CanvasPixelMap.h"
#include "tests/EngineCore/HighLevel/Game/GameFileBytes.h"
#include "tests/EngineCore/HighLevel/Game/SurveyScene.h"
#include "tests/EngineCore/LowLevel/Sound/SoundTestFiles.h"
#include "tests/support/AIModelFileBytes.h"
#include "tests/support/KernelTestFixture.h"
#include "tests/support/SceneFileFixture.h"
#include "tests/support/TemporaryFolder.h"

namespace Velmora {
namespace EngineCore {
namespace {

using Velmora::Test::AimModel;
using Velmora::Test::AimVariable;
using Velmora::Test::TemporaryFolder;
namespace AimLayout = Velmora::Test::AimLayout;

const std::string kData = std::string(VELMORA_TEST_DATA_DIR) + "/lua50/";

// An onHit event: the foe's name, the damage and, when given, whether the hit is critical.
struct Hit {
    const char* szFoe;
    float fDamage;
    enum Critical { kNotGiven, kFalse, kTrue } eCritical;
};

// The events sent before each frame, one entry per frame.
typedef std::vector<std::vector<Hit>> Frames;

struct GameModelCase {
    const char* szFolder = "game/";
    const char* szName;
    AimModel oModel;
    std::vector<std::string> aCodes;
    Frames aFrames;
    const char* szExpected;
    // Scenes the game refers to, with their files and any other file of the game (path, bytes).
    std::vector<std::string> aScenes;
    std::vector<std::pair<std::string, std::string>> aFiles;
    // Whether the kernel's sound device starts (on the process's OpenAL output).
    bool bSound = false;
    // Runs before each frame's events, when given.
    std::function<void()> fBeforeFrame;
};

AimVariable Variable(const char* name, u32 type) {
    AimVariable v;
    v.sName = name;
    v.iType = type;
    return v;
}

GameModelCase Arena() {
    GameModelCase c;
    c.szName = "Arena";
    AimModel& m = c.oModel;
    m.aVariables = {Variable("htHp", AimLayout::kHashtable), Variable("bOver", AimLayout::kBoolean),
                    Variable("nHits", AimLayout::kNumber),   Variable("tFoes", AimLayout::kTable),
                    Variable("nScore", AimLayout::kNumber),  Variable("nTicks", AimLayout::kNumber),
                    Variable("sTitle", AimLayout::kString)};
    m.aFunctions = {"award", "damage", "loadWave"};
    m.aStates = {{"idle", 0}, {"fight", 0}};
    m.sInitialState = "idle";
    // onHit is the game's own event: initialisation and frames do not call it.
    m.aHandlers = {{"onHit", 2}, {"onInit", 0}, {"onEnterFrame", 0}};
    c.aCodes = {"Function_award", "Function_damage", "Function_loadWave",
                "Handler_onHit",  "Handler_onInit",  "Handler_onEnterFrame"};
    for (const char* state : {"idle", "fight"})
        for (const char* part : {"onEnter", "onLoop", "onLeave"})
            c.aCodes.push_back(std::string("State_") + state + "_" + part);
    // Frame 1 initialises (onInit, entering idle); the first hit on the orc in frame 4 switches to
    // fight; the troll falls in frame 7, whose loop asks for idle, entered in frame 8.
    c.aFrames = {{},
                 {},
                 {},
                 {{"orc", 5, Hit::kNotGiven}},
                 {{"rat", 2, Hit::kNotGiven}, {"orc", 8, Hit::kNotGiven}, {"bat", 2, Hit::kTrue}},
                 {{"troll", 20, Hit::kFalse}},
                 {{"troll", 11, Hit::kNotGiven}},
                 {}};
    c.szExpected = "game.expected";
    return c;
}

GameModelCase Legacy() {
    GameModelCase c;
    c.szName = "Legacy";
    c.oModel.aVariables = {Variable("nCalls", AimLayout::kNumber)};
    c.oModel.aHandlers = {{"onInit", 0}, {"onEnterFrame", 0}};
    c.aCodes = {"Handler_onInit", "Handler_onEnterFrame"};
    c.aFrames = {{}, {}, {}};
    c.szExpected = "legacy.expected";
    return c;
}

// The host function "tally": its argument count, the sum of its numbers, its texts joined and
// whether one of its booleans is true.
int Tally(int argc, const KVEX::AIVariable* args, KVEX::AIVariable* results) {
    static std::string texts;
    texts.clear();
    float sum = 0.0f;
    bool anyTrue = false;
    for (int i = 0; i < argc; ++i) {
        if (args[i].iTag == KVEX::AIVariable::kTagNumber) sum += args[i].fNumber;
        if (args[i].iTag == KVEX::AIVariable::kTagString && args[i].szString) texts += args[i].szString;
        if (args[i].iTag == KVEX::AIVariable::kTagBoolean) anyTrue = anyTrue || args[i].iBoolean;
    }
    results[0].SetNumberValue(static_cast<float>(argc));
    results[1].SetNumberValue(sum);
    results[2].SetStringValue(texts.c_str());
    results[3].SetBooleanValue(anyTrue);
    return 4;
}
const KVEX::AIFunction kTally = {"tally", &Tally};

GameModelCase Probe() {
    GameModelCase c;
    c.szFolder = "system/";
    c.szName = "Probe";
    c.oModel.aHandlers = {{"onInit", 0}};
    c.aCodes = {"Handler_onInit"};
    c.aFrames = {{}};
    c.szExpected = "system.expected";
    return c;
}

// The scene "Club", whose music list names "Low" and "High": a 440 Hz and an 880 Hz tone.
GameModelCase DJ() {
    GameModelCase c;
    c.szFolder = "audio/";
    c.szName = "DJ";
    c.oModel.aVariables = {Variable("nFrames", AimLayout::kNumber), Variable("tLevels", AimLayout::kTable)};
    c.oModel.aHandlers = {{"onInit", 0}, {"onEnterFrame", 0}};
    c.aCodes = {"Handler_onInit", "Handler_onEnterFrame"};
    c.aFrames = {{}, {}, {}, {}};
    c.szExpected = "audio.expected";
    c.aScenes = {"Club"};
    Velmora::Test::SceneFileFields scene;
    scene.oSound = Velmora::Test::RecordBytes().U8(1).U32(2).Str("Low").Str("High");
    c.aFiles.push_back({"Scenes/Club.scn", Velmora::Test::ToString(Velmora::Test::WriteSceneFile(scene))});
    for (const auto& tone : {std::make_pair("Low", 440u), std::make_pair("High", 880u)}) {
        const std::vector<unsigned char> ogg = Velmora::Test::MakeToneOgg(1, 22050, "2", tone.second);
        c.aFiles.push_back(
            {std::string("Resources/Musics/") + tone.first + ".mus", std::string(ogg.begin(), ogg.end())});
    }
    c.bSound = true;
    return c;
}

// The scene "Sea", made from a scene file's defaults, whose ocean and post effects the model tunes.
GameModelCase Weather() {
    GameModelCase c;
    c.szFolder = "sea/";
    c.szName = "Weather";
    c.oModel.aVariables = {Variable("nFrames", AimLayout::kNumber)};
    c.oModel.aHandlers = {{"onInit", 0}, {"onEnterFrame", 0}};
    c.aCodes = {"Handler_onInit", "Handler_onEnterFrame"};
    c.aFrames = {{}, {}, {}, {}};
    c.szExpected = "sea.expected";
    c.aScenes = {"Sea"};
    c.aFiles.push_back(
        {"Scenes/Sea.scn", Velmora::Test::ToString(Velmora::Test::WriteSceneFile(Velmora::Test::SceneFileFields()))});
    return c;
}

// The host function "scene": the scene package's native binding named by its first argument,
// reached through the kernel's native table as a plug-in reaches it, called with the other
// arguments; its results, or none for a name without a native binding.
int SceneNative(int argc, const KVEX::AIVariable* args, KVEX::AIVariable* results) {
    if (argc < 1 || args[0].iTag != KVEX::AIVariable::kTagString || !args[0].szString) return 0;
    const AINativeAPI* table = static_cast<const AINativeAPI*>(Kernel::GetInstance()->GetNativeAPI());
    const std::string key = std::string("scene.") + args[0].szString;
    const KVEX::AINativeFunction native =
        table ? table->GetSlot(FindAINativeAPISlot(AINativeAPIHash(key.c_str()))) : nullptr;
    return native ? native(argc - 1, args + 1, results) : 0;
}
const KVEX::AIFunction kSceneNative = {"scene", &SceneNative};

// The same scene "Sea", whose ocean and post effects the model drives through the natives.
GameModelCase Mariner() {
    GameModelCase c = Weather();
    c.szFolder = "mariner/";
    c.szName = "Mariner";
    c.oModel.aVariables = {};
    c.oModel.aHandlers = {{"onInit", 0}};
    c.aCodes = {"Handler_onInit"};
    c.aFrames = {{}};
    c.szExpected = "mariner.expected";
    return c;
}

// The scene "Survey" (SurveyScene.h), whose terrain, collider and sensors the model casts rays at
// and whose terrain, dynamics, frame time, threshold and reverb settings it tunes.
GameModelCase Surveyor() {
    GameModelCase c;
    c.szFolder = "scene3/";
    c.szName = "Surveyor";
    c.oModel.aVariables = {Variable("nFrames", AimLayout::kNumber)};
    c.oModel.aHandlers = {{"onInit", 0}, {"onEnterFrame", 0}};
    c.aCodes = {"Handler_onInit", "Handler_onEnterFrame"};
    c.aFrames = {{}, {}, {}};
    c.szExpected = "scene3.expected";
    c.aScenes = {Velmora::Test::SurveyScene::SceneName()};
    return c;
}

// Two users of one machine: the default user makes the second, and they talk through the user
// package.
GameModelCase Twin() {
    GameModelCase c;
    c.szFolder = "user/";
    c.szName = "Twin";
    c.oModel.aVariables = {Variable("nFrames", AimLayout::kNumber)};
    c.oModel.aHandlers = {{"onInit", 0}, {"onEnterFrame", 0}, {"onPing", 0}};
    c.aCodes = {"Handler_onInit", "Handler_onEnterFrame", "Handler_onPing"};
    c.aFrames = {{}, {}, {}, {}};
    c.szExpected = "user.expected";
    return c;
}

// The lobby of lobby/README.md: logged in, the servers "arena" and "dojo" known, none chosen.
void GiveLobbyRecord() {
    Kernel::NetworkInfos& record = *Kernel::GetInstance()->GetNetworkInfos();
    record.iNetworkStatus = Kernel::NetworkInfos::kNetworkStatusAuthenticated;
    for (const char* name : {"arena", "dojo"}) {
        Kernel::ServerInfos server;
        server.sName = name;
        record.oServers.Add(Crc32::Compute(name), server);
    }
}

void AddLobbySession(Kernel::ServerInfos& server, const char* name, u32 users) {
    Kernel::SessionInfos session;
    session.sName = name;
    session.iUserCount = users;
    server.oSessions.Add(Crc32::Compute(name), session);
}

// The network manager's part as lobby/README.md fixes it: the first waiting request answered.
void AnswerLobbyRequest() {
    Kernel::NetworkInfos& record = *Kernel::GetInstance()->GetNetworkInfos();
    const u32 pending = Kernel::NetworkInfos::kConnectionStatusPending;
    const u32 connected = Kernel::NetworkInfos::kConnectionStatusConnected;
    Kernel::ServerInfos* server = record.FindServer(record.iCurrentServerID);
    if (record.iSessionStatus == pending && record.iCurrentSessionID == 0) {
        record.iSessionStatus = Kernel::NetworkInfos::kConnectionStatusNone;
        record.iServerStatus = connected;
    } else if (record.iServerStatus == pending && server) {
        record.iServerStatus = connected;
        record.fCurrentPingDelay = 40.0f;
        record.fAveragePingDelay = 35.5f;
        if (server->oSessions.GetCount() == 0) {
            AddLobbySession(*server, "red", 3);
            AddLobbySession(*server, "blue", 1);
        }
    } else if (record.iSessionStatus == pending && record.iServerStatus == connected && server) {
        u32 index;
        record.iSessionStatus = connected;
        if (server->oSessions.SearchIndex(record.iCurrentSessionID, index))
            ++server->oSessions.GetValueAt(index).iUserCount;
    }
}

GameModelCase Lobby() {
    GameModelCase c;
    c.szFolder = "lobby/";
    c.szName = "Lobby";
    c.oModel.aVariables = {Variable("nStep", AimLayout::kNumber)};
    c.oModel.aHandlers = {{"onInit", 0}, {"onEnterFrame", 0}};
    c.aCodes = {"Handler_onInit", "Handler_onEnterFrame"};
    c.aFrames = {{}, {}, {}, {}};
    c.szExpected = "lobby.expected";
    c.fBeforeFrame = AnswerLobbyRequest;
    return c;
}

// A user's HUD built from that template, changed and destroyed through the hud package.
GameModelCase Menu() {
    GameModelCase c;
    c.szFolder = "hud1/";
    c.szName = "Menu";
    c.oModel.aVariables = {Variable("nFrames", AimLayout::kNumber)};
    c.oModel.aHandlers = {{"onInit", 0}, {"onEnterFrame", 0}};
    c.aCodes = {"Handler_onInit", "Handler_onEnterFrame"};
    c.aFrames = {{}, {}, {}};
    c.szExpected = "hud1.expected";
    c.aFiles = {{"Resources/HUD/MainMenu.hud", Velmora::Test::MainMenuTemplate()}};
    return c;
}

// A panel of components laid out, read back, given event actions and cleared.
GameModelCase Layout() {
    GameModelCase c;
    c.szFolder = "hud2/";
    c.szName = "Layout";
    c.oModel.aHandlers = {{"onInit", 0}};
    c.aCodes = {"Handler_onInit"};
    c.aFrames = {{}};
    c.szExpected = "hud2.expected";
    return c;
}

// A login form of text components, read back, its button's action destroyed.
GameModelCase Login() {
    GameModelCase c;
    c.szFolder = "hud3/";
    c.szName = "Login";
    c.oModel.aHandlers = {{"onInit", 0}};
    c.aCodes = {"Handler_onInit"};
    c.aFrames = {{}};
    c.szExpected = "hud3.expected";
    return c;
}

// Actions written, called, paused, resumed and finished, and a timer stopped by its own action.
GameModelCase Animator() {
    GameModelCase c;
    c.szFolder = "hud4/";
    c.szName = "Animator";
    c.oModel.aVariables = {Variable("nFrames", AimLayout::kNumber)};
    c.oModel.aHandlers = {{"onInit", 0}, {"onEnterFrame", 0}};
    c.aCodes = {"Handler_onInit", "Handler_onEnterFrame"};
    c.aFrames = {{}, {}, {}};
    c.szExpected = "hud4.expected";
    return c;
}

// A two-column list filled, selected both ways, scrolled and emptied.
GameModelCase Inventory() {
    GameModelCase c;
    c.szFolder = "hud5/";
    c.szName = "Inventory";
    c.oModel.aHandlers = {{"onInit", 0}};
    c.aCodes = {"Handler_onInit"};
    c.aFrames = {{}};
    c.szExpected = "hud5.expected";
    return c;
}

// A progress bar and a slider driven, clips and a pixel map set and dropped, the default click
// actions set, rows kept for older scripts called.
GameModelCase Player() {
    GameModelCase c;
    c.szFolder = "hud6/";
    c.szName = "Player";
    c.oModel.aHandlers = {{"onInit", 0}};
    c.aCodes = {"Handler_onInit"};
    c.aFrames = {{}};
    c.szExpected = "hud6.expected";
    return c;
}

GameModelCase Keeper() {
    GameModelCase c;
    c.szFolder = "keeper/";
    c.szName = "Keeper";
    c.oModel.aVariables = {Variable("nFrame", AimLayout::kNumber)};
    // guard's onLoop, rest's onLoop and onLeave flagged empty; guard's onLeave missing from the pack.
    c.oModel.aStates = {{"guard", 2}, {"rest", 6}};
    c.oModel.sInitialState = "guard";
    c.oModel.aHandlers = {{"onInit", 0}, {"onEnterFrame", 0}, {"onNum", 2}, {"onText", 2}};
    c.aCodes = {"Handler_onInit",       "Handler_onEnterFrame",   "Handler_onNum",
                "Handler_onText",       "State_guard_onEnter",    "State_rest_onEnter"};
    c.aFrames = {{}, {}, {}, {}, {}, {}};
    c.szExpected = "keeper.expected";
    return c;
}

// The scripts' reports as the log file writes them after the time stamp; the Load/Save warnings
// apart.
class ScriptLog {
public:
    ScriptLog() {
        Lines().clear();
        LoadSaveWarnings().clear();
        Log::SetMessageCallback(&Message);
        Log::SetWarningCallback(&Warning);
        Log::SetErrorCallback(&Error);
    }
    ~ScriptLog() {
        Log::SetMessageCallback(nullptr);
        Log::SetWarningCallback(nullptr);
        Log::SetErrorCallback(nullptr);
    }
    ScriptLog(const ScriptLog&) = delete;
    ScriptLog& operator=(const ScriptLog&) = delete;

    static std::vector<std::string>& Lines() {
        static std::vector<std::string> lines;
        return lines;
    }
    static std::vector<std::string>& LoadSaveWarnings() {
        static std::vector<std::string> warnings;
        return warnings;
    }

private:
    static void Add(int category, const char* mark, const char* text) {
        if (category == Log::kCategoryScripting) Lines().push_back(std::string(mark) + " " + text);
    }
    static void Message(int category, const char* text) { Add(category, "...", text); }
    static void Warning(int category, const char* text) {
        if (category == Log::kCategoryLoadSave) LoadSaveWarnings().push_back(text);
        Add(category, "!!!", text);
    }
    static void Error(int category, const char* text) { Add(category, "XXX", text); }
};

double ModelLogSteadyClock(void* now) {
    double& seconds = *static_cast<double*>(now);
    seconds += 1.0 / 60.0;
    return seconds;
}
void ModelLogNoSleep(u32, void*) {}

class GameModelLogTest : public KernelTestFixture {
protected:
    void SetUp() override {
        KernelTestFixture::SetUp();
        Kernel::GetInstance()->SetWorkPath(String(oFolder.GetPath().c_str()));
    }
    void TearDown() override {
        Kernel::GetInstance()->SetWorkPath(String(""));
        KernelTestFixture::TearDown();
    }

    // The game "Play" whose default user runs the model, with the model's file and its chunks
    // (a chunk found under stripped/ when listed in strippedCodes).
    void WriteGame(const GameModelCase& c, const std::vector<std::string>& strippedCodes) {
        Velmora::Test::GamContent game;
        game.iID = 60;
        game.aAIModels = {c.szName};
        for (const std::string& scene : c.aScenes) game.aScenes.push_back({scene, 0});
        for (const auto& file : c.aFiles) oFolder.WriteFile(file.first, file.second);
        oFolder.WriteFile("Games/Play.gam", Velmora::Test::AsText(Velmora::Test::GamFile(game, 18)));
        oFolder.WriteFile(std::string("Resources/AIModels/") + c.szName + ".aim",
                          Velmora::Test::AsString(Velmora::Test::AimFile(c.oModel, 10)));
        for (const std::string& code : c.aCodes) {
            const std::string script = std::string(c.szName) + "_" + code + ".lub";
            bool stripped = false;
            for (const std::string& s : strippedCodes) stripped = stripped || s == code;
            const std::string chunk =
                TemporaryFolder::ReadFile(kData + c.szFolder + (stripped ? "stripped/" : "") + script);
            ASSERT_FALSE(chunk.empty()) << script;
            oFolder.WriteFile("Resources/Scripts/" + script, chunk);
        }
    }

    // Runs the game's frames, each after sending its events to the default user, and returns
    // what the scripts logged.
    std::vector<std::string> Play(const GameModelCase& c) {
        Game* game = Kernel::GetInstance()->GetGameFactory()->GetGame(String("Play"));
        if (!game) {
            ADD_FAILURE() << "the game does not load";
            return {};
        }
        if (c.bSound) EXPECT_TRUE(Kernel::GetInstance()->GetSNDDevice()->Init());
        double now = 0.0;
        game->SetFrameClock(&ModelLogSteadyClock, &ModelLogNoSleep, &now);
        ScriptLog log;
        EXPECT_TRUE(game->Run());
        GamePlayer* user = game->GetPlayer(game->GetDefaultPlayerID());
        EXPECT_NE(user, nullptr);
        MessageManager* messages = game->GetMessageManager();
        for (const std::vector<Hit>& events : c.aFrames) {
            if (c.fBeforeFrame) c.fBeforeFrame();
            for (const Hit& hit : events) {
                messages->PushMessageArgument("onHit");
                messages->PushMessageArgument(hit.szFoe);
                messages->PushMessageArgument(hit.fDamage);
                if (hit.eCritical != Hit::kNotGiven) messages->PushMessageArgument(hit.eCritical == Hit::kTrue);
                EXPECT_TRUE(messages->SendAIMessage(user, c.szName, MessageManager::UserEvent));
            }
            game->RunOneFrame();
        }
        game->Stop();
        game->Release();
        return ScriptLog::Lines();
    }

    // Plays the case and compares the log with its expected file.
    void Check(const GameModelCase& c, const std::vector<std::string>& strippedCodes = {}) {
        WriteGame(c, strippedCodes);
        const std::vector<std::string> expected = TemporaryFolder::ReadLines(kData + c.szFolder + c.szExpected);
        ASSERT_FALSE(expected.empty());
        const std::vector<std::string> logged = Play(c);
        EXPECT_EQ(logged.size(), expected.size());
        // Line by line, so that a difference names its place.
        for (size_t i = 0; i < std::max(logged.size(), expected.size()); ++i)
            EXPECT_EQ(i < logged.size() ? logged[i] : "(none)", i < expected.size() ? expected[i] : "(none)")
                << "line " << i + 1;
    }

    TemporaryFolder oFolder;
};

TEST_F(GameModelLogTest, ArenaLogsItsExpectedLines) { Check(Arena()); }

// onInit's call of a function the table package lacks stops onInit alone, with the error warned about.
TEST_F(GameModelLogTest, LegacyLogsItsExpectedLines) { Check(Legacy()); }

// Handlers replaced and removed by the script (called with numbers and texts), a handle kept past
// its call, a table added to itself, an error's message, a state left whose onLeave is missing; and
// the model's loader warns once about that onLeave, and not about the scripts flagged empty.
TEST_F(GameModelLogTest, KeeperLogsItsExpectedLines) {
    Check(Keeper());
    std::vector<std::string> scripts;
    for (const std::vector<std::string>* warnings : {&Warnings(), &ScriptLog::LoadSaveWarnings()}) {
        for (const std::string& warning : *warnings) {
            if (warning.find("Keeper_") != std::string::npos) scripts.push_back(warning);
        }
    }
    EXPECT_EQ(scripts, std::vector<std::string>{"Could not load resource 'Keeper_State_guard_onLeave'"});
}

// Musics switched, the volume set, spectrum widths and the diffusion list read.
TEST_F(GameModelLogTest, DJLogsItsExpectedLines) { Check(DJ()); }

TEST_F(GameModelLogTest, ArenaWithChunksWithoutDebugInformationLogsTheSame) {
    Check(Arena(), {"Function_damage", "Handler_onHit"});
}

// The system package in a game: the machine's answers and a host function the kernel holds.
TEST_F(GameModelLogTest, ProbeLogsItsExpectedLines) {
    Kernel* kernel = Kernel::GetInstance();
    ASSERT_TRUE(kernel->RegisterClientFunction(String("tally"), &kTally));
    Check(Probe());
    kernel->UnregisterClientFunction(String("tally"));
}

// A second user made, given its own model, viewport half and environment, events both ways
// (queued, bouncing in one flush, and immediate, nested), then destroyed.
TEST_F(GameModelLogTest, TwinLogsItsExpectedLines) { Check(Twin()); }

// Ocean rows, then post-effect rows read back clamped; a flattened, destroyed and remade ocean.
TEST_F(GameModelLogTest, WeatherLogsItsExpectedLines) { Check(Weather()); }

// The ocean and post-effect natives, reached through a host function as a plug-in reaches them,
// read back through the script package and through themselves.
TEST_F(GameModelLogTest, MarinerLogsItsExpectedLines) {
    Kernel* kernel = Kernel::GetInstance();
    ASSERT_TRUE(kernel->RegisterClientFunction(String("scene"), &kSceneNative));
    Check(Mariner());
    kernel->UnregisterClientFunction(String("scene"));
}

// Rays at a box collider, two sphere sensors and a sloping terrain, with answers worked out from
// the scene's geometry in scene3/README.md: the crate's faces lie at x 7 and 9, y 11 and 13, z 7 and
// 9, so a ray down from y 20 meets its top at distance 7 and a ray along +x from x 0 its side at
// 7; the sensor of radius 2 centred at x 40 is entered at x 38, 8 units from a start at x 30; the
// ground is y = x / 4, so a ray down from y 20 at x 36.25 meets it at 9.0625, 10.9375 below, and
// the slanted ray from (24, 20) along (1, -1) meets it where 20 - u = (24 + u) / 4, u = 11.2, that
// is after 11.2 x sqrt 2. Then the settings read back as stored, clamped or defaulted.
TEST_F(GameModelLogTest, SurveyorLogsItsExpectedLines) {
    ASSERT_TRUE(Velmora::Test::SurveyScene::Write(oFolder.GetPath()));
    Check(Surveyor());
}

// A server and a session chosen by name, read back as the network manager answers, and left.
TEST_F(GameModelLogTest, LobbyLogsItsExpectedLines) {
    GiveLobbyRecord();
    Check(Lobby());
}

// A template instantiated, components added and found, the focus moved, modal mode entered and
// left, the instance destroyed.
TEST_F(GameModelLogTest, MenuLogsItsExpectedLines) { Check(Menu()); }

// Geometry, colours and shape read back in the scripts' units, event slots bound and cleared.
TEST_F(GameModelLogTest, LayoutLogsItsExpectedLines) { Check(Layout()); }

TEST_F(GameModelLogTest, LoginLogsItsExpectedLines) { Check(Login()); }
TEST_F(GameModelLogTest, InventoryLogsItsExpectedLines) { Check(Inventory()); }

TEST_F(GameModelLogTest, AnimatorLogsItsExpectedLines) { Check(Animator()); }

// The pixel map "Canvas" (16 x 16) lies in the game's folder, written by the engine's saver.
TEST_F(GameModelLogTest, PlayerLogsItsExpectedLines) {
    GFXPixelMap* canvas = Velmora::Test::LoadCanvasPixelMap(oFolder);
    ASSERT_NE(canvas, nullptr);
    canvas->Release();
    Check(Player());
    Kernel::GetInstance()->GetGFXDevice()->Shutdown();
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
