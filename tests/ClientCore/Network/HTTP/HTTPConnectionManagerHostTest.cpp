// Transfers handed to a host that performs them itself, seen through a host that records every call.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "ClientCore/Network/HTTP/HTTPConnectionManager.h"
#include "ClientCore/Network/NetworkManager.h"
#include "tests/ClientCore/Network/HTTP/HTTPRequestTestSupport.h"

using namespace Velmora::ClientCore;
using namespace Velmora::Test;
using Velmora::EngineCore::Buffer;

namespace {

// Answers the manager's calls from a script: per channel, the header and the body it has "received".
struct RecordingHost {
    // One entry for each Get or Post the host is asked to perform. The texts are copied, so a test
    // may look at them long after the call that brought them.
    struct Handed {
        int channel;
        std::string url, data, header;
        bool isFile;
        bool post;
    };
    std::vector<Handed> handed;
    std::vector<int> canceled;
    // Filled by the Ex callbacks alone, one pointer a call, so an empty list shows that the plain
    // set was in use.
    std::vector<void*> userData;
    std::string responseHeader = "HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\n";
    std::string body = "hello";
    // Bytes revealed per poll; 0 keeps the transfer silent.
    unsigned step = 2;
    // The answer Get and Post give the manager. With false the request is still recorded first,
    // and then refused.
    bool accept = true;
    unsigned revealed = 0;

    // The plain callbacks carry no user pointer and find their host here. The Ex ones end in the
    // plain ones, so this must point to a live host before a frame runs, whichever set is used.
    static RecordingHost* current;

    // On entry count holds the bytes already reported, on return the new sum, and data points at
    // the bytes in between. With "hello" and a step of 2 the polls give "he", "ll" and "o", with
    // counts 2, 4 and 5; the third returns false, which ends the transfer.
    bool Progress(unsigned* count, unsigned* total, char** data, char** header) {
        *header = const_cast<char*>(responseHeader.c_str());
        // The header is already set here, but count stays as it was and true says the transfer is
        // still running: a host that answered and then went silent.
        if (step == 0) return true;
        const unsigned before = *count;
        // The minimum keeps the last step inside the body: from 4 with a step of 2 it gives 5, not
        // 6. The type is spelled out because body.size() is not an unsigned int and std::min needs
        // both alike.
        revealed = std::min<unsigned>(before + step, body.size());
        *count = revealed;
        *total = body.size();
        *data = const_cast<char*>(body.c_str()) + before;
        return revealed < body.size();
    }

