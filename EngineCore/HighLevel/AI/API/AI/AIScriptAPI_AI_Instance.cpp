// The "ai" package: the running instance's variables and the object or user it runs on.
#include <lua.hpp>

#include "EngineCore/HighLevel/AI/AIInstance.h"
#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/AI/AIScriptAPI_AI.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPIFrame.h"
#include "EngineCore/Kernel/Kernel.h"

namespace Velmora {
namespace EngineCore {

int AIScriptAPI_ai_setget(lua_State* state) {
    AIInstance* instance = AIInstance::GetRunningInstance();
    AIStack* stack = Kernel::GetInstance()->GetCurrentAIStack();
    const AIModel* model = instance ? instance->GetModel() : nullptr;
    if (!stack || !model) {
        lua_pushnil(state);
        return 1;
    }
    // Run by a generated accessor, the index it kept for this model's revision is the one the
    // search would find; its arguments are then the value alone, its name kept with the slot.
    AIStack::VariableSlot* slot = AIStack::GetRunningAccessorSlot(state);
    const int valueIndex = slot ? 1 : 2;
    u32 index = 0;
    if (slot && slot->iRevision == model->GetRevision()) {
        index = slot->iIndex;
    } else {
        const TextArgument name(state, slot ? AIStack::GetRunningAccessorNameIndex() : 1);
        if (!name.IsGiven() || !model->GetVariables().SearchText(name.Get().GetText(), index)) {
            lua_pushnil(state);
            return 1;
        }
        if (slot) {
            slot->iRevision = model->GetRevision();
            slot->iIndex = index;
        }
    }
    if (index >= instance->GetVariables().GetCount()) {
        lua_pushnil(state);
        return 1;
    }
    AIVariable& variable = instance->GetVariables()[index];
    // A value that does not suit the variable's type leaves it as it is.
    if (lua_gettop(state) == valueIndex) AssignAIVariable(state, valueIndex, *stack, variable);
    PushAIVariable(state, *stack, variable);
    return 1;
}

int AIScriptAPI_ai_getLinkedObject(lua_State* state) {
    const AIInstance* instance = AIInstance::GetRunningInstance();
    return PushHandleResult(state, AIStack::kHandleObject, instance ? instance->GetOwnerObject() : nullptr);
}

int AIScriptAPI_ai_getLinkedUser(lua_State* state) {
    const AIInstance* instance = AIInstance::GetRunningInstance();
    return PushHandleResult(state, AIStack::kHandleUser, instance ? instance->GetOwnerUser() : nullptr);
}

}  // namespace EngineCore
}  // namespace Velmora
