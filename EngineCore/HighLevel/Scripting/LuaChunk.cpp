#include "EngineCore/HighLevel/Scripting/LuaChunk.h"

#include <lua.hpp>

#include "EngineCore/HighLevel/Scripting/LuaChunkReader.h"
#include "EngineCore/HighLevel/Scripting/LuaChunkTranslator.h"
#include "EngineCore/HighLevel/Scripting/LuaChunkValidator.h"
#include "EngineCore/HighLevel/Scripting/LuaChunkWriter.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

namespace {

// What a Lua 5.0 generic `for` does before its first step: a table as generator iterates with the
// `next` of the thread's global table (read raw, at that moment), the table becoming the state.
// Arguments: generator, state; results: generator, state.
int PrepareGenericFor(lua_State* state) {
    if (lua_type(state, 1) == LUA_TTABLE) {
        lua_pushliteral(state, "next");
        lua_rawget(state, LUA_GLOBALSINDEX);
        lua_pushvalue(state, 1);
        return 2;
    }
    lua_settop(state, 2);
    return 2;
}

}  // namespace

bool LuaChunk::Translate(const void* data, u32 size, Buffer& out, bool* needsHelper) {
    LuaChunkFunction chunk50;
    LuaChunkReader reader(static_cast<const u8*>(data), size);
    if (!reader.Read(chunk50)) {
        Log::WarningF(Log::kCategoryScripting, "Refused Lua chunk: %s", reader.GetError().c_str());
        return false;
    }
    LuaChunkValidator validator;
    if (!validator.Validate(chunk50)) {
        Log::WarningF(Log::kCategoryScripting, "Refused Lua chunk: %s", validator.GetError().c_str());
        return false;
    }
    LuaChunkFunction chunk51;
    LuaChunkTranslator translator;
    if (!translator.Translate(chunk50, chunk51)) {
        Log::WarningF(Log::kCategoryScripting, "Refused Lua chunk: %s", translator.GetError().c_str());
        return false;
    }
    if (!LuaChunkWriter::Write(chunk51, out)) {
        Log::Warning(Log::kCategoryScripting, "Refused Lua chunk: out of memory");
        return false;
    }
    if (needsHelper) *needsHelper = translator.NeedsGenericForHelper();
    return true;
}

int LuaChunk::Load(lua_State* state, const void* data, u32 size, const char* name) {
    bool needsHelper = false;
    bool translated = false;
    int status = 0;
    {
        // The translation is gone before any Lua call below that can raise an error (out of
        // memory): such an error leaves this frame without running destructors.
        Buffer chunk;
        translated = Translate(data, size, chunk, &needsHelper);
        // luaL_loadbuffer reports its errors, memory included, by its status.
        if (translated)
            status = luaL_loadbuffer(state, reinterpret_cast<const char*>(chunk.GetData()), chunk.GetSize(), name);
    }
    if (!translated) {
        lua_pushliteral(state, "refused Lua 5.0 chunk");
        return LUA_ERRSYNTAX;
    }
    if (status != 0) return status;
    if (needsHelper) {
        lua_pushcfunction(state, PrepareGenericFor);
        if (!lua_setupvalue(state, -2, 1)) {
            lua_pop(state, 2);
            lua_pushliteral(state, "Lua chunk without its helper upvalue");
            return LUA_ERRSYNTAX;
        }
    }
    return 0;
}

}  // namespace EngineCore
}  // namespace Velmora
