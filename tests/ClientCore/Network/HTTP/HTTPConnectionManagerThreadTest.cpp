// Many transfers at once between the frame and the socket worker; also run under ThreadSanitizer as
// a program of its own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "ClientCore/Network/HTTP/HTTPConnectionManager.h"
#include "ClientCore/Network/NetworkManager.h"
#include "tests/ClientCore/Network/HTTP/HTTPRequestTestSupport.h"
#include "tests/support/ScriptedServer.h"

using namespace Velmora::ClientCore;
using namespace Velmora::Test;

namespace {

// The server's script: count connections, each answering size bytes of fill.
std::string Transfers(int count, int size, char fill) {
    std::string connections;
    for (int i = 0; i < count; ++i)
        connections += std::string(i ? ", " : "") +
                       R"([["request"], ["send", "HTTP/1.0 200 OK\r\nContent-Length: )" + std::to_string(size) +
                       R"(\r\n\r\n"], ["repeat", ")" + std::string(1, fill) + R"(", )" + std::to_string(size) + "]]";
    return R"({"connections": [)" + connections + "]}";
}

TEST(HTTPConnectionManagerThreads, TwentyTransfersEndAndTheWorkerStops) {
    constexpr int kCount = 20;
    TemporaryFolder folder;
    ScriptedServer server(Transfers(kCount, 4000, 'x'), folder);
    ASSERT_GT(server.GetPort(), 0);

    NetworkManager network;
    ASSERT_TRUE(network.Init(nullptr, nullptr));
    HTTPConnectionManager* manager = network.GetHTTPConnectionManager();
    ASSERT_NE(manager, nullptr);
    manager->SetRequestLimit(8);
    Delivery deliveries[kCount];
    for (int i = 0; i < kCount; ++i) {
        const std::string url = "http://127.0.0.1:" + std::to_string(server.GetPort()) + "/" + std::to_string(i);
        ASSERT_TRUE(manager->SendGetMessage(url.c_str(), "", &Delivery::Take, &deliveries[i]));
    }
    const auto start = std::chrono::steady_clock::now();
    unsigned most = 0;
    while (manager->GetRequestInProgressCount() + manager->GetRequestInQueueCount() > 0 &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(60)) {
        network.RunOneFrame();
        most = std::max(most, manager->GetRequestInProgressCount());
        usleep(1000);
    }
    EXPECT_LE(most, 8u);
    for (int i = 0; i < kCount; ++i) {
        EXPECT_TRUE(deliveries[i].sawDone) << i;
        EXPECT_EQ(deliveries[i].data, std::string(4000, 'x')) << i;
    }
    // Nothing has a socket any more: the worker ends by itself.
    while (manager->IsRunning() && std::chrono::steady_clock::now() - start < std::chrono::seconds(70)) usleep(10000);
    EXPECT_FALSE(manager->IsRunning());
}

// Large bodies keep the worker busy while the frame takes their bytes, and a refused connection
// waits in its slot to be tried again.
TEST(HTTPConnectionManagerThreads, LargeBodiesBesideARefusedConnection) {
    constexpr int kCount = 4;
    TemporaryFolder folder;
    ScriptedServer server(Transfers(kCount, 3000000, 'y'), folder);
    ASSERT_GT(server.GetPort(), 0);

    NetworkManager network;
    ASSERT_TRUE(network.Init(nullptr, nullptr));
    network.SetIdleTimeOut(1);
    HTTPConnectionManager* manager = network.GetHTTPConnectionManager();
    manager->SetRequestLimit(8);
    Delivery refused;
    ASSERT_TRUE(manager->SendGetMessage(("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/").c_str(), "",
                                        &Delivery::Take, &refused));
    Delivery deliveries[kCount];
    for (int i = 0; i < kCount; ++i) {
        const std::string url = "http://127.0.0.1:" + std::to_string(server.GetPort()) + "/" + std::to_string(i);
        ASSERT_TRUE(manager->SendGetMessage(url.c_str(), "", &Delivery::Take, &deliveries[i]));
    }
    const auto start = std::chrono::steady_clock::now();
    while (manager->GetRequestInProgressCount() + manager->GetRequestInQueueCount() > 0 &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(60)) {
        network.RunOneFrame();
        usleep(1000);
    }
    for (int i = 0; i < kCount; ++i) {
        EXPECT_TRUE(deliveries[i].sawDone) << i;
        EXPECT_TRUE(deliveries[i].data == std::string(3000000, 'y')) << i;
    }
    ASSERT_FALSE(refused.sizes.empty());
    EXPECT_EQ(refused.sizes.back(), HTTPRequest::kSizeBadStatus);
    while (manager->IsRunning() && std::chrono::steady_clock::now() - start < std::chrono::seconds(70)) usleep(10000);
    EXPECT_FALSE(manager->IsRunning());
}

