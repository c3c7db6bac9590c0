// Turns a validated Lua 5.0 function tree into the equivalent Lua 5.1 one: renumbers opcodes and RK
// operands (loading constants 256 and above into a free register), relocates jumps around the
// instructions that grow, and rewrites the 5.0 constructs 5.1 lacks: numeric loops whose body
// variable is the control variable, generic loops over a table, 32-item list flushes, `arg` varargs.
//
// Two helpers keep 5.0's meaning where 5.1 has no instruction for it, both out of the scripts' reach:
// - a generic `for` whose generator is a table iterates it with the `next` of the thread's global
//   table: a C function (LuaChunk::Load installs it) that every function of such a chunk receives as
//   its last upvalue, the main function's first; upvalues are only reachable through a debug library;
// - an open list flush at a base 5.1 cannot address calls a small generated Lua function, created
//   for that constructor over the table under construction, which stores the values at their keys.
#pragma once

#include <string>

#include "EngineCore/HighLevel/Scripting/LuaChunkFunction.h"

namespace Velmora {
namespace EngineCore {

class LuaChunkTranslator {
public:
    // False with GetError() set when a function would need more registers, constants, jump
    // distance or nesting than Lua 5.1 allows.
    bool Translate(const LuaChunkFunction& main50, LuaChunkFunction& main51);
    const std::string& GetError() const { return sError; }
    // Whether the translated main function expects the generic-for helper as its first upvalue.
    bool NeedsGenericForHelper() const { return bGenericForHelper; }

private:
    // depth: the function's nesting level, the main function's being 0.
    bool TranslateFunction(const LuaChunkFunction& in, LuaChunkFunction& out, u32 depth);
    bool Fail(const char* reason);

    std::string sError;
    bool bGenericForHelper = false;
};

}  // namespace EngineCore
}  // namespace Velmora
