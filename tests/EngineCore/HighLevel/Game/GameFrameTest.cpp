// One game frame headless: the order of its steps read back from a trace that the clock, the
// scripts and the host callbacks write; restart and stop asked for the next frame; scripts that
// stop the game or destroy their own object in the middle of a frame; users made or destroyed
// during the users' turns and the messages left for a destroyed user; the end-of-frame
// destruction and scene unloading.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "EngineCore/HighLevel/AI/AIController.h"
#include "EngineCore/HighLevel/AI/AIInstance.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Game/MessageManager.h"
#include "EngineCore/HighLevel/Graphics/Particles/GFXParticleSystem.h"
#include "EngineCore/HighLevel/Graphics/Particles/GFXParticleSystemInstance.h"
#include "EngineCore/HighLevel/Graphics/Particles/GFXParticleSystemUpdater.h"
#include "EngineCore/HighLevel/Object/ObjectSfxAttributes.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/LowLevel/Core/Digests/Crc32.h"
#include "tests/EngineCore/HighLevel/Game/GameLifecycleTestSupport.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace {

// What the scripts' C functions saw, kept outside the script state (a reset replaces it).
std::vector<std::string> gMarks;

int Mark(lua_State* state) {
    gMarks.push_back(lua_tostring(state, 1));
    return 0;
}

int ScriptStopGame(lua_State*) {
    Kernel::GetInstance()->GetCurrentGame()->Stop();
    return 0;
}

int ScriptStopNextFrame(lua_State*) {
    Kernel::GetInstance()->GetCurrentGame()->StopNextFrame();
    return 0;
}

int DestroyNow(lua_State* state) {
    Kernel::GetInstance()->GetCurrentGame()->DestroyRuntimeObject(static_cast<u32>(lua_tonumber(state, 1)), false,
                                                                  true);
    return 0;
}

class GameFrameTest : public GameFrameFixture {
protected:
    void SetUp() override {
        GameFrameFixture::SetUp();
        gMarks.clear();
        ASSERT_TRUE(pGame->AddReferencedScene("Town", 0));
        ASSERT_TRUE(pGame->AddReferencedScene("Cave", 0));
        pGame->SetPlayerSceneUnloadedCallback(&SceneUnloaded, this);
    }
    Scene* SceneNamed(const char* name) {
        const Game::SceneRef* reference = pGame->GetReferencedScene(Crc32::Compute(name));
        return reference ? reference->pScene : nullptr;
    }
    // Starts the game with the default user (running the user model, when given) in Town, whose
    // scene functions are installed in the new script state.
    void Start(AIModel* userModel) {
        if (userModel) {
            ASSERT_TRUE(pGame->AddDefaultPlayerAIModel(userModel));
        }
        ASSERT_TRUE(pGame->Run());
        for (Scene* scene : {SceneNamed("Town"), SceneNamed("Cave")}) scene->SetFlags(Scene::kFlagLoaded);
        pGame->GetPlayer(0)->SetScene(SceneNamed("Town"));
        SetGameFunction("mark", &Mark);
        SetGameFunction("stopGame", &ScriptStopGame);
        SetGameFunction("stopNextFrame", &ScriptStopNextFrame);
        SetGameFunction("destroyNow", &DestroyNow);
        Lua("trace = ''");
    }
    // A runtime object running the model in the scene.
    Object* ObjectIn(Scene* scene, AIModel* model) {
        Object* object = RuntimeObject(model);
        EXPECT_TRUE(scene->AddObject(object, false));
        return object;
    }
    static void SceneUnloaded(Scene* scene, void* self) {
        static_cast<GameFrameTest*>(self)->Record(std::string("unloaded ") + scene->GetName().GetText());
    }
    static void Stopped(Game* game, void* stops) { static_cast<std::vector<Game*>*>(stops)->push_back(game); }
};

