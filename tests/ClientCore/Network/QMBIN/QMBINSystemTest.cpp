// The system commands a connection receives, as tables of frames in, frames out and the game's users
// after: on a client's own connection (to a version-2 or a version-1 server) and on a LAN host's
// connection from a client, where a client may speak only for its own users.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <chrono>
#include <sstream>

#include "ClientCore/Network/NetworkInfos.h"
#include "ClientCore/Network/QMBIN/QMBINFrame.h"
#include "EngineCore/Kernel/KernelNetworkInfos.h"
#include "EngineCore/LowLevel/Core/Digests/Crc32.h"
#include "tests/ClientCore/Network/QMBIN/QMBINTestSupport.h"

using namespace Velmora;
using namespace Velmora::Test;
using ClientCore::NetworkInfos;
using ClientCore::ServerInfos;
using EngineCore::Kernel;

namespace {

std::string Byte(int value) { return std::string(1, static_cast<char>(value)); }

// The answer of a server to 4096 or 16384.
std::string NewID(u32 previous, u32 user) { return Byte(2) + Byte(0x55) + U32Bytes(previous) + U32Bytes(user); }

// A session list of the session "Default" with its user count.
std::string DefaultList(u32 users) { return U32Bytes(1) + Text("Default") + U32Bytes(users); }

struct SystemCase {
    const char* sName;
    std::vector<std::string> aIn;
    // "kind user command payload-hex" per frame sent back on the connection.
    std::vector<std::string> aOut;
    // The game's users after: "<id>L" for a local one, "<id>R<scene>" for a distant one.
    std::string sUsers;
};

class QMBINSystemTest : public QMBINTest {
protected:
    void SetUp() override {
        QMBINTest::SetUp();
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, aPair), 0);
        oKey = U32Bytes(oGames.GetGameKey());
    }
    void TearDown() override {
        close(aPair[1]);
        QMBINTest::TearDown();
    }

    // A client's own connection to a server it has chosen, the session "Default" chosen too.
    QMBINRequest* ClientConnection() {
        iServerKey = ChooseServer();
        pConnection = pManager->AddConnection(aPair[0]);
        return pConnection;
    }
    // A LAN host (its worker stopped: the test drives it) whose own user 1 has logged in and joined
    // "Default" through its loopback, and a connection it accepted from a client.
    QMBINRequest* HostConnection() {
        pManager->CreateHost(FreePort());
        EXPECT_TRUE(pManager->IsHostMode());
        pManager->SetWantStop();
        while (pManager->IsRunning()) usleep(1000);
        pManager->GetLocalMessageRequest()->ProcessSystem();
        pConnection = pManager->AddConnection(aPair[0]);
        pConnection->SetLocal(false);
        return pConnection;
    }

    void Feed(const std::vector<std::string>& frames) {
        for (const std::string& frame : frames) {
            pConnection->GetSystemInput().AddData(static_cast<u32>(frame.size()), frame.data());
            pConnection->ProcessSystem();
        }
    }
    // What the connection sent since the last call.
    std::vector<std::string> Out() {
        pConnection->Send();
        std::string bytes;
        char chunk[4096];
        for (ssize_t n; (n = recv(aPair[1], chunk, sizeof(chunk), MSG_DONTWAIT)) > 0;) bytes.append(chunk, n);
        std::vector<std::string> lines;
        for (size_t at = 0; at + 17 <= bytes.size();) {
            const u8* header = reinterpret_cast<const u8*>(bytes.data() + at);
            const u32 length = ClientCore::QMBINFrame::LoadU32(header + 5);
            std::ostringstream line;
            line << bytes[at + 4] << ' ' << ClientCore::QMBINFrame::LoadU32(header + 9) << ' '
                 << ClientCore::QMBINFrame::LoadU32(header + 13) << ' ' << Hex(bytes.substr(at + 17, length));
            lines.push_back(line.str());
            at += 17 + length;
        }
        return lines;
    }
    static std::string Line(char kind, u32 user, u32 command, const std::string& payload = "") {
        return std::string(1, kind) + ' ' + std::to_string(user) + ' ' + std::to_string(command) + ' ' + Hex(payload);
    }
    void Check(const SystemCase& test) {
        SCOPED_TRACE(test.sName);
        Feed(test.aIn);
        EXPECT_EQ(Out(), test.aOut);
        EXPECT_EQ(Users(), test.sUsers);
    }
    ServerInfos& Server() { return ChosenServer(); }

    int aPair[2];
    std::string oKey;
    u32 iServerKey = 0;
    QMBINRequest* pConnection = nullptr;
};

