// The connection worker against a QMBIN peer written from the frame tables (tests/data/network/
// qmbin_peer.py): connecting and logging in, messages both ways, idle pings, giving up on a silent
// server, a link dropped in the middle of a frame, servers that drop every link, floods of logins
// and of users, leaving a server, a LAN host relaying between two clients, a LAN search, and the hand-over of
// received frames between the worker and the frame. Also run under ThreadSanitizer as a program
// of its own.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "ClientCore/Network/NetworkInfos.h"
#include "ClientCore/Network/QMBIN/QMBINFrame.h"
#include "EngineCore/Kernel/KernelNetworkInfos.h"
#include "tests/ClientCore/Network/QMBIN/QMBINTestSupport.h"
#include "tests/support/ScriptedServer.h"

using namespace Velmora;
using namespace Velmora::Test;
using ClientCore::MessageBuilder;
using ClientCore::NetworkInfos;
using EngineCore::Kernel;

namespace {

class QMBINWorkerTest : public QMBINTest {
protected:
    // The lines "kind user target payload" the peer recorded on its connection n.
    static std::vector<std::string> Lines(const ScriptedServer& peer, int n) {
        std::vector<std::string> lines;
        std::istringstream text(peer.Request(n));
        for (std::string line; std::getline(text, line);) lines.push_back(line);
        return lines;
    }
    static bool Has(const std::vector<std::string>& lines, const std::string& line) {
        for (const std::string& l : lines)
            if (l == line) return true;
        return false;
    }
    // The lines of commands (the target field of a system frame) of that number.
    static size_t CountCommand(const std::vector<std::string>& lines, u32 command) {
        size_t count = 0;
        for (const std::string& line : lines) {
            std::istringstream fields(line);
            std::string kind;
            u32 user = 0, target = 0;
            if (fields >> kind >> user >> target && target == command) ++count;
        }
        return count;
    }
    static bool StartsWith(const std::vector<std::string>& lines, size_t index, const std::string& start) {
        return lines.size() > index && lines[index].rfind(start, 0) == 0;
    }
    std::string Script(const TemporaryFolder& folder, const std::string& json) {
        return folder.WriteFile("peer.json", json);
    }
    // The login answer of a version-2 server: the session "Default" with one user.
    static std::string SessionList() {
        return Hex(U32Bytes(1) + U32Bytes(8) + std::string("Default", 8) + U32Bytes(1));
    }
};

TEST_F(QMBINWorkerTest, AClientLogsInAndExchangesMessages) {
    const std::string record = Record(1, "onHello");
    TemporaryFolder folder;
    ScriptedServer peer("qmbin_peer.py",
                        {"server", Script(folder, R"({"on": {"4": [["Y", 1, 4, ")" + SessionList() + R"("],
                                                                     ["M", 7, 1, ")" + Hex(record) + R"("]]}})")},
                        folder);
    ASSERT_GT(peer.GetPort(), 0);
    pManager->SetHost("127.0.0.1", static_cast<unsigned short>(peer.GetPort()));
    EXPECT_TRUE(pManager->IsRunning());

    // The login and the hello went out first; the peer's message reached the game, and so did its
    // session list. The frame takes a connection's messages and its system answers apart, so the
    // message that came with the list can reach the game a frame before the list is read.
    ASSERT_TRUE(RunUntil([&] {
        return MainQueue() == record && pManager->GetLocalMessageRequest()->GetServerVersion() == 2;
    }));
    const std::vector<std::string> lines = Lines(peer, 0);
    EXPECT_TRUE(StartsWith(lines, 0, "T 1 4096 02" + Hex(U32Bytes(oGames.GetGameKey())))) << peer.Request(0);
    EXPECT_TRUE(StartsWith(lines, 1, "S 1 4 " + Hex(U32Bytes(oGames.GetGameKey())))) << peer.Request(0);

    const std::string reply = Record(1, "onReply");
    const std::string frame = Frame('M', 1, 7, reply);
    pManager->GetLocalMessageRequest()->SendAIMessages(static_cast<unsigned>(frame.size()), frame.data());
    EXPECT_TRUE(RunUntil([&] { return Has(Lines(peer, 0), "M 1 7 " + Hex(reply)); })) << peer.Request(0);

    // Leaving the server stops the worker and clears the current server everywhere.
    pNetwork->GetNetworkInfos()->iCurrentServerKey = 5;
    Kernel::GetInstance()->GetNetworkInfos()->iCurrentServerID = 5;
    pManager->SetHost("", 0xFFFF);
    EXPECT_FALSE(pManager->IsRunning());
    EXPECT_EQ(pNetwork->GetNetworkInfos()->iCurrentServerKey, 0u);
    EXPECT_EQ(Kernel::GetInstance()->GetNetworkInfos()->iCurrentServerID, 0u);
    // The user said goodbye, in the version the server's answers showed.
    EXPECT_TRUE(RunUntil([&] { return Has(Lines(peer, 0), "T 1 2 "); })) << peer.Request(0);
}

