// The loop the script binding benchmarks time: a chunk of 10^6 calls compiled once in a Lua state
// the caller has set up, run once per iteration; the state is closed at the end. The compilation
// alone serves loops of other lengths. And the usual state for it: the function under test and the
// handle it is called with as globals, and the shortest path from a handle argument to its object
// for the bare functions the bindings are measured against.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <lua.hpp>

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/Kernel/Kernel.h"

namespace Velmora {
namespace Bench {

// A new Lua state whose global f is the function and h the temporary handle the loop passes it.
inline lua_State* NewHandleCallState(lua_CFunction function, EngineCore::u32 handle) {
    lua_State* state = luaL_newstate();
    lua_pushcfunction(state, function);
    lua_setglobal(state, "f");
    EngineCore::AIStack::PushTemporaryHandle(state, handle);
    lua_setglobal(state, "h");
    return state;
}

// The object of the object handle at index in the current game's table; null for anything else.
inline EngineCore::Object* BareObjectArgument(lua_State* state, int index) {
    using namespace EngineCore;
    const AIStack* stack = Kernel::GetInstance()->GetCurrentAIStack();
    const Handle* entry =
        stack ? stack->GetTemporaryHandle(static_cast<u32>(reinterpret_cast<uintptr_t>(lua_touserdata(state, index))))
              : nullptr;
    if (!entry || (entry->iKind & AIStack::kHandleKindMask) != AIStack::kHandleObject) return nullptr;
    return static_cast<Object*>(entry->pObject);
}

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
