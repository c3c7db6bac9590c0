// The loop the script binding benchmarks time: a chunk of 10^6 calls compiled once in a Lua state
// the caller has set up, run once per iteration; the state is closed at the end. And the usual
// state for it: the function under test and the handle it is called with as globals, and the
// handle lookup of the bare functions they are compared with.
#pragma once

#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <cstdint>

#include "EngineCore/HighLevel/AI/AIStack.h"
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

// What a bare Lua C function finds behind the object handle at index, by the bindings' own path:
// the current game's temporary table, an entry of the object kind; null otherwise.
inline EngineCore::Object* BareObjectArgument(lua_State* state, int index) {
    const EngineCore::AIStack* stack = EngineCore::Kernel::GetInstance()->GetCurrentAIStack();
    const EngineCore::Handle* entry = stack ? stack->GetTemporaryHandle(static_cast<EngineCore::u32>(
                                                  reinterpret_cast<uintptr_t>(lua_touserdata(state, index))))
                                            : nullptr;
    return entry && (entry->iKind & EngineCore::AIStack::kHandleKindMask) == EngineCore::AIStack::kHandleObject
               ? static_cast<EngineCore::Object*>(entry->pObject)
               : nullptr;
}

inline void RunMillionCallLoop(benchmark::State& bench, lua_State* state, const char* loop) {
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
    bench.SetItemsProcessed(bench.iterations() * 1000000);
    lua_close(state);
}

}  // namespace Bench
}  // namespace Velmora
