/*
 * Drives single requests through the whole life of a transfer: sending, reading the header,
 * handing the body to an owner, pausing, timing out and failing. Most tests script a local server,
 * let RunTransfer run the request to an outcome, and compare what Delivery collected with what the
 * script sent. The last two go lower: one opens a listener, the other feeds a request through a
 * socket pair, one step at a time. Scripts are JSON and serve their connections in order, so a
 * server needs one entry for every connection a test makes.
 */
#include "ClientCore/Network/HTTP/HTTPRequest.h"

#include <arpa/inet.h>
#include <errno.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "ClientCore/Network/NetworkManager.h"
#include "tests/ClientCore/Network/HTTP/HTTPRequestTestSupport.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/LogRecorder.h"
#include "tests/support/ScriptedServer.h"

using namespace Velmora::ClientCore;
using namespace Velmora::Test;
using Velmora::EngineCore::Buffer;
using Velmora::EngineCore::String;

namespace {

// A test with one request keeps it in pRequest, so that TearDown frees it even when an ASSERT
// leaves the test early. Tests that loop over cases free their own request in each round and leave
// pRequest null.
class HTTPRequestTest : public ::testing::Test {
protected:
    // A GET of path on the scripted server, with the delivery collector as its owner.
    HTTPRequest* Start(ScriptedServer& server, const std::string& path = "/file.bin") {
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and so does
        // not compile in a function that returns a pointer.
        EXPECT_GT(server.GetPort(), 0);
        const std::string url = "http://127.0.0.1:" + std::to_string(server.GetPort()) + path;
        HTTPRequest* request = HTTPRequest::CreateGetRequest(url.c_str(), "", &oManager);
        request->SetHost("127.0.0.1", static_cast<unsigned short>(server.GetPort()), false);
        request->SetDataCallback(&Delivery::Take, &oDelivery, nullptr);
        return request;
    }
    void TearDown() override { Velmora::EngineCore::Free(pRequest); }

