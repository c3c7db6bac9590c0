// AIStack::CallHandler and ResetAfterCall, inline in the call bracket: a frame's call of a handler
// of an interned model is a few raw reads and one protected call from the bracket.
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
    if (!state || !link || !name || argumentCount != 0 || handlerIndex >= link->iHandlerCount)
        return CallHandlerResolving(instance, model, handlerIndex, name, argumentCount, arguments);
    // No argument from here on: the ways below are given none.
    const int top = lua_gettop(state);
    if (top + kDirectCallSlots > LUA_MINSTACK) return CallHandlerResolving(instance, model, handlerIndex, name, 0, nullptr);
    switch (PushInternedHandler(*link, handlerIndex, top)) {
        case kHandlerPushed:
            return CallPushedHandler(model, name, 0, nullptr, top);
        case kHandlerMissing:
            return false;
        default:
            return CallHandlerByName(instance, model, name, 0, nullptr);
    }
}

inline void AIStack::ResetAfterCall() {
    if (pLuaState) lua_settop(pLuaState, 0);
    ForgetRunningCall();
}

}  // namespace EngineCore
}  // namespace Velmora