TEST_F(GameFrameTest, StepsRunInTheirOrder) {
    AIModel* user = TracingModel("User", {"onInit", "onEnterFrame"});
    AIModel* thing = TracingModel("Thing", {"onInit", "onEnterFrame"});
    AIModel* doomed = TracingModel("Doomed", {"onInit", "onDeactivate"});
    ASSERT_TRUE(user && thing && doomed);
    Start(user);
    ObjectIn(SceneNamed("Town"), thing);
    Object* gone = ObjectIn(SceneNamed("Town"), doomed);
    Object* caveObject = ObjectIn(SceneNamed("Cave"), nullptr);
    const u32 caveObjectID = caveObject->GetID();
    bTraceClock = true;

    // The first frame starts the scripts; the clock is read to measure the step and to restart.
    fNow += 0.02;
    EXPECT_TRUE(pGame->RunOneFrame());
    EXPECT_EQ(TakeGameTrace(), "clock;clock;User.onInit;Thing.onInit;Doomed.onInit;");
    EXPECT_FLOAT_EQ(pGame->GetFrameTime(), 0.02f);

    ASSERT_TRUE(pGame->DestroyRuntimeObject(gone->GetID(), true, true));
    pGame->UnloadReferencedScene(Crc32::Compute("Cave"));
    EXPECT_TRUE(pGame->RunOneFrame());
    EXPECT_EQ(TakeGameTrace(),
              "clock;clock;User.onEnterFrame;Thing.onEnterFrame;Doomed.onDeactivate;unloaded Cave;");
    EXPECT_EQ(pGame->GetFrameCount(), 2u);
    // The unloaded scene is cleared, still referenced, and its runtime objects are gone.
    EXPECT_EQ(SceneNamed("Cave")->GetFlags() & Scene::kFlagLoaded, 0u);
    EXPECT_EQ(pGame->GetObject(caveObjectID, 0), nullptr);
    EXPECT_EQ(pGame->GetRuntimeObjectCount(), 1u);
    EXPECT_EQ(pGame->GetNextRuntimeObjectID(), 0x80000009u);
    EXPECT_EQ(Kernel::GetInstance()->GetCurrentGame(), nullptr);
}

TEST_F(GameFrameTest, ASceneALocalUserIsInIsNotUnloaded) {
    Start(nullptr);
    Object* object = ObjectIn(SceneNamed("Town"), nullptr);
    pGame->UnloadReferencedScene(Crc32::Compute("Town"));
    EXPECT_TRUE(pGame->RunOneFrame());
    EXPECT_EQ(pGame->GetScenesToUnloadCount(), 0u);
    EXPECT_NE(SceneNamed("Town")->GetFlags() & Scene::kFlagLoaded, 0u);
    EXPECT_EQ(pGame->GetObject(object->GetID(), 0), object);
    EXPECT_EQ(TakeGameTrace(), "");
}

TEST_F(GameFrameTest, ARestartAskedForStopsAndStartsTheGameThenRunsTheFrame) {
    AIModel* user = TracingModel("User", {"onInit"});
    ASSERT_NE(user, nullptr);
    Start(user);
    EXPECT_TRUE(pGame->RunOneFrame());
    EXPECT_EQ(TakeGameTrace(), "User.onInit;");
    ASSERT_NE(RuntimeObject(nullptr), nullptr);

    pGame->RestartNextFrame();
    EXPECT_TRUE(pGame->RunOneFrame());
    EXPECT_TRUE(pGame->IsRunning());
    EXPECT_EQ(pGame->GetRuntimeObjectCount(), 0u);
    ASSERT_EQ(pGame->GetPlayerCount(), 1u);
    // A new default user (the old one's block may be reused), whose script started in the frame
    // after the restart.
    EXPECT_EQ(TakeGameTrace(), "User.onInit;");
    EXPECT_TRUE(pGame->GetPlayer(0)->GetAIController()->GetAIInstanceAt(0)->IsInitialized());
    EXPECT_EQ(pGame->GetFrameCount(), 1u);
}

