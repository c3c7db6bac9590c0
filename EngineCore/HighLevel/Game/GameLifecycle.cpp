// Game: starting, resetting, pausing, resuming and stopping, each done as the kernel's current
// game. Work a script asks for in the middle of a frame that would tear down what the frame is
// using (the reset of a stop, a start) waits for the end of that frame.
#include "EngineCore/HighLevel/AI/AIController.h"
#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GameCurrentScope.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Game/MessageManager.h"
#include "EngineCore/HighLevel/HUD/HUDTree.h"
#include "EngineCore/HighLevel/Movie/MOVPlayer.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectModel.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Video/VIDDevice.h"
#include "EngineCore/KVEX/KVEXPlugin.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Files/FileManager.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Sound/SNDDevice.h"

namespace Velmora {
namespace EngineCore {

namespace {
const u32 kDefaultFrameTimeSampleCount = 16;

// Muting comes before suspending and after resuming: a suspended device ignores it.
void PauseSound(bool pause) {
    SNDDevice* sound = Kernel::GetInstance()->GetSNDDevice();
    if (!sound) return;
    if (pause) {
        sound->Mute(true);
        sound->Suspend(true);
    } else {
        sound->Suspend(false);
        sound->Mute(false);
    }
}
}  // namespace

bool Game::Run() {
    if (bRunning || bPaused) {
        bRunning = 1;
        bPaused = 0;
        return true;
    }
    if (bInFrame) {
        iAfterFrameWork |= kAfterFrameRun;
        return true;
    }
    Reset();
    Kernel::GetInstance()->SetStartupDataProfileName(sStartupProfileName);
    // A plug-in that does not register leaves the others and the game running.
    if (!RegisterAllNativePlugins())
        Log::Warning(Log::kCategoryGame, "Could not register all referenced native plugins !");
    if (GamePlayer* user = CreatePlayer(iDefaultPlayerID, Object::kRuntimeIDFlag, Object::kRuntimeIDFlag)) {
        for (u32 i = 0; i < hReferencedScenes.GetCount(); ++i) {
            if (Scene* scene = hReferencedScenes.GetValueAt(i).pScene) scene->Reinit();
        }
        // The new game starts with an empty HUD.
        if (HUDTree* hud = user->GetHUDTree()) hud->Reset();
        if (AIController* controller = user->GetAIController()) controller->Reinit();
    }
    {
        CurrentGameScope current(this);
        SendPluginEvent(KVEX::Plugin::kEventGameRun);
    }
    bRunning = 1;
    bPaused = 0;
    return true;
}

bool Game::Reset() {
    RestartFrameTimer();
    SetUseAverageFrameTime(false);
    ResetAverageFrameTimeSampleQueue(kDefaultFrameTimeSampleCount);
    bRunning = 0;
    bPaused = 0;
    if (bInFrame) {
        iAfterFrameWork |= kAfterFrameReset;
        return true;
    }
    {
        CurrentGameScope current(this);
        if (pMessageManager) pMessageManager->Reset();
        StopOverlayMovie();
        if (MOVPlayer* movies = Kernel::GetInstance()->GetMOVPlayer()) movies->Reset();
        if (SNDDevice* sound = Kernel::GetInstance()->GetSNDDevice()) sound->Reset();
        if (VIDDevice* video = Kernel::GetInstance()->GetVIDDevice()) video->Reset();
        DestroyAllPlayers();
        DestroyAllRuntimeObjects();
        RemoveAllObjectModelsForcedToBeLoaded();
        RemoveAllResourcesForcedToBeLoaded();
        // Queued scene IDs would clear scenes of the next run.
        aScenesToUnload.RemoveAll(true);
        UnloadAllReferencedScenes();
        UnregisterAllNativePlugins();
        hNewConnectedPlayers.RemoveAll(true);
        hNewDisconnectedPlayers.RemoveAll(true);
        if (pAIStack) pAIStack->Reinit();
        for (u32 i = 0; i < aDefaultPlayerAIModels.GetCount(); ++i) aDefaultPlayerAIModels[i]->Reload();
        if (pDefaultPlayerMainObjectModel) pDefaultPlayerMainObjectModel->Reload();
        if (pDefaultPlayerMainCameraModel) pDefaultPlayerMainCameraModel->Reload();
        SetGlobalAudioListenerObject(nullptr);
        if (FileManager* files = Kernel::GetInstance()->GetFileManager()) files->Reset();
    }
    fMinFrameTime = 0.0001f;
    fMaxFrameTime = 0.1f;
    fTotalFrameTime = 0.0f;
    fFrameTimeFactor = 1.0f;
    iFrameCount = 0;
    iDefaultPlayerID = 0;
    return true;
}

void Game::Pause() {
    if (!bRunning || bPaused) return;
    CurrentGameScope current(this);
    if (!sOverlayMoviePath.IsEmpty()) PauseOverlayMovie(true);
    // The scripts handle it now, before the game stops running.
    if (iFrameCount != 0 && pMessageManager) {
        SendOnApplicationWillPause();
        pMessageManager->FlushAIMessages();
    }
    bRunning = 0;
    bPaused = 1;
    if (GFXDevice* device = Kernel::GetInstance()->GetGFXDevice()) device->Flush(true);
    PauseSound(true);
    if (iFrameCount != 0) SendPluginEvent(KVEX::Plugin::kEventGamePause);
}

bool Game::Resume() {
    if (!bRunning && !bPaused) return Run();
    bRunning = 1;
    bPaused = 0;
    SetOption(kOptionViewportRotation, aOptions[kOptionViewportRotation], true);
    PauseSound(false);
    if (!sOverlayMoviePath.IsEmpty()) PauseOverlayMovie(false);
    // Delivered by the next frame.
    if (iFrameCount != 0) {
        SendPluginEvent(KVEX::Plugin::kEventGameResume);
        SendOnApplicationHasResumed();
    }
    return true;
}

void Game::Stop() {
    if (!bRunning && !bPaused) return;
    const bool wasPaused = bPaused != 0;
    StopOverlayMovie();
    {
        CurrentGameScope current(this);
        if (pMessageManager) {
            // Pending messages are dropped; the scripts hear of the end at once.
            pMessageManager->Reset();
            SendOnApplicationWillQuit();
            pMessageManager->FlushAIMessages();
        }
        SendPluginEvent(KVEX::Plugin::kEventGameStop);
    }
    // A paused game gives the sound back, or the next run would play muted.
    if (wasPaused) PauseSound(false);
    if (!Kernel::GetInstance()->GetWillShutdown()) Reset();
}

void Game::SendOnApplicationMessage(const char* handlerName) {
    if (!pMessageManager) return;
    const u32 count = aLocalPlayers.GetCount();
    for (u32 i = 0; i < count && i < aLocalPlayers.GetCount(); ++i) {
        GamePlayer* user = aLocalPlayers[i];
        pMessageManager->SendUserEventToHandlers(user, handlerName, nullptr, 0, 1, -1.0f);
        Log::MessageF(Log::kCategoryGame, "Sent application message: %s to user: %d", handlerName,
                      static_cast<int>(user->GetID()));
    }
}

void Game::UnloadAllReferencedScenes() {
    for (u32 i = 0; i < hReferencedScenes.GetCount(); ++i) {
        Scene* scene = hReferencedScenes.GetValueAt(i).pScene;
        if (!scene) continue;
        scene->StopPreloading(true);
        scene->Clear();
    }
}

}  // namespace EngineCore
}  // namespace Velmora
