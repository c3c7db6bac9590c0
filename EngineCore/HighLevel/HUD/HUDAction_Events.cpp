// HUD action: the commands that send an event to the AI models of an object or a user of the
// current game, with the handler name and the command's remaining arguments.
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Game/MessageManager.h"
#include "EngineCore/HighLevel/HUD/HUDAction.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Compared by address only: an object that is gone must not be read.
bool SceneHoldsObject(const Scene* scene, const Object* object) {
    if (!scene) return false;
    for (u32 i = 0; i < scene->GetObjectCount(); ++i) {
        if (scene->GetObjectAt(i) == object) return true;
    }
    return false;
}

// An object of one of the game's scenes: those of its users and those it refers to.
bool IsLiveObject(const Game& game, const Object* object) {
    if (!object) return false;
    for (u32 i = 0; i < game.GetPlayerCount(); ++i) {
        if (SceneHoldsObject(game.GetPlayerAt(i)->GetScene(), object)) return true;
    }
    for (u32 i = 0; i < game.GetReferencedSceneCount(); ++i) {
        if (SceneHoldsObject(game.GetReferencedSceneAt(i).pScene, object)) return true;
    }
    return false;
}

bool IsLiveUser(const Game& game, const GamePlayer* user) {
    for (u32 i = 0; i < game.GetPlayerCount(); ++i) {
        if (user && game.GetPlayerAt(i) == user) return true;
    }
    return false;
}
}  // namespace

bool HUDAction::RunEventCommand(u8 type) {
    if (type != kCommandTypeSendEventToObject && type != kCommandTypeSendEventToUser) return false;
    const bool toUser = type == kCommandTypeSendEventToUser;
    Object* object = toUser ? nullptr : CommandRead_Object();
    GamePlayer* user = toUser ? CommandRead_User() : nullptr;
    const char* model = CommandRead_String();
    const char* handler = CommandRead_String();
    Game* game = Kernel::GetInstance()->GetCurrentGame();
    MessageManager* messages = game ? game->GetMessageManager() : nullptr;
    bool sent = false;
    if (messages) {
        messages->PushMessageArgument(handler);
        for (ArgumentType argument = PeekCommandArgumentType(); argument != kArgumentTypeEnd;
             argument = PeekCommandArgumentType()) {
            switch (argument) {
                case kArgumentTypeEmpty:
                    messages->PushMessageArgument();
                    SkipCommandArgument();
                    break;
                case kArgumentTypeBoolean: messages->PushMessageArgument(CommandRead_Boolean()); break;
                case kArgumentTypeNumber: messages->PushMessageArgument(CommandRead_Number()); break;
                case kArgumentTypeString: messages->PushMessageArgument(CommandRead_String()); break;
                // The current user is no object: it arrives as nil.
                case kArgumentTypePointer: messages->PushMessageArgument(CommandRead_Object()); break;
                default: SkipCommandArgument(); break;
            }
        }
        // Only a live target of the current game is sent to; otherwise what was pushed is dropped
        // so that it does not reach the next message.
        if (toUser ? IsLiveUser(*game, user) : IsLiveObject(*game, object))
            sent = messages->SendAIMessage(toUser ? static_cast<const void*>(user) : object, model,
                                           toUser ? MessageManager::UserEvent : MessageManager::ObjectEvent);
        if (!sent) messages->DiscardMessageArguments();
    }
    SkipCommandArguments();
    if (!sent) Log::WarningF(Log::kCategoryScripting, "Could not send message to ai : \"%s\"", model ? model : "nil");
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