TEST_F(GameFrameTest, AStopAskedForByAScriptEndsTheGameInTheNextFrameAndTellsTheHost) {
    AIModel* user = TracingModel("User", {"onInit", "onEnterFrame"}, " stopNextFrame ( )");
    ASSERT_NE(user, nullptr);
    std::vector<Game*> stops;
    pGame->SetStopCallback(&Stopped, &stops);
    Start(user);
    EXPECT_TRUE(pGame->RunOneFrame());
    // The script asked: the frame still ran to its end.
    EXPECT_TRUE(pGame->IsRunning());
    EXPECT_TRUE(stops.empty());

    EXPECT_TRUE(pGame->RunOneFrame());
    EXPECT_EQ(stops, std::vector<Game*>{pGame});
    EXPECT_FALSE(pGame->IsRunning());
    EXPECT_EQ(pGame->GetPlayerCount(), 0u);
    // No frame work ran: the frame counter is the reset's.
    EXPECT_EQ(pGame->GetFrameCount(), 0u);
}

TEST_F(GameFrameTest, AScriptThatStopsTheGameEndsTheFrameBeforeTheSceneRuns) {
    AIModel* user = TracingModel("User", {"onInit"}, " stopGame ( ) mark ( 'after stop' )");
    AIModel* thing = TracingModel("Thing", {"onInit"}, " mark ( 'thing' )");
    ASSERT_TRUE(user && thing);
    Start(user);
    ObjectIn(SceneNamed("Town"), thing);
    EXPECT_TRUE(pGame->RunOneFrame());
    // The handler went on after the stop; the scene did not run; the reset came after the frame.
    EXPECT_EQ(gMarks, std::vector<std::string>{"after stop"});
    EXPECT_FALSE(pGame->IsRunning());
    EXPECT_EQ(pGame->GetPlayerCount(), 0u);
    EXPECT_EQ(pGame->GetRuntimeObjectCount(), 0u);
    EXPECT_EQ(pGame->GetFrameCount(), 0u);
}

TEST_F(GameFrameTest, AScriptThatStopsTheGameWhileMessagesAreDeliveredDropsTheRest) {
    AimModel aim;
    aim.aHandlers = {{"onHalt", 0}, {"onLater", 0}};
    AIModel* halter = MakeModel("Halter", aim,
                                {{"Handler_onHalt", "function Halter.onHalt ( ) mark ( 'halt' ) stopGame ( ) end"},
                                 {"Handler_onLater", "function Halter.onLater ( ) mark ( 'later' ) end"}});
    ASSERT_NE(halter, nullptr);
    Start(halter);
    EXPECT_TRUE(pGame->RunOneFrame());
    MessageManager* messages = pGame->GetMessageManager();
    ASSERT_NE(messages, nullptr);
    for (const char* handler : {"onHalt", "onLater"}) {
        messages->PushMessageArgument(handler);
        ASSERT_TRUE(messages->SendAIMessage(pGame->GetPlayer(0), "Halter", MessageManager::UserEvent));
    }
    EXPECT_TRUE(pGame->RunOneFrame());
    EXPECT_EQ(gMarks, std::vector<std::string>{"halt"});
    EXPECT_FALSE(pGame->IsRunning());
    EXPECT_EQ(pGame->GetPlayerCount(), 0u);
}

TEST_F(GameFrameTest, AScriptMayDestroyItsOwnObjectAtOnce) {
    AIModel* selfDestroying = TracingModel("Self", {"onEnterFrame"}, " destroyNow ( selfID )");
    AIModel* thing = TracingModel("Thing", {"onInit", "onEnterFrame"});
    ASSERT_TRUE(selfDestroying && thing);
    Start(nullptr);
    const u32 id = ObjectIn(SceneNamed("Town"), selfDestroying)->GetID();
    ObjectIn(SceneNamed("Town"), thing);
    Lua("selfID = " + std::to_string(id));

    // The first frame starts the scripts, the second runs the destroying handler.
    EXPECT_TRUE(pGame->RunOneFrame());
    EXPECT_TRUE(pGame->RunOneFrame());
    EXPECT_EQ(pGame->GetObject(id, 0), nullptr);
    EXPECT_EQ(pGame->GetRuntimeObjectCount(), 1u);
    TakeGameTrace();
    EXPECT_TRUE(pGame->RunOneFrame());
    EXPECT_EQ(TakeGameTrace(), "Thing.onEnterFrame;");
}

