/*
 * Runs a NetworkManager against the Kernel and checks that their two sets of network records stay
 * in step. Scripts make a request by writing a server or session key and a pending status into the
 * kernel's record; UpdateNetworkInfos, or a whole RunOneFrame, carries it to the client's record
 * and copies servers, sessions, pings and statuses back. Tests therefore write on one side, run an
 * update, and read the other. The later tests cover resetting, disconnecting, and the kernel calls
 * that reach the manager through callbacks.
 */
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "ClientCore/Network/NetworkManager.h"
#include "ClientCore/Network/QMBIN/QMBINConnectionManager.h"
#include "ClientCore/Network/QMBIN/QMBINRequest.h"
#include "EngineCore/Kernel/KernelNetworkInfos.h"
#include "EngineCore/LowLevel/Core/Digests/Crc32.h"
#include "tests/support/KernelTestFixture.h"
#include "tests/support/LogRecorder.h"

using namespace Velmora::ClientCore;
using Velmora::EngineCore::Crc32;
using Velmora::EngineCore::Kernel;
using Velmora::EngineCore::KernelTestFixture;
using Velmora::EngineCore::u32;
using Velmora::Test::LogRecorder;

namespace {

// Kernel and ClientCore each have a type called NetworkInfos; this alias keeps the kernel's apart
// from the client's, which the using directive makes visible under its plain name.
typedef Kernel::NetworkInfos KernelInfos;

// Servers and sessions are filed under the Crc32 of their name on both sides, so a test can work
// out the key the manager will use.
u32 Key(const char* name) { return Crc32::Compute(name); }

// Gives each test a new manager bound to the kernel, and direct pointers to both records, so that
// state can be planted on either side without a network.
class NetworkManagerTest : public KernelTestFixture {
protected:
    void SetUp() override {
        KernelTestFixture::SetUp();
        pManager = NetworkManager::GetNewNetworkManager();
        ASSERT_NE(pManager, nullptr);
        ASSERT_TRUE(pManager->Init(Kernel::GetInstance(), nullptr));
        pK = Kernel::GetInstance()->GetNetworkInfos();
        pC = pManager->GetNetworkInfos();
        ASSERT_NE(pK, nullptr);
        ASSERT_NE(pC, nullptr);
    }
    // The manager goes first, while the kernel it was initialised with is still set up.
    void TearDown() override {
        Velmora::EngineCore::Free(pManager);
        KernelTestFixture::TearDown();
    }

    // Adds a server as a script would, by name alone, with no host or port. ASSERT_TRUE is
    // possible because the function returns nothing; a failure there leaves only this helper, and
    // the calling test goes on.
    static void AddScriptServer(KernelInfos& k, const char* name, std::vector<const char*> sessions = {}) {
        Kernel::ServerInfos server;
        server.sName = name;
        for (const char* session : sessions) {
            Kernel::SessionInfos record;
            record.sName = session;
            server.oSessions.Add(Key(session), record);
        }
        ASSERT_TRUE(k.oServers.Add(Key(name), server));
    }
    // Returns the record held in the table rather than the local one, so changes made through the
    // pointer are seen by the manager. It is looked up by key because its position does not follow
    // from the order of adding. The check is an EXPECT because ASSERT cannot be used in a function
    // that returns a value.
    static ServerInfos* AddClientServer(NetworkInfos& c, const char* name, const char* host, int port) {
        ServerInfos server;
        server.iKey = Key(name);
        server.sName = name;
        server.sHost = host;
        server.iPort = port;
        EXPECT_TRUE(c.oQMBINServers.Add(server.iKey, server));
        u32 index = 0;
        c.oQMBINServers.SearchIndex(server.iKey, index);
        return &c.oQMBINServers.GetValueAt(index);
    }
    // Joins name and user count into one string, such as alpha/3, so a single comparison covers
    // both.
    static std::vector<std::string> SessionNames(const Kernel::ServerInfos& server) {
        std::vector<std::string> names;
        for (u32 i = 0; i < server.oSessions.GetCount(); ++i)
            names.push_back(std::string(server.oSessions.GetValueAt(i).sName.GetText()) + "/" +
                            std::to_string(server.oSessions.GetValueAt(i).iUserCount));
        return names;
    }

