// HUD actions send events to the AI models of the current game's users and of the objects of its
// scenes: the handler runs with the command's arguments, and a send to a target that is gone sends
// nothing and leaves nothing behind for the next message.
#include <gtest/gtest.h>

#include "EngineCore/HighLevel/AI/AIController.h"
#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Game/MessageManager.h"
#include "EngineCore/HighLevel/HUD/HUDAction.h"
#include "EngineCore/HighLevel/HUD/HUDTree.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "tests/support/ScriptHarness.h"

using namespace Velmora::EngineCore;

namespace {

class HUDActionEventTest : public Velmora::Test::ScriptHarness {
protected:
    void SetUp() override {
        ScriptHarness::SetUp();
        pGame = Kernel::GetInstance()->GetCurrentGame();
        AIInstance* receiver = MakeInstance(
            "Receiver", {{"onX", "function Receiver.onX ( a, b )\n trace = trace .. tostring ( a ) .. ',' .. "
                                 "tostring ( b ) .. ';'\nend", ""}});
        ASSERT_NE(receiver, nullptr);
        ASSERT_TRUE(pGame->AddDefaultPlayerAIModel(receiver->GetModel()));
        pUser = pGame->CreatePlayer(pGame->GetDefaultPlayerID(), 0, 0);
        ASSERT_NE(pUser, nullptr);
        ASSERT_NE(pUser->GetHUDTree(), nullptr);
    }
    // An event to the current user (or to the user given) with the handler onX and the numbers.
    void SendToUser(HUDAction* action, const GamePlayer* user, std::initializer_list<float> numbers) {
        action->BeginCommand(HUDAction::kCommandTypeSendEventToUser);
        if (user)
            action->PushCommandArgument(user);
        else
            action->PushCommandRuntimeArgument(HUDAction::kRuntimeValueCurrentUser);
        action->PushCommandArgument("Receiver");
        action->PushCommandArgument("onX");
        for (float number : numbers) action->PushCommandArgument(number);
        action->EndCommand();
    }

    Game* pGame = nullptr;
    GamePlayer* pUser = nullptr;
};

TEST_F(HUDActionEventTest, AUserEventReachesItsHandlerAndAStaleTargetLeavesNothing) {
    HUDTree* tree = pUser->GetHUDTree();
    HUDAction* action = tree->CreateAction(nullptr);
    SendToUser(action, nullptr, {2.5f});
    ASSERT_TRUE(action->RunOneFrame(0.0f));
    ASSERT_TRUE(pGame->GetMessageManager()->FlushAIMessages());
    EXPECT_EQ(TakeTrace(), "2.5,nil;");

    // A user that is gone: nothing is sent, the warning names the model, and the arguments it
    // pushed do not reach the next message.
    GamePlayer* other = pGame->CreatePlayer(pGame->GetDefaultPlayerID() + 7, 0, 0);
    ASSERT_NE(other, nullptr);
    HUDAction* stale = tree->CreateAction(nullptr);
    SendToUser(stale, other, {9.0f, 8.0f});
    ASSERT_TRUE(pGame->DestroyPlayer(pGame->GetDefaultPlayerID() + 7));
    Warnings().clear();
    ASSERT_TRUE(stale->RunOneFrame(0.0f));
    ASSERT_EQ(Warnings().size(), 1u);
    EXPECT_EQ(Warnings()[0], "Could not send message to ai : \"Receiver\"");
    EXPECT_EQ(pGame->GetMessageManager()->GetPushedArgumentCount(), 0u);
    action->PrepareCall();
    ASSERT_TRUE(action->RunOneFrame(0.0f));
    ASSERT_TRUE(pGame->GetMessageManager()->FlushAIMessages());
    EXPECT_EQ(TakeTrace(), "2.5,nil;");
}

// An object of the user's scene receives the event; once the scene has let it go, a send to it
// sends nothing and reads nothing of it.
TEST_F(HUDActionEventTest, AnObjectEventNeedsAnObjectOfTheGamesScenes) {
    Scene* scene = Kernel::GetInstance()->GetSceneFactory()->CreateTemporaryScene(nullptr);
    ASSERT_NE(scene, nullptr);
    pUser->SetScene(scene);
    // A runtime object, which messages find through the game, kept by the user's scene.
    const u32 id = 0x80000040;
    Object* object = Object::GetFactory()->CreateObject(Object::kTypeDummy, id);
    ASSERT_NE(object, nullptr);
    ASSERT_TRUE(pGame->AddRuntimeObjectRecursive(id, object));
    ASSERT_TRUE(scene->AddObject(object));
    object->Release();
    object->SetState(object->GetState() | Object::kStateActive);
    ASSERT_TRUE(object->CreateAIController());
    ASSERT_NE(object->GetAIController()->AddAIInstance(pGame->GetDefaultPlayerAIModelAt(0)), nullptr);
    HUDTree* tree = pUser->GetHUDTree();
    HUDAction* live = tree->CreateAction(nullptr);
    HUDAction* stale = tree->CreateAction(nullptr);
    for (HUDAction* action : {live, stale}) {
        action->BeginCommand(HUDAction::kCommandTypeSendEventToObject);
        action->PushCommandArgument(static_cast<const Object*>(object));
        action->PushCommandArgument("Receiver");
        action->PushCommandArgument("onX");
        action->PushCommandArgument(action == live ? 1.0f : 2.0f);
        action->PushCommandArgument("b");
        action->EndCommand();
    }
    ASSERT_TRUE(live->RunOneFrame(0.0f));
    ASSERT_TRUE(pGame->GetMessageManager()->FlushAIMessages());
    EXPECT_EQ(TakeTrace(), "1,b;");

    ASSERT_TRUE(scene->RemoveObject(object, true));
    ASSERT_TRUE(pGame->DestroyRuntimeObject(id, false, true));
    Warnings().clear();
    ASSERT_TRUE(stale->RunOneFrame(0.0f));
    ASSERT_EQ(Warnings().size(), 1u);
    EXPECT_EQ(Warnings()[0], "Could not send message to ai : \"Receiver\"");
    EXPECT_EQ(pGame->GetMessageManager()->GetPushedArgumentCount(), 0u);
    ASSERT_TRUE(pGame->GetMessageManager()->FlushAIMessages());
    EXPECT_EQ(TakeTrace(), "");
    pUser->SetScene(nullptr);
    scene->Release();
}

TEST_F(HUDActionEventTest, TheCurrentUserAsAnArgumentArrivesAsNil) {
    HUDAction* action = pUser->GetHUDTree()->CreateAction(nullptr);
    action->BeginCommand(HUDAction::kCommandTypeSendEventToUser);
    action->PushCommandRuntimeArgument(HUDAction::kRuntimeValueCurrentUser);
    action->PushCommandArgument("Receiver");
    action->PushCommandArgument("onX");
    action->PushCommandArgument(true);
    action->PushCommandRuntimeArgument(HUDAction::kRuntimeValueCurrentUser);
    action->EndCommand();
    ASSERT_TRUE(action->RunOneFrame(0.0f));
    ASSERT_TRUE(pGame->GetMessageManager()->FlushAIMessages());
    EXPECT_EQ(TakeTrace(), "true,nil;");
}

}  // namespace
