// The "network", "server" and "session" script packages over the client's real network manager,
// which installs the kernel's network callbacks: a login against a Python login server on
// 127.0.0.1 (the password reaching the server and no log line), and a LAN search that finds a
// QMBIN host of the build on 127.0.0.1, whose server the script then chooses by name and joins.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ClientCore/Engine/GameManager.h"
#include "ClientCore/Network/NetworkManager.h"
#include "ClientCore/Network/QMBIN/QMBINConnectionManager.h"
#include "EngineCore/HighLevel/AI/API/Network/AIScriptAPI_Network.h"
#include "EngineCore/HighLevel/AI/API/Server/AIScriptAPI_Server.h"
#include "EngineCore/HighLevel/AI/API/Session/AIScriptAPI_Session.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "tests/ClientCore/Cache/CacheTestFixture.h"
#include "tests/support/ScriptHarness.h"
#include "tests/support/ScriptedServer.h"

using namespace Velmora;
using namespace Velmora::Test;

namespace {

// Every log line of any category and severity.
std::vector<std::string>& AllLines() {
    static std::vector<std::string> lines;
    return lines;
}
void KeepAnyLine(int category, const char* text) { AllLines().push_back(std::to_string(category) + ":" + text); }

class NetworkScriptPackagesTest : public ScriptHarness {
protected:
    void SetUp() override {
        ScriptHarness::SetUp();
        Expose(EngineCore::AIScriptAPI_Network::oInstance);
        Expose(EngineCore::AIScriptAPI_Server::oInstance);
        Expose(EngineCore::AIScriptAPI_Session::oInstance);
        // The game manager runs a game of its own, whose default user the QMBIN connections log
        // in: handing it the harness's game would restart that game, and the scripts' state with
        // it. Starting it leaves no game current, so the harness's game is made current again.
        EngineCore::Kernel* kernel = EngineCore::Kernel::GetInstance();
        EngineCore::Game* scripts = kernel->GetCurrentGame();
        pNetwork.reset(new ClientCore::NetworkManager());
        ASSERT_TRUE(pNetwork->Init(kernel, &oGames));
        pNetwork->SetIdleTimeOut(5);
        oGames.Init(pNetwork.get());
        pClientGame = EngineCore::Game::Create();
        ASSERT_NE(pClientGame, nullptr);
        scripts->AddRef();
        oGames.InitGame(pClientGame, "");
        kernel->SetCurrentGame(scripts);
        scripts->Release();
        AllLines().clear();
        EngineCore::Log::SetMessageCallback(KeepAnyLine);
        EngineCore::Log::SetWarningCallback(KeepAnyLine);
        EngineCore::Log::SetErrorCallback(KeepAnyLine);
    }
    void TearDown() override {
        EngineCore::Log::SetMessageCallback(nullptr);
        EngineCore::Log::SetWarningCallback(nullptr);
        EngineCore::Log::SetErrorCallback(nullptr);
        pNetwork.reset();
        oGames.InitGame(nullptr, "");
        if (pClientGame) pClientGame->Release();
        ClientCore::QMBINConnectionManager::SetLocalAddressOverride(0);
        ScriptHarness::TearDown();
    }

    // The script's value of a Lua expression, as tostring shows it.
    std::string Eval(const std::string& expression) { return Run("trace = tostring ( " + expression + " )"); }
    // Network frames until the expression shows the value; false on time-out.
    bool FramesUntil(const std::string& expression, const std::string& value) {
        return RunClientFramesUntil(
            *pNetwork, [&] { return Eval(expression) == value; }, 20.0);
    }

