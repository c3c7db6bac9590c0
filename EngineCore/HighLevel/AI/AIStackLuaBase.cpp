// AIStack, Lua side: the Lua 5.0 base library as scripts know it, laid over 5.1's. The version
// reads "Lua 5.0"; unpack honours a numeric n field; collectgarbage and gcinfo work with a
// threshold in kilobytes; files cannot be loaded, and loadstring and load refuse compiled chunks.
#include <climits>
#include <initializer_list>
#include <lua.hpp>

#include "EngineCore/HighLevel/AI/AIStack.h"

namespace Velmora {
namespace EngineCore {

namespace {
const char* const kBinaryChunkRefused = "compiled chunks cannot be loaded";

bool IsCompiledChunk(const char* bytes, size_t size) { return size > 0 && bytes[0] == LUA_SIGNATURE[0]; }
}  // namespace

void AIStack::OpenBaseLibrary50(lua_State* state) {
    lua_pushliteral(state, "Lua 5.0");
    lua_setfield(state, LUA_GLOBALSINDEX, "_VERSION");
    for (const char* removed : {"dofile", "loadfile"}) {
        lua_pushnil(state);
        lua_setfield(state, LUA_GLOBALSINDEX, removed);
    }
    const luaL_Reg functions[] = {{"unpack", Unpack50},
                                  {"collectgarbage", CollectGarbage50},
                                  {"gcinfo", GCInfo50},
                                  {"loadstring", LoadString50},
                                  {"load", Load50}};
    for (const luaL_Reg& function : functions) {
        lua_pushcfunction(state, function.func);
        lua_setfield(state, LUA_GLOBALSINDEX, function.name);
    }
}

int AIStack::Unpack50(lua_State* state) {
    luaL_checktype(state, 1, LUA_TTABLE);
    // The count: a numeric field n when it is not negative, else the elements before the first nil.
    int count = -1;
    lua_pushliteral(state, "n");
    lua_rawget(state, 1);
    if (lua_isnumber(state, -1)) {
        const lua_Number n = lua_tonumber(state, -1);
        if (n >= INT_MAX)
            count = INT_MAX;
        else if (n >= 0)
            count = static_cast<int>(n);
    }
    lua_pop(state, 1);
    if (count < 0) {
        count = 0;
        for (;;) {
            lua_rawgeti(state, 1, count + 1);
            const bool end = lua_isnil(state, -1);
            lua_pop(state, 1);
            if (end) break;
            ++count;
        }
    }
    luaL_checkstack(state, count, "table too big to unpack");
    for (int i = 1; i <= count; ++i) lua_rawgeti(state, 1, i);
    return count;
}

int AIStack::CollectGarbage50(lua_State* state) {
    const lua_Number limit = lua_isnoneornil(state, 1) ? 0 : luaL_checknumber(state, 1);
    // 0 (after truncation) collects; another number only sets the threshold.
    if (limit > -1 && limit < 1) {
        CollectAll(state);
    } else {
        u32 threshold = 0;
        if (limit >= INT_MAX)
            threshold = INT_MAX;
        else if (limit >= 1)
            threshold = static_cast<u32>(limit);
        GetOwner(state)->iGCThreshold = threshold;
    }
    return 0;
}

int AIStack::GCInfo50(lua_State* state) {
    lua_pushnumber(state, lua_gc(state, LUA_GCCOUNT, 0));
    lua_pushnumber(state, GetOwner(state)->iGCThreshold);
    return 2;
}

int AIStack::LoadString50(lua_State* state) {
    size_t size = 0;
    const char* text = luaL_checklstring(state, 1, &size);
    const char* name = luaL_optstring(state, 2, text);
    if (IsCompiledChunk(text, size)) {
        lua_pushnil(state);
        lua_pushstring(state, kBinaryChunkRefused);
        return 2;
    }
    if (luaL_loadbuffer(state, text, size, name) == 0) return 1;
    lua_pushnil(state);
    lua_insert(state, -2);
    return 2;
}

int AIStack::Load50(lua_State* state) {
    const char* name = luaL_optstring(state, 2, "=(load)");
    luaL_checktype(state, 1, LUA_TFUNCTION);
    // The reader function, the chunk name, and a slot that keeps the piece being read alive.
    lua_settop(state, 3);
    bool firstPiece = true;
    if (lua_load(state, ReadLoadPiece, &firstPiece, name) == 0) return 1;
    lua_pushnil(state);
    lua_insert(state, -2);
    return 2;
}

const char* AIStack::ReadLoadPiece(lua_State* state, void* data, size_t* size) {
    luaL_checkstack(state, 2, "too many nested functions");
    lua_pushvalue(state, 1);
    lua_call(state, 0, 1);
    if (lua_isnil(state, -1)) {
        lua_pop(state, 1);
        *size = 0;
        return nullptr;
    }
    if (!lua_isstring(state, -1)) luaL_error(state, "reader function must return a string");
    lua_replace(state, 3);
    const char* piece = lua_tolstring(state, 3, size);
    bool& firstPiece = *static_cast<bool*>(data);
    // Lua tells text from a compiled chunk by the first byte of the first piece that is not empty.
    if (firstPiece && *size > 0) {
        firstPiece = false;
        if (IsCompiledChunk(piece, *size)) luaL_error(state, "%s", kBinaryChunkRefused);
    }
    return piece;
}

}  // namespace EngineCore
}  // namespace Velmora