    NetworkManager* pManager = nullptr;
    KernelInfos* pK = nullptr;
    // Belongs to the manager, so it must not be used once a test has freed pManager.
    NetworkInfos* pC = nullptr;
};

TEST_F(NetworkManagerTest, AServerAScriptNamesByAddressGetsARecordAndBecomesCurrent) {
    AddScriptServer(*pK, "host:6000");
    // The key alone is not a request; the pending status beside it is what tells the manager that
    // the scripts want a change.
    pK->iCurrentServerID = Key("host:6000");
    pK->iServerStatus = KernelInfos::kConnectionStatusPending;
    LogRecorder log;
    pManager->RunOneFrame();

    // The client knew no such server, so the name itself was split: host:6000 gives host and port
    // 6000, while the record keeps the full name and its key.
    ASSERT_EQ(pC->oQMBINServers.GetCount(), 1u);
    const ServerInfos& record = pC->oQMBINServers.GetValueAt(0);
    EXPECT_EQ(record.iKey, Key("host:6000"));
    EXPECT_STREQ(record.sName.GetText(), "host:6000");
    EXPECT_STREQ(record.sHost.GetText(), "host");
    EXPECT_EQ(record.iPort, 6000);
    EXPECT_TRUE(log.Has("0:----- BuildHostName host:6000 - "));
    EXPECT_EQ(pC->iCurrentServerKey, Key("host:6000"));
    // Nothing has answered yet, so both sides stay pending after the first frame.
    EXPECT_EQ(pC->iCurrentServerStatus, NetworkInfos::kStatusPending);
    EXPECT_EQ(pK->iServerStatus, KernelInfos::kConnectionStatusPending);
}

// A server named with a port beyond 65535 gets no port at all: nothing connects to the port the
// number would wrap onto (70000 - 65536 = 4464), where a listener of 127.0.0.1 waits.
TEST_F(NetworkManagerTest, APortBeyondTheLastIsRefusedRatherThanWrapped) {
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    const int on = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(70000 - 65536);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0) << "127.0.0.1:4464 is taken";
    ASSERT_EQ(listen(listener, 8), 0);
    // Without O_NONBLOCK the accept at the end would wait forever in the good case, where nobody
    // has connected.
    fcntl(listener, F_SETFL, fcntl(listener, F_GETFL, 0) | O_NONBLOCK);

    AddScriptServer(*pK, "127.0.0.1:70000");
    pK->iCurrentServerID = Key("127.0.0.1:70000");
    pK->iServerStatus = KernelInfos::kConnectionStatusPending;
    pManager->RunOneFrame();
    ASSERT_EQ(pC->oQMBINServers.GetCount(), 1u);
    EXPECT_EQ(pC->oQMBINServers.GetValueAt(0).iPort, 0);
    // The connection gives up on a server without a port.
    QMBINConnectionManager* qmbin = pManager->GetQMBINConnectionManager();
    const auto start = std::chrono::steady_clock::now();
    // The request is fetched anew on each call instead of being kept, and having none at all
    // counts as giving up too.
    auto gaveUp = [qmbin] {
        const QMBINRequest* local = qmbin->GetLocalMessageRequest();
        return !local || local->IsDead();
    };
    // Giving up may take several frames, so they are run a millisecond apart, for 20 seconds at
    // most. The condition is checked again after the loop, because running out of time ends it as
    // well.
    while (!gaveUp() && std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) {
        pManager->RunOneFrame();
        usleep(1000);
    }
    EXPECT_TRUE(gaveUp());
    // A connection made during the loop would still be waiting in the listen queue, so one late
    // accept is enough to notice it.
    const int client = accept(listener, nullptr, nullptr);
    EXPECT_LT(client, 0) << "the server was reached on port 4464";
    if (client >= 0) close(client);
    close(listener);
}

