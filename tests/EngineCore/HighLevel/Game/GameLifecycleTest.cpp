// The game's lifecycle: starting, pausing, resuming, stopping and resetting, what each keeps and
// what it empties, the kernel's current game around them, the factory's operations on all games
// and the kernel's loop over the running games.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineCore/HighLevel/AI/AIController.h"
#include "EngineCore/HighLevel/AI/AIInstance.h"
#include "EngineCore/HighLevel/AI/AIVariable.h"
#include "EngineCore/HighLevel/Game/GameFactory.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/LowLevel/Core/Digests/Crc32.h"
#include "tests/EngineCore/HighLevel/Game/GameLifecycleTestSupport.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace {

// Drives games through run, pause, resume, stop and reset, and reads the outcome back through
// their getters, the kernel's current-game slot and what the scripts report. Most tests work on
// the fixture's game, which a run from the stopped state resets first, so whatever must survive
// into the run is set up after it. The slot is normally empty between operations; a test that
// calls script-running code directly fills the slot first and empties it afterwards. Globals carry
// data to and from the scripts' C functions, which receive nothing but the script state.
constexpr u32 kAuto = Object::kRuntimeIDFlag;
// The model the scripts' "create" makes objects of.
ObjectModel* gPlainModel = nullptr;

class GameLifecycleTest : public GameFrameFixture {
protected:
    static Kernel* TheKernel() { return Kernel::GetInstance(); }
    // Makes the object active and runs its scripts' start as the running game.
    void Activate(Object* object) {
        // The scripts' C functions find their game through this slot, so it must be filled before
        // OnActivate runs a handler. Afterwards it is emptied, not restored: a game that was
        // current before the call is no longer current.
        TheKernel()->SetCurrentGame(pGame);
        // The flag is added to the bits already there, so the object's other state survives.
        object->SetState(object->GetState() | Object::kStateActive);
        object->OnActivate();
        TheKernel()->SetCurrentGame(nullptr);
    }
};

TEST_F(GameLifecycleTest, RunStartsAStoppedGameFromAResetAndOnlySetsTheFlagsOtherwise) {
    AIModel* hero = TracingModel("Hero", {"onInit"});
    ASSERT_NE(hero, nullptr);
    ASSERT_TRUE(pGame->AddDefaultPlayerAIModel(hero));
    // Set before the run because starting is what hands the name to the kernel, where it is read
    // back below.
    pGame->SetStartupProfileName("Fast");
    ASSERT_NE(RuntimeObject(nullptr), nullptr);

    ASSERT_TRUE(pGame->Run());
    EXPECT_TRUE(pGame->IsRunning());
    EXPECT_FALSE(pGame->IsPaused());
    // The reset took the earlier object; the default user came with its AI.
    EXPECT_EQ(pGame->GetRuntimeObjectCount(), 0u);
    ASSERT_EQ(pGame->GetPlayerCount(), 1u);
    GamePlayer* user = pGame->GetPlayer(0);
    ASSERT_NE(user, nullptr);
    ASSERT_EQ(user->GetAIController()->GetAIInstanceCount(), 1u);
    EXPECT_EQ(user->GetAIController()->GetAIInstanceAt(0)->GetModel(), hero);
    EXPECT_EQ(std::string(TheKernel()->GetStartupDataProfileName().GetText()), "Fast");
    // The game was current only while it started.
    EXPECT_EQ(TheKernel()->GetCurrentGame(), nullptr);

    // Running or paused: only the flags change.
    Object* kept = RuntimeObject(nullptr);
    // A second reset here would destroy the kept object, so finding it by its ID at the end proves
    // that none happened. The user's pointer alone would be weaker proof, since a new user may get
    // the old one's block.
    ASSERT_TRUE(pGame->Run());
    pGame->Pause();
    ASSERT_TRUE(pGame->IsPaused());
    ASSERT_TRUE(pGame->Run());
    EXPECT_TRUE(pGame->IsRunning());
    EXPECT_FALSE(pGame->IsPaused());
    EXPECT_EQ(pGame->GetObject(kept->GetID(), 0), kept);
    EXPECT_EQ(pGame->GetPlayer(0), user);
}

