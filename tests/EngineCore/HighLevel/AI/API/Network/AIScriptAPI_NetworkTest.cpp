// The "network", "server" and "session" packages and their native twins on the kernel's network
// information, without the client's network manager: each case gives the record, runs a prelude
// and one call through each twin, and checks the results, the log lines, the record afterwards and
// what the kernel's network callbacks were asked (none installed, or recording ones). Then the
// handles that carry identifiers against packages that expect objects or users, and a record of
// 10,000 servers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/Network/AIScriptAPI_Network.h"
#include "EngineCore/HighLevel/AI/API/Server/AIScriptAPI_Server.h"
#include "EngineCore/HighLevel/AI/API/Session/AIScriptAPI_Session.h"
#include "EngineCore/HighLevel/AI/API/Table/AIScriptAPI_Table.h"
#include "EngineCore/HighLevel/AI/API/User/AIScriptAPI_User.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/MessageManager.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/KernelNetworkInfos.h"
#include "EngineCore/LowLevel/Core/Digests/Crc32.h"
#include "tests/support/NativeTwinHarness.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace NetworkTwinTest {

const char* const kUnavailable = "W:0:Networking system not available...";
const char* const kConnectFirst = "W:5:You must connect to a server in order to create or connect to a session";

// Each callback writes one line of what it was asked.
std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}
void Authenticate(const String& url, const String& login, const String& password, void*) {
    Calls().push_back(std::string("authenticate ") + url.GetText() + "|" + login.GetText() + "|" + password.GetText());
}
void Disconnect(void*) { Calls().push_back("disconnect"); }
void CreateHost(u16 port, void*) { Calls().push_back("host " + std::to_string(port)); }
void Search(u16 port, void*) { Calls().push_back("search " + std::to_string(port)); }

void InstallCallbacks(bool install) {
    Kernel* kernel = Kernel::GetInstance();
    // The search callback is refused without an owner.
    void* owner = install ? &Calls() : nullptr;
    kernel->SetNetworkAuthenticateCallback(install ? Authenticate : nullptr, owner);
    kernel->SetNetworkDisconnectCallback(install ? Disconnect : nullptr, owner);
    kernel->SetNetworkCreateHostCallback(install ? CreateHost : nullptr, owner);
    kernel->SetNetworkSearchLANServerCallback(install ? Search : nullptr, owner);
}

u32 ID(const char* name) { return Crc32::Compute(name); }

Kernel::NetworkInfos& Record() { return *Kernel::GetInstance()->GetNetworkInfos(); }

void ClearRecord() {
    Kernel::NetworkInfos& record = Record();
    record.oServers.RemoveAll(true);
    record.iNetworkStatus = record.iCurrentServerID = record.iServerStatus = 0;
    record.iCurrentSessionID = record.iSessionStatus = 0;
    record.fCurrentPingDelay = record.fAveragePingDelay = 0.0f;
}

void AddServer(const char* name, std::vector<std::pair<const char*, u32>> sessions) {
    Kernel::ServerInfos server;
    server.sName = name;
    for (const auto& s : sessions) {
        Kernel::SessionInfos session;
        session.sName = s.first;
        session.iUserCount = s.second;
        server.oSessions.Add(ID(s.first), session);
    }
    Record().oServers.Add(ID(name), server);
}

// Logged in, connected to "arena" (sessions "blue" with 1 user and "red" with 3) and in "red";
// "dojo" is known too. By identifier "arena" comes before "dojo", and "blue" before "green" and
// "red".
void GiveLobby() {
    ClearRecord();
    AddServer("arena", {{"red", 3}, {"blue", 1}});
    AddServer("dojo", {});
    Kernel::NetworkInfos& record = Record();
    record.iNetworkStatus = 2;
    record.iCurrentServerID = ID("arena");
    record.iServerStatus = 2;
    record.iCurrentSessionID = ID("red");
    record.iSessionStatus = 2;
    record.fCurrentPingDelay = 12.5f;
    record.fAveragePingDelay = 10.25f;
}

// A name from the record for an identifier: "-" for 0, the number when nothing has that name.
std::string NameOf(u32 id) {
    if (id == 0) return "-";
    for (u32 i = 0; i < Record().oServers.GetCount(); ++i) {
        const Kernel::ServerInfos& server = Record().oServers.GetValueAt(i);
        if (Record().oServers.GetKeyAt(i) == id) return server.sName.GetText();
        for (u32 j = 0; j < server.oSessions.GetCount(); ++j)
            if (server.oSessions.GetKeyAt(j) == id) return server.oSessions.GetValueAt(j).sName.GetText();
    }
    return std::to_string(id);
}

