// The client: it starts the kernel, creates and links the client's managers (options, network,
// game, cache), holds the game of the loaded pack and the host's callbacks, and shuts everything
// down in order.
#pragma once

#include "EngineCore/LowLevel/Core/Strings/String.h"
#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {
class Game;
class Kernel;
}  // namespace EngineCore

namespace ClientCore {

using EngineCore::Game;
using EngineCore::Kernel;
using EngineCore::String;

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

    Kernel* GetCoreKernel() const { return pKernel; }
    Game* GetGame() const { return pGame; }
    NetworkManager* GetNetworkManager() const { return pNetworkManager; }
    GameManager* GetGameManager() const { return pGameManager; }
    CacheManager* GetCacheManager() const { return pCacheManager; }
    OptionsManager* GetOptionsManager() const { return pOptionsManager; }
    int GetLoadingState() const { return iLoadingState; }
    const String& GetDataPackURL() const { return sDataPackURL; }
    const String& GetEnvironmentURL() const { return sEnvironmentURL; }
    bool IsRestartRequested() const { return bRestartRequested; }
    int GetRenderingErrorCount() const { return iRenderingErrorCount; }

private:
    // The loading machine's state, 0 to 5.
    int iLoadingState;
    String sDataPackURL;
    // The environment document's URL, or the document itself when it begins with "<Env>".
    String sEnvironmentURL;
    Kernel* pKernel;
    // Held with one reference.
    Game* pGame;
    NetworkManager* pNetworkManager;
    GameManager* pGameManager;
    CacheManager* pCacheManager;
    OptionsManager* pOptionsManager;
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
    PlayOverlayMovieCallback pPlayOverlayMovieCallback;
    void* pPlayOverlayMovieUserData;
    StopOverlayMovieCallback pStopOverlayMovieCallback;
    void* pStopOverlayMovieUserData;
};

}  // namespace ClientCore
}  // namespace Velmora
