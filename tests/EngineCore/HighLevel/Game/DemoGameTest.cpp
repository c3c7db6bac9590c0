// The demo game: its folder holds what its writers make and the real compiled chunks, and its
// pack, made with the pack tool, loads through the game factory with nothing on disk and runs
// headless frames, in which the model "Director" logs what tests/data/lua50/app/app.expected says
// and "Stagehand", on "Stage", what tests/data/lua50/scene/scene.expected says.
#include <gtest/gtest.h>

#include <lua.hpp>
#include <string>

#include "EngineCore/HighLevel/AI/AIController.h"
#include "EngineCore/HighLevel/AI/AIInstance.h"
#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GameFactory.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/HUD/HUDTree.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/HighLevel/Video/VIDDevice.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/Digests/Crc32.h"
#include "EngineCore/LowLevel/Core/Files/FileManager.h"
#include "EngineCore/LowLevel/Core/Files/PakFile.h"
#include "tests/EngineCore/HighLevel/AI/AIModelTestSupport.h"
#include "tests/EngineCore/HighLevel/Game/DemoSceneRunFixture.h"
#include "tests/data/DemoGame/DemoGameContent.h"
#include "tests/support/DemoPack.h"
#include "tests/support/FakeVideoSource.h"
#include "tests/support/KernelTestFixture.h"
#include "tests/support/LogRecorder.h"
#include "tests/support/TemporaryFolder.h"

namespace Velmora {
namespace EngineCore {
namespace {

namespace Demo = Velmora::Test::DemoGame;
using Velmora::Test::TemporaryFolder;

const std::string kGameFolder = std::string(VELMORA_TEST_DATA_DIR) + "/DemoGame/Game/";
const std::string kDirectorFolder = std::string(VELMORA_TEST_DATA_DIR) + "/lua50/app/";
const std::string kStagehandFolder = std::string(VELMORA_TEST_DATA_DIR) + "/lua50/scene/";
const char* const kStagehandChunk = "Stagehand_Handler_onEnterFrame.lub";

TEST(DemoGameFolder, HoldsWhatItsWritersMakeAndTheRealChunks) {
    EXPECT_EQ(TemporaryFolder::ReadFile(kGameFolder + "Games/Demo.gam"), Demo::Text(Demo::GameFile()));
    EXPECT_EQ(TemporaryFolder::ReadFile(kGameFolder + "Resources/AIModels/Hero.aim"), Demo::Text(Demo::HeroFile()));
    EXPECT_EQ(TemporaryFolder::ReadFile(kGameFolder + "Scenes/Arena.scn"), Demo::Text(Demo::SceneFile()));
    for (const std::string& code : Demo::HeroCodes()) {
        const std::string chunk = Velmora::Test::HeroChunk(code);
        EXPECT_FALSE(chunk.empty()) << code;
        EXPECT_EQ(TemporaryFolder::ReadFile(kGameFolder + "Resources/Scripts/Hero_" + code + ".lub"), chunk) << code;
    }
    EXPECT_EQ(TemporaryFolder::ReadFile(kGameFolder + "Resources/AIModels/Director.aim"),
              Demo::Text(Demo::DirectorFile()));
    for (const std::string& code : Demo::DirectorCodes()) {
        const std::string chunk = TemporaryFolder::ReadFile(kDirectorFolder + "Director_" + code + ".lub");
        EXPECT_FALSE(chunk.empty()) << code;
        EXPECT_EQ(TemporaryFolder::ReadFile(kGameFolder + "Resources/Scripts/Director_" + code + ".lub"), chunk)
            << code;
    }
    EXPECT_EQ(TemporaryFolder::ReadFile(kGameFolder + "Resources/AIModels/Stagehand.aim"),
              Demo::Text(Demo::StagehandFile()));
    const std::string stagehand = TemporaryFolder::ReadFile(kStagehandFolder + kStagehandChunk);
    EXPECT_FALSE(stagehand.empty());
    EXPECT_EQ(TemporaryFolder::ReadFile(kGameFolder + "Resources/Scripts/" + kStagehandChunk), stagehand);
}

// An empty work folder: everything comes from the pack.
class DemoGameTest : public DemoSceneRunFixture {};

TEST_F(DemoGameTest, LoadsThroughTheGameFactoryFromThePack) {
    // The pack names its game by its game file.
    EXPECT_STREQ(sGameName.GetText(), "Demo");
    Game* game = Kernel::GetInstance()->GetGameFactory()->GetGame(sGameName);
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->GetID(), 2026u);
    EXPECT_STREQ(game->GetGameFileString().GetText(), "Velmora demo");
    EXPECT_EQ(game->GetOption(Game::kOptionDynamicShadowsBufferSize), 1024u);

