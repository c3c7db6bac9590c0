// Users' environments and files on the network document's servers: the form bodies a server on
// 127.0.0.1 receives (decoded by python's urllib), the two save methods, user-file uploads, and the
// environment document read from a local file.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "ClientCore/Messaging/MessageBuilder.h"
#include "ClientCore/Network/HTTP/HTTPConnectionManager.h"
#include "ClientCore/Network/NetworkManager.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/Kernel/Kernel.h"
#include "tests/ClientCore/Engine/EnvironmentTestSupport.h"
#include "tests/support/LogRecorder.h"
#include "tests/support/ScriptedServer.h"

using namespace Velmora::Test;
using Velmora::ClientCore::HTTPConnectionManager;
using Velmora::ClientCore::MessageBuilder;
using Velmora::ClientCore::NetworkManager;
using Velmora::EngineCore::Buffer;
using Velmora::EngineCore::Game;
using Velmora::EngineCore::Kernel;

namespace {

class RemoteEnvironmentTest : public EnvironmentTest {
protected:
    void SetUp() override {
        EnvironmentTest::SetUp();
        pNetwork.reset(new NetworkManager);
        ASSERT_TRUE(pNetwork->Init(Kernel::GetInstance(), &oManager));
        pNetwork->SetIdleTimeOut(5);
        oManager.Init(pNetwork.get());
        pPlayer3 = pGame->CreatePlayer(3, 0, 0);
        ASSERT_NE(pPlayer3, nullptr);
    }
    void TearDown() override {
        oManager.InitGame(nullptr, "");
        pNetwork.reset();
        EnvironmentTest::TearDown();
    }

    // A server answering count requests with an empty document, named by the network document as the
    // environment server ("ES") or the data server ("DS").
    void StartServer(int count, const char* role) {
        std::string connections;
        for (int i = 0; i < count; ++i)
            connections += std::string(i ? ", " : "") +
                           R"([["request"], ["send", "HTTP/1.0 200 OK\r\nContent-Length: 4\r\n\r\n<R/>"]])";
        pServer.reset(new ScriptedServer(R"({"connections": [)" + connections + "]}", oRecords));
        ASSERT_NE(pServer->GetPort(), 0);
        const std::string document = std::string("<Env><N><") + role +
                                     " u=\"http://127.0.0.1:" + std::to_string(pServer->GetPort()) +
                                     "/store\"/></N></Env>";
        ASSERT_FALSE(MessageBuilder::RunXML(String(document.c_str()), pNetwork.get()));
    }
    // Runs the HTTP manager's frames until every request has gone (a minute at most).
    void SendAll() {
        HTTPConnectionManager* http = pNetwork->GetHTTPConnectionManager();
        const auto start = std::chrono::steady_clock::now();
        while (http->GetRequestInProgressCount() + http->GetRequestInQueueCount() > 0 &&
               std::chrono::steady_clock::now() - start < std::chrono::seconds(60)) {
            http->RunOneFrame();
            usleep(1000);
        }
        EXPECT_EQ(http->GetRequestInProgressCount() + http->GetRequestInQueueCount(), 0u);
    }
    std::string Body(int n) const {
        const std::string request = pServer->Request(n);
        const size_t end = request.find("\r\n\r\n");
        return end == std::string::npos ? std::string() : request.substr(end + 4);
    }
    // The body's fields as python decodes them: a JSON list of [name, value] pairs in order.
    static std::string Fields(const std::string& body) {
        std::vector<unsigned char> in(body.begin(), body.end()), out;
        EXPECT_TRUE(
            RunTool("python3 -c 'import sys, json, urllib.parse; print(json.dumps(urllib.parse.parse_qsl("
                    "sys.stdin.read(), keep_blank_values=True, strict_parsing=True)))'",
                    in, out));
        std::string text(out.begin(), out.end());
        if (!text.empty() && text.back() == '\n') text.pop_back();
        return text;
    }

