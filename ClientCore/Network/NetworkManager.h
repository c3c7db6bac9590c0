// The root of the client's networking: the client's server records and the kernel's script-visible
// copy kept in step, the callbacks through which scripts open addresses, host, search, log in and
// disconnect, the settings every transfer reads, the address helpers, and the local folders that
// files may come from or go to.
#pragma once

#include <atomic>

#include "ClientCore/Network/NetworkInfos.h"
#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "EngineCore/LowLevel/Core/Threads/Thread.h"

namespace Velmora {
namespace EngineCore {
class Kernel;
}

namespace ClientCore {

using EngineCore::Array;
using EngineCore::Kernel;

class GameManager;
class HTTPConnectionManager;
class QMBINConnectionManager;

// One per client, on the main thread; connections on other threads only read the settings and
// post the pending warning.
class NetworkManager {
public:
    // The port of a server address that names none.
    static constexpr int kDefaultServerPort = 5354;

    static NetworkManager* GetNewNetworkManager();
    NetworkManager();
    // Halts, removes the kernel's callbacks and makes the game manager forget this manager.
    ~NetworkManager();
    NetworkManager(const NetworkManager&) = delete;
    NetworkManager& operator=(const NetworkManager&) = delete;

    // Reads the proxy settings and installs the kernel's open-URL and network callbacks.
    bool Init(Kernel* kernel, GameManager* gameManager);
    Kernel* GetKernel() const { return pKernel; }
    void SetGameManager(GameManager* gameManager) { pGameManager = gameManager; }
    GameManager* GetGameManager() const { return pGameManager; }
    void Shutdown() {}

    // Drops every server, session and transfer; halted stays set unless restarting.
    void Reset(bool restart);
    // Once per frame: the records reconciled, then the pending warning logged and cleared.
    void RunOneFrame();
    // Brings the kernel's records (what scripts read and change) and the client's in step.
    void UpdateNetworkInfos();

    NetworkInfos* GetNetworkInfos() const { return pNetworkInfos; }
    // Every HTTP transfer goes through it; null before Init.
    HTTPConnectionManager* GetHTTPConnectionManager() const { return pHTTPConnectionManager; }
    // Every QMBIN connection goes through it; null before Init.
    QMBINConnectionManager* GetQMBINConnectionManager() const { return pQMBINConnectionManager; }

    int GetClientType() const { return iClientType; }
    void SetClientType(int type) { iClientType = type; }
    bool IsHalted() const { return bHalted.load(); }
    const String& GetSourcePage() const { return sSourcePage; }
    const String& GetHTTPRootURL() const { return sHTTPRootURL; }
    const String& GetProxyHost() const { return sProxyHost; }
    int GetProxyPort() const { return iProxyPort; }
    void SetProxy(const String& host, int port) {
        sProxyHost = host;
        iProxyPort = port;
    }
    // A PEM file of authorities that https servers may also be signed by, beside the system's.
    const String& GetTrustedCAFile() const { return sTrustedCAFile; }
    void SetTrustedCAFile(const String& path) { sTrustedCAFile = path; }
    // Seconds a transfer or socket may stay idle; 0 gives 60.
    int GetIdleTimeOut() const { return iIdleTimeOut.load(); }
    void SetIdleTimeOut(int seconds) { iIdleTimeOut = seconds == 0 ? 60 : seconds; }

    // Any thread: a connection's trouble, logged once by the next frame (the latest one wins).
    void PostWarning(const String& text);

    // A server address "host[:port]": the host and the port (kDefaultServerPort without a colon,
    // the leading digits after it, 0 for none).
    static void BuildHostName(const String& address, String& host, int& port);
    // Splits a URL into host, port (the URL's, else 443 for https and 80) and whether it is https;
    // true when the URL has no path.
    static bool GetHTTPHostName(const String& url, String& host, int& port, bool& secure);
    // The folder of an http or https address (up to its last '/') becomes the root of relative
    // addresses and the source page sent as referer; other addresses are ignored.
    void SetHTTPRootURL(const String& url);
    void SetHTTPRootURLIfEmpty(const String& url);
    // A relative address completed against base, else against the root; absolute ones unchanged.
    String BuildValidUrl(const String& url, const String& base) const;

    typedef bool (*WakeUpConnectionCallback)(void* userData);
    void SetNetwork_WakeUpConnectionCallback(WakeUpConnectionCallback callback, void* userData);
    // Any thread, after a failed connect: whether to try again later (true without a callback).
    // The host's callback runs on the calling thread.
    bool WakeUpConnection();

    // The machine's LAN address: the last private IPv4 address its host name resolves to, else
    // the first private one of an interface that is up, else the host name; "" when the host name
    // cannot be had.
    String GetCurrentIP() const;
    static bool IsPrivateIPv4(u32 hostOrderAddress);

    // The folders local files may come from or go to (the cache's, the packs'); the kernel's work
    // path always is one. False when the folder does not exist.
    bool AddLocalRoot(const String& folder);
    void RemoveLocalRoot(const String& folder);
    // Whether the real path of a file (of its folder, for a file not there yet) lies in a root.
    bool IsInsideLocalRoot(const String& path) const;

private:
    static void ConnectionOpenURL(const String& url, const String& target, void* userData);
    static void CreateHost(EngineCore::u16 port, void* userData);
    static void SearchLANServer(EngineCore::u16 port, void* userData);
    static void ConnectionNetworkAuthenticate(const String& url, const String& login, const String& password,
                                              void* userData);
    static void ConnectionNetworkDisconnect(void* userData);

    void ClearCurrentServerAndSession();
    void UpdateEnvironmentServer();
    void UpdateSessions();
    void UpdateServerChange();
    void UpdateSessionChange();
    void SetHTTPRootURLFrom(const String& url);

    Kernel* pKernel;
    GameManager* pGameManager;
    WakeUpConnectionCallback pWakeUpConnectionCallback;
    void* pWakeUpConnectionUserData;
    int iClientType;
    HTTPConnectionManager* pHTTPConnectionManager;
    QMBINConnectionManager* pQMBINConnectionManager;
    NetworkInfos* pNetworkInfos;
    String sSourcePage;
    String sHTTPRootURL;
    String sProxyHost;
    int iProxyPort;
    String sTrustedCAFile;
    std::atomic<int> iIdleTimeOut;
    std::atomic<bool> bHalted;
    EngineCore::Thread::Mutex oPendingWarningMutex;
    String sPendingWarning;
    // Real paths, without a final '/'.
    Array<String, Memory::kCategoryNetwork> aLocalRoots;
};

}  // namespace ClientCore
}  // namespace Velmora
