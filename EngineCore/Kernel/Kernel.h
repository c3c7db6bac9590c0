// The process-wide kernel: it starts and stops the engine's services in a fixed order and holds
// the settings every subsystem reads (mode, work path, file header variant, main thread).
#pragma once

#include "EngineCore/Kernel/HostCallback.h"
#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "EngineCore/LowLevel/Core/Containers/StringHashTable.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"

namespace KVEX {
class AIEngineAPI;
struct AIFunction;
}  // namespace KVEX

namespace Velmora {
namespace EngineCore {

class AIInstance;
class AINativeAPI;
class AIStack;
class AIScriptAPI;
class Buffer;
class FileManager;
class Game;
class GameFactory;
class GamePlayer;
class GFXDevice;
class GFXIndexBuffer;
class GFXParticleSystemUpdater;
class GFXRenderTarget;
class GFXTexture;
class GFXVertexBuffer;
class HUDAction;
class INPDevice;
class Localization;
class LocationManager;
class ObjectFactory;
class ObjectModelFactory;
class Renderer;
class ResourceFactory;
class Scene;
class SceneOceanUpdater;
class ScriptAPI;
class SceneFactory;
class Script;
class MOVPlayer;
class SNDDevice;
class VIDDevice;
class Timer;

class Kernel {
public:
    enum Mode : u32 { kModeEditor = 0, kModeRuntime = 1 };

    typedef bool (*PackLaunchCallback)(const String& packURI, const String& configurationURI, void* userData);
    typedef void (*OpenURLCallback)(const String& url, const String& target, void* userData);
    typedef String (*DataProfileGetUIDCallback)(const String& profileName);
    typedef void (*DebugAIScriptCallback)(const String& text, const AIInstance* instance, void* userData);
    typedef bool (*BreakAIScriptCallback)(const String& text, const AIInstance* instance, void* userData);
    typedef bool (*DisplayBindCallback)(u8 displayIndex, void* userData);
    typedef void (*RefreshEditorUICallback)();
    typedef void (*SetEditorProgressCallback)(float progress);
    typedef bool (*HUDActionSendMessageCallback)(const char* text, HUDAction* action, void* userData);

    typedef void (*CacheAddFileCallback)(const String& cacheName, const String& uri, const String& header, bool stream,
                                         void* userData);
    typedef float (*CacheGetFileStatusCallback)(const String& name, void* userData);
    typedef void (*CachePauseFileReceiveCallback)(const String& cacheName, void* userData);
    typedef void (*CacheResumeFileReceiveCallback)(const String& cacheName, void* userData);
    typedef float (*CacheGetFileSendStatusCallback)(const String& cacheName, void* userData);
    typedef bool (*CacheCreateFileCallback)(const String& cacheName, const Buffer& content, void* userData);
    typedef bool (*CacheDeleteFileCallback)(const String& cacheName, void* userData);
    typedef bool (*CacheSendFileCallback)(const String& cacheName, const String& uri, void* userData);
    typedef void (*CacheClearCallback)(void* userData);

    typedef void (*NetworkAuthenticateCallback)(const String& url, const String& login, const String& password,
                                                void* userData);
    typedef void (*NetworkDisconnectCallback)(void* userData);
    typedef void (*NetworkCreateHostCallback)(u16 port, void* userData);
    typedef void (*NetworkSearchLANServerCallback)(u16 port, void* userData);

    // What GetCacheFileProperty can tell of a file; 3 to 5 are accepted but give no value.
    enum FileProperty : u32 { kFilePropertyWidth = 1, kFilePropertyHeight = 2, kFilePropertySize = 6 };

    // What the client's network layer publishes to the scripts (KernelNetworkInfos.h).
    struct SessionInfos;
    struct ServerInfos;
    struct NetworkInfos;

    static Kernel* GetInstance() { return &oTheKernel; }

    // Starts the engine's services; true, also when already started (the mode then stays).
    bool Init(Mode mode);
    // Stops them again; nothing happens when the kernel is not started.
    void Shutdown();
    bool IsInitialized() const { return bInitialized; }

    static void RegisterLogCategories();
    static void RegisterAllocCategories();

