// The connection manager on the main thread: sessions, user assignments, broadcasts, connections
// that die, host mode and the host's own loopback connection.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "ClientCore/Network/NetworkInfos.h"
#include "EngineCore/Kernel/KernelNetworkInfos.h"
#include "EngineCore/LowLevel/Core/Digests/Crc32.h"
#include "tests/ClientCore/Network/QMBIN/QMBINTestSupport.h"
#include "tests/support/LogRecorder.h"

using namespace Velmora;
using namespace Velmora::Test;
using ClientCore::MessageBuilder;
using ClientCore::NetworkInfos;
using EngineCore::Array;
using EngineCore::Kernel;
using EngineCore::Memory;

namespace {

// Drives the connection manager from the test's own thread, mostly by calling it directly and then
// looking at its assignments, session lists, recipients and queued bytes. Simple cases use
// connections without a socket; the others use a socket pair or a real loopback client. Removing
// dead connections and delivering the host's own messages happen in RunOneFrame, so those tests
// must run a frame before checking the result. Tests that host take a free port first, and
// CreateHost(0) ends host mode again.
class QMBINConnectionManagerTest : public QMBINTest {
protected:
    // Builds a connection like one a host holds for a remote client, but with -1 for its socket,
    // so what is sent to it can be observed as queued output.
    QMBINRequest* Accepted() {
        QMBINRequest* c = pManager->AddConnection(-1);
        c->SetLocal(false);
        c->SetClientVersion(2);
        return c;
    }
    static std::vector<unsigned> List(const Array<unsigned, Memory::kCategoryNetwork>& users) {
        return std::vector<unsigned>(users.begin(), users.end());
    }
};

TEST_F(QMBINConnectionManagerTest, DefaultIsTheOnlySession) {
    EXPECT_FALSE(pManager->AddUserToSession("Lobby", 3));
    // Session names are case-sensitive: "default" is refused while "Default" is accepted.
    EXPECT_FALSE(pManager->AddUserToSession("default", 3));
    EXPECT_TRUE(pManager->AddUserToSession("Default", 3));
    EXPECT_TRUE(pManager->AddUserToSession("Default", 4));
    // Adding a user twice succeeds without a second entry, so the list below is 3, 4 and one
    // removal of user 3 is enough.
    EXPECT_TRUE(pManager->AddUserToSession("Default", 3));
    Array<unsigned, Memory::kCategoryNetwork> users;
    EXPECT_TRUE(pManager->GetSessionUserList("Default", users));
    EXPECT_EQ(List(users), std::vector<unsigned>({3, 4}));
    EXPECT_STREQ(pManager->GetSessionForUserID(4).GetText(), "Default");
    EXPECT_FALSE(pManager->RemoveUserFromSession("Lobby", 3));
    EXPECT_TRUE(pManager->RemoveUserFromSession("Default", 3));
    EXPECT_TRUE(pManager->RemoveUserFromSession("Default", 4));
    // The last user gone, so is the session.
    EXPECT_EQ(pManager->GetSessionCount(), 0u);
    EXPECT_FALSE(pManager->GetSessionUserList("Default", users));
    EXPECT_STREQ(pManager->GetSessionForUserID(4).GetText(), "");
}

TEST_F(QMBINConnectionManagerTest, AssignmentsByConnectionAndDeadConnections) {
    QMBINRequest* a = Accepted();
    QMBINRequest* b = Accepted();
    pManager->AssignBufferRequest(a, 7);
    pManager->AssignBufferRequest(b, 8);
    pManager->AssignBufferRequest(a, 9);
    // A user can be assigned without a connection. User 10 then counts as assigned, yet looking up
    // its connection gives null, so callers must handle both answers.
    pManager->AssignBufferRequest(nullptr, 10);
    EXPECT_EQ(a->GetUse(), QMBINRequest::kUseMessages | QMBINRequest::kUseBroadcasts);
    // The index counts only this connection's users, in order of assignment: a has 7 at 0 and 9 at
    // 1, although 8 was assigned in between. Past the end, as with b at 1, the result is
    // 0xFFFFFFFF.
    EXPECT_EQ(pManager->GetAssignationBuffer(a, 0), 7u);
    EXPECT_EQ(pManager->GetAssignationBuffer(a, 1), 9u);
    EXPECT_EQ(pManager->GetAssignationBuffer(b, 1), 0xFFFFFFFFu);
    EXPECT_TRUE(pManager->HasAssignedBuffer(10));
    EXPECT_EQ(pManager->GetBufferRequestForUser(10), nullptr);
    EXPECT_EQ(pManager->GetBufferRequestForUser(8), b);
    // Death hides the connection from lookups at once, but its assignment stays until the next
    // frame.
    b->SetDead();
    EXPECT_EQ(pManager->GetBufferRequestForUser(8), nullptr);
    EXPECT_TRUE(pManager->HasAssignedBuffer(8));

    // The next frame removes the dead connection with its users.
    oGames.AddGamePlayer(8, 0);
    // User 8 is now a player, a session member and an assigned user, so the frame has to clear all
    // three.
    ASSERT_TRUE(pManager->AddUserToSession("Default", 8));
    pManager->RunOneFrame();
    EXPECT_FALSE(pManager->HasAssignedBuffer(8));
    EXPECT_EQ(pGame->GetPlayer(8), nullptr);
    EXPECT_STREQ(pManager->GetSessionForUserID(8).GetText(), "");
    EXPECT_EQ(pManager->GetConnectionCount(), 1u);
}

TEST_F(QMBINConnectionManagerTest, BroadcastsGoToTheSessionElseToThePreviousRecipients) {
    QMBINRequest* a = Accepted();
    QMBINRequest* b = Accepted();
    pManager->AssignBufferRequest(a, 3);
    pManager->AssignBufferRequest(b, 4);
    pManager->AddUserToSession("Default", 3);
    // Only user 3 is in the session, so only a gets output; b is assigned to user 4, who has not
    // joined.
    pManager->BroadcastSystemMessage(MessageBuilder::kServerCommandUserNoScene, 3, 0);
    EXPECT_TRUE(a->HasQueuedOutput());
    EXPECT_FALSE(b->HasQueuedOutput());
    EXPECT_EQ(List(pManager->GetRecipients()), std::vector<unsigned>({3}));
    // User 4 is in no session: the command goes where the last one went, about user 4.
    pManager->AddUserToSession("Default", 4);
    // User 3 stays behind, so the session survives while user 4 belongs to none.
    pManager->RemoveUserFromSession("Default", 4);
    pManager->BroadcastSystemMessage(MessageBuilder::kServerCommandLeaveSession, 4, 0);
    EXPECT_EQ(List(pManager->GetRecipients()), std::vector<unsigned>({3}));
    EXPECT_FALSE(b->HasQueuedOutput());
}

TEST_F(QMBINConnectionManagerTest, HostingNamesTheServerAndLogsTheDefaultUserInThroughTheLoopback) {
    const unsigned short port = FreePort();
    pManager->CreateHost(port);
    ASSERT_TRUE(pManager->IsHostMode());
    const std::string name = std::string(pNetwork->GetCurrentIP().GetText()) + ":" + std::to_string(port);
    // Servers and sessions are identified by the CRC-32 of their names; the server's name is its
    // address and port joined by a colon.
    const u32 serverKey = EngineCore::Crc32::Compute(name.c_str());
    const u32 sessionKey = EngineCore::Crc32::Compute("Default");
    NetworkInfos* client = pNetwork->GetNetworkInfos();
    EXPECT_EQ(client->iCurrentServerKey, serverKey);
    EXPECT_EQ(client->iCurrentSessionKey, sessionKey);
    EXPECT_EQ(client->iCurrentServerStatus, NetworkInfos::kStatusConnected);
    // The server counts as connected at once because the host is its own server, while the session
    // is pending as the login has only been queued.
    EXPECT_EQ(client->iCurrentSessionStatus, NetworkInfos::kStatusPending);
    ASSERT_EQ(client->oQMBINServers.GetCount(), 1u);
    EXPECT_STREQ(client->oQMBINServers.GetValueAt(0).sName.GetText(), name.c_str());
    Kernel::NetworkInfos* kernel = Kernel::GetInstance()->GetNetworkInfos();
    EXPECT_EQ(kernel->iCurrentServerID, serverKey);
    EXPECT_EQ(kernel->iSessionStatus, Kernel::NetworkInfos::kConnectionStatusPending);

    // The login never touched a socket: it waits in the host's own system input.
    QMBINRequest* local = pManager->GetLocalMessageRequest();
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(local->GetSocket(), -1);
    // The explicit length 1 makes the body five bytes: the byte 2, then the game key in four
    // bytes.
    EXPECT_EQ(Hex(Bytes(local->GetSystemInput())),
              Hex(Frame('T', 1, 4096, std::string("\x02", 1) + U32Bytes(oGames.GetGameKey()))));
    // So do the host's own messages, which the next frame delivers.
    const std::string record = Record(1, "onHello");
    const std::string frame = Frame('M', 1, 1, record);
    // The whole frame goes in, header included, but only the record reaches the main queue.
    local->SendAIMessages(static_cast<unsigned>(frame.size()), frame.data());
    pManager->RunOneFrame();
    EXPECT_EQ(MainQueue(), record);
    // The frame consumed the login queued earlier as well as the message.
    EXPECT_EQ(local->GetSystemInput().GetSize(), 0u);

    // Port 0 ends host mode as 0xFFFF does, after stopping the worker.
    pManager->CreateHost(0);
    EXPECT_FALSE(pManager->IsHostMode());
    EXPECT_FALSE(pManager->IsRunning());
    EXPECT_EQ(client->iCurrentServerKey, 0u);
    EXPECT_EQ(kernel->iCurrentServerID, 0u);
}

TEST_F(QMBINConnectionManagerTest, ALocalConnectionSaysGoodbyeForEachLocalUserWhenItsServerChanges) {
    // A second local user, so that the goodbye has to be sent once for each of users 1 and 2.
    ASSERT_NE(pGame->CreatePlayer(2, 0, 0), nullptr);
    pManager->Reset();
    QMBINRequest* local = pManager->GetLocalMessageRequest();
    local->SetHost("127.0.0.1", 9);
    int pair[2];
    // The connection owns pair[0] and closes it itself; the test keeps pair[1] as the server's
    // end, where bytes sent before the close can still be read.
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    local->SetSocket(pair[0]);
    // A count other than zero makes the reset by the next SetHost visible.
    local->SetRetryCount(2);
    // The same server: the connection stays, the failures are forgotten.
    local->SetHost("127.0.0.1", 9);
    EXPECT_EQ(local->GetSocket(), pair[0]);
    EXPECT_EQ(local->GetRetryCount(), 0u);
    // Another one: the users leave, then the socket closes.
    local->SetHost("127.0.0.1", 10);
    EXPECT_EQ(local->GetSocket(), -1);
    EXPECT_EQ(local->GetHostPort(), 10);
    std::string received(64, '\0');
    // MSG_DONTWAIT keeps the test from hanging if no goodbye was sent and the socket is still
    // open.
    const ssize_t n = recv(pair[1], &received[0], received.size(), MSG_DONTWAIT);
    received.resize(n > 0 ? static_cast<size_t>(n) : 0);
    EXPECT_EQ(Hex(received), Hex(Frame('S', 1, 2, "") + Frame('S', 2, 2, "")));
    close(pair[1]);
}

TEST_F(QMBINConnectionManagerTest, AListenerThatCannotStartLeavesHostModeOff) {
    Warnings().clear();
    QMBINRequest listener;
    EXPECT_FALSE(listener.CreateHost(0));
    EXPECT_EQ(Warnings(), std::vector<std::string>({"Cannot create listener  : invalid port."}));
    const unsigned short port = FreePort();
    pManager->CreateHost(port);
    ASSERT_TRUE(pManager->IsHostMode());
    // A second host on the same port.
    ClientCore::NetworkManager other;
    ASSERT_TRUE(other.Init(nullptr, nullptr));
    QMBINConnectionManager* second = other.GetQMBINConnectionManager();
    // The first manager still listens on this port, so the bind fails and must leave neither host
    // mode nor a running worker behind.
    second->CreateHost(port);
    EXPECT_FALSE(second->IsHostMode());
    EXPECT_FALSE(second->IsRunning());
    // Only the start is compared, since the error code depends on the platform.
    EXPECT_EQ(Warnings().back().rfind("Cannot bind listener (error code : ", 0), 0u) << Warnings().back();
}

// A connection the host accepted is named by its peer's address when it is dropped.
TEST_F(QMBINConnectionManagerTest, ADroppedClientOfTheHostIsNamedByItsAddress) {
    const unsigned short port = FreePort();
    pManager->CreateHost(port);
    ASSERT_TRUE(pManager->IsHostMode());
    // Counted after hosting starts, so that connections the host already has do not pass for the
    // new client.
    const u32 before = pManager->GetConnectionCount();
    const int client = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    socklen_t size = sizeof(address);
    // Overwrites the server's address with the client's own, whose port the system chose on
    // connecting. The host sees that port as its peer's, and the expected log line needs it.
    ASSERT_EQ(getsockname(client, reinterpret_cast<sockaddr*>(&address), &size), 0);
    LogRecorder log;
    // Waiting for the accept first ensures that a later return to the old count means the client
    // was dropped, not that it had yet to arrive.
    ASSERT_TRUE(RunUntil([&] { return pManager->GetConnectionCount() > before; }));
    // A frame announcing more than any frame may carry.
    std::string frame = Frame('M', 2, 1, "");
    // The four length bytes start at offset 5. No body follows, so the host has to refuse the
    // frame from its header alone.
    frame.replace(5, 4, U32Bytes(0xFFFFFFFFu));
    // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE that
    // would end the test program.
    ASSERT_EQ(send(client, frame.data(), frame.size(), MSG_NOSIGNAL), static_cast<ssize_t>(frame.size()));
    ASSERT_TRUE(RunUntil([&] { return pManager->GetConnectionCount() == before; }));
    close(client);
    const std::string expected =
        "116:QMBIN connection to 127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + " dropped: frame too long";
    EXPECT_TRUE(log.Has(expected)) << expected;
    pManager->CreateHost(0);
}

}  // namespace
