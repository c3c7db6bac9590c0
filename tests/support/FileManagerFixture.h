// A started kernel for file manager tests: a work path of the test's own, packs made with the
// pack writer, and a frame loop that waits (boundedly) for the worker.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "EngineCore/LowLevel/Core/Files/FileManager.h"
#include "EngineCore/LowLevel/Core/Files/PakFile.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/TestPacks.h"

namespace Velmora {
namespace Test {

// A clock the tests move by hand, for the worker's idle pause (FileManager::SetIdleClock), and the
// count of its readings.
extern std::atomic<double> gFakeSeconds;
extern std::atomic<unsigned> gFakeClockReadings;
double FakeClock();

class FileManagerFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    EngineCore::FileManager& Manager();
    // Loads a version-6 pack of the entries and adds it to the file manager.
    EngineCore::PakFile* AddPack(const std::vector<TestEntry>& entries, const char* friendlyName = "");
    EngineCore::PakFile* AddPackFile(const std::string& path, const char* friendlyName);
    // Runs frames (Update, then 1 ms) until done answers true; false after seconds without it.
    bool RunFramesUntil(const std::function<bool()>& done, double seconds = 60.0);
    // Runs frames until the fake clock has been read twice more: the worker, whose idle check is
    // its only reader once the requests are made, has then seen the clock as it now stands.
    bool WaitForTheWorkerToReadTheClock();
    // Uses the folder as the kernel's work path (with its final '/').
    void UseFolderAsWorkPath();

    TemporaryFolder oFolder;
    int iPackCount = 0;
};

}  // namespace Test
}  // namespace Velmora