TEST_F(QMBINSystemTest, AClientLearnsItsIdentifierAndTheSessions) {
    const SystemCase cases[] = {
        // A version-2 server: the answer to 4096 renames the user; its list carries no trailer.
        {"login", {Frame('Y', 1, 4096, NewID(1, 7))}, {}, "7L"},
        {"list", {Frame('Y', 7, 4, DefaultList(2))}, {}, "7L"},
        // A ping is answered as a client of a version-2 server.
        {"ping", {Frame('Y', 7, 256, "")}, {Line('T', 7, 512)}, "7L"},
        // Joined: the first confirmation drops the distant users left over, and the own user
        // reports its scene.
        {"scene", {Frame('Y', 9, 16, U32Bytes(5))}, {}, "7L 9R5"},
        {"join", {Frame('Y', 7, 1, oKey + Text("Default"))}, {Line('T', 7, 16, U32Bytes(4))}, "7L"},
        {"another user joins", {Frame('Y', 8, 1, oKey + Text("Default"))}, {}, "7L 8R0"},
        {"its scene", {Frame('Y', 8, 16, U32Bytes(3))}, {}, "7L 8R3"},
        {"no scene", {Frame('Y', 8, 32, "")}, {}, "7L 8R0"},
        {"it leaves", {Frame('Y', 8, 2, "")}, {}, "7L"},
        {"the own user's leave keeps it", {Frame('Y', 7, 2, "")}, {}, "7L"},
    };
    ClientConnection();
    ASSERT_TRUE(pGame->SetDefaultPlayerID(1));
    for (const SystemCase& test : cases) {
        if (std::string(test.sName) == "join") {
            pNetwork->GetNetworkInfos()->iCurrentSessionStatus = NetworkInfos::kStatusPending;
            pGame->GetPlayer(7)->SetSceneID(4);
        }
        Check(test);
        if (std::string(test.sName) == "list") {
            EXPECT_EQ(pConnection->GetServerVersion(), 2);
            EXPECT_EQ(pConnection->GetClientVersion(), 2);
            ASSERT_EQ(Server().oSessions.GetCount(), 1u);
            EXPECT_STREQ(Server().oSessions.GetValueAt(0).sName.GetText(), "Default");
            EXPECT_EQ(Server().oSessions.GetValueAt(0).iUserCount, 2u);
            EXPECT_EQ(Server().oSessions.GetKeyAt(0), EngineCore::Crc32::Compute("Default"));
            EXPECT_EQ(pNetwork->GetNetworkInfos()->iCurrentServerStatus, NetworkInfos::kStatusConnected);
        }
    }
    EXPECT_EQ(pManager->GetBufferRequestForUser(7), pConnection);
    EXPECT_EQ(pNetwork->GetNetworkInfos()->iCurrentSessionStatus, NetworkInfos::kStatusConnected);
}

TEST_F(QMBINSystemTest, ALoginAnswerJoinsTheSessionChosenBeforeIt) {
    ClientConnection();
    pConnection->SetServerVersion(2);
    pNetwork->GetNetworkInfos()->iCurrentSessionStatus = NetworkInfos::kStatusPending;
    Feed({Frame('Y', 1, 4096, NewID(1, 7))});
    EXPECT_EQ(Out(), std::vector<std::string>({Line('T', 7, 1, oKey + Text("Default"))}));
    // The first confirmation, with the own user in a scene: the scene goes out.
    pGame->GetPlayer(7)->SetSceneID(4);
    Feed({Frame('Y', 7, 1, oKey + Text("Default"))});
    EXPECT_EQ(Out(), std::vector<std::string>({Line('T', 7, 16, U32Bytes(4))}));
    // A further user's answer always joins and reports the scene.
    ASSERT_NE(pGame->CreatePlayer(2, 0, 0), nullptr);
    Feed({Frame('Y', 12, 16384, NewID(2, 12))});
    EXPECT_EQ(Out(),
              std::vector<std::string>({Line('T', 12, 1, oKey + Text("Default")), Line('T', 12, 16, U32Bytes(0))}));
}

