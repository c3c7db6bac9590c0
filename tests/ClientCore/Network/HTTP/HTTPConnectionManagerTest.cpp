/*
 * Drives an HTTP connection manager frame by frame against small scripted servers and checks how
 * it queues, limits, cancels, pauses, redirects and fails transfers, and which cookies it sends. A
 * typical test writes the server's steps as JSON, starts a download whose bytes and end are
 * gathered in a Delivery, and turns frames until the manager is empty. It then compares what the
 * owner received with the requests the server recorded. Results come through frames, so they can
 * be judged only after these have run. The rules for limits, cookie texts and form bodies are
 * checked directly, without a server.
 */
#include "ClientCore/Network/HTTP/HTTPConnectionManager.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "ClientCore/Network/NetworkManager.h"
#include "tests/ClientCore/Network/HTTP/CountingServer.h"
#include "tests/ClientCore/Network/HTTP/HTTPRequestTestSupport.h"
#include "Platform/Linux/LinuxURL.h"
#include "tests/support/LogRecorder.h"
#include "tests/support/ScriptedServer.h"

using namespace Velmora::ClientCore;
using namespace Velmora::Test;
using Velmora::EngineCore::String;

namespace {

// A script step list that reads the request and answers with text.
std::string Answer(const std::string& text) { return R"([["request"], ["send", ")" + text + R"("]])"; }

// Joins step lists into the server's JSON script, one list for each connection in the order they
// are opened: Script({A, B}) gives {"connections": [A, B]}. The lists go in as they are, so they
// must already be valid JSON.
std::string Script(std::initializer_list<std::string> connections) {
    std::string list;
    for (const std::string& c : connections) list += (list.empty() ? "" : ", ") + c;
    return R"({"connections": [)" + list + "]}";
}

// The manager is given a pointer to the network manager, which is declared before it and therefore
// destroyed after it.
class HTTPConnectionManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        oNetwork.SetClientType(1);
        oNetwork.SetIdleTimeOut(5);
        oManager.SetNetworkManager(&oNetwork);
    }
    std::string Url(const ScriptedServer& server, const std::string& path, const char* host = "127.0.0.1") {
        return std::string("http://") + host + ":" + std::to_string(server.GetPort()) + path;
    }
    // The result only tells whether the manager took the request; an address it refuses gives
    // false at once. Bytes, totals and failures reach the delivery while frames run, so it has to
    // outlive the transfer. The cancel callback, when given, is asked whether to give the transfer
    // up.
    bool Get(const std::string& url, Delivery& delivery, HTTPRequest::TestCallback cancel = nullptr,
             void* cancelUser = nullptr) {
        return oManager.SendGetMessage(url.c_str(), "", &Delivery::Take, &delivery, nullptr, nullptr, nullptr,
                                       nullptr, cancel, cancelUser, nullptr);
    }
    // Frames until the manager is empty (or the limit); the count of frames run.
    int RunFrames(const std::function<void(int)>& perFrame = nullptr, double limitSeconds = 20) {
        const auto start = std::chrono::steady_clock::now();
        int frame = 0;
        // Waiting requests count as well as running ones, since with a limit of one there may be a
        // frame in which nothing runs but the queue is not empty. The clock ends the loop when a
        // transfer gets stuck.
        while (oManager.GetRequestInProgressCount() + oManager.GetRequestInQueueCount() > 0 &&
               std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < limitSeconds) {
            oManager.RunOneFrame();
            // Called after the frame, so it sees the state that frame left behind; the first frame
            // has number 0.
            if (perFrame) perFrame(frame);
            ++frame;
            usleep(1000);
        }
        return frame;
    }

    TemporaryFolder oFolder;
    NetworkManager oNetwork;
    HTTPConnectionManager oManager;
};

// The sign of the option is dropped and the rest is held between 1 and 8: -3 gives 3, 0 gives 1,
// and both 20 and -9 give 8.
TEST(HTTPConnectionManagerRules, RequestLimitFollowsTheOption) {
    HTTPConnectionManager manager;
    const int cases[][2] = {{-3, 3}, {0, 1}, {20, 8}, {8, 8}, {-9, 8}, {1, 1}};
    for (const auto& c : cases) {
        manager.SetRequestLimit(c[0]);
        EXPECT_EQ(manager.GetRequestLimit(), c[1]) << c[0];
    }
}

