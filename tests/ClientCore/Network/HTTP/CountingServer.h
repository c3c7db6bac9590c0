// Runs downloads through an HTTP connection manager against the counting server of the test data,
// which tells how many of them were open at once.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "ClientCore/Network/HTTP/HTTPConnectionManager.h"
#include "tests/ClientCore/Network/HTTP/HTTPRequestTestSupport.h"
#include "tests/support/TemporaryFolder.h"

namespace Velmora {
namespace Test {

// Ten downloads from the server, run frame by frame until all are done (at most a minute); each must
// bring "ok". The server answers those open once limit of them are (the most the manager should
// have open at once). The most connections the server had open at once, -1 when it could not be run.
inline int MostDownloadsAtOnce(ClientCore::HTTPConnectionManager& manager, const TemporaryFolder& folder, int limit) {
    constexpr int kTransfers = 10;
    const std::string record = folder / "most";
    const std::string command = "/usr/bin/python3 " + std::string(VELMORA_TEST_DATA_DIR) +
                                "/network/counting_server.py " + std::to_string(kTransfers) + " " + record + " " +
                                std::to_string(limit);
    FILE* server = popen(command.c_str(), "r");
    if (!server) return -1;
    int port = 0;
    if (fscanf(server, "%d", &port) != 1) {
        pclose(server);
        return -1;
    }
    Delivery deliveries[kTransfers];
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/";
    for (Delivery& d : deliveries)
        EXPECT_TRUE(manager.SendGetMessage(url.c_str(), "", &Delivery::Take, &d, nullptr, nullptr, nullptr, nullptr,
                                           nullptr, nullptr, nullptr));
    const auto start = std::chrono::steady_clock::now();
    while (manager.GetRequestInProgressCount() + manager.GetRequestInQueueCount() > 0 &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(60)) {
        manager.RunOneFrame();
        usleep(1000);
    }
    EXPECT_EQ(pclose(server), 0);
    for (const Delivery& d : deliveries) EXPECT_EQ(d.data, "ok");
    FILE* most = fopen(record.c_str(), "r");
    if (!most) return -1;
    int count = -1;
    if (fscanf(most, "%d", &count) != 1) count = -1;
    fclose(most);
    return count;
}

}  // namespace Test
}  // namespace Velmora
