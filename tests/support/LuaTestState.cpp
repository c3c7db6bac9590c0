/*
 * Runs Lua scripts in a state whose memory, instruction count and printed text the owning object
 * controls. The allocator gets that object as its user argument, while print finds it through a
 * light user data in the registry. Printed text and the messages of failed calls gather in one
 * string. Both limits surface as Lua errors, which CallTop catches and reports as false.
 */
#include "tests/support/LuaTestState.h"

#include <cstdlib>
#include <lua.hpp>

namespace Velmora {
namespace Test {

namespace {
const char* const kOwnerKey = "velmora.test.state";

void StopOnCount(lua_State* state, lua_Debug*) { luaL_error(state, "instruction limit reached"); }
}  // namespace

void* LuaTestState::Allocate(void* owner, void* block, size_t oldSize, size_t newSize) {
    LuaTestState* self = static_cast<LuaTestState*>(owner);
    if (newSize == 0) {
        std::free(block);
        self->iMemoryUsed -= oldSize;
        return nullptr;
    }
    // Only growth is checked, since Lua relies on shrinking to succeed. With a limit of 1000 and
    // 900 in use, growing a block from 100 to 250 would reach 1050 and is refused.
    if (self->iMemoryLimit != 0 && newSize > oldSize && self->iMemoryUsed + (newSize - oldSize) > self->iMemoryLimit) {
        return nullptr;
    }
    void* grown = std::realloc(block, newSize);
    // A failed realloc keeps the old block, so the count stays as it was.
    if (grown) self->iMemoryUsed = self->iMemoryUsed - oldSize + newSize;
    return grown;
}

// lua_newstate already allocates through this object, so both memory counters must be declared
// before pState to be initialized by then.
LuaTestState::LuaTestState() : pState(lua_newstate(Allocate, this)) {
    const lua_CFunction openers[] = {luaopen_base, luaopen_table, luaopen_string, luaopen_math};
    for (const lua_CFunction open : openers) {
        lua_pushcfunction(pState, open);
        lua_call(pState, 0, 0);
    }
    lua_getglobal(pState, "string");
    lua_getfield(pState, -1, "gmatch");
    lua_setfield(pState, -2, "gfind");
    lua_pop(pState, 1);
    lua_pushlightuserdata(pState, this);
    lua_setfield(pState, LUA_REGISTRYINDEX, kOwnerKey);
    lua_register(pState, "print", Print);
}

LuaTestState::~LuaTestState() { lua_close(pState); }

int LuaTestState::Print(lua_State* state) {
    lua_getfield(state, LUA_REGISTRYINDEX, kOwnerKey);
    LuaTestState* self = static_cast<LuaTestState*>(lua_touserdata(state, -1));
    lua_pop(state, 1);
    const int count = lua_gettop(state);
    lua_getglobal(state, "tostring");
    for (int i = 1; i <= count; ++i) {
        // The call consumes this copy, and tostring itself stays on top for the next value.
        lua_pushvalue(state, -1);
        lua_pushvalue(state, i);
        lua_call(state, 1, 1);
        const char* text = lua_tostring(state, -1);
        if (!text) return luaL_error(state, "'tostring' must return a string to 'print'");
        if (i > 1) self->sOutput += '\t';
        self->sOutput += text;
        lua_pop(state, 1);
    }
    self->sOutput += '\n';
    return 0;
}

bool LuaTestState::CallTop() {
    if (lua_pcall(pState, 0, 0, 0) == 0) return true;
    const char* message = lua_tostring(pState, -1);
    sOutput += std::string("error: ") + (message ? message : "(not a string)") + "\n";
    lua_pop(pState, 1);
    return false;
}

void LuaTestState::SetInstructionLimit(int count) {
    lua_sethook(pState, count > 0 ? StopOnCount : nullptr, count > 0 ? LUA_MASKCOUNT : 0, count);
}

}  // namespace Test
}  // namespace Velmora