TEST(HTTPConnectionManagerRules, MergesCookiesByWholeName) {
    const struct {
        const char* session;
        const char* received;
        const char* merged;
    } cases[] = {
        // Earlier values go, the new ones end the text, the second with its leading space.
        {"x=0; a=9; b=8;", "a=1; b=2; ", "x=0;a=1; b=2;"},
        {"", "a=1; b=2; ", "a=1; b=2;"},
        // "id" is not "sid".
        {"sid=5;", "id=1; ", "sid=5;id=1;"},
        {"id=5; sid=6;", "id=1; ", " sid=6;id=1;"},
        // A remainder without ';' is not a cookie.
        {"a=1;", "b=2", "a=1;"},
    };
    for (const auto& c : cases) {
        String session(c.session);
        // The session text is changed in place. For the first case a=9 and b=8 leave, "x=0;"
        // stays, and "a=1; b=2;" is added at the end; the space after the last ';' of the received
        // text is dropped as a remainder.
        HTTPConnectionManager::MergeCookies(c.received, session);
        EXPECT_STREQ(session.GetText(), c.merged) << c.session << " + " << c.received;
    }
}

TEST(HTTPConnectionManagerRules, CookieDomainNeedsTwoLabelsAndANameNotAnAddress) {
    const char* cases[][2] = {{"www.site.com", ".site.com"}, {"a.b.site.org", ".b.site.org"}, {"a.com", ""},
                              {"localhost", ""},             {"127.0.0.1", ""},             {"::1", ""}};
    for (const auto& c : cases) EXPECT_STREQ(HTTPConnectionManager::CookieDomain(c[0]).GetText(), c[1]) << c[0];
}

// Nothing is escaped: the space in "1 2" and the '&' in "x&y" stay as they are, so a caller who
// needs them encoded must do it beforehand. A value with an empty name is left out, along with its
// '&'.
TEST(HTTPConnectionManagerRules, FormValuesJoinAsTheyAre) {
    HTTPConnectionManager manager;
    manager.AddPostValue("a", "1 2", 64);
    manager.AddPostValue("", "ignored", 0);
    manager.AddPostValue("b", "x&y", 0);
    const Velmora::EngineCore::Buffer& body = manager.GetPostBuffer();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(body.GetData()), body.GetSize()), "a=1 2&b=x&y");
    manager.ClearPostBuffer();
    EXPECT_EQ(manager.GetPostBuffer().GetSize(), 0u);
}

// With the default limit the second download starts only in a frame after the first has ended.
TEST_F(HTTPConnectionManagerTest, LimitOfOneStartsTheNextTransferInALaterFrame) {
    ScriptedServer server(Script({Answer(R"(HTTP/1.0 200 OK\r\nContent-Length: 3\r\n\r\nabc)"),
                                  Answer(R"(HTTP/1.0 200 OK\r\nContent-Length: 3\r\n\r\ndef)")}),
                          oFolder);
    Delivery first, second;
    ASSERT_TRUE(Get(Url(server, "/1"), first));
    ASSERT_TRUE(Get(Url(server, "/2"), second));
    // The value -1 stands for "not seen yet", so that each of the two keeps the first frame in
    // which its event was noticed.
    int firstEnded = -1, secondStarted = -1;
    unsigned most = 0;
    RunFrames([&](int frame) {
        most = std::max(most, oManager.GetRequestInProgressCount());
        if (first.sawDone && firstEnded < 0) firstEnded = frame;
        // An empty queue means that the second request has moved to a slot.
        if (oManager.GetRequestInQueueCount() == 0 && secondStarted < 0) secondStarted = frame;
    });
    EXPECT_EQ(first.data, "abc");
    EXPECT_EQ(second.data, "def");
    EXPECT_EQ(most, 1u);
    // Strictly later: the frame that ends the first transfer must not also start the second.
    EXPECT_GT(secondStarted, firstEnded);
}

// The option's value sets how many transfers run at once, as the server counts them.
TEST_F(HTTPConnectionManagerTest, LimitsCountedByTheServer) {
    const int cases[][2] = {{-3, 3}, {0, 1}, {20, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c[0]);
        oManager.SetRequestLimit(c[0]);
        // The expected number is used twice: the server holds its answers until that many
        // downloads are open, and it must also be the peak it counted. Ten downloads are sent,
        // more than the highest limit of 8, so the limit is what stops the manager.
        EXPECT_EQ(MostDownloadsAtOnce(oManager, oFolder, c[1]), c[1]);
    }
}

