// The "ai" package: events and state changes the running instance sends to its own model on the
// object or user it runs on, at once or after a delay, through the game's message manager.
#include <lua.hpp>

#include "EngineCore/HighLevel/AI/AIInstance.h"
#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/AI/AIScriptAPILua.h"
#include "EngineCore/HighLevel/AI/AIScriptAPI_AI.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/MessageManager.h"
#include "EngineCore/Kernel/Kernel.h"

namespace Velmora {
namespace EngineCore {

namespace {
// The running instance with an owner, and the current game's message manager; false when a
// message cannot be sent.
bool GetSender(AIInstance*& instance, MessageManager*& manager) {
    Game* game = Kernel::GetInstance()->GetCurrentGame();
    manager = game ? game->GetMessageManager() : nullptr;
    instance = AIInstance::GetRunningInstance();
    return manager && instance && instance->GetModel() && (instance->GetOwnerObject() || instance->GetOwnerUser());
}

// The text of the Lua value at index: a string or a converted number; null for anything else.
const char* ReadText(lua_State* state, int index) {
    return lua_isstring(state, index) ? lua_tostring(state, index) : nullptr;
}

// The delay at index: a number, 0 for anything else.
float ReadDelay(lua_State* state, int index) {
    return lua_isnumber(state, index) ? static_cast<float>(lua_tonumber(state, index)) : 0.0f;
}

// Sends at once, or posts after the delay, the pushed message to the instance's own model on its
// owner: the object with the object type, else the user with the user type.
void Deliver(MessageManager& manager, const AIInstance& instance, MessageManager::AIMessageType objectType,
             MessageManager::AIMessageType userType, bool post, float delay) {
    const char* model = instance.GetModel()->GetLuaName().GetText();
    const void* target = instance.GetOwnerObject();
    MessageManager::AIMessageType type = objectType;
    if (!target) {
        target = instance.GetOwnerUser();
        type = userType;
    }
    if (post)
        manager.PostAIMessage(target, model, type, delay);
    else
        manager.SendAIMessage(target, model, type);
}

int StateChange(lua_State* state, int nameIndex, bool post) {
    AIInstance* instance;
    MessageManager* manager;
    if (!GetSender(instance, manager)) return 0;
    manager->PushMessageArgument(ReadText(state, nameIndex));
    Deliver(*manager, *instance, MessageManager::ObjectStateChange, MessageManager::UserStateChange, post,
            post ? ReadDelay(state, 1) : 0.0f);
    return 0;
}

int Event(lua_State* state, int nameIndex, bool post) {
    AIInstance* instance;
    MessageManager* manager;
    AIStack* stack = GetCurrentAIStack();
    if (!stack || !GetSender(instance, manager)) return 0;
    manager->PushMessageArgument(ReadText(state, nameIndex));
    PushMessageArguments(state, nameIndex + 1, *stack, *manager);
    Deliver(*manager, *instance, MessageManager::ObjectEvent, MessageManager::UserEvent, post,
            post ? ReadDelay(state, 1) : 0.0f);
    return 0;
}
}  // namespace

int AIScriptAPI_AI_sendStateChange(lua_State* state) { return StateChange(state, 1, false); }
int AIScriptAPI_AI_postStateChange(lua_State* state) { return StateChange(state, 2, true); }
int AIScriptAPI_AI_sendEvent(lua_State* state) { return Event(state, 1, false); }
int AIScriptAPI_AI_postEvent(lua_State* state) { return Event(state, 2, true); }

}  // namespace EngineCore
}  // namespace Velmora