TEST_F(GameFrameTest, DestructionsQueuedDuringTheEndOfFrameDestructionHappenInThatFrame) {
    AIModel* first = TracingModel("First", {"onDeactivate"}, " destroyLater ( )");
    ASSERT_NE(first, nullptr);
    Start(nullptr);
    Object* a = ObjectIn(SceneNamed("Town"), first);
    Object* b = ObjectIn(SceneNamed("Town"), nullptr);
    const u32 idB = b->GetID();
    SetGameFunction("destroyLater", [](lua_State*) {
        Game* game = Kernel::GetInstance()->GetCurrentGame();
        game->DestroyRuntimeObject(game->GetNextRuntimeObjectID() - 1, true, true);
        return 0;
    });
    EXPECT_TRUE(pGame->RunOneFrame());
    ASSERT_TRUE(pGame->DestroyRuntimeObject(a->GetID(), true, true));
    EXPECT_TRUE(pGame->RunOneFrame());
    EXPECT_EQ(pGame->GetObject(idB, 0), nullptr);
    EXPECT_EQ(pGame->GetRuntimeObjectCount(), 0u);
    EXPECT_EQ(pGame->GetRuntimeObjectsToDestroyCount(), 0u);
}

// The frames of a running game move the particles of the emitters its scenes' objects carry: the
// updater thread runs each frame's update, shown on the next frame.
TEST_F(GameFrameTest, FramesMoveTheParticlesOfTheSceneEmitters) {
    Start(nullptr);
    Resource* resource = Kernel::GetInstance()->GetResourceFactory()->CreatePersistantResource(
        Resource::kTypeParticleSystem, String("Sparks"));
    ASSERT_NE(resource, nullptr);
    GFXParticleSystem* sparks = static_cast<GFXParticleSystem*>(resource);
    sparks->SetParticleInitialyAlive(1.0f);
    sparks->SetParticleLifeTime(1.0f);
    Object* torch = SceneNamed("Town")->CreateObject(Object::kTypeSfx);
    ASSERT_NE(torch, nullptr);
    GFXParticleSystemInstance* emitter =
        static_cast<ObjectSfxAttributes*>(torch->GetAttributes(Object::kTypeSfx))->CreateParticleEmitter(sparks);
    ASSERT_NE(emitter, nullptr);
    GFXParticleSystemUpdater* updater = Kernel::GetInstance()->GetParticleSystemUpdater();

    std::vector<Vector3> positions;
    for (u32 frame = 0; frame < 4; ++frame) {
        fNow += 0.05;
        EXPECT_TRUE(pGame->RunOneFrame());
        updater->Flush();
        if (emitter->GetParticleCount() != 0) positions.push_back(emitter->GetParticles()[0].vPosition);
    }
    // Restart, first update out, then two frames that each show one.
    ASSERT_EQ(positions.size(), 2u);
    EXPECT_EQ(GFXParticleSystemInstance::iFrameIndex, 3u);
    EXPECT_NE(positions[0], positions[1]);
    EXPECT_TRUE(updater->IsRunning());
    resource->Release();
}

}  // namespace