// A body of blocks of 1 KiB, 50 MB in all, sent as fast as the server can; the server gives up
// after a minute without the client.
constexpr unsigned kBlockSize = 1024;
constexpr unsigned kFastBodySize = 50u << 20;

std::string Block() {
    std::string block;
    for (unsigned i = 0; i < kBlockSize; ++i)
        block += "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ-_"[i % 64];
    return block;
}

// The server's script: the fast body after the status line and header lines given, then the
// connections given.
std::string FastBody(const std::string& head = "HTTP/1.0 200 OK\\r\\n", const std::string& then = "") {
    return R"({"timeout": 60, "connections": [[["request"], ["send", ")" + head + "Content-Length: " +
           std::to_string(kFastBodySize) + R"(\r\n\r\n"], ["repeat", ")" + Block() + R"(", )" +
           std::to_string(kFastBodySize / kBlockSize) + "]]" + then + "]}";
}

// Takes a body of blocks, checking each byte in place rather than keeping them.
struct BlockOwner {
    std::string block = Block();
    unsigned long long bytes = 0;
    unsigned calls = 0;
    bool done = false;
    bool wrong = false;
    bool cancel = false;
    // Answer "finished" to the first bytes, and the count of calls by then.
    bool finishFirst = false;
    unsigned callsAtFinish = 0;
    static unsigned Take(const char* data, unsigned size, unsigned, bool done, const char*, void* self, void*) {
        BlockOwner& o = *static_cast<BlockOwner*>(self);
        ++o.calls;
        if (size == HTTPRequest::kSizeBadStatus) {
            o.wrong = true;
            return HTTPRequest::kDataCannotProcess;
        }
        for (unsigned at = 0; at < size;) {
            const unsigned offset = static_cast<unsigned>(o.bytes % kBlockSize);
            const unsigned count = std::min(size - at, kBlockSize - offset);
            if (std::memcmp(data + at, o.block.data() + offset, count) != 0) o.wrong = true;
            at += count;
            o.bytes += count;
        }
        if (done) {
            o.done = true;
            return HTTPRequest::kDataFinished;
        }
        if (o.finishFirst && size > 0) {
            o.callsAtFinish = o.calls;
            return HTTPRequest::kDataFinished;
        }
        return size > 0 ? size : HTTPRequest::kDataNothing;
    }
    static bool Canceled(void* self, void*) { return static_cast<BlockOwner*>(self)->cancel; }
};

// The server of a script and a network manager whose connection manager fetches "/fast" from it.
struct FastTransfer {
    explicit FastTransfer(const std::string& script) : server(script, folder) {}
    bool Start(HTTPRequest::DataCallback take, void* owner, HTTPRequest::TestCallback cancel = nullptr) {
        if (server.GetPort() <= 0 || !network.Init(nullptr, nullptr)) return false;
        manager = network.GetHTTPConnectionManager();
        const std::string url = "http://127.0.0.1:" + std::to_string(server.GetPort()) + "/fast";
        start = std::chrono::steady_clock::now();
        return manager->SendGetMessage(url.c_str(), "", take, owner, nullptr, nullptr, nullptr, nullptr, cancel,
                                       owner, nullptr);
    }
    // Whether a transfer is left, within a generous limit.
    bool Busy() const {
        return manager->GetRequestInProgressCount() + manager->GetRequestInQueueCount() > 0 &&
               std::chrono::steady_clock::now() - start < std::chrono::seconds(120);
    }

