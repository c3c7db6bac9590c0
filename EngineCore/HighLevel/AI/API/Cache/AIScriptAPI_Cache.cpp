// The "cache" package: its tables and bindings, each one call of AIScriptAPICache.
#include "EngineCore/HighLevel/AI/API/Cache/AIScriptAPI_Cache.h"

#include <lua.hpp>

#include "EngineCore/HighLevel/AI/API/AIScriptAPIBinding.h"
#include "EngineCore/HighLevel/AI/API/Cache/AIScriptAPICache.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Connects Lua scripts to the cache operations. Rows from a single .def file are expanded into a
// function table and a constant table, and the package object passes both to its base class. Two
// operations deliver through an output parameter, so their bindings read the Lua arguments and
// push the result by hand; the others are instances of the AIScriptAPIBinding template.
const ScriptAPIFunction kFunctions[] = {
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_FUNCTION_ROW
#include "EngineCore/HighLevel/AI/API/Cache/AIScriptAPI_Cache.def"
    AISCRIPTAPI_END_FUNCTION_ROW};
const ScriptAPIConstant kConstants[] = {
#define AISCRIPTAPI_CONSTANT AISCRIPTAPI_CONSTANT_ROW
#include "EngineCore/HighLevel/AI/API/Cache/AIScriptAPI_Cache.def"
    AISCRIPTAPI_END_CONSTANT_ROW};
}  // namespace

// Being constexpr and built on tables of static storage, this lets the instance be initialised at
// compile time, ahead of dynamic initialisers elsewhere.
constexpr AIScriptAPI_Cache::AIScriptAPI_Cache() : AIScriptAPIPackage("cache", kFunctions, kConstants) {}

const AIScriptAPI_Cache AIScriptAPI_Cache::oInstance;

int AIScriptAPI_cache_addFile(lua_State* state) { return AIScriptAPIBinding<&AIScriptAPICache::AddFile>(state); }
int AIScriptAPI_cache_addStreamFile(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPICache::AddStreamFile>(state);
}
int AIScriptAPI_cache_getFileStatus(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPICache::GetFileStatus>(state);
}
int AIScriptAPI_cache_pauseFileReceiving(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPICache::PauseFileReceiving>(state);
}
int AIScriptAPI_cache_resumeFileReceiving(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPICache::ResumeFileReceiving>(state);
}
int AIScriptAPI_cache_cancelFileReceiving(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPICache::CancelFileReceiving>(state);
}
int AIScriptAPI_cache_sendFile(lua_State* state) { return AIScriptAPIBinding<&AIScriptAPICache::SendFile>(state); }
int AIScriptAPI_cache_getFileSendStatus(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPICache::GetFileSendStatus>(state);
}
int AIScriptAPI_cache_removeFile(lua_State* state) { return AIScriptAPIBinding<&AIScriptAPICache::RemoveFile>(state); }
int AIScriptAPI_cache_empty(lua_State* state) { return AIScriptAPIBinding<&AIScriptAPICache::Empty>(state); }

int AIScriptAPI_cache_getFileProperty(lua_State* state) {
    float value = 0.0f;
    // Failure becomes nil rather than 0, so a script can tell it from a property whose value is 0.
    if (!AIScriptAPICache::GetFileProperty(TextArgument(state, 1).Get(), ReadIntegerArgument(state, 2), value)) {
        lua_pushnil(state);
        return 1;
    }
    return PushNumberResult(state, value);
}

int AIScriptAPI_cache_getFileContentAsString(lua_State* state) {
    Buffer content;
    AIScriptAPICache::GetFileContentAsString(TextArgument(state, 1).Get(), content);
    // The content ends with a terminator that is not part of it.
    const u32 size = content.GetSize();
    // The explicit length keeps zero bytes inside the content: a buffer of 6 bytes pushes 5. An
    // empty buffer has no terminator to drop, and size - 1 would wrap to 4294967295, hence the
    // separate case that pushes "".
    lua_pushlstring(state, size ? reinterpret_cast<const char*>(content.GetData()) : "", size ? size - 1 : 0);
    return 1;
}

}  // namespace EngineCore
}  // namespace Velmora
