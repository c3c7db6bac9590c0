// A client against a LAN host running in a process of its own (tests/data/network/QMBINHost.cpp):
// it logs in, joins the session the host's own user joined through its loopback, and exchanges
// messages with that user; and a LAN search finds the host.
#include <gtest/gtest.h>

#include "tests/ClientCore/Network/QMBIN/QMBINTestSupport.h"
#include "tests/support/ScriptedServer.h"

using namespace Velmora;
using namespace Velmora::Test;
using ClientCore::NetworkInfos;
using EngineCore::Kernel;

namespace {

class QMBINHostTest : public QMBINTest {
protected:
    void SetUp() override {
        QMBINTest::SetUp();
        pHost.reset(new ScriptedServer(ScriptedServer::Program{VELMORA_TEST_QMBIN_HOST}, {}, oFolder));
        ASSERT_GT(pHost->GetPort(), 0);
    }
    void TearDown() override {
        pHost.reset();
        QMBINTest::TearDown();
    }
    // What the host's user received, as the host recorded it.
    std::string HostRecord() const { return TemporaryFolder::ReadFile(oFolder / "record"); }

    TemporaryFolder oFolder;
    std::unique_ptr<ScriptedServer> pHost;
};

TEST_F(QMBINHostTest, AClientLogsInJoinsAndExchangesMessagesWithTheHostsUser) {
    ChooseServer();
    pNetwork->GetNetworkInfos()->iCurrentSessionStatus = NetworkInfos::kStatusPending;
    pManager->SetHost("127.0.0.1", static_cast<unsigned short>(pHost->GetPort()));
    // The host's user took identifier 1 when it logged in through its loopback, the client gets 2;
    // joining, the client learns the host's user is in the session.
    ASSERT_TRUE(RunUntil([&] { return Users() == "1R0 2L"; })) << Users();
    EXPECT_EQ(pNetwork->GetNetworkInfos()->iCurrentSessionStatus, NetworkInfos::kStatusConnected);
    ASSERT_EQ(ChosenServer().oSessions.GetCount(), 1u);
    EXPECT_STREQ(ChosenServer().oSessions.GetValueAt(0).sName.GetText(), "Default");
    EXPECT_EQ(ChosenServer().oSessions.GetValueAt(0).iUserCount, 2u);

    std::string record = Record(2, "onHello");
    const std::string answer = record;
    record.replace(3, 4, U32Bytes(1));
    const std::string frame = Frame('M', 2, 1, record);
    pManager->GetLocalMessageRequest()->SendAIMessages(static_cast<unsigned>(frame.size()), frame.data());
    ASSERT_TRUE(RunUntil([&] { return MainQueue() == answer; })) << Hex(MainQueue());
    EXPECT_EQ(HostRecord(), "message " + Hex(record) + "\n");
}

TEST_F(QMBINHostTest, ALANSearchFindsTheHost) {
    QMBINConnectionManager::SetLocalAddressOverride(0x7F000001u);
    pManager->Reset();
    Kernel::GetInstance()->NetworkSearchLANServer(static_cast<EngineCore::u16>(pHost->GetPort()));
    NetworkInfos* client = pNetwork->GetNetworkInfos();
    ASSERT_TRUE(RunUntil([&] { return client->iNetworkStatus == NetworkInfos::kNetworkSearchFinished; }));
    ASSERT_EQ(client->oQMBINServers.GetCount(), 1u);
    EXPECT_STREQ(client->oQMBINServers.GetValueAt(0).sHost.GetText(), "127.0.0.1");
    EXPECT_EQ(client->oQMBINServers.GetValueAt(0).iPort, pHost->GetPort());
}

}  // namespace