    Mode GetMode() const { return eMode; }
    // 1 for a client embedded in another host, 0 for the standalone player.
    u32 IsEmbedded() const { return iEmbedded; }
    void SetEmbedded(u32 embedded) { iEmbedded = embedded; }
    u32 GetDefaultHeaderVariant() const { return iDefaultHeaderVariant; }
    void* GetMainThreadID() const { return pMainThreadID; }
    Timer* GetTimer() const { return pTimer; }
    ObjectFactory* GetObjectFactory() const { return pObjectFactory; }
    // The registry of object models: null before Init and after Shutdown.
    ObjectModelFactory* GetObjectModelFactory() const { return pObjectModelFactory; }
    // The registry of resources: null before Init and after Shutdown.
    ResourceFactory* GetResourceFactory() const { return pResourceFactory; }
    SceneFactory* GetSceneFactory() const { return pSceneFactory; }
    // The list of games: null before Init and after Shutdown.
    GameFactory* GetGameFactory() const { return pGameFactory; }
    // The script packages every game's runtime is given: null before Init and after Shutdown.
    ScriptAPI* GetScriptAPI() const;
    // The kernel's native API table, which the first game fills: null before Init and after
    // Shutdown.
    KVEX::AIEngineAPI* GetNativeAPI() const;
    // The game being run or drawn, held with a reference; null when none.
    Game* GetCurrentGame() const { return pCurrentGame; }
    // The script runtime of the current game: null when no game is current. A game keeps its
    // runtime from its making to its end, and the current one is held, so it is kept here.
    AIStack* GetCurrentAIStack() const { return pCurrentAIStack; }
    // Takes a reference on the game and releases the previous one (null only releases); nothing
    // changes when the game is current already.
    void SetCurrentGame(Game* game);
    // The graphics device, made uninitialised with the kernel (the host initialises it): null
    // before Init and after Shutdown.
    GFXDevice* GetGFXDevice() const { return pGFXDevice; }
    // The surface frames are drawn on, held with a reference: the host sets it when it initialises
    // the graphics device; null until then and after Shutdown.
    GFXRenderTarget* GetMainRenderTarget() const { return pMainRenderTarget; }
    // Takes a reference on the target and releases the previous one (null only releases).
    void SetMainRenderTarget(GFXRenderTarget* target);
    // The one renderer, made on first use once the graphics device is initialised; null before.
    Renderer* GetRenderer();
    // Whether the renderer was made (GetRenderer without making it).
    bool HasRenderer() const { return pRenderer != nullptr; }
    // The scene drawn on the main render target while no game is current (not counted); ignored
    // while the kernel is not started.
    void SetSceneToRenderOnMainRenderTarget(Scene* scene) {
        if (bInitialized) pSceneToRender = scene;
    }
    Scene* GetSceneToRenderOnMainRenderTarget() const { return pSceneToRender; }
    // The sound device, made uninitialised with the kernel (the host initialises it when a pack
    // loads): null before Init and after Shutdown.
    SNDDevice* GetSNDDevice() const { return pSNDDevice; }
    // The input device, made with the kernel (the host attaches the window and switches its
    // handling on when a pack loads): null before Init and after Shutdown.
    INPDevice* GetINPDevice() const { return pINPDevice; }
    // The movie player, whose thread decodes the playing movies: null before Init and after Shutdown.
    MOVPlayer* GetMOVPlayer() const { return pMOVPlayer; }
    // The video capture device: null before Init and after Shutdown.
    VIDDevice* GetVIDDevice() const { return pVIDDevice; }
    GFXParticleSystemUpdater* GetParticleSystemUpdater() const { return pParticleSystemUpdater; }
    SceneOceanUpdater* GetSceneOceanUpdater() const { return pSceneOceanUpdater; }
    // The location and heading a host feeds: null before Init and after Shutdown.
    LocationManager* GetLocationManager() const { return pLocationManager; }
    // The engine's one file manager: null before Init and after Shutdown.
    FileManager* GetFileManager() const { return pFileManager; }
    // The translated texts of the client's screens: null before Init and after Shutdown.
    Localization* GetLocalization() const { return pLocalization; }

    // Stores the folder relative paths are resolved against, adding a final '/' when missing.
    void SetWorkPath(const String& path);
    const String& GetWorkPath() const { return sWorkPath; }
    const String& GetAlternateRootPath() const { return sAlternateRootPath; }

    // From then on frames stop the games instead of running them.
    void SetWillShutdown() { bWillShutdown = true; }
    bool GetWillShutdown() const { return bWillShutdown; }
    // One engine frame; false when the kernel is not started or is shutting down.
    bool RunOneFrame();
    // Draws the current game on the main render target and presents it.
    void Render(bool swapFirst);
    bool GetLastRenderingError() const { return bLastRenderingError; }
    // What the last render found; the render step resets it (also the tests' way to report one).
    void SetLastRenderingError(bool error) { bLastRenderingError = error; }

