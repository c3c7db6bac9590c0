// Lua values as native values and back, for the calls that hand script values to native code.
#include "EngineCore/HighLevel/AI/API/AIScriptAPILuaNativeValue.h"

#include <cstdint>
#include <lua.hpp>

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPIFrame.h"

namespace Velmora {
namespace EngineCore {

// The native value of the Lua value at index; tables, functions, full user data and threads
// cross as nil.
KVEX::AIVariable ReadLuaNativeValue(lua_State* state, int index) {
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
bool PushLuaNativeValue(lua_State* state, const KVEX::AIVariable& value) {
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

}  // namespace EngineCore
}  // namespace Velmora
