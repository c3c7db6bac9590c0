// A stream that the cache serves, refilled by the file manager's worker while the main thread
// removes cache entries that have their own disk writes: neither thread waits for ever on a lock
// the other holds. The thread sanitizer build runs it too.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "ClientCore/Cache/CacheManager.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Files/File.h"
#include "EngineCore/LowLevel/Core/Files/FileManager.h"
#include "tests/ClientCore/Cache/CacheTestFixture.h"

using namespace Velmora::ClientCore;
using namespace Velmora::Test;
using Velmora::EngineCore::File;
using Velmora::EngineCore::FileManager;
using Velmora::EngineCore::Kernel;
using Velmora::EngineCore::String;

namespace {

// Ends the process with a message when the test thread has not come through in time: threads
// stuck on each other's locks cannot be stopped otherwise.
class StuckThreadWatch {
public:
    StuckThreadWatch(int seconds, const char* what)
        : oThread([this, seconds, what] {
              std::unique_lock<std::mutex> lock(oMutex);
              if (oDone.wait_for(lock, std::chrono::seconds(seconds), [this] { return bDone; })) return;
              std::fprintf(stderr, "%s\n", what);
              std::abort();
          }) {}
    ~StuckThreadWatch() {
        {
            std::lock_guard<std::mutex> lock(oMutex);
            bDone = true;
        }
        oDone.notify_all();
        oThread.join();
    }

private:
    std::mutex oMutex;
    std::condition_variable oDone;
    bool bDone = false;
    std::thread oThread;
};

class CacheStreamThreadTest : public CacheTestFixture {};

TEST_F(CacheStreamThreadTest, EntriesWithWritesAreRemovedWhileTheWorkerRefillsACacheStream) {
    // A download under way, which the cache serves as a stream before it has named a disk file.
    CacheEntry* movie = pCache->AddNewFileEntry(String("Movies/clip.ogv"));
    ASSERT_NE(movie, nullptr);
    movie->iReceived = 0;
    File stream;
    ASSERT_TRUE(stream.OpenForLoad("Movies/clip.ogv", true, nullptr, true, nullptr, true));
    ASSERT_TRUE(stream.IsOpenedByCache());
    ASSERT_EQ(stream.GetStreamFlags() & File::kStreamFlagSourceMask, 0);
    ASSERT_EQ(Kernel::GetInstance()->GetFileManager()->GetStreamFileCount(), 1u);

    {
        StuckThreadWatch watch(120, "The cache's removals and the file worker's refills wait for each other");
        for (int i = 0; i < 2000; ++i) {
            const String name(("Docs/f" + std::to_string(i % 8) + ".bin").c_str());
            CacheEntry* entry = pCache->AddNewFileEntry(name);
            ASSERT_NE(entry, nullptr);
            ASSERT_NE(entry->GetWriteRecord(), nullptr);
            ASSERT_TRUE(pCache->RemoveCacheFile(name));
        }
    }
    // The worker went on serving the stream meanwhile.
    EXPECT_EQ(Kernel::GetInstance()->GetFileManager()->GetStreamFileCount(), 1u);
    EXPECT_TRUE(stream.Close());
}

}  // namespace