    // The folder part of what is being loaded, so that the names it holds resolve relative to it.
    void PushPackName(const String& name);
    void PopPackName();
    const String& GetPackName() const;

    const String& GetDataProfileName() const;
    String GetCurrentDataProfileUID() const;
    String GetStartupDataProfileUID() const;
    void SetStartupDataProfileName(const String& name) { sStartupDataProfileName = name; }
    const String& GetStartupDataProfileName() const { return sStartupDataProfileName; }
    void SetDataProfileGetUIDCallback(DataProfileGetUIDCallback callback) { pDataProfileGetUIDCallback = callback; }

    void SetPackLaunchCallback(PackLaunchCallback callback, void* userData) {
        oPackLaunchCallback.Set(callback, userData);
    }
    bool Launch(const String& packURI, const String& configurationURI);
    void SetOpenURLCallback(OpenURLCallback callback, void* userData) { oOpenURLCallback.Set(callback, userData); }
    void OpenURL(const String& url, const String& target);

    // Options the host passes to the loaded game: stored while the game factory holds a game, the
    // first value of a name kept. Values of names that look secret are logged masked.
    void SetClientOption(String name, String value);
    // The stored value of a client option; null when none.
    const String* GetClientOption(const String& name) const;
    bool RegisterClientFunction(const String& name, const KVEX::AIFunction* function);
    const KVEX::AIFunction* GetClientFunction(const String& name) const;
    void UnregisterClientFunction(const String& name);

    void SetLastAIErrorScriptLine(u32 line) { iLastAIErrorScriptLine = line; }
    u32 GetLastAIErrorScriptLine() const { return iLastAIErrorScriptLine; }
    // The script whose chunk last failed to load or run, held with a reference (null clears).
    void SetLastAIErrorScript(Script* script);
    Script* GetLastAIErrorScript() const { return pLastAIErrorScript; }

    void SetDebugAIScriptCallback(DebugAIScriptCallback debug, BreakAIScriptCallback breakCallback, void* userData);
    bool IsDebugAIScriptActive() const { return oDebugAIScriptCallback && oBreakAIScriptCallback; }
    void DebugAIScript(const String& text, const AIInstance* instance);
    bool BreakAIScript(const String& text, const AIInstance* instance);
    void SetDisplayBindCallback(DisplayBindCallback callback, void* userData) {
        oDisplayBindCallback.Set(callback, userData);
    }
    void SetRefreshEditorUICallback(RefreshEditorUICallback callback) { pRefreshEditorUICallback = callback; }
    void RefreshEditorUI();
    void SetSetEditorProgressCallback(SetEditorProgressCallback callback) { pSetEditorProgressCallback = callback; }
    void SetEditorProgress(float progress);
    void SetHUDActionSendMessageCallback(HUDActionSendMessageCallback callback, void* userData) {
        oHUDActionSendMessageCallback.Set(callback, userData);
    }
    bool HUDActionSendMessage(const char* text, HUDAction* action);

    // Packs fetched and tracked by the host cache under their URI.
    void Install(const String& packURI);
    bool IsInstalled(const String& packURI) const;
    float GetInstallationStatus(const String& packURI) const;

    // The name under which the host cache stores the file a script calls name.ext; empty (after a
    // warning) for a malformed name or one that could leave the cache.
    static String BuildCompleteFileNameForCaching(const String& name);
    void SetCacheAddFileCallback(CacheAddFileCallback callback, void* userData) {
        oCacheAddFileCallback.Set(callback, userData);
    }
    void SetCacheGetFileStatusCallback(CacheGetFileStatusCallback callback, void* userData) {
        oCacheGetFileStatusCallback.Set(callback, userData);
    }
    void SetCachePauseFileReceiveCallback(CachePauseFileReceiveCallback callback, void* userData) {
        oCachePauseFileReceiveCallback.Set(callback, userData);
    }
    void SetCacheResumeFileReceiveCallback(CacheResumeFileReceiveCallback callback, void* userData) {
        oCacheResumeFileReceiveCallback.Set(callback, userData);
    }
    void SetCacheGetFileSendStatusCallback(CacheGetFileSendStatusCallback callback, void* userData) {
        oCacheGetFileSendStatusCallback.Set(callback, userData);
    }
    void SetCacheCreateFileCallback(CacheCreateFileCallback callback, void* userData) {
        oCacheCreateFileCallback.Set(callback, userData);
    }
    void SetCacheDeleteFileCallback(CacheDeleteFileCallback callback, void* userData) {
        oCacheDeleteFileCallback.Set(callback, userData);
    }
    void SetCacheSendFileCallback(CacheSendFileCallback callback, void* userData) {
        oCacheSendFileCallback.Set(callback, userData);
    }
    void SetCacheClearCallback(CacheClearCallback callback, void* userData) {
        oCacheClearCallback.Set(callback, userData);
    }
    // Only movies are streamed, whatever the caller asks.
    void AddCacheFile(const String& name, const String& uri, const String& header, bool stream);
    void PauseCacheFileReceive(const String& name);
    void ResumeCacheFileReceive(const String& name);
    // Progress from 0 to 1 (1 complete); -1 when the cache gives no status.
    float GetCacheFileStatus(const String& name);
    float GetCacheFileSendStatus(const String& name);
    // Deletes the file unless it is complete.
    void CancelCacheFileReceive(const String& name);
    bool DeleteCacheFile(const String& name);
    bool CreateCacheFile(const String& name, const Buffer& content);
    bool SendCacheFile(const String& name, const String& uri);
    void ClearCache();
    // Width and height of a local texture (TGA, JPEG, DDS, DDZ) or the size of a cache file.
    bool GetCacheFileProperty(const String& name, FileProperty property, float& value);

