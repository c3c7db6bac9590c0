// StringHashTable against std::unordered_map and std::map: lookups and bulk loading.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "EngineCore/LowLevel/Core/Containers/StringHashTable.h"

using Velmora::EngineCore::String;
using Velmora::EngineCore::StringHashTable;
using Velmora::EngineCore::u32;

namespace {

// Resource-like names in a shuffled order.
std::vector<std::string> Names(int count) {
    // The last field is i itself, so no two names are equal and no insertion meets a duplicate
    // key. For i = 40 the level is 40 % 37 = 3 and the name is "Textures/Level03/texture_00040".
    // Many names share a long prefix, so a comparison often has to read well into the string.
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        char text[64];
        std::snprintf(text, sizeof(text), "Textures/Level%02d/texture_%05d", i % 37, i);
        names.emplace_back(text);
    }
    // The generator is seeded with a constant, so each call with the same count gives the same
    // order. The containers are therefore compared on identical key sequences.
    std::shuffle(names.begin(), names.end(), std::mt19937(7));
    return names;
}

// Copies the names into the engine's string type in the same order. The callers do this before
// their timed loops, so the conversion is not measured.
std::vector<String> ToStrings(const std::vector<std::string>& names) {
    std::vector<String> strings;
    for (const std::string& name : names) strings.emplace_back(name.c_str());
    return strings;
}

// Fills the table once, then times single lookups of keys that were added. The count must be above
// zero, since keys[next] is read before the wrap check.
void BM_StringHashTableLookup(benchmark::State& state) {
    const std::vector<String> keys = ToStrings(Names(static_cast<int>(state.range(0))));
    StringHashTable<u32> table;
    for (u32 i = 0; i < keys.size(); ++i) table.Add(keys[i], i);
    size_t next = 0;
    for (auto _ : state) {
        u32 index = 0;
        // Both the return value and the index written by the call are handed to DoNotOptimize;
        // otherwise the compiler could discard work whose result is unused.
        benchmark::DoNotOptimize(table.SearchIndex(keys[next], index));
        benchmark::DoNotOptimize(index);
        // Wrapping by comparison keeps a division out of the timed body. With 1000 keys, next runs
        // 0 to 999 and returns to 0.
        if (++next == keys.size()) next = 0;
    }
}
BENCHMARK(BM_StringHashTableLookup)->Arg(1000)->Arg(50000);

void BM_UnorderedMapLookup(benchmark::State& state) {
    // These keys stay std::string, the map's own key type, so find builds no temporary string
    // inside the timed loop.
    const std::vector<std::string> keys = Names(static_cast<int>(state.range(0)));
    std::unordered_map<std::string, u32> table;
    for (u32 i = 0; i < keys.size(); ++i) table.emplace(keys[i], i);
    size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(table.find(keys[next]));
        if (++next == keys.size()) next = 0;
    }
}
BENCHMARK(BM_UnorderedMapLookup)->Arg(1000)->Arg(50000);

void BM_MapLookup(benchmark::State& state) {
    const std::vector<std::string> keys = Names(static_cast<int>(state.range(0)));
    std::map<std::string, u32> table;
    // The value is the key's position in the shuffled order, the same pairing the other two lookup
    // benchmarks use.
    for (u32 i = 0; i < keys.size(); ++i) table.emplace(keys[i], i);
    size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(table.find(keys[next]));
        if (++next == keys.size()) next = 0;
    }
}
BENCHMARK(BM_MapLookup)->Arg(1000)->Arg(50000);

// One Add per pair in shuffled order: each insertion moves the tail of both arrays.
void BM_StringHashTableAddShuffled(benchmark::State& state) {
    const std::vector<String> keys = ToStrings(Names(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        // Each iteration starts from an empty table, as re-adding to a filled one would measure
        // something else. Construction and destruction fall inside the timed body.
        StringHashTable<u32> table;
        for (u32 i = 0; i < keys.size(); ++i) table.Add(keys[i], i);
        benchmark::DoNotOptimize(table.GetCount());
    }
    // One item is one added pair, so the rates for 5000 and 50000 can be compared directly and
    // show how the cost per Add grows with the table.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StringHashTableAddShuffled)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

// One Add per pair in key order: every insertion is an append.
void BM_StringHashTableAddSorted(benchmark::State& state) {
    std::vector<String> keys = ToStrings(Names(static_cast<int>(state.range(0))));
    // Appending depends on this comparator agreeing with the order the table keeps, so a change to
    // that order must be followed here. The sort itself runs before timing starts.
    std::sort(keys.begin(), keys.end(), [](const String& a, const String& b) {
        return Velmora::EngineCore::StringKeyOrder::Compare(a, b) < 0;
    });
    for (auto _ : state) {
        StringHashTable<u32> table;
        for (u32 i = 0; i < keys.size(); ++i) table.Add(keys[i], i);
        benchmark::DoNotOptimize(table.GetCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StringHashTableAddSorted)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

// The whole shuffled batch merged at once.
void BM_StringHashTableAddMany(benchmark::State& state) {
    const std::vector<String> keys = ToStrings(Names(static_cast<int>(state.range(0))));
    // values[i] belongs to keys[i], and one count is passed for both arrays, so the two must have
    // the same length.
    std::vector<u32> values(keys.size());
    for (u32 i = 0; i < values.size(); ++i) values[i] = i;
    for (auto _ : state) {
        StringHashTable<u32> table;
        table.AddMany(static_cast<u32>(keys.size()), keys.data(), values.data());
        benchmark::DoNotOptimize(table.GetCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StringHashTableAddMany)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_UnorderedMapInsert(benchmark::State& state) {
    const std::vector<std::string> keys = Names(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // No reserve is made, so the rehashing done while the map grows is part of the measured
        // time.
        std::unordered_map<std::string, u32> table;
        for (u32 i = 0; i < keys.size(); ++i) table.emplace(keys[i], i);
        benchmark::DoNotOptimize(table.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_UnorderedMapInsert)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_MapInsert(benchmark::State& state) {
    const std::vector<std::string> keys = Names(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // The map is destroyed at the end of each iteration, so freeing its nodes is timed along
        // with allocating them.
        std::map<std::string, u32> table;
        for (u32 i = 0; i < keys.size(); ++i) table.emplace(keys[i], i);
        benchmark::DoNotOptimize(table.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MapInsert)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

}  // namespace
