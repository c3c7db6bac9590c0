// The client engine's lifetime: construction, start, closing a game and the ordered shutdown.
#include "ClientCore/Engine/ClientEngine.h"

#include <csignal>
#include <cstdlib>
#include <cstring>

#include "ClientCore/Cache/CacheManager.h"
#include "ClientCore/Engine/ClientVersion.h"
#include "ClientCore/Engine/GameManager.h"
#include "ClientCore/Engine/OptionsManager.h"
#include "ClientCore/Engine/SystemInfo.h"
#include "ClientCore/Network/NetworkManager.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/Resource.h"
#include "EngineCore/LowLevel/Core/Files/File.h"
#include "EngineCore/LowLevel/Core/Files/FileUtils.h"
#include "EngineCore/LowLevel/Core/Memory/Memory.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace ClientCore {

using namespace EngineCore;

namespace {

// Brings the client up and takes it down again around one kernel instance. Init takes the kernel,
// settles the work folder, then creates the options, network, game and cache managers in that
// order, since later ones read settings from or link to earlier ones. A failed Init cleans up
// nothing itself: the destructor tests or frees whatever was reached. CloseGame returns the
// managers to a state without a game and needs them alive, so the destructor calls it before
// freeing them.
const char kClientEngineSourcePath[] = "ClientCore/Engine/ClientEngine.cpp";
// The log category of the system report.
constexpr int kLogCategorySystem = 110;

// Alloc fills the engine's own member through the reference, so a manager created before a later
// failure is still found by the destructor.
template <typename T>
bool Create(T*& manager, u8 category = Memory::kCategoryMisc) {
    if (Alloc(manager, true, kClientEngineSourcePath, __LINE__, category)) return true;
    Log::Warning(Log::kCategoryNone, "Client engine: out of memory for a manager");
    return false;
}

void LogSystemReport() {
    for (unsigned i = 0; i < SystemInfo::GetNumberOfProcessors(); ++i) {
        Log::MessageF(kLogCategorySystem, "Processor %i :", static_cast<int>(i));
        Log::MessageF(kLogCategorySystem, "Processor Type : %s", SystemInfo::GetProcessorType(i).GetText());
        Log::MessageF(kLogCategorySystem, "Processor Speed : %s", SystemInfo::GetProcessorSpeed(i).GetText());
    }
    Log::MessageF(kLogCategorySystem, "Display Settings : %s", SystemInfo::GetDisplaySettings().GetText());
    Log::MessageF(kLogCategorySystem, "OSVersion : %s", SystemInfo::GetOSVersion().GetText());
    Log::MessageF(kLogCategorySystem, "Plugin Version release : %s", VELMORA_CLIENT_VERSION_TEXT);
}

}  // namespace

// The null pointers let the destructor run correctly even if Init was never called or stopped
// halfway.
ClientEngine::ClientEngine()
    : iLoadingState(0),
      pKernel(nullptr),
      pGame(nullptr),
      pNetworkManager(nullptr),
      pGameManager(nullptr),
      pCacheManager(nullptr),
      pOptionsManager(nullptr),
      pInputContainer(nullptr),
      pGraphicContainer(nullptr),
      aInputRect{0, 0, 0, 0},
      szWorkPath(nullptr),
      bStopRequested(false),
      bGameEnded(false),
      bRestartRequested(true),
      iClientType(kClientTypePlay),
      pStopCallback(nullptr),
      pStopCallbackUserData(nullptr),
      iRenderingErrorCount(0),
      bRenderingErrorStopDone(false),
      bDataPackRequested(false),
      pPlayOverlayMovieCallback(nullptr),
      pPlayOverlayMovieUserData(nullptr),
      pStopOverlayMovieCallback(nullptr),
      pStopOverlayMovieUserData(nullptr),
      bContextMenuEnabled(true) {}

ClientEngine::~ClientEngine() {
    // The kernel is marked for shutdown before the game closes, so the teardown below already runs
    // with that mark set.
    Stop();
    if (pGame) CloseGame(false);
    // The host's handles end with the engine, before the kernel that their resources need.
    for (Resource* resource : aHostResources) resource->Release();
    aHostResources.RemoveAll();
    ResetCursor();
    sContextMenuLocalization.Empty();
    oMenuContext.Shutdown();
    SystemInfo::SetAppKey(String());
    Free(pNetworkManager);
    Free(pGameManager);
    Free(pCacheManager);
    Free(pOptionsManager);
    if (pKernel) {
        // The callback carries this engine as its user data, so it is removed before the engine
        // goes away.
        pKernel->SetPackLaunchCallback(nullptr, nullptr);
        // Their storage goes back to the string pools before the kernel stops.
        sLoadingData.Empty();
        sDataPackURL.Empty();
        sEnvironmentURL.Empty();
        sQuitURL.Empty();
        sStartUpEnvironment.Empty();
        sLoadFailure.Empty();
        // Init may have failed with the kernel obtained but not initialised; such a kernel is not
        // shut down.
        if (pKernel->IsInitialized()) pKernel->Shutdown();
    }
    SetWorkPath(nullptr);
}

