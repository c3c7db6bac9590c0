// Kernel lifecycle: the start-up and shut-down order of the engine's services.
#include "EngineCore/Kernel/Kernel.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include "EngineCore/HighLevel/AI/AIInstance.h"
#include "EngineCore/HighLevel/AI/API/AINativeAPI.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPI.h"
#include "EngineCore/HighLevel/AI/API/Object/AIScriptAPIObject.h"
#include "EngineCore/HighLevel/AI/AIVariable.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GameFactory.h"
#include "EngineCore/HighLevel/Graphics/Draw/GFXMaterialDescriber.h"
#include "EngineCore/HighLevel/Graphics/Fonts/GFXFont.h"
#include "EngineCore/HighLevel/Graphics/Materials/GFXTemporaryMaterialMaker.h"
#include "EngineCore/HighLevel/Graphics/Particles/GFXParticleSystemUpdater.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTemporaryTextureMaker.h"
#include "EngineCore/HighLevel/Movie/MOVPlayer.h"
#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/HighLevel/Object/ObjectModelFactory.h"
#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/HighLevel/Scene/SceneDynamicsManager.h"
#include "EngineCore/HighLevel/Scene/SceneFactory.h"
#include "EngineCore/HighLevel/Scene/SceneOceanUpdater.h"
#include "EngineCore/HighLevel/Scripting/Script.h"
#include "EngineCore/HighLevel/Video/VIDDevice.h"
#include "EngineCore/Kernel/KernelNetworkInfos.h"
#include "EngineCore/Kernel/Localization.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/KVEX/KVEXAIVariable.h"
#include "EngineCore/LowLevel/Core/Digests/Crc32.h"
#include "EngineCore/LowLevel/Core/Files/CaseInsensitiveLookup.h"
#include "EngineCore/LowLevel/Core/Files/FileContext.h"
#include "EngineCore/LowLevel/Core/Files/FileManager.h"
#include "EngineCore/LowLevel/Core/Math/Math.h"
#include "EngineCore/LowLevel/Core/Math/Perlin.h"
#include "EngineCore/LowLevel/Core/Memory/Memory.h"
#include "EngineCore/LowLevel/Core/Strings/StringManager.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "EngineCore/LowLevel/Core/System/SystemUtils.h"
#include "EngineCore/LowLevel/Core/Threads/Thread.h"
#include "EngineCore/LowLevel/Core/Threads/Timer.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXResourceContext.h"
#include "EngineCore/LowLevel/Input/INPDevice.h"
#include "EngineCore/LowLevel/Input/LocationManager.h"
#include "EngineCore/LowLevel/Sound/SNDDevice.h"

