// The input package in the running demo game, for its default user: 10^5 joypad type queries
// (the gate on the user, then the input device's read) from a Lua loop run as the model Hero's
// handler and through the row's native slot from a C++ loop, and 1,000 input events bound to a
// model in the user's HUD from a Lua loop (the bindings dropped after each round). Items are
// calls.
#include <benchmark/benchmark.h>

#include <string>

#include "EngineCore/HighLevel/AI/API/AINativeAPI.h"
#include "EngineCore/HighLevel/AI/API/Input/AIScriptAPI_Input.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/HUD/HUDTree.h"
#include "bench/BenchNativeSetup.h"
#include "bench/BenchRunningDemo.h"

using namespace Velmora::EngineCore;
using Velmora::Bench::RunningDemo;

namespace {

constexpr int kQueries = 100000;
constexpr int kBindings = 1000;

// The running demo with the input package in its Lua state, its default user and the native table.
class InputPackageSetup {
public:
    InputPackageSetup() {
        if (!oDemo.pHero || !oDemo.pGame->GetAIStack()->RegisterScriptAPIPackage(&AIScriptAPI_Input::oInstance)) return;
        pUser = oDemo.pGame->GetPlayer(oDemo.pGame->GetDefaultPlayerID());
        AINativeAPI::RegisterCallbacks(&oTable);
    }
    const RunningDemo& Demo() const { return oDemo; }
    GamePlayer* User() const { return pUser; }
    AIStack* Stack() const { return oDemo.pGame->GetAIStack(); }
    // The script function, defined; false when it does not run.
    bool Define(const std::string& function) const { return Stack()->RunCommand(function.c_str()); }
    KVEX::AINativeFunction Slot(const char* function) const {
        return Velmora::Bench::FindNativeSlot(oTable, "input", function);
    }

private:
    RunningDemo oDemo;
    AINativeAPI oTable;
    GamePlayer* pUser = nullptr;
};

// Counts the queries answered: without a pad every type is 0, so each adds 1.
const std::string kQueryLoop =
    "function benchInputQueries ( ) local h = application.getCurrentUser ( ) local n = 0 "
    "for i = 1, " +
    std::to_string(kQueries) + " do n = n + 1 + input.getJoypadType ( h, 0 ) end return n end";

void BM_InputJoypadTypeScript(benchmark::State& bench) {
    InputPackageSetup setup;
    if (!setup.User() || !setup.Define(kQueryLoop) ||
        setup.Demo().CallAsHero("benchInputQueries") < static_cast<double>(kQueries))
        return bench.SkipWithError("the loop does not run");
    for (auto _ : bench) benchmark::DoNotOptimize(setup.Demo().CallAsHero("benchInputQueries"));
    bench.SetItemsProcessed(bench.iterations() * kQueries);
}

void BM_InputJoypadTypeNative(benchmark::State& bench) {
    InputPackageSetup setup;
    const KVEX::AINativeFunction query = setup.User() ? setup.Slot("getJoypadType") : nullptr;
    if (!query) return bench.SkipWithError("input.getJoypadType has no slot");
    AIStack* stack = setup.Stack();
    for (auto _ : bench) {
        KVEX::AIVariable args[2] = {};
        args[0].SetHandleValue(stack->CreateTemporaryHandle(AIStack::kHandleUser, setup.User(), false));
        args[1].SetNumberValue(0.0f);
        KVEX::AIVariable type = {};
        for (int i = 0; i < kQueries; ++i) {
            query(2, args, &type);
            benchmark::DoNotOptimize(type);
        }
        stack->ClearTemporaryHandles();
    }
    bench.SetItemsProcessed(bench.iterations() * kQueries);
}

const std::string kBindLoop = "function benchInputBind ( ) for i = 1, " + std::to_string(kBindings) +
                              " do input.bindEvent ( nil, 4, i % 256, 255, 'Hero' ) end return " +
                              std::to_string(kBindings) + " end";

void BM_InputBindEventScript(benchmark::State& bench) {
    InputPackageSetup setup;
    HUDTree* hud = setup.User() ? setup.User()->GetHUDTree() : nullptr;
    if (!hud || !setup.Define(kBindLoop)) return bench.SkipWithError("the default user has no HUD");
    setup.Demo().CallAsHero("benchInputBind");
    if (hud->GetInputEventMappings().GetCount() != static_cast<unsigned>(kBindings))
        return bench.SkipWithError("the bindings do not reach the HUD");
    for (auto _ : bench) {
        hud->Reset();
        benchmark::DoNotOptimize(setup.Demo().CallAsHero("benchInputBind"));
    }
    hud->Reset();
    bench.SetItemsProcessed(bench.iterations() * kBindings);
}

}  // namespace

BENCHMARK(BM_InputJoypadTypeScript)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InputJoypadTypeNative)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InputBindEventScript)->Unit(benchmark::kMillisecond);
