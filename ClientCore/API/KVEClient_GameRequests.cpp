// The C interface's requests into the running game: HUD action calls, events sent to the current
// user's AI models, the hooks that watch such events, and the delivery of pending events at once.
#include "ClientCore/API/KVEClient.h"
#include "ClientCore/API/KVEClientInstance.h"
#include "ClientCore/Engine/ClientEngine.h"
#include "ClientCore/Engine/GameManager.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/MessageManager.h"
#include "EngineCore/Kernel/Kernel.h"

using namespace Velmora::EngineCore;
using Velmora::ClientCore::ClientEngine;
using Velmora::ClientCore::GameManager;
using Velmora::ClientCore::KVEClientInstance;

namespace {

GameManager* EngineGameManager() {
    const ClientEngine* engine = KVEClientInstance::GetEngine();
    return engine ? engine->GetGameManager() : nullptr;
}

}  // namespace

extern "C" {

KVEClient_Bool KVEClient_CallHUDAction(const char* action, unsigned short argumentCount, const char** arguments) {
    GameManager* games = EngineGameManager();
    return games && games->CallHUDAction(action, argumentCount, arguments);
}

KVEClient_Bool KVEClient_InstallCurrentUserEventHook(const char* model, const char* handler, KVEClient_EventHook hook,
                                                     void* userData) {
    GameManager* games = EngineGameManager();
    return games && games->InstallCurrentUserEventHook(model, handler, hook, userData);
}

void KVEClient_UninstallCurrentUserEventHook(const char* model, const char* handler) {
    if (GameManager* games = EngineGameManager()) games->RemoveCurrentUserEventHook(model, handler);
}

KVEClient_Bool KVEClient_SendEventToCurrentUser(const char* model, const char* handler, unsigned int argumentCount,
                                                const void* arguments) {
    GameManager* games = EngineGameManager();
    const Game* game = games ? games->GetGame() : nullptr;
    return game && games->AddAIMetaMessage(game->GetDefaultPlayerID(), model, handler, argumentCount,
                                           static_cast<const KVEX::AIVariable*>(arguments));
}

// Outside a frame: the first game is made current for the delivery, and none is current after.
KVEClient_Bool KVEClient_FlushEvents(void) {
    GameManager* games = EngineGameManager();
    Game* game = KVEClientInstance::GetFirstGame();
    Kernel* kernel = KVEClientInstance::GetInitializedKernel();
    if (!games || !game || !kernel) return false;
    kernel->SetCurrentGame(game);
    games->ProcessExternalAIMessage();
    games->ProcessExternalAIMessage();
    if (MessageManager* messages = game->GetMessageManager()) messages->FlushAIMessages();
    kernel->SetCurrentGame(nullptr);
    return true;
}

}  // extern "C"
