/*
 * Drives the game manager's changes to a game's user table: adding, removing and renumbering
 * users, resetting, and working out the game's key. Each fixture test starts from one local and
 * one distant user, calls the manager and compares the whole table as text, so an unwanted change
 * to another user shows too. Where the network matters, a test links a network manager and the
 * game manager in both directions, each through its own Init. The game has to be linked with
 * InitGame before the user calls have any effect.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ClientCore/Engine/GameManager.h"
#include "ClientCore/Network/NetworkManager.h"
#include "ClientCore/Network/QMBIN/QMBINConnectionManager.h"
#include "ClientCore/Network/QMBIN/QMBINRequest.h"
#include "EngineCore/HighLevel/Game/GameFactory.h"
#include "tests/EngineCore/HighLevel/Game/GameFileBytes.h"
#include "tests/EngineCore/HighLevel/Game/GameUserTestSupport.h"
#include "tests/support/TemporaryFolder.h"

using namespace Velmora::ClientCore;
using Velmora::EngineCore::Game;
using Velmora::EngineCore::GamePlayer;
using Velmora::EngineCore::GameUserTest;
using Velmora::EngineCore::u32;

namespace {

class GameManagerTest : public GameUserTest {
protected:
    void SetUp() override {
        GameUserTest::SetUp();
        // The game is linked first because AddGamePlayer below does nothing while the manager has
        // no game.
        oManager.InitGame(pGame, "");
        // User 0 is local, user 1 distant in scene 4.
        ASSERT_NE(pGame->CreatePlayer(0, 0, 0), nullptr);
        oManager.AddGamePlayer(1, 4);
    }
    void TearDown() override {
        // The manager is a member and outlives TearDown, so it lets go of the game before the base
        // fixture takes its turn.
        oManager.InitGame(nullptr, "");
        GameUserTest::TearDown();
    }
    // "id:scene:L" for a local user, "id:scene:D" for a distant one, in table order.
    std::vector<std::string> Users() const {
        std::vector<std::string> users;
        for (u32 i = 0; i < pGame->GetPlayerCount(); ++i) {
            const GamePlayer* user = pGame->GetPlayerAt(i);
            users.push_back(std::to_string(user->GetID()) + ":" + std::to_string(user->GetSceneID()) +
                            (user->IsLocal() ? ":L" : ":D"));
        }
        return users;
    }

    GameManager oManager;
};

TEST_F(GameManagerTest, AddGamePlayerMakesDistantUsersAndMovesOnlyThem) {
    EXPECT_EQ(Users(), std::vector<std::string>({"0:0:L", "1:4:D"}));
    EXPECT_EQ(pGame->GetLocalPlayerCount(), 1u);
    // The rows run on one table, each building on the one before. Asking for scene 9 leaves local
    // user 0 in scene 0, while distant user 1 moves to 9 and then to 0, which is a scene like the
    // others here. The unknown user 7 is created as a distant one.
    const struct {
        u32 iUser;
        u32 iScene;
        std::vector<std::string> aUsers;
    } cases[] = {
        {0, 9, {"0:0:L", "1:4:D"}},
        {1, 9, {"0:0:L", "1:9:D"}},
        {1, 0, {"0:0:L", "1:0:D"}},
        {7, 3, {"0:0:L", "1:0:D", "7:3:D"}},
    };
    for (const auto& c : cases) {
        oManager.AddGamePlayer(c.iUser, c.iScene);
        EXPECT_EQ(Users(), c.aUsers) << c.iUser << " to " << c.iScene;
    }
    EXPECT_EQ(pGame->GetLocalPlayerCount(), 1u);
}

TEST_F(GameManagerTest, RemoveGamePlayerDestroysDistantUsersOnly) {
    oManager.AddGamePlayer(5, 2);
    // The rows are cumulative. With three users, position 3 is just past the end and changes
    // nothing, and neither does the unknown ID 42. Position 0 and ID 0 both name the local user,
    // who stays. Position 2 is user 5, and ID 1 then leaves the local user alone.
    const struct {
        bool bAt;
        u32 iValue;
        std::vector<std::string> aUsers;
    } cases[] = {
        {false, 0, {"0:0:L", "1:4:D", "5:2:D"}},
        {false, 42, {"0:0:L", "1:4:D", "5:2:D"}},
        {true, 3, {"0:0:L", "1:4:D", "5:2:D"}},
        {true, 0, {"0:0:L", "1:4:D", "5:2:D"}},
        {true, 2, {"0:0:L", "1:4:D"}},
        {false, 1, {"0:0:L"}},
    };
    for (const auto& c : cases) {
        if (c.bAt) {
            oManager.RemoveGamePlayerAt(c.iValue);
        } else {
            oManager.RemoveGamePlayer(c.iValue);
        }
        EXPECT_EQ(Users(), c.aUsers) << (c.bAt ? "at " : "user ") << c.iValue;
    }
}

TEST_F(GameManagerTest, ChangePlayerIDRenumbersDifferentIDsOnly) {
    oManager.ChangePlayerID(1, 1);
    EXPECT_EQ(Users(), std::vector<std::string>({"0:0:L", "1:4:D"}));
    // Renumbering 0 to 3 also moves the user behind user 1, as the table is ordered by ID, and the
    // default player's ID follows.
    oManager.ChangePlayerID(0, 3);
    EXPECT_EQ(Users(), std::vector<std::string>({"1:4:D", "3:0:L"}));
    EXPECT_EQ(pGame->GetDefaultPlayerID(), 3u);
    // A taken ID leaves both users as they are.
    oManager.ChangePlayerID(1, 3);
    EXPECT_EQ(Users(), std::vector<std::string>({"1:4:D", "3:0:L"}));
}

TEST_F(GameManagerTest, ChangePlayerIDDropsTheOldIDsQMBINConnections) {
    NetworkManager network;
    network.Init(nullptr, &oManager);
    oManager.Init(&network);
    QMBINConnectionManager* connections = network.GetQMBINConnectionManager();
    ASSERT_NE(connections, nullptr);
    QMBINRequest* c = connections->AddConnection(-1);
    connections->AssignBufferRequest(c, 3);
    connections->AssignStreamRequest(c, 3);
    // Old and new ID are equal and there is no user 3, yet both assignments go: dropping
    // connections does not depend on a user being renumbered.
    oManager.ChangePlayerID(3, 3);
    EXPECT_FALSE(connections->HasAssignedBuffer(3));
    EXPECT_EQ(connections->GetStreamRequestForUser(3), nullptr);
    EXPECT_EQ(Users(), std::vector<std::string>({"0:0:L", "1:4:D"}));
    oManager.Init(nullptr);
}

TEST_F(GameManagerTest, WithoutAGameNothingHappens) {
    // Only the manager loses the game. The fixture's pointer still reaches it, so Users() can show
    // below that none of the calls touched the table.
    oManager.InitGame(nullptr, "");
    EXPECT_EQ(oManager.GetGameKey(), 0u);
    oManager.AddGamePlayer(9, 1);
    oManager.RemoveGamePlayer(1);
    oManager.RemoveGamePlayerAt(1);
    oManager.ChangePlayerID(1, 8);
    oManager.Reset(true);
    EXPECT_EQ(Users(), std::vector<std::string>({"0:0:L", "1:4:D"}));
}

TEST_F(GameManagerTest, ResetRemovesTheDistantUsersAndResetsTheNetwork) {
    oManager.AddGamePlayer(5, 2);
    NetworkManager network;
    network.Init(nullptr, &oManager);
    oManager.Init(&network);
    // A key other than 0 is set so that the reset to 0 is visible.
    network.GetNetworkInfos()->iCurrentServerKey = 3;
    oManager.Reset(false);
    EXPECT_EQ(Users(), std::vector<std::string>({"0:0:L"}));
    EXPECT_TRUE(network.IsHalted());
    EXPECT_EQ(network.GetNetworkInfos()->iCurrentServerKey, 0u);
}

TEST_F(GameManagerTest, ManagersForgetEachOtherWhenOneGoes) {
    NetworkManager* network = NetworkManager::GetNewNetworkManager();
    ASSERT_NE(network, nullptr);
    network->Init(nullptr, &oManager);
    oManager.Init(network);
    // The network manager goes first here. The second half turns the order round: the game manager
    // dies at the end of the inner block while the network manager lives on.
    Velmora::EngineCore::Free(network);
    EXPECT_EQ(oManager.GetNetworkManager(), nullptr);

    NetworkManager other;
    {
        GameManager games;
        other.Init(nullptr, &games);
        games.Init(&other);
    }
    EXPECT_EQ(other.GetGameManager(), nullptr);
}

TEST_F(GameManagerTest, GameKeyIsTheGameIDElseItsNameCrcMixed) {
    const struct {
        const char* sName;
        u32 iKey;
    } cases[] = {{"Demo", 0x767050a2u}, {"", 0x203Cu}};
    // The game is handed over again after each rename, before its key is read. An empty name still
    // gives a key other than 0, which is the answer without a game.
    for (const auto& c : cases) {
        pGame->SetName(c.sName);
        oManager.InitGame(pGame, "");
        EXPECT_EQ(oManager.GetGameKey(), c.iKey) << c.sName;
    }
}

TEST_F(GameManagerTest, AGameFileIdentifierIsTheKey) {
    Velmora::Test::TemporaryFolder folder;
    Velmora::Test::GamContent content;
    content.iID = 0x00C0FFEE;
    folder.WriteFile("Games/Keyed.gam", Velmora::Test::AsText(Velmora::Test::GamFile(content, 18)));
    Velmora::EngineCore::Kernel* kernel = Velmora::EngineCore::Kernel::GetInstance();
    kernel->SetWorkPath(folder.GetPath().c_str());
    Game* keyed = kernel->GetGameFactory()->GetGame("Keyed");
    // The work path is replaced before the assertion, which ends the test when the load fails, so
    // the kernel does not keep the temporary folder's path.
    kernel->SetWorkPath("");
    ASSERT_NE(keyed, nullptr);
    GameManager manager;
    manager.InitGame(keyed, "");
    EXPECT_EQ(manager.GetGameKey(), 0x00C0FFEEu);
    // The manager drops the game before the test releases its own hold on it.
    manager.InitGame(nullptr, "");
    keyed->Release();
}

TEST(GameManager, LANUserIDsCountUpFromOne) {
    GameManager manager;
    EXPECT_EQ(manager.TakeNewUserID(), 1u);
    EXPECT_EQ(manager.TakeNewUserID(), 2u);
    EXPECT_TRUE(manager.GetPendingDocument().IsEmpty());
}

}  // namespace
