// The cache's disk writes through the file manager's worker: a game reset while a write waits, and
// a write the worker could not perform.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "ClientCore/Cache/CacheManager.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Files/FileManager.h"
#include "tests/ClientCore/Cache/CacheTestFixture.h"
#include "tests/support/TestPacks.h"

using namespace Velmora::ClientCore;
using namespace Velmora::Test;
using Velmora::EngineCore::FileManager;
using Velmora::EngineCore::Kernel;
using Velmora::EngineCore::String;

namespace {

class CacheWriteTest : public CacheTestFixture {
protected:
    // A download of total bytes under way, fed by hand as the HTTP layer would.
    CacheEntry* StartDownload(const char* name, unsigned total) {
        sResponse = "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(total) + "\r\n\r\n";
        iTotal = total;
        CacheEntry* entry = pCache->AddNewFileEntry(String(name));
        entry->iReceived = 0;
        entry->iExpected = 0;
        return entry;
    }
    void Receive(CacheEntry* entry, const std::string& bytes, bool last) {
        CacheManager::CacheProcessFile(bytes.data(), static_cast<unsigned>(bytes.size()), iTotal, last,
                                       sResponse.c_str(), entry, pCache.get());
    }
    FileManager& Files() { return *Kernel::GetInstance()->GetFileManager(); }
    bool Writing(const char* name) { return Files().IsFileWriting(String(LocalPath(name).c_str())); }
    // The status once it is 1 or below 0, waiting at most seconds; 0.99 while it never got there.
    float FinalStatus(const char* name, double seconds) {
        float status = 0.99f;
        RunFramesUntil([&] { return (status = Status(name)) == 1.0f || status < 0.0f; }, seconds);
        return status;
    }

    std::string sResponse;
    unsigned iTotal = 0;
};

TEST_F(CacheWriteTest, AGameResetWhileAWriteWaitsLosesNoBytes) {
    const char* name = "Docs/reset.bin";
    const std::string first = NoiseBytes(1000, 1);
    // More than the cache keeps in memory before it writes.
    const std::string second = NoiseBytes(300000, 2);
    const std::string third = NoiseBytes(500, 3);
    CacheEntry* entry = StartDownload(name, static_cast<unsigned>(first.size() + second.size() + third.size()));
    // The file is made anew, its header first.
    Receive(entry, first, false);
    ASSERT_TRUE(RunFramesUntil([&] { return !Writing(name); }));
    // The next bytes go through the entry's own write record; the game resets before the worker has it.
    Receive(entry, second, false);
    ASSERT_TRUE(Writing(name));
    Files().Reset();
    Receive(entry, third, true);
    EXPECT_FLOAT_EQ(FinalStatus(name, 20.0), 1.0f);
    EXPECT_TRUE(ReadThroughFileLayer(name) == first + second + third);
}

TEST_F(CacheWriteTest, APartThatCannotBeWrittenFailsTheDownload) {
    const char* name = "Docs/lost.bin";
    const std::string first = NoiseBytes(1000, 4);
    const std::string second = NoiseBytes(300000, 5);
    const std::string third = NoiseBytes(500, 6);
    CacheEntry* entry = StartDownload(name, static_cast<unsigned>(first.size() + second.size() + third.size()));
    Receive(entry, first, false);
    ASSERT_TRUE(RunFramesUntil([&] { return !Writing(name); }));
    // The cache folder goes away: the next part cannot be appended.
    std::filesystem::remove_all(CachePath());
    Receive(entry, second, false);
    ASSERT_TRUE(RunFramesUntil([&] { return !Writing(name); }));
    const std::string warning = "Could not write file '" + LocalPath(name) + "'";
    EXPECT_NE(std::find(Warnings().begin(), Warnings().end(), warning), Warnings().end());
    EXPECT_EQ(CacheManager::CacheProcessFile(third.data(), static_cast<unsigned>(third.size()), iTotal, true,
                                             sResponse.c_str(), entry, pCache.get()),
              HTTPRequest::kDataCannotProcess);
    EXPECT_FLOAT_EQ(FinalStatus(name, 20.0), -2.0f);
    EXPECT_EQ(entry->GetBufferedSize(), 0u);
}

}  // namespace
