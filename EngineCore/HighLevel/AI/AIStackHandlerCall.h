// AIStack::CallHandler and ResetAfterCall, inline in the call bracket: a frame's call of a handler
// resolved before, with `this` bound, is a few raw reads and one protected call from the bracket.
#pragma once

#include <lua.hpp>

#include "EngineCore/HighLevel/AI/AIStack.h"

namespace Velmora {
namespace EngineCore {

inline bool AIStack::CallHandler(AIInstance* instance, const AIModel& model, u32 handlerIndex, const char* name,
                                 u8 argumentCount, const AIVariable* arguments) {
    pRunningInstance = instance;
    lua_State* const state = pLuaState;
    const AIModel::RuntimeLink* link = GetCurrentLink(model);
    if (!state || !link || !name || argumentCount != 0 || handlerIndex >= link->iHandlerCount || !link->pModelTable)
        return CallHandlerResolving(instance, model, handlerIndex, name, argumentCount, arguments);
    // No argument from here on: the ways below are given none.
    const int handlerRef = link->pHandlerRefs[handlerIndex];
    const int top = lua_gettop(state);
    if (handlerRef < 0 || top + kDirectCallSlots > LUA_MINSTACK)
        return CallHandlerResolving(instance, model, handlerIndex, name, 0, nullptr);
    // `this` still bound to the kept table: compared by address, and left below the handler.
    lua_rawgeti(state, LUA_REGISTRYINDEX, iThisKeyRef);
    lua_rawget(state, LUA_GLOBALSINDEX);
    if (lua_topointer(state, top + 1) != link->pModelTable) {
        lua_settop(state, top);
        return CallHandlerResolving(instance, model, handlerIndex, name, 0, nullptr);
    }
    lua_rawgeti(state, LUA_REGISTRYINDEX, handlerRef);
    ++iCallCount;
    ++iCallDepth;
    const int status = lua_pcall(state, 0, 0, 0);
    --iCallDepth;
    lua_settop(state, top);
    if (status == 0) return true;
    ++iErrorCount;
    return false;
}

inline void AIStack::ResetAfterCall() {
    if (pLuaState) lua_settop(pLuaState, 0);
    ForgetRunningCall();
}

}  // namespace EngineCore
}  // namespace Velmora
