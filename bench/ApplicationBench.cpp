// The cost of reading a variable of another model of the current user: 10^5 reads of Hero's
// "nLife" in the running demo game through application.getCurrentUserAIVariable from a Lua loop,
// through its native twin's slot from a C++ loop, and through Hero's own generated accessor
// (Hero.nLife ( )) from a Lua loop while Hero's instance runs. Items are reads.
#include <benchmark/benchmark.h>

#include <lua.hpp>
#include <string>

#include "EngineCore/HighLevel/AI/API/AINativeAPI.h"
#include "EngineCore/HighLevel/AI/API/Application/AIScriptAPI_Application.h"
#include "EngineCore/Kernel/Kernel.h"
#include "bench/BenchRunningDemo.h"

using namespace Velmora::EngineCore;
using Velmora::Bench::RunningDemo;

namespace {

constexpr int kReads = 100000;
// What Hero's "nLife" holds once the first frame ran: the demo's Director writes it.
constexpr double kLife = 80.0;

void RunLuaLoop(benchmark::State& bench, const char* body) {
    RunningDemo demo;
    if (!demo.pHero) {
        bench.SkipWithError("the demo game does not run");
        return;
    }
    const std::string function = "function benchReads ( ) local v for i = 1, " + std::to_string(kReads) +
                                 " do v = " + body + " end return v end";
    if (!demo.pGame->GetAIStack()->RunCommand(function.c_str()) || demo.CallAsHero("benchReads") != kLife) {
        bench.SkipWithError("the loop does not read Hero's life");
        return;
    }
    for (auto _ : bench) benchmark::DoNotOptimize(demo.CallAsHero("benchReads"));
    bench.SetItemsProcessed(bench.iterations() * kReads);
}

void BM_CurrentUserAIVariableScript(benchmark::State& bench) {
    RunLuaLoop(bench, "application.getCurrentUserAIVariable ( 'Hero', 'nLife' )");
}
BENCHMARK(BM_CurrentUserAIVariableScript)->Unit(benchmark::kMillisecond);

void BM_CurrentUserAIVariableGeneratedAccessor(benchmark::State& bench) { RunLuaLoop(bench, "Hero.nLife ( )"); }
BENCHMARK(BM_CurrentUserAIVariableGeneratedAccessor)->Unit(benchmark::kMillisecond);

void BM_CurrentUserAIVariableNative(benchmark::State& bench) {
    RunningDemo demo;
    const KVEX::AINativeFunction read =
        demo.pHero ? static_cast<const AINativeAPI*>(Kernel::GetInstance()->GetNativeAPI())
                         ->GetSlot(FindAINativeAPISlot(AINativeAPIHash("application.getCurrentUserAIVariable")))
                   : nullptr;
    KVEX::AIVariable args[2] = {};
    args[0].iTag = args[1].iTag = KVEX::AIVariable::kTagString;
    args[0].szString = "Hero";
    args[1].szString = "nLife";
    KVEX::AIVariable result = {};
    if (!read || read(2, args, &result) != 1 || result.fNumber != kLife) {
        bench.SkipWithError("the native twin does not read Hero's life");
        return;
    }
    for (auto _ : bench) {
        for (int i = 0; i < kReads; ++i) {
            read(2, args, &result);
            benchmark::DoNotOptimize(result.fNumber);
        }
    }
    bench.SetItemsProcessed(bench.iterations() * kReads);
}
BENCHMARK(BM_CurrentUserAIVariableNative)->Unit(benchmark::kMillisecond);

}  // namespace
