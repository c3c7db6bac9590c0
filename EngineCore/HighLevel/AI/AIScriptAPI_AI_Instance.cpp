// The "ai" package: the running instance's variables and the object or user it runs on.
#include <lua.hpp>

#include "EngineCore/HighLevel/AI/AIInstance.h"
#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/AI/AIScriptAPILua.h"
#include "EngineCore/HighLevel/AI/AIScriptAPI_AI.h"
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/AIVariableContents.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Scene/Scene.h"

namespace Velmora {
namespace EngineCore {

namespace {
// The object a handle at a stack index designates, or false when the value is not an object
// handle; nil designates no object.
bool ReadObjectArgument(lua_State* state, int index, const AIStack& stack, Object*& object) {
    object = nullptr;
    if (lua_isnil(state, index)) return true;
    const Handle* handle = stack.GetTemporaryHandle(state, index);
    if (!handle || (handle->iKind & AIStack::kHandleKindMask) != AIStack::kHandleObject) return false;
    object = static_cast<Object*>(handle->pObject);
    return true;
}

// The container of a handle of that kind at a stack index, or null.
template <typename T>
const T* ReadContainerArgument(lua_State* state, int index, const AIStack& stack, u32 kind) {
    const Handle* handle = stack.GetTemporaryHandle(state, index);
    if (!handle || (handle->iKind & AIStack::kHandleKindMask) != kind) return nullptr;
    return static_cast<const T*>(handle->pObject);
}

// Assigns the Lua value at index to the variable when it fits the variable's type; a value that
// does not fit leaves the variable as it is.
void AssignLuaValue(lua_State* state, int index, const AIStack& stack, AIVariable& variable) {
    switch (variable.GetType()) {
        case AIVariable::kTypeNumber:
            if (lua_isnumber(state, index)) variable.SetNumberValue(static_cast<float>(lua_tonumber(state, index)));
            break;
        case AIVariable::kTypeString:
            if (lua_isstring(state, index)) variable.SetStringValue(String(lua_tostring(state, index)));
            break;
        case AIVariable::kTypeBoolean:
            if (lua_isboolean(state, index)) variable.SetBooleanValue(lua_toboolean(state, index) != 0);
            break;
        case AIVariable::kTypeTable:
            if (const auto* table =
                    ReadContainerArgument<AIVariable::Table>(state, index, stack, AIStack::kHandleTable))
                ReplaceTableContents(variable, *table);
            break;
        case AIVariable::kTypeHashtable:
            if (const auto* hashtable =
                    ReadContainerArgument<AIVariable::Hashtable>(state, index, stack, AIStack::kHandleHashtable))
                ReplaceHashtableContents(variable, *hashtable);
            break;
        case AIVariable::kTypeXML:
            if (const auto* xml = ReadContainerArgument<XMLObject>(state, index, stack, AIStack::kHandleXMLObject))
                ReplaceXMLContents(variable, *xml);
            break;
        case AIVariable::kTypeObject: {
            Object* object;
            if (!ReadObjectArgument(state, index, stack, object)) break;
            if (object)
                variable.SetObjectValue(object->GetScene() ? object->GetScene()->GetSceneID() : 0, object->GetID());
            else
                variable.SetObjectValue(0, 0);
            break;
        }
        default:
            break;
    }
}

// Pushes a handle of the kind to the object, or nil for none; one result.
int PushHandleOrNil(lua_State* state, u32 kind, void* object) {
    AIStack* stack = GetCurrentAIStack();
    if (stack && object)
        AIStack::PushTemporaryHandle(state, stack->CreateTemporaryHandle(kind, object, false));
    else
        lua_pushnil(state);
    return 1;
}
}  // namespace

int AIScriptAPI_AI_setget(lua_State* state) {
    AIInstance* instance = AIInstance::GetRunningInstance();
    AIStack* stack = GetCurrentAIStack();
    const AIModel* model = instance ? instance->GetModel() : nullptr;
    const char* name = lua_isstring(state, 1) ? lua_tostring(state, 1) : nullptr;
    u32 index = 0;
    if (!stack || !model || !name || !model->GetVariables().SearchIndex(String(name), index) ||
        index >= instance->GetVariables().GetCount()) {
        lua_pushnil(state);
        return 1;
    }
    AIVariable& variable = instance->GetVariables()[index];
    if (lua_gettop(state) == 2) AssignLuaValue(state, 2, *stack, variable);
    PushAIVariable(state, *stack, variable);
    return 1;
}

int AIScriptAPI_AI_getLinkedObject(lua_State* state) {
    const AIInstance* instance = AIInstance::GetRunningInstance();
    return PushHandleOrNil(state, AIStack::kHandleObject, instance ? instance->GetOwnerObject() : nullptr);
}

int AIScriptAPI_AI_getLinkedUser(lua_State* state) {
    const AIInstance* instance = AIInstance::GetRunningInstance();
    return PushHandleOrNil(state, AIStack::kHandleUser, instance ? instance->GetOwnerUser() : nullptr);
}

}  // namespace EngineCore
}  // namespace Velmora
