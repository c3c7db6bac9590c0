// The container natives through their slots: getRangeAt of 1,000 number elements against 1,000
// getAt calls, and hashtable.add of N keys in shuffled order (each inserted at its sorted place,
// moving the later entries) against std::map<std::string> of the same keys, at 10^3, 10^4 and
// 10^5 keys to show how the sorted insertion grows.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/AIVariable.h"
#include "EngineCore/HighLevel/AI/API/AINativeAPI.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "bench/BenchNativeSetup.h"

using namespace Velmora::EngineCore;
using Velmora::Bench::NativeSetup;

namespace {

// Times native container functions by calling their pointers directly with arrays of
// KVEX::AIVariable, with no Lua in between. A benchmark builds a NativeSetup, finds its function
// by package and name, and gives up before the timed loop if the stack or the function is missing.
// The container is a local C++ object that the native reaches through a handle passed as the first
// argument. Rates are given per element or per key, so one bulk call and many small ones can be
// compared.
constexpr u32 kRangeElements = 1000;

KVEX::AIVariable Number(float number) {
    KVEX::AIVariable value = {};
    value.SetNumberValue(number);
    return value;
}

AIVariable::Table MakeNumbers() {
    AIVariable::Table table;
    for (u32 i = 0; i < kRangeElements; ++i) table[table.AddEmpty(1, true)].SetNumberValue(static_cast<float>(i));
    return table;
}

void BM_NativeTableGetRangeAt(benchmark::State& bench) {
    NativeSetup setup;
    const KVEX::AINativeFunction getRangeAt = setup.Find("table", "getRangeAt");
    if (!setup.Stack() || !getRangeAt) return bench.SkipWithError("no game or no slot");
    AIVariable::Table table = MakeNumbers();
    const KVEX::AIVariable args[3] = {setup.Handle(AIStack::kHandleTable, &table), Number(0.0f),
                                      Number(static_cast<float>(kRangeElements))};
    // Sized before timing starts: the native gets only a raw pointer and cannot grow the vector,
    // and the allocation stays out of the measurement.
    std::vector<KVEX::AIVariable> results(kRangeElements);
    for (auto _ : bench) benchmark::DoNotOptimize(getRangeAt(3, args, results.data()));
    bench.SetItemsProcessed(bench.iterations() * kRangeElements);
}
BENCHMARK(BM_NativeTableGetRangeAt);

void BM_NativeTableGetAtLoop(benchmark::State& bench) {
    NativeSetup setup;
    const KVEX::AINativeFunction getAt = setup.Find("table", "getAt");
    if (!setup.Stack() || !getAt) return bench.SkipWithError("no game or no slot");
    AIVariable::Table table = MakeNumbers();
    KVEX::AIVariable args[2] = {setup.Handle(AIStack::kHandleTable, &table), Number(0.0f)};
    std::vector<KVEX::AIVariable> results(kRangeElements);
    for (auto _ : bench) {
        for (u32 i = 0; i < kRangeElements; ++i) {
            // Only the number changes; the tag stays as Number left it, so the argument array need
            // not be rebuilt for each index.
            args[1].fNumber = static_cast<float>(i);
            benchmark::DoNotOptimize(getAt(2, args, &results[i]));
        }
    }
    bench.SetItemsProcessed(bench.iterations() * kRangeElements);
}
BENCHMARK(BM_NativeTableGetAtLoop);

// N distinct keys in a fixed shuffled order.
std::vector<std::string> ShuffledKeys(size_t count) {
    std::vector<std::string> keys(count);
    // Holds "key", up to 12 digits and the terminator; the longest key used here, key99999, takes
    // 9 bytes.
    char text[16];
    for (size_t i = 0; i < count; ++i) {
        std::snprintf(text, sizeof(text), "key%zu", i);
        keys[i] = text;
    }
    // The fixed seed gives both insertion benchmarks the same order for the same count. The
    // numbers are not padded, so text order differs from numeric order: key10 sorts before key2.
    std::shuffle(keys.begin(), keys.end(), std::mt19937(1));
    return keys;
}

void BM_NativeHashtableAdd(benchmark::State& bench) {
    NativeSetup setup;
    const KVEX::AINativeFunction add = setup.Find("hashtable", "add");
    if (!setup.Stack() || !add) return bench.SkipWithError("no game or no slot");
    const std::vector<std::string> keys = ShuffledKeys(static_cast<size_t>(bench.range(0)));
    for (auto _ : bench) {
        // A fresh container for each pass, since a second pass over a filled one would meet only
        // existing keys. Its construction and destruction are timed, as they are for the std::map.
        AIVariable::Hashtable hashtable;
        KVEX::AIVariable args[3] = {setup.Handle(AIStack::kHandleHashtable, &hashtable), {}, Number(1.0f)};
        args[1].iTag = KVEX::AIVariable::kTagString;
        for (const std::string& key : keys) {
            args[1].szString = key.c_str();
            add(3, args, nullptr);
        }
        benchmark::DoNotOptimize(hashtable.GetCount());
        // Has to run before the closing brace destroys hashtable, so that no handle is left naming
        // a dead object and handles do not pile up over the iterations.
        setup.Stack()->ClearTemporaryHandles();
    }
    bench.SetItemsProcessed(bench.iterations() * bench.range(0));
}
BENCHMARK(BM_NativeHashtableAdd)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_StdMapAdd(benchmark::State& bench) {
    const std::vector<std::string> keys = ShuffledKeys(static_cast<size_t>(bench.range(0)));
    for (auto _ : bench) {
        std::map<std::string, float> map;
        for (const std::string& key : keys) map.emplace(key, 1.0f);
        benchmark::DoNotOptimize(map.size());
    }
    bench.SetItemsProcessed(bench.iterations() * bench.range(0));
}
BENCHMARK(BM_StdMapAdd)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