    TemporaryFolder oFolder;
    NetworkManager oManager;
    Delivery oDelivery;
    HTTPRequest* pRequest = nullptr;
};

TEST_F(HTTPRequestTest, DeliversTheBytesCurlGets) {
    std::string body;
    // The pattern repeats every 251 bytes, a prime, so a block lost or doubled at a power-of-two
    // buffer size shifts the values and shows up. It also holds zero bytes, which catch code that
    // treats the body as text.
    for (int i = 0; i < 70000; ++i) body += static_cast<char>(i * 7 % 251);
    std::string escaped;
    for (unsigned char c : body) {
        char hex[8];
        snprintf(hex, sizeof(hex), "\\u%04x", c);
        escaped += hex;
    }
    // The same reply is scripted twice: the first connection is for the request, the second for
    // curl further down.
    const std::string reply = R"(["request"], ["send", "HTTP/1.0 200 OK\r\nContent-Length: 70000\r\nSet-Cookie: s=1; path=/\r\n\r\n"], ["send", ")" + escaped + R"("])";
    ScriptedServer server(R"({"connections": [[)" + reply + "], [" + reply + "]]}", oFolder);
    pRequest = Start(server);
    ASSERT_EQ(RunTransfer(*pRequest), Outcome::Finished);
    EXPECT_TRUE(oDelivery.sawDone);
    EXPECT_EQ(oDelivery.totals.back(), 70000u);
    // Only the name and value are kept from Set-Cookie; the path attribute is dropped.
    EXPECT_STREQ(pRequest->GetReceivedCookies().GetText(), "s=1; ");
    EXPECT_EQ(server.Request(0), "GET /file.bin HTTP/1.0\r\nHost: 127.0.0.1\r\nUser-Agent: Tamrix WebPlayer\r\n"
                                 "Content-Type: application/x-www-form-urlencoded\r\nConnection: close\r\n"
                                 "Referer: localhost\r\n\r\n");

    // Curl's output goes through od, since the raw body has zero bytes and the result is read as
    // text.
    std::string fromCurl;
    ASSERT_TRUE(RunToolText("curl -s http://127.0.0.1:" + std::to_string(server.GetPort()) + "/file.bin | od -An -v -tx1",
                            fromCurl));
    // The delivered bytes pass through od with the same options, so both dumps have the same
    // layout and can be compared as text.
    std::vector<unsigned char> input(oDelivery.data.begin(), oDelivery.data.end()), dumped;
    ASSERT_TRUE(RunTool("od -An -v -tx1", input, dumped));
    std::string dump(dumped.begin(), dumped.end());
    while (!dump.empty() && dump.back() == '\n') dump.pop_back();
    EXPECT_EQ(dump, fromCurl);
    // The dumps only show that curl and the request agree; this also ties both to the bytes the
    // script was made from.
    EXPECT_EQ(oDelivery.data, body);
}

// Responses that end well, and what the owner was told.
TEST_F(HTTPRequestTest, ResponsesThatFinish) {
    // total is the full size the owner was last told, 0 when the server gave no length. The pauses
    // of 0.2 seconds split a response over several reads. Those of 5 seconds keep the connection
    // open, so the transfer has to end by its Content-Length and not by the close. With length 0
    // the owner must still be told that the body is done.
    const struct {
        const char* name;
        const char* steps;
        const char* body;
        unsigned total;
    } cases[] = {
        {"split header", R"(["send", "HTTP/1.0 200 OK\r\nContent-Le"], ["sleep", 0.2], ["send", "ngth: 3\r\n\r\nabc"])",
         "abc", 3},
        {"close without length", R"(["send", "HTTP/1.0 200 OK\r\n\r\nuntil"], ["sleep", 0.2], ["send", " the end"])",
         "until the end", 0},
        {"length 0", R"(["send", "HTTP/1.0 204 No Content\r\nContent-Length: 0\r\n\r\n"], ["sleep", 5])", "", 0},
        {"long body trimmed", R"(["send", "HTTP/1.0 200 OK\r\nContent-Length: 4\r\n\r\nkeepDROPPED"], ["sleep", 5])",
         "keep", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryFolder folder;
        ScriptedServer server(std::string(R"({"connections": [[["request"], )") + c.steps + "]]}", folder);
        // Without this, sawDone and the data of the round before would carry over into the checks.
        oDelivery = Delivery();
        HTTPRequest* request = Start(server);
        EXPECT_EQ(RunTransfer(*request), Outcome::Finished);
        EXPECT_EQ(oDelivery.data, c.body);
        EXPECT_TRUE(oDelivery.sawDone);
        EXPECT_EQ(oDelivery.totals.back(), c.total);
        Velmora::EngineCore::Free(request);
    }
}

TEST_F(HTTPRequestTest, NotFoundIsGivenTheBadSize) {
    // The header "X: 200 OK" is there to mislead: a search for "200" beyond the status line would
    // take this 404 for a success.
    ScriptedServer server(
        R"({"connections": [[["request"], ["send", "HTTP/1.0 404 Not Found\r\nX: 200 OK\r\nContent-Length: 2\r\n\r\nno"]]]})",
        oFolder);
    pRequest = Start(server);
    LogRecorder log;
    // A bad status still counts as a finished transfer. The owner learns of it from the special
    // size kSizeBadStatus, and the body "no" is held back.
    EXPECT_EQ(RunTransfer(*pRequest), Outcome::Finished);
    EXPECT_TRUE(log.Has("102:http://127.0.0.1:" + std::to_string(server.GetPort()) + "/file.bin cannot be processed."));
    ASSERT_FALSE(oDelivery.sizes.empty());
    EXPECT_EQ(oDelivery.sizes.back(), HTTPRequest::kSizeBadStatus);
    EXPECT_TRUE(oDelivery.data.empty());
}

// Posts go out whole, the larger ones in several sends.
TEST_F(HTTPRequestTest, PostsReachTheServerWhole) {
    std::string data;
    for (int i = 0; i < 40000; ++i) data += static_cast<char>('a' + i % 26);
    Buffer bytes;
    bytes.AddData(static_cast<Velmora::EngineCore::u32>(data.size()), data.data());
    // Round 0 posts the bytes as plain data, round 1 as a file.
    for (int kind = 0; kind < 2; ++kind) {
        TemporaryFolder folder;
        ScriptedServer server(
            R"({"connections": [[["request"], ["send", "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok"]]]})", folder);
        const std::string url = "http://127.0.0.1:" + std::to_string(server.GetPort()) + "/post";
        HTTPRequest* request = kind == 0 ? HTTPRequest::CreateDataPostRequest(url.c_str(), "k=v", bytes, &oManager)
                                         : HTTPRequest::CreateFilePostRequest(url.c_str(), "", bytes, "f.bin", &oManager);
        ASSERT_NE(request, nullptr);
        // Copied before the transfer, because this is the request's own working buffer and need
        // not hold the same bytes afterwards.
        const std::string expected(reinterpret_cast<const char*>(request->GetIOBuffer().GetData()),
                                   request->GetIOBuffer().GetSize());
        EXPECT_GT(expected.size(), 40000u);
        request->SetHost("127.0.0.1", static_cast<unsigned short>(server.GetPort()), false);
        oDelivery = Delivery();
        request->SetDataCallback(&Delivery::Take, &oDelivery, nullptr);
        EXPECT_EQ(RunTransfer(*request), Outcome::Finished);
        EXPECT_EQ(server.Request(0), expected);
        EXPECT_EQ(oDelivery.data, "ok");
        Velmora::EngineCore::Free(request);
    }
}

TEST_F(HTTPRequestTest, BrokenResponsesFail) {
    // The value alone fills 64 KiB; with the status line, the header name and the line ends the
    // header has 65560 bytes. The backslashes are doubled so that the JSON, not C++, turns them
    // into line ends.
    const std::string big = "HTTP/1.0 200 OK\\r\\nX: " + std::string(65536, 'a') + "\\r\\n\\r\\n";
    const struct {
        const char* name;
        // A std::string and not a pointer, since the last case is put together at run time and
        // would otherwise point into a temporary.
        std::string steps;
    } cases[] = {
        {"early close", R"(["send", "HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\nshort"])"},
        {"chunked", R"(["send", "HTTP/1.0 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n"], ["sleep", 5])"},
        {"close before header", R"(["send", "HTTP/1.0 200 OK\r\n"])"},
        {"header past 64 KiB", R"(["send", ")" + big + R"("], ["sleep", 5])"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryFolder folder;
        ScriptedServer server(R"({"connections": [[["request"], )" + c.steps + "]]}", folder);
        HTTPRequest* request = Start(server);
        EXPECT_EQ(RunTransfer(*request, 4), Outcome::Failed);
        Velmora::EngineCore::Free(request);
    }
}

// least is the shortest wait allowed, in seconds: 2 × 1 before a header has come, 1 after it. The
// server sleeps for 6 seconds, longer than the upper limits of 4.5 and 3.5, so its closing the
// connection cannot be what ends the transfer.
TEST_F(HTTPRequestTest, SilenceTimesOutAfterTwiceTheIdleTimeBeforeTheHeaderAndOnceAfter) {
    oManager.SetIdleTimeOut(1);
    const struct {
        const char* steps;
        double least;
    } cases[] = {
        {R"(["sleep", 6])", 2.0},
        {R"(["send", "HTTP/1.0 200 OK\r\nContent-Length: 9\r\n\r\nab"], ["sleep", 6])", 1.0},
    };
    for (const auto& c : cases) {
        TemporaryFolder folder;
        ScriptedServer server(std::string(R"({"connections": [[["request"], )") + c.steps + "]]}", folder);
        HTTPRequest* request = Start(server);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(RunTransfer(*request), Outcome::TimedOut);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_GT(seconds, c.least);
        EXPECT_LT(seconds, c.least + 2.5);
        Velmora::EngineCore::Free(request);
    }
}

// The owner pauses after "0123", and the request then asks on a second connection for the bytes
// from 4 on. Only the first answer starts there. The other two send the body from byte 0, and the
// owner must still end up with ten bytes, not with "01230123456789".
TEST_F(HTTPRequestTest, PausedTransferAsksForTheRestAndTakesOnlyAMatchingRange) {
    const char* head = R"(["request"], ["send", "HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\n0123"], ["sleep", 1])";
    const struct {
        const char* name;
        const char* second;
        unsigned delivered;
    } cases[] = {
        {"206 continues",
         R"(["request"], ["send", "HTTP/1.0 206 Partial Content\r\nContent-Range: bytes 4-9/10\r\nContent-Length: 6\r\n\r\n456789"])",
         10},
        {"200 restarts", R"(["request"], ["send", "HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\n0123456789"])", 10},
        {"206 elsewhere restarts",
         R"(["request"], ["send", "HTTP/1.0 206 Partial Content\r\nContent-Range: bytes 0-9/10\r\nContent-Length: 10\r\n\r\n0123456789"])",
         10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryFolder folder;
        ScriptedServer server(std::string(R"({"connections": [[)") + head + "], [" + c.second + "]]}", folder);
        oDelivery = Delivery();
        oDelivery.pauseAt = 4;
        HTTPRequest* request = Start(server);
        EXPECT_EQ(RunTransfer(*request), Outcome::Finished);
        EXPECT_TRUE(oDelivery.paused);
        // The two line ends after the range show that it is the last header, with nothing behind
        // it.
        EXPECT_NE(server.Request(1).find("\r\nRange: bytes=4-\r\n\r\n"), std::string::npos) << server.Request(1);
        EXPECT_EQ(oDelivery.data, "0123456789");
        // The total stays that of the whole body, although the 206 reply that continues has a
        // Content-Length of only 6.
        EXPECT_EQ(oDelivery.totals.back(), 10u);
        EXPECT_EQ(request->GetDelivered(), c.delivered);
        Velmora::EngineCore::Free(request);
    }
}

}  // namespace

// A listener: port 0 is refused, a free port listens for clients on this machine's address, and a
// port that is already listening cannot be bound again.
TEST_F(HTTPRequestTest, CreateHostListensOnAFreePortOnly) {
    LogRecorder log;
    pRequest = HTTPRequest::CreateGetRequest("http://127.0.0.1/", "", &oManager);
    EXPECT_FALSE(pRequest->CreateHost(0));
    EXPECT_TRUE(log.Has("116:Cannot create listener  : invalid port."));
    EXPECT_FALSE(pRequest->Connected());

    // A port the system just gave out and took back is free.
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    ::sockaddr_in address = {};
    // The port stays 0 from the initializer, which asks the system to choose a free one.
    // getsockname then writes the chosen port into address, which the client below uses again to
    // connect.
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(probe, reinterpret_cast<::sockaddr*>(&address), sizeof(address)), 0);
    socklen_t length = sizeof(address);
    ASSERT_EQ(getsockname(probe, reinterpret_cast<::sockaddr*>(&address), &length), 0);
    close(probe);
    // The socket address holds the port in network byte order, while CreateHost and the log use
    // the plain number.
    const unsigned short port = ntohs(address.sin_port);

    ASSERT_TRUE(pRequest->CreateHost(port));
    EXPECT_TRUE(log.Has("116:Server created on port " + std::to_string(port) + "."));
    EXPECT_STREQ(pRequest->GetHostName().GetText(), oManager.GetCurrentIP().GetText());
    const int client = socket(AF_INET, SOCK_STREAM, 0);
    // The system completes the connection as soon as the port is listening, so connect can return
    // before accept is called and one thread can play both sides.
    EXPECT_EQ(connect(client, reinterpret_cast<::sockaddr*>(&address), sizeof(address)), 0);
    const int accepted = accept(pRequest->GetSocket(), nullptr, nullptr);
    EXPECT_GE(accepted, 0);
    close(accepted);
    close(client);

    // Tried while pRequest still listens on the port; after that one was freed, the bind would
    // have no reason to fail.
    HTTPRequest* second = HTTPRequest::CreateGetRequest("http://127.0.0.1/", "", &oManager);
    EXPECT_FALSE(second->CreateHost(port));
    EXPECT_TRUE(log.Has("116:Cannot bind listener (error code : " + std::to_string(EADDRINUSE) + ")."));
    Velmora::EngineCore::Free(second);
}

// The bytes handed over while the worker keeps the manager's lock, once the header was examined:
// an answer that needs the connection waits for the next ProcessRequest, which completes it
// without asking the owner again.
TEST_F(HTTPRequestTest, AnAnswerGivenOutsideTheLockIsCompletedByTheNextProcess) {
    // Records each call and gives the case's answer to the first one. Later calls answer one more
    // than they were given, which must count as all of it and no more: in "consumed", 5 bytes and
    // then 3 make 8 delivered, not 9.
    struct Owner {
        unsigned answer;
        std::vector<std::string> calls;
        static unsigned Take(const char* data, unsigned size, unsigned, bool, const char*, void* self, void*) {
            Owner& owner = *static_cast<Owner*>(self);
            owner.calls.push_back(data ? std::string(data, size) : std::string());
            return owner.calls.size() == 1 ? owner.answer : size + 1;
        }
    };
    // After "consumed" the second call gets only the new bytes, after "kept" the old ones again
    // with the new behind them. "finished" and "cannot process" count the 5 bytes as delivered and
    // end the request, while "pause" counts none.
    const struct {
        const char* name;
        unsigned answer;
        bool finished;       // what the next ProcessRequest answers
        size_t calls;        // the owner's calls by then
        const char* second;  // the bytes of its second call, if any
        unsigned delivered;
    } cases[] = {
        {"consumed", 5, false, 2, "567", 8},
        {"kept", HTTPRequest::kDataKeep, false, 2, "01234567", 8},
        {"finished", HTTPRequest::kDataFinished, true, 1, "", 5},
        {"cannot process", HTTPRequest::kDataCannotProcess, true, 1, "", 5},
        {"pause", HTTPRequest::kDataPause, false, 1, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A connected pair stands in for the server, so the test decides exactly which bytes have
        // arrived before each step. The request gets pair[0]; the test writes to pair[1] and
        // closes only that end.
        int pair[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
        HTTPRequest* request = HTTPRequest::CreateGetRequest("http://127.0.0.1:9/f", "", &oManager);
        request->SetHost("127.0.0.1", 9, false);
        Owner owner{c.answer, {}};
        request->SetDataCallback(&Owner::Take, &owner, nullptr);
        request->SetSocket(pair[0]);
        ASSERT_TRUE(request->SendRequest());
        // Announces 10 bytes, but only 5 and later 3 are sent. The body is never complete, so a
        // request that finishes does so because of its owner's answer.
        const std::string head = "HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\n01234";
        ASSERT_EQ(write(pair[1], head.data(), head.size()), static_cast<ssize_t>(head.size()));
        request->ReceiveRequest();
        // Nothing is handed before the header was looked at for a redirect.
        EXPECT_TRUE(request->IsBodyFlowing());
        // Bytes are waiting, yet they must be held until SetHeaderExamined, or the body of a
        // redirect could reach the owner.
        EXPECT_FALSE(request->DeliverReceived());
        EXPECT_TRUE(owner.calls.empty());
        request->SetHeaderExamined(true);
        request->DeliverReceived();
        ASSERT_EQ(owner.calls, std::vector<std::string>{"01234"});
        // Nothing new, nothing handed.
        request->DeliverReceived();
        // This holds for "kept" as well: bytes the owner left are offered again only once more
        // have arrived.
        EXPECT_EQ(owner.calls.size(), 1u);
        ASSERT_EQ(write(pair[1], "567", 3), 3);
        request->ReceiveRequest();
        // Acts on the answer given outside the lock first; only a request that goes on hands over
        // "567".
        EXPECT_EQ(request->ProcessRequest(), c.finished);
        EXPECT_EQ(owner.calls.size(), c.calls);
        if (c.calls > 1) {
            EXPECT_EQ(owner.calls[1], c.second);
        }
        EXPECT_EQ(request->GetDelivered(), c.delivered);
        if (c.answer == HTTPRequest::kDataPause) {
            EXPECT_TRUE(request->IsPaused());
            // The buffer already holds the request for resuming. It starts at byte 0 because the
            // five bytes shown to the owner were not counted as taken.
            const Buffer& again = request->GetIOBuffer();
            EXPECT_NE(std::string(reinterpret_cast<const char*>(again.GetData()), again.GetSize()).find("Range: bytes=0-"),
                      std::string::npos);
        }
        Velmora::EngineCore::Free(request);
        close(pair[1]);
    }
}
