// Lua's own string functions taken from a throwaway state, and the dispatch to them.
#include "EngineCore/HighLevel/AI/API/String/AIScriptAPIStringLibrary.h"

namespace Velmora {
namespace EngineCore {

namespace {
struct LibraryFunctions {
    lua_CFunction aFunctions[AIScriptAPIStringLibrary::kFunctionCount] = {};

    LibraryFunctions() {
        // byte and gsub are not taken: 5.1's differ from 5.0's.
        static const char* const kNames[AIScriptAPIStringLibrary::kFunctionCount] = {
            "len", "sub", "char", "rep", nullptr, "dump", "find", "gmatch", nullptr};
        lua_State* state = luaL_newstate();
        if (!state) return;
        lua_pushcfunction(state, luaopen_string);
        if (lua_pcall(state, 0, 0, 0) == 0) {
            lua_getglobal(state, LUA_STRLIBNAME);
            for (int i = 0; i < AIScriptAPIStringLibrary::kFunctionCount; ++i) {
                if (!kNames[i]) continue;
                lua_getfield(state, -1, kNames[i]);
                aFunctions[i] = lua_tocfunction(state, -1);
                lua_pop(state, 1);
            }
        }
        // The functions are code of the Lua library, not of the state: they outlive it.
        lua_close(state);
    }
};
}  // namespace

int AIScriptAPIStringLibrary::Call(Function function, lua_State* state) {
    static const LibraryFunctions oLibrary;
    if (function == kByte) return Byte(state);
    const lua_CFunction target =
        function < kFunctionCount ? oLibrary.aFunctions[function == kGSub ? kFind : function] : nullptr;
    if (!target) return luaL_error(state, "string library unavailable");
    return function == kGSub ? GSub(state, target) : target(state);
}

}  // namespace EngineCore
}  // namespace Velmora
