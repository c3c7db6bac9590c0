// Nine functions of Lua's own string library that the "string" package lists as hidden rows
// (len, sub, char, rep, byte, dump, find, gfind, gsub): the engine's state opens no string library,
// so they are taken once, with lua_tocfunction, from a throwaway state that opens it (Lua 5.1's
// gmatch standing for 5.0's gfind).
#pragma once

struct lua_State;

namespace Velmora {
namespace EngineCore {

class AIScriptAPIStringLibrary {
public:
    enum Function { kLen, kSub, kChar, kRep, kByte, kDump, kFind, kGFind, kGSub, kFunctionCount };

    // Calls the library function with the state's arguments and returns its results; raises a
    // Lua error when the library could not be had.
    static int Call(Function function, lua_State* state);
};

}  // namespace EngineCore
}  // namespace Velmora