    ASSERT_EQ(game->GetDefaultPlayerAIModelCount(), 3u);
    const AIModel* hero = game->GetDefaultPlayerAIModelAt(0);
    EXPECT_STREQ(game->GetDefaultPlayerAIModelAt(1)->GetName().GetText(), "Director");
    EXPECT_STREQ(game->GetDefaultPlayerAIModelAt(2)->GetName().GetText(), "Menu");
    EXPECT_STREQ(hero->GetName().GetText(), "Hero");
    EXPECT_STREQ(hero->GetInitialState().GetText(), "idle");
    EXPECT_EQ(Velmora::Test::KeysOf(hero->GetFunctions()), (std::vector<std::string>{"add", "broken", "describe"}));
    // Every piece of code is the chunk the pack holds.
    EXPECT_EQ(Velmora::Test::ChunkOf(Velmora::Test::Handler(*hero, "onEnterFrame").GetScript()),
              Velmora::Test::HeroChunk("Handler_onEnterFrame"));
    EXPECT_EQ(Velmora::Test::ChunkOf(hero->GetStates().GetValueAt(0).GetOnLoopScript()),
              Velmora::Test::HeroChunk("State_idle_onLoop"));
    Array<Script*, 0> scripts;
    ASSERT_TRUE(hero->SearchReferencedScripts(scripts));
    EXPECT_EQ(scripts.GetCount(), 9u);

    ASSERT_EQ(game->GetReferencedSceneCount(), 6u);
    for (const char* scene : {"Arena", "Stage", "Props", "Walk", "Boxes", "Hills"})
        EXPECT_NE(game->GetReferencedScene(Crc32::Compute(scene)), nullptr) << scene;
    EXPECT_TRUE(game->LoadAllReferencedScenes());
    // Without a graphics device the scenes' textures say so and load later, and without a sound device
    // the bell's two sounds in "Props" cannot load; nothing else warns.
    for (const std::string& warning : Warnings())
        EXPECT_TRUE(warning == "Graphic device not initialized" || warning == "Could not load resource 'Ding'" ||
                    warning == "Could not load resource 'Dong'")
            << warning;
    Warnings().clear();
    const AIVariable* best = game->GetPlayerInitialEnvironmentVariable("nBestScore");
    ASSERT_NE(best, nullptr);
    EXPECT_EQ(best->GetNumberValue(), 0.0f);

