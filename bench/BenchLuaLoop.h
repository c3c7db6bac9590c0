// The loop the script binding benchmarks time: a chunk of 10^6 calls compiled once in a Lua state
// the caller has set up, run once per iteration; the state is closed at the end. The compilation
// alone serves loops of other lengths.
#pragma once

#include <benchmark/benchmark.h>

#include <lua.hpp>

namespace Velmora {
namespace Bench {

// The loop compiled and kept in the registry: its reference, or LUA_NOREF (the benchmark skipped
// and the state closed) when it does not compile.
inline int LoadLoop(benchmark::State& bench, lua_State* state, const char* loop) {
    if (luaL_loadstring(state, loop) != 0) {
        bench.SkipWithError("the loop does not compile");
        lua_close(state);
        return LUA_NOREF;
    }
    return luaL_ref(state, LUA_REGISTRYINDEX);
}

inline void RunMillionCallLoop(benchmark::State& bench, lua_State* state, const char* loop) {
    const int chunk = LoadLoop(bench, state, loop);
    if (chunk == LUA_NOREF) return;
    for (auto _ : bench) {
        lua_rawgeti(state, LUA_REGISTRYINDEX, chunk);
        if (lua_pcall(state, 0, 0, 0) != 0) bench.SkipWithError("the loop failed");
    }
    bench.SetItemsProcessed(bench.iterations() * 1000000);
    lua_close(state);
}

}  // namespace Bench
}  // namespace Velmora
