// A client's conversation with a QMBIN server written from the frame tables (tests/data/network/
// qmbin_peer.py): a version-2 server's login, session list, join and pongs, a version-1 server's
// identifier in the list trailer, and a refusal that leaves the server.
#include <gtest/gtest.h>

#include <sstream>

#include "tests/ClientCore/Network/QMBIN/QMBINTestSupport.h"
#include "tests/support/ScriptedServer.h"

using namespace Velmora;
using namespace Velmora::Test;
using ClientCore::NetworkInfos;

namespace {

class QMBINServerTest : public QMBINTest {
protected:
    // The peer as a server with the script given; the client chose it and its session "Default".
    void Connect(const std::string& script) {
        ChooseServer();
        pPeer.reset(new ScriptedServer("qmbin_peer.py", {"server", oFolder.WriteFile("peer.json", script)}, oFolder));
        ASSERT_GT(pPeer->GetPort(), 0);
        pManager->SetHost("127.0.0.1", static_cast<unsigned short>(pPeer->GetPort()));
    }
    std::string Received() const { return pPeer->Request(0); }
    bool HasReceived(const std::string& line) const {
        std::istringstream text(Received());
        for (std::string l; std::getline(text, l);)
            if (l == line) return true;
        return false;
    }
    std::string Key() const { return U32Bytes(oGames.GetGameKey()); }

    TemporaryFolder oFolder;
    std::unique_ptr<ScriptedServer> pPeer;
};

TEST_F(QMBINServerTest, AVersion2ServerLogsTheClientInJoinsItAndPongs) {
    const std::string list = U32Bytes(1) + Text("Default") + U32Bytes(1);
    const std::string join = Hex(Key() + Text("Default"));
    // The session was chosen before the identifier came: the login answer sends the join. A ping
    // delay is known: the test sends the pings.
    pNetwork->GetNetworkInfos()->iCurrentSessionStatus = NetworkInfos::kStatusPending;
    pManager->SetLastPingDelay(0.05f);
    Connect(R"({"on": {"4096": [["Y", 1, 4096, "0255)" + Hex(U32Bytes(1) + U32Bytes(7)) + R"("]],
                      "4": [["Y", 7, 4, ")" +
            Hex(list) + R"("]],
                      "1": [["Y", 7, 1, ")" +
            join + R"("], ["Y", 9, 1, ")" + join + R"("],
                            ["Y", 9, 16, ")" +
            Hex(U32Bytes(5)) + R"("]],
                      "256": [["Y", 7, 512, "", [0.2, 0.4]]]}})");
    ASSERT_TRUE(RunUntil([&] { return Users() == "7L 9R5"; })) << Users() << "\n" << Received();
    EXPECT_TRUE(HasReceived("T 7 1 " + join)) << Received();
    EXPECT_EQ(pManager->GetBufferRequestForUser(7), pManager->GetLocalMessageRequest());
    EXPECT_EQ(pManager->GetBufferRequestForUser(9), pManager->GetLocalMessageRequest());
    const NetworkInfos* infos = pNetwork->GetNetworkInfos();
    EXPECT_EQ(infos->iCurrentServerStatus, NetworkInfos::kStatusConnected);
    EXPECT_EQ(infos->iCurrentSessionStatus, NetworkInfos::kStatusConnected);
    ASSERT_EQ(ChosenServer().oSessions.GetCount(), 1u);
    EXPECT_STREQ(ChosenServer().oSessions.GetValueAt(0).sName.GetText(), "Default");
    EXPECT_EQ(pManager->GetLocalMessageRequest()->GetServerVersion(), 2);

    // The first pong comes 0.2 s after its ping, the next one 0.4 s. A loaded machine adds its
    // own delay to the way there and back, so a measure is at least the server's wait and stays
    // below the next one's; the average halves the distance to each new measure.
    EXPECT_EQ(ChosenServer().fAveragePing, 0.0f);
    pManager->GetLocalMessageRequest()->Ping();
    ASSERT_TRUE(RunUntil([&] { return ChosenServer().fCurrentPing > 0.0f; }));
    const float first = ChosenServer().fCurrentPing;
    EXPECT_GT(first, 0.19f);
    EXPECT_LT(first, 0.4f);
    EXPECT_FLOAT_EQ(ChosenServer().fAveragePing, first * 0.5f);
    pManager->GetLocalMessageRequest()->Ping();
    ASSERT_TRUE(RunUntil([&] { return ChosenServer().fCurrentPing != first; }));
    const float second = ChosenServer().fCurrentPing;
    EXPECT_GT(second, 0.39f);
    EXPECT_LT(second, 0.6f);
    EXPECT_FLOAT_EQ(ChosenServer().fAveragePing, (first * 0.5f + second) * 0.5f);
}

TEST_F(QMBINServerTest, AVersion1ServerGivesTheIdentifierInTheListTrailer) {
    const std::string list = U32Bytes(1) + Text("Default") + U32Bytes(1) + "U" + U32Bytes(11);
    Connect(R"({"on": {"4": [["S", 1, 4, ")" + Hex(list) + R"("]]}})");
    ASSERT_TRUE(RunUntil([&] { return Users() == "11L"; })) << Users() << "\n" << Received();
    EXPECT_EQ(pManager->GetLocalMessageRequest()->GetServerVersion(), 1);
    EXPECT_EQ(pManager->GetBufferRequestForUser(11), pManager->GetLocalMessageRequest());
    // Later commands are of version 1.
    pManager->GetLocalMessageRequest()->SendSystemMessage(ClientCore::MessageBuilder::kServerCommandUserNoScene, 11, 0,
                                                          false);
    EXPECT_TRUE(RunUntil([&] { return HasReceived("S 11 32 "); })) << Received();
}

TEST_F(QMBINServerTest, ARefusalLeavesTheServer) {
    Connect(R"({"on": {"4096": [["Y", 1, 1024, ""]]}})");
    ASSERT_TRUE(RunUntil([&] { return !pManager->IsRunning(); })) << Received();
    const NetworkInfos* infos = pNetwork->GetNetworkInfos();
    EXPECT_EQ(infos->iCurrentServerKey, 0u);
    EXPECT_EQ(infos->iCurrentServerStatus, NetworkInfos::kStatusNone);
    EXPECT_EQ(infos->iCurrentSessionStatus, NetworkInfos::kStatusNone);
    EXPECT_EQ(EngineCore::Kernel::GetInstance()->GetNetworkInfos()->iCurrentServerID, 0u);
}

}  // namespace