TEST_F(QMBINWorkerTest, ASilentServerIsPingedThenGivenUpAfterThreeIdleChecks) {
    // The frame that comes after the worker gave up resets the manager, whether frames ran while
    // it gave up or the worker had already gone when the next frame came.
    for (const bool framesMeanwhile : {true, false}) {
        SCOPED_TRACE(framesMeanwhile ? "frames meanwhile" : "no frame until the worker has gone");
        TemporaryFolder folder;
        ScriptedServer peer("qmbin_peer.py", {"server", Script(folder, "{}")}, folder);
        ASSERT_GT(peer.GetPort(), 0);
        pNetwork->SetIdleTimeOut(1);
        // A ping delay is known: no ping but the idle one goes out.
        pManager->SetLastPingDelay(0.05f);
        pManager->SetHost("127.0.0.1", static_cast<unsigned short>(peer.GetPort()));
        QMBINRequest* local = pManager->GetLocalMessageRequest();
        pManager->AssignBufferRequest(local, 1);
        pNetwork->GetNetworkInfos()->iCurrentServerKey = 5;

        ASSERT_TRUE(RunUntil([&] { return Has(Lines(peer, 0), "S 1 256 "); })) << peer.Request(0);
        // Two reconnections log in again; the third check gives up and stops the worker.
        if (framesMeanwhile) {
            ASSERT_TRUE(RunUntil([&] { return !pManager->HasAssignedBuffer(1); }));
        } else {
            const auto start = std::chrono::steady_clock::now();
            while (pManager->IsRunning() && std::chrono::steady_clock::now() - start < std::chrono::seconds(60))
                usleep(1000);
            ASSERT_FALSE(pManager->IsRunning());
            pNetwork->RunOneFrame();
        }
        EXPECT_FALSE(pManager->HasAssignedBuffer(1));
        EXPECT_FALSE(pManager->IsRunning());
        EXPECT_TRUE(StartsWith(Lines(peer, 1), 0, "T 1 4096 ")) << peer.Request(1);
        EXPECT_TRUE(StartsWith(Lines(peer, 2), 0, "T 1 4096 ")) << peer.Request(2);
        EXPECT_TRUE(Lines(peer, 3).empty());
        // The reset made new local connections for the next server.
        EXPECT_NE(pManager->GetLocalMessageRequest(), nullptr);
        EXPECT_EQ(pNetwork->GetNetworkInfos()->iCurrentServerKey, 0u);
    }
}