    static bool Get(int channel, const char* url, const char* header) {
        current->handed.push_back({channel, url, "", header, false, false});
        return current->accept;
    }
    static bool Post(int channel, const char* url, const char* data, unsigned long size, bool isFile,
                     const char* header) {
        // Built from pointer and size, so a body holding zero bytes is kept whole.
        current->handed.push_back({channel, url, std::string(data, size), header, isFile, true});
        return current->accept;
    }
    // The channel is not looked at: all transfers are served from the same body, and the place in
    // it comes from the count the caller passes in.
    static bool ProgressCall(int, unsigned* count, unsigned* total, bool*, char** data, char** header) {
        return current->Progress(count, total, data, header);
    }
    static bool Cancel(int channel) {
        current->canceled.push_back(channel);
        return true;
    }
    // Notes the pointer and passes the rest to the plain callback, so both sets leave the same
    // records and one group of checks serves for both.
    static bool PostEx(int channel, const char* url, const char* data, unsigned long size, bool isFile,
                       const char* header, void* user) {
        current->userData.push_back(user);
        return Post(channel, url, data, size, isFile, header);
    }
    static bool GetEx(int channel, const char* url, const char* header, void* user) {
        current->userData.push_back(user);
        return Get(channel, url, header);
    }
    static bool ProgressEx(int channel, unsigned* count, unsigned* total, bool* flag, char** data, char** header,
                           void* user) {
        current->userData.push_back(user);
        return ProgressCall(channel, count, total, flag, data, header);
    }
    static bool CancelEx(int channel, void* user) {
        current->userData.push_back(user);
        return Cancel(channel);
    }
};
RecordingHost* RecordingHost::current = nullptr;

// A network manager, a connection manager and a recording host for each test. The host is declared
// first and so destroyed last: the pointers to it that the manager holds stay good for as long as
// the manager lives.
class HTTPConnectionManagerHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The static pointer outlives a test, while the fixture is built anew for each, so it has
        // to be set again here.
        RecordingHost::current = &oHost;
        oNetwork.SetClientType(1);
        oNetwork.SetIdleTimeOut(5);
        oManager.SetNetworkManager(&oNetwork);
    }
    // The false given with Get and Post is the line-end wish: header lines then end in "\r\n".
    void UsePlainCallbacks() {
        oManager.SetHTTPGetCallback(&RecordingHost::Get, false);
        oManager.SetHTTPPostCallback(&RecordingHost::Post, false);
        oManager.SetHTTPProgressCallback(&RecordingHost::ProgressCall);
        oManager.SetHTTPCancelCallback(&RecordingHost::Cancel);
    }
    void UseExCallbacks() {
        oManager.SetHTTPGetCallbackEx(&RecordingHost::GetEx, false, &oHost);
        oManager.SetHTTPPostCallbackEx(&RecordingHost::PostEx, false, &oHost);
        oManager.SetHTTPProgressCallbackEx(&RecordingHost::ProgressEx, &oHost);
        oManager.SetHTTPCancelCallbackEx(&RecordingHost::CancelEx, &oHost);
    }
    // The body is gathered in the manager before the send that uses it, so the order of these two
    // calls matters. A true result means that the request was taken, not that it succeeded; the
    // outcome reaches the delivery during later frames.
    bool Post(const char* url, const char* body, Delivery& delivery) {
        oManager.AddPostValue(body);
        return oManager.SendPostMessage(url, "", &Delivery::Take, &delivery);
    }
    // Turns frames until nothing runs or waits. The time limit only keeps a stuck transfer from
    // hanging the test; reaching it is not reported here, so the caller has to check the delivery
    // afterwards.
    void RunFrames(double limitSeconds) {
        const auto start = std::chrono::steady_clock::now();
        while (oManager.GetRequestInProgressCount() + oManager.GetRequestInQueueCount() > 0 &&
               std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < limitSeconds) {
            oManager.RunOneFrame();
            usleep(1000);
        }
    }

    RecordingHost oHost;
    NetworkManager oNetwork;
    HTTPConnectionManager oManager;
};

// The host gets the request, its polled bytes reach the owner in order, and the ended transfer is
// withdrawn from the host.
TEST_F(HTTPConnectionManagerHostTest, HostPerformsATransferThroughEitherCallbackSet) {
    for (bool ex : {false, true}) {
        SCOPED_TRACE(ex ? "Ex callbacks" : "plain callbacks");
        // A new manager and a new host for each callback set, so the channels count from 0 again
        // and no record of the first pass is left in the second.
        HTTPConnectionManager manager;
        manager.SetNetworkManager(&oNetwork);
        RecordingHost host;
        RecordingHost::current = &host;
        if (ex) {
            manager.SetHTTPGetCallbackEx(&RecordingHost::GetEx, false, &host);
            manager.SetHTTPPostCallbackEx(&RecordingHost::PostEx, false, &host);
            manager.SetHTTPProgressCallbackEx(&RecordingHost::ProgressEx, &host);
            manager.SetHTTPCancelCallbackEx(&RecordingHost::CancelEx, &host);
        } else {
            manager.SetHTTPGetCallback(&RecordingHost::Get, false);
            manager.SetHTTPPostCallback(&RecordingHost::Post, false);
            manager.SetHTTPProgressCallback(&RecordingHost::ProgressCall);
            manager.SetHTTPCancelCallback(&RecordingHost::Cancel);
        }
        Delivery delivery;
        manager.AddPostValue("a", "1", 0);
        ASSERT_TRUE(manager.SendPostMessage("http://host.test/form", "", &Delivery::Take, &delivery));
        // Three polls reveal "hello" at two bytes each; fifty frames are merely a bound for a
        // transfer that does not end.
        for (int frame = 0; frame < 50 && manager.GetRequestInProgressCount() + manager.GetRequestInQueueCount();
             ++frame)
            manager.RunOneFrame();
        ASSERT_EQ(host.handed.size(), 1u);
        EXPECT_TRUE(host.handed[0].post);
        EXPECT_EQ(host.handed[0].channel, 0);
        EXPECT_EQ(host.handed[0].url, "http://host.test/form");
        EXPECT_EQ(host.handed[0].data, "a=1");
        EXPECT_FALSE(host.handed[0].isFile);
        // The host makes the request line from the address; it gets the field lines.
        EXPECT_NE(host.handed[0].header.find("Content-Type: application/x-www-form-urlencoded"), std::string::npos)
            << host.handed[0].header;
        EXPECT_EQ(host.handed[0].header.find("POST "), std::string::npos) << host.handed[0].header;
        EXPECT_EQ(delivery.data, "hello");
        EXPECT_TRUE(delivery.sawDone);
        EXPECT_EQ(host.canceled, std::vector<int>{0});
        // The pointer registered with the callbacks must come back in each Ex call, and the plain
        // set must have left no pointer at all.
        for (void* user : host.userData) EXPECT_EQ(user, &host);
        EXPECT_EQ(host.userData.empty(), !ex);
    }
}

