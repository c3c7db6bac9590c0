// Growth benchmark of whole-file saves: count small files saved one after another into one new
// folder, each through the crash-safe write (a temporary file renamed over the target), so that a
// cost of a save that grows with the files already in its folder shows as a ratio above 8 between
// the sizes. The folder lies on a memory file system where there is one (/dev/shm), where the
// flush to disk costs nothing and the work of the save itself is what is timed. Every file is read
// back after the timed part: a run whose files are missing or wrong fails.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "EngineCore/LowLevel/Core/Files/FileUtils.h"
#include "EngineCore/LowLevel/Core/Memory/Buffer.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"
#include "bench/GrowthCase.h"

using namespace Velmora::EngineCore;
using Velmora::Bench::Measured;
using Velmora::Bench::SetCounters;

namespace {

// The i-th file's name and contents.
std::string SaveName(u32 i) { return "slot" + std::to_string(i) + ".sav"; }
std::string SaveContents(u32 i) { return "saved game number " + std::to_string(i); }

// A scratch folder on the memory file system when there is one, removed with what it holds.
class SaveFolder {
public:
    SaveFolder() {
        struct stat info;
        std::string name = stat("/dev/shm", &info) == 0 && S_ISDIR(info.st_mode) ? "/dev/shm" : "/tmp";
        name += "/velmora-savebench-XXXXXX";
        sPath = mkdtemp(&name[0]) ? name : std::string();
    }
    ~SaveFolder() { RemoveContents(sPath, true); }
    const std::string& Path() const { return sPath; }

    // Removes the files of a folder, and the folder itself when asked.
    static void RemoveContents(const std::string& folder, bool itself) {
        if (folder.empty()) return;
        if (DIR* directory = opendir(folder.c_str())) {
            while (const dirent* item = readdir(directory)) {
                const std::string name = item->d_name;
                if (name == "." || name == "..") continue;
                if (item->d_type == DT_DIR) {
                    RemoveContents(folder + "/" + name, true);
                } else {
                    unlink((folder + "/" + name).c_str());
                }
            }
            closedir(directory);
        }
        if (itself) rmdir(folder.c_str());
    }

private:
    std::string sPath;
};

// Whether the folder holds exactly the count files saved, each with its contents.
bool CheckSaves(const std::string& folder, u32 count) {
    u32 entries = 0;
    if (DIR* directory = opendir(folder.c_str())) {
        while (const dirent* item = readdir(directory)) entries += item->d_name[0] != '.';
        closedir(directory);
    }
    if (entries != count) return false;
    for (u32 i = 0; i < count; ++i) {
        std::ifstream file(folder + "/" + SaveName(i), std::ios::binary);
        std::ostringstream contents;
        contents << file.rdbuf();
        if (!file || contents.str() != SaveContents(i)) return false;
    }
    return true;
}

}  // namespace

// count files saved into a folder new to the process (one per iteration).
static void BM_GrowthSavesIntoOneFolder(benchmark::State& state) {
    SaveFolder scratch;
    if (scratch.Path().empty()) {
        state.SkipWithError("no scratch folder");
        return;
    }
    const u32 count = static_cast<u32>(state.range(0));
    Buffer contents;
    u32 round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string folder = scratch.Path() + "/" + std::to_string(round++);
        mkdir(folder.c_str(), 0700);
        state.ResumeTiming();
        bool saved = true;
        Measured([&] {
            for (u32 i = 0; i < count; ++i) {
                const std::string text = SaveContents(i);
                contents.SetDataSize(0);
                contents.AddData(static_cast<u32>(text.size()), text.data());
                const String path((folder + "/" + SaveName(i)).c_str());
                saved = FileUtils::SaveFileBuffer(FileUtils::kPoolPlayerSaves, path, contents) && saved;
            }
        });
        state.PauseTiming();
        const bool whole = saved && CheckSaves(folder, count);
        SaveFolder::RemoveContents(folder, true);
        state.ResumeTiming();
        if (!whole) {
            state.SkipWithError("a save is missing or differs from what was saved");
            break;
        }
    }
    SetCounters(state);
}
// 64k files would take the old per-save listing of the folder minutes; 1k and 8k show its growth.
BENCHMARK(BM_GrowthSavesIntoOneFolder)->Arg(1 << 10)->Arg(1 << 13)->Unit(benchmark::kMillisecond);
