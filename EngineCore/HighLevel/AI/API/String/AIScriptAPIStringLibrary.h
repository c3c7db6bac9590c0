// Nine functions of Lua's own string library that the "string" package lists as hidden rows
// (len, sub, char, rep, byte, dump, find, gfind, gsub), with Lua 5.0's arguments, results and
// errors. The engine's state opens no string library, so they are taken once, with
// lua_tocfunction, from a throwaway state that opens Lua 5.1's (its gmatch standing for 5.0's
// gfind); byte and gsub, whose 5.0 results differ from 5.1's, are 5.0's own here
// (AIScriptAPIStringLibrary_Lua50.cpp).
#pragma once

#include <lua.hpp>

namespace Velmora {
namespace EngineCore {

class AIScriptAPIStringLibrary {
public:
    enum Function { kLen, kSub, kChar, kRep, kByte, kDump, kFind, kGFind, kGSub, kFunctionCount };

    // Calls the library function with the state's arguments and returns its results; raises a
    // Lua error when the library could not be had.
    static int Call(Function function, lua_State* state);

private:
    // byte (s [, i]): the byte at i alone (1-based, negative from the end), nothing outside s.
    static int Byte(lua_State* state);
    // gsub (s, pattern, repl [, n]) as 5.0 has it, its matching done by the library's find: repl
    // is a string (or number) or a function, %1 to %9 name captures that exist (%0 and captures
    // past the last are "invalid capture index"; with no capture %1 is no whole match either), and
    // a function's result that is no string or number removes the match.
    static int GSub(lua_State* state, lua_CFunction find);
};

}  // namespace EngineCore
}  // namespace Velmora
