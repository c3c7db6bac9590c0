// Shared pieces of the script packages' Lua bindings.
#include "EngineCore/HighLevel/AI/AIScriptAPILua.h"

#include <lua.hpp>

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/AIVariable.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/Kernel/Kernel.h"

namespace Velmora {
namespace EngineCore {

AIStack* GetCurrentAIStack() {
    Game* game = Kernel::GetInstance()->GetCurrentGame();
    return game ? game->GetAIStack() : nullptr;
}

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
    if (target)
        AIStack::PushTemporaryHandle(state, stack.CreateTemporaryHandle(kind, target, false));
    else
        lua_pushnil(state);
}

}  // namespace EngineCore
}  // namespace Velmora