TEST_F(NetworkManagerTest, ServersTheClientFoundReachTheScripts) {
    AddClientServer(*pC, "Arena", "10.0.0.5", 5354);
    AddClientServer(*pC, "Lobby", "10.0.0.6", 5354);
    AddScriptServer(*pK, "Lobby");
    pC->iNetworkStatus = NetworkInfos::kNetworkSearchFinished;
    // The client has two servers and the scripts one. Arena is copied over and Lobby, known to
    // both, is not doubled, which makes two.
    pManager->UpdateNetworkInfos();
    ASSERT_EQ(pK->oServers.GetCount(), 2u);
    u32 index;
    ASSERT_TRUE(pK->oServers.SearchIndex(Key("Arena"), index));
    EXPECT_STREQ(pK->oServers.GetValueAt(index).sName.GetText(), "Arena");
    EXPECT_EQ(pK->iNetworkStatus, KernelInfos::kNetworkStatusSearchFinished);
    // Equal counts move nothing either way.
    AddScriptServer(*pK, "Other");
    // Each side now has three servers, though the scripts have Other where the client has Third.
    // The comparison goes by count and not by name, so neither is carried across.
    AddClientServer(*pC, "Third", "h", 1);
    pManager->UpdateNetworkInfos();
    EXPECT_EQ(pK->oServers.GetCount(), 3u);
    EXPECT_EQ(pC->oQMBINServers.GetCount(), 3u);
}

TEST_F(NetworkManagerTest, TheEnvironmentAddressNamesTheEnvironmentServer) {
    pK->sCurrentUserEnvironmentURL = "http://env.example.com/env.php";
    pManager->UpdateNetworkInfos();
    const u32 key = Key("http://env.example.com/env.php");
    EXPECT_EQ(pC->iEnvironmentServerKey, key);
    // The data server had no key of its own, so it takes that of the environment server.
    EXPECT_EQ(pC->iDataServerKey, key);
    ASSERT_NE(pC->GetEnvironnmentServer(), nullptr);
    EXPECT_STREQ(pC->GetEnvironnmentServer()->sHost.GetText(), "http://env.example.com/env.php");

    // A data server of its own stays; a new address drops the old session text.
    pC->iDataServerKey = 99;
    pC->GetEnvironnmentServer()->sSessionText = "sid=1";
    pK->sCurrentUserEnvironmentURL = "http://env2.example.com/";
    pManager->UpdateNetworkInfos();
    EXPECT_EQ(pC->iEnvironmentServerKey, Key("http://env2.example.com/"));
    EXPECT_EQ(pC->iDataServerKey, 99u);
    EXPECT_TRUE(pC->GetEnvironnmentServer()->sSessionText.IsEmpty());
    // No address, no environment server.
    pK->sCurrentUserEnvironmentURL.Empty();
    pManager->UpdateNetworkInfos();
    // An empty address gives key 0, which stands for no server, so the getter returns null instead
    // of making a record.
    EXPECT_EQ(pC->iEnvironmentServerKey, 0u);
    EXPECT_EQ(pC->GetEnvironnmentServer(), nullptr);
}