// Without both Get and Post the manager keeps the transfer, and a GET always uses the player's own
// sockets; a host refusing a transfer fails it.
TEST_F(HTTPConnectionManagerHostTest, WhatTheHostIsGiven) {
    // Post alone is registered, without Get, so the manager does not hand over even a POST.
    oManager.SetHTTPPostCallback(&RecordingHost::Post, false);
    Delivery unused;
    ASSERT_TRUE(Post("http://127.0.0.1:9/form", "a=1", unused));
    oManager.RunOneFrame();
    EXPECT_TRUE(oHost.handed.empty());
    // Drops the transfer just tried, so the next part begins with an empty manager.
    oManager.Reset(false);

    UsePlainCallbacks();
    ASSERT_TRUE(oManager.SendGetMessage("http://127.0.0.1:9/page", ""));
    oManager.RunOneFrame();
    EXPECT_TRUE(oHost.handed.empty());
    oManager.Reset(false);

    Buffer file;
    // Four raw bytes, to show that a file's content reaches the host unchanged, next to its name
    // in the same data.
    file.AddData(4, "\x01\x02\x03\x04");
    ASSERT_TRUE(oManager.SendBuffer("http://host.test/up", "", file, "f.bin", &Delivery::Take, &unused));
    oManager.RunOneFrame();
    ASSERT_EQ(oHost.handed.size(), 1u);
    EXPECT_TRUE(oHost.handed[0].isFile);
    EXPECT_NE(oHost.handed[0].data.find("f.bin"), std::string::npos);
    EXPECT_NE(oHost.handed[0].data.find("\x01\x02\x03\x04"), std::string::npos);
    oManager.Reset(false);

    // A refusal does not show in the send, which still returns true. It comes with a later frame,
    // as a last size of kSizeBadStatus.
    oHost.accept = false;
    Delivery refused;
    ASSERT_TRUE(Post("http://host.test/form", "a=1", refused));
    RunFrames(5);
    EXPECT_FALSE(refused.sizes.empty());
    EXPECT_EQ(refused.sizes.back(), HTTPRequest::kSizeBadStatus);
}

// Bytes reported by the host keep a slow transfer alive; a silent host times out.
TEST_F(HTTPConnectionManagerHostTest, HostProgressResetsTheIdleTimer) {
    oNetwork.SetIdleTimeOut(1);
    UsePlainCallbacks();
    oHost.body = std::string(3000, 'x');
    // One byte a poll for 3000 bytes, with a pause of a millisecond in each frame, stretches the
    // transfer well past the idle limit, so it can end well only if the reported bytes restart the
    // timer.
    oHost.step = 1;
    Delivery slow;
    ASSERT_TRUE(Post("http://host.test/slow", "a=1", slow));
    RunFrames(20);
    EXPECT_TRUE(slow.sawDone);
    EXPECT_EQ(slow.data.size(), 3000u);

    // The host still returns its header at every poll, but the count no longer grows, and that
    // does not hold off the time-out.
    oHost.step = 0;
    Delivery silent;
    ASSERT_TRUE(Post("http://host.test/silent", "a=1", silent));
    RunFrames(20);
    EXPECT_FALSE(silent.sawDone);
    ASSERT_FALSE(silent.sizes.empty());
    EXPECT_EQ(silent.sizes.back(), HTTPRequest::kSizeBadStatus);
}