// "net=2 server=arena/2 session=red/2 servers=arena(blue:1,red:3) dojo()", in table order; each
// entry's key checked against its name.
std::string State() {
    const Kernel::NetworkInfos& record = Record();
    std::string state = "net=" + std::to_string(record.iNetworkStatus) + " server=" + NameOf(record.iCurrentServerID) +
                        "/" + std::to_string(record.iServerStatus) + " session=" + NameOf(record.iCurrentSessionID) +
                        "/" + std::to_string(record.iSessionStatus) + " servers=";
    for (u32 i = 0; i < record.oServers.GetCount(); ++i) {
        const Kernel::ServerInfos& server = record.oServers.GetValueAt(i);
        EXPECT_EQ(record.oServers.GetKeyAt(i), ID(server.sName.GetText()));
        state += std::string(i ? " " : "") + server.sName.GetText() + "(";
        for (u32 j = 0; j < server.oSessions.GetCount(); ++j) {
            const Kernel::SessionInfos& session = server.oSessions.GetValueAt(j);
            EXPECT_EQ(server.oSessions.GetKeyAt(j), ID(session.sName.GetText()));
            state += std::string(j ? "," : "") + session.sName.GetText() + ":" + std::to_string(session.iUserCount);
        }
        state += ")";
    }
    return state;
}

const std::string kLobby = "net=2 server=arena/2 session=red/2 servers=arena(blue:1,red:3) dojo()";
// The lobby after a request: "dojo" chosen; no server; "lobby" chosen and added; the session
// "green" chosen and added; "blue" chosen; a host asked for.
const std::string kDojoChosen = "net=2 server=dojo/1 session=red/2 servers=arena(blue:1,red:3) dojo()";
const std::string kNoServer = "net=2 server=-/1 session=red/2 servers=arena(blue:1,red:3) dojo()";
const std::string kLobbyAdded = "net=2 server=lobby/1 session=red/2 servers=arena(blue:1,red:3) dojo() lobby()";
const std::string kGreenAdded = "net=2 server=arena/2 session=green/1 servers=arena(blue:1,green:0,red:3) dojo()";
const std::string kBlueChosen = "net=2 server=arena/2 session=blue/1 servers=arena(blue:1,red:3) dojo()";
const std::string kHostAsked = "net=2 server=arena/0 session=red/2 servers=arena(blue:1,red:3) dojo()";

class AIScriptAPI_NetworkTest : public NativeTwinHarness {
protected:
    void SetUp() override {
        NativeTwinHarness::SetUp();
        Expose(AIScriptAPI_Network::oInstance);
        Expose(AIScriptAPI_Server::oInstance);
        Expose(AIScriptAPI_Session::oInstance);
        Calls().clear();
    }
    void TearDown() override {
        InstallCallbacks(false);
        ClearRecord();
        NativeTwinHarness::TearDown();
    }
};

struct Case {
    const char* szPrelude;
    const char* szFunction;
    const char* szArguments;
    const char* szResults;
    std::vector<std::string> aLines;
    // The record afterwards; empty for the lobby as given.
    std::string sState;
};

// What one twin did from the lobby record.
struct TwinRun {
    TwinOutcome oOutcome;
    std::string sState;
    std::vector<std::string> aCalls;
};

