// Array growth against std::vector, and the engine CRC-32 against zlib's.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <vector>

#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "EngineCore/LowLevel/Core/Digests/Crc32.h"

using namespace Velmora::EngineCore;

// The array is built and destroyed inside the timed loop, so each iteration pays for growth from
// empty and for the release. Nothing is reserved up front, here or in the vector's case.
static void BM_ArrayGrowth(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        Array<int> array;
        for (int i = 0; i < n; ++i) array.Add(i);
        benchmark::DoNotOptimize(array.GetItems());
    }
    // Counting n items an iteration turns the time into a rate per element, comparable across the
    // three sizes.
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ArrayGrowth)->Arg(100)->Arg(10000)->Arg(1000000);

static void BM_VectorGrowth(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        std::vector<int> vector;
        for (int i = 0; i < n; ++i) vector.push_back(i);
        benchmark::DoNotOptimize(vector.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_VectorGrowth)->Arg(100)->Arg(10000)->Arg(1000000);

// Both CRC benchmarks hash these bytes. The cast keeps the low eight bits: i = 0 gives 7, i = 1
// gives 138, and i = 2 gives 269 - 256 = 13.
static std::vector<unsigned char> MakeData(size_t size) {
    std::vector<unsigned char> data(size);
    for (size_t i = 0; i < size; ++i) data[i] = static_cast<unsigned char>(i * 131 + 7);
    return data;
}

static void BM_EngineCrc32(benchmark::State& state) {
    // Init comes before the loop, so its cost stays out of the timing.
    Crc32::Init();
    const std::vector<unsigned char> data = MakeData(static_cast<size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(Crc32::Compute(static_cast<u32>(data.size()), data.data(), 0));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(data.size()));
}
BENCHMARK(BM_EngineCrc32)->Arg(16)->Arg(65536);

static void BM_ZlibCrc32(benchmark::State& state) {
    const std::vector<unsigned char> data = MakeData(static_cast<size_t>(state.range(0)));
    // 0 is zlib's starting value for a new checksum.
    for (auto _ : state) benchmark::DoNotOptimize(crc32(0, data.data(), static_cast<uInt>(data.size())));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(data.size()));
}
BENCHMARK(BM_ZlibCrc32)->Arg(16)->Arg(65536);
