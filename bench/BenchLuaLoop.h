// The loop the script binding benchmarks time: a chunk of calls (10^6 unless given) compiled once
// in a Lua state the caller has set up, run once per iteration; the state is closed at the end.
// The compilation alone serves loops of other shapes. With the state holding the function timed
// and a handle, and the shortest path from a handle argument to its object, which the bare
// functions the bindings are timed against take.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <lua.hpp>

#include <cstdint>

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

// What a bare Lua C function finds behind the object handle at argument 1, by the bindings' own
// path: the current game's temporary table, an entry of the object kind; null otherwise.
inline EngineCore::Object* BareObjectArgument(lua_State* state) {
    using namespace EngineCore;
    const AIStack* stack = Kernel::GetInstance()->GetCurrentAIStack();
    const Handle* entry =
        stack ? stack->GetTemporaryHandle(static_cast<u32>(reinterpret_cast<uintptr_t>(lua_touserdata(state, 1))))
              : nullptr;
    if (!entry || (entry->iKind & AIStack::kHandleKindMask) != AIStack::kHandleObject) return nullptr;
    return static_cast<Object*>(entry->pObject);
}

// The same object when its type has the bit; null otherwise.
inline EngineCore::Object* BareObjectArgument(lua_State* state, EngineCore::u32 typeBit) {
    EngineCore::Object* object = BareObjectArgument(state);
    return object && (object->GetType() & typeBit) ? object : nullptr;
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

inline void RunCallLoop(benchmark::State& bench, lua_State* state, const char* loop, int calls) {
    const int chunk = LoadLoop(bench, state, loop);
    if (chunk == LUA_NOREF) return;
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

// 10^6 calls of the function: 10^3 passes over the indices 0 to 999 of the handle nextPass returns,
// nextPass called before the first pass and after each (the benchmark's set-up empties the handle
// table there, as the end of a handler call does), in a new state closed at the end.
inline void RunThousandPassLoop(benchmark::State& bench, lua_CFunction function, lua_CFunction nextPass) {
    lua_State* state = luaL_newstate();
    lua_pushcfunction(state, function);
    lua_setglobal(state, "f");
    lua_pushcfunction(state, nextPass);
    lua_setglobal(state, "nextPass");
    RunMillionCallLoop(bench, state,
                       "local f, h = f, nextPass ( ) for pass = 1, 1000 do "
                       "for i = 0, 999 do f ( h, i ) end h = nextPass ( ) end");
}

}  // namespace Bench
}  // namespace Velmora