// Answers the manager's question whether to cancel a transfer. A test sets the flag between
// frames, and the object must live as long as the transfer.
struct CancelFlag {
    bool cancel = false;
    static bool Test(void* self, void*) { return static_cast<CancelFlag*>(self)->cancel; }
};

TEST_F(HTTPConnectionManagerTest, CancelInTheQueueAndInASlot) {
    // Three of nine promised bytes, then a pause: the first transfer is surely unfinished when it
    // is canceled. A single connection is scripted, as the second request must never be made.
    ScriptedServer server(Script({R"([["request"], ["send", "HTTP/1.0 200 OK\r\nContent-Length: 9\r\n\r\nabc"], ["sleep", 3]])"}),
                          oFolder);
    Delivery started, queued;
    CancelFlag startedFlag, queuedFlag;
    // Set before the first frame, so this request is dropped while it still waits for a slot.
    queuedFlag.cancel = true;
    ASSERT_TRUE(Get(Url(server, "/1"), started, &CancelFlag::Test, &startedFlag));
    ASSERT_TRUE(Get(Url(server, "/2"), queued, &CancelFlag::Test, &queuedFlag));
    RunFrames([&](int) {
        // Waits for the first bytes, so the cancel hits a transfer that is already delivering.
        if (started.data == "abc") startedFlag.cancel = true;
    });
    EXPECT_FALSE(started.sawDone);
    const size_t callsAtCancel = started.sizes.size();
    EXPECT_TRUE(queued.sizes.empty());
    oManager.RunOneFrame();
    // Once canceled, the owner is not called again, not even to be told of a failure, in a further
    // frame.
    EXPECT_EQ(started.sizes.size(), callsAtCancel);
    EXPECT_EQ(server.Request(1), "");
}

TEST_F(HTTPConnectionManagerTest, CancelByUserDataDropsSlotsAndQueue) {
    ScriptedServer server(Script({R"([["request"], ["sleep", 3]])"}), oFolder);
    Delivery a, b;
    ASSERT_TRUE(Get(Url(server, "/1"), a));
    // The same delivery as for the first request: one user pointer then stands for a transfer in
    // the slot and another in the queue, and a single call has to find both.
    ASSERT_TRUE(Get(Url(server, "/2"), a));
    ASSERT_TRUE(Get(Url(server, "/3"), b));
    oManager.RunOneFrame();
    ASSERT_EQ(oManager.GetRequestInProgressCount(), 1u);
    oManager.CancelHTTPConnectionHavingUserData(&a);
    // Of the two waiting requests only the one for b is left. The canceled transfer in the slot is
    // not checked yet, since it goes in a later frame.
    EXPECT_EQ(oManager.GetRequestInQueueCount(), 1u);
    // The first frame that finds the worker's lock free deletes the canceled transfer, and starts
    // nothing in that frame.
    for (int frame = 0; frame < 10000 && oManager.GetRequestInProgressCount() > 0; ++frame) {
        oManager.RunOneFrame();
        usleep(1000);
    }
    EXPECT_EQ(oManager.GetRequestInProgressCount(), 0u);
    EXPECT_EQ(oManager.GetRequestInQueueCount(), 1u);
    oManager.Reset(false);
    EXPECT_EQ(oManager.GetRequestInQueueCount(), 0u);
}

// A pause puts the transfer back in the queue; it comes back asking for the rest.
TEST_F(HTTPConnectionManagerTest, PausedTransferReturnsWithARange) {
    ScriptedServer server(
        Script({R"([["request"], ["send", "HTTP/1.0 200 OK\r\nContent-Length: 6\r\n\r\nabc"], ["sleep", 1]])",
                Answer(R"(HTTP/1.0 206 Partial Content\r\nContent-Range: bytes 3-5/6\r\nContent-Length: 3\r\n\r\ndef)")}),
        oFolder);
    Delivery delivery;
    // The delivery pauses once it holds the three bytes sent before the server's sleep. The
    // manager then has to ask from byte 3 on, and "def", sent as bytes 3-5 of 6, completes
    // "abcdef".
    delivery.pauseAt = 3;
    ASSERT_TRUE(Get(Url(server, "/f"), delivery));
    RunFrames();
    EXPECT_TRUE(delivery.paused);
    EXPECT_EQ(delivery.data, "abcdef");
    EXPECT_NE(server.Request(1).find("Range: bytes=3-\r\n"), std::string::npos) << server.Request(1);
}