TEST_F(NetworkManagerTest, SessionsOfTheConnectedServerAreCopiedKeepingTheChosenOne) {
    ServerInfos* server = AddClientServer(*pC, "Arena", "h", 1);
    for (const char* name : {"alpha", "beta"}) {
        SessionInfos session;
        session.sName = name;
        // Gives alpha three users and beta one, so the counts can be told from the 0 of the
        // records the scripts start with.
        session.iUserCount = name[0] == 'a' ? 3 : 1;
        server->oSessions.Add(Key(name), session);
    }
    server->fCurrentPing = 0.25f;
    server->fAveragePing = 0.5f;
    // One session of each kind: beta is known to both sides, stale only to the scripts, and mine
    // only to the scripts but chosen by them below.
    AddScriptServer(*pK, "Arena", {"beta", "stale", "mine"});
    pC->iCurrentServerKey = pK->iCurrentServerID = Key("Arena");
    pC->iCurrentServerStatus = NetworkInfos::kStatusConnected;
    pK->iCurrentSessionID = Key("mine");

    pManager->UpdateNetworkInfos();
    u32 index;
    ASSERT_TRUE(pK->oServers.SearchIndex(Key("Arena"), index));
    std::vector<std::string> names = SessionNames(pK->oServers.GetValueAt(index));
    // The table follows the keys, which are checksums, so the names are sorted before they are
    // compared.
    std::sort(names.begin(), names.end());
    // alpha is new, beta's count went from 0 to 1, and stale is gone because the server does not
    // list it. mine survives with 0 users because it is the current session, and the next lines
    // find it added to the client's record too.
    EXPECT_EQ(names, std::vector<std::string>({"alpha/3", "beta/1", "mine/0"}));
    ASSERT_TRUE(server->oSessions.SearchIndex(Key("mine"), index));
    EXPECT_STREQ(server->oSessions.GetValueAt(index).sName.GetText(), "mine");
    EXPECT_EQ(pK->fCurrentPingDelay, 0.25f);
    EXPECT_EQ(pK->fAveragePingDelay, 0.5f);
    EXPECT_EQ(pK->iServerStatus, KernelInfos::kConnectionStatusConnected);
}

// The client starts connected to Arena in each row. Key 0 and a key that no table holds both end
// the connection and clear the key on both sides; asking for the current server again keeps it
// connected; another known server becomes current and pending.
TEST_F(NetworkManagerTest, ServerRequestsOfTheScripts) {
    const struct {
        const char* sCase;
        u32 iRequested;
        u32 iClientKey;
        u32 iClientKeyAfter;
        u32 iKernelKeyAfter;
        int iStatusAfter;
    } cases[] = {
        {"no server", 0, Key("Arena"), 0, 0, NetworkInfos::kStatusNone},
        {"an unknown server", 12345, Key("Arena"), 0, 0, NetworkInfos::kStatusNone},
        {"the current one", Key("Arena"), Key("Arena"), Key("Arena"), Key("Arena"), NetworkInfos::kStatusConnected},
        {"another known one", Key("Lobby"), Key("Arena"), Key("Lobby"), Key("Lobby"), NetworkInfos::kStatusPending},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sCase);
        // The rows reuse the same two names, so both tables are emptied before they are filled
        // again.
        pC->oQMBINServers.RemoveAll(true);
        pK->oServers.RemoveAll(true);
        AddClientServer(*pC, "Arena", "h", 1);
        AddClientServer(*pC, "Lobby", "h", 2);
        AddScriptServer(*pK, "Arena");
        AddScriptServer(*pK, "Lobby");
        pC->iCurrentServerKey = c.iClientKey;
        pC->iCurrentServerStatus = NetworkInfos::kStatusConnected;
        pC->iCurrentSessionStatus = NetworkInfos::kStatusConnected;
        pK->iCurrentServerID = c.iRequested;
        pK->iServerStatus = KernelInfos::kConnectionStatusPending;
        pManager->UpdateNetworkInfos();
        EXPECT_EQ(pC->iCurrentServerKey, c.iClientKeyAfter);
        EXPECT_EQ(pK->iCurrentServerID, c.iKernelKeyAfter);
        EXPECT_EQ(pC->iCurrentServerStatus, c.iStatusAfter);
        // One expected value serves both sides, which holds only while the kernel's status
        // constants have the same numbers as the client's.
        EXPECT_EQ(pK->iServerStatus, static_cast<u32>(c.iStatusAfter));
    }
}