    TemporaryFolder oRecords;
    std::unique_ptr<ScriptedServer> pServer;
    std::unique_ptr<NetworkManager> pNetwork;
    GamePlayer* pPlayer3 = nullptr;
};

// Loads go out at once with the environment's name, the user and the pattern; until the reply, the
// user's environment is empty and the current user's requested variables stay loading.
TEST_F(RemoteEnvironmentTest, LoadsPostTheEnvironmentUserAndPattern) {
    StartServer(2, "ES");
    SetNumber(pPlayer3, "old", 1.0f);
    EXPECT_TRUE(pPlayer3->LoadEnvironment("Profile"));
    EXPECT_EQ(Describe(pPlayer3), "");
    SetNumber(pUser, "score1", 1.0f);
    SetNumber(pUser, "other", 2.0f);
    ASSERT_TRUE(pUser->SetEnvironmentName("Game & Co"));
    EXPECT_TRUE(pUser->LoadEnvironmentVariable("score*"));
    EXPECT_EQ(Describe(pUser), "other=2#0 score1=1#2");
    SendAll();
    EXPECT_EQ(pServer->Request(0).rfind("POST /store ", 0), 0u) << pServer->Request(0);
    EXPECT_EQ(Body(0), "ENVNAME=Profile&PLAYER=3");
    EXPECT_EQ(Fields(Body(1)), R"([["ENVNAME", "Game & Co"], ["PLAYER", "0"], ["VAR", "score*"]])");
    EXPECT_EQ(TemporaryFolder::ReadFile(SavePath("Profile")), "");
}

// Option 57 at 0 sends one XML document as "qmm"; at 1 a field per variable (numbers with six
// decimals), or per matching variable for a variable save, which stay marked saving. No value can
// add or split a field.
TEST_F(RemoteEnvironmentTest, SavesPostTheDocumentOrOneFieldPerVariable) {
    StartServer(3, "ES");
    SetNumber(pPlayer3, "score", 2.5f);
    SetText(pPlayer3, "name", "a&x=1 %+");
    SetText(pPlayer3, "score2", "<b>");
    AIVariable flag;
    flag.SetBooleanValue(true);
    pPlayer3->SetEnvironmentVariable("done", flag);

    pGame->SetOption(Game::kOptionDistantEnvironmentSendMethod, 0, true);
    EXPECT_TRUE(oManager.SendGamePlayerEnvironment(pPlayer3, "Profile"));
    pGame->SetOption(Game::kOptionDistantEnvironmentSendMethod, 1, true);
    EXPECT_TRUE(oManager.SendGamePlayerEnvironment(pPlayer3, "Profile"));
    EXPECT_TRUE(pPlayer3->SetEnvironmentName("Profile"));
    EXPECT_TRUE(pPlayer3->SaveEnvironmentVariable("score*"));
    EXPECT_EQ(Describe(pPlayer3), "done=true#0 name='a&x=1 %+'#0 score=2.5#3 score2='<b>'#3");
    SendAll();

    const std::string xml = Fields(Body(0));
    ASSERT_EQ(xml.rfind(R"([["qmm", ")", 0), 0u) << xml;
    const std::string body = Body(0);
    std::vector<unsigned char> in(body.begin(), body.end()), document;
    ASSERT_TRUE(
        RunTool("python3 -c 'import sys, urllib.parse; sys.stdout.write(urllib.parse.parse_qs("
                "sys.stdin.read(), strict_parsing=True)[\"qmm\"][0])'",
                in, document));
    std::vector<unsigned char> lint;
    EXPECT_TRUE(RunTool("xmllint --noout -", document, lint)) << std::string(document.begin(), document.end());
    EXPECT_EQ(Fields(Body(1)), R"([["SAVE_ENVNAME", "Profile"], ["SAVE_PLAYER", "3"], ["done", "true"], )"
                               R"(["name", "a&x=1 %+"], ["score", "2.500000"], ["score2", "<b>"]])");
    EXPECT_EQ(Fields(Body(2)),
              R"([["SAVE_ENVNAME", "Profile"], ["SAVE_PLAYER", "3"], ["score", "2.500000"], ["score2", "<b>"]])");
}

// A data server takes user files as multipart uploads, even without an environment server; the
// environments themselves stay local then.
TEST_F(RemoteEnvironmentTest, UserFilesAreUploadedToTheDataServer) {
    StartServer(1, "DS");
    Buffer data;
    data.AddData(6, "pic\0\1\2");
    EXPECT_TRUE(pGame->GetPlayerFileSaveCallback()(pPlayer3, "shot.tga", data));
    SetNumber(pPlayer3, "n", 1.0f);
    EXPECT_TRUE(oManager.SendGamePlayerEnvironment(pPlayer3, "Profile"));
    SendAll();
    const std::string request = pServer->Request(0);
    EXPECT_NE(request.find("Content-Type: multipart/form-data; boundary="), std::string::npos) << request;
    EXPECT_NE(request.find("filename=\"shot.tga\""), std::string::npos) << request;
    EXPECT_NE(request.find(std::string("pic\0\1\2", 6)), std::string::npos);
    EXPECT_EQ(TemporaryFolder::ReadFile(SavesFolder() + "/shot.tga"), "");
    EXPECT_EQ(DumpFile(SavePath("Profile")), "v2 count1 b'n\\x00':1:1.0");
}

// A "file:/" document is applied at once through the pending document; a missing one, or a
// remote one without an HTTP manager, fails with a warning.
TEST_F(RemoteEnvironmentTest, EnvironmentDocumentFromAFile) {
    const std::string path = oFolder.WriteFile(
        "env.xml",
        R"(<Env><N><ES u="http://127.0.0.1:9/e" m="POST"/></N><VE i="3" n="Cfg"><V t="1" n="x">2</V></VE></Env>)");
    pGame->SetOption(Game::kOptionDistantEnvironmentSendMethod, 0, true);
    EXPECT_TRUE(oManager.GetEnvironnementConfig(String(("file://" + path).c_str())));
    const Velmora::EngineCore::XMLNode* root = oManager.GetPendingDocument().GetDocument().RootElement();
    ASSERT_NE(root, nullptr);
    EXPECT_NE(root->GetChild("VE"), nullptr);
    EXPECT_STREQ(pNetwork->GetNetworkInfos()->GetEnvironnmentServer()->sHost.GetText(), "http://127.0.0.1:9/e");
    EXPECT_EQ(pGame->GetOption(Game::kOptionDistantEnvironmentSendMethod), 1u);

    LogRecorder log;
    const std::string missing = oFolder / "missing.xml";
    EXPECT_FALSE(oManager.GetEnvironnementConfig(String(("file://" + missing).c_str())));
    EXPECT_TRUE(log.Has("102:Failed to read environment document " + missing + "."));
    EXPECT_FALSE(oManager.GetEnvironnementConfig(String()));
    GameManager alone;
    EXPECT_FALSE(alone.GetEnvironnementConfig(String("http://127.0.0.1:9/env.xml")));
    EXPECT_EQ(log.Get().size(), 2u);
}

}  // namespace
