// HUD actions send events to the AI models of the current game's users and objects: the handler
// runs with the command's arguments, and a send to a target that is gone sends nothing and leaves
// nothing behind for the next message.
#include <gtest/gtest.h>

#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Game/MessageManager.h"
#include "EngineCore/HighLevel/HUD/HUDAction.h"
#include "EngineCore/HighLevel/HUD/HUDTree.h"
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