// The lobby given afresh to each twin; both must agree on everything.
TEST_F(AIScriptAPI_NetworkTest, EachRowOnTheRecordWithoutTheNetworkManager) {
    const char* const current = "h = network.getCurrentServer ( ) ";
    const char* const kKeptAfterDojo = "h = network.getCurrentServer ( ) network.setCurrentServer ( 'dojo' )";
    const Case cases[] = {
        {"", "network.getStatus", "", "1: number=2", {}, ""},
        {"", "network.getServerCount", "", "1: number=2", {}, ""},
        {"", "network.getServerNameAt", "0", "1: string=arena", {}, ""},
        // Indices are truncated, and unsigned: -1 is past the end.
        {"", "network.getServerNameAt", "1.7", "1: string=dojo", {}, ""},
        {"", "network.getServerNameAt", "-1", "1: string=", {}, ""},
        {"", "network.getServerNameAt", "2", "1: string=", {}, ""},
        // A new name is known from now on; choosing is pending until the network manager answers.
        {"", "network.setCurrentServer", "'lobby'", "0:", {}, kLobbyAdded},
        {"network.setCurrentServer ( 'lobby' )", "network.setCurrentServer", "'lobby'", "0:", {}, kLobbyAdded},
        // The empty name, or none, leaves the server, still pending.
        {"", "network.setCurrentServer", "''", "0:", {}, kNoServer},
        {"", "network.setCurrentServer", "nil", "0:", {}, kNoServer},
        {"", "network.getCurrentServer", "", "1: userdata=userdata: 0x1", {}, ""},
        {"network.setCurrentServer ( '' )", "network.getCurrentServer", "", "1: nil=nil", {}, kNoServer},
        // The chosen server answers through its handle at once.
        {"network.setCurrentServer ( 'lobby' ) h = network.getCurrentServer ( )",
         "server.getName",
         "h",
         "1: string=lobby",
         {},
         kLobbyAdded},
        {"network.setCurrentServer ( 'lobby' ) h = network.getCurrentServer ( )",
         "server.getStatus",
         "h",
         "1: number=1",
         {},
         kLobbyAdded},
        // Without the network manager's callbacks only the warning, the statuses unchanged; the
        // host is left first all the same.
        {"", "network.authenticate", "'http://127.0.0.1/login', 'ann', 'secret'", "0:", {kUnavailable}, ""},
        {"", "network.disconnect", "", "0:", {kUnavailable}, ""},
        {"", "network.createServer", "70000", "0:", {kUnavailable}, kHostAsked},
        {"", "network.searchForServers", "network.kDefaultServerPort", "0:", {kUnavailable}, ""},
        // The current server, through its handle.
        {current, "server.getStatus", "h", "1: number=2", {}, ""},
        {current, "server.getName", "h", "1: string=arena", {}, ""},
        {current, "server.getCurrentPingDelay", "h", "1: number=12.5", {}, ""},
        {current, "server.getAveragePingDelay", "h", "1: number=10.25", {}, ""},
        {current, "server.getSessionCount", "h", "1: number=2", {}, ""},
        {current, "server.getSessionNameAt", "h, 0", "1: string=blue", {}, ""},
        {current, "server.getSessionNameAt", "h, 1.7", "1: string=red", {}, ""},
        {current, "server.getSessionNameAt", "h, -1", "1: string=", {}, ""},
        {current, "server.getSessionUserCountAt", "h, 1", "1: number=3", {}, ""},
        {current, "server.getSessionUserCountAt", "h, 2", "1: number=0", {}, ""},
        {current, "server.getCurrentSession", "h", "1: userdata=userdata: 0x2", {}, ""},
        // A handle kept from before another server was chosen.
        {kKeptAfterDojo, "server.getStatus", "h", "1: number=0", {}, kDojoChosen},
        {kKeptAfterDojo, "server.getName", "h", "1: string=", {}, kDojoChosen},
        {kKeptAfterDojo, "server.getCurrentSession", "h", "1: nil=nil", {}, kDojoChosen},
        {kKeptAfterDojo, "server.setCurrentSession", "h, 'green'", "0:", {kConnectFirst}, kDojoChosen},
        // No server current: nil reads as identifier 0, which is the current one; its name is "".
        {"network.setCurrentServer ( '' )", "server.getStatus", "nil", "1: number=1", {}, kNoServer},
        {"network.setCurrentServer ( '' )", "server.getName", "nil", "1: string=", {}, kNoServer},
        // Choosing sessions: the empty name leaves the session and takes the server back to pending.
        {current,
         "server.setCurrentSession",
         "h, ''",
         "0:",
         {},
         "net=2 server=arena/1 session=-/1 servers=arena(blue:1,red:3) dojo()"},
        {current,
         "server.setCurrentSession",
         "h, 'red'",
         "0:",
         {},
         "net=2 server=arena/2 session=red/1 servers=arena(blue:1,red:3) dojo()"},
        {"h = network.getCurrentServer ( ) server.setCurrentSession ( h, 'green' )",
         "server.setCurrentSession",
         "h, 'green'",
         "0:",
         {},
         kGreenAdded},
        {"h = network.getCurrentServer ( ) server.setCurrentSession ( h, 'green' )",
         "server.getSessionUserCountAt",
         "h, 1",
         "1: number=0",
         {},
         kGreenAdded},
        {"server.setCurrentSession ( nil, 'green' )",
         "server.getSessionCount",
         "network.getCurrentServer ( )",
         "1: number=2",
         {kConnectFirst},
         ""},
        // The session package: the current session only, while a server is current.
        {"s = server.getCurrentSession ( network.getCurrentServer ( ) )",
         "session.getStatus",
         "s",
         "1: number=2",
         {},
         ""},
        {"s = server.getCurrentSession ( network.getCurrentServer ( ) )",
         "session.getName",
         "s",
         "1: string=red",
         {},
         ""},
        {"h = network.getCurrentServer ( ) server.setCurrentSession ( h, 'green' ) s = server.getCurrentSession ( h )",
         "session.getName",
         "s",
         "1: string=green",
         {},
         kGreenAdded},
        {"h = network.getCurrentServer ( ) s = server.getCurrentSession ( h ) server.setCurrentSession ( h, 'blue' )",
         "session.getStatus",
         "s",
         "1: number=0",
         {},
         kBlueChosen},
        {"h = network.getCurrentServer ( ) s = server.getCurrentSession ( h ) server.setCurrentSession ( h, 'blue' )",
         "session.getName",
         "s",
         "1: string=",
         {},
         kBlueChosen},
        {"s = server.getCurrentSession ( network.getCurrentServer ( ) ) network.setCurrentServer ( '' )",
         "session.getStatus",
         "s",
         "1: number=0",
         {},
         kNoServer},
        {"s = server.getCurrentSession ( network.getCurrentServer ( ) ) network.setCurrentServer ( '' )",
         "session.getName",
         "s",
         "1: string=",
         {},
         kNoServer},
        // A server event has no user to go to: nothing is queued, nothing logged.
        {current, "server.sendEvent", "h, 'Lobby', 'onHello', 1, 'two'", "0:", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.szPrelude) + " | " + c.szFunction + " ( " + c.szArguments + " )");
        TwinRun runs[2];
        for (int native = 0; native < 2; ++native) {
            GiveLobby();
            Calls().clear();
            runs[native].oOutcome = native ? RunNative(c.szFunction, c.szArguments, c.szPrelude)
                                           : RunScript(c.szFunction, c.szArguments, c.szPrelude);
            runs[native].sState = State();
            runs[native].aCalls = Calls();
        }
        EXPECT_EQ(runs[1].oOutcome, runs[0].oOutcome);
        EXPECT_EQ(runs[1].sState, runs[0].sState);
        EXPECT_EQ(runs[0].oOutcome.sResults, c.szResults);
        EXPECT_EQ(runs[0].oOutcome.aLines, c.aLines);
        EXPECT_EQ(runs[0].sState, c.sState.empty() ? kLobby : c.sState);
        EXPECT_TRUE(runs[0].aCalls.empty() && runs[1].aCalls.empty());
        EXPECT_EQ(Kernel::GetInstance()->GetCurrentGame()->GetMessageManager()->GetMainQueue().GetSize(), 0u);
    }
}