TEST_F(HTTPConnectionManagerTest, Redirects) {
    const std::string ok = Answer(R"(HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok)");
    std::string loop;
    // Eleven answers for the first request and the ten redirects that may follow it. The eleventh
    // answer redirects once more, and that makes the transfer fail.
    for (int i = 0; i < 11; ++i) loop += (i ? ", " : "") + Answer(R"(HTTP/1.0 302 Found\r\nLocation: /loop\r\n\r\n)");
    // In the addresses {port} stands for the server's own port, so a redirect to localhost reaches
    // the same server under another host name. That is enough for it to count as another host, as
    // the refused 307 shows.
    const struct {
        const char* name;
        std::string connections;
        bool post;
        const char* delivered;   // "" when the transfer fails
        int requests;            // connections the server saw
        const char* lastRequest; // start of the last request it read
    } cases[] = {
        {"302 full address", Answer(R"(HTTP/1.0 302 Found\r\nLocation: http://localhost:{port}/b\r\n\r\n)") + ", " + ok,
         false, "ok", 2, "GET /b HTTP/1.0\r\nHost: localhost\r\n"},
        {"302 path", Answer(R"(HTTP/1.0 302 Found\r\nLocation: /c?x=1\r\n\r\n)") + ", " + ok, false, "ok", 2,
         "GET /c?x=1 HTTP/1.0\r\nHost: 127.0.0.1\r\n"},
        {"301 without Location", Answer(R"(HTTP/1.0 301 Moved Permanently\r\nContent-Length: 5\r\n\r\nmoved)"), false,
         "moved", 1, "GET /a"},
        {"loop stops after ten", loop, false, "", 11, "GET /loop"},
        {"file address", Answer(R"(HTTP/1.0 302 Found\r\nLocation: file:///etc/passwd\r\n\r\n)"), false, "", 1, "GET /a"},
        {"POST then 302 goes on as GET", Answer(R"(HTTP/1.0 302 Found\r\nLocation: /get\r\n\r\n)") + ", " + ok, true,
         "ok", 2, "GET /get HTTP/1.0"},
        {"307 of a POST to another host",
         Answer(R"(HTTP/1.0 307 Temporary Redirect\r\nLocation: http://localhost:{port}/p\r\n\r\n)"), true, "", 1,
         "POST /a"},
        {"307 of a POST to the same server", Answer(R"(HTTP/1.0 307 Temporary Redirect\r\nLocation: /p\r\n\r\n)") + ", " + ok,
         true, "ok", 2, "POST /p HTTP/1.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder of its own for each case, so that requests recorded in an earlier one are not
        // taken for this one's.
        TemporaryFolder records;
        ScriptedServer server(R"({"connections": [)" + c.connections + "]}", records);
        Delivery delivery;
        if (c.post) {
            oManager.AddPostValue("k", "v", 0);
            ASSERT_TRUE(oManager.SendPostMessage(Url(server, "/a").c_str(), "", &Delivery::Take, &delivery));
        } else {
            ASSERT_TRUE(Get(Url(server, "/a"), delivery));
        }
        RunFrames();
        EXPECT_EQ(delivery.data, c.delivered);
        if (*c.delivered == 0) {
            EXPECT_EQ(delivery.sizes.back(), HTTPRequest::kSizeBadStatus);
        }
        // The two checks together fix the number of requests: the last expected one is there and
        // the next is not. For the loop these are the requests with index 10 and 11.
        EXPECT_NE(server.Request(c.requests - 1), "");
        EXPECT_EQ(server.Request(c.requests), "");
        const std::string last = server.Request(c.requests - 1);
        EXPECT_EQ(last.substr(0, std::strlen(c.lastRequest)), c.lastRequest) << last;
        // A POST that goes on as a GET must leave its form behind.
        if (c.post && std::string(c.lastRequest).rfind("GET", 0) == 0) {
            EXPECT_EQ(last.find("k=v"), std::string::npos);
        }
        // A 307 keeps the method, and therefore the body has to be sent a second time.
        if (std::string(c.name) == "307 of a POST to the same server") {
            EXPECT_NE(last.find("k=v"), std::string::npos);
        }
    }
}

// A secure transfer never continues in the clear: the plain server is not even asked.
TEST_F(HTTPConnectionManagerTest, SecureRedirectToPlainIsRefused) {
    const std::string certificates = VELMORA_TEST_NETWORK_CERTIFICATES;
    // With the test authority accepted, the secure server gets its request, and the failure that
    // follows comes from the redirect and not from the certificate.
    oNetwork.SetTrustedCAFile((certificates + "/ca.pem").c_str());
    TemporaryFolder plainRecords;
    ScriptedServer plain(Script({Answer(R"(HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok)")}), plainRecords);
    // The address holds the port of the plain server, so that server has to be running before the
    // script of the secure one is written.
    const std::string location = "http://127.0.0.1:" + std::to_string(plain.GetPort()) + "/clear";
    ScriptedServer secure(R"({"tls": {"cert": ")" + certificates + R"(/leaf.pem", "key": ")" + certificates +
                              R"(/leaf.key"}, "connections": [[["tls"], ["request"], ["send", "HTTP/1.0 302 Found\r\nLocation: )" +
                              location + R"(\r\n\r\n"]]]})",
                          oFolder);
    Delivery delivery;
    ASSERT_TRUE(Get("https://localhost:" + std::to_string(secure.GetPort()) + "/s", delivery));
    RunFrames();
    EXPECT_NE(secure.Request(0), "");
    EXPECT_EQ(plain.Request(0), "");
    EXPECT_EQ(delivery.data, "");
    ASSERT_FALSE(delivery.sizes.empty());
    EXPECT_EQ(delivery.sizes.back(), HTTPRequest::kSizeBadStatus);
}

