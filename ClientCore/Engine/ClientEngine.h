// The client: it starts the kernel, creates and links the client's managers (options, network,
// game, cache), holds the game of the loaded pack and the host's callbacks, carries the user's
// options to the devices, and shuts everything down in order.
#pragma once

#include "ClientCore/Engine/MenuContext.h"
#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"
#include "EngineCore/LowLevel/Core/Types.h"
#include "Platform/Linux/LinuxCursor.h"

namespace Velmora {
namespace EngineCore {
class GFXDevice;
class Game;
class Kernel;
class PakFile;
class Resource;
}  // namespace EngineCore
namespace Platform {
namespace Linux {
class GLWindowSource;
class InputSource;
}  // namespace Linux
}  // namespace Platform

namespace ClientCore {

using EngineCore::Game;
using EngineCore::GFXDevice;
using EngineCore::Kernel;
using EngineCore::PakFile;
using EngineCore::Resource;
using EngineCore::s32;
using EngineCore::String;
using EngineCore::u32;
using Platform::Linux::GLWindowSource;
using Platform::Linux::InputSource;
using Platform::Linux::SystemCursor;

class CacheManager;
class GameManager;
class NetworkManager;
class OptionsManager;

// Main thread only.
class ClientEngine {
public:
    // 0, 1 the player, 2 the options panel, 3 the about box.
    enum ClientType : int { kClientTypeNone = 0, kClientTypePlay = 1, kClientTypeOptions = 2, kClientTypeAbout = 3 };

    typedef void (*StopCallback)(void* userData);
    typedef bool (*PlayOverlayMovieCallback)(const char* name, void* userData);
    typedef void (*StopOverlayMovieCallback)(void* userData);

    // Creates nothing; the first frame after Init starts loading.
    ClientEngine();
    // Stops, closes the game, destroys the managers that exist and shuts the kernel down.
    ~ClientEngine();
    ClientEngine(const ClientEngine&) = delete;
    ClientEngine& operator=(const ClientEngine&) = delete;

    // Starts the kernel in the work folder, reads the settings, creates and links the managers
    // and logs the system report. False at the first failure, leaving what exists to the
    // destructor.
    bool Init();
    // Drops the game and resets the managers for the next one; always true.
    bool CloseGame(bool restarting);

    // Marks the client, and the kernel when there is one, for shutdown.
    void Stop();
    // Stopped, or the running game ended by itself.
    bool WantStop() const { return bStopRequested || bGameEnded; }
    void Restart() { bRestartRequested = true; }

    // Null or empty clears it.
    void SetWorkPath(const char* path);
    // Empty when none.
    const char* GetWorkPath() const { return szWorkPath ? szWorkPath : ""; }
    void SetQuitURL(const String& url) { sQuitURL = url; }
    const String& GetQuitURL() const { return sQuitURL; }
    void SetLoadingData(const String& url) { sLoadingData = url; }
    const String& GetLoadingData() const { return sLoadingData; }
    void SetStartUpEnv(const String& document) { sStartUpEnvironment = document; }
    const String& GetStartUpEnv() const { return sStartUpEnvironment; }
    // Given to the network manager too when it exists.
    void SetClientType(int type);
    int GetClientType() const { return iClientType; }

    void SetClientStopCallback(StopCallback callback, void* userData) {
        pStopCallback = callback;
        pStopCallbackUserData = userData;
    }
    void SetClientPlayOverlayMovieCallback(PlayOverlayMovieCallback callback, void* userData) {
        pPlayOverlayMovieCallback = callback;
        pPlayOverlayMovieUserData = userData;
    }
    void SetClientStopOverlayMovieCallback(StopOverlayMovieCallback callback, void* userData) {
        pStopOverlayMovieCallback = callback;
        pStopOverlayMovieUserData = userData;
    }
    // Each calls the host's callback when one is set; the play call is false without one.
    void CastClientStopCallback();
    bool CastClientPlayOverlayMovie(const char* name);
    void CastClientStopOverlayMovie();

