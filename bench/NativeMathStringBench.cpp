// The math and string natives through their slots against the same work done directly:
// math.vectorAdd against a Vector3 sum (its aim: below 100 ns a call, no heap allocation), and
// string.format of a typical template against one snprintf into a stack buffer. The string pool
// that takes format's results is emptied every 1,000 calls, as a script call's end does.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <string>

#include "EngineCore/HighLevel/AI/API/AINativeAPI.h"
#include "EngineCore/LowLevel/Core/Math/Vector.h"
#include "EngineCore/LowLevel/Core/Memory/Memory.h"
#include "EngineCore/LowLevel/Core/Types.h"
#include "bench/GrowthCase.h"

using namespace Velmora::EngineCore;

namespace {

// Compares native calls with plain C++ doing the same job on the same values. Each native
// benchmark fills its own AINativeAPI table through RegisterCallbacks, looks its function up with
// FindSlot and calls the pointer with an argument array and a place for the results. The vector
// case also counts engine allocations in a global counter raised by a memory hook, so the counter
// is reset and the hook installed just before the loop, and the hook is removed after it.
constexpr u32 kCallsPerPool = 1000;

std::atomic<u64> gEngineAllocations{0};
// Installed as a failure hook, but it only counts and answers false every time. Relaxed order is
// enough because the total is all that is read.
bool CountEngineAllocation(u32) {
    gEngineAllocations.fetch_add(1, std::memory_order_relaxed);
    return false;
}

// The slot of package.function in a table filled by the registration routine; null without one.
KVEX::AINativeFunction FindSlot(const AINativeAPI& table, const char* package, const char* function) {
    for (u32 slot = 0; slot < AINativeAPI::kSlotCount; ++slot) {
        const AINativeAPIRow& row = GetAINativeAPIRow(slot);
        // Rows without a function name are passed over first, because building a std::string from
        // null is undefined. The row index is also the slot index, which ties a name to its
        // pointer.
        if (row.szFunction && std::string(row.szPackage) == package && std::string(row.szFunction) == function)
            return table.GetSlot(slot);
    }
    return nullptr;
}

KVEX::AIVariable Number(float number) {
    KVEX::AIVariable value = {};
    value.SetNumberValue(number);
    return value;
}

KVEX::AIVariable Text(const char* text) {
    KVEX::AIVariable value = {};
    value.iTag = KVEX::AIVariable::kTagString;
    // Stores the pointer without copying the characters, so the text must outlive the value; the
    // callers pass string literals.
    value.szString = text;
    return value;
}

void BM_NativeMathVectorAdd(benchmark::State& bench) {
    AINativeAPI table;
    AINativeAPI::RegisterCallbacks(&table);
    const KVEX::AINativeFunction vectorAdd = FindSlot(table, "math", "vectorAdd");
    if (!vectorAdd) return bench.SkipWithError("math.vectorAdd has no slot");
    // Two vectors laid out flat, x y z then x y z; the first sum is 1.5, 2.25, 3.125.
    KVEX::AIVariable args[6] = {Number(1.0f), Number(2.0f), Number(3.0f), Number(0.5f), Number(0.25f), Number(0.125f)};
    KVEX::AIVariable results[3];
    gEngineAllocations.store(0);
    Memory::SetFailureHook(&CountEngineAllocation);
    for (auto _ : bench) {
        benchmark::DoNotOptimize(vectorAdd(6, args, results));
        benchmark::DoNotOptimize(results);
        // Feeds x back in, so each call depends on the one before: x goes 1.0, 1.5, 2.0 and so on.
        args[0].fNumber = results[0].fNumber;
    }
    Memory::SetFailureHook(nullptr);
    bench.counters["allocs_per_call"] =
        static_cast<double>(gEngineAllocations.load()) / static_cast<double>(bench.iterations());
}
BENCHMARK(BM_NativeMathVectorAdd);

void BM_DirectVectorAdd(benchmark::State& bench) {
    Vector3 a(1.0f, 2.0f, 3.0f);
    const Vector3 b(0.5f, 0.25f, 0.125f);
    for (auto _ : bench) {
        benchmark::DoNotOptimize(a);
        const Vector3 sum = a + b;
        benchmark::DoNotOptimize(sum);
        a.x = sum.x;
    }
}
BENCHMARK(BM_DirectVectorAdd);

void BM_NativeStringFormat(benchmark::State& bench) {
    Velmora::Bench::QuietKernel kernel;
    AINativeAPI table;
    AINativeAPI::RegisterCallbacks(&table);
    const KVEX::AINativeFunction format = FindSlot(table, "string", "format");
    if (!format) return bench.SkipWithError("string.format has no slot");
    const KVEX::AIVariable args[4] = {Text("%s scored %d points in %.2f s"), Text("Player"), Number(1250.0f),
                                      Number(73.5f)};
    KVEX::AIVariable result;
    if (!KVEX::AIVariable::ResetStringPool(KVEX::AIVariable::kDefaultStringPoolSize))
        return bench.SkipWithError("no string pool");
    u32 calls = 0;
    for (auto _ : bench) {
        // The reset comes before the call that reaches the count, so the first stretch has 999
        // calls and later ones 1000. It is timed too, spread over those calls.
        if (++calls == kCallsPerPool) {
            calls = 0;
            KVEX::AIVariable::ResetStringPool(KVEX::AIVariable::kDefaultStringPoolSize);
        }
        benchmark::DoNotOptimize(format(4, args, &result));
        benchmark::DoNotOptimize(result.szString);
    }
}
BENCHMARK(BM_NativeStringFormat);

void BM_DirectSnprintf(benchmark::State& bench) {
    // The volatile pointer and numbers are read again on each pass, which keeps the compiler from
    // formatting constants ahead of time. The text, "Player scored 1250 points in 73.50 s", is 36
    // characters and fits the buffer easily.
    const char* volatile name = "Player";
    volatile float points = 1250.0f;
    volatile float seconds = 73.5f;
    char text[128];
    for (auto _ : bench) {
        benchmark::DoNotOptimize(snprintf(text, sizeof(text), "%s scored %d points in %.2f s", name,
                                          static_cast<int>(points), static_cast<double>(seconds)));
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_DirectSnprintf);

}  // namespace
