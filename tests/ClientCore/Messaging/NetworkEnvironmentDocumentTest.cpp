/*
 * Gives network configuration documents to MessageBuilder::ProcessXML and checks what they change
 * in the client's server records, the kernel's network infos and the game. The fixture joins a
 * NetworkManager, a GameManager and the inherited game; Process hands a text over and State
 * flattens the outcome into one line that the tests compare. What a document does depends on the
 * login status it finds, so tests set pInfos->iNetworkStatus first. The last test takes the same
 * road through a real HTTP login, driven frame by frame.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "ClientCore/Engine/GameManager.h"
#include "ClientCore/Messaging/MessageBuilder.h"
#include "ClientCore/Network/HTTP/HTTPRequest.h"
#include "ClientCore/Network/NetworkManager.h"
#include "EngineCore/Kernel/KernelNetworkInfos.h"
#include "EngineCore/LowLevel/Core/Digests/Crc32.h"
#include "tests/EngineCore/HighLevel/Game/GameUserTestSupport.h"
#include "tests/support/LogRecorder.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/TemporaryFolder.h"

using namespace Velmora::ClientCore;
using Velmora::EngineCore::Crc32;
using Velmora::EngineCore::Free;
using Velmora::EngineCore::GameUserTest;
using Velmora::EngineCore::Kernel;
using Velmora::EngineCore::u32;
using Velmora::Test::LogRecorder;
using Velmora::Test::ScriptedServer;
using Velmora::Test::TemporaryFolder;

namespace {

// Server records are keyed by the CRC of their address text, so expected keys are computed from
// the address instead of being written out as numbers.
u32 Key(const char* text) { return Crc32::Compute(text); }

// Holds both managers for one test. pInfos points into what pNetwork hands out, so it is good only
// between a SetUp and the next TearDown.
class NetworkEnvironmentDocumentTest : public GameUserTest {
protected:
    // The order matters: the base fixture comes first because pGame is used below, then the two
    // managers are given to each other, and only then does oGames receive the game. Player 0 is
    // the user that a document with a valid id is expected to rename.
    void SetUp() override {
        GameUserTest::SetUp();
        pNetwork = NetworkManager::GetNewNetworkManager();
        ASSERT_NE(pNetwork, nullptr);
        ASSERT_TRUE(pNetwork->Init(Kernel::GetInstance(), &oGames));
        oGames.Init(pNetwork);
        oGames.InitGame(pGame, "");
        ASSERT_NE(pGame->CreatePlayer(0, 0, 0), nullptr);
        pInfos = pNetwork->GetNetworkInfos();
    }
    // Undoes SetUp backwards: oGames lets go of the game while the network manager still exists,
    // then the manager is freed, and the base fixture goes last. oGames itself is a member and
    // lives on, so SetUp can run again on the same object.
    void TearDown() override {
        oGames.InitGame(nullptr, "");
        Free(pNetwork);
        GameUserTest::TearDown();
    }
    // With complete false the text stands for the part of an answer that has arrived so far, and
    // ProcessXML is expected to ask for more with kDataKeep.
    unsigned Process(const std::string& text, bool complete = true) {
        return MessageBuilder::ProcessXML(text.data(), static_cast<unsigned>(text.size()), 0, complete, "", nullptr,
                                          pNetwork);
    }
    // What a document changes, in one line.
    std::string State() const {
        // The kernel's infos and the client's pInfos are two different types: the environment URL
        // is read from the first, the status, keys and server records from the second.
        const Kernel::NetworkInfos* k = Kernel::GetInstance()->GetNetworkInfos();
        std::string state = "status=" + std::to_string(pInfos->iNetworkStatus);
        auto key = [](u32 value) { return value ? std::to_string(value) : std::string("0"); };
        state += " es=" + key(pInfos->iEnvironmentServerKey) + " ds=" + key(pInfos->iDataServerKey) +
                 " as=" + key(pInfos->iAuthenticationServerKey);
        // Records by name or host, whatever their keys' order.
        std::vector<std::string> records;
        // A record reads name@host:port/session#count, so arena at host:6000 with session room
        // gives "q:arena@host:6000/room#1".
        for (u32 i = 0; i < pInfos->oQMBINServers.GetCount(); ++i) {
            const ServerInfos& s = pInfos->oQMBINServers.GetValueAt(i);
            records.push_back(" q:" + std::string(s.sName.GetText()) + "@" + s.sHost.GetText() + ":" +
                              std::to_string(s.iPort) + "/" + s.sSessionText.GetText() + "#" +
                              std::to_string(s.oSessions.GetCount()));
        }
        for (u32 i = 0; i < pInfos->oHTTPServers.GetCount(); ++i) {
            const ServerInfos& s = pInfos->oHTTPServers.GetValueAt(i);
            records.push_back(" h:" + std::string(s.sHost.GetText()) + "/" + s.sSessionText.GetText());
        }
        // After sorting, the "h:" records stand before the "q:" ones, and expected states must
        // list them that way whatever the order in the document.
        std::sort(records.begin(), records.end());
        for (const std::string& record : records) state += record;
        state += " env=" + std::string(k->sCurrentUserEnvironmentURL.GetText());
        state += " opt57=" + std::to_string(pGame->GetOption(57));
        state += " user=" + std::to_string(pGame->GetDefaultPlayerID());
        return state;
    }

    GameManager oGames;
    NetworkManager* pNetwork = nullptr;
    NetworkInfos* pInfos = nullptr;
};

// One document with the status it meets and all it should leave behind. Status 0 is no login, 1 a
// pending one and 2 an authenticated one. A pending login becomes 2 when the document has a
// servers or users element, unless the user id is refused. From 0 it takes both a server and a
// valid id to reach 2; either alone leaves 0.
struct DocumentCase {
    const char* sWhat;
    int iStatusBefore;
    std::string sDocument;
    std::string sState;
    // Only the "115:" lines and the "102:Local" lines are compared, in the order they were logged;
    // other lines are left out.
    std::vector<std::string> aLogLines;
};

// Puts the key of each name in place of the first '@' still left, from left to right. A key is all
// digits, so it never adds a new '@'. The keys stand at the start of a state, so the '@' inside a
// "q:" record survives as long as there is one name for each key. A name too many finds no '@' and
// replace throws.
std::string Keyed(const char* format, std::initializer_list<const char*> names) {
    std::string out = format;
    for (const char* name : names) {
        const size_t at = out.find('@');
        out.replace(at, 1, std::to_string(Key(name)));
    }
    return out;
}

// Every case is given whole, then again from a fresh state as growing prefixes that end complete.
TEST_F(NetworkEnvironmentDocumentTest, DocumentsFillTheRecordsWholeAndInPieces) {
    // The tail of a state whose document touched neither the environment, nor option 57, nor the
    // user.
    const std::string none = " env= opt57=7 user=0";
    // An environment server also serves as data server until a DS says otherwise: ES alone gives
    // both the same key, DS LOCAL sets the data key back to 0, and a DS that came first is kept.
    // Option 57 becomes 1 for the method POST in any case, and 0 for GET or no method. A host
    // without a port gets 5354, so "h2" is shown as "h2:5354". Two S of one name keep the last
    // address and text but count two sessions.
    const DocumentCase cases[] = {
        {"servers as N",
         1,
         R"(<R><N><S n="arena" u="host:6000" s="room"/></N></R>)",
         "status=2 es=0 ds=0 as=0 q:arena@host:6000/room#1" + none,
         {}},
        {"servers as Network, long attribute names",
         0,
         R"(<R><Network><KVEServer name="b" url="h2" session="" ids="s2"/></Network></R>)",
         "status=0 es=0 ds=0 as=0 q:b@h2:5354/s2#1" + none,
         {}},
        // Neither servers nor users: the answer is no login's.
        {"n is not N", 1, R"(<R><n><AS u="http://a/"/></n></R>)", "status=0 es=0 ds=0 as=0" + none, {}},
        {"an error document", 1, "<error>bad password</error>", "status=0 es=0 ds=0 as=0" + none, {}},
        {"an error document with blanks in front",
         1,
         " \r\n<error>bad password</error>",
         "status=0 es=0 ds=0 as=0" + none,
         {}},
        // A document is read as it is: "+" and "%2B" stay in its texts.
        {"session texts with + and %2B",
         1,
         R"(<R><N><ES u="http://env/" s="a+b%2Bc"/><S n="q" u="h:1" s="x+y%2B"/></N></R>)",
         Keyed("status=2 es=@ ds=@ as=0 h:http://env//a+b%2Bc q:q@h:1/x+y%2B#1 env=http://env/ opt57=0 user=0",
               {"http://env/", "http://env/"}),
         {}},
        {"environment server LOCAL, POST in any case",
         1,
         R"(<R><N><ES u="local" m="pOsT"/></N></R>)",
         "status=2 es=0 ds=0 as=0 env= opt57=1 user=0",
         {}},
        {"ES then DS",
         1,
         R"(<R><N><EnvServer url="http://env/" s="sid=1;" m="GET"/><DS u="http://data/"/></N></R>)",
         Keyed("status=2 es=@ ds=@ as=0 h:http://data// h:http://env//sid=1; env=http://env/ opt57=0 user=0",
               {"http://env/", "http://data/"}),
         {}},
        {"DS first stays the data server",
         1,
         R"(<R><N><DataServer u="http://data/"/><I u="http://env/"/></N></R>)",
         Keyed("status=2 es=@ ds=@ as=0 h:http://data// h:http://env// env=http://env/ opt57=0 user=0",
               {"http://env/", "http://data/"}),
         {}},
        {"DS LOCAL after ES",
         1,
         R"(<R><N><ES u="http://env/"/><DS u="LOCAL"/></N></R>)",
         Keyed("status=2 es=@ ds=0 as=0 h:http://env// env=http://env/ opt57=0 user=0", {"http://env/"}),
         {}},
        {"authentication server, LOCAL is an address",
         1,
         R"(<R><N><AuthServer u="LOCAL" s="k=v;"/></N></R>)",
         Keyed("status=2 es=0 ds=0 as=@ h:LOCAL/k=v;", {"LOCAL"}) + none,
         {}},
        {"two S of one name update one record",
         1,
         R"(<R><N><S n="a" u="h1:1" s="x"/><SS n="a" u="h2:2" s="y"/></N></R>)",
         "status=2 es=0 ds=0 as=0 q:a@h2:2/y#2" + none,
         {}},
        {"S without address", 1, R"(<R><N><S n="a"/></N></R>)", "status=2 es=0 ds=0 as=0" + none, {}},
        {"missing addresses",
         1,
         R"(<R><N><ES s="x"/><AS/><DS/></N></R>)",
         "status=2 es=0 ds=0 as=0" + none,
         {"115:Malformed network configuration (Environnement Server address missing).",
          "115:Malformed network configuration (Authenticate Server address missing).",
          "115:Malformed network configuration (Data Server address missing)."}},
        {"INVALID", 1, R"(<R><U><L idu="invalid"/></U></R>)", "status=0 es=0 ds=0 as=0" + none, {}},
        {"valid id",
         1,
         R"(<R><U><L idu="7"/></U></R>)",
         "status=2 es=0 ds=0 as=0 env= opt57=7 user=7",
         {"102:Local User : 7"}},
        {"valid id, none without servers stays none",
         0,
         R"(<R><Users><Local userId="9"/></Users></R>)",
         "status=0 es=0 ds=0 as=0 env= opt57=7 user=9",
         {"102:Local User : 9"}},
        {"valid id, none with a server",
         0,
         R"(<R><N><S n="a" u="h"/></N><U><L idu="3"/></U></R>)",
         "status=2 es=0 ds=0 as=0 q:a@h:5354/#0 env= opt57=7 user=3",
         {"102:Local User : 3"}},
        {"id 4294967295", 1, R"(<R><U><L idu="4294967295"/></U></R>)", "status=0 es=0 ds=0 as=0" + none, {}},
        {"id of 20 digits",
         1,
         R"(<R><U><L idu="18446744073709551615"/></U></R>)",
         "status=0 es=0 ds=0 as=0" + none,
         {}},
        {"id missing",
         1,
         R"(<R><U><L idu=""/><X idu="5"/></U></R>)",
         "status=2 es=0 ds=0 as=0" + none,
         {"115:Malformed network configuration (User id missing)."}},
        {"URL-encoded",
         1,
         "%3CR%3E%3CU%3E%3CL+idu%3D%225%22%2F%3E%3C%2FU%3E%3C%2FR%3E",
         "status=2 es=0 ds=0 as=0 env= opt57=7 user=5",
         {"102:Local User : 5"}},
    };
    for (const DocumentCase& c : cases) {
        // One piece skips the inner loop and sends the document at once. Three pieces send the
        // first third, then the first two thirds, then the whole: each call starts again at the
        // first byte, so a 30 byte document goes in as 10, 20 and 30 bytes.
        for (int pieces : {1, 3}) {
            SCOPED_TRACE(std::string(c.sWhat) + (pieces == 1 ? " whole" : " in pieces"));
            // The framework has already run SetUp once and runs TearDown once more at the end, so
            // this pair keeps the calls balanced while giving each round new managers and a new
            // game.
            TearDown();
            SetUp();
            // Must follow SetUp, which replaces the records that pInfos points to.
            pInfos->iNetworkStatus = c.iStatusBefore;
            // Unchanged, the option shows 7.
            pGame->SetOption(57, 7, false);
            const std::string before = State();
            LogRecorder log;
            for (int piece = 1; piece < pieces; ++piece) {
                // The multiplication comes before the division; the other way round, integer
                // division would make piece / pieces 0 and each prefix empty.
                EXPECT_EQ(Process(c.sDocument.substr(0, c.sDocument.size() * piece / pieces), false),
                          HTTPRequest::kDataKeep);
                // An unfinished document must leave no trace, even when the prefix already holds a
                // complete server element.
                EXPECT_EQ(State(), before);
            }
            // The return value is 0 for a document that was read, whatever it says: an error
            // document, INVALID, 4294967295 (the largest 32-bit value) and the 20 digit id all
            // give 0 here, and only the status shows that the login was refused.
            EXPECT_EQ(Process(c.sDocument), 0u);
            EXPECT_EQ(State(), c.sState);
            std::vector<std::string> lines;
            for (const std::string& line : log.Get())
                if (line.rfind("115:", 0) == 0 || line.rfind("102:Local", 0) == 0) lines.push_back(line);
            EXPECT_EQ(lines, c.aLogLines);
            // The size logged is that of the whole document, also when it came in pieces.
            EXPECT_TRUE(log.Has("102:Network Environement : " + std::to_string(c.sDocument.size()) + " bytes"));
            // "room" is the session text of the first case; session texts must stay out of the
            // log.
            for (const std::string& line : log.Get()) EXPECT_EQ(line.find("room"), std::string::npos) << line;
        }
    }
}

// The document stays in the game manager's holder for the environment it may carry.
TEST_F(NetworkEnvironmentDocumentTest, TheParsedDocumentStaysHeld) {
    // RunXML returns false for a document it could read and true for one it could not, as the test
    // of bad documents shows.
    EXPECT_FALSE(MessageBuilder::RunXML(R"(<R><VE i="0" n="save"><V t="1" n="a" >1</V></VE></R>)", pNetwork));
    // The root belongs to the document held by oGames, so it may be used only while that holder
    // keeps it.
    const Velmora::EngineCore::XMLNode* root = oGames.GetPendingDocument().GetDocument().RootElement();
    ASSERT_NE(root, nullptr);
    EXPECT_NE(root->GetChild("VE"), nullptr);
    // Whoever asks for the XML callback gets the very function that Process calls, so the tests
    // here cover it too.
    EXPECT_EQ(MessageBuilder::GetXMLCallback(), &MessageBuilder::ProcessXML);
}

// Elements read before the break must count for nothing: the mismatched document carries user id
// 4, yet the user stays 0.
TEST_F(NetworkEnvironmentDocumentTest, BadDocumentsAreReportedAndChangeNothing) {
    std::string deep;
    // Two thousand open tags and no closing one: the text has to be refused, be it for its depth
    // or for its missing end.
    for (int i = 0; i < 2000; ++i) deep += "<a>";
    const struct {
        const char* sWhat;
        std::string sDocument;
    } cases[] = {
        {"unclosed", "<R><N><AS u=\"x\"/>"},
        {"mismatched", "<R><U><L idu=\"4\"/></N></R>"},
        {"deep", deep},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sWhat);
        // Set anew for each case, because a failed document ends the pending login and leaves 0
        // behind.
        pInfos->iNetworkStatus = 1;
        // An older document is put in the holder first, so finding it empty afterwards proves that
        // a failed parse clears it and does not leave stale content to be used.
        oGames.GetPendingDocument().CreateFromString("<old/>");
        LogRecorder log;
        EXPECT_EQ(Process(c.sDocument), HTTPRequest::kDataCannotProcess);
        EXPECT_TRUE(oGames.GetPendingDocument().IsEmpty());
        // The login it answered has failed.
        EXPECT_EQ(State(), "status=0 es=0 ds=0 as=0 env= opt57=1 user=0");
        // Stops the test here if nothing was logged, as back() on an empty list is undefined.
        ASSERT_FALSE(log.Get().empty());
        // The report must be the last line logged; only its beginning is compared, since the rest
        // varies with the document.
        EXPECT_TRUE(log.Get().back().rfind("102:incomplete XML : ", 0) == 0) << log.Get().back();
        // The same text through RunXML reports its failure by returning true, and the holder must
        // not keep the parse error afterwards.
        EXPECT_TRUE(MessageBuilder::RunXML(c.sDocument.c_str(), pNetwork));
        EXPECT_FALSE(oGames.GetPendingDocument().GetDocument().GetParseInfo().bErrorOccurred);
    }
    // A later login's good answer is read as usual.
    pInfos->iNetworkStatus = 1;
    EXPECT_EQ(Process(R"(<R><U><L idu="2"/></U></R>)"), 0u);
    // Option 57 was not set to 7 in this test, so 1 is the value the game started with.
    EXPECT_EQ(State(), "status=2 es=0 ds=0 as=0 env= opt57=1 user=2");
}

// Goes through the arguments themselves: no network manager, a bad HTTP status, no bytes, and no
// game manager. The checks build on each other, as each one starts from the status the last one
// left or sets it to 1 again.
TEST_F(NetworkEnvironmentDocumentTest, CallsThatCannotBeProcessed) {
    const std::string document = R"(<R><U><L idu="2"/></U></R>)";
    pInfos->iNetworkStatus = 1;
    // Without a network manager there are no records to reach, so the pending login must stay
    // pending.
    EXPECT_EQ(MessageBuilder::ProcessXML(document.data(), 5, 0, true, "", nullptr, nullptr),
              HTTPRequest::kDataCannotProcess);
    EXPECT_EQ(pInfos->iNetworkStatus, 1);
    // Here the size argument carries a marker instead of a length. It tells of a bad HTTP status,
    // comes without data and ends the login.
    EXPECT_EQ(MessageBuilder::ProcessXML(nullptr, HTTPRequest::kSizeBadStatus, 0, true, "", nullptr, pNetwork),
              HTTPRequest::kDataCannotProcess);
    EXPECT_EQ(pInfos->iNetworkStatus, 0);
    pInfos->iNetworkStatus = 1;
    EXPECT_EQ(MessageBuilder::ProcessXML(nullptr, 0, 0, false, "", nullptr, pNetwork), HTTPRequest::kDataKeep);
    // A size without data is ignored: the call returns 0 and, unlike a size of 0, does not end the
    // login.
    EXPECT_EQ(MessageBuilder::ProcessXML(nullptr, 4, 0, true, "", nullptr, pNetwork), 0u);
    EXPECT_EQ(pInfos->iNetworkStatus, 1);
    // A whole answer without bytes, or of blanks only, ends a pending login as none.
    EXPECT_EQ(MessageBuilder::ProcessXML(nullptr, 0, 0, true, "", nullptr, pNetwork), 0u);
    EXPECT_EQ(pInfos->iNetworkStatus, 0);
    pInfos->iNetworkStatus = 1;
    EXPECT_EQ(Process("  \n "), 0u);
    EXPECT_EQ(pInfos->iNetworkStatus, 0);
    // Without a game manager.
    oGames.Init(nullptr);
    // The link is held on both sides, so both are cut here, and both are restored below to give
    // TearDown the managers as SetUp left them.
    pNetwork->SetGameManager(nullptr);
    EXPECT_EQ(Process(document), HTTPRequest::kDataCannotProcess);
    EXPECT_EQ(pInfos->iNetworkStatus, 0);
    oGames.Init(pNetwork);
    pNetwork->SetGameManager(&oGames);
}

// Ten megabytes of other elements around the servers: read whole, logged by size only.
TEST_F(NetworkEnvironmentDocumentTest, ALargeDocumentIsRead) {
    std::string document = "<R><N>";
    // The filler has 49 bytes, so about 214000 copies are needed to reach ten megabytes.
    const std::string filler = "<X a=\"0123456789012345678901234567890123456789\"/>";
    while (document.size() < 10u * 1024 * 1024) document += filler;
    // The server and the user come after the filler, so they are found only if reading goes on to
    // the very end.
    document += R"(<AS u="http://auth/" s="secret"/></N><U><L idu="11"/></U></R>)";
    pInfos->iNetworkStatus = 1;
    LogRecorder log;
    EXPECT_EQ(Process(document), 0u);
    EXPECT_EQ(State(), Keyed("status=2 es=0 ds=0 as=@ h:http://auth//secret env= opt57=1 user=11", {"http://auth/"}));
    for (const std::string& line : log.Get()) EXPECT_LT(line.size(), 200u);
}

// A login posts its form to a real server, whose answer renames the game's user or refuses it. An
// answer that is no login's (an error document, a blank or broken body) ends the login as none as
// soon as it has arrived: the idle time-out is a minute, the wait half of that.
TEST_F(NetworkEnvironmentDocumentTest, ALoginIsAnsweredWithTheDocument) {
    // Declared before the server, so it is destroyed after it: the server's request records are
    // read from this folder.
    TemporaryFolder folder;
    // Login and password hold characters with a meaning of their own in form data (+, @, &, space,
    // = and %), so they reach the server unchanged only if the form is encoded properly.
    const char* login = "ann+bob@site";
    const char* password = "p&w d=%1";
    ScriptedServer server("login_server.py", {login, password}, folder);
    ASSERT_NE(server.GetPort(), 0);
    const std::string url = "http://127.0.0.1:" + std::to_string(server.GetPort()) + "/login";
    // The password selects the answer. Option 57 starts at 7 in each round and keeps it unless the
    // login is accepted. The accepted login stands last because the checks after the loop read the
    // records it leaves.
    const struct {
        const char* sPassword;
        int iStatus;
        u32 iUser;
        u32 iOption;
    } cases[] = {{"wrong", NetworkInfos::kNetworkNone, 0, 7},
                 {"error", NetworkInfos::kNetworkNone, 0, 7},
                 {"blank", NetworkInfos::kNetworkNone, 0, 7},
                 {"empty", NetworkInfos::kNetworkNone, 0, 7},
                 {"broken", NetworkInfos::kNetworkNone, 0, 7},
                 {password, NetworkInfos::kNetworkAuthenticated, 42, 1}};
    pNetwork->SetIdleTimeOut(60);
    // Numbers the record files, one for each request: record.0 for the first case up to record.5
    // for the last.
    int request = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sPassword);
        pGame->SetOption(57, 7, false);
        Kernel::GetInstance()->NetworkAuthenticate(url.c_str(), login, c.sPassword);
        // The status has to be pending before the first frame runs, or the loop below would end at
        // once and check nothing.
        ASSERT_EQ(pInfos->iNetworkStatus, NetworkInfos::kNetworkPending);
        const auto start = std::chrono::steady_clock::now();
        // The login moves on through RunOneFrame, with a millisecond of sleep to spare the
        // processor. The steady clock keeps the deadline right even if the system time is changed.
        while (pInfos->iNetworkStatus == NetworkInfos::kNetworkPending &&
               std::chrono::steady_clock::now() - start < std::chrono::seconds(30)) {
            pNetwork->RunOneFrame();
            usleep(1000);
        }
        EXPECT_EQ(pInfos->iNetworkStatus, c.iStatus);
        EXPECT_EQ(pGame->GetDefaultPlayerID(), c.iUser);
        ASSERT_NE(pGame->GetPlayer(c.iUser), nullptr);
        EXPECT_EQ(pGame->GetOption(57), c.iOption);
        const std::string record = TemporaryFolder::ReadFile(folder / ("record." + std::to_string(request++)));
        EXPECT_NE(record.find("\"path\": \"/login\""), std::string::npos) << record;
        // The server saw the plus sign as a plus; sent without encoding, it would have been
        // decoded as a space.
        EXPECT_NE(record.find("\"LOGIN\": [\"ann+bob@site\"]"), std::string::npos) << record;
    }
    // The accepted answer named the servers.
    EXPECT_EQ(pInfos->iEnvironmentServerKey, Key("http://127.0.0.1/env"));
    ASSERT_NE(pInfos->GetEnvironnmentServer(), nullptr);
    // The session text keeps both its "+" and its "%2B": it is stored as it stands in the
    // document, without URL decoding.
    EXPECT_STREQ(pInfos->GetEnvironnmentServer()->sSessionText.GetText(), "sid=7+a%2Bb;");
    EXPECT_EQ(pInfos->oQMBINServers.GetCount(), 1u);
    EXPECT_STREQ(Kernel::GetInstance()->GetNetworkInfos()->sCurrentUserEnvironmentURL.GetText(),
                 "http://127.0.0.1/env");
}

}  // namespace
