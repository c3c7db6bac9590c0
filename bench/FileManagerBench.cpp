// Preload throughput of the file manager over 1 GiB of files against `cat >/dev/null` on the same
// files (both from the page cache after a first pass); and the growth case of its tables: 1k, 8k
// and 64k small files preloaded in a shuffled order, then taken in another.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Files/FileManager.h"
#include "EngineCore/LowLevel/Core/Memory/Memory.h"
#include "bench/GrowthCase.h"

using namespace Velmora::EngineCore;
using Velmora::Bench::Measured;
using Velmora::Bench::QuietKernel;
using Velmora::Bench::SetCounters;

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

namespace {
// count one-byte files named by their number under a temporary folder, removed at the end.
class SmallFiles {
public:
    explicit SmallFiles(u32 count) {
        char folder[] = "/tmp/velmora-preloads-XXXXXX";
        sFolder = mkdtemp(folder);
        for (u32 i = 0; i < count; ++i) {
            aNames.push_back(std::to_string(i));
            FILE* file = std::fopen((sFolder + "/" + aNames.back()).c_str(), "wb");
            if (file) {
                std::fputc('x', file);
                std::fclose(file);
            }
        }
    }
    ~SmallFiles() {
        for (const std::string& name : aNames) std::remove((sFolder + "/" + name).c_str());
        rmdir(sFolder.c_str());
    }
    std::string sFolder;
    std::vector<std::string> aNames;
};

// Preloads the names in the given order, a queue's worth ahead at a time, each offered its byte
// as a load that got it first would: the worker only locates the files and every one goes through
// the table's addition. All stay preloaded until the last is in, then each is opened once and
// taken in the other order. False when a preload is refused or rejected.
bool PreloadAndTake(FileManager& manager, const std::vector<String>& preloadOrder,
                    const std::vector<String>& takeOrder) {
    const u32 count = static_cast<u32>(preloadOrder.size());
    const char byte = 'x';
    u32 requested = 0;
    u32 preloaded = 0;
    while (preloaded < count) {
        for (; requested < count && requested < preloaded + FileManager::kQueueCapacity; ++requested) {
            if (!manager.PreloadFile(preloadOrder[requested]) ||
                !manager.AddPreloadedFile(preloadOrder[requested], 1, &byte, true))
                return false;
        }
        manager.Update();
        const u32 before = preloaded;
        while (preloaded < requested && manager.IsFilePreloaded(preloadOrder[preloaded])) ++preloaded;
        if (preloaded < requested && manager.IsFileRejected(preloadOrder[preloaded])) return false;
        if (preloaded == before) usleep(50);
    }
    Buffer out;
    for (const String& name : takeOrder) {
        if (!manager.OpenPreloadedFile(name, &out, 0, 0) || !manager.RemovePreloadedFile(name)) return false;
    }
    return true;
}
}  // namespace

static void BM_GrowthFilePreload(benchmark::State& state) {
    QuietKernel kernel;
    const u32 count = static_cast<u32>(state.range(0));
    const SmallFiles files(count);
    kernel->SetWorkPath(String(files.sFolder.c_str()));
    std::vector<String> preloadOrder;
    for (const std::string& name : files.aNames) preloadOrder.push_back(String(name.c_str()));
    std::mt19937 random(count);
    std::shuffle(preloadOrder.begin(), preloadOrder.end(), random);
    std::vector<String> takeOrder(preloadOrder);
    std::shuffle(takeOrder.begin(), takeOrder.end(), random);
    FileManager& manager = *kernel->GetFileManager();
    for (auto _ : state) {
        bool done = false;
        Measured([&] { done = PreloadAndTake(manager, preloadOrder, takeOrder); });
        if (!done) state.SkipWithError("preload failed");
    }
    SetCounters(state);
}
BENCHMARK(BM_GrowthFilePreload)->Arg(1 << 10)->Arg(1 << 13)->Arg(1 << 16)->Unit(benchmark::kMillisecond);
