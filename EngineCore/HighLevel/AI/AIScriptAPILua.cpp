// Shared pieces of the script packages' Lua bindings.
#include "EngineCore/HighLevel/AI/AIScriptAPILua.h"

#include <lua.hpp>

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/AIVariable.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/MessageManager.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

// Moves values between AI variables, the Lua stack and message arguments for the bindings. A
// binding fetches the runtime here, and PushAIVariable uses it to wrap containers and objects as
// temporary handles. PushMessageArguments goes the other way, resolving such handles back to
// objects through the same runtime.
AIStack* GetCurrentAIStack() {
    Game* game = Kernel::GetInstance()->GetCurrentGame();
    return game ? game->GetAIStack() : nullptr;
}

// Scalars are pushed and return at once; the other types only set kind and target, and share the
// ending. Each path pushes exactly one value, so a binding can count on one result.
void PushAIVariable(lua_State* state, AIStack& stack, const AIVariable& value) {
    u32 kind = 0;
    void* target = nullptr;
    switch (value.GetType()) {
        case AIVariable::kTypeNumber:
            lua_pushnumber(state, value.GetNumberValue());
            return;
        case AIVariable::kTypeString:
            lua_pushstring(state, value.GetStringValue());
            return;
        case AIVariable::kTypeBoolean:
            lua_pushboolean(state, value.GetBooleanValue());
            return;
        case AIVariable::kTypeTable:
            kind = AIStack::kHandleTable;
            target = value.GetTableValue();
            break;
        case AIVariable::kTypeHashtable:
            kind = AIStack::kHandleHashtable;
            target = value.GetHashtableValue();
            break;
        case AIVariable::kTypeXML:
            kind = AIStack::kHandleXMLObject;
            target = value.GetXMLValue();
            break;
        case AIVariable::kTypeObject:
            kind = AIStack::kHandleObject;
            target = value.GetObjectValue();
            break;
        default:
            break;
    }
    // A null target covers both a nil variable and a container or object that could not be had.
    if (target)
        AIStack::PushTemporaryHandle(state, stack.CreateTemporaryHandle(kind, target, false));
    else
        lua_pushnil(state);
}

void PushMessageArguments(lua_State* state, int first, const AIStack& stack, MessageManager& manager) {
    // The typed pointer picks the object overload; a bare nullptr would also fit the text one.
    const Object* noObject = nullptr;
    for (int i = first; i <= lua_gettop(state); ++i) {
        // lua_type gives the actual type without conversion, so the string "12" goes as text, not
        // as the number 12.
        switch (lua_type(state, i)) {
            case LUA_TNIL:
                manager.PushMessageArgument(noObject);
                break;
            case LUA_TBOOLEAN:
                manager.PushMessageArgument(lua_toboolean(state, i) != 0);
                break;
            case LUA_TLIGHTUSERDATA: {
                const Handle* handle = stack.GetTemporaryHandle(state, i);
                // The mask drops any other bits stored in iKind before the comparison.
                if (handle && (handle->iKind & AIStack::kHandleKindMask) == AIStack::kHandleObject) {
                    manager.PushMessageArgument(static_cast<const Object*>(handle->pObject));
                } else {
                    // The placeholder keeps the later arguments in their positions.
                    manager.PushMessageArgument(noObject);
                    Log::Error(Log::kCategoryScripting, "Unsupported handle argument type : only use object handles");
                }
                break;
            }
            case LUA_TNUMBER:
                // Narrowed to float, so whole numbers beyond 2^24 may round: 16777217 arrives as
                // 16777216.
                manager.PushMessageArgument(static_cast<float>(lua_tonumber(state, i)));
                break;
            case LUA_TSTRING:
                manager.PushMessageArgument(lua_tostring(state, i));
                break;
            default:
                // Nothing is pushed here, so later arguments move up: for (1, {}, 2) the message
                // gets 1 and 2.
                Log::Error(Log::kCategoryScripting,
                           "Unsupported argument : please contact support (because it should be)");
                break;
        }
    }
}

}  // namespace EngineCore
}  // namespace Velmora
