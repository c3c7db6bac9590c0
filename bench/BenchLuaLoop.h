// The loop the script binding benchmarks time: a chunk of calls (10^6 unless given) compiled once
// in a Lua state the caller has set up, run once per iteration; the state is closed at the end.
#pragma once

#include <benchmark/benchmark.h>

#include <lua.hpp>

namespace Velmora {
namespace Bench {

inline void RunCallLoop(benchmark::State& bench, lua_State* state, const char* loop, int calls) {
    if (luaL_loadstring(state, loop) != 0) {
        bench.SkipWithError("the loop does not compile");
        lua_close(state);
        return;
    }
    const int chunk = luaL_ref(state, LUA_REGISTRYINDEX);
    for (auto _ : bench) {
        lua_rawgeti(state, LUA_REGISTRYINDEX, chunk);
        if (lua_pcall(state, 0, 0, 0) != 0) bench.SkipWithError("the loop failed");
    }
    bench.SetItemsProcessed(bench.iterations() * calls);
    lua_close(state);
}

inline void RunMillionCallLoop(benchmark::State& bench, lua_State* state, const char* loop) {
    RunCallLoop(bench, state, loop, 1000000);
}

}  // namespace Bench
}  // namespace Velmora
