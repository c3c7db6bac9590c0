// Many transfers at once between the frame and the socket worker; also run under ThreadSanitizer as
// a program of its own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>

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

}  // namespace