// The cookies of one server go with its requests and stay off the server a redirect leads to.
TEST_F(HTTPConnectionManagerTest, CookiesStayWithTheirServer) {
    ScriptedServer server(
        Script({Answer(R"(HTTP/1.0 302 Found\r\nSet-Cookie: s=2; path=/\r\nLocation: http://localhost:{port}/n\r\n\r\n)"),
                Answer(R"(HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok)")}),
        oFolder);
    oNetwork.GetNetworkInfos()->AddHTTPServer("127.0.0.1", "old=1;");
    Delivery delivery;
    ASSERT_TRUE(Get(Url(server, "/a"), delivery));
    RunFrames();
    EXPECT_EQ(delivery.data, "ok");
    EXPECT_NE(server.Request(0).find("old=1;"), std::string::npos) << server.Request(0);
    EXPECT_EQ(server.Request(1).find("old=1"), std::string::npos) << server.Request(1);
    EXPECT_EQ(server.Request(1).find("s=2"), std::string::npos) << server.Request(1);
    // The cookie that came with the redirect answer is kept as well, added behind the old one and
    // without its path attribute.
    EXPECT_STREQ(oNetwork.GetNetworkInfos()->GetHTTPServer("127.0.0.1")->sSessionText.GetText(), "old=1;s=2;");
}

// Gathers both ways an address can be opened, the host's callback and the start of a desktop
// program, in one list, so a case can also show that only one of them was used.
struct Opened {
    std::vector<std::string> calls;
    static void Host(const char* url, const char* target) { sLast->calls.push_back(std::string(url) + " " + target); }
    static bool Launch(const char* const* argv, void* self) {
        static_cast<Opened*>(self)->calls.push_back(std::string(argv[0]) + " " + argv[1]);
        return true;
    }
    // The host's callback has no user pointer, so it finds the current record here; the launcher
    // is handed its record directly.
    static Opened* sLast;
};
Opened* Opened::sLast = nullptr;