    // The window drawn into (null: an off-screen surface) and its client rectangle on the
    // desktop. Nothing without an options manager. The rectangle becomes the options' window
    // geometry; a second call for the same window moves and resizes the main render target to it
    // when that changed and the display is not full screen.
    void SetGraphicContainer(GLWindowSource* container, s32 top, s32 left, s32 bottom, s32 right);
    // The window that delivers input and its client rectangle, given to an initialised input
    // device (only kept, while full screen, for the return to the window). Nothing without an
    // options manager.
    void SetInputContainer(InputSource* container, s32 top, s32 left, s32 bottom, s32 right);
    // Creates the graphics device over the container at the options' window geometry (the
    // full-screen size when that is on) and levels, or resets one that exists; null on failure.
    GFXDevice* InitGraphics(GLWindowSource* container);
    // The creation itself: the antialiasing level 2 gives two samples, 3 four, others none; shadows
    // are on exactly at shadow level 0. The device is made windowed whatever fullScreen says.
    GFXDevice* _InitGraphics(s32 x, s32 y, s32 width, s32 height, bool fullScreen, int aaLevel, int shadowLevel,
                             int postEffectLevel, GLWindowSource* container);
    // Full screen and rotation as the options say (while the first pack loads, always), and the
    // shadows. Nothing before the graphics device is initialised.
    void ApplyGraphicsOptions();
    // The sound device's volumes from the sound and music levels; both at 0 or below mute it.
    void ApplyAudioOptions();
    // Clearing the cache on quit, revalidation and how many downloads run at once.
    void ApplyCacheOptions();
    // Every option the host set for the game, in ascending order, applied to the game.
    void ApplyGameOptions();
    // The options' full-screen state, and the display switched when it changed.
    void SetFullScreenState(bool state);
    // From full screen to the window, or the other way.
    void ChangeFullScreenState();
    // Codes 0 to 3 turn the view by 0, -90, 180 and 90 degrees; the devices follow a known code
    // when it changed.
    void SetViewportRotation(int code);
    // The game's option callback (the owner is the engine): the options the client answers for.
    static void GameSetOption(Game* game, u32 option, u32 value, void* engine);

    // Loading (ClientEngine_Loading.cpp). One client frame: the loading machine's step, the game,
    // the mode's input and the rendering-error check. True when the game ran normally.
    bool RunOneFrame();
    // Requests the loading pack (state 1), or without one awaits the data pack (state 3). False
    // only without a kernel.
    bool InitLoading();
    // The kernel's pack-launch callback: records the data pack and its environment document
    // ("none" for no document) and awaits the pack (state 3).
    static bool KernelPackLaunch(const String& dataPackURL, const String& environmentURL, void* engine);
    // The game's stop callback and the rendering-error action: only while the data pack's game
    // runs (state 5) it leaves full screen, opens the quit URL and tells the host.
    static void GameStop(Game* game, void* engine);
    static bool GamePlayOverlayMovie(Game* game, const String& movieName, void* engine);
    static void GameStopOverlayMovie(Game* game, void* engine);

    // Pack loading (ClientEngine_Pack.cpp). The pack the cache holds whole under that URL, with
    // its update packs, becomes the game handed to the game manager; false, with a log line, when
    // a device cannot start, the pack does not open or holds no game.
    bool LoadPackFile(const String& packURL);

    // Cursor and context menu (ClientEngine_Cursor.cpp). At the start of each frame: the system
    // cursor shown, hidden and shaped as the local users' HUDs ask while the mouse is over one,
    // the arrow otherwise. False when no game's HUDs were asked.
    bool UpdateCursor();
    // Shows the system cursor.
    void ResetCursor();
    // In the play part of each frame: with mouse button 1 down over a local user's HUD, as client
    // type 0 with the menu enabled, leaves full screen or else shows the context menu.
    void DisplayMenuContext();
    void EnableContextMenu(bool enabled) { bContextMenuEnabled = enabled; }
    bool IsContextMenuEnabled() const { return bContextMenuEnabled; }
    // The context menu's item texts, each followed by "|".
    void SetContextMenuLocalization(const String& text) { sContextMenuLocalization = text; }
    const String& GetContextMenuLocalization() const { return sContextMenuLocalization; }
    SystemCursor& GetSystemCursor() { return oSystemCursor; }
    MenuContext& GetMenuContext() { return oMenuContext; }

    // Holds a reference on the game of the loaded pack, releasing the previous one (null only
    // releases).
    void SetGame(Game* game);
    // A resource handed to the host as a handle (a pixel map): the engine takes over the caller's
    // reference and keeps one per resource, however often it is handed out, until it shuts down.
    // A host may go on using its handle after the game has let the resource go.
    void HoldHostResource(Resource* resource);

