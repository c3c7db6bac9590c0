// The two hidden string rows whose Lua 5.0 results differ from those of Lua 5.1's library: byte,
// which gives one byte, and gsub, whose replacement rules are 5.0's. gsub finds its matches with
// the library's find (from the end of the previous match, as 5.0's own scan goes), so patterns
// mean exactly what they mean to find.
#include <cctype>
#include <cstddef>

#include "EngineCore/HighLevel/AI/API/String/AIScriptAPIStringLibrary.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Lua 5.0's reading of a string position: negative ones count from the end, and one before the
// start gives 0.
lua_Integer RelativePosition(lua_Integer position, size_t length) {
    if (position >= 0) return position;
    if (static_cast<size_t>(-position) > length) return 0;
    return static_cast<lua_Integer>(length) + position + 1;
}

// One match of gsub: its 0-based start and end (past its last byte) and its capture count; the
// captures are at 3 onwards in the table at the stack index kept by the caller.
struct Match {
    size_t iStart;
    size_t iEnd;
    int iCaptureCount;
};

// Adds the replacement of the match to the buffer: argument 3 of the call is the replacement.
void AddReplacement(lua_State* state, luaL_Buffer* buffer, const char* subject, const Match& match, int captures) {
    if (lua_isstring(state, 3)) {
        size_t length = 0;
        const char* replacement = lua_tolstring(state, 3, &length);
        for (size_t i = 0; i < length; ++i) {
            if (replacement[i] != '%') {
                luaL_addchar(buffer, replacement[i]);
                continue;
            }
            // A percent sign at the end takes the string's terminating zero, as 5.0 does.
            ++i;
            if (!std::isdigit(static_cast<unsigned char>(replacement[i]))) {
                luaL_addchar(buffer, replacement[i]);
                continue;
            }
            const int level = replacement[i] - '1';
            if (level < 0 || level >= match.iCaptureCount) luaL_error(state, "invalid capture index");
            lua_rawgeti(state, captures, 3 + level);
            luaL_addvalue(buffer);
        }
        return;
    }
    luaL_checkstack(state, match.iCaptureCount + 2, "too many captures");
    lua_pushvalue(state, 3);
    if (match.iCaptureCount == 0) {
        lua_pushlstring(state, subject + match.iStart, match.iEnd - match.iStart);
    } else {
        for (int i = 0; i < match.iCaptureCount; ++i) lua_rawgeti(state, captures, 3 + i);
    }
    lua_call(state, match.iCaptureCount == 0 ? 1 : match.iCaptureCount, 1);
    // A result that is no string (or number) drops the match.
    if (lua_isstring(state, -1))
        luaL_addvalue(buffer);
    else
        lua_pop(state, 1);
}

// Calls find (at stack index function) for the pattern from the 0-based position from; false when
// there is no match. Its results are moved into the table at captures (start, end, captures from
// 3), leaving the stack as it was. An error of find (a malformed pattern) is raised again from
// here, placed at the script's line as the library's own message would be.
bool FindNext(lua_State* state, int function, int captures, const char* pattern, size_t from, Match& match) {
    luaL_checkstack(state, 4, "string too complex");
    const int top = lua_gettop(state);
    lua_pushvalue(state, function);
    lua_pushvalue(state, 1);
    lua_pushstring(state, pattern);
    lua_pushinteger(state, static_cast<lua_Integer>(from) + 1);
    const int status = lua_pcall(state, 3, LUA_MULTRET, 0);
    if (status != 0) {
        if (status == LUA_ERRRUN && lua_isstring(state, -1)) {
            luaL_where(state, 1);
            lua_insert(state, -2);
            lua_concat(state, 2);
        }
        lua_error(state);
    }
    const int results = lua_gettop(state) - top;
    if (results < 2 || lua_isnil(state, top + 1)) {
        lua_settop(state, top);
        return false;
    }
    match.iStart = static_cast<size_t>(lua_tointeger(state, top + 1) - 1);
    match.iEnd = static_cast<size_t>(lua_tointeger(state, top + 2));
    match.iCaptureCount = results - 2;
    for (int i = results; i >= 1; --i) lua_rawseti(state, captures, i);
    return true;
}
}  // namespace

int AIScriptAPIStringLibrary::Byte(lua_State* state) {
    size_t length = 0;
    const char* text = luaL_checklstring(state, 1, &length);
    const lua_Integer position = RelativePosition(luaL_optinteger(state, 2, 1), length);
    if (position <= 0 || static_cast<size_t>(position) > length) return 0;
    lua_pushinteger(state, static_cast<unsigned char>(text[position - 1]));
    return 1;
}

int AIScriptAPIStringLibrary::GSub(lua_State* state, lua_CFunction find) {
    size_t length = 0;
    const char* subject = luaL_checklstring(state, 1, &length);
    const char* pattern = luaL_checkstring(state, 2);
    const int limit = luaL_optint(state, 4, static_cast<int>(length) + 1);
    luaL_argcheck(state, lua_gettop(state) >= 3 && (lua_isstring(state, 3) || lua_isfunction(state, 3)), 3,
                  "string or function expected");
    const bool anchored = pattern[0] == '^';
    lua_settop(state, 4);
    lua_pushcfunction(state, find);
    const int function = lua_gettop(state);
    lua_newtable(state);
    const int captures = lua_gettop(state);

    luaL_Buffer buffer;
    luaL_buffinit(state, &buffer);
    size_t at = 0;
    int count = 0;
    Match match;
    while (count < limit && FindNext(state, function, captures, pattern, at, match)) {
        luaL_addlstring(&buffer, subject + at, match.iStart - at);
        ++count;
        AddReplacement(state, &buffer, subject, match, captures);
        if (match.iEnd > match.iStart) {
            at = match.iEnd;
        } else if (match.iStart < length) {
            // An empty match lets the byte after it through and moves on.
            luaL_addchar(&buffer, subject[match.iStart]);
            at = match.iStart + 1;
        } else {
            at = length;
            break;
        }
        if (anchored) break;
    }
    luaL_addlstring(&buffer, subject + at, length - at);
    luaL_pushresult(&buffer);
    lua_pushinteger(state, count);
    return 2;
}

}  // namespace EngineCore
}  // namespace Velmora
