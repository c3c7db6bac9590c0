// Typed reads through the File stream against a plain memcpy of the same bytes.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "EngineCore/LowLevel/Core/Files/File.h"

using namespace Velmora::EngineCore;

namespace {
// 26,214,400 floats; times four bytes that is 104,857,600, which still fits a u32.
constexpr u32 kFloatCount = 25 * 1024 * 1024;  // 100 MB

// A 100 MB stream of floats in a File opened for save on a scratch path (never written back).
struct FloatFile {
    FloatFile() {
        char folder[] = "/tmp/velmora-bench-XXXXXX";
        // mkdtemp writes the final name over the X characters, so it needs a writable array and
        // not a literal.
        sFolder = mkdtemp(folder);
        oFile.OpenForSave((sFolder + "/floats").c_str(), true, kFloatCount * 4);
        std::vector<float> values(kFloatCount);
        for (u32 i = 0; i < kFloatCount; ++i) values[i] = static_cast<float>(i) * 0.5f;
        oFile.WriteBuffer(values.data(), 4, kFloatCount);
    }
    ~FloatFile() {
        // The size must drop to zero before Close, so that no floats are left in the stream to
        // save.
        oFile.GetStream().SetDataSize(0);
        oFile.Close();
        // The file goes first because rmdir removes only an empty folder.
        std::remove((sFolder + "/floats").c_str());
        rmdir(sFolder.c_str());
    }
    std::string sFolder;
    File oFile;
};
}  // namespace

static void BM_FileReadFloats(benchmark::State& state) {
    FloatFile data;
    for (auto _ : state) {
        // Each iteration rewinds; otherwise the second would start at the end of the data.
        data.oFile.SetPosition(0);
        float sum = 0, value;
        for (u32 i = 0; i < kFloatCount; ++i) {
            data.oFile >> value;
            sum += value;
        }
        // Using the sum keeps the compiler from dropping the reads.
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kFloatCount) * 4);
}
BENCHMARK(BM_FileReadFloats)->Unit(benchmark::kMillisecond);

static void BM_MemcpyFloats(benchmark::State& state) {
    FloatFile data;
    // Allocated and zero-filled before the loop, so first touches of its pages are not timed.
    std::vector<float> out(kFloatCount);
    for (auto _ : state) {
        std::memcpy(out.data(), data.oFile.GetStream().GetData(), size_t(kFloatCount) * 4);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kFloatCount) * 4);
}
BENCHMARK(BM_MemcpyFloats)->Unit(benchmark::kMillisecond);
