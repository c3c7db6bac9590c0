/*
 * Checks how a game numbers, lists, renumbers and destroys its users, and which of them starts
 * with the default models and variables. The tests act on the pGame that GameUserTest creates for
 * them, and read the result back as plain ID vectors, so that order is compared along with
 * membership. Two tables run through several tests: users that joined and users that left since
 * the last announcement, which HandleNewConnectedPlayers and HandleNewDisconnectedPlayers empty.
 * LogRecorder is created just before the calls whose messages matter.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "EngineCore/HighLevel/AI/AIController.h"
#include "EngineCore/HighLevel/AI/AIInstance.h"
#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "tests/EngineCore/HighLevel/Game/GameUserTestSupport.h"
#include "tests/support/LogRecorder.h"

using namespace Velmora::EngineCore;
using Velmora::Test::LogRecorder;

namespace {

// Gives the keys in table order and checks on the way that each entry stores its ID as both key
// and value. After a renumbering from 1 to 5, an entry with only one half changed would fail here.
std::vector<u32> Keys(const Game::PlayerIDTable& table) {
    std::vector<u32> keys;
    for (u32 i = 0; i < table.GetCount(); ++i) {
        EXPECT_EQ(table.GetKeyAt(i), table.GetValueAt(i));
        keys.push_back(table.GetKeyAt(i));
    }
    return keys;
}

class GameUsersTest : public GameUserTest {
protected:
    std::vector<u32> UserIDs() const {
        std::vector<u32> ids;
        for (u32 i = 0; i < pGame->GetPlayerCount(); ++i) ids.push_back(pGame->GetPlayerAt(i)->GetID());
        return ids;
    }
    std::vector<u32> LocalIDs() const {
        std::vector<u32> ids;
        for (u32 i = 0; i < pGame->GetLocalPlayerCount(); ++i) ids.push_back(pGame->GetLocalPlayerAt(i)->GetID());
        return ids;
    }
    // Reads the same local users as LocalIDs, but through the render-priority accessor, so a test
    // can change one order and see that the other stays.
    std::vector<u32> RenderOrder() const {
        std::vector<u32> ids;
        for (u32 i = 0; i < pGame->GetLocalPlayerCount(); ++i)
            ids.push_back(pGame->GetLocalPlayerByRenderPriorityAt(i)->GetID());
        return ids;
    }
};

// With n users there are n + 1 candidates from 0 to n, so at least one is free. The search goes
// down from n: for {1, 2} it finds 2 and 1 taken and gives 0; for {0, 1, 3} it finds 3 taken and
// gives 2; for {5, 9} it takes 2 at once.
TEST_F(GameUsersTest, ChosenIDIsTheHighestFreeNotAboveTheCount) {
    const struct {
        std::vector<u32> aExisting;
        u32 iChosen;
    } cases[] = {{{}, 0}, {{0, 1}, 2}, {{1, 2}, 0}, {{0, 2}, 1}, {{5, 9}, 2}, {{0, 1, 3}, 2}};
    for (const auto& c : cases) {
        // The count of users decides the result, so each case has to start from an empty game.
        pGame->DestroyAllPlayers();
        for (u32 id : c.aExisting) ASSERT_NE(pGame->CreatePlayer(id, 0, 0), nullptr);
        GamePlayer* user = pGame->CreatePlayer(Game::kChoosePlayerID, 0, 0);
        ASSERT_NE(user, nullptr);
        EXPECT_EQ(user->GetID(), c.iChosen);
        EXPECT_EQ(pGame->GetPlayer(c.iChosen), user);
        EXPECT_EQ(user->GetGame(), pGame);
    }
}

TEST_F(GameUsersTest, CreateAndDestroyFillTheJoinAndLeaveTables) {
    LogRecorder log;
    GamePlayer* first = pGame->CreatePlayer(1, 0, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(log.Has("6:Created player 1"));
    // An existing ID gives the existing user, and nothing else happens.
    log.Clear();
    EXPECT_EQ(pGame->CreatePlayer(1, 0, 0), first);
    EXPECT_TRUE(log.Get().empty());
    EXPECT_EQ(UserIDs(), std::vector<u32>({1}));
    EXPECT_EQ(Keys(pGame->GetNewConnectedPlayers()), std::vector<u32>({1}));

    // Announced users leave the joined table; a user that joins and leaves before the next
    // announcement is in neither table.
    pGame->HandleNewConnectedPlayers();
    EXPECT_TRUE(Keys(pGame->GetNewConnectedPlayers()).empty());
    ASSERT_NE(pGame->CreatePlayer(2, 0, 0), nullptr);
    EXPECT_TRUE(pGame->DestroyPlayer(2));
    EXPECT_TRUE(log.Has("6:Destroyed player 2"));
    EXPECT_TRUE(Keys(pGame->GetNewConnectedPlayers()).empty());
    EXPECT_TRUE(Keys(pGame->GetNewDisconnectedPlayers()).empty());
    // User 1 was announced above, so its departure is recorded, unlike that of user 2. The second
    // destroy finds no such user and returns false.
    EXPECT_TRUE(pGame->DestroyPlayer(1));
    EXPECT_EQ(Keys(pGame->GetNewDisconnectedPlayers()), std::vector<u32>({1}));
    EXPECT_FALSE(pGame->DestroyPlayer(1));
    EXPECT_EQ(pGame->GetPlayerCount(), 0u);
    EXPECT_EQ(pGame->GetLocalPlayerCount(), 0u);
    pGame->HandleNewDisconnectedPlayers();
    EXPECT_TRUE(Keys(pGame->GetNewDisconnectedPlayers()).empty());
}

// Render order sorts by display first, then by higher priority, then by lower ID. User 1 has the
// highest priority, 255, but comes last at first because it is on display 1; moved to display 0 it
// leads. The local list stays in ID order throughout.
TEST_F(GameUsersTest, RenderOrderAndLocalLists) {
    const struct {
        u32 iID;
        u8 iDisplay;
        u8 iPriority;
    } users[] = {{4, 0, 127}, {7, 0, 200}, {1, 1, 255}};
    for (const auto& u : users) {
        GamePlayer* user = pGame->CreatePlayer(u.iID, 0, 0);
        ASSERT_NE(user, nullptr);
        user->SetDisplay(u.iDisplay);
        user->SetRenderPriority(u.iPriority);
    }
    EXPECT_EQ(LocalIDs(), std::vector<u32>({1, 4, 7}));
    EXPECT_EQ(RenderOrder(), std::vector<u32>({7, 4, 1}));

    // A distant user is in neither list; equal display and priority fall back to the ID.
    GamePlayer* distant = pGame->CreatePlayer(2, 0, 0);
    distant->SetLocal(false);
    EXPECT_EQ(LocalIDs(), std::vector<u32>({1, 4, 7}));
    pGame->GetPlayer(7)->SetRenderPriority(127);
    EXPECT_EQ(RenderOrder(), std::vector<u32>({4, 7, 1}));
    pGame->GetPlayer(1)->SetDisplay(0);
    EXPECT_EQ(RenderOrder(), std::vector<u32>({1, 4, 7}));
    distant->SetLocal(true);
    EXPECT_EQ(LocalIDs(), std::vector<u32>({1, 2, 4, 7}));
    EXPECT_TRUE(pGame->DestroyPlayer(4));
    // User 2 was given no display or priority here, so its place between 1 and 7 rests on the
    // values a new user starts with.
    EXPECT_EQ(RenderOrder(), std::vector<u32>({1, 2, 7}));
}

// Follows one renumbering through the places that hold the ID: the user, the game's lookup, the
// default ID, the scene's user list and the joined table.
TEST_F(GameUsersTest, SetPlayerIDRenumbers) {
    Scene* scene = Kernel::GetInstance()->GetSceneFactory()->CreateTemporaryScene(nullptr);
    scene->SetSceneID(0x1234);
    ASSERT_TRUE(pGame->SetDefaultPlayerID(1));
    GamePlayer* user = pGame->CreatePlayer(1, 0, 0);
    ASSERT_NE(pGame->CreatePlayer(2, 0, 0), nullptr);
    user->SetScene(scene);
    LogRecorder log;

    EXPECT_TRUE(pGame->SetPlayerID(1, 5));
    EXPECT_EQ(user->GetID(), 5u);
    EXPECT_EQ(pGame->GetPlayer(5), user);
    EXPECT_EQ(pGame->GetPlayer(1), nullptr);
    EXPECT_EQ(pGame->GetDefaultPlayerID(), 5u);
    EXPECT_TRUE(log.Has("6:Changed user ID from 1 to 5"));
    EXPECT_FALSE(scene->HasPlayer(1));
    EXPECT_TRUE(scene->HasPlayer(5));
    // Neither user has been announced yet, so the entry for 1 has to become 5; left as it was, the
    // announcement would name an ID that no user has.
    EXPECT_EQ(Keys(pGame->GetNewConnectedPlayers()), std::vector<u32>({2, 5}));
    // The local lists are not rebuilt: the user keeps its place until the next rebuild.
    EXPECT_EQ(pGame->GetLocalPlayerAt(0), user);

    // A taken ID is refused; the user and the default ID stay.
    EXPECT_FALSE(pGame->SetPlayerID(5, 2));
    EXPECT_EQ(user->GetID(), 5u);
    EXPECT_EQ(pGame->GetDefaultPlayerID(), 5u);
    EXPECT_EQ(pGame->GetPlayer(2)->GetID(), 2u);
    // The ID that means "choose" is never a user's.
    EXPECT_FALSE(pGame->SetPlayerID(5, Game::kChoosePlayerID));
    // Renumbering a user to the ID it already has counts as success, not as a clash with itself.
    EXPECT_TRUE(pGame->SetPlayerID(5, 5));

    // With no user of that ID only the default ID moves.
    EXPECT_TRUE(pGame->SetDefaultPlayerID(8));
    EXPECT_TRUE(pGame->SetPlayerID(8, 9));
    EXPECT_EQ(pGame->GetDefaultPlayerID(), 9u);
    // No user has ID 3 and it is not the default, so the call succeeds and the default stays 9.
    EXPECT_TRUE(pGame->SetPlayerID(3, 4));
    EXPECT_EQ(pGame->GetDefaultPlayerID(), 9u);

    // The user leaves the scene before the test drops its own reference to it.
    user->SetScene(nullptr);
    scene->Release();
}

TEST_F(GameUsersTest, SetDefaultPlayerIDRenumbersTheDefaultUser) {
    GamePlayer* user = pGame->CreatePlayer(0, 0, 0);
    ASSERT_NE(pGame->CreatePlayer(7, 0, 0), nullptr);
    // Empties the joined table first, so an entry found after the renumbering could only come from
    // the renumbering itself.
    pGame->HandleNewConnectedPlayers();
    LogRecorder log;

    EXPECT_TRUE(pGame->SetDefaultPlayerID(3));
    EXPECT_EQ(pGame->GetDefaultPlayerID(), 3u);
    EXPECT_EQ(user->GetID(), 3u);
    EXPECT_EQ(pGame->GetPlayer(3), user);
    // The old ID 0 is printed without the 0x prefix that the new one gets, so the expected text
    // differs in form on its two sides.
    EXPECT_TRUE(log.Has("6:Changed default user ID from 00000000 to 0x00000003"));
    // No joined or left entry for a renumbering.
    EXPECT_TRUE(Keys(pGame->GetNewConnectedPlayers()).empty());
    EXPECT_TRUE(Keys(pGame->GetNewDisconnectedPlayers()).empty());

    // ID 7 belongs to the other user, so the whole change is refused: default ID and user both
    // keep 3.
    EXPECT_FALSE(pGame->SetDefaultPlayerID(7));
    EXPECT_EQ(pGame->GetDefaultPlayerID(), 3u);
    EXPECT_EQ(user->GetID(), 3u);
    EXPECT_FALSE(pGame->SetDefaultPlayerID(Game::kChoosePlayerID));
    EXPECT_TRUE(pGame->SetDefaultPlayerID(3));
}

TEST_F(GameUsersTest, OnlyTheDefaultUserGetsTheDefaultModels) {
    AIModel* models[2] = {};
    for (u32 i = 0; i < 2; ++i) {
        ASSERT_TRUE(AIModel::Create(&models[i]));
        models[i]->SetName(String(i == 0 ? "Hero" : "Inventory"));
        ASSERT_TRUE(pGame->AddDefaultPlayerAIModel(models[i]));
        // The test gives up its reference once the model is added; the game has to keep the model
        // alive for the user created further down.
        models[i]->Release();
    }
    // Set before either user exists, because the models are handed out when a user is created with
    // the default ID. User 1 therefore gets none, and user 2 gets both in the order they were
    // added.
    ASSERT_TRUE(pGame->SetDefaultPlayerID(2));
    GamePlayer* other = pGame->CreatePlayer(1, 0, 0);
    EXPECT_EQ(other->GetAIController()->GetAIInstanceCount(), 0u);
    GamePlayer* user = pGame->CreatePlayer(2, 0, 0);
    const AIController* controller = user->GetAIController();
    ASSERT_EQ(controller->GetAIInstanceCount(), 2u);
    EXPECT_EQ(controller->GetAIInstanceAt(0)->GetModel(), models[0]);
    EXPECT_EQ(controller->GetAIInstanceAt(1)->GetModel(), models[1]);
    EXPECT_EQ(controller->GetAIInstanceAt(0)->GetOwnerUser(), user);
}

TEST_F(GameUsersTest, OnlyTheDefaultUserGetsTheInitialEnvironment) {
    AIVariable level;
    level.SetNumberValue(3.0f);
    ASSERT_NE(pGame->SetPlayerInitialEnvironmentVariable(String("level"), level), nullptr);

    GamePlayer* other = pGame->CreatePlayer(4, 0, 0);
    EXPECT_EQ(other->GetEnvironmentVariableCount(), 0u);
    // Created under the game's current default ID, whatever its value; user 4 above shows that
    // another ID starts with no variables.
    GamePlayer* user = pGame->CreatePlayer(pGame->GetDefaultPlayerID(), 0, 0);
    ASSERT_EQ(user->GetEnvironmentVariableCount(), 1u);
    EXPECT_EQ(user->GetEnvironmentVariable(String("level"))->GetNumberValue(), 3.0f);
    // A copy: the game's table is untouched by the user's changes.
    user->GetEnvironmentVariable(String("level"))->SetNumberValue(9.0f);
    EXPECT_EQ(pGame->GetPlayerInitialEnvironmentVariable(String("level"))->GetNumberValue(), 3.0f);
}

}  // namespace