TEST_F(NetworkManagerTest, TheQMBINConnectionsFollowTheServerTheScriptsChoose) {
    QMBINConnectionManager* qmbin = pManager->GetQMBINConnectionManager();
    ASSERT_NE(qmbin, nullptr);
    EXPECT_STREQ(qmbin->GetTag().GetText(), "QMN3");
    // The address is only stored and read back here; the test does not need anything to answer on
    // port 9.
    AddClientServer(*pC, "Arena", "127.0.0.1", 9);
    AddScriptServer(*pK, "Arena");
    pK->iCurrentServerID = Key("Arena");
    pK->iServerStatus = KernelInfos::kConnectionStatusPending;
    pManager->UpdateNetworkInfos();
    // The update itself sets up the request with the host and port of the chosen server, without
    // waiting for a frame.
    ASSERT_NE(qmbin->GetLocalMessageRequest(), nullptr);
    EXPECT_STREQ(qmbin->GetLocalMessageRequest()->GetHostName().GetText(), "127.0.0.1");
    EXPECT_EQ(qmbin->GetLocalMessageRequest()->GetHostPort(), 9);
    EXPECT_TRUE(qmbin->IsRunning());

    // Leaving a server is a request like any other: key 0 with a pending status.
    pK->iCurrentServerID = 0;
    pK->iServerStatus = KernelInfos::kConnectionStatusPending;
    pManager->UpdateNetworkInfos();
    EXPECT_FALSE(qmbin->IsRunning());
    // The request object outlives the connection; it is marked invalid, not removed, so callers
    // must ask IsValid and not only test for null.
    EXPECT_FALSE(qmbin->GetLocalMessageRequest()->IsValid());
}

TEST_F(NetworkManagerTest, SessionRequestsWaitForAConnectedServer) {
    AddClientServer(*pC, "Arena", "h", 1);
    AddScriptServer(*pK, "Arena");
    pC->iCurrentServerKey = pK->iCurrentServerID = Key("Arena");
    pC->iCurrentServerStatus = NetworkInfos::kStatusPending;
    pK->iCurrentSessionID = Key("room");
    pK->iSessionStatus = KernelInfos::kConnectionStatusPending;
    pManager->UpdateNetworkInfos();
    // The request is held back, not dropped: the client's key stays 0 and the kernel's status
    // stays pending, so the next update can pick it up.
    EXPECT_EQ(pC->iCurrentSessionKey, 0u);
    EXPECT_EQ(pK->iSessionStatus, KernelInfos::kConnectionStatusPending);

    pC->iCurrentServerStatus = NetworkInfos::kStatusConnected;
    // The scripts have not asked again; the request left pending above goes through now that the
    // server is connected.
    pManager->UpdateNetworkInfos();
    EXPECT_EQ(pC->iCurrentSessionKey, Key("room"));
    EXPECT_EQ(pC->iCurrentSessionStatus, NetworkInfos::kStatusPending);
    EXPECT_EQ(pK->iSessionStatus, KernelInfos::kConnectionStatusPending);

    // Leaving the session while connected puts the server back to pending.
    pC->iCurrentSessionStatus = NetworkInfos::kStatusConnected;
    // Key 0 with a pending status asks to leave the session. The server is left in the pending
    // state on both sides, while the session ends with no status at all.
    pK->iCurrentSessionID = 0;
    pK->iSessionStatus = KernelInfos::kConnectionStatusPending;
    pManager->UpdateNetworkInfos();
    EXPECT_EQ(pC->iCurrentSessionKey, 0u);
    EXPECT_EQ(pC->iCurrentServerStatus, NetworkInfos::kStatusPending);
    EXPECT_EQ(pK->iServerStatus, KernelInfos::kConnectionStatusPending);
    EXPECT_EQ(pC->iCurrentSessionStatus, NetworkInfos::kStatusNone);
    EXPECT_EQ(pK->iSessionStatus, KernelInfos::kConnectionStatusNone);
}