TEST_F(QMBINSystemTest, AVersion1ServerGivesTheIdentifierInTheListTrailer) {
    ClientConnection();
    Feed({Frame('S', 1, 4, DefaultList(1) + Byte(0x55) + U32Bytes(11), "QMS3")});
    EXPECT_EQ(Users(), "11L");
    EXPECT_EQ(pConnection->GetServerVersion(), 1);
    EXPECT_EQ(pManager->GetBufferRequestForUser(11), pConnection);
    Feed({Frame('S', 11, 256, "", "QMS3")});
    EXPECT_EQ(Out(), std::vector<std::string>({Line('S', 11, 512)}));
}

TEST_F(QMBINSystemTest, AClientReadsNothingOutsideAFrame) {
    ClientConnection();
    ASSERT_TRUE(pGame->CreatePlayer(8, 0, 0));
    pGame->GetPlayer(8)->SetLocal(false);
    ASSERT_TRUE(pGame->GetPlayer(8)->AddUserToSoundDiffusionList(1));
    const SystemCase cases[] = {
        {"login cut short", {Frame('Y', 1, 4096, Byte(2) + Byte(0x55) + U32Bytes(1))}, {}, "1L 8R0"},
        {"login without its marker",
         {Frame('Y', 1, 4096, Byte(2) + Byte(0x56) + U32Bytes(1) + U32Bytes(7))},
         {},
         "1L 8R0"},
        {"a list longer than its payload",
         {Frame('Y', 1, 4, U32Bytes(3) + Text("Default") + U32Bytes(1))},
         {},
         "1L 8R0"},
        {"a name without its NUL", {Frame('Y', 1, 4, U32Bytes(1) + U32Bytes(3) + "Def" + U32Bytes(1))}, {}, "1L 8R0"},
        // The count says 7 bytes but the trailer is cut: no identifier.
        {"a cut trailer", {Frame('Y', 1, 4, DefaultList(1) + Byte(0x55) + "\x09\x00")}, {}, "1L 8R0"},
        {"a scene without its identifier", {Frame('Y', 9, 16, "\x05")}, {}, "1L 8R0"},
        // A local user's list is its own; a lying count changes nothing.
        {"the local user's list", {Frame('Y', 1, 64, U32Bytes(0) + U32Bytes(1) + U32Bytes(8))}, {}, "1L 8R0"},
        {"a list longer than its payload", {Frame('Y', 8, 64, U32Bytes(0) + U32Bytes(9) + U32Bytes(3))}, {}, "1L 8R0"},
    };
    for (const SystemCase& test : cases) Check(test);
    // Only the whole session names were kept.
    ASSERT_EQ(Server().oSessions.GetCount(), 1u);
    EXPECT_STREQ(Server().oSessions.GetValueAt(0).sName.GetText(), "Default");
    EXPECT_EQ(pGame->GetPlayer(1)->GetSoundDiffusionList().GetCount(), 0u);
    ASSERT_EQ(pGame->GetPlayer(8)->GetSoundDiffusionList().GetCount(), 1u);
    // A whole one replaces the list.
    Feed({Frame('Y', 8, 64, U32Bytes(0) + U32Bytes(2) + U32Bytes(1) + U32Bytes(3))});
    const auto& list = pGame->GetPlayer(8)->GetSoundDiffusionList();
    EXPECT_EQ(std::vector<u32>(list.begin(), list.end()), std::vector<u32>({1, 3}));
}

TEST_F(QMBINSystemTest, TheHostsOwnUserLogsInAndJoinsThroughItsLoopback) {
    HostConnection();
    EXPECT_EQ(Users(), "1L");
    EXPECT_STREQ(pManager->GetSessionForUserID(1).GetText(), "Default");
    EXPECT_EQ(pManager->GetBufferRequestForUser(1), pManager->GetLocalMessageRequest());
    EXPECT_EQ(pNetwork->GetNetworkInfos()->iCurrentSessionStatus, NetworkInfos::kStatusConnected);
    EXPECT_EQ(pManager->GetLocalMessageRequest()->GetSystemInput().GetSize(), 0u);
}