    // The default user starts with the models and the initial environment.
    GamePlayer* user = game->CreatePlayer(game->GetDefaultPlayerID(), 0, 0);
    ASSERT_NE(user, nullptr);
    ASSERT_NE(user->GetAIController(), nullptr);
    ASSERT_EQ(user->GetAIController()->GetAIInstanceCount(), 3u);
    EXPECT_EQ(user->GetAIController()->GetAIInstanceAt(0)->GetModel(), hero);
    const GamePlayer::Environment::VariableTable& environment = user->GetEnvironment().hVariables;
    ASSERT_EQ(environment.GetCount(), 1u);
    EXPECT_STREQ(environment.GetKeyAt(0).GetText(), "nBestScore");
    EXPECT_TRUE(Warnings().empty()) << Warnings().front();
    game->Release();
}

// The scripting category's reports of "Director" and of the application package's own texts, each
// as its severity mark and its text.
std::vector<std::string>& DirectorLines() {
    static std::vector<std::string> lines;
    return lines;
}
void KeepDirectorLine(const char* severity, int category, const char* text) {
    const std::string line = text;
    if (category == Log::kCategoryScripting &&
        (line.rfind("Director", 0) == 0 || line.rfind("Changing current user scene to : ", 0) == 0 ||
         line.rfind("Preloading current user scene : ", 0) == 0))
        DirectorLines().push_back(std::string(severity) + " " + line);
}

TEST_F(DemoGameTest, RunsAHundredHeadlessFrames) {
    Game* game = Kernel::GetInstance()->GetGameFactory()->GetGame(sGameName);
    ASSERT_NE(game, nullptr);
    double now = 0.0;
    game->SetFrameClock(&SixtiethClock, &NoFrameSleep, &now);
    ASSERT_TRUE(game->Run());
    ASSERT_EQ(game->GetLocalPlayerCount(), 1u);
    for (int frame = 0; frame < 100; ++frame) game->RunOneFrame();
    EXPECT_EQ(game->GetFrameCount(), 100u);

    // The default user runs "Hero", in its initial state, "Director", which moved it to "Stage",
    // and "Menu".
    GamePlayer* user = game->GetLocalPlayerAt(0);
    ASSERT_EQ(user->GetAIController()->GetAIInstanceCount(), 3u);
    ASSERT_NE(user->GetScene(), nullptr);
    EXPECT_STREQ(user->GetScene()->GetName().GetText(), "Stage");
    const AIInstance* hero = user->GetAIController()->GetAIInstanceAt(0);
    EXPECT_TRUE(hero->IsEnabled());
    EXPECT_STREQ(hero->GetModel()->GetStates().GetKeyAt(static_cast<u32>(hero->GetCurrentState())).GetText(), "idle");
    // What the chunks did: the first frame initialised the instance (onInit, then entering idle),
    // each of the 99 frames after it ran onEnterFrame. The game's table package is the engine's,
    // which has no insert, so the chunks' table.insert calls stop their handlers there and add
    // nothing to the log.
    AIStack* stack = game->GetAIStack();
    ASSERT_TRUE(
        stack->RunCommand("demoFrames = Hero.nFrames demoLog = Hero.tLog[1] demoLogSize = Hero.tLog[2] == nil"));
    lua_State* state = stack->GetLuaState();
    lua_getglobal(state, "demoFrames");
    EXPECT_EQ(lua_tonumber(state, -1), 99.0);
    lua_getglobal(state, "demoLog");
    EXPECT_STREQ(lua_tostring(state, -1), "init");
    lua_getglobal(state, "demoLogSize");
    EXPECT_TRUE(lua_toboolean(state, -1));
    lua_pop(state, 3);
    // The functions run too; a failing one fails alone.
    ASSERT_TRUE(stack->RunCommand("demoSum = Hero.add ( 2, 3 ) demoBroken = pcall ( Hero.broken )"));
    lua_getglobal(state, "demoSum");
    EXPECT_EQ(lua_tonumber(state, -1), 5.0);
    lua_getglobal(state, "demoBroken");
    EXPECT_FALSE(lua_toboolean(state, -1));
    lua_pop(state, 2);

    game->Stop();
    EXPECT_EQ(game->GetPlayerCount(), 0u);
    game->Release();
}

// "Director" reads and changes the game through the application package; the scripting
// category's reports of it, and the package's own, are app.expected's lines in order.
TEST_F(DemoGameTest, TheDirectorLogsItsExpectedLines) {
    DirectorLines().clear();
    Log::SetMessageCallback([](int category, const char* text) { KeepDirectorLine("...", category, text); });
    Log::SetWarningCallback([](int category, const char* text) { KeepDirectorLine("!!!", category, text); });
    Log::SetErrorCallback([](int category, const char* text) { KeepDirectorLine("XXX", category, text); });

    Game* game = Kernel::GetInstance()->GetGameFactory()->GetGame(sGameName);
    ASSERT_NE(game, nullptr);
    double now = 0.0;
    game->SetFrameClock(&SixtiethClock, &NoFrameSleep, &now);
    ASSERT_TRUE(game->Run());
    for (int frame = 0; frame < 10; ++frame) game->RunOneFrame();
    game->Stop();
    game->Release();
    Log::SetMessageCallback(nullptr);
    Log::SetWarningCallback(nullptr);
    Log::SetErrorCallback(nullptr);

    std::vector<std::string> expected;
    const std::string text = TemporaryFolder::ReadFile(kDirectorFolder + "app.expected");
    for (size_t start = 0, end; start < text.size(); start = end + 1) {
        end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        expected.push_back(text.substr(start, end - start));
    }
    ASSERT_FALSE(expected.empty());
    const std::vector<std::string>& logged = DirectorLines();
    EXPECT_EQ(logged.size(), expected.size());
    for (size_t i = 0; i < std::max(logged.size(), expected.size()); ++i)
        EXPECT_EQ(i < logged.size() ? logged[i] : "(none)", i < expected.size() ? expected[i] : "(none)") << i;
}

// "Stagehand", made the user's one model, on "Stage": through the scene package it tags, makes and
// destroys runtime objects, makes activation zones, sets the backdrop colour and pauses the scene;
// its reports are scene.expected's lines in order.
TEST_F(DemoGameTest, TheStagehandOnStageLogsItsExpectedLines) {
    Game* game = Kernel::GetInstance()->GetGameFactory()->GetGame(sGameName);
    ASSERT_NE(game, nullptr);
    double now = 0.0;
    game->SetFrameClock(&SixtiethClock, &NoFrameSleep, &now);
    auto* stagehand = static_cast<AIModel*>(Kernel::GetInstance()->GetResourceFactory()->GetResource(
        Resource::kTypeAIModel, String("Stagehand"), String(), false));
    game->RemoveAllDefaultPlayerAIModels();
    const bool added = stagehand && game->AddDefaultPlayerAIModel(stagehand);
    if (stagehand) stagehand->Release();

    std::vector<std::string> reports;
    Scene* stage = nullptr;
    if (added && game->Run() && game->GetLocalPlayerCount() == 1)
        stage = Kernel::GetInstance()->GetSceneFactory()->GetScene(String("Stage"), String());
    if (stage && stage->Load(false)) {
        Velmora::Test::LogRecorder log;
        game->GetLocalPlayerAt(0)->SetScene(stage);
        for (int frame = 0; frame < 3; ++frame) game->RunOneFrame();
        for (const std::string& line : log.Get())
            if (line.compare(0, 2, "5:") == 0) reports.push_back("... " + line.substr(2));
    } else {
        reports.push_back("<Stage does not run>");
    }
    if (stage) stage->Release();
    game->Stop();
    game->Release();

    const std::vector<std::string> expected = TemporaryFolder::ReadLines(kStagehandFolder + "scene.expected");
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(reports, expected);
}

// The default user's HUD: made with the user, laid out in the user's viewport every frame, and
// gone with the user, with the camera image a component of it showed.
TEST_F(DemoGameTest, TheUsersHUDFollowsItsViewportAndGoesWithIt) {
    Velmora::Test::FakeVideoSource camera;
    Game* game = Kernel::GetInstance()->GetGameFactory()->GetGame(sGameName);
    ASSERT_NE(game, nullptr);
    double now = 0.0;
    game->SetFrameClock(&SixtiethClock, &NoFrameSleep, &now);
    ASSERT_TRUE(game->Run());
    GamePlayer* user = game->GetLocalPlayerAt(0);
    HUDTree* hud = user->GetHUDTree();
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(hud->GetOwner(), user);
    EXPECT_EQ(hud->GetElementCount(), 0u);

    ASSERT_NE(hud->CreateElement(HUDElement::kTypeVideoCapture, "camera"), nullptr);
    const VIDDevice& video = *Kernel::GetInstance()->GetVIDDevice();
    EXPECT_EQ(video.GetTextureUserCount(), 1u);
    const GamePlayer::Viewport half = {0.5f, 0.0f, 0.5f, 1.0f};
    user->SetViewport(&half);
    game->RunOneFrame();
    EXPECT_EQ(hud->GetViewport().x, 0.5f);
    EXPECT_EQ(hud->GetViewport().width, 0.5f);
    EXPECT_TRUE(camera.IsRunning());
    EXPECT_EQ(hud->GetElement("camera")->GetType(), HUDElement::kTypeVideoCapture);

    game->Stop();
    EXPECT_EQ(video.GetTextureUserCount(), 0u);
    EXPECT_FALSE(camera.IsRunning());
    game->Release();
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
