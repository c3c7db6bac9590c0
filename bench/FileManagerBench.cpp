// Preload throughput of the file manager over 1 GiB of files against `cat >/dev/null` on the same
// files (both from the page cache after a first pass).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "EngineCore/LowLevel/Core/Files/FileManager.h"
#include "EngineCore/LowLevel/Core/Memory/Memory.h"

using namespace Velmora::EngineCore;

namespace {
constexpr u32 kFileSize = 8 * 1024 * 1024;
constexpr u32 kFileCount = 128;  // 1 GiB
// Requests kept ahead of the consumer: as many as the memory budget holds.
constexpr u32 kAhead = 4;

// The files, made once under /tmp and removed when the program ends.
struct PreloadFiles {
    PreloadFiles() {
        char folder[] = "/tmp/velmora-bench-XXXXXX";
        sFolder = mkdtemp(folder);
        std::vector<char> block(kFileSize);
        for (u32 i = 0; i < kFileSize; ++i) block[i] = static_cast<char>(i * 2654435761u >> 24);
        for (u32 i = 0; i < kFileCount; ++i) {
            aPaths.push_back(sFolder + "/file" + std::to_string(i) + ".bin");
            block[0] = static_cast<char>(i);
            FILE* file = std::fopen(aPaths.back().c_str(), "wb");
            if (file) {
                std::fwrite(block.data(), 1, block.size(), file);
                std::fclose(file);
            }
        }
        for (const std::string& path : aPaths) sCatCommand += " '" + path + "'";
        sCatCommand = "cat" + sCatCommand + " >/dev/null";
    }
    ~PreloadFiles() {
        for (const std::string& path : aPaths) std::remove(path.c_str());
        rmdir(sFolder.c_str());
    }
    static PreloadFiles& Get() {
        static PreloadFiles files;
        return files;
    }
    std::string sFolder;
    std::vector<std::string> aPaths;
    std::string sCatCommand;
};

// Preloads every file, keeping kAhead requests queued and dropping each finished copy to make
// room. Update is called as often as a stepping scene preloader would, not once per frame.
bool PreloadAll(FileManager& manager, const std::vector<std::string>& paths) {
    u32 requested = 0;
    u32 finished = 0;
    Buffer out;
    while (finished < paths.size()) {
        while (requested < paths.size() && requested < finished + kAhead)
            if (!manager.PreloadFile(String(paths[requested++].c_str()))) return false;
        manager.Update();
        const String name(paths[finished].c_str());
        if (manager.IsFileRejected(name)) return false;
        if (manager.IsFilePreloaded(name)) {
            manager.RemovePreloadedFile(name);
            ++finished;
        } else {
            usleep(100);
        }
    }
    return true;
}
}  // namespace

static void BM_FileManagerPreload1GiB(benchmark::State& state) {
    PreloadFiles& files = PreloadFiles::Get();
    FileManager* manager = nullptr;
    Alloc(manager, true, "FileManagerBench", __LINE__, Memory::kCategoryCache);
    if (std::system(files.sCatCommand.c_str()) != 0) state.SkipWithError("cat failed");
    for (auto _ : state) {
        if (!PreloadAll(*manager, files.aPaths)) state.SkipWithError("preload failed");
    }
    Free(manager);
    state.SetBytesProcessed(state.iterations() * int64_t(kFileSize) * kFileCount);
}
BENCHMARK(BM_FileManagerPreload1GiB)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_Cat1GiBToDevNull(benchmark::State& state) {
    PreloadFiles& files = PreloadFiles::Get();
    for (auto _ : state) {
        if (std::system(files.sCatCommand.c_str()) != 0) state.SkipWithError("cat failed");
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kFileSize) * kFileCount);
}
BENCHMARK(BM_Cat1GiBToDevNull)->Unit(benchmark::kMillisecond)->UseRealTime();
