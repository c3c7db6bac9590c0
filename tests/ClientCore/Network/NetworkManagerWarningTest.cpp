// Connections post warnings from their own threads while the main thread runs frames; also run
// under ThreadSanitizer as a program of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <string>
#include <thread>

#include "ClientCore/Network/NetworkManager.h"
#include "tests/support/LogRecorder.h"

using namespace Velmora::ClientCore;
using Velmora::Test::LogRecorder;

namespace {

// A warning posted with PostWarning from a worker thread is held until RunOneFrame logs it on the
// main thread, as a line starting "116:". The first test joins the worker before running a frame,
// so its result is exact. The second lets posts and frames race and checks only what holds under
// any interleaving.
TEST(NetworkManagerWarning, AWarningFromAnotherThreadIsLoggedOnceAndDropsTheConnection) {
    NetworkManager manager;
    manager.Init(nullptr, nullptr);
    NetworkInfos& c = *manager.GetNetworkInfos();
    // Both statuses start as connected so that the kStatusNone checks below show a change made by
    // the frame.
    c.iCurrentServerStatus = c.iCurrentSessionStatus = NetworkInfos::kStatusConnected;
    std::thread worker([&manager] { manager.PostWarning("Proxy refused the request"); });
    worker.join();

    LogRecorder log;
    manager.RunOneFrame();
    EXPECT_EQ(log.Get(), std::vector<std::string>({"116:Proxy refused the request"}));
    EXPECT_EQ(c.iCurrentServerStatus, NetworkInfos::kStatusNone);
    EXPECT_EQ(c.iCurrentSessionStatus, NetworkInfos::kStatusNone);
    log.Clear();
    manager.RunOneFrame();
    EXPECT_TRUE(log.Get().empty());
}

TEST(NetworkManagerWarning, WarningsPostedDuringFramesAreEachLoggedAtMostOnce) {
    NetworkManager manager;
    manager.Init(nullptr, nullptr);
    LogRecorder log;
    std::atomic<bool> done(false);
    const int kCount = 2000;
    std::thread worker([&] {
        for (int i = 0; i < kCount; ++i) manager.PostWarning(("warning " + std::to_string(i)).c_str());
        // Set only after the last post, so the loop can end with that warning still waiting; the
        // extra frame after the join logs it.
        done = true;
    });
    while (!done) manager.RunOneFrame();
    worker.join();
    manager.RunOneFrame();

    std::set<std::string> seen;
    for (const std::string& line : log.Get()) {
        EXPECT_EQ(line.rfind("116:warning ", 0), 0u) << line;
        // insert returns false for a line already seen. Numbers missing from the log are accepted.
        EXPECT_TRUE(seen.insert(line).second) << line;
    }
    // The last one is never lost.
    EXPECT_EQ(log.Get().back(), "116:warning " + std::to_string(kCount - 1));
}

}  // namespace
