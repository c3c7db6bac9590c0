// The "log" package: its tables and bindings.
#include "EngineCore/HighLevel/AI/API/Log/AIScriptAPI_Log.h"

#include <lua.hpp>

#include "EngineCore/HighLevel/AI/API/AIScriptAPIBinding.h"
#include "EngineCore/HighLevel/AI/API/Log/AIScriptAPILogText.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Writes script messages, warnings and errors to the engine log. The three writers differ only in
// the Log function they pass to Write, which sends a lone string straight on and otherwise joins
// the arguments in the shared oText buffer. The two switch bindings call Log directly.
const ScriptAPIFunction kFunctions[] = {
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_FUNCTION_ROW
#include "EngineCore/HighLevel/AI/API/Log/AIScriptAPI_Log.def"
    AISCRIPTAPI_END_FUNCTION_ROW};
// The package has no constants, so its table holds the end row alone.
const ScriptAPIConstant kConstants[] = {AISCRIPTAPI_END_CONSTANT_ROW};

// One buffer for the three writers: scripts run on the main thread only.
AIScriptAPILogText oText;

// The text passed to write belongs to Lua or to oText, and the next line overwrites oText, so the
// pointer is good only during the call.
int Write(lua_State* state, void (*write)(int category, const char* text)) {
    // Nothing is even formatted while the log is off.
    if (!Log::IsEnabled()) return 0;
    const int count = lua_gettop(state);
    // lua_type is used because lua_isstring would accept a number too; a lone number must go on to
    // be formatted below.
    if (count == 1 && lua_type(state, 1) == LUA_TSTRING) {
        write(Log::kCategoryScripting, lua_tostring(state, 1));
        return 0;
    }
    // The buffer outlives the call, so the previous line has to be dropped first.
    oText.Empty();
    for (int i = 1; i <= count; ++i) {
        switch (lua_type(state, i)) {
            case LUA_TNIL:
                oText.AppendNil();
                break;
            case LUA_TBOOLEAN:
                oText.AppendBoolean(ReadBooleanArgument(state, i));
                break;
            case LUA_TNUMBER:
                oText.AppendNumber(ReadNumberArgument(state, i));
                break;
            case LUA_TSTRING: {
                size_t length = 0;
                const char* text = lua_tolstring(state, i, &length);
                // The length is limited before the cast, as a size_t above 32 bits would otherwise
                // wrap to a small count.
                oText.AppendString(text, length > AIScriptAPILogText::kMaxStringBytes
                                             ? AIScriptAPILogText::kMaxStringBytes
                                             : static_cast<u32>(length));
                break;
            }
            case LUA_TLIGHTUSERDATA:
                oText.AppendHandle(ReadHandleEntry(state, i));
                break;
            default:
                // Tables, functions, full user data and threads add nothing.
                break;
        }
    }
    // With no arguments, or only kinds that add nothing, an empty text is still written.
    write(Log::kCategoryScripting, oText.GetText());
    return 0;
}
}  // namespace

constexpr AIScriptAPI_Log::AIScriptAPI_Log() : AIScriptAPIPackage("log", kFunctions, kConstants) {}

const AIScriptAPI_Log AIScriptAPI_Log::oInstance;

int AIScriptAPI_log_message(lua_State* state) { return Write(state, Log::Message); }
int AIScriptAPI_log_warning(lua_State* state) { return Write(state, Log::Warning); }
int AIScriptAPI_log_error(lua_State* state) { return Write(state, Log::Error); }
int AIScriptAPI_log_enable(lua_State* state) { return AIScriptAPIBinding<&Log::Enable>(state); }
int AIScriptAPI_log_isEnabled(lua_State* state) { return AIScriptAPIBinding<&Log::IsEnabled>(state); }

}  // namespace EngineCore
}  // namespace Velmora
