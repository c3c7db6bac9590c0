// The "ai" package: calls of native plug-in functions. Values cross as native variables: handles
// pass unchanged both ways, so native code resolves them in the same temporary handle table, and
// strings point at Lua's own text for the length of the call.
#include <cmath>
#include <cstdint>
#include <lua.hpp>

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/AI/AIScriptAPI_AI.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPIFrame.h"
#include "EngineCore/KVEX/KVEXAIFunction.h"
#include "EngineCore/Kernel/Kernel.h"

namespace Velmora {
namespace EngineCore {

namespace {
constexpr int kMaxValues = static_cast<int>(AIScriptAPI_AI::kMaxNativeValues);

// The native value of the Lua value at index; tables, functions, full user data and threads
// cross as nil.
KVEX::AIVariable ToNativeValue(lua_State* state, int index) {
    KVEX::AIVariable value = {};
    switch (lua_type(state, index)) {
        case LUA_TBOOLEAN:
            value.iTag = KVEX::AIVariable::kTagBoolean;
            value.iBoolean = lua_toboolean(state, index) ? 1 : 0;
            break;
        case LUA_TLIGHTUSERDATA:
            value.iTag = KVEX::AIVariable::kTagHandle;
            value.iHandle = static_cast<u32>(reinterpret_cast<uintptr_t>(lua_touserdata(state, index)));
            break;
        case LUA_TNUMBER:
            value.iTag = KVEX::AIVariable::kTagNumber;
            value.fNumber = ReadNumberArgument(state, index);
            break;
        case LUA_TSTRING:
            value.iTag = KVEX::AIVariable::kTagString;
            value.szString = lua_tostring(state, index);
            break;
        default:
            break;
    }
    return value;
}

// Pushes a native result; false, nothing pushed, for a tag Lua has no value for.
bool PushNativeValue(lua_State* state, const KVEX::AIVariable& value) {
    switch (value.iTag) {
        case KVEX::AIVariable::kTagNil:
            lua_pushnil(state);
            return true;
        case KVEX::AIVariable::kTagNumber:
            lua_pushnumber(state, value.fNumber);
            return true;
        case KVEX::AIVariable::kTagString:
            lua_pushstring(state, value.szString ? value.szString : "");
            return true;
        case KVEX::AIVariable::kTagBoolean:
            lua_pushboolean(state, value.iBoolean & 1);
            return true;
        case KVEX::AIVariable::kTagHandle:
            AIStack::PushTemporaryHandle(state, value.iHandle);
            return true;
        default:
            return false;
    }
}
}  // namespace

int AIScriptAPI_ai_callNativePluginFunction(lua_State* state) {
    const AIStack* stack = Kernel::GetInstance()->GetCurrentAIStack();
    if (!stack) return 0;
    // Truncated toward zero: anything above -1 whose whole part is below the count names a
    // function (-0.5 names the first, and none when there is none).
    const lua_Number number = lua_tonumber(state, 1);
    if (!(number > -1)) return 0;
    const lua_Number index = std::trunc(number);
    if (index >= stack->GetNativePluginFunctionCount()) return 0;
    const KVEX::AIFunction* function = stack->GetNativePluginFunctionAt(static_cast<u32>(index));
    if (!function || !function->pFunction) return 0;

    KVEX::AIVariable arguments[kMaxValues] = {};
    KVEX::AIVariable results[kMaxValues] = {};
    int argumentCount = lua_gettop(state) - 1;
    if (argumentCount < 0) argumentCount = 0;
    if (argumentCount > kMaxValues) argumentCount = kMaxValues;
    for (int i = 0; i < argumentCount; ++i) arguments[i] = ToNativeValue(state, i + 2);

    luaL_checkstack(state, kMaxValues, "too many results");
    int resultCount = function->pFunction(argumentCount, arguments, results);
    if (resultCount > kMaxValues) resultCount = kMaxValues;
    int pushed = 0;
    while (pushed < resultCount && PushNativeValue(state, results[pushed])) ++pushed;
    return pushed;
}

}  // namespace EngineCore
}  // namespace Velmora
