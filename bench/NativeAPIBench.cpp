// The native interface's two hot paths against their plain alternatives: a string handed to native
// code copied into the native string pool against malloc and memcpy, and the native API table's
// identifier-to-slot lookup against a std::unordered_map of the same rows.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <unordered_map>
#include <vector>

#include "EngineCore/HighLevel/AI/API/AINativeAPIRows.h"
#include "EngineCore/KVEX/KVEXAIVariable.h"

using namespace Velmora::EngineCore;

namespace {

const char kText[] = "Menus/MainMenu/Title";

void BM_NativeStringPoolCopy(benchmark::State& state) {
    KVEX::AIVariable::ResetStringPool(KVEX::AIVariable::kDefaultStringPoolSize);
    u32 copies = 0;
    for (auto _ : state) {
        // Emptied as an outermost script call would, long before the pool fills.
        if (++copies == 4096) {
            KVEX::AIVariable::ResetStringPool(KVEX::AIVariable::kDefaultStringPoolSize);
            copies = 0;
        }
        benchmark::DoNotOptimize(KVEX::AIVariable::GetStringPoolBufferAndCopy(kText));
    }
    KVEX::AIVariable::FreeStringPool();
}
BENCHMARK(BM_NativeStringPoolCopy);

void BM_MallocAndMemcpyCopy(benchmark::State& state) {
    for (auto _ : state) {
        const size_t size = std::strlen(kText) + 1;
        char* copy = static_cast<char*>(std::malloc(size));
        std::memcpy(copy, kText, size);
        benchmark::DoNotOptimize(copy);
        std::free(copy);
    }
}
BENCHMARK(BM_MallocAndMemcpyCopy);

// Every row's identifier in a shuffled order, as a plug-in registration meets them.
std::vector<u32> ShuffledIdentifiers() {
    std::vector<u32> identifiers;
    for (u32 slot = 0; slot < kAINativeAPISlotCount; ++slot) identifiers.push_back(GetAINativeAPIRow(slot).iIdentifier);
    std::shuffle(identifiers.begin(), identifiers.end(), std::mt19937(7));
    return identifiers;
}

void BM_NativeAPISlotLookup(benchmark::State& state) {
    const std::vector<u32> identifiers = ShuffledIdentifiers();
    size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FindAINativeAPISlot(identifiers[next]));
        if (++next == identifiers.size()) next = 0;
    }
    state.counters["rows"] = kAINativeAPISlotCount;
}
BENCHMARK(BM_NativeAPISlotLookup);

void BM_UnorderedMapSlotLookup(benchmark::State& state) {
    const std::vector<u32> identifiers = ShuffledIdentifiers();
    std::unordered_map<u32, u32> slots;
    for (u32 slot = 0; slot < kAINativeAPISlotCount; ++slot) slots[GetAINativeAPIRow(slot).iIdentifier] = slot;
    size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(slots.find(identifiers[next])->second);
        if (++next == identifiers.size()) next = 0;
    }
    state.counters["rows"] = kAINativeAPISlotCount;
}
BENCHMARK(BM_UnorderedMapSlotLookup);

}  // namespace