    ClientCore::GameManager oGames;
    EngineCore::Game* pClientGame = nullptr;
    std::unique_ptr<ClientCore::NetworkManager> pNetwork;
};

TEST_F(NetworkScriptPackagesTest, ALoginMovesTheStatusFromPendingToAuthenticated) {
    TemporaryFolder records;
    const std::string login = "ann";
    const std::string password = "s3cret pass&word";
    ScriptedServer server("login_server.py", {login, password}, records);
    ASSERT_NE(server.GetPort(), 0);
    const std::string url = "http://127.0.0.1:" + std::to_string(server.GetPort()) + "/login";
    EXPECT_EQ(Eval("network.getStatus ( )"), "0");
    // A refused password ends the wait with no login; the right one logs in.
    const struct {
        std::string sPassword;
        const char* szStatus;
    } cases[] = {{"wrong", "0"}, {password, "2"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sPassword);
        Run("network.authenticate ( '" + url + "', '" + login + "', '" + c.sPassword + "' )");
        EXPECT_EQ(Eval("network.getStatus ( ) == network.kStatusPending"), "true");
        EXPECT_TRUE(FramesUntil("network.getStatus ( ) ~= network.kStatusPending", "true"));
        EXPECT_EQ(Eval("network.getStatus ( )"), c.szStatus);
    }
    EXPECT_EQ(Eval("network.getStatus ( ) == network.kStatusAuthenticated"), "true");
    // The server the answer names reaches the scripts.
    EXPECT_EQ(Eval("network.getServerCount ( )"), "1");
    EXPECT_EQ(Eval("network.getServerNameAt ( 0 )"), "arena");
    // The server read the form the script gave.
    EXPECT_NE(TemporaryFolder::ReadFile(records / "record.1").find("\"PWD\": [\"s3cret pass&word\"]"),
              std::string::npos);
    // The network manager logged the exchanges, never the password.
    EXPECT_FALSE(AllLines().empty());
    for (const std::string& line : AllLines()) EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;
}

TEST_F(NetworkScriptPackagesTest, ALANSearchFindsTheHostWhichTheScriptChoosesAndJoins) {
    TemporaryFolder records;
    ScriptedServer host(ScriptedServer::Program{VELMORA_TEST_QMBIN_HOST}, {}, records);
    ASSERT_GT(host.GetPort(), 0);
    // The search starts at the first address of the local network, here 127.0.0.1.
    ClientCore::QMBINConnectionManager::SetLocalAddressOverride(0x7F000001u);
    pNetwork->GetQMBINConnectionManager()->Reset();

    Run("network.searchForServers ( " + std::to_string(host.GetPort()) + " )");
    ASSERT_TRUE(FramesUntil("network.getStatus ( ) == network.kStatusSearchFinished", "true"));
    ASSERT_EQ(Eval("network.getServerCount ( )"), "1");
    const std::string name = Eval("network.getServerNameAt ( 0 )");
    EXPECT_EQ(name, "127.0.0.1");

    Run("network.setCurrentServer ( network.getServerNameAt ( 0 ) )");
    EXPECT_EQ(Eval("server.getStatus ( network.getCurrentServer ( ) )"), "1");
    ASSERT_TRUE(FramesUntil("server.getStatus ( network.getCurrentServer ( ) ) == server.kStatusConnected", "true"));
    EXPECT_EQ(Eval("server.getName ( network.getCurrentServer ( ) )"), name);
    // The host's session, which its own user is in.
    ASSERT_TRUE(FramesUntil("server.getSessionCount ( network.getCurrentServer ( ) )", "1"));
    EXPECT_EQ(Eval("server.getSessionNameAt ( network.getCurrentServer ( ), 0 )"), "Default");
    EXPECT_EQ(Eval("server.getSessionUserCountAt ( network.getCurrentServer ( ), 0 )"), "1");

    Run("server.setCurrentSession ( network.getCurrentServer ( ), 'Default' )");
    const std::string session = "server.getCurrentSession ( network.getCurrentServer ( ) )";
    EXPECT_EQ(Eval("session.getName ( " + session + " )"), "Default");
    EXPECT_EQ(Eval("session.getStatus ( " + session + " )"), "1");
    ASSERT_TRUE(FramesUntil("session.getStatus ( " + session + " ) == session.kStatusConnected", "true"));
}

}  // namespace