// A server that drops the link in the middle of its answer: the next connection starts with none
// of that frame, logs in again before anything else, and the identifier it is given is the one the
// client keeps.
TEST_F(QMBINWorkerTest, ALinkDroppedMidFrameLogsInAgainOnTheNextConnection) {
    TemporaryFolder folder;
    const std::string login = std::string("\x02\x55", 2) + U32Bytes(1);
    // 22 bytes of a 41-byte answer, then the close.
    const std::string cut = Frame('Y', 1, 4096, login + U32Bytes(66) + std::string(14, 'x'), "QMS3").substr(0, 22);
    ScriptedServer peer(
        "qmbin_peer.py",
        {"server", Script(folder, R"({"connections": [{"on": {"4096": [["raw", ")" + Hex(cut) + R"("], ["close"]]}},
                                                      {"on": {"4096": [["Y", 1, 4096, ")" +
                                                                               Hex(login + U32Bytes(77)) + R"("]]}}]})")},
        folder);
    ASSERT_GT(peer.GetPort(), 0);
    pNetwork->SetIdleTimeOut(1);
    pManager->SetLastPingDelay(0.05f);
    pManager->SetHost("127.0.0.1", static_cast<unsigned short>(peer.GetPort()));
    ASSERT_TRUE(RunUntil([&] { return pGame->GetDefaultPlayerID() == 77; }, 30)) << Users();
    EXPECT_EQ(Users(), "77L");
    EXPECT_TRUE(StartsWith(Lines(peer, 0), 0, "T 1 4096 ")) << peer.Request(0);
    EXPECT_TRUE(StartsWith(Lines(peer, 1), 0, "T 1 4096 ")) << peer.Request(1);
    // The answer on the second connection was read whole: no third connection was needed.
    EXPECT_TRUE(Lines(peer, 2).empty()) << peer.Request(2);
    EXPECT_EQ(pManager->GetBufferRequestForUser(77), pManager->GetLocalMessageRequest());
}

