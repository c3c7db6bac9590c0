// The "scene" package's events to every user and to every AI-driven object of a scene.
#include <algorithm>

#include "EngineCore/HighLevel/AI/AIController.h"
#include "EngineCore/HighLevel/AI/AIInstance.h"
#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/AI/API/Scene/AIScriptAPIScene.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Game/MessageManager.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/Kernel/Kernel.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Sends one message of the type to the target: the event's name, then its values.
void SendEvent(MessageManager& manager, const void* target, const char* modelName, StringView eventName,
               const AIScriptAPISceneEventArguments& arguments, MessageManager::AIMessageType type) {
    manager.PushMessageArgument(eventName.GetText());
    arguments.Push(manager);
    manager.SendAIMessage(target, modelName, type);
}

// Whether the instance takes the event: by its model's exact name, or for the wildcard by a
// handler of the event's name in its model.
bool Matches(const AIInstance* instance, StringView modelName, StringView eventName, bool wildcard) {
    const AIModel* model = instance->GetModel();
    if (!model) return false;
    if (wildcard) {
        u32 index = 0;
        return model->GetHandlers().SearchText(eventName.GetText(), index);
    }
    const String& name = model->GetName();
    return name.GetCharCount() == modelName.GetCharCount() &&
           std::equal(modelName.GetText(), modelName.GetText() + modelName.GetCharCount(), name.GetText());
}
}  // namespace

void AIScriptAPIScene::SendEventToAllUsers(Scene* scene, StringView modelName, StringView eventName,
                                           const AIScriptAPISceneEventArguments& arguments) {
    Game* game = Kernel::GetInstance()->GetCurrentGame();
    MessageManager* manager = game ? game->GetMessageManager() : nullptr;
    if (!scene || !manager) return;
    SendEvent(*manager, scene, modelName.GetText(), eventName, arguments, MessageManager::SceneEvent);
    for (u32 i = 0; i < game->GetLocalPlayerCount(); ++i) {
        GamePlayer* user = game->GetLocalPlayerAt(i);
        if (user && scene->HasPlayer(user->GetID()))
            SendEvent(*manager, user, modelName.GetText(), eventName, arguments, MessageManager::UserEvent);
    }
}

void AIScriptAPIScene::SendEventToAllObjects(Scene* scene, StringView modelName, StringView eventName,
                                             const AIScriptAPISceneEventArguments& arguments) {
    Game* game = Kernel::GetInstance()->GetCurrentGame();
    MessageManager* manager = game ? game->GetMessageManager() : nullptr;
    if (!scene || !manager) return;
    // The scene files its AI-driven objects by address; they are walked by identifier so that the
    // events queue in the same order on every run.
    const Scene::ObjectFastAccessCache::ObjectSet& set =
        scene->GetFastAccessCache().Get(Scene::ObjectFastAccessCache::kAIControllers);
    Array<Object*, Memory::kCategoryObjects> objects;
    if (set.GetCount() && !objects.Grow(set.GetCount())) return;
    for (u32 i = 0; i < set.GetCount(); ++i) objects.Add(set.GetValueAt(i));
    std::sort(objects.GetItems(), objects.GetItems() + objects.GetCount(),
              [](const Object* a, const Object* b) { return a->GetID() < b->GetID(); });
    const bool wildcard = modelName.GetCharCount() == 1 && modelName.GetText()[0] == '*';
    for (Object* object : objects) {
        const AIController* controller = object->GetAIController();
        for (u32 i = 0; controller && i < controller->GetAIInstanceCount(); ++i) {
            const AIInstance* instance = controller->GetAIInstanceAt(i);
            if (!instance || !Matches(instance, modelName, eventName, wildcard)) continue;
            SendEvent(*manager, object, instance->GetModel()->GetName().GetText(), eventName, arguments,
                      MessageManager::ObjectEvent);
        }
    }
}

}  // namespace EngineCore
}  // namespace Velmora
