// The user events the game sends to the local users' scripts: users joining and leaving the
// session, a user changing ID (with the queued messages following it), and users entering and
// leaving a scene.
#include <gtest/gtest.h>

#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "tests/EngineCore/HighLevel/Game/MessageManagerTestSupport.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace {

class GameUserEventsTest : public MessageManagerFixture {
protected:
    // A model named name whose handlers of the user events append "name:event,arguments;".
    AIModel* UserModel(const std::string& name) {
        std::vector<std::pair<std::string, std::string>> handlers;
        for (const char* event : {"onUserEnterSession", "onUserLeaveSession", "onUserEnterScene", "onUserLeaveScene"})
            handlers.push_back({event, "trace = trace .. '" + name + ":" + std::string(event + 6) + "' .. a .. ';'"});
        handlers.push_back({"onUserIDChange", "trace = trace .. '" + name + ":IDChange' .. a .. '>' .. b .. ';'"});
        handlers.push_back({"onHello", "trace = trace .. '" + name + ":Hello;'"});
        return MakeTracedModel(name, handlers);
    }
    void AnnounceAndFlush() {
        pGame->HandleNewConnectedPlayers();
        pGame->HandleNewDisconnectedPlayers();
        pMessages->FlushAIMessages();
    }
};

TEST_F(GameUserEventsTest, LocalUsersHearOfEveryOtherUserJoiningOrLeaving) {
    NewUser(1, UserModel("A"));
    NewUser(2, nullptr);
    AnnounceAndFlush();
    EXPECT_EQ(TakeTrace(), "A:EnterSession2;");

    NewUser(3, UserModel("C"));
    GamePlayer* b = pGame->GetPlayer(2);
    b->GetAIController()->AddAIInstance(UserModel("B"));
    AnnounceAndFlush();
    EXPECT_EQ(TakeTrace(), "A:EnterSession3;B:EnterSession3;");

    // Joined and gone between two frames: neither announced.
    NewUser(4, nullptr);
    pGame->DestroyPlayer(4);
    pGame->DestroyPlayer(2);
    AnnounceAndFlush();
    EXPECT_EQ(TakeTrace(), "A:LeaveSession2;C:LeaveSession2;");
    EXPECT_EQ(pGame->GetNewConnectedPlayers().GetCount(), 0u);
    EXPECT_EQ(pGame->GetNewDisconnectedPlayers().GetCount(), 0u);
}

TEST_F(GameUserEventsTest, ARenumberedUsersMessagesFollowItAndEveryLocalUserHears) {
    ASSERT_TRUE(pGame->SetDefaultPlayerID(1));
    GamePlayer* first = NewUser(1, UserModel("A"));
    NewUser(2, UserModel("B"));
    AnnounceAndFlush();
    TakeTrace();
    pMessages->PushMessageArgument("onHello");
    pMessages->SendAIMessage(first, "A", MessageManager::UserEvent);
    pMessages->PushMessageArgument("onHello");
    pMessages->PostAIMessage(first, "A", MessageManager::UserEvent, 0.01f);

    ASSERT_TRUE(pGame->SetPlayerID(1, 5));
    EXPECT_EQ(pGame->GetDefaultPlayerID(), 5u);
    Frame();
    EXPECT_EQ(TakeTrace(), "A:Hello;A:IDChange1>5;B:IDChange1>5;A:Hello;");
}

TEST_F(GameUserEventsTest, UsersOfASceneHearOfArrivalsAndDepartures) {
    Scene* scene = Kernel::GetInstance()->GetSceneFactory()->GetScene("Level", String());
    ASSERT_NE(scene, nullptr);
    GamePlayer* a = NewUser(1, UserModel("A"));
    GamePlayer* b = NewUser(2, UserModel("B"));
    AnnounceAndFlush();
    TakeTrace();

    a->SetScene(scene);
    b->SetScene(scene);
    pGame->UpdateScenesPlayerList();
    EXPECT_EQ(TakeTrace(), "");
    // A learns of B in the next frame; B hears nothing of A, already on the rebuilt list.
    Frame();
    EXPECT_EQ(TakeTrace(), "A:EnterScene2;");

    // A third user enters without the list being rebuilt (a distant one): both hear of it in the
    // notify pass, and it is on the list after the frame's second pass.
    GamePlayer* c = NewUser(3, nullptr);
    c->SetLocal(false);
    c->SetScene(scene);
    scene->RemovePlayer(3);
    b->SetScene(nullptr);
    pMessages->Reset();
    pGame->UpdateScenesPlayerList();
    EXPECT_TRUE(scene->HasPlayer(3));
    EXPECT_FALSE(scene->HasPlayer(2));
    pMessages->FlushAIMessages();
    EXPECT_EQ(TakeTrace(), "A:EnterScene3;A:LeaveScene2;");

    pGame->DestroyAllPlayers();
    scene->Release();
}

}  // namespace
