// The client engine's pack loading: a pack the cache holds whole, and the numbered update packs that
// follow it, become the running game in a work folder of its own, with the devices it needs up.
#include <cstdio>

#include "ClientCore/Cache/CacheManager.h"
#include "ClientCore/Engine/ClientEngine.h"
#include "ClientCore/Engine/GameManager.h"
#include "ClientCore/Engine/LocalizationOptions.h"
#include "ClientCore/Engine/OptionsManager.h"
#include "ClientCore/Engine/SystemInfo.h"
#include "ClientCore/Network/HTTP/HTTPConnectionManager.h"
#include "ClientCore/Network/NetworkManager.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GameFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Digests/Crc32.h"
#include "EngineCore/LowLevel/Core/Files/FileManager.h"
#include "EngineCore/LowLevel/Core/Files/PakFile.h"
#include "EngineCore/LowLevel/Core/Memory/Memory.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Input/INPDevice.h"
#include "EngineCore/LowLevel/Sound/SNDDevice.h"

namespace Velmora {
namespace ClientCore {

using namespace EngineCore;

namespace {

const char kClientEnginePackSourcePath[] = "ClientCore/Engine/ClientEngine_Pack.cpp";
constexpr int kPackLogCategory = 102;
constexpr int kApplicationLogCategory = 113;
constexpr int kDeviceLogCategory = 114;
// The game options the client sets: full screen, and running inside a browser.
constexpr u32 kGameOptionFullScreen = 0;
constexpr u32 kGameOptionInBrowser = 26;

// Where a pack's native plug-ins go: the work path, or with external plug-ins the pack's own folder.
String PluginsPathFor(const String& localPath, const Kernel* kernel) {
    if (!PakFile::ExternalPluginsEnabled()) return kernel->GetWorkPath();
    String path(localPath);
    path.Replace('\\', '/');
    String folder, name;
    if (!path.SplitAfterLastSlash(folder, name, true)) return String("./");
    folder += "/";
    return folder;
}

// The part of a path after its last slash or backslash.
String FileNameOf(const String& path) {
    const char* text = path.GetText();
    const char* name = text;
    for (const char* c = text; *c; ++c)
        if (*c == '/' || *c == '\\') name = c + 1;
    return String(name);
}

// The client's translation of one of its error texts (the text itself when it has none).
String ClientErrorText(const char* key) {
    const String category("ClientCore_Error");
    const String text(key);
    return LocalizationOptions::GetTranslationFor(category, text);
}

}  // namespace

PakFile* ClientEngine::OpenCachedPack(const String& url, String& gameName, String& pluginsPath, String& localPath) {
    localPath = pCacheManager ? pCacheManager->GetCacheFileLocalPath(url) : String();
    const u32 headerSize = pCacheManager ? pCacheManager->GetCacheFileHeaderSize(url) : 0;
    pluginsPath = PluginsPathFor(localPath, pKernel);
    PakFile* pak = nullptr;
    if (!Alloc(pak, true, kClientEnginePackSourcePath, __LINE__, Memory::kCategoryMisc)) return nullptr;
    if (localPath.IsEmpty() ||
        !pak->LoadPakFile(localPath, false, &gameName, String("gam"), headerSize, false, &pluginsPath)) {
        Free(pak);
        return nullptr;
    }
    if (FileManager* files = pKernel->GetFileManager()) files->AddPakFile(pak);
    pak->SetUsePakSystem(true);
    return pak;
}

String ClientEngine::UpdatePackBaseName(const String& packURL) const {
    const String localPath = pCacheManager ? pCacheManager->GetCacheFileLocalPath(packURL) : String();
    const String& updatePath = pOptionsManager ? pOptionsManager->GetUpdatePath() : String();
    if (localPath.IsEmpty() || updatePath.IsEmpty()) return packURL;
    String name(updatePath);
    name += FileNameOf(localPath);
    return name;
}

u32 ClientEngine::LoadUpdatePacks(const String& packURL) {
    String name = UpdatePackBaseName(packURL);
    u32 loaded = 0;
    for (u32 n = 1;; ++n) {
        char suffix[16];
        const int suffixLength = std::snprintf(suffix, sizeof(suffix), n < 10 ? "s0%u" : "s%u", n);
        // A name too short for the suffix has no update packs.
        if (name.GetCharCount() < static_cast<u32>(suffixLength)) break;
        name = name.Left(name.GetCharCount() - suffixLength);
        name += suffix;
        if (CacheManager::CacheGetFileStatus(name, pCacheManager) != 1.0f) break;
        String gameName(pKernel->GetGameFactory()->GetGameFolder());
        String pluginsPath, localPath;
        if (!OpenCachedPack(name, gameName, pluginsPath, localPath)) {
            Log::MessageF(kPackLogCategory, "%s failed to load", localPath.GetText());
            pKernel->HandleCorruptPakFile();
            break;
        }
        Log::MessageF(kPackLogCategory, "%s loaded", localPath.GetText());
        ++loaded;
    }
    return loaded;
}

bool ClientEngine::StartPackDevices() {
    GFXDevice* device = pKernel->GetGFXDevice();
    if (!device || !device->IsInitialized()) {
        if (!InitGraphics(pGraphicContainer)) {
            const String text = ClientErrorText("Cannot create Graphics Device");
            const String adapter = device ? device->DetectPrimaryDisplayAdapter() : String("Unknown");
            Log::ErrorF(kDeviceLogCategory, "%s[HTTP]VENDOR=%s", text.GetText(), adapter.GetText());
            return false;
        }
        ApplyGraphicsOptions();
    }
    if (INPDevice* input = pKernel->GetINPDevice()) {
        if (!input->IsInitialized()) input->Init();
        if (pInputContainer) input->SetWindow(pInputContainer);
        // Keys and buttons pressed while the pack loaded belong to no game.
        input->Reset();
        input->EnableMouseHandling();
        input->EnableKeyboardHandling();
        input->EnableJoypadHandling();
    }
    SNDDevice* sound = pKernel->GetSNDDevice();
    if (sound && !sound->IsInitialized() && sound->Init()) ApplyAudioOptions();
    return true;
}

void ClientEngine::SetApplicationWorkFolder(const String& packURL) {
    String base(GetWorkPath());
    if (base.IsEmpty() || iClientType == kClientTypeNone) base = SystemInfo::GetWorkDirectory();
    if (base.IsEmpty() || base.GetText()[base.GetCharCount() - 1] != '/') base += "/";
    const u32 id = pGame->GetID() ? pGame->GetID() : Crc32::Compute(packURL.GetText());
    char key[16];
    std::snprintf(key, sizeof(key), "%.8x/", id);
    SystemInfo::SetAppKey(String(key));
    base += key;
    pKernel->SetWorkPath(base);
}

bool ClientEngine::LoadPackFile(const String& packURL) {
    if (!pKernel) return false;
    Log::MessageF(kPackLogCategory, "Loading %s", packURL.GetText());
    if (pNetworkManager) pNetworkManager->SetHTTPRootURLIfEmpty(sLoadingData);
    if (!StartPackDevices()) {
        sLoadFailure = "the graphics device cannot be created";
        return false;
    }

    String gameName(pKernel->GetGameFactory()->GetGameFolder());
    String pluginsPath, localPath;
    PakFile* pak = OpenCachedPack(packURL, gameName, pluginsPath, localPath);
    if (!pak) {
        Log::ErrorF(kPackLogCategory, "%s failed to load", packURL.GetText());
        sLoadFailure = "it is not a pack, or it is damaged";
        SetGame(nullptr);
        if (pGameManager) pGameManager->InitGame(nullptr, String());
        pKernel->HandleCorruptPakFile();
        return false;
    }
    Log::MessageF(kPackLogCategory, "%s loaded", packURL.GetText());
    if (GFXDevice* device = pKernel->GetGFXDevice()) device->PreloadShadersFromPackFile(pak);

    if (iClientType == kClientTypePlay) LoadUpdatePacks(packURL);

    // The reference the factory gives is the engine's.
    if (pGame) pGame->Release();
    pGame = pKernel->GetGameFactory()->GetGame(gameName);
    if (!pGame) {
        const String text = ClientErrorText("Cannot load Application");
        Log::ErrorF(kApplicationLogCategory, "%s : %s", text.GetText(), gameName.GetText());
        sLoadFailure = "its game cannot be made";
        return false;
    }
    // The game finds its plug-ins where the pack put them (the game's own folder below the work
    // path, or beside the pack with external plug-ins); a pack without plug-ins leaves it be.
    if (!pluginsPath.IsEmpty()) pGame->SetPluginsFolder(pluginsPath);

    ApplyGameOptions();
    SetApplicationWorkFolder(packURL);
    const String packText = iLoadingState == 1 ? String() : packURL;
    if (pCacheManager) pCacheManager->InitGame(packText);

    pGame->SetOption(kGameOptionFullScreen, pOptionsManager && pOptionsManager->GetFullScreenState(), false);
    pGame->SetOption(kGameOptionInBrowser, iClientType == kClientTypeNone, false);
    if (pNetworkManager && pNetworkManager->GetHTTPConnectionManager())
        pNetworkManager->GetHTTPConnectionManager()->SetUseBrowserForStreams(iClientType == kClientTypeNone);
    pGame->SetOptionCallback(&GameSetOption, this);
    pGame->SetPackPath(localPath);
    pGame->SetPlayOverlayExternalMovieCallback(pPlayOverlayMovieCallback ? &GamePlayOverlayMovie : nullptr,
                                               pPlayOverlayMovieCallback ? this : nullptr);
    pGame->SetStopOverlayExternalMovieCallback(pStopOverlayMovieCallback ? &GameStopOverlayMovie : nullptr,
                                               pStopOverlayMovieCallback ? this : nullptr);
    ApplyCacheOptions();
    if (pCacheManager) pCacheManager->LoadIncomingPack(iLoadingState != 1);
    pGame->SetStopCallback(&GameStop, this);
    if (pGameManager) pGameManager->InitGame(pGame, packText);
    // The game file's device options reach the device that is up by now.
    pGame->ApplyGraphicsDeviceOptions();
    if (pOptionsManager) pOptionsManager->LoadCustomOptions(String(), false);
    return true;
}

}  // namespace ClientCore
}  // namespace Velmora