    void SetNetworkAuthenticateCallback(NetworkAuthenticateCallback callback, void* userData) {
        oNetworkAuthenticateCallback.Set(callback, userData);
    }
    void SetNetworkDisconnectCallback(NetworkDisconnectCallback callback, void* userData) {
        oNetworkDisconnectCallback.Set(callback, userData);
    }
    void SetNetworkCreateHostCallback(NetworkCreateHostCallback callback, void* userData) {
        oNetworkCreateHostCallback.Set(callback, userData);
    }
    void SetNetworkSearchLANServerCallback(NetworkSearchLANServerCallback callback, void* userData) {
        oNetworkSearchLANServerCallback.Set(callback, userData);
    }
    // The outcome arrives later through the network information.
    void NetworkAuthenticate(const String& url, const String& login, const String& password);
    void NetworkDisconnect();
    void NetworkCreateHost(u16 port);
    void NetworkSearchLANServer(u16 port);
    // Null before Init and after Shutdown.
    NetworkInfos* GetNetworkInfos() const { return pNetworkInfos; }
    // The delays scripts read are those of the network information.
    float GetConnectionPing() const { return 0.0f; }
    float GetConnectionAveragePing() const { return 0.0f; }

    // Buffers and textures that must be rebuilt after the graphics context is lost.
    void RegisterAsSensibleToGraphicContextLoss(GFXVertexBuffer* buffer) { aContextLossVertexBuffers.Add(buffer); }
    void RegisterAsSensibleToGraphicContextLoss(GFXIndexBuffer* buffer) { aContextLossIndexBuffers.Add(buffer); }
    void RegisterAsSensibleToGraphicContextLoss(GFXTexture* texture) { aContextLossTextures.Add(texture); }
    void UnregisterAsSensibleToGraphicContextLoss(GFXVertexBuffer* buffer) {
        RemoveFirst(aContextLossVertexBuffers, buffer);
    }
    void UnregisterAsSensibleToGraphicContextLoss(GFXIndexBuffer* buffer) {
        RemoveFirst(aContextLossIndexBuffers, buffer);
    }
    void UnregisterAsSensibleToGraphicContextLoss(GFXTexture* texture) { RemoveFirst(aContextLossTextures, texture); }
    // After the host lost its graphics context, on a device that can rebuild: the renderer's own
    // device objects (the renderer is made first when there is none), then the registered buffers
    // and textures are made again. Always true.
    bool HandleGraphicContextLoss();
    u32 GetGraphicContextLossVertexBufferCount() const { return aContextLossVertexBuffers.GetCount(); }
    u32 GetGraphicContextLossIndexBufferCount() const { return aContextLossIndexBuffers.GetCount(); }
    u32 GetGraphicContextLossTextureCount() const { return aContextLossTextures.GetCount(); }

    // Called by the pack reader when an entry fails its checks, and by the client when storage is
    // short; nothing to do on this platform.
    void HandleCorruptPakFile() {}
    void HandleNotEnoughSpace(u32) {}

private:
    // The render step of the current game: its users' views, or one cleared frame without users.
    // A throw while drawing, or a plug-in failing its render event, ends the frame's drawing
    // without a swap and lowers the drawing settings (HandleRenderingFailure).
    void RenderCurrentGame(bool swapFirst);
    // The drawing of RenderCurrentGame; false when a plug-in failed its render event.
    bool DrawCurrentGame(bool swapFirst);
    // Logs the failure, turns the device's vertex and fragment programs and the dynamic shadows off
    // and sets the last rendering error flag.
    void HandleRenderingFailure();
    // One local user's view on the main render target; false when the user is not drawn.
    bool RenderPlayer(GamePlayer* user, u32 rotation);

public:

private:
    Kernel();
    ~Kernel();
    Kernel(const Kernel&) = delete;
    Kernel& operator=(const Kernel&) = delete;