TEST_F(QMBINSystemTest, AHostLogsClientsInAndJoinsThem) {
    HostConnection();
    const std::string list1 = DefaultList(1);
    const std::string list2 = DefaultList(2);
    const SystemCase cases[] = {
        // Version 2: the identifier comes with the answer to 4096, the list without a trailer.
        {"login", {Frame('T', 5, 4096, Byte(2) + oKey)}, {Line('Y', 5, 4096, NewID(5, 2))}, "1L"},
        {"list", {Frame('T', 5, 4, oKey)}, {Line('Y', 5, 4, list1)}, "1L"},
        // Only "Default" can be joined: the sender is told it left.
        {"another session", {Frame('T', 2, 1, oKey + Text("Lobby"))}, {Line('Y', 2, 2), Line('Y', 2, 4, list1)}, "1L"},
        // The newcomer hears its join (once from the broadcast, once as the answer), its scene, and
        // every member with its scene.
        {"join",
         {Frame('T', 2, 1, oKey + Text("Default"))},
         {Line('Y', 2, 1, oKey + Text("Default")), Line('Y', 2, 4, list2), Line('Y', 2, 1, oKey + Text("Default")),
          Line('Y', 2, 4, list2), Line('Y', 2, 16, U32Bytes(0)), Line('Y', 1, 1, oKey + Text("Default")),
          Line('Y', 1, 4, list2), Line('Y', 1, 16, U32Bytes(0))},
         "1L 2R0"},
        {"scene", {Frame('T', 2, 16, U32Bytes(6))}, {Line('Y', 2, 16, U32Bytes(6))}, "1L 2R6"},
        {"ping", {Frame('T', 2, 256, "")}, {Line('Y', 2, 512)}, "1L 2R6"},
        {"leave", {Frame('T', 2, 2, "")}, {Line('Y', 2, 2), Line('Y', 2, 4, list1)}, "1L"},
    };
    for (const SystemCase& test : cases) Check(test);
    EXPECT_EQ(pManager->GetBufferRequestForUser(2), pConnection);
    EXPECT_EQ(pConnection->GetClientVersion(), 2);
}

TEST_F(QMBINSystemTest, AHostGivesAVersion1ClientItsIdentifierInTheListTrailer) {
    HostConnection();
    const std::string trailer = Byte(0x55);
    // User 3 is one of the small numbers a version-1 client starts with; 7 is kept, but 9 not: the
    // host holds it for a user of its own.
    pManager->AssignBufferRequest(nullptr, 9);
    Feed({Frame('S', 3, 4, oKey, "QMS3")});
    EXPECT_EQ(Out(), std::vector<std::string>({Line('S', 2, 4, DefaultList(1) + trailer + U32Bytes(2))}));
    EXPECT_EQ(pConnection->GetClientVersion(), 1);
    Feed({Frame('S', 7, 4, oKey, "QMS3")});
    EXPECT_EQ(Out(), std::vector<std::string>({Line('S', 7, 4, DefaultList(1) + trailer + U32Bytes(7))}));
    Feed({Frame('S', 9, 4, oKey, "QMS3")});
    EXPECT_EQ(Out(), std::vector<std::string>({Line('S', 3, 4, DefaultList(1) + trailer + U32Bytes(3))}));
    // Its join then passes.
    Feed({Frame('S', 7, 1, oKey + Text("Default"), "QMS3")});
    EXPECT_EQ(Users(), "1L 7R0");
    EXPECT_STREQ(pManager->GetSessionForUserID(7).GetText(), "Default");
}