    Kernel* GetCoreKernel() const { return pKernel; }
    Game* GetGame() const { return pGame; }
    NetworkManager* GetNetworkManager() const { return pNetworkManager; }
    GameManager* GetGameManager() const { return pGameManager; }
    CacheManager* GetCacheManager() const { return pCacheManager; }
    OptionsManager* GetOptionsManager() const { return pOptionsManager; }
    InputSource* GetInputContainer() const { return pInputContainer; }
    GLWindowSource* GetGraphicContainer() const { return pGraphicContainer; }
    int GetLoadingState() const { return iLoadingState; }
    const String& GetDataPackURL() const { return sDataPackURL; }
    const String& GetEnvironmentURL() const { return sEnvironmentURL; }
    bool IsRestartRequested() const { return bRestartRequested; }
    int GetRenderingErrorCount() const { return iRenderingErrorCount; }
    // Why the last pack could not be had or loaded, in a few words; empty while none failed.
    const String& GetLoadFailure() const { return sLoadFailure; }

private:
    // Opens the pack of a cache name and mounts it in the file manager; null when it does not
    // open. gameName enters as the game folder and leaves as the pack's game.
    PakFile* OpenCachedPack(const String& url, String& gameName, String& pluginsPath, String& localPath);
    // The name update packs are looked for under: the update folder with the pack's file name,
    // else the pack URL.
    String UpdatePackBaseName(const String& packURL) const;
    // The complete update packs s01, s02 ... in order, up to the first missing or broken one; how
    // many loaded.
    u32 LoadUpdatePacks(const String& packURL);
    // The graphics device (false when it cannot be made), the input device and the sound device.
    bool StartPackDevices();
    // The game's own folder under the work path, named after its identifier.
    void SetApplicationWorkFolder(const String& packURL);
    // A "file://" pack's folder joins the folders the cache may read local files from.
    void AllowPackFolder(const String& url);
    // Asks the cache for a pack, its folder allowed first for a local one.
    void RequestPack(const String& url);
    // Whether the cache will never have the pack: a local file that is missing or refused, or a
    // download that failed (progress is the cache's); the reason is then recorded.
    bool IsPackUnavailable(const String& url, float progress);
    // The pack will not load (its reason recorded): logged as an error, and the client stops.
    void FailLoading(const String& url);
    // The loading machine's step of the current state; false ends the frame with that result.
    bool RunLoadingStep(bool& frameResult);
    // The loading pack is whole: load it and start it (state 2).
    bool RunLoadingPackStep();
    // The data pack is whole: replace the loading pack's game by it (state 4).
    bool RunDataPackStep();
    // Writes the option variables into the current user's environment.
    void WriteOptionVariables();
    // Answers the options pack's requests in the current user's environment.
    void ExchangeOptionVariables();

    enum FullScreenSwitch { kLeaveFullScreen, kEnterFullScreen };
    // The graphics device when it exists and is initialised, else null.
    GFXDevice* GetInitializedGraphicsDevice() const;
    // The display to full screen at the options' size, or back to the window at the stored input
    // rectangle and the options' window geometry; the input device follows.
    void SwitchFullScreen(FullScreenSwitch direction);
    // The input device's window rectangle from the stored input rectangle.
    void ApplyInputRectangle();
    // The rotation's angle into the graphics device and, when asked, the input device; an unknown
    // code changes neither.
    void ApplyViewportRotation(bool toInputDevice);
    // Shadows exactly when the level is 0, through the kernel's renderer.
    void EnableShadows(int shadowLevel);
    // How many downloads run at once: the magnitude of the 16-bit value, 1 to 8.
    void SetStreamLimit(s32 value);

    // The loading machine's state, 0 to 5.
    int iLoadingState;
    String sDataPackURL;
    // The environment document's URL, or the document itself when it begins with "<Env>".
    String sEnvironmentURL;
    Kernel* pKernel;
    // Held with one reference.
    Game* pGame;
    // Each held with one reference (HoldHostResource).
    EngineCore::Array<Resource*, EngineCore::Memory::kCategoryResources> aHostResources;
    NetworkManager* pNetworkManager;
    GameManager* pGameManager;
    CacheManager* pCacheManager;
    OptionsManager* pOptionsManager;
    InputSource* pInputContainer;
    GLWindowSource* pGraphicContainer;
    // The input container's last rectangle: top, left, bottom, right.
    s32 aInputRect[4];
    String sLoadingData;
    // Opened when the running game stops.
    String sQuitURL;
    String sStartUpEnvironment;
    char* szWorkPath;
    bool bStopRequested;
    bool bGameEnded;
    bool bRestartRequested;
    int iClientType;
    StopCallback pStopCallback;
    void* pStopCallbackUserData;
    int iRenderingErrorCount;
    // The rendering-error stop ran: it runs once per session.
    bool bRenderingErrorStopDone;
    // The data pack that nothing had requested has been asked for once.
    bool bDataPackRequested;
    String sLoadFailure;
    PlayOverlayMovieCallback pPlayOverlayMovieCallback;
    void* pPlayOverlayMovieUserData;
    StopOverlayMovieCallback pStopOverlayMovieCallback;
    void* pStopOverlayMovieUserData;
    // The desktop's cursor follows it while the graphics container is a window.
    SystemCursor oSystemCursor;
    bool bContextMenuEnabled;
    String sContextMenuLocalization;
    MenuContext oMenuContext;
};

}  // namespace ClientCore
}  // namespace Velmora