// The last argument is the pointer given to SetOptionCallback, so it must be a vector of exactly
// this pair type that outlives the calls.
void RecordOption(Game*, u32 index, u32 value, void* calls) {
    static_cast<std::vector<std::pair<u32, u32>>*>(calls)->push_back({index, value});
}

TEST_F(GameLifecycleTest, PauseResumeAndStopMoveBetweenTheStatesTheyStartFrom) {
    struct Expect {
        bool bRunning, bPaused;
    };
    const auto state = [this]() { return Expect{pGame->IsRunning(), pGame->IsPaused()}; };
    // The checks don't abort the test, so one wrong state still lets the later steps run; the
    // step's name tells them apart in the output.
    const auto expect = [&](const char* step, Expect wanted) {
        const Expect now = state();
        EXPECT_EQ(now.bRunning, wanted.bRunning) << step;
        EXPECT_EQ(now.bPaused, wanted.bPaused) << step;
    };
    std::vector<std::pair<u32, u32>> options;
    // Set before the callback is registered, so this call can't appear in the list, which then
    // holds just what the later steps send.
    pGame->SetOption(Game::kOptionViewportRotation, 2, false);
    pGame->SetOptionCallback(&RecordOption, &options);

    pGame->Pause();
    expect("pause while stopped", {false, false});
    pGame->Stop();
    expect("stop while stopped", {false, false});
    ASSERT_TRUE(pGame->Run());
    pGame->Pause();
    expect("pause", {false, true});
    pGame->Pause();
    expect("pause again", {false, true});
    // Neither the start nor the two pauses sent an option, so the single entry found after the
    // resume comes from the resume.
    EXPECT_TRUE(options.empty());
    EXPECT_TRUE(pGame->Resume());
    expect("resume", {true, false});
    // The viewport rotation goes to the host again.
    EXPECT_EQ(options, (std::vector<std::pair<u32, u32>>{{Game::kOptionViewportRotation, 2}}));

    ASSERT_NE(RuntimeObject(nullptr), nullptr);
    pGame->Stop();
    expect("stop", {false, false});
    EXPECT_EQ(pGame->GetPlayerCount(), 0u);
    EXPECT_EQ(pGame->GetRuntimeObjectCount(), 0u);
    // Resuming a stopped game starts it.
    EXPECT_TRUE(pGame->Resume());
    expect("resume while stopped", {true, false});
    EXPECT_EQ(pGame->GetPlayerCount(), 1u);
    pGame->Pause();
    pGame->Stop();
    expect("stop while paused", {false, false});
}

// Lives outside the script state, so what was heard can still be read after Stop has reset the
// game. Being global, it has to be cleared before use.
std::vector<std::string> gHeard;

// The argument must be a string or a number: lua_tostring gives null for other types, and a
// std::string can't be built from null. The returned 0 is the number of results handed to Lua.
int Heard(lua_State* state) {
    gHeard.push_back(lua_tostring(state, 1));
    return 0;
}