TEST_F(HTTPConnectionManagerTest, OpenURL) {
    const std::string document = oFolder.GetPath() + "/page.html";
    const std::string program = oFolder.GetPath() + "/run.sh";
    for (const std::string& file : {document, program}) {
        FILE* f = fopen(file.c_str(), "w");
        ASSERT_NE(f, nullptr);
        fclose(f);
    }
    // The execute permission is what sets this file apart from the page beside it, which may be
    // opened.
    chmod(program.c_str(), 0755);
    // Files below this folder may be opened; /etc/hostname lies outside it and is refused.
    ASSERT_TRUE(oNetwork.AddLocalRoot(oFolder.GetPath().c_str()));
    const struct {
        const char* name;
        std::string url;
        const char* target;
        bool hostCallback;
        int clientType;
        std::string opened;  // what the host or the desktop was asked; "" for nothing
    } cases[] = {
        {"host gets _self", "http://a.org/x", "", true, 1, "http://a.org/x _self"},
        {"host gets its target", "http://a.org/x", "_blank", true, 1, "http://a.org/x _blank"},
        {"player opens a file itself", "file://" + document, "", true, 1, "xdg-open " + document},
        {"web address without host", "https://a.org/", "", false, 1, "xdg-open https://a.org/"},
        {"executable refused", "file://" + program, "", false, 1, ""},
        {"folder refused", "file://" + oFolder.GetPath(), "", false, 1, ""},
        {"outside the roots refused", "file:///etc/hostname", "", false, 1, ""},
        {"other scheme refused", "javascript:alert(1)", "", false, 1, ""},
        {"no host, client type 0", "http://a.org/", "", false, 0, ""},
        {"empty", "", "", true, 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Opened opened;
        Opened::sLast = &opened;
        // Takes the place of the real launcher, so that the test starts no program on the machine
        // it runs on.
        Velmora::Platform::Linux::SetProgramLauncher(&Opened::Launch, &opened);
        oNetwork.SetClientType(c.clientType);
        oManager.SetHTTPOpenUrlTargetCallback(c.hostCallback ? &Opened::Host : nullptr);
        oManager.OpenURL(c.url.c_str(), c.target);
        // Taken back before the record it points to goes out of scope at the end of this pass.
        Velmora::Platform::Linux::SetProgramLauncher(nullptr, nullptr);
        // The whole list is compared, so a refused address must cause no call at all and an
        // accepted one exactly one.
        EXPECT_EQ(opened.calls, c.opened.empty() ? std::vector<std::string>() : std::vector<std::string>{c.opened});
    }
}

// A server that goes silent fails the transfer: nothing it did not send is taken as the whole.
TEST_F(HTTPConnectionManagerTest, SilenceFailsTheTransfer) {
    // Shorter than the pauses of 5 and 6 in the scripts below, so the time-out comes before the
    // server goes on or closes.
    oNetwork.SetIdleTimeOut(2);
    const struct {
        const char* name;
        const char* steps;
        size_t delivered;
        // The length named in the header, or 0 where there was none.
        unsigned total;
    } cases[] = {
        {"no answer", R"([["request"], ["sleep", 6]])", 0, 0},
        {"40000 of 100000", R"([["request"], ["send", "HTTP/1.0 200 OK\r\nContent-Length: 100000\r\n\r\n"],
                               ["repeat", "x", 40000], ["sleep", 5]])",
         40000, 100000},
        {"no length, then silence", R"([["request"], ["send", "HTTP/1.0 200 OK\r\n\r\n"], ["repeat", "x", 500],
                                       ["sleep", 5]])",
         500, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryFolder records;
        ScriptedServer server(Script({c.steps}), records);
        LogRecorder log;
        Delivery delivery;
        ASSERT_TRUE(Get(Url(server, "/s"), delivery));
        RunFrames();
        EXPECT_FALSE(delivery.sawDone);
        // The bytes that did arrive are handed over although the transfer fails, so an owner must
        // wait for the end before it takes them for the whole.
        EXPECT_EQ(delivery.data.size(), c.delivered);
        ASSERT_FALSE(delivery.sizes.empty());
        EXPECT_EQ(delivery.sizes.back(), HTTPRequest::kSizeBadStatus);
        // Before the header the total is not known yet; after it, it never moves.
        for (unsigned total : delivery.totals) EXPECT_TRUE(total == 0 || total == c.total) << total;
        EXPECT_EQ(delivery.totals.back(), c.total);
        if (c.total != 0) {
            EXPECT_TRUE(log.Has("102:" + Url(server, "/s") + " timeout"));
        }
    }
}

