// The "ai" package: events and state changes the running instance sends to its own model on the
// object or user it runs on, at once or after a delay, through the game's message manager.
#include <lua.hpp>

#include "EngineCore/HighLevel/AI/AIInstance.h"
#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPIFrame.h"
#include "EngineCore/HighLevel/AI/API/AI/AIScriptAPI_AI.h"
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

// A handle of another kind goes as no object; both faults are logged as errors.
EventArgumentRules AIPackageEventRules() {
    EventArgumentRules rules;
    rules.bOtherHandleAsNoObject = true;
    rules.bLogErrors = true;
    return rules;
}

// The name at index as a message argument: a string or a number's text; no text for anything else.
void PushName(MessageManager& manager, lua_State* state, int index) {
    const TextArgument name(state, index);
    manager.PushMessageArgument(name.IsGiven() ? name.Get().GetText() : nullptr);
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
    PushName(*manager, state, nameIndex);
    Deliver(*manager, *instance, MessageManager::ObjectStateChange, MessageManager::UserStateChange, post,
            post ? ReadNumberArgument(state, 1) : 0.0f);
    return 0;
}

int Event(lua_State* state, int nameIndex, bool post) {
    AIInstance* instance;
    MessageManager* manager;
    if (!GetSender(instance, manager)) return 0;
    PushName(*manager, state, nameIndex);
    PushEventArguments(state, nameIndex + 1, *manager, AIPackageEventRules());
    Deliver(*manager, *instance, MessageManager::ObjectEvent, MessageManager::UserEvent, post,
            post ? ReadNumberArgument(state, 1) : 0.0f);
    return 0;
}
}  // namespace

int AIScriptAPI_ai_sendStateChange(lua_State* state) { return StateChange(state, 1, false); }
int AIScriptAPI_ai_postStateChange(lua_State* state) { return StateChange(state, 2, true); }
int AIScriptAPI_ai_sendEvent(lua_State* state) { return Event(state, 1, false); }
int AIScriptAPI_ai_postEvent(lua_State* state) { return Event(state, 2, true); }

}  // namespace EngineCore
}  // namespace Velmora