// The users a frame runs are those there were when it began, each once: a user a script creates
// meanwhile (here with a lower ID, placed before the creator) first runs in the next frame, and
// one it destroys (here placed before the destroyer) takes no other user's turn.
TEST_F(GameFrameTest, UsersCreatedOrDestroyedDuringTheFrameLeaveTheOthersRunningOnce) {
    static AIModel* third = nullptr;
    third = TracingModel("Third", {"onInit", "onEnterFrame"});
    AIModel* creator = TracingModel("Creator", {"onEnterFrame"}, " createUser ( 3 )");
    AIModel* destroyer = TracingModel("Destroyer", {"onEnterFrame"}, " destroyUser ( 0 )");
    AIModel* seventh = TracingModel("Seventh", {"onEnterFrame"});
    ASSERT_TRUE(third && creator && destroyer && seventh);
    Start(nullptr);
    SetGameFunction("createUser", [](lua_State* state) {
        Game* game = Kernel::GetInstance()->GetCurrentGame();
        const u32 id = static_cast<u32>(lua_tonumber(state, 1));
        if (!game->GetPlayer(id)) game->CreatePlayer(id, 0, 0)->GetAIController()->AddAIInstance(third);
        return 0;
    });
    SetGameFunction("destroyUser", [](lua_State* state) {
        Kernel::GetInstance()->GetCurrentGame()->DestroyPlayer(static_cast<u32>(lua_tonumber(state, 1)));
        return 0;
    });
    const std::pair<u32, AIModel*> users[] = {{5, creator}, {6, destroyer}, {7, seventh}};
    for (const auto& user : users) {
        GamePlayer* player = pGame->CreatePlayer(user.first, 0, 0);
        ASSERT_NE(player, nullptr);
        ASSERT_NE(player->GetAIController()->AddAIInstance(user.second), nullptr);
    }
    EXPECT_TRUE(pGame->RunOneFrame());
    TakeGameTrace();

    EXPECT_TRUE(pGame->RunOneFrame());
    EXPECT_EQ(TakeGameTrace(), "Creator.onEnterFrame;Destroyer.onEnterFrame;Seventh.onEnterFrame;");
    EXPECT_EQ(pGame->GetPlayer(0), nullptr);
    EXPECT_TRUE(pGame->RunOneFrame());
    EXPECT_EQ(TakeGameTrace(), "Third.onInit;Creator.onEnterFrame;Destroyer.onEnterFrame;Seventh.onEnterFrame;");
}

// Messages waiting for a user that goes are dropped: the next user given its ID gets none of them.
TEST_F(GameFrameTest, MessagesToADestroyedUserDoNotReachTheNextUserWithItsID) {
    AimModel aim;
    aim.aHandlers = {{"onHear", 0}};
    AIModel* ear = MakeModel("Ear", aim, {{"Handler_onHear", "function Ear.onHear ( ) mark ( 'heard' ) end"}});
    ASSERT_NE(ear, nullptr);
    Start(nullptr);
    GamePlayer* first = pGame->CreatePlayer(4, 0, 0);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->GetAIController()->AddAIInstance(ear), nullptr);
    EXPECT_TRUE(pGame->RunOneFrame());

    MessageManager* messages = pGame->GetMessageManager();
    ASSERT_NE(messages, nullptr);
    messages->PushMessageArgument("onHear");
    ASSERT_TRUE(messages->SendAIMessage(first, "Ear", MessageManager::UserEvent));
    messages->PushMessageArgument("onHear");
    ASSERT_TRUE(messages->PostAIMessage(first, "Ear", MessageManager::UserEvent, 0.0f));
    ASSERT_TRUE(pGame->DestroyPlayer(4));
    GamePlayer* next = pGame->CreatePlayer(4, 0, 0);
    ASSERT_NE(next, nullptr);
    ASSERT_NE(next->GetAIController()->AddAIInstance(ear), nullptr);
    for (int frame = 0; frame < 3; ++frame) EXPECT_TRUE(pGame->RunOneFrame());
    EXPECT_TRUE(gMarks.empty());

    // The new user hears what is sent to it.
    messages->PushMessageArgument("onHear");
    ASSERT_TRUE(messages->SendAIMessage(next, "Ear", MessageManager::UserEvent));
    EXPECT_TRUE(pGame->RunOneFrame());
    EXPECT_EQ(gMarks, std::vector<std::string>{"heard"});
}