TEST_F(GameLifecycleTest, TheUsersScriptsHearOfPausesResumesAndTheEndAfterTheFirstFrame) {
    const char* const events[] = {"onApplicationWillPause", "onApplicationHasResumed", "onApplicationWillQuit"};
    // "App" hears every event; "Deaf" has them as custom handlers, which the engine does not call.
    for (const char* name : {"App", "Deaf"}) {
        AimModel aim;
        std::vector<AICode> code;
        for (const char* event : events) {
            aim.aHandlers.push_back({event, static_cast<u8>(std::string(name) == "Deaf" ? 2 : 0)});
            // For "App" and the first event this stores, under Handler_onApplicationWillPause, the
            // text "function App.onApplicationWillPause ( ) heard ( 'App.onApplicationWillPause' )
            // end". The model's name in the mark shows which of the two was called.
            code.push_back({std::string("Handler_") + event, std::string("function ") + name + "." + event +
                                                                 " ( ) heard ( '" + name + "." + event + "' ) end"});
        }
        ASSERT_TRUE(pGame->AddDefaultPlayerAIModel(MakeModel(name, aim, code)));
    }
    gHeard.clear();
    ASSERT_TRUE(pGame->Run());
    // Installed after Run, whose reset replaces the script state and would take the function with
    // it.
    SetGameFunction("heard", &Heard);
    // Before the first frame nothing is sent.
    pGame->Pause();
    // The list is checked after the following frame, so this also shows that the early resume
    // isn't queued and delivered late.
    EXPECT_TRUE(pGame->Resume());
    EXPECT_TRUE(pGame->RunOneFrame());
    EXPECT_TRUE(gHeard.empty());

    // A pause is heard at once; a resume with the next frame; the end at once.
    pGame->Pause();
    EXPECT_EQ(gHeard, std::vector<std::string>{"App.onApplicationWillPause"});
    EXPECT_TRUE(pGame->Resume());
    EXPECT_EQ(gHeard.size(), 1u);
    EXPECT_TRUE(pGame->RunOneFrame());
    EXPECT_EQ(gHeard.back(), "App.onApplicationHasResumed");
    pGame->Stop();
    // The quit event is heard although stopping removes the users, so it has to be delivered
    // before they go.
    EXPECT_EQ(gHeard, (std::vector<std::string>{"App.onApplicationWillPause", "App.onApplicationHasResumed",
                                                "App.onApplicationWillQuit"}));
}

TEST_F(GameLifecycleTest, StopWhileTheKernelShutsDownKeepsTheGameAsItIs) {
    ASSERT_TRUE(pGame->Run());
    Object* object = RuntimeObject(nullptr);
    // From here Stop leaves the flags, the object and the user alone, where it would otherwise
    // empty the game.
    TheKernel()->SetWillShutdown();
    pGame->Stop();
    EXPECT_TRUE(pGame->IsRunning());
    EXPECT_EQ(pGame->GetObject(object->GetID(), 0), object);
    EXPECT_EQ(pGame->GetPlayerCount(), 1u);
    // The kernel's frame stops the games instead of running them.
    EXPECT_FALSE(TheKernel()->RunOneFrame());
    EXPECT_EQ(pGame->GetFrameCount(), 0u);
}

TEST_F(GameLifecycleTest, ResetEmptiesTheRunButKeepsWhatTheGameFileGave) {
    ASSERT_TRUE(pGame->AddReferencedScene("Town", 0));
    const Game::SceneRef* town = pGame->GetReferencedScene(Crc32::Compute("Town"));
    ASSERT_NE(town, nullptr);
    // Set by hand, since no scene data is loaded here; it gives the reset something to clear.
    town->pScene->SetFlags(Scene::kFlagLoaded);
    AIModel* hero = TracingModel("Hero", {"onInit"});
    ASSERT_TRUE(pGame->AddDefaultPlayerAIModel(hero));
    pGame->SetOption(Game::kOptionMaxEventBouncesPerFrame, 77, false);
    ASSERT_TRUE(pGame->Run());
    ASSERT_NE(RuntimeObject(nullptr), nullptr);
    ASSERT_TRUE(pGame->SetDefaultPlayerID(3));
    pGame->UnloadReferencedScene(Crc32::Compute("Town"));
    // These timer settings come after Run, whose reset would undo them, and each differs from the
    // default expected below: for example 40 samples against 16.
    pGame->SetMinFrameTime(0.5f);
    pGame->SetMaxFrameTime(0.7f);
    pGame->SetFrameTimeFactor(3.0f);
    pGame->SetUseAverageFrameTime(true);
    pGame->ResetAverageFrameTimeSampleQueue(40);
    // 0.6 lies between the bounds 0.5 and 0.7 and leaves a total above zero for the reset to
    // clear.
    Step(0.6);
    // The game is already running, so this changes no more than the flags and the settings above
    // reach the Reset call intact.
    ASSERT_TRUE(pGame->Run());

    EXPECT_TRUE(pGame->Reset());
    EXPECT_FALSE(pGame->IsRunning());
    EXPECT_EQ(pGame->GetPlayerCount(), 0u);
    EXPECT_EQ(pGame->GetRuntimeObjectCount(), 0u);
    // This is the first ID a reset game gives out; the object made above had moved the counter on.
    EXPECT_EQ(pGame->GetNextRuntimeObjectID(), 0x80000008u);
    EXPECT_EQ(pGame->GetScenesToUnloadCount(), 0u);
    EXPECT_EQ(pGame->GetDefaultPlayerID(), 0u);
    // Scenes stay referenced but are cleared; options and models stay.
    ASSERT_EQ(pGame->GetReferencedSceneCount(), 1u);
    EXPECT_EQ(town->pScene->GetFlags() & Scene::kFlagLoaded, 0u);
    EXPECT_EQ(pGame->GetOption(Game::kOptionMaxEventBouncesPerFrame), 77u);
    EXPECT_EQ(pGame->GetDefaultPlayerAIModelCount(), 1u);
    EXPECT_FLOAT_EQ(pGame->GetMinFrameTime(), 0.0001f);
    EXPECT_FLOAT_EQ(pGame->GetMaxFrameTime(), 0.1f);
    EXPECT_FLOAT_EQ(pGame->GetFrameTimeFactor(), 1.0f);
    EXPECT_FLOAT_EQ(pGame->GetTotalFrameTime(), 0.0f);
    EXPECT_FALSE(pGame->GetUseAverageFrameTime());
    EXPECT_EQ(pGame->GetFrameTimeSampleCapacity(), 16u);
}