// Bytes reach the owner in the frame after they arrive, not once the body is whole.
TEST_F(HTTPConnectionManagerTest, BodiesReachTheOwnerFrameByFrame) {
    // Each half is the ten digits repeated 300000 times, and both together make the 6000000 bytes
    // the header promises.
    constexpr unsigned kHalf = 3000000;
    ScriptedServer server(Script({R"([["request"], ["send", "HTTP/1.0 200 OK\r\nContent-Length: 6000000\r\n\r\n"],
                                      ["repeat", "0123456789", 300000], ["sleep", 1], ["repeat", "0123456789", 300000]])"}),
                          oFolder);
    Delivery delivery;
    ASSERT_TRUE(Get(Url(server, "/big"), delivery));
    RunFrames();
    EXPECT_TRUE(delivery.sawDone);
    ASSERT_EQ(delivery.data.size(), 2 * kHalf);
    std::string expected;
    for (int i = 0; i < 600000; ++i) expected += "0123456789";
    // Compared inside EXPECT_TRUE, because EXPECT_EQ would print both texts of six million bytes
    // if they differed.
    EXPECT_TRUE(delivery.data == expected);
    for (unsigned total : delivery.totals) EXPECT_TRUE(total == 0 || total == 2 * kHalf) << total;
    // The first half was handed over, all of it, while the server waited before the second.
    unsigned sum = 0;
    bool halfDelivered = false;
    for (unsigned size : delivery.sizes) {
        sum += size;
        // The running sum must hit 3000000 exactly after some call. If the body were handed over
        // only when whole, or if a call mixed bytes of both halves, it would step over that value.
        halfDelivered = halfDelivered || sum == kHalf;
    }
    EXPECT_TRUE(halfDelivered);
}

// An address holding a line break or another control character never reaches a server; percent
// escapes go as they are.
TEST_F(HTTPConnectionManagerTest, AddressesWithControlCharactersAreRefused) {
    const struct {
        const char* path;
        bool sent;
    } cases[] = {
        {"/a\r\nX-Injected: 1\r\n\r\nGET /b", false},
        {"/a\nb", false},
        {"/a\tb", false},
        {"/a\x7f", false},
        {"/a%0D%0Ab", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        TemporaryFolder records;
        ScriptedServer server(Script({Answer(R"(HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok)")}), records);
        LogRecorder log;
        Delivery delivery;
        // The refusal comes from the send itself, before anything is queued, so RunFrames below
        // has nothing to do for those cases.
        EXPECT_EQ(Get(Url(server, c.path), delivery), c.sent);
        RunFrames(nullptr, 5);
        EXPECT_EQ(log.Has("102:HTTP address with control characters refused."), !c.sent);
        server.Stop();
        // For the accepted address the escapes must appear unchanged in the request line. For a
        // refused one the record is empty, and so is the part cut from it.
        const std::string line = "GET " + std::string(c.path) + " HTTP/1.0\r\n";
        EXPECT_EQ(server.Request(0).substr(0, line.size()), c.sent ? line : "");
        EXPECT_EQ(delivery.data, c.sent ? "ok" : "");
    }
    // Nor does a redirect to such an address.
    ScriptedServer server(Script({Answer(R"(HTTP/1.0 302 Found\r\nLocation: /next\u0001\r\n\r\n)"),
                                  Answer(R"(HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok)")}),
                          oFolder);
    Delivery redirected;
    // The first address is fine and is taken. Its answer names one with a control character,
    // written as a JSON escape in the script, so here the failure comes through the delivery and
    // not from the send.
    ASSERT_TRUE(Get(Url(server, "/a"), redirected));
    RunFrames();
    ASSERT_FALSE(redirected.sizes.empty());
    EXPECT_EQ(redirected.sizes.back(), HTTPRequest::kSizeBadStatus);
    server.Stop();
    EXPECT_EQ(server.Request(1), "");
}

// A cookie set over https goes back over https only; plain ones go both ways.
TEST_F(HTTPConnectionManagerTest, CookiesFromHttpsStayOffPlainRequests) {
    const std::string certificates = VELMORA_TEST_NETWORK_CERTIFICATES;
    oNetwork.SetTrustedCAFile((certificates + "/ca.pem").c_str());
    // Two servers run at once, and separate folders keep their records apart.
    TemporaryFolder plainRecords;
    ScriptedServer plain(Script({Answer(R"(HTTP/1.0 200 OK\r\nSet-Cookie: p=2; path=/\r\nContent-Length: 2\r\n\r\nok)"),
                                 Answer(R"(HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok)")}),
                         plainRecords);
    const std::string tls = R"({"tls": {"cert": ")" + certificates + R"(/leaf.pem", "key": ")" + certificates +
                            R"(/leaf.key"}, "connections": [)";
    ScriptedServer secure(tls + R"([["tls"], ["request"], ["send", "HTTP/1.0 200 OK\r\nSet-Cookie: s=1; Secure\r\nContent-Length: 2\r\n\r\nok"]],
                                  [["tls"], ["request"], ["send", "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok"]]]})",
                          oFolder);
    const std::string plainUrl = "http://localhost:" + std::to_string(plain.GetPort()) + "/";
    const std::string secureUrl = "https://localhost:" + std::to_string(secure.GetPort()) + "/";
    // The first plain visit stores p=2 and the first secure one sends it and stores s=1. The
    // second plain visit may then send only p=2, while the second secure one sends both. Both
    // servers are localhost, and the different ports do not separate their cookies.
    for (const std::string& url : {plainUrl, secureUrl, plainUrl, secureUrl}) {
        Delivery delivery;
        ASSERT_TRUE(Get(url, delivery));
        // Each transfer is finished before the next starts, so its cookies are on record by then.
        RunFrames();
        EXPECT_EQ(delivery.data, "ok") << url;
    }
    plain.Stop();
    secure.Stop();
    EXPECT_NE(secure.Request(0).find("Cookie: p=2;"), std::string::npos) << secure.Request(0);
    EXPECT_EQ(plain.Request(1).find("s=1"), std::string::npos) << plain.Request(1);
    EXPECT_NE(plain.Request(1).find("p=2;"), std::string::npos) << plain.Request(1);
    EXPECT_NE(secure.Request(1).find("p=2;s=1;"), std::string::npos) << secure.Request(1);
    const Velmora::ClientCore::ServerInfos* record = oNetwork.GetNetworkInfos()->GetHTTPServer("localhost");
    ASSERT_NE(record, nullptr);
    // One record for the host holds two texts, which keeps the cookies set over https apart; a
    // secure request joins them, the plain text first, as "p=2;s=1;".
    EXPECT_STREQ(record->sSessionText.GetText(), "p=2;");
    EXPECT_STREQ(record->sSecureSessionText.GetText(), "s=1;");
}

