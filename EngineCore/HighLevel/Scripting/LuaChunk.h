// Loading of the Lua 5.0 precompiled chunks that game scripts are shipped as, on the Lua 5.1 library
// the runtime is built on: the chunk is read, validated completely and translated into an equivalent
// Lua 5.1 chunk; a chunk that fails any check is refused and never reaches Lua.
#pragma once

#include "EngineCore/LowLevel/Core/Memory/Buffer.h"

struct lua_State;

namespace Velmora {
namespace EngineCore {

class LuaChunk {
public:
    // Replaces out's content by the Lua 5.1 chunk equivalent to the Lua 5.0 chunk in data. On
    // refusal logs a Scripting warning with the reason and returns false. needsHelper (optional)
    // tells whether the chunk's main function expects the generic-for helper as its first upvalue,
    // which Load installs.
    static bool Translate(const void* data, u32 size, Buffer& out, bool* needsHelper = nullptr);

    // Translates the Lua 5.0 chunk and loads the result, with luaL_loadbuffer's contract: 0 with the
    // chunk's function pushed, or an error code with a message pushed (LUA_ERRSYNTAX for a refused
    // chunk). name is the chunk name luaL_loadbuffer takes (may be null).
    static int Load(lua_State* state, const void* data, u32 size, const char* name);
};

}  // namespace EngineCore
}  // namespace Velmora
