// What the growth benchmarks share (cases named BM_Growth*, run at 1k, 8k and 64k items and read
// by bench/growth_table.sh): the measured part's wrapper, the per-item counters and a quiet kernel.
#pragma once

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdlib>

#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace Bench {

// Freed memory stays in the process: without this the C library hands the larger cases' memory
// back after each iteration and every iteration then pays the host's first-touch page faults,
// which on a virtual machine cost more than the work measured. VELMORA_GROWTH_LIBC_HEAP=1 leaves
// the C library's own policy (memory handed back past its adaptive thresholds), under which the
// cost of what the engine itself gives back and takes again shows, as a game process meets it.
inline const bool kKeepFreedMemory = !std::getenv("VELMORA_GROWTH_LIBC_HEAP") && mallopt(M_TRIM_THRESHOLD, 1 << 30) &&
                                     mallopt(M_MMAP_THRESHOLD, 32 << 20);

// Runs the measured part of a case; never inlined, so that it keeps its name in a profile (the
// instruction counts of bench/growth_table.sh are taken inside it).
template <typename Work>
__attribute__((noinline)) void Measured(Work&& work) {
    work();
}

// Items per second and the time per item, from the case's size argument.
inline void SetCounters(benchmark::State& state) {
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["per_item"] =
        benchmark::Counter(static_cast<double>(state.range(0)),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// A running kernel with the log silenced for the length of one benchmark.
class QuietKernel {
public:
    QuietKernel() : pKernel(EngineCore::Kernel::GetInstance()) {
        pKernel->Init(EngineCore::Kernel::kModeRuntime);
        EngineCore::Log::SetMessageCallback(Quiet);
    }
    ~QuietKernel() {
        pKernel->Shutdown();
        EngineCore::Log::Init();
    }
    EngineCore::Kernel* operator->() const { return pKernel; }
    EngineCore::Kernel* Get() const { return pKernel; }

private:
    static void Quiet(int, const char*) {}
    EngineCore::Kernel* pKernel;
};

}  // namespace Bench
}  // namespace Velmora
