// The file manager test fixture.
#include "tests/support/FileManagerFixture.h"

#include <unistd.h>

#include <chrono>

#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace Test {

using namespace EngineCore;

// Atomic because the test thread sets the time while the worker reads it through FakeClock.
std::atomic<double> gFakeSeconds{0.0};
std::atomic<unsigned> gFakeClockReadings{0};
double FakeClock() {
    // The count rises before the time is loaded, so a new count shows that a reading has begun,
    // not that it has finished. WaitForTheWorkerToReadTheClock relies on this order.
    ++gFakeClockReadings;
    return gFakeSeconds.load();
}

// A fatal failure here makes googletest skip the test body, but TearDown still runs.
void FileManagerFixture::SetUp() { ASSERT_TRUE(Kernel::GetInstance()->Init(Kernel::kModeRuntime)); }

void FileManagerFixture::TearDown() {
    // Shutdown stops the worker before the work path is emptied.
    Kernel::GetInstance()->Shutdown();
    Log::Init();
}

FileManager& FileManagerFixture::Manager() { return *Kernel::GetInstance()->GetFileManager(); }

void FileManagerFixture::UseFolderAsWorkPath() { Kernel::GetInstance()->SetWorkPath(String(oFolder.GetPath().c_str())); }

PakFile* FileManagerFixture::AddPack(const std::vector<TestEntry>& entries, const char* friendlyName) {
    Tools::PackWriter::Options options;
    // The counter gives each pack of a test its own name (pack0.ypk, pack1.ypk), so a later pack
    // does not overwrite the file of one already added.
    const std::string path =
        oFolder.WriteFile("pack" + std::to_string(iPackCount++) + ".ypk", MakePack(options, entries));
    return AddPackFile(path, friendlyName);
}

PakFile* FileManagerFixture::AddPackFile(const std::string& path, const char* friendlyName) {
    PakFile* pak = nullptr;
    if (!Alloc(pak, true, "FileManagerFixture", __LINE__, 0)) return nullptr;
    if (!pak->LoadPakFile(String(path.c_str()), false, nullptr, String(), 0, false)) {
        // The pack is not in the file manager yet, so a failed load has to free it here; after
        // AddPakFile this function no longer frees it.
        Free(pak);
        return nullptr;
    }
    // Set before the pack is listed: the worker may read them from then on.
    pak->SetFriendlyName(String(friendlyName));
    pak->SetUsePakSystem(true);
    Manager().AddPakFile(pak);
    return pak;
}

bool FileManagerFixture::RunFramesUntil(const std::function<bool()>& done, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The condition is tested before the deadline and before the first Update, so one that already
    // holds succeeds without running a frame. The deadline uses the real steady clock, which the
    // fake clock does not affect, and is looked at only between frames.
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        Manager().Update();
        usleep(1000);
    }
    return true;
}

bool FileManagerFixture::WaitForTheWorkerToReadTheClock() {
    const unsigned readings = gFakeClockReadings.load();
    // With 7 readings counted, this waits for 9. Reading 8 begins after the count was taken and so
    // loads the present time; reading 9 shows that the worker, as the only reader, has finished
    // with reading 8.
    return RunFramesUntil([readings] { return gFakeClockReadings.load() >= readings + 2; });
}

}  // namespace Test
}  // namespace Velmora