TEST_F(QMBINSystemTest, AClientCannotSpoofAHost) {
    HostConnection();
    // Another client, whose user 2 is in the session with its diffusion list.
    int other[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, other), 0);
    QMBINRequest* neighbour = pManager->AddConnection(other[0]);
    neighbour->SetLocal(false);
    neighbour->SetClientVersion(2);
    pManager->AssignBufferRequest(neighbour, 2);
    pManager->AddUserToSession("Default", 2);
    oGames.AddGamePlayer(2, 4);
    ASSERT_TRUE(pGame->GetPlayer(2)->AddUserToSoundDiffusionList(1));
    pConnection->SetClientVersion(2);
    pManager->AssignBufferRequest(pConnection, 3);
    oGames.AddGamePlayer(3, 0);

    const std::string wrongKey = U32Bytes(oGames.GetGameKey() + 1);
    const SystemCase cases[] = {
        {"a wrong game key", {Frame('T', 5, 4096, Byte(2) + wrongKey)}, {Line('Y', 5, 1024)}, "1L 2R4 3R0"},
        {"a wrong key for the list", {Frame('T', 5, 4, wrongKey)}, {Line('Y', 5, 1024)}, "1L 2R4 3R0"},
        {"no key at all", {Frame('T', 5, 16384, Byte(2))}, {Line('Y', 5, 1024)}, "1L 2R4 3R0"},
        // Frames about users of another connection, or of the host.
        {"another's leave", {Frame('T', 2, 2, "")}, {}, "1L 2R4 3R0"},
        {"another's scene", {Frame('T', 2, 16, U32Bytes(9))}, {}, "1L 2R4 3R0"},
        {"another's list", {Frame('T', 2, 64, U32Bytes(0) + U32Bytes(1) + U32Bytes(3))}, {}, "1L 2R4 3R0"},
        {"the host's join", {Frame('T', 1, 1, oKey + Text("Default"))}, {}, "1L 2R4 3R0"},
        {"an unknown user's join", {Frame('T', 9, 1, oKey + Text("Default"))}, {}, "1L 2R4 3R0"},
        // Server frames from a client.
        {"a refusal", {Frame('Y', 1, 1024, "")}, {}, "1L 2R4 3R0"},
        {"a login answer", {Frame('Y', 1, 4096, NewID(1, 3))}, {}, "1L 2R4 3R0"},
        {"a list with a trailer", {Frame('Y', 3, 4, DefaultList(1) + Byte(0x55) + U32Bytes(2))}, {}, "1L 2R4 3R0"},
        // Its own user's list with a lying count.
        {"a lying count", {Frame('T', 3, 64, U32Bytes(0) + U32Bytes(1000) + U32Bytes(2))}, {}, "1L 2R4 3R0"},
    };
    for (const SystemCase& test : cases) Check(test);
    EXPECT_EQ(pManager->GetBufferRequestForUser(2), neighbour);
    EXPECT_STREQ(pManager->GetSessionForUserID(2).GetText(), "Default");
    EXPECT_TRUE(pManager->GetSessionForUserID(1) == "Default");
    EXPECT_EQ(pGame->GetPlayer(2)->GetSoundDiffusionList().GetCount(), 1u);
    EXPECT_EQ(pGame->GetPlayer(3)->GetSoundDiffusionList().GetCount(), 0u);
    EXPECT_EQ(pNetwork->GetNetworkInfos()->iCurrentSessionStatus, NetworkInfos::kStatusConnected);
    // The neighbour heard nothing of it.
    neighbour->Send();
    char byte;
    EXPECT_LT(recv(other[1], &byte, 1, MSG_DONTWAIT), 0);
    close(other[1]);
}

TEST_F(QMBINSystemTest, PongsTimeTheCurrentServer) {
    ClientConnection();
    EXPECT_EQ(Server().fAveragePing, 0.0f);
    pConnection->SetRetryCount(2);
    // A loaded machine may sleep longer than asked: each pong is checked against the time the
    // test itself saw pass, the inner span (timer started to pong fed) and the outer one.
    typedef std::chrono::steady_clock Clock;
    const auto seconds = [](Clock::duration d) { return std::chrono::duration<float>(d).count(); };
    float expectedAverage = 0.0f;
    for (const float delay : {0.2f, 0.4f}) {
        const Clock::time_point before = Clock::now();
        pManager->RestartPingTimer();
        const Clock::time_point started = Clock::now();
        usleep(static_cast<useconds_t>(delay * 1e6f));
        const Clock::time_point fed = Clock::now();
        Feed({Frame('Y', 1, 512, "")});
        const float inner = seconds(fed - started), outer = seconds(Clock::now() - before);
        const float ping = Server().fCurrentPing;
        EXPECT_GE(ping, inner - 0.01f);
        EXPECT_LE(ping, outer + 0.01f);
        EXPECT_FLOAT_EQ(pManager->GetLastPingDelay(), ping);
        expectedAverage = (expectedAverage + ping) * 0.5f;
    }
    EXPECT_FLOAT_EQ(Server().fAveragePing, expectedAverage);
    EXPECT_EQ(pConnection->GetRetryCount(), 0u);
}

}  // namespace