    template <typename T>
    static void RemoveFirst(Array<T*, 0>& list, T* item) {
        const u32 index = list.Find(item);
        if (index != kInvalidIndex) list.RemoveAt(index);
    }

    static Kernel oTheKernel;

    bool bInitialized;
    bool bWillShutdown;
    Mode eMode;
    u32 iEmbedded;
    u32 iDefaultHeaderVariant;
    void* pMainThreadID;
    Timer* pTimer;
    ObjectFactory* pObjectFactory;
    ObjectModelFactory* pObjectModelFactory;
    ResourceFactory* pResourceFactory;
    SceneFactory* pSceneFactory;
    GameFactory* pGameFactory;
    AIScriptAPI* pAIScriptAPI;
    AINativeAPI* pAINativeAPI;
    GFXDevice* pGFXDevice;
    GFXRenderTarget* pMainRenderTarget;
    Renderer* pRenderer;
    Scene* pSceneToRender;
    INPDevice* pINPDevice;
    SNDDevice* pSNDDevice;
    MOVPlayer* pMOVPlayer;
    VIDDevice* pVIDDevice;
    GFXParticleSystemUpdater* pParticleSystemUpdater;
    SceneOceanUpdater* pSceneOceanUpdater;
    FileManager* pFileManager;
    LocationManager* pLocationManager;
    Localization* pLocalization;
    NetworkInfos* pNetworkInfos;
    Game* pCurrentGame;
    AIStack* pCurrentAIStack;
    String sWorkPath;
    String sAlternateRootPath;
    String sCurrentDataProfileName;
    String sStartupDataProfileName;
    Array<String, 0> aPackNameStack;
    String sDefaultPackName;
    u32 iLastAIErrorScriptLine;
    Script* pLastAIErrorScript;
    bool bLastRenderingError;

    HostCallback<PackLaunchCallback> oPackLaunchCallback;
    HostCallback<OpenURLCallback> oOpenURLCallback;
    DataProfileGetUIDCallback pDataProfileGetUIDCallback = nullptr;
    HostCallback<DebugAIScriptCallback> oDebugAIScriptCallback;
    HostCallback<BreakAIScriptCallback> oBreakAIScriptCallback;
    HostCallback<DisplayBindCallback> oDisplayBindCallback;
    RefreshEditorUICallback pRefreshEditorUICallback = nullptr;
    SetEditorProgressCallback pSetEditorProgressCallback = nullptr;
    HostCallback<HUDActionSendMessageCallback> oHUDActionSendMessageCallback;

    HostCallback<CacheAddFileCallback> oCacheAddFileCallback;
    HostCallback<CacheGetFileStatusCallback> oCacheGetFileStatusCallback;
    HostCallback<CachePauseFileReceiveCallback> oCachePauseFileReceiveCallback;
    HostCallback<CacheResumeFileReceiveCallback> oCacheResumeFileReceiveCallback;
    HostCallback<CacheGetFileSendStatusCallback> oCacheGetFileSendStatusCallback;
    HostCallback<CacheCreateFileCallback> oCacheCreateFileCallback;
    HostCallback<CacheDeleteFileCallback> oCacheDeleteFileCallback;
    HostCallback<CacheSendFileCallback> oCacheSendFileCallback;
    HostCallback<CacheClearCallback> oCacheClearCallback;

    HostCallback<NetworkAuthenticateCallback> oNetworkAuthenticateCallback;
    HostCallback<NetworkDisconnectCallback> oNetworkDisconnectCallback;
    HostCallback<NetworkCreateHostCallback> oNetworkCreateHostCallback;
    HostCallback<NetworkSearchLANServerCallback> oNetworkSearchLANServerCallback;

    Array<GFXVertexBuffer*, 0> aContextLossVertexBuffers;
    Array<GFXIndexBuffer*, 0> aContextLossIndexBuffers;
    Array<GFXTexture*, 0> aContextLossTextures;
    StringHashTable<const KVEX::AIFunction*, 0> oClientFunctions;
    StringHashTable<String, 0> oClientOptions;
};

}  // namespace EngineCore
}  // namespace Velmora
