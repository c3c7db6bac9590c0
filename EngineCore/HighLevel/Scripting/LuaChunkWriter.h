// Writes function prototypes as a Lua 5.1 precompiled chunk in the running platform's own format
// (byte order, int and size_t sizes, double numbers), as luaL_loadbuffer expects it.
#pragma once

#include "EngineCore/HighLevel/Scripting/LuaChunkFunction.h"
#include "EngineCore/LowLevel/Core/Memory/Buffer.h"

namespace Velmora {
namespace EngineCore {

class LuaChunkWriter {
public:
    // Replaces out's content by the chunk; false when the buffer cannot grow.
    static bool Write(const LuaChunkFunction& main, Buffer& out);
};

}  // namespace EngineCore
}  // namespace Velmora
