// The game manager in a multiplayer session, against a version-2 QMBIN server written from the frame
// tables (tests/data/network/qmbin_peer.py): a further local user asks once for a connection of
// its own, and a local user's scene changes and leaving reach the server.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "tests/ClientCore/Network/QMBIN/QMBINTestSupport.h"
#include "tests/support/ScriptedServer.h"

using namespace Velmora;
using namespace Velmora::Test;
using ClientCore::NetworkInfos;

namespace {

class GameManagerSessionTest : public QMBINTest {
protected:
    // The client chose the peer's session "Default" and joins it as user 7 (renumbered from 1); the
    // distant user 9 is there already. The session counts as connected once the list arrives:
    // user 9 shows that the join's answer was handled too.
    void Join() {
        ChooseServer();
        pNetwork->GetNetworkInfos()->iCurrentSessionStatus = NetworkInfos::kStatusPending;
        const std::string join = Hex(U32Bytes(oGames.GetGameKey()) + Text("Default"));
        const std::string script = R"({"on": {"4096": [["Y", 1, 4096, "0255)" + Hex(U32Bytes(1) + U32Bytes(7)) +
                                   R"("]], "4": [["Y", 7, 4, ")" +
                                   Hex(U32Bytes(1) + Text("Default") + U32Bytes(1)) + R"("]], "1": [["Y", 7, 1, ")" +
                                   join + R"("], ["Y", 9, 1, ")" + join + R"("]]}})";
        pPeer.reset(new ScriptedServer("qmbin_peer.py", {"server", oFolder.WriteFile("peer.json", script)}, oFolder));
        ASSERT_GT(pPeer->GetPort(), 0);
        pManager->SetHost("127.0.0.1", static_cast<unsigned short>(pPeer->GetPort()));
        ASSERT_TRUE(Frames([&] { return Connected() && pGame->GetPlayer(7) && pGame->GetPlayer(9); }))
            << Users() << "\n" << Received();
        ASSERT_EQ(pManager->GetLocalMessageRequest()->GetServerVersion(), 2);
    }
    bool Connected() const {
        return EngineCore::Kernel::GetInstance()->GetNetworkInfos()->iSessionStatus ==
               EngineCore::Kernel::NetworkInfos::kConnectionStatusConnected;
    }
    // The client's frames, the game manager's before the network's, every millisecond until done()
    // or the time is up.
    bool Frames(const std::function<bool()>& done, double seconds = 10.0) {
        return RunUntil(
            [&] {
                oGames.RunOneFrame();
                return done();
            },
            seconds);
    }
    std::string Received() const { return pPeer ? pPeer->Request(0) : std::string(); }
    // The system frames the peer received about the user with the command.
    int Count(u32 user, u32 command) const {
        const std::string prefix = "T " + std::to_string(user) + " " + std::to_string(command) + " ";
        std::istringstream text(Received());
        int count = 0;
        for (std::string line; std::getline(text, line);) count += line.rfind(prefix, 0) == 0;
        return count;
    }

    TemporaryFolder oFolder;
    std::unique_ptr<ScriptedServer> pPeer;
};

TEST_F(GameManagerSessionTest, AFurtherLocalUserAsksOnceForAConnection) {
    ASSERT_NE(pGame->CreatePlayer(8, 0, 0), nullptr);
    // Outside a session nothing is asked.
    oGames.RunOneFrame();
    EXPECT_FALSE(pManager->HasAssignedBuffer(8));
    Join();
    const std::string request = "T 8 16384 02" + Hex(U32Bytes(oGames.GetGameKey()));
    ASSERT_TRUE(Frames([&] { return Count(8, 16384) > 0; })) << Received();
    EXPECT_NE(Received().find(request + "\n"), std::string::npos) << Received();
    EXPECT_TRUE(pManager->HasAssignedBuffer(8));
    // Reserved, the user asks no more; nor does the current user, which has its connection.
    for (int frame = 0; frame < 50; ++frame) {
        oGames.RunOneFrame();
        pNetwork->RunOneFrame();
    }
    EXPECT_EQ(Count(8, 16384), 1) << Received();
    EXPECT_EQ(Count(7, 16384), 0) << Received();
}

TEST_F(GameManagerSessionTest, ALocalUsersSceneChangesAndLeavingReachTheServer) {
    EngineCore::Scene* scene = EngineCore::Kernel::GetInstance()->GetSceneFactory()->CreateTemporaryScene(nullptr);
    ASSERT_NE(scene, nullptr);
    scene->SetSceneID(4);
    EngineCore::GamePlayer* local = pGame->GetPlayer(1);
    // Outside a session a scene change is not told.
    local->SetScene(scene);
    local->SetScene(nullptr);
    Join();
    local = pGame->GetPlayer(7);
    EngineCore::GamePlayer* distant = pGame->GetPlayer(9);

    local->SetScene(scene);
    distant->SetScene(scene);
    ASSERT_TRUE(Frames([&] { return Count(7, 16) == 1; })) << Received();
    local->SetScene(nullptr);
    distant->SetScene(nullptr);
    ASSERT_TRUE(Frames([&] { return Count(7, 32) == 1; })) << Received();
    // The local user leaves the session and stays in the game.
    oGames.RemoveGamePlayer(7);
    ASSERT_TRUE(Frames([&] { return Count(7, 2) == 1; })) << Received();
    EXPECT_EQ(Users(), "7L 9R0");
    for (u32 code : {1u, 16u, 32u, 2u}) EXPECT_EQ(Count(9, code), 0) << code;
    EXPECT_EQ(Count(1, 16), 0) << Received();
    scene->Release();
}

TEST_F(GameManagerSessionTest, ClosingTheConnectionTellsOnceThatEachLocalUserLeaves) {
    Join();
    pManager->GetLocalMessageRequest()->Disconnect();
    ASSERT_TRUE(Frames([&] { return Count(7, 2) > 0; })) << Received();
    EXPECT_FALSE(Frames([&] { return Count(7, 2) > 1; }, 0.3)) << Received();
    EXPECT_EQ(Users(), "7L");
}

}  // namespace