// With the network manager's callbacks the requests reach them: the statuses go pending (the
// search leaves them to the manager), ports keep their low 16 bits, and the password goes to the
// callback and into no log line.
TEST_F(AIScriptAPI_NetworkTest, RequestsReachTheCallbacks) {
    const struct {
        const char* szFunction;
        const char* szArguments;
        const char* szCall;
        const char* szState;
    } cases[] = {
        {"network.authenticate", "'http://127.0.0.1/login', 'ann', 'pass word&1'",
         "authenticate http://127.0.0.1/login|ann|pass word&1",
         "net=1 server=arena/2 session=red/2 servers=arena(blue:1,red:3) dojo()"},
        {"network.disconnect", "", "disconnect",
         "net=0 server=arena/2 session=red/2 servers=arena(blue:1,red:3) dojo()"},
        {"network.createServer", "network.kDefaultServerPort", "host 5354",
         "net=1 server=arena/0 session=red/2 servers=arena(blue:1,red:3) dojo()"},
        {"network.createServer", "70000", "host 4464",
         "net=1 server=arena/0 session=red/2 servers=arena(blue:1,red:3) dojo()"},
        {"network.searchForServers", "70000", "search 4464", kLobby.c_str()},
        {"network.searchForServers", "-1", "search 65535", kLobby.c_str()},
    };
    InstallCallbacks(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.szFunction) + " ( " + c.szArguments + " )");
        for (int native = 0; native < 2; ++native) {
            GiveLobby();
            Calls().clear();
            const TwinOutcome outcome =
                native ? RunNative(c.szFunction, c.szArguments) : RunScript(c.szFunction, c.szArguments);
            EXPECT_EQ(outcome.sResults, "0:");
            EXPECT_TRUE(outcome.aLines.empty());
            EXPECT_EQ(Calls(), std::vector<std::string>{c.szCall});
            EXPECT_EQ(State(), c.szState);
        }
    }
}