// A server that closes every link it accepts, or announces a frame longer than any may be, is
// connected to again only after the reconnection wait (the idle time-out), twice, and then given up
// on: three connections in all, where the link used to be reopened on every pass of the worker.
TEST_F(QMBINWorkerTest, AServerThatDropsEveryLinkIsTriedAgainOnlyAfterTheWait) {
    const std::string tooLong =
        std::string("QMS3Y", 5) + U32Bytes(ClientCore::QMBINFrame::kMaxPayloadSize + 1) + U32Bytes(1) + U32Bytes(4096);
    const struct {
        const char* sWhat;
        std::string sScript;
    } cases[] = {
        {"accepts and closes", R"({"greet": [["close"]]})"},
        {"announces an oversized frame", R"({"greet": [["raw", ")" + Hex(tooLong) + R"("]]})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sWhat);
        TemporaryFolder folder;
        ScriptedServer peer("qmbin_peer.py", {"server", Script(folder, c.sScript)}, folder);
        ASSERT_GT(peer.GetPort(), 0);
        // The peer makes one record file per connection it accepts.
        auto connections = [&] {
            int n = 0;
            while (access((folder / ("record." + std::to_string(n))).c_str(), F_OK) == 0) ++n;
            return n;
        };
        pNetwork->SetIdleTimeOut(1);
        pManager->SetLastPingDelay(0.05f);
        pManager->SetHost("127.0.0.1", static_cast<unsigned short>(peer.GetPort()));
        ASSERT_TRUE(RunUntil([&] { return !pManager->IsRunning() || connections() > 3; }));
        EXPECT_FALSE(pManager->IsRunning());
        // The peer may record the last connection after the worker has gone.
        RunUntil([&] { return connections() >= 3; }, 10);
        EXPECT_EQ(connections(), 3);
        pManager->SetHost("", 0xFFFF);
    }
}

// A client that sends 3,000 logins to a host is given identifiers for its first few users only;
// the others are dropped and never reach the host's tables.
TEST_F(QMBINWorkerTest, AHostGivesAClientItsFewUsersOnly) {
    const unsigned short port = FreePort();
    pManager->CreateHost(port);
    ASSERT_TRUE(pManager->IsHostMode());
    const std::string login =
        R"(["T", 1, 4096, ")" + Hex(std::string(1, '\x02') + U32Bytes(oGames.GetGameKey())) + R"("],)";
    std::string logins;
    for (int i = 0; i < 3000; ++i) logins += login;
    TemporaryFolder folder;
    // A ping after the logins: its answer shows that the host has read them all.
    ScriptedServer client("qmbin_peer.py",
                          {"client", std::to_string(port),
                           Script(folder, R"({"greet": [)" + logins + R"(["T", 1, 256, ""]]})")},
                          folder);
    ASSERT_TRUE(RunUntil([&] { return CountCommand(Lines(client, 0), 512) > 0; })) << client.Request(0);
    ASSERT_EQ(pManager->GetConnectionCount(), 3u);
    EXPECT_EQ(pManager->GetAssignedUserCount(pManager->GetConnectionAt(2)), QMBINConnectionManager::kMaxUsersPerClient);
    EXPECT_EQ(CountCommand(Lines(client, 0), 4096), QMBINConnectionManager::kMaxUsersPerClient);
}

// A server that announces 32,000 users with their scenes (command 16) brings no more than a
// session's share of them into the client's game.
TEST_F(QMBINWorkerTest, AServerBringsAClientABoundedNumberOfUsers) {
    std::string scenes;
    for (u32 i = 0; i < 32000; ++i)
        scenes += R"(["Y", )" + std::to_string(100 + i) + R"(, 16, ")" + Hex(U32Bytes(5)) + R"("],)";
    TemporaryFolder folder;
    // A pong after the scenes: its delay shows that the client has read them all.
    ScriptedServer peer("qmbin_peer.py",
                        {"server", Script(folder, R"({"greet": [)" + scenes + R"(["Y", 1, 512, ""]]})")}, folder);
    ASSERT_GT(peer.GetPort(), 0);
    ChooseServer();
    pManager->SetLastPingDelay(0.05f);
    pManager->SetHost("127.0.0.1", static_cast<unsigned short>(peer.GetPort()));
    ASSERT_TRUE(RunUntil([&] { return pManager->GetLastPingDelay() != 0.05f; }))
        << pGame->GetPlayerCount() << " users, ping " << pManager->GetLastPingDelay() << ", running "
        << pManager->IsRunning() << ", received " << Lines(peer, 0).size() << " frames";
    EXPECT_EQ(pManager->GetAssignedUserCount(pManager->GetLocalMessageRequest()),
              QMBINConnectionManager::kMaxUsersPerServer);
    EXPECT_EQ(pGame->GetPlayerCount(), 1 + QMBINConnectionManager::kMaxUsersPerServer);
    EXPECT_EQ(pGame->GetPlayer(100)->GetSceneID(), 5u);
    EXPECT_FALSE(pGame->GetPlayer(100)->IsLocal());
    EXPECT_EQ(pGame->GetLocalPlayerCount(), 1u);
}

TEST_F(QMBINWorkerTest, AHostRelaysMessagesBetweenTwoClients) {
    const unsigned short port = FreePort();
    pManager->CreateHost(port);
    ASSERT_TRUE(pManager->IsHostMode());
    const std::string record = Record(1, "onRelay");
    const std::string relayed = Hex(record.substr(0, 3) + U32Bytes(4) + record.substr(7));
    TemporaryFolder folderA, folderB;
    // Client A sends its message once the host pongs it.
    ScriptedServer a("qmbin_peer.py",
                     {"client", std::to_string(port),
                      Script(folderA, R"({"on": {"512": [["M", 3, 4, ")" + relayed + R"("]]}})")},
                     folderA);
    auto accepted = [&](u32 count) {
        return RunUntil([&] { return pManager->GetConnectionCount() == 2 + count; });
    };
    ASSERT_TRUE(accepted(1));
    QMBINRequest* connectionA = pManager->GetConnectionAt(2);
    pManager->AssignBufferRequest(connectionA, 3);
    ScriptedServer b("qmbin_peer.py", {"client", std::to_string(port), Script(folderB, "{}")}, folderB);
    ASSERT_TRUE(accepted(2));
    pManager->AssignBufferRequest(pManager->GetConnectionAt(3), 4);

    connectionA->SendSystemMessage(MessageBuilder::kServerCommandPong, 3, 0, true);
    EXPECT_TRUE(RunUntil([&] { return Has(Lines(b, 0), "M 3 4 " + relayed); })) << b.Request(0);
    EXPECT_TRUE(Has(Lines(a, 0), "S 3 512 ")) << a.Request(0);
}

TEST_F(QMBINWorkerTest, ALANSearchFindsTheServerThatAnswersAPing) {
    TemporaryFolder folder;
    ScriptedServer peer("qmbin_peer.py", {"server", Script(folder, R"({"on": {"256": [["Y", 1, 512, ""]]}})")},
                        folder);
    ASSERT_GT(peer.GetPort(), 0);
    QMBINConnectionManager::SetLocalAddressOverride(0x7F000001u);
    pManager->Reset();
    Kernel::GetInstance()->NetworkSearchLANServer(static_cast<EngineCore::u16>(peer.GetPort()));
    NetworkInfos* client = pNetwork->GetNetworkInfos();
    EXPECT_EQ(client->iNetworkStatus, NetworkInfos::kNetworkPending);
    ASSERT_TRUE(RunUntil([&] { return client->iNetworkStatus == NetworkInfos::kNetworkSearchFinished; }));
    ASSERT_EQ(client->oQMBINServers.GetCount(), 1u);
    const ClientCore::ServerInfos& server = client->oQMBINServers.GetValueAt(0);
    EXPECT_STREQ(server.sName.GetText(), "127.0.0.1");
    EXPECT_STREQ(server.sHost.GetText(), "127.0.0.1");
    EXPECT_EQ(server.iPort, peer.GetPort());
    EXPECT_EQ(pManager->GetSearchPort(), -1);
    // The kernel's records learn the server with the next frame.
    pNetwork->RunOneFrame();
    EXPECT_EQ(Kernel::GetInstance()->GetNetworkInfos()->oServers.GetCount(), 1u);
}

TEST_F(QMBINWorkerTest, ReceivedFramesReachTheFrameInTheOrderTheyCame) {
    constexpr u32 kFrames = 3000;
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    QMBINRequest* c = pManager->AddConnection(pair[0]);
    c->SetLocal(false);
    std::thread writer([&] {
        std::string bytes;
        for (u32 i = 0; i < kFrames; ++i) bytes += Frame('Y', 1, 512, U32Bytes(i));
        // Pieces of odd sizes, so that frames arrive cut anywhere.
        for (size_t at = 0, step = 1; at < bytes.size(); at += step, step = step * 7 % 97 + 1)
            send(pair[1], bytes.data() + at, std::min(step, bytes.size() - at), MSG_NOSIGNAL);
    });
    std::atomic<bool> done(false);
    std::thread worker([&] {
        while (!done) c->Receive();
    });
    std::vector<u32> seen;
    const auto start = std::chrono::steady_clock::now();
    while (seen.size() < kFrames && std::chrono::steady_clock::now() - start < std::chrono::seconds(60)) {
        if (c->GetInputSystemMessages()) {
            EngineCore::CommandBuffer& input = c->GetSystemInput();
            for (u32 at = 0; at + 21 <= input.GetSize(); at += 21)
                seen.push_back(ClientCore::QMBINFrame::LoadU32(input.GetData() + at + 17));
            input.SetDataSize(0);
        }
    }
    done = true;
    worker.join();
    writer.join();
    close(pair[1]);
    ASSERT_EQ(seen.size(), kFrames);
    for (u32 i = 0; i < kFrames; ++i) ASSERT_EQ(seen[i], i);
}

}  // namespace