    TemporaryFolder folder;
    ScriptedServer server;
    NetworkManager network;
    HTTPConnectionManager* manager = nullptr;
    std::chrono::steady_clock::time_point start;
};

// At ten frames a second, each frame hands the owner everything the worker had received when the
// frame began, however busy the worker keeps itself.
TEST(HTTPConnectionManagerThreads, AFastBodyReachesItsOwnerInEveryFrame) {
    FastTransfer transfer(FastBody());
    BlockOwner owner;
    ASSERT_TRUE(transfer.Start(&BlockOwner::Take, &owner));
    for (int frame = 0; transfer.Busy(); ++frame) {
        const auto frameStart = std::chrono::steady_clock::now();
        const unsigned long long received = transfer.manager->GetBytesReceived();
        transfer.network.RunOneFrame();
        ASSERT_GE(owner.bytes, received) << "frame " << frame;
        std::this_thread::sleep_until(frameStart + std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(owner.done);
    EXPECT_FALSE(owner.wrong);
    EXPECT_EQ(owner.bytes, kFastBodySize);
    EXPECT_EQ(transfer.manager->GetBytesReceived(), kFastBodySize);
}

// A cancel the game asks for between two frames ends the transfer in the next frame, and an owner's
// answer "finished" in the frame that gets it: the owner is not called again, while the worker may
// still be busy with the body.
TEST(HTTPConnectionManagerThreads, AFastTransferEndsWhenItsOwnerSays) {
    for (const bool byCancel : {true, false}) {
        SCOPED_TRACE(byCancel ? "cancel" : "finished");
        FastTransfer transfer(FastBody());
        BlockOwner owner;
        owner.finishFirst = !byCancel;
        ASSERT_TRUE(transfer.Start(&BlockOwner::Take, &owner, &BlockOwner::Canceled));
        unsigned callsAtEnd = 0;
        bool doneAtEnd = false;
        while (transfer.Busy()) {
            if (byCancel && !owner.cancel && owner.bytes > 0) {
                owner.cancel = true;
                callsAtEnd = owner.calls;
                doneAtEnd = owner.done;
            }
            transfer.network.RunOneFrame();
            if (!byCancel) callsAtEnd = owner.callsAtFinish;
            if (callsAtEnd > 0) {
                ASSERT_EQ(owner.calls, callsAtEnd);
            }
            usleep(1000);
        }
        // The whole body may have come with the first bytes, on a busy machine: then nothing was
        // left to end.
        if (byCancel) {
            EXPECT_TRUE(owner.cancel);
            EXPECT_EQ(owner.done, doneAtEnd);
        } else {
            EXPECT_NE(owner.done, owner.callsAtFinish > 0);
        }
        EXPECT_EQ(transfer.manager->GetRequestInProgressCount(), 0u);
    }
}

// The body of a redirect never reaches the owner, however fast it comes: the owner gets only what
// the new address answers.
TEST(HTTPConnectionManagerThreads, AFastRedirectBodyStaysFromTheOwner) {
    FastTransfer transfer(FastBody("HTTP/1.0 302 Found\\r\\nLocation: /next\\r\\n",
                                   R"(, [["request"], ["send", "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok"]])"));
    Delivery delivery;
    ASSERT_TRUE(transfer.Start(&Delivery::Take, &delivery));
    while (transfer.Busy()) {
        transfer.network.RunOneFrame();
        usleep(1000);
    }
    EXPECT_TRUE(delivery.sawDone);
    EXPECT_EQ(delivery.data.size(), 2u);
    EXPECT_TRUE(delivery.data == "ok");
    EXPECT_NE(transfer.server.Request(1).find("GET /next "), std::string::npos);
}

}  // namespace