TEST_F(GameLifecycleTest, AGameCurrentBeforeAnOperationStaysCurrentAfterIt) {
    TheKernel()->SetCurrentGame(pGame);
    ASSERT_TRUE(pGame->Run());
    pGame->Pause();
    pGame->Stop();
    EXPECT_EQ(TheKernel()->GetCurrentGame(), pGame);
    // Another game loses the slot to the game that runs an operation, which then clears it.
    Game* other = Game::Create();
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(other->Run());
    EXPECT_EQ(TheKernel()->GetCurrentGame(), nullptr);
    other->Release();
}

TEST_F(GameLifecycleTest, ScriptObjectValuesResolveThroughTheCurrentGame) {
    ASSERT_TRUE(pGame->Run());
    Object* object = RuntimeObject(nullptr);
    // The variable holds an ID, not a pointer, and looks it up on each read. The same value
    // therefore gives null without a current game and the object once there is one.
    AIVariable value;
    value.SetObjectValue(0, object->GetID());
    EXPECT_EQ(value.GetObjectValue(), nullptr);
    TheKernel()->SetCurrentGame(pGame);
    EXPECT_EQ(value.GetObjectValue(), object);
    // An object queued for destruction is gone for scripts at once.
    ASSERT_TRUE(pGame->DestroyRuntimeObject(object->GetID(), true, true));
    EXPECT_EQ(value.GetObjectValue(), nullptr);
    TheKernel()->SetCurrentGame(nullptr);
}

