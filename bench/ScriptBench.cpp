// Calling script functions: 1,000 empty functions of a model's table called through
// AIStack::CallFunction, against a bare lua_pcall loop over the same functions.
#include <benchmark/benchmark.h>

#include <lua.hpp>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/AIVariable.h"
#include "EngineCore/LowLevel/Core/Memory/Memory.h"

using namespace Velmora::EngineCore;

namespace {

// Measures what a script call costs through the engine's stack wrapper, with and without
// arguments, next to the same calls made on the raw Lua state. Each benchmark builds its own
// ScriptSetup, notes the allocation counter once that is done, then calls all 1,000 functions in
// order per iteration. ReportAllocations works from the final iteration count, so it has to run
// after the timed loop.
constexpr int kFunctionCount = 1000;

// The stack with a model table Hero holding f0 ... f999, and their names.
struct ScriptSetup {
    ScriptSetup() {
        stack.Reinit_Lua();
        std::string source = "Hero = {}\n";
        for (int i = 0; i < kFunctionCount; ++i) {
            // The name is stored first and read back for the source, so definitions and later
            // lookups share the same strings: i = 0 adds "function Hero.f0() end".
            names.push_back("f" + std::to_string(i));
            source += "function Hero." + names.back() + "() end\n";
        }
        stack.RunCommand(source.c_str());
        stack.CallGC(true);
    }
    AIStack stack;
    std::vector<std::string> names;
};

// Allocations per call, reported beside the time.
void ReportAllocations(benchmark::State& state, u32 before) {
    state.SetItemsProcessed(state.iterations() * kFunctionCount);
    // One iteration is 1,000 calls, so 20 iterations that allocate 40,000 times report 2 per call.
    state.counters["allocations/call"] = benchmark::Counter(static_cast<double>(Memory::GetAllocCount() - before) /
                                                            (static_cast<double>(state.iterations()) * kFunctionCount));
}

void BM_CallFunction(benchmark::State& state) {
    ScriptSetup setup;
    const Array<String> noNamespace;
    const u32 before = Memory::GetAllocCount();
    for (auto _ : state) {
        for (const std::string& name : setup.names)
            benchmark::DoNotOptimize(setup.stack.CallFunction(noNamespace, "Hero", name.c_str(), 0, nullptr));
    }
    ReportAllocations(state, before);
}
BENCHMARK(BM_CallFunction);

void BM_CallFunctionWithArguments(benchmark::State& state) {
    ScriptSetup setup;
    const Array<String> noNamespace;
    // The third argument keeps its default-constructed value. The script functions declare no
    // parameters, so Lua drops the values on entry.
    AIVariable arguments[3];
    arguments[0].SetNumberValue(1.5f);
    arguments[1].SetBooleanValue(true);
    const u32 before = Memory::GetAllocCount();
    for (auto _ : state) {
        for (const std::string& name : setup.names)
            benchmark::DoNotOptimize(setup.stack.CallFunction(noNamespace, "Hero", name.c_str(), 3, arguments));
    }
    ReportAllocations(state, before);
}
BENCHMARK(BM_CallFunctionWithArguments);

// The same lookups and calls made directly on the state.
void BM_BarePcall(benchmark::State& state) {
    ScriptSetup setup;
    lua_State* lua = setup.stack.GetLuaState();
    const u32 before = Memory::GetAllocCount();
    for (auto _ : state) {
        for (const std::string& name : setup.names) {
            lua_getfield(lua, LUA_GLOBALSINDEX, "Hero");
            lua_pushstring(lua, name.c_str());
            lua_rawget(lua, -2);
            benchmark::DoNotOptimize(lua_pcall(lua, 0, 0, 0));
            // lua_rawget replaced the name with the function and lua_pcall popped that, so Hero is
            // still on the stack, with a message above it if the call failed. Without this reset
            // the stack would grow with each call.
            lua_settop(lua, 0);
        }
    }
    ReportAllocations(state, before);
}
BENCHMARK(BM_BarePcall);

}  // namespace