// Two transfers hold channels 0 and 1 and a third waits. Reset empties the manager in both modes,
// but only Reset(true) calls the host's cancel, for the two running ones; the waiting one never
// had a channel.
TEST_F(HTTPConnectionManagerHostTest, ResetTellsTheHostOnlyWhenRestarting) {
    for (bool restart : {true, false}) {
        SCOPED_TRACE(restart ? "Reset(true)" : "Reset(false)");
        oHost.canceled.clear();
        // A silent host keeps both transfers in their slots, so the counts below stay at two
        // running and one waiting.
        oHost.step = 0;
        UseExCallbacks();
        oManager.SetRequestLimit(2);
        Delivery a, b, queued;
        ASSERT_TRUE(Post("http://host.test/a", "a=1", a));
        ASSERT_TRUE(Post("http://host.test/b", "b=1", b));
        ASSERT_TRUE(Post("http://host.test/c", "c=1", queued));
        for (int frame = 0; frame < 3; ++frame) oManager.RunOneFrame();
        ASSERT_EQ(oManager.GetRequestInProgressCount(), 2u);
        ASSERT_EQ(oManager.GetRequestInQueueCount(), 1u);
        oManager.Reset(restart);
        EXPECT_EQ(oManager.GetRequestInProgressCount() + oManager.GetRequestInQueueCount(), 0u);
        EXPECT_EQ(oHost.canceled, restart ? std::vector<int>({0, 1}) : std::vector<int>());
        // Dropped, not failed: no owner hears of an end.
        for (const Delivery* d : {&a, &b, &queued})
            for (unsigned size : d->sizes) EXPECT_NE(size, HTTPRequest::kSizeBadStatus);
        // The third request never left the queue, so its owner was not called even once.
        EXPECT_TRUE(queued.sizes.empty());
    }
    // The callbacks stay: a new transfer goes to the host again.
    const size_t handedBefore = oHost.handed.size();
    Delivery again;
    ASSERT_TRUE(Post("http://host.test/d", "d=1", again));
    oManager.RunOneFrame();
    EXPECT_EQ(oHost.handed.size(), handedBefore + 1);
}

// The value is four bytes, 'a', a zero byte, '&' and 'b', and goes in without escaping. "x=1&bin="
// is 8 bytes and the value 4, hence the 12 given below; without that length the expected text
// would stop at the zero byte. The value with an empty name adds nothing.
TEST(HTTPConnectionManagerForm, BinaryValuesJoinAsTheyAre) {
    HTTPConnectionManager manager;
    Buffer value;
    value.AddData(4, "a\0&b");
    manager.AddPostValue("x", "1", 0);
    manager.AddPostValue("bin", value, 128);
    manager.AddPostValue("", value, 0);
    const Buffer& body = manager.GetPostBuffer();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(body.GetData()), body.GetSize()),
              std::string("x=1&bin=a\0&b", 12));
}

}  // namespace

// The line-end wish given with the host's callbacks shapes the header lines the host is handed.
TEST_F(HTTPConnectionManagerHostTest, TheHostsLineEndsShapeItsHeaders) {
    for (const bool lfMode : {false, true}) {
        SCOPED_TRACE(lfMode);
        oHost.handed.clear();
        // Registered here and not through UsePlainCallbacks, which would fix the line-end wish to
        // false.
        oManager.SetHTTPGetCallback(&RecordingHost::Get, lfMode);
        oManager.SetHTTPPostCallback(&RecordingHost::Post, lfMode);
        oManager.SetHTTPProgressCallback(&RecordingHost::ProgressCall);
        oManager.SetHTTPCancelCallback(&RecordingHost::Cancel);
        Delivery delivery;
        ASSERT_TRUE(Post("http://host.test/form", "a=1", delivery));
        oManager.RunOneFrame();
        ASSERT_EQ(oHost.handed.size(), 1u);
        const std::string& header = oHost.handed[0].header;
        EXPECT_NE(header.find(lfMode ? "Connection: close\n" : "Connection: close\r\n"), std::string::npos);
        // With the wish set, not one "\r\n" may be left in the header; without it there must be
        // some.
        EXPECT_EQ(header.find("\r\n") != std::string::npos, !lfMode);
        // The delivery ends with this pass while the manager still has its address, so the
        // unfinished transfer is dropped first.
        oManager.Reset(false);
    }
}