namespace Velmora {
namespace EngineCore {

Kernel Kernel::oTheKernel;

namespace {
const char* const kKernelSourcePath = "EngineCore/Kernel/Kernel";

// A host that exits with the kernel started: the kernel stops before the engine's static objects,
// which its shutdown still uses, are destroyed (they were all made before the first start).
void ShutdownKernelAtExit() { Kernel::GetInstance()->Shutdown(); }

struct LogCategoryName {
    int iNumber;
    const char* szName;
};
const LogCategoryName kLogCategories[] = {
    {Log::kCategoryDebug, "Debug"},     {Log::kCategoryRendering, "Rendering"}, {Log::kCategoryLoadSave, "Load/Save"},
    {Log::kCategoryImport, "Import"},   {Log::kCategoryScripting, "Scripting"}, {Log::kCategoryGame, "Game"},
    {Log::kCategorySound, "Sound"},     {Log::kCategoryExport, "Export"},       {Log::kCategoryEditor, "Editor"},
    {Log::kCategoryNetwork, "Network"},
};
}  // namespace

Kernel::Kernel()
    : bInitialized(false),
      bWillShutdown(false),
      eMode(kModeRuntime),
      iEmbedded(0),
      iDefaultHeaderVariant(3),
      pMainThreadID(Thread::GetCallingThreadID()),
      pTimer(nullptr),
      pObjectFactory(nullptr),
      pObjectModelFactory(nullptr),
      pResourceFactory(nullptr),
      pSceneFactory(nullptr),
      pGameFactory(nullptr),
      pAIScriptAPI(nullptr),
      pAINativeAPI(nullptr),
      pGFXDevice(nullptr),
      pMainRenderTarget(nullptr),
      pRenderer(nullptr),
      pSceneToRender(nullptr),
      pINPDevice(nullptr),
      pSNDDevice(nullptr),
      pMOVPlayer(nullptr),
      pVIDDevice(nullptr),
      pParticleSystemUpdater(nullptr),
      pSceneOceanUpdater(nullptr),
      pFileManager(nullptr),
      pLocationManager(nullptr),
      pLocalization(nullptr),
      pNetworkInfos(nullptr),
      pCurrentGame(nullptr),
      pCurrentAIStack(nullptr),
      iLastAIErrorScriptLine(0),
      pLastAIErrorScript(nullptr),
      bLastRenderingError(false) {}

Kernel::~Kernel() { Shutdown(); }

bool Kernel::Init(Mode mode) {
    if (bInitialized) return true;
    static const bool bShutdownAtExit = std::atexit(ShutdownKernelAtExit) == 0;
    (void)bShutdownAtExit;
    eMode = mode;
    Crc32::Init();
    Math::Init();
    Perlin::Init();
    Log::Init();
    SystemUtils::Init();
    GFXFont::Init();
    RegisterLogCategories();
    RegisterAllocCategories();
    SceneDynamicsManager::Init();
    // Each manager is made with the engine allocator, in this order; one that cannot be had stays
    // null and everything that uses it checks first.
    Alloc(pTimer, true, kKernelSourcePath, __LINE__, 0);
    Alloc(pObjectFactory, true, kKernelSourcePath, __LINE__, 0);
    Alloc(pObjectModelFactory, true, kKernelSourcePath, __LINE__, 0);
    Alloc(pResourceFactory, true, kKernelSourcePath, __LINE__, 0);
    Alloc(pSceneFactory, true, kKernelSourcePath, __LINE__, 0);
    Alloc(pGameFactory, true, kKernelSourcePath, __LINE__, 0);
    Alloc(pAIScriptAPI, true, kKernelSourcePath, __LINE__, Memory::kCategoryAI);
    Alloc(pAINativeAPI, true, kKernelSourcePath, __LINE__, Memory::kCategoryAI);
    if (Alloc(pGFXDevice, true, kKernelSourcePath, __LINE__, 0)) {
        pGFXDevice->SetTextureMaker(GFXTemporaryTextureMaker::GetInstance());
        pGFXDevice->SetMaterialMaker(GFXTemporaryMaterialMaker::GetInstance());
        pGFXDevice->SetMaterialDescriber(GFXMaterialDescriber::GetInstance());
    }
    Alloc(pINPDevice, true, kKernelSourcePath, __LINE__, 0);
    // Music recordings end up in the cache, under the music resources' file extension.
    if (Alloc(pSNDDevice, true, kKernelSourcePath, __LINE__, 0))
        pSNDDevice->SetRecordingStore(
            ResourceFactory::GetResourceTypeExtension(Resource::kTypeMusic, 0),
            [](const String& name, const Buffer& content, void*) { return GetInstance()->CreateCacheFile(name, content); },
            nullptr);
    Alloc(pMOVPlayer, true, kKernelSourcePath, __LINE__, Memory::kCategoryMovies);
    Alloc(pVIDDevice, true, kKernelSourcePath, __LINE__, 0);
    Alloc(pParticleSystemUpdater, true, kKernelSourcePath, __LINE__, 0);
    Alloc(pSceneOceanUpdater, true, kKernelSourcePath, __LINE__, Memory::kCategoryOcean);
    Alloc(pFileManager, true, kKernelSourcePath, __LINE__, 0);
    Alloc(pLocationManager, true, kKernelSourcePath, __LINE__, 0);
    Alloc(pLocalization, true, kKernelSourcePath, __LINE__, 0);
    Alloc(pNetworkInfos, true, kKernelSourcePath, __LINE__, 0);
    pSceneToRender = nullptr;
    iLastAIErrorScriptLine = 0;
    SetWorkPath(String());
    // What the file layer reads of the engine; the pack reader's complaints come back here.
    FileContext::Set(eMode == kModeRuntime, pFileManager, [] { GetInstance()->HandleCorruptPakFile(); });
    // Where buffers put their GPU copies, and the list they join to be rebuilt after a context loss.
    GFXResourceContext::Set(
        pGFXDevice,
        [](GFXVertexBuffer* buffer, bool registered) {
            if (registered)
                GetInstance()->RegisterAsSensibleToGraphicContextLoss(buffer);
            else
                GetInstance()->UnregisterAsSensibleToGraphicContextLoss(buffer);
        },
        [](GFXIndexBuffer* buffer, bool registered) {
            if (registered)
                GetInstance()->RegisterAsSensibleToGraphicContextLoss(buffer);
            else
                GetInstance()->UnregisterAsSensibleToGraphicContextLoss(buffer);
        });
    Log::MessageF(Log::kCategoryDebug, "KVEKernel initialized (memory used: %d, main thread ID: %p)",
                  static_cast<int>(Memory::GetAllocSize(true)), pMainThreadID);
    bInitialized = true;
    return true;
}

void Kernel::Shutdown() {
    if (!bInitialized) return;
    // Each call finishes at most one pending load.
    while (pResourceFactory && pResourceFactory->FlushLoadPendingResources())
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (pRenderer) Free(pRenderer);
    pSceneToRender = nullptr;
    iLastAIErrorScriptLine = 0;
    SetLastAIErrorScript(nullptr);
    SetCurrentGame(nullptr);
    SetMainRenderTarget(nullptr);
    AIInstance::EmptyRunningInstanceStack();
    // The capture's texture and pixel map go back to the resource factory before anything else.
    if (pVIDDevice) pVIDDevice->Shutdown();
    if (pSNDDevice) pSNDDevice->Shutdown();
    if (pMOVPlayer) pMOVPlayer->Shutdown();
    if (pGFXDevice) pGFXDevice->Shutdown();
    // The games release the scenes, models and resources they hold, and unload their plug-ins,
    // whose static handles still kept then keep their objects no longer.
    Free(pGameFactory);
    AIScriptAPIObject::ReleaseAllStaticHandles();
    // The native string pool served the games' scripts only.
    KVEX::AIVariable::FreeStringPool();
    Free(pTimer);
    // The factories report what they still hold, in this order. Scenes go before the objects and
    // objects before the resources, since each releases what it holds of the next.
    if (pObjectFactory) pObjectFactory->DumpContent();
    if (pObjectModelFactory) pObjectModelFactory->DumpContent();
    if (pResourceFactory) pResourceFactory->DumpContent();
    if (pSceneFactory) pSceneFactory->DumpContent();
    Free(pSceneFactory);
    Free(pObjectFactory);
    Free(pObjectModelFactory);
    Free(pResourceFactory);
    Free(pAIScriptAPI);
    // The program's native code no longer finds a table; a kernel initialised again fills its own.
    if (KVEX::__pKVEXEAPIMI == pAINativeAPI) KVEX::__pKVEXEAPIMI = nullptr;
    Free(pAINativeAPI);
    Free(pNetworkInfos);
    Free(pLocalization);
    // The file manager deletes the packs it holds; they leave its list through the file context.
    Free(pFileManager);
    Free(pLocationManager);
    Free(pSceneOceanUpdater);
    Free(pParticleSystemUpdater);
    Free(pINPDevice);
    // After the resources: a movie leaves the player's registry when it goes.
    Free(pMOVPlayer);
    Free(pSNDDevice);
    Free(pVIDDevice);
    Free(pGFXDevice);
    // Every scene, and with it every body, is gone by now.
    SceneDynamicsManager::Shutdown();
    GFXResourceContext::Clear();
    FileContext::Clear();
    sWorkPath.Empty();
    sAlternateRootPath.Empty();
    sCurrentDataProfileName.Empty();
    sStartupDataProfileName.Empty();
    sDefaultPackName.Empty();
    aPackNameStack.RemoveAll(true, true);
    oClientOptions.RemoveAll(true);
    StringManager::GetInstance()->DumpStatistics();
    Memory::DumpMemoryLeaks();
    GFXFont::Shutdown();
    SystemUtils::Shutdown();
    Log::Shutdown();
    bInitialized = false;
    bWillShutdown = false;
}

void Kernel::SetLastAIErrorScript(Script* script) {
    if (script) script->AddRef();
    if (pLastAIErrorScript) pLastAIErrorScript->Release();
    pLastAIErrorScript = script;
}

ScriptAPI* Kernel::GetScriptAPI() const { return pAIScriptAPI; }

KVEX::AIEngineAPI* Kernel::GetNativeAPI() const { return pAINativeAPI; }

void Kernel::SetCurrentGame(Game* game) {
    if (game == pCurrentGame) return;
    if (pCurrentGame) pCurrentGame->Release();
    pCurrentGame = game;
    pCurrentAIStack = game ? game->GetAIStack() : nullptr;
    if (game) game->AddRef();
    // Scripts' object values are objects of the current game.
    AIVariable::SetObjectLookup(game ? &Game::FindObjectForScripts : nullptr, game);
}

bool Kernel::RunOneFrame() {
    if (!bInitialized) return false;
    if (bWillShutdown) {
        SetCurrentGame(nullptr);
        if (pGameFactory) pGameFactory->StopAllGames();
        return false;
    }
    if (pTimer) pTimer->Update();
    if (pFileManager) pFileManager->Update();
    if (pLocationManager) pLocationManager->Update();
    if (pINPDevice) pINPDevice->Update();
    // Files made since the last frame are seen whatever the case of their names.
    CaseInsensitiveLookup::ForgetFolders();
    bool result = true;
    // A game's frame may add or remove games: the count is read again after each.
    for (u32 i = 0; pGameFactory && i < pGameFactory->GetGameCount(); ++i) {
        Game* game = pGameFactory->GetGameAt(i);
        // A paused or stopped game is neither run nor drawn.
        if (!game->IsRunning() || game->IsPaused()) continue;
        game->AddRef();
        if (!game->RunOneFrame()) result = false;
        SetCurrentGame(game);
        Render(false);
        SetCurrentGame(nullptr);
        game->Release();
    }
    return result;
}

void Kernel::SetMainRenderTarget(GFXRenderTarget* target) {
    if (target == pMainRenderTarget) return;
    if (target) target->AddRef();
    if (pMainRenderTarget) pMainRenderTarget->Release();
    pMainRenderTarget = target;
}

void Kernel::RegisterLogCategories() {
    for (const LogCategoryName& category : kLogCategories) Log::RegisterCategory(category.iNumber, category.szName);
}

void Kernel::RegisterAllocCategories() {
    for (u32 number = 1; number <= Memory::kCategoryCount; ++number) {
        Memory::RegisterCategory(static_cast<u8>(number), Memory::GetCategoryName(number));
    }
}

void Kernel::SetWorkPath(const String& path) {
    sWorkPath = path;
    const u32 count = sWorkPath.GetCharCount();
    if (count != 0) {
        const char last = sWorkPath.GetText()[count - 1];
        if (last != '/' && last != '\\') sWorkPath += '/';
    }
    FileContext::SetWorkPath(sWorkPath);
}

}  // namespace EngineCore
}  // namespace Velmora