TEST_F(GameLifecycleTest, DestroyingAllObjectsGoesInIDOrderWhateverTheirScriptsDo) {
    // A's script destroys C at once and makes a new object; B's queues D's destruction.
    AIModel* first = TracingModel("First", {"onDeactivate"}, " destroyNow ( 0x8000000A ) create ( )");
    AIModel* second = TracingModel("Second", {"onDeactivate"}, " destroyLater ( 0x8000000B )");
    AIModel* third = TracingModel("Third", {"onDeactivate"});
    ASSERT_TRUE(first && second && third);
    // The false asks for destruction at once, in the middle of the walk over the objects;
    // destroyLater passes true and queues it. The game is never run in this test, so no reset
    // takes these functions away.
    SetGameFunction("destroyNow", [](lua_State* state) {
        Kernel::GetInstance()->GetCurrentGame()->DestroyRuntimeObject(static_cast<u32>(lua_tonumber(state, 1)), false, true);
        return 0;
    });
    SetGameFunction("destroyLater", [](lua_State* state) {
        Kernel::GetInstance()->GetCurrentGame()->DestroyRuntimeObject(static_cast<u32>(lua_tonumber(state, 1)), true, true);
        return 0;
    });
    // A lambda passed as a Lua C function can't capture, so the model reaches it through the
    // global.
    gPlainModel = pPlain;
    SetGameFunction("create", [](lua_State*) {
        Kernel::GetInstance()->GetCurrentGame()->CreateRuntimeObject(gPlainModel, kAuto);
        return 0;
    });
    // A braced list is evaluated left to right, so the IDs follow the order written: A is
    // 0x80000008, B 0x80000009, C 0x8000000A and D 0x8000000B. The numbers in the scripts above
    // rely on this.
    Object* objects[] = {RuntimeObject(first), RuntimeObject(second), RuntimeObject(third), RuntimeObject(third)};
    for (Object* object : objects) Activate(object);
    TakeGameTrace();

    // Called directly, not through a frame, so the slot must be filled by hand for the handlers' C
    // functions.
    TheKernel()->SetCurrentGame(pGame);
    pGame->DestroyAllRuntimeObjects();
    TheKernel()->SetCurrentGame(nullptr);
    // A's handler destroys C, giving the first Third; then B runs and queues D, whose turn gives
    // the second. D is named once although it was both queued and next in the walk. The object A's
    // script made leaves no trace, but the zero count shows it went too.
    EXPECT_EQ(TakeGameTrace(), "First.onDeactivate;Third.onDeactivate;Second.onDeactivate;Third.onDeactivate;");
    EXPECT_EQ(pGame->GetRuntimeObjectCount(), 0u);
    EXPECT_EQ(pGame->GetRuntimeObjectsToDestroyCount(), 0u);
    EXPECT_EQ(pGame->GetNextRuntimeObjectID(), 0x80000008u);
}

TEST_F(GameLifecycleTest, TheFactoryAppliesEachOperationToAllItsGames) {
    GameFactory* factory = TheKernel()->GetGameFactory();
    Game* games[] = {factory->CreateEmptyGame(), factory->CreateEmptyGame()};
    ASSERT_TRUE(games[0] && games[1]);
    EXPECT_TRUE(factory->RunAllGames());
    for (Game* game : games) EXPECT_TRUE(game->IsRunning());
    factory->PauseAllGames();
    for (Game* game : games) EXPECT_TRUE(game->IsPaused());
    factory->ResumeAllGames();
    for (Game* game : games) EXPECT_TRUE(game->IsRunning());

    // The running flag can't tell a restart from no action at all; an object that disappears can.
    for (Game* game : games) ASSERT_NE(game->CreateRuntimeObject(pPlain, kAuto), nullptr);
    factory->RestartAllGames();
    for (Game* game : games) {
        EXPECT_TRUE(game->IsRunning());
        EXPECT_EQ(game->GetRuntimeObjectCount(), 0u);
    }
    factory->StopAllGames();
    for (Game* game : games) EXPECT_FALSE(game->IsRunning() || game->IsPaused());
    for (Game* game : games) game->Release();
}

TEST_F(GameLifecycleTest, TheKernelFrameRunsOnlyRunningUnpausedGames) {
    GameFactory* factory = TheKernel()->GetGameFactory();
    Game* running = factory->CreateEmptyGame();
    Game* paused = factory->CreateEmptyGame();
    Game* stopped = factory->CreateEmptyGame();
    ASSERT_TRUE(running && paused && stopped);
    ASSERT_TRUE(running->Run());
    ASSERT_TRUE(paused->Run());
    // It has to be run first, because pausing a stopped game leaves it stopped and the case would
    // repeat the third game's.
    paused->Pause();
    EXPECT_TRUE(TheKernel()->RunOneFrame());
    EXPECT_TRUE(TheKernel()->RunOneFrame());
    // Two kernel frames give one game frame each; the other two games stay at zero.
    EXPECT_EQ(running->GetFrameCount(), 2u);
    EXPECT_EQ(paused->GetFrameCount(), 0u);
    EXPECT_EQ(stopped->GetFrameCount(), 0u);
    EXPECT_EQ(TheKernel()->GetCurrentGame(), nullptr);
    for (Game* game : {running, paused, stopped}) game->Release();
}

}  // namespace
