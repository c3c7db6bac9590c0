// Events scripts and plug-ins send to a user's AI models: queued, posted, or run at once.
#include "EngineCore/HighLevel/AI/AIInstance.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPIFrame.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPIResourceName.h"
#include "EngineCore/HighLevel/AI/API/Application/AIScriptAPIUsers.h"
#include "EngineCore/HighLevel/AI/API/User/AIScriptAPIUser.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/MessageManager.h"
#include "EngineCore/Kernel/Kernel.h"

namespace Velmora {
namespace EngineCore {

namespace {
EventArgumentRules ImmediateRules() {
    EventArgumentRules rules;
    rules.bLogErrors = true;
    rules.szPrefix = "user.sendEventImmediate ( ) : ";
    return rules;
}
}  // namespace

AIScriptAPIUserEvent::AIScriptAPIUserEvent(GamePlayer* user, StringView eventName, Mode mode)
    : pUser(mode == kImmediate ? AIScriptAPIUser::Local(user) : user),
      pManager(nullptr),
      eMode(mode),
      oEventName(eventName),
      iCount(0) {
    if (eMode != kImmediate) {
        Game* game = Kernel::GetInstance()->GetCurrentGame();
        pManager = game ? game->GetMessageManager() : nullptr;
        if (!pManager) pUser = nullptr;
    }
    if (pUser && pManager) pManager->PushMessageArgument(eventName.GetText());
}

AIScriptAPIUserEvent::~AIScriptAPIUserEvent() {
    // Arguments pushed for an event never sent do not reach the next message.
    if (pUser && pManager) pManager->DiscardMessageArguments();
}

void AIScriptAPIUserEvent::Add(const AIScriptValue& value) {
    if (!pUser) return;
    if (pManager) {
        PushEventValue(value, *pManager, EventArgumentRules());
        return;
    }
    if (const char* refused = RefusedEventValue(value)) {
        LogRefusedEventValue(refused, ImmediateRules());
        return;
    }
    // The slots hold 64 values; the rest are left out.
    if (iCount < kMaxImmediateValues) SetImmediateEventValue(aValues[iCount++], value);
}

void AIScriptAPIUserEvent::Send(StringView modelName, float delay) {
    if (!pUser) return;
    if (eMode == kQueued) {
        pManager->SendAIMessage(pUser, modelName.GetText(), MessageManager::UserEvent);
    } else if (eMode == kPosted) {
        pManager->PostAIMessage(pUser, modelName.GetText(), MessageManager::UserEvent, delay);
    } else if (AIInstance* instance = AIScriptAPIUsers::FindAIInstance(*pUser, AIScriptAPIShortModelName(modelName))) {
        // Runs now, nested in the caller; the caller's handles stay valid.
        instance->CallHandler(oEventName.GetText(), static_cast<u8>(iCount), aValues);
    }
    pUser = nullptr;
    // Back to nil: the strings are freed now, not when the next event reuses the slots.
    for (u32 i = 0; i < iCount; ++i) aValues[i].SetType(AIVariable::kTypeNil);
    iCount = 0;
}

}  // namespace EngineCore
}  // namespace Velmora
