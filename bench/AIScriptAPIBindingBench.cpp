// A binding made from the frame's template against a bare Lua C function doing the same work: a
// Lua loop of 10^6 calls of each, reading one number and returning one. The template should cost
// at most twice the bare function.
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include "EngineCore/HighLevel/AI/API/AIScriptAPIBinding.h"
#include "bench/BenchLuaLoop.h"

using namespace Velmora::EngineCore;

namespace {

float Twice(float value) { return value * 2.0f; }

int BareTwice(lua_State* state) {
    lua_pushnumber(state, static_cast<float>(lua_tonumber(state, 1)) * 2.0f);
    return 1;
}

void RunLoop(benchmark::State& bench, lua_CFunction function) {
    lua_State* state = luaL_newstate();
    lua_pushcfunction(state, function);
    lua_setglobal(state, "f");
    Velmora::Bench::RunMillionCallLoop(bench, state, "local f = f for i = 1, 1000000 do f ( i ) end");
}

void BM_ScriptBindingTemplate(benchmark::State& bench) { RunLoop(bench, AIScriptAPIBinding<&Twice>); }
void BM_ScriptBindingBare(benchmark::State& bench) { RunLoop(bench, BareTwice); }

}  // namespace

BENCHMARK(BM_ScriptBindingTemplate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScriptBindingBare)->Unit(benchmark::kMillisecond);