TEST_F(NetworkManagerTest, ResetDropsEverythingAndHaltsForGoodOnlyOnAFinalClose) {
    // The final close comes first, so the second pass also shows that a restart lifts the halt it
    // left behind.
    for (bool restart : {false, true}) {
        SCOPED_TRACE(restart ? "restart" : "final close");
        AddClientServer(*pC, "Arena", "h", 1);
        AddScriptServer(*pK, "Arena");
        pC->AddHTTPServer("www.example.com", "sid");
        pC->iAuthenticationServerKey = 5;
        pC->iEnvironmentServerKey = pC->iDataServerKey = 6;
        pC->iNetworkStatus = NetworkInfos::kNetworkAuthenticated;
        pC->iCurrentServerKey = pC->iCurrentSessionKey = 7;
        pC->iCurrentServerStatus = pC->iCurrentSessionStatus = NetworkInfos::kStatusConnected;
        pK->fCurrentPingDelay = pK->fAveragePingDelay = 1.0f;
        pManager->Reset(restart);
        EXPECT_EQ(pManager->IsHalted(), !restart);
        // The counts are summed so that one check covers the three tables; a record left in one of
        // them makes the sum differ from 0.
        EXPECT_EQ(pC->oQMBINServers.GetCount() + pC->oHTTPServers.GetCount() + pK->oServers.GetCount(), 0u);
        // The authentication key is the one key that outlasts a reset; the other four are back to
        // 0.
        EXPECT_EQ(pC->iAuthenticationServerKey, 5u);
        EXPECT_EQ(pC->iEnvironmentServerKey + pC->iDataServerKey + pC->iCurrentServerKey + pC->iCurrentSessionKey, 0u);
        EXPECT_EQ(pC->iNetworkStatus + pC->iCurrentServerStatus + pC->iCurrentSessionStatus, 0);
        EXPECT_EQ(pK->iNetworkStatus + pK->iServerStatus + pK->iSessionStatus, 0u);
        EXPECT_EQ(pK->fCurrentPingDelay + pK->fAveragePingDelay, 0.0f);
    }
}

TEST_F(NetworkManagerTest, DisconnectClearsAllButTheLogin) {
    AddClientServer(*pC, "Arena", "h", 1);
    AddScriptServer(*pK, "Arena");
    pC->AddHTTPServer("www.example.com", "sid");
    pC->iAuthenticationServerKey = 5;
    pC->iEnvironmentServerKey = pC->iDataServerKey = 6;
    pC->iNetworkStatus = NetworkInfos::kNetworkAuthenticated;
    pC->iCurrentServerKey = pK->iCurrentServerID = Key("Arena");
    pC->iCurrentSessionKey = 8;
    pC->iCurrentServerStatus = pC->iCurrentSessionStatus = NetworkInfos::kStatusConnected;
    pK->sCurrentUserEnvironmentURL = "http://env.example.com/";

    // The call goes to the kernel and not to the manager, so this also covers the callback the
    // manager registered with it.
    Kernel::GetInstance()->NetworkDisconnect();
    EXPECT_EQ(pC->oQMBINServers.GetCount() + pC->oHTTPServers.GetCount() + pK->oServers.GetCount(), 0u);
    EXPECT_EQ(pC->iNetworkStatus + pC->iCurrentServerStatus + pC->iCurrentSessionStatus, 0);
    EXPECT_EQ(pC->iCurrentServerKey + pC->iEnvironmentServerKey + pC->iDataServerKey, 0u);
    // The QMBIN connection manager, leaving its server, let go of the session too.
    EXPECT_EQ(pC->iCurrentSessionKey, 0u);
    EXPECT_EQ(pC->iAuthenticationServerKey, 5u);
    EXPECT_EQ(pK->iCurrentServerID, 0u);
    // The address must go as well as the key, since a later update would otherwise name the
    // environment server from it again.
    EXPECT_TRUE(pK->sCurrentUserEnvironmentURL.IsEmpty());
    EXPECT_EQ(pK->iNetworkStatus, KernelInfos::kNetworkStatusNone);
}

