/*
 * Reads fixture chunks as raw bytes and runs Lua 5.0 chunks through LuaChunk::Load in a test
 * state.
 */
#include "tests/EngineCore/HighLevel/Scripting/LuaChunkTestSupport.h"

#include <fstream>
#include <lua.hpp>
#include <sstream>

#include "EngineCore/HighLevel/Scripting/LuaChunk.h"

namespace Velmora {
namespace Test {

std::string ReadLua50Fixture(const std::string& relative) {
    // Binary mode keeps Windows from converting line-end bytes inside the chunk.
    std::ifstream file(std::string(VELMORA_TEST_DATA_DIR) + "/lua50/" + relative, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

bool RunLua50Chunk(LuaTestState& state, const std::string& bytes, const char* name) {
    lua_State* lua = state.Get();
    if (EngineCore::LuaChunk::Load(lua, bytes.data(), static_cast<EngineCore::u32>(bytes.size()), name) != 0) {
        // Takes the error value off, so a refused chunk leaves the stack balanced.
        lua_pop(lua, 1);
        return false;
    }
    return state.CallTop();
}

}  // namespace Test
}  // namespace Velmora