bool ClientEngine::Init() {
    oSystemCursor.SetShape(SystemCursor::kArrow);
    pKernel = Kernel::GetInstance();
    if (!pKernel) return false;
    // A kernel that is already initialised is used as it is; Init is called on it only otherwise.
    if (!pKernel->IsInitialized() && !pKernel->Init(Kernel::kModeRuntime)) return false;
    iRenderingErrorCount = 0;
    bRenderingErrorStopDone = false;
    pKernel->SetPackLaunchCallback(&KernelPackLaunch, this);
    // A peer that closes its end must not end the client.
    std::signal(SIGPIPE, SIG_IGN);

    String workPath(GetWorkPath());
    // Client type 0 uses the engine directory even when the host set a work path.
    if (workPath.IsEmpty() || iClientType == kClientTypeNone) workPath = SystemInfo::GetEngineDirectory();
    const u32 length = workPath.GetCharCount();
    // File names are later appended directly to the work path, so "/tmp/v" becomes "/tmp/v/" here.
    // The length test comes first because length - 1 would wrap around for an empty path.
    if (length != 0 && iClientType != kClientTypeNone && workPath.GetText()[length - 1] != '/') workPath += '/';
    FileUtils::CreateDirectory(workPath);
    pKernel->SetWorkPath(workPath);

    // The cache manager installs its own below.
    File::SetOpenCacheFileCallback(nullptr, nullptr);
    File::SetCloseCacheFileCallback(nullptr, nullptr);

    if (!Create(pOptionsManager)) return false;
    pOptionsManager->SetLogPath(String(pKernel->GetWorkPath()) += "KVEClient.log");
    pOptionsManager->SetShowLog(true);
    pOptionsManager->Init(this);
    pOptionsManager->SetOwnConfig(SystemInfo::GetEngineDirectory() += "KVEClient.cfg");
    // A stop requested before or during the options' start ends Init here, before any network or
    // cache manager exists.
    if (WantStop()) return false;

    // Both are created before either is initialised, because each Init takes the other manager.
    if (!Create(pNetworkManager, Memory::kCategoryNetwork) || !Create(pGameManager)) return false;
    pNetworkManager->Init(pKernel, pGameManager);
    pGameManager->Init(pNetworkManager);
    // A type set before Init was only stored, as there was no network manager to receive it; it is
    // passed on now.
    pNetworkManager->SetClientType(iClientType);
    pNetworkManager->SetTrustedCAFile(pOptionsManager->GetTrustedCAFile());
    if (!Create(pCacheManager, Memory::kCategoryCache)) return false;
    pCacheManager->Init(pNetworkManager, pKernel);
    pCacheManager->SetCachePath(String(pKernel->GetWorkPath()) += "Cache");
    pCacheManager->SetGameKey(String());
    pCacheManager->SetClearCacheOnQuit(pOptionsManager->GetEmptyCacheOnQuit());

    oMenuContext.InitControls(this);
    LogSystemReport();
    return true;
}

// The member is cleared first and the local pointer keeps the reference, so code reached from the
// calls below finds no current game. The loading state drops to 0 before the game stops, and
// GameStop acts only in state 5, so closing a game this way does not open the quit URL or notify
// the host.
bool ClientEngine::CloseGame(bool restarting) {
    Game* game = pGame;
    pGame = nullptr;
    iLoadingState = 0;
    if (pGameManager) pGameManager->Reset(restarting);
    if (pCacheManager) pCacheManager->InitGame(String());
    if (pGameManager) pGameManager->InitGame(nullptr, String());
    if (game) {
        if (game->IsRunning() || game->IsPaused()) {
            game->Stop();
            game->SetPlayOverlayExternalMovieCallback(nullptr, nullptr);
            game->SetStopOverlayExternalMovieCallback(nullptr, nullptr);
        }
        // Gives back the reference taken in SetGame, last, because the game is still used above.
        game->Release();
    }
    sDataPackURL.Empty();
    sEnvironmentURL.Empty();
    return true;
}

// Takes a reference of its own; the caller keeps its own. Setting the game already held changes no
// count.
void ClientEngine::SetGame(Game* game) {
    if (game == pGame) return;
    if (game) game->AddRef();
    if (pGame) pGame->Release();
    pGame = game;
}

void ClientEngine::HoldHostResource(Resource* resource) {
    if (!resource) return;
    // Each call brings one reference. For a resource handed out twice, the second reference is
    // released at once and the list still holds one, which the destructor releases.
    if (aHostResources.Find(resource) != kInvalidIndex)
        resource->Release();
    else
        aHostResources.Add(resource);
}

// Only sets marks and tears nothing down, so repeating it is harmless. Before Init there is no
// kernel to mark, but Init then fails at its WantStop check.
void ClientEngine::Stop() {
    bStopRequested = true;
    if (pKernel) pKernel->SetWillShutdown();
}

// Keeps a private copy, terminator included: "abc" takes 4 bytes. The old copy is freed first, so
// path must not point into it. If the allocation fails, the path reads as empty. Init hands the
// path to the kernel, so a later call changes only this copy.
void ClientEngine::SetWorkPath(const char* path) {
    std::free(szWorkPath);
    szWorkPath = nullptr;
    if (!path || !*path) return;
    const size_t size = std::strlen(path) + 1;
    szWorkPath = static_cast<char*>(std::malloc(size));
    if (szWorkPath) std::memcpy(szWorkPath, path, size);
}

void ClientEngine::SetClientType(int type) {
    iClientType = type;
    if (pNetworkManager) pNetworkManager->SetClientType(type);
}

void ClientEngine::CastClientStopCallback() {
    if (pStopCallback) pStopCallback(pStopCallbackUserData);
}

bool ClientEngine::CastClientPlayOverlayMovie(const char* name) {
    // False means either that no callback is set or that the host's callback returned false; the
    // caller cannot tell which.
    return pPlayOverlayMovieCallback && pPlayOverlayMovieCallback(name, pPlayOverlayMovieUserData);
}

void ClientEngine::CastClientStopOverlayMovie() {
    if (pStopOverlayMovieCallback) pStopOverlayMovieCallback(pStopOverlayMovieUserData);
}

}  // namespace ClientCore
}  // namespace Velmora