TEST_F(NetworkManagerTest, TheKernelsCallbacksReachTheManagerUntilItIsGone) {
    // A login names its server and waits for the answer.
    Kernel::GetInstance()->NetworkAuthenticate("http://auth.example.com/login", "user", "secret");
    EXPECT_EQ(pC->iAuthenticationServerKey, Key("http://auth.example.com/login"));
    ASSERT_NE(pC->GetAuthenticateServer(), nullptr);
    EXPECT_STREQ(pC->GetAuthenticateServer()->sHost.GetText(), "http://auth.example.com/login");
    EXPECT_EQ(pC->iNetworkStatus, NetworkInfos::kNetworkPending);
    // Without an address the known server is used again.
    pC->iNetworkStatus = NetworkInfos::kNetworkNone;
    Kernel::GetInstance()->NetworkAuthenticate("", "user", "secret");
    EXPECT_EQ(pC->iAuthenticationServerKey, Key("http://auth.example.com/login"));
    EXPECT_EQ(pC->iNetworkStatus, NetworkInfos::kNetworkPending);

    AddClientServer(*pC, "Arena", "h", 1);
    AddScriptServer(*pK, "Arena");
    // A current server is planted so that the search has something to clear, along with both
    // tables.
    pC->iCurrentServerKey = 3;
    Kernel::GetInstance()->NetworkSearchLANServer(5354);
    // A LAN search starts from nothing: the servers known to either side are dropped and both
    // network statuses turn pending.
    EXPECT_EQ(pC->oQMBINServers.GetCount() + pK->oServers.GetCount(), 0u);
    EXPECT_EQ(pC->iCurrentServerKey, 0u);
    EXPECT_EQ(pC->iNetworkStatus, NetworkInfos::kNetworkPending);
    EXPECT_EQ(pK->iNetworkStatus, KernelInfos::kNetworkStatusPending);

    // From here on the kernel must no longer call into the freed manager, and pC points into
    // memory that went with it.
    Velmora::EngineCore::Free(pManager);
    // Earlier warnings are dropped so that the comparison below sees only those of the four calls.
    Warnings().clear();
    Kernel::GetInstance()->NetworkDisconnect();
    Kernel::GetInstance()->NetworkSearchLANServer(5354);
    Kernel::GetInstance()->NetworkAuthenticate("http://auth.example.com/login", "user", "secret");
    Kernel::GetInstance()->NetworkCreateHost(5354);
    // Each of the four calls must report the missing network system exactly once, in place of
    // reaching a manager.
    EXPECT_EQ(Warnings(), std::vector<std::string>(4, "Networking system not available..."));
}

TEST_F(NetworkManagerTest, WakeUpAsksTheHostAndDefaultsToRetrying) {
    // With no callback set, the answer is to try again.
    EXPECT_TRUE(pManager->WakeUpConnection());
    int calls = 0;
    // The lambda captures nothing so that it can serve as a plain function pointer, and the
    // counter comes in through the data pointer. It counts before comparing: the first call makes
    // 1, not above 1, and answers false; the second makes 2 and answers true.
    pManager->SetNetwork_WakeUpConnectionCallback([](void* data) { return ++*static_cast<int*>(data) > 1; }, &calls);
    EXPECT_FALSE(pManager->WakeUpConnection());
    EXPECT_TRUE(pManager->WakeUpConnection());
    // Two calls for three questions, as the first was asked before the callback was set.
    EXPECT_EQ(calls, 2);
}

}  // namespace
