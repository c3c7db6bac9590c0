// GamePlayer: moving between scenes with the user's main object and cameras, the scene's list of
// user IDs, the camera a local user views through, and preloading a scene for the user.
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Game/MessageManager.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Scene/Scene.h"

namespace Velmora {
namespace EngineCore {

namespace {
// An immediate user event with one user ID to the user's scripts.
void NotifyScenePlayer(MessageManager* messages, GamePlayer* user, const char* handler, u32 id) {
    const float number = static_cast<float>(id);
    if (messages) messages->SendUserEventToHandlers(user, handler, &number, 1, 1, -1.0f);
}
}  // namespace

void GamePlayer::SetScene(Scene* scene) {
    pPreloadingScene = nullptr;
    if (scene == pScene) return;
    SetCountedObject(pActiveCamera, nullptr);
    SetCountedObject(pSoundSourceObject, nullptr);

    if (pScene) {
        Scene* previous = pScene;
        const u32 previousID = previous->GetSceneID();
        pScene = nullptr;
        iSceneID = 0;
        if (pMainObject) previous->RemoveObject(pMainObject, true);
        if (pMainCamera) previous->RemoveObject(pMainCamera, true);
        // This user no longer counts: its scene ID is 0 already.
        if (!pGame || !pGame->IsSceneUsedByAnyLocalPlayer(previousID)) previous->DeactivateAllObjects();
        previous->Release();
    }

    pScene = scene;
    if (scene) {
        scene->AddRef();
        if (pMainObject) {
            scene->AddObject(pMainObject);
            pMainObject->SetState(pMainObject->GetState() | Object::kStateActive);
        }
        if (pMainCamera) {
            scene->AddObject(pMainCamera);
            scene->SetActiveCamera(pMainCamera);
        } else {
            SetActiveCamera(scene->GetActiveCamera());
        }
    }
    iSceneID = scene ? scene->GetSceneID() : 0;
    RebuildScenePlayerList();
    if (pGame && pGame->GetPlayerSceneChangedCallback()) pGame->GetPlayerSceneChangedCallback()(this);
}

void GamePlayer::RebuildScenePlayerList() {
    if (!pGame || !pScene) return;
    pScene->RemoveAllPlayers();
    MessageManager* messages = pGame->GetMessageManager();
    const float id = static_cast<float>(iID);
    for (u32 i = 0; i < pGame->GetPlayerCount(); ++i) {
        GamePlayer* user = pGame->GetPlayerAt(i);
        if (!user || user->iSceneID != iSceneID) continue;
        pScene->AddPlayer(user->iID);
        // The other local users of the scene learn of this one in the next frame.
        if (messages && user != this && user->IsLocal())
            messages->SendUserEventToHandlers(user, "onUserEnterScene", &id, 1, 1, 0.0f);
    }
}

void GamePlayer::UpdateScenePlayerList(bool notify) {
    if (!pGame || !pScene) return;
    // The notify pass tells this user's scripts of each difference between the game's users and
    // the scene's list; the list itself changes in the second pass only, so that every user of the
    // scene sees the same differences.
    MessageManager* messages = pGame->GetMessageManager();
    for (u32 i = 0; i < pGame->GetPlayerCount(); ++i) {
        const GamePlayer* user = pGame->GetPlayerAt(i);
        if (!user || user->iSceneID != iSceneID || pScene->HasPlayer(user->iID)) continue;
        if (!notify)
            pScene->AddPlayer(user->iID);
        else if (user != this)
            NotifyScenePlayer(messages, this, "onUserEnterScene", user->iID);
    }
    for (u32 i = 0; i < pScene->GetPlayerCount();) {
        const u32 id = pScene->GetPlayerAt(i);
        const GamePlayer* user = pGame->GetPlayer(id);
        const bool stays = user && user->iSceneID == iSceneID;
        if (stays || notify) {
            if (!stays && id != iID) NotifyScenePlayer(messages, this, "onUserLeaveScene", id);
            ++i;
        } else {
            pScene->RemovePlayer(id);
        }
    }
}

void GamePlayer::SetupCamera() {
    if (!pScene || !IsLocal()) return;
    Object* camera = pActiveCamera ? pActiveCamera : pMainCamera;
    if (camera) pScene->SetActiveCamera(camera);
}

bool GamePlayer::StartScenePreloading(Scene* scene, const Array<String, 0>& models, u8 stepSize) {
    if (scene == pScene) return false;
    // A preload under way goes on. Scenes report 0 while their file and models are fetched, so
    // 0 counts as under way too: a request repeated every frame would otherwise restart it.
    if (scene && scene == pPreloadingScene) {
        const float status = scene->GetPreloadingStatus();
        if (status >= 0.0f && status < 1.0f) return true;
    }
    if (pPreloadingScene) pPreloadingScene->StopPreloading(true);
    pPreloadingScene = scene;
    return scene ? scene->StartPreloading(models, stepSize) : false;
}

float GamePlayer::GetScenePreloadingStatus() const {
    return pPreloadingScene ? pPreloadingScene->GetPreloadingStatus() : -1.0f;
}

}  // namespace EngineCore
}  // namespace Velmora