// A proxy that refuses is asked again at the idle worker's pace, not at every pass, and its refusal
// is told once; the transfer fails when its time is up.
TEST_F(HTTPConnectionManagerTest, ARefusingProxyIsAskedAtAPaceAndWarnsOnce) {
    oNetwork.SetIdleTimeOut(2);
    std::string refusals;
    // Forty refusals are far more than the ten attempts accepted below, so the script does not run
    // out however fast the proxy is asked.
    for (int i = 0; i < 40; ++i) refusals += std::string(i ? ", " : "") + R"([["socks", 91]])";
    ScriptedServer proxy(R"({"connections": [)" + refusals + "]}", oFolder);
    oNetwork.SetProxy("127.0.0.1", proxy.GetPort());
    LogRecorder log;
    Delivery delivery;
    ASSERT_TRUE(Get("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/p", delivery));
    // The network manager needs frames of its own beside those of the connection manager. It gets
    // one after each, and a last one before the log is read.
    RunFrames([&](int) { oNetwork.RunOneFrame(); });
    oNetwork.RunOneFrame();
    proxy.Stop();
    // Counts the recorded proxy requests up to the first empty one.
    int asked = 0;
    while (!proxy.SocksRequest(asked).empty()) ++asked;
    // About four seconds before the header is overdue, one attempt every half second at most.
    EXPECT_GE(asked, 2);
    // Four seconds at one attempt every half second make about eight, and ten leaves some room.
    // Asking at every pass would go far beyond that, while the lower bound of two shows that the
    // proxy is asked again at all.
    EXPECT_LE(asked, 10);
    // One warning, although the proxy has refused at least twice by now.
    EXPECT_EQ(std::count(log.Get().begin(), log.Get().end(), "116:Proxy NetworkRequest Denied"), 1);
    EXPECT_EQ(delivery.data, "");
    ASSERT_FALSE(delivery.sizes.empty());
    EXPECT_EQ(delivery.sizes.back(), HTTPRequest::kSizeBadStatus);
}

}  // namespace
