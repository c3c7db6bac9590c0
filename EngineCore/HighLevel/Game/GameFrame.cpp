// Game: one frame. The order is fixed: restart or stop asked by the previous frame, the frame
// timer, the users that joined or left, the delayed messages that became due, the delivery of the
// queued messages (after each local user's HUD took its viewport and the frame's input, which
// queues the input messages), the camera's frame into the video device's pixel map, each local
// user's preloading, environment, AI, scene and HUD, then the runtime objects queued for
// destruction and the scenes queued for unloading.
#include "EngineCore/HighLevel/AI/AIController.h"
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GameCurrentScope.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Game/MessageManager.h"
#include "EngineCore/HighLevel/Graphics/Particles/GFXParticleSystemInstance.h"
#include "EngineCore/HighLevel/HUD/HUDTree.h"
#include "EngineCore/HighLevel/Movie/MOVPlayer.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Video/VIDDevice.h"
#include "EngineCore/KVEX/KVEXPlugin.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Sound/SNDDevice.h"

namespace Velmora {
namespace EngineCore {

bool Game::RunOneFrame() {
    if (bRestartNextFrame) {
        Stop();
        Run();
        bRestartNextFrame = 0;
    }
    if (bStopNextFrame) {
        Stop();
        if (oStopCallback) oStopCallback(this);
        bStopNextFrame = 0;
        return true;
    }
    Kernel* kernel = Kernel::GetInstance();
    if (kernel->GetWillShutdown()) return true;
    UpdateFrameTimer();
    StopEndedOverlayMovie();
    // Unseen emitters update on the frames of their low-rate slot.
    GFXParticleSystemInstance::iFrameIndex = iFrameCount;

    bool result = true;
    {
        CurrentGameScope current(this);
        bInFrame = 1;
        SendPluginEvent(KVEX::Plugin::kEventFrameStart);
        if (iFrameCount != 0) {
            HandleNewConnectedPlayers();
            HandleNewDisconnectedPlayers();
            UpdateScenesPlayerList();
        }
        if (pMessageManager) {
            pMessageManager->UpdateAIPendingMessages(fFrameTime);
        }
        UpdateLocalPlayersHUDInput();
        if (pMessageManager) pMessageManager->FlushAIMessages();
        if (VIDDevice* video = kernel->GetVIDDevice()) video->Update();
        result = RunLocalPlayersFrame();
        if (!kernel->GetWillShutdown()) {
            UpdateAudioListener();
            if (MOVPlayer* movies = kernel->GetMOVPlayer()) movies->Update();
            DestroyQueuedRuntimeObjects();
            UnloadQueuedScenes();
        }
        SendPluginEvent(KVEX::Plugin::kEventFrameEnd);
        ++iFrameCount;
        bInFrame = 0;
    }

    // What scripts asked for during the frame: a start resets the game itself.
    const u8 work = iAfterFrameWork;
    iAfterFrameWork = 0;
    if (work & kAfterFrameRun)
        Run();
    else if (work & kAfterFrameReset)
        Reset();
    return result;
}

bool Game::RunLocalPlayersFrame() {
    bool result = true;
    // Scripts may add or remove users: the frame runs the users there were when it began, each
    // held until its work is done. A user made meanwhile first runs in the next frame; one
    // removed meanwhile is passed over.
    aFramePlayers.Copy(aLocalPlayers);
    for (GamePlayer* user : aFramePlayers) user->AddRef();
    for (u32 i = 0; i < aFramePlayers.GetCount(); ++i) {
        GamePlayer* user = aFramePlayers[i];
        if (aLocalPlayers.Find(user) == kInvalidIndex) continue;
        if (Scene* preloading = user->GetPreloadingScene()) preloading->StepPreloading();
        const u32 status = user->GetEnvironment().iStatus;
        if (status == GamePlayer::kEnvironmentStatusLoading || status == GamePlayer::kEnvironmentStatusSaving ||
            status == GamePlayer::kEnvironmentStatusDeleting)
            user->UpdateEnvironmentStatus();
        if (bRunning) {
            if (AIController* controller = user->GetAIController()) result = controller->RunOneFrame(fFrameTime);
        }
        if (bRunning) {
            if (Scene* scene = user->GetScene()) scene->RunOneFrame(fFrameTime, iFrameCount);
        }
        if (bRunning) {
            if (HUDTree* hud = user->GetHUDTree()) hud->RunOneFrame(fFrameTime);
        }
    }
    for (GamePlayer* user : aFramePlayers) user->Release();
    aFramePlayers.RemoveAll(false);
    return result;
}

void Game::UpdateLocalPlayersHUDInput() {
    // Under the overlay movie the HUD keeps no focus and nothing is under the cursor.
    const bool overlayMoviePlaying = !sOverlayMoviePath.IsEmpty();
    for (u32 i = 0; i < aLocalPlayers.GetCount(); ++i) {
        const GamePlayer* user = aLocalPlayers[i];
        HUDTree* hud = user->GetHUDTree();
        if (!hud || !user->IsLocal()) continue;
        const GamePlayer::Viewport& viewport = user->GetViewport();
        GFXViewport hudViewport;
        hudViewport.x = viewport.fLeft;
        hudViewport.y = viewport.fTop;
        hudViewport.width = viewport.fWidth;
        hudViewport.height = viewport.fHeight;
        hud->SetViewport(hudViewport);
        hud->UpdateFromInput(overlayMoviePlaying);
    }
}

Object* Game::GetAudioListener() const {
    if (pGlobalAudioListener) return pGlobalAudioListener;
    const GamePlayer* user = GetPlayer(iDefaultPlayerID);
    if (!user) return nullptr;
    return user->GetActiveCamera() ? user->GetActiveCamera() : user->GetMainCamera();
}

void Game::UpdateAudioListener() {
    SNDDevice* sound = Kernel::GetInstance()->GetSNDDevice();
    if (!sound) return;
    const Object* listener = GetAudioListener();
    Vector3 position = {0.0f, 0.0f, 0.0f};
    Vector3 forward = {0.0f, 0.0f, -1.0f};
    Vector3 up = {0.0f, 1.0f, 0.0f};
    if (listener) {
        const Transform& transform = listener->GetTransform();
        position = transform.ComputeGlobalTranslation();
        const Vector3 z = transform.ComputeGlobalZAxis();
        forward = {-z.x, -z.y, -z.z};
        up = transform.ComputeGlobalYAxis();
    }
    sound->Update(position, forward, up);
}

void Game::UnloadQueuedScenes() {
    // Each ID leaves the queue before its scene goes, so scenes queued meanwhile stay queued.
    while (aScenesToUnload.GetCount() != 0) {
        const u32 last = aScenesToUnload.GetCount() - 1;
        const u32 sceneID = aScenesToUnload[last];
        aScenesToUnload.RemoveAt(last);
        const SceneRef* reference = GetReferencedScene(sceneID);
        Scene* scene = reference ? reference->pScene : nullptr;
        // A scene a local user is in stays loaded.
        if (!scene || IsSceneUsedByAnyLocalPlayer(sceneID)) continue;
        scene->AddRef();
        DestroySceneRuntimeObjects(scene);
        AdjustNextValidRuntimeObjectID();
        scene->StopPreloading(true);
        scene->Clear();
        if (oPlayerSceneUnloadedCallback) oPlayerSceneUnloadedCallback(scene);
        scene->Release();
    }
    if (pAIStack) pAIStack->CallGC(false);
}

void Game::DestroySceneRuntimeObjects(const Scene* scene) {
    for (u32 i = 0; i < hRuntimeObjects.GetCount();) {
        const Object* object = hRuntimeObjects.GetValueAt(i);
        // The next entry takes the place of a destroyed one.
        if (!object || object->GetScene() != scene || !DestroyRuntimeObject(hRuntimeObjects.GetKeyAt(i), false, false))
            ++i;
    }
}

}  // namespace EngineCore
}  // namespace Velmora
