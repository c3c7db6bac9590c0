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

namespace {
// setget's work: the running instance's variable, found through the slot (null: by name) or by the
// name at nameIndex, assigned the value at valueIndex when assign is set, then pushed. Inline in
// both forms of the accessor.
__attribute__((always_inline)) inline int AccessVariable(lua_State* state, AIStack::VariableSlot* slot, int nameIndex,
                                                         int valueIndex, bool assign) {
    AIInstance* instance = AIInstance::GetRunningInstance();
    AIStack* stack = Kernel::GetInstance()->GetCurrentAIStack();
    const AIModel* model = instance ? instance->GetModel() : nullptr;
    if (!stack || !model) {
        lua_pushnil(state);
        return 1;
    }
    // The index a generated accessor kept for this model's revision is the one the search finds.
    u32 index = 0;
    if (slot && slot->iRevision == model->GetRevision()) {
        index = slot->iIndex;
    } else {
        const TextArgument name(state, nameIndex);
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
    if (assign) AssignAIVariable(state, valueIndex, variable);
    PushAIVariable(state, *stack, variable);
    return 1;
}

// Run by a generated accessor in its own frame: the value alone among the arguments, the name kept
// with the slot.
int AccessVariableAtSlot(lua_State* state, AIStack::VariableSlot& slot, int arguments) {
    return AccessVariable(state, &slot, AIStack::kAccessorNameUpvalue, 1, arguments == 1);
}
}  // namespace

ScriptAPIVariableSlotAccessor AIScriptAPI_AI::GetVariableSlotAccessor() const { return AccessVariableAtSlot; }

int AIScriptAPI_ai_setget(lua_State* state) { return AccessVariable(state, nullptr, 1, 2, lua_gettop(state) == 2); }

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
