// MessageManager: the events the engine itself sends to a user's scripts (users joining, leaving,
// renumbered, entering or leaving a scene), to the instances whose model handles them.
#include "EngineCore/HighLevel/AI/AIController.h"
#include "EngineCore/HighLevel/AI/AIInstance.h"
#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Game/MessageManager.h"

namespace Velmora {
namespace EngineCore {

void MessageManager::SendUserEventToHandlers(GamePlayer* user, const char* handler, const float* values, u32 perMessage,
                                             u32 messageCount, float delay) {
    const AIController* controller = user ? user->GetAIController() : nullptr;
    if (!controller || !handler) return;
    const String key(handler);
    for (u32 i = 0; i < controller->GetAIInstanceCount(); ++i) {
        const AIInstance* instance = controller->GetAIInstanceAt(i);
        const AIModel* model = instance && instance->IsEnabled() ? instance->GetModel() : nullptr;
        u32 index = 0;
        if (!model || !model->GetHandlers().SearchIndex(key, index) ||
            (model->GetHandlers().GetValueAt(index).iFlags & AIHandler::kFlagCustom))
            continue;
        for (u32 m = 0; m < messageCount; ++m) {
            PushMessageArgument(handler);
            for (u32 n = 0; n < perMessage; ++n) PushMessageArgument(values[m * perMessage + n]);
            if (delay >= 0.0f)
                PostAIMessage(user, model->GetLuaName().GetText(), UserEvent, delay);
            else
                SendAIMessage(user, model->GetLuaName().GetText(), UserEvent);
        }
    }
}

}  // namespace EngineCore
}  // namespace Velmora
