// The client engine's frame and loading machine: the loading pack, then the data pack it launches,
// then the environment document, then the game on its own; the pack-launch, stop and overlay-movie
// callbacks.
#include "ClientCore/Cache/CacheManager.h"
#include "ClientCore/Engine/ClientEngine.h"
#include "ClientCore/Engine/GameManager.h"
#include "ClientCore/Network/HTTP/HTTPConnectionManager.h"
#include "ClientCore/Network/NetworkManager.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Files/FileManager.h"
#include "EngineCore/LowLevel/Core/Files/FileUtils.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "EngineCore/LowLevel/Input/INPDevice.h"
#include "Platform/Linux/LinuxInput.h"

namespace Velmora {
namespace ClientCore {

using namespace EngineCore;

namespace {

constexpr int kLoadingLogCategory = 102;
constexpr int kEnvironmentLogCategory = 113;
// Frames with a rendering error before the game-stop handling runs.
constexpr int kRenderingErrorLimit = 4;
constexpr INPDevice::Key kKeyReturn = 35;
constexpr unsigned kModifierOption = 0x800;
const char kFileURLPrefix[] = "file://";
const char kInlineEnvironmentPrefix[] = "<Env>";
// The cache's progress of a file it will not have.
constexpr float kCacheFailed = -2.0f;

enum LoadingState {
    kIdle = 0,
    kLoadingPackAwaited = 1,
    kLoadingPackRuns = 2,
    kDataPackAwaited = 3,
    kEnvironmentAwaited = 4,
    kDataPackRuns = 5
};

// The file a local address names: a "file://" URL's path, or an address without a scheme as it
// is; empty for any other.
String LocalPathOf(const String& url) {
    const u32 prefix = sizeof(kFileURLPrefix) - 1;
    if (url.BeginsBy(String(kFileURLPrefix))) return url.Mid(prefix, url.GetCharCount() - prefix);
    return url.FindFirst("://") == kInvalidIndex ? url : String();
}

}  // namespace

void ClientEngine::AllowPackFolder(const String& url) {
    if (!pNetworkManager || !url.BeginsBy(String(kFileURLPrefix))) return;
    const String path = LocalPathOf(url);
    String folder, name;
    // A bare name is read from the working folder.
    if (!path.SplitAfterLastSlash(folder, name, true))
        folder = ".";
    else if (folder.IsEmpty())
        folder = "/";
    pNetworkManager->AddLocalRoot(folder);
}

bool ClientEngine::IsPackUnavailable(const String& url, float progress) {
    const String request = pNetworkManager ? pNetworkManager->BuildValidUrl(url, String()) : url;
    const String path = LocalPathOf(request);
    if (progress == kCacheFailed) {
        if (path.IsEmpty())
            sLoadFailure = "its download failed";
        else if (FileUtils::FileExists(path) && !pCacheManager->IsLocalPathAllowed(path))
            sLoadFailure = "it lies outside the allowed folders";
        else
            sLoadFailure = "it cannot be read";
        return true;
    }
    // A local file is there or not at once; a download may still come.
    if (!pCacheManager->IsMissingLocalFile(request)) return false;
    sLoadFailure = "there is no such file";
    return true;
}

void ClientEngine::FailLoading(const String& url) {
    Log::ErrorF(kLoadingLogCategory, "Cannot load the pack %s: %s", url.GetText(), sLoadFailure.GetText());
    Stop();
    GameStop(nullptr, this);
}

void ClientEngine::RequestPack(const String& url) {
    if (!pCacheManager || !pNetworkManager) return;
    AllowPackFolder(url);
    pCacheManager->SendFileRequest(url, pNetworkManager->BuildValidUrl(url, String()), String(), String(), nullptr,
                                   nullptr, nullptr, false, false);
}

bool ClientEngine::InitLoading() {
    bGameEnded = false;
    bRestartRequested = false;
    bDataPackRequested = false;
    sLoadFailure.Empty();
    if (!pKernel) return false;
    if (sLoadingData.IsEmpty()) {
        Log::Message(kLoadingLogCategory, "No Loading Pack");
        // The data pack holds a game: the cache must not mount it as a pack of resources.
        if (pCacheManager) pCacheManager->LoadIncomingPack(false);
        iLoadingState = kDataPackAwaited;
        return true;
    }
    if (pCacheManager && pNetworkManager) {
        pCacheManager->LoadIncomingPack(false);
        pNetworkManager->SetHTTPRootURLIfEmpty(sLoadingData);
        RequestPack(sLoadingData);
    }
    iLoadingState = kLoadingPackAwaited;
    return true;
}

bool ClientEngine::KernelPackLaunch(const String& dataPackURL, const String& environmentURL, void* engine) {
    ClientEngine* self = static_cast<ClientEngine*>(engine);
    if (!self) return false;
    self->sDataPackURL = dataPackURL;
    self->sEnvironmentURL = environmentURL == "none" ? String() : environmentURL;
    self->bDataPackRequested = false;
    // The pack holds a game: the cache must not mount it as a pack of resources when it arrives.
    if (self->pCacheManager) self->pCacheManager->LoadIncomingPack(false);
    self->iLoadingState = kDataPackAwaited;
    return true;
}

bool ClientEngine::RunLoadingPackStep() {
    if (!pCacheManager) return true;
    const float progress = pCacheManager->GetCacheFileProgress(sLoadingData, false);
    if (progress != 1.0f && !IsPackUnavailable(sLoadingData, progress)) return true;
    if (progress != 1.0f || !LoadPackFile(sLoadingData)) {
        FailLoading(sLoadingData);
        return false;
    }
    if (iClientType == kClientTypeOptions || iClientType == kClientTypeAbout) {
        WriteOptionVariables();
    } else if (!sStartUpEnvironment.IsEmpty()) {
        Log::Message(kEnvironmentLogCategory, sStartUpEnvironment.GetText());
        if (pGameManager) pGameManager->GetPendingDocument().CreateFromString(sStartUpEnvironment.GetText());
        sStartUpEnvironment.Empty();
    }
    iLoadingState = kLoadingPackRuns;
    return true;
}

bool ClientEngine::RunDataPackStep() {
    if (sDataPackURL.IsEmpty()) return true;
    if (!bDataPackRequested) {
        // Once per pack: its folder may be read, and a network pack nobody asked the cache for (no
        // loading pack requested it) is asked for.
        bDataPackRequested = true;
        AllowPackFolder(sDataPackURL);
        if (pCacheManager && !sDataPackURL.BeginsBy(String(kFileURLPrefix)) && !pCacheManager->FindEntry(sDataPackURL))
            RequestPack(sDataPackURL);
    }
    const float progress = CacheManager::CacheGetFileStatus(sDataPackURL, pCacheManager);
    if (progress != 1.0f) {
        if (!pCacheManager || !IsPackUnavailable(sDataPackURL, progress)) return true;
        FailLoading(sDataPackURL);
        return false;
    }
    if (pGame) {
        if (pGame->IsRunning() || pGame->IsPaused()) pGame->Stop();
        if (pGameManager) pGameManager->InitGame(nullptr, String());
        SetGame(nullptr);
    }
    if (!LoadPackFile(sDataPackURL)) {
        FailLoading(sDataPackURL);
        return false;
    }
    if (!sEnvironmentURL.IsEmpty() && pGameManager) {
        if (sEnvironmentURL.BeginsBy(String(kInlineEnvironmentPrefix))) {
            pGameManager->GetPendingDocument().CreateFromString(sEnvironmentURL.GetText());
        } else if (!pGameManager->GetEnvironnementConfig(sEnvironmentURL)) {
            // The document will not come: the game runs without it.
            Log::WarningF(kEnvironmentLogCategory, "The environment %s cannot be had", sEnvironmentURL.GetText());
            sEnvironmentURL.Empty();
        }
    }
    iLoadingState = kEnvironmentAwaited;
    return true;
}

bool ClientEngine::RunLoadingStep(bool& frameResult) {
    frameResult = false;
    if (iLoadingState == kLoadingPackAwaited) return RunLoadingPackStep();
    if (iLoadingState == kDataPackAwaited) {
        if (!RunDataPackStep()) return false;
        if (iLoadingState != kEnvironmentAwaited) return true;
    } else if (iLoadingState != kEnvironmentAwaited) {
        return true;
    }
    if (sEnvironmentURL.IsEmpty() || !pGameManager) {
        iLoadingState = kDataPackRuns;
        return true;
    }
    // The game waits for its document while it is on its way.
    frameResult = true;
    if (pGameManager->GetPendingDocument().IsEmpty()) {
        if (pGameManager->IsEnvironmentDocumentAwaited()) return false;
        // Its transfer ended without one: the game runs without it.
        Log::WarningF(kEnvironmentLogCategory, "The environment %s cannot be had", sEnvironmentURL.GetText());
        sEnvironmentURL.Empty();
        iLoadingState = kDataPackRuns;
        return true;
    }
    pGameManager->RunOneFrame();
    if (pGameManager->GetPendingDocument().IsEmpty()) {
        sEnvironmentURL.Empty();
        iLoadingState = kDataPackRuns;
    }
    return false;
}

bool ClientEngine::RunOneFrame() {
    UpdateCursor();
    if (bRestartRequested) {
        if (iLoadingState != kIdle && iLoadingState != kDataPackAwaited) CloseGame(true);
        InitLoading();
        return false;
    }
    if (WantStop()) {
        CloseGame(false);
        return false;
    }
    if (pNetworkManager) {
        pNetworkManager->RunOneFrame();
        if (pKernel && pKernel->GetFileManager()) pKernel->GetFileManager()->Update();
    }
    bool stepResult;
    if (!RunLoadingStep(stepResult)) return stepResult;

    if (!pGame) return false;
    if (pGameManager) pGameManager->RunOneFrame();
    if (WantStop()) return false;
    if (pGame->IsRunning() || pGame->IsPaused()) pKernel->RunOneFrame();
    if (iLoadingState == kDataPackRuns) bGameEnded = !pGame->IsRunning() && !pGame->IsPaused();
    if (WantStop()) return false;

    if (iClientType == kClientTypeOptions || iClientType == kClientTypeAbout) {
        ExchangeOptionVariables();
    } else {
        INPDevice* input = pKernel->GetINPDevice();
        if (input && input->IsKeyDown(kKeyReturn) && pInputContainer &&
            (pInputContainer->GetKeyModifiers() & kModifierOption)) {
            ChangeFullScreenState();
        }
        DisplayMenuContext();
    }
    if (WantStop()) return false;

    if (pKernel->GetLastRenderingError()) ++iRenderingErrorCount;
    if (iRenderingErrorCount >= kRenderingErrorLimit) {
        // Once per session: a stop handling every frame would reopen the quit URL every frame.
        if (!bRenderingErrorStopDone) {
            bRenderingErrorStopDone = true;
            GameStop(pGame, this);
        }
        return false;
    }
    return true;
}

void ClientEngine::GameStop(Game*, void* engine) {
    ClientEngine* self = static_cast<ClientEngine*>(engine);
    if (!self || self->iLoadingState != kDataPackRuns) return;
    self->SetFullScreenState(false);
    if (self->pNetworkManager && !self->sQuitURL.IsEmpty()) {
        if (HTTPConnectionManager* http = self->pNetworkManager->GetHTTPConnectionManager())
            http->OpenURL(self->sQuitURL, String("_self"));
    }
    self->CastClientStopCallback();
}

bool ClientEngine::GamePlayOverlayMovie(Game*, const String& movieName, void* engine) {
    ClientEngine* self = static_cast<ClientEngine*>(engine);
    return self && self->CastClientPlayOverlayMovie(movieName.GetText());
}

void ClientEngine::GameStopOverlayMovie(Game*, void* engine) {
    if (engine) static_cast<ClientEngine*>(engine)->CastClientStopOverlayMovie();
}

}  // namespace ClientCore
}  // namespace Velmora