// Identifier handles against packages that take users, a session handle given to the server
// package, and table handles given to both: the kinds are checked, so each gives its defaults and nothing is read
// through the identifier.
TEST_F(AIScriptAPI_NetworkTest, HandlesOfOtherKindsGiveTheDefaults) {
    Expose(AIScriptAPI_User::oInstance);
    Expose(AIScriptAPI_Table::oInstance);
    const std::string server = "h = network.getCurrentServer ( ) ";
    const std::string session = "s = server.getCurrentSession ( network.getCurrentServer ( ) ) ";
    const std::string table = "t = table.newInstance ( ) ";
    const struct {
        std::string sPrelude;
        const char* szFunction;
        const char* szArguments;
        const char* szResults;
    } cases[] = {
        {server, "user.getID", "h", "1: number=0"},
        {server, "user.sendEvent", "h, 'Harness', 'onRun'", "0:"},
        {server, "user.getAIModelCount", "h", "1: number=0"},
        {session, "server.getStatus", "s", "1: number=0"},
        {session, "server.getName", "s", "1: string="},
        {session, "server.setCurrentSession", "s, 'green'", "0:"},
        {server, "session.getStatus", "h", "1: number=0"},
        {table, "server.getStatus", "t", "1: number=0"},
        {table, "server.getSessionCount", "t", "1: number=0"},
        {table, "session.getName", "t", "1: string="},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sPrelude + c.szFunction + " ( " + c.szArguments + " )");
        GiveLobby();
        const TwinOutcome outcome = RunTwins(c.szFunction, c.szArguments, c.sPrelude);
        EXPECT_EQ(outcome.sResults, c.szResults);
        EXPECT_EQ(State(), kLobby);
        EXPECT_EQ(Kernel::GetInstance()->GetCurrentGame()->GetMessageManager()->GetMainQueue().GetSize(), 0u);
    }
}

// An object destroyed during a call empties the handles on it; a server or session handle whose
// identifier equals the object's address is no handle on it and keeps its identifier.
int ForgetAtIdentifiers(lua_State*) {
    AIStack* stack = Kernel::GetInstance()->GetCurrentAIStack();
    for (const char* name : {"arena", "red"})
        stack->ForgetTemporaryHandleObject(reinterpret_cast<void*>(static_cast<uintptr_t>(ID(name))));
    return 0;
}

TEST_F(AIScriptAPI_NetworkTest, DestroyedObjectsLeaveIdentifierHandlesAlone) {
    GiveLobby();
    SetGlobalFunction("forgetAtIdentifiers", ForgetAtIdentifiers);
    EXPECT_EQ(Run("local h = network.getCurrentServer ( ) local s = server.getCurrentSession ( h ) "
                  "forgetAtIdentifiers ( ) trace = server.getName ( h ) .. ' ' .. session.getName ( s )"),
              "arena red");
}

// A record of 10,000 servers: counted, read by position and extended.
TEST_F(AIScriptAPI_NetworkTest, TenThousandServers) {
    ClearRecord();
    std::vector<std::pair<u32, std::string>> names;
    for (int i = 0; i < 10000; ++i) {
        const std::string name = "host-" + std::to_string(i);
        names.push_back({ID(name.c_str()), name});
        AddServer(name.c_str(), {});
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(RunTwins("network.getServerCount", "").sResults, "1: number=10000");
    EXPECT_EQ(RunTwins("network.getServerNameAt", "9999").sResults, "1: string=" + names.back().second);
    EXPECT_EQ(RunTwins("network.getServerNameAt", "10000").sResults, "1: string=");
    EXPECT_EQ(
        RunTwins("server.getName", "network.getCurrentServer ( )", "network.setCurrentServer ( 'host-5000' )").sResults,
        "1: string=host-5000");
    EXPECT_EQ(RunTwins("network.getServerCount", "", "network.setCurrentServer ( 'elsewhere' )").sResults,
              "1: number=10001");
}

}  // namespace NetworkTwinTest
