// The network manager's life: creation, the kernel's callbacks, the frame, the reset and the
// pending warning.
#include "ClientCore/Network/NetworkManager.h"

#include "ClientCore/Engine/GameManager.h"
#include "ClientCore/Engine/SystemInfo.h"
#include "ClientCore/Messaging/MessageBuilder.h"
#include "ClientCore/Network/HTTP/HTTPConnectionManager.h"
#include "ClientCore/Network/QMBIN/QMBINConnectionManager.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/KernelNetworkInfos.h"
#include "EngineCore/LowLevel/Core/Digests/Crc32.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace ClientCore {

using namespace EngineCore;

namespace {
// Ties the kernel's network requests to the HTTP and QMBIN connection managers and owns both,
// together with the records in pNetworkInfos. Init registers static callbacks with this object as
// user data; those that start a search or login empty the old records, mark the network pending
// and hand the work on. RunOneFrame then drives both managers and calls UpdateNetworkInfos once
// the kernel is initialized. Warnings take a separate path: PostWarning stores a text under a
// mutex and the next frame logs it.
const char* const kNetworkManagerSourcePath = "ClientCore/Network/NetworkManager";
}  // namespace

NetworkManager* NetworkManager::GetNewNetworkManager() {
    NetworkManager* manager = nullptr;
    Alloc(manager, true, kNetworkManagerSourcePath, __LINE__, Memory::kCategoryNetwork);
    return manager;
}

NetworkManager::NetworkManager()
    : pKernel(nullptr),
      pGameManager(nullptr),
      pWakeUpConnectionCallback(nullptr),
      pWakeUpConnectionUserData(nullptr),
      iClientType(0),
      pHTTPConnectionManager(nullptr),
      pQMBINConnectionManager(nullptr),
      pNetworkInfos(nullptr),
      sSourcePage("localhost"),
      iProxyPort(1080),
      iIdleTimeOut(5),
      bHalted(false) {
    // The records exist from construction on, whereas the connection managers are made in Init.
    Alloc(pNetworkInfos, true, kNetworkManagerSourcePath, __LINE__, Memory::kCategoryNetwork);
}

NetworkManager::~NetworkManager() {
    bHalted = true;
    if (pKernel) {
        // The kernel holds this object as user data, so its callbacks are withdrawn before
        // anything they use is freed.
        pKernel->SetOpenURLCallback(nullptr, nullptr);
        pKernel->SetNetworkCreateHostCallback(nullptr, nullptr);
        pKernel->SetNetworkSearchLANServerCallback(nullptr, nullptr);
        pKernel->SetNetworkAuthenticateCallback(nullptr, nullptr);
        pKernel->SetNetworkDisconnectCallback(nullptr, nullptr);
    }
    Free(pHTTPConnectionManager);
    Free(pQMBINConnectionManager);
    Free(pNetworkInfos);
    if (pGameManager) pGameManager->Init(nullptr);
}

// Can be called again: existing connection managers are kept, while the proxy settings and
// callbacks are set anew. The result is true even if a manager could not be allocated, so the
// other methods test those pointers before use.
bool NetworkManager::Init(Kernel* kernel, GameManager* gameManager) {
    pKernel = kernel;
    pGameManager = gameManager;
    if (!pHTTPConnectionManager &&
        Alloc(pHTTPConnectionManager, true, kNetworkManagerSourcePath, __LINE__, Memory::kCategoryNetwork))
        pHTTPConnectionManager->SetNetworkManager(this);
    if (!pQMBINConnectionManager &&
        Alloc(pQMBINConnectionManager, true, kNetworkManagerSourcePath, __LINE__, Memory::kCategoryNetwork)) {
        pQMBINConnectionManager->SetNetworkManager(this);
        // Without a kernel the tag is the editor's, "QMS3".
        pQMBINConnectionManager->SetTag(kernel && kernel->GetMode() != Kernel::kModeEditor ? "QMN3" : "QMS3");
    }

    String proxyHost;
    int proxyPort = 0;
    // Three outcomes: false keeps the present settings, true with an empty host turns the proxy
    // off, and true with a host replaces host and port. An empty sProxyHost is what HTTPRequest
    // reads as no proxy.
    if (SystemInfo::GetProxySettings(&proxyHost, &proxyPort)) {
        if (proxyHost.IsEmpty()) {
            sProxyHost.Empty();
            iProxyPort = -1;
        } else {
            Log::MessageF(Log::kCategoryNone, "Socks Proxy Host : %s ", proxyHost.GetText());
            Log::MessageF(Log::kCategoryNone, "Socks Proxy Port : %i ", proxyPort);
            sProxyHost = proxyHost;
            iProxyPort = proxyPort;
        }
    }

    if (pKernel) {
        // Each callback casts the user data back to NetworkManager, so exactly this pointer must
        // be registered.
        pKernel->SetOpenURLCallback(&ConnectionOpenURL, this);
        pKernel->SetNetworkCreateHostCallback(&CreateHost, this);
        pKernel->SetNetworkSearchLANServerCallback(&SearchLANServer, this);
        pKernel->SetNetworkAuthenticateCallback(&ConnectionNetworkAuthenticate, this);
        pKernel->SetNetworkDisconnectCallback(&ConnectionNetworkDisconnect, this);
    }
    return true;
}

// Uses pNetworkInfos without a null test; callers check it first.
void NetworkManager::ClearCurrentServerAndSession() {
    pNetworkInfos->iCurrentServerKey = 0;
    pNetworkInfos->iCurrentSessionKey = 0;
    pNetworkInfos->iCurrentServerStatus = NetworkInfos::kStatusNone;
    pNetworkInfos->iCurrentSessionStatus = NetworkInfos::kStatusNone;
}

// Keeps bHalted raised while records and connections are torn down. Afterwards it is lowered only
// for a restart, so Reset(false) leaves the manager halted.
void NetworkManager::Reset(bool restart) {
    bHalted = true;
    if (pNetworkInfos) {
        NetworkInfos& c = *pNetworkInfos;
        c.iNetworkStatus = NetworkInfos::kNetworkNone;
        ClearCurrentServerAndSession();
        // The authentication server's key is not cleared here, unlike these two.
        c.iEnvironmentServerKey = 0;
        c.iDataServerKey = 0;
        c.oQMBINServers.RemoveAll(true);
        c.oHTTPServers.RemoveAll(true);
        // The kernel keeps its own server list and status, which are cleared along with the
        // client's so that neither side shows servers the other has dropped.
        if (Kernel::NetworkInfos* k = pKernel ? pKernel->GetNetworkInfos() : nullptr) {
            k->oServers.RemoveAll(true);
            k->iNetworkStatus = Kernel::NetworkInfos::kNetworkStatusNone;
            k->iCurrentServerID = 0;
            k->iServerStatus = Kernel::NetworkInfos::kConnectionStatusNone;
            k->fCurrentPingDelay = 0.0f;
            k->fAveragePingDelay = 0.0f;
            k->iCurrentSessionID = 0;
            k->iSessionStatus = Kernel::NetworkInfos::kConnectionStatusNone;
        }
        UpdateNetworkInfos();
    }
    // Runs after the records are emptied. Only the HTTP side is told whether a restart follows.
    if (pHTTPConnectionManager) pHTTPConnectionManager->Reset(restart);
    if (pQMBINConnectionManager) pQMBINConnectionManager->Reset();
    bHalted = !restart;
}

void NetworkManager::RunOneFrame() {
    if (pQMBINConnectionManager) pQMBINConnectionManager->RunOneFrame();
    if (pHTTPConnectionManager) pHTTPConnectionManager->RunOneFrame();
    // Comes after both managers have run, so it works from the records as this frame left them.
    if (pKernel && pKernel->IsInitialized()) UpdateNetworkInfos();

    String warning;
    {
        // The text is copied and cleared under the lock but logged after its release, so a thread
        // in PostWarning does not wait for the log.
        Thread::ScopedLock lock(oPendingWarningMutex);
        // Leaves the whole method, not just the block: work needed in every frame has to stand
        // above this point.
        if (sPendingWarning.IsEmpty()) return;
        warning = sPendingWarning;
        sPendingWarning.Empty();
    }
    Log::Warning(Log::kCategoryNetwork, warning.GetText());
    if (pNetworkInfos) {
        // A warning also drops the current server and session to no connection, though their keys
        // stay.
        pNetworkInfos->iCurrentServerStatus = NetworkInfos::kStatusNone;
        pNetworkInfos->iCurrentSessionStatus = NetworkInfos::kStatusNone;
    }
}

// Holds one text only: of two warnings posted between two frames, the later one is logged.
// HTTPRequest::Connect posts here when the proxy refuses a request.
void NetworkManager::PostWarning(const String& text) {
    Thread::ScopedLock lock(oPendingWarningMutex);
    sPendingWarning = text;
}

void NetworkManager::SetNetwork_WakeUpConnectionCallback(WakeUpConnectionCallback callback, void* userData) {
    pWakeUpConnectionCallback = callback;
    pWakeUpConnectionUserData = userData;
}

// Without a callback the answer is true, which makes HTTPRequest::Connect keep a failed transfer
// for another attempt. A callback returning false aborts it.
bool NetworkManager::WakeUpConnection() {
    return pWakeUpConnectionCallback ? pWakeUpConnectionCallback(pWakeUpConnectionUserData) : true;
}

// The HTTP connection manager opens addresses; until it exists nothing is opened.
void NetworkManager::ConnectionOpenURL(const String& url, const String& target, void* userData) {
    NetworkManager* manager = static_cast<NetworkManager*>(userData);
    if (manager && manager->pHTTPConnectionManager) manager->pHTTPConnectionManager->OpenURL(url, target);
}

// Does nothing until Init has created the QMBIN manager.
void NetworkManager::CreateHost(u16 port, void* userData) {
    NetworkManager* self = static_cast<NetworkManager*>(userData);
    if (self && self->pQMBINConnectionManager) self->pQMBINConnectionManager->CreateHost(port);
}

void NetworkManager::SearchLANServer(u16 port, void* userData) {
    NetworkManager* self = static_cast<NetworkManager*>(userData);
    if (!self || !self->pNetworkInfos || !self->pQMBINConnectionManager) return;
    NetworkInfos& c = *self->pNetworkInfos;
    // The current keys refer to records in the table emptied next, so they are reset with it.
    self->ClearCurrentServerAndSession();
    c.oQMBINServers.RemoveAll(true);
    c.iNetworkStatus = NetworkInfos::kNetworkPending;
    if (Kernel::NetworkInfos* k = self->pKernel ? self->pKernel->GetNetworkInfos() : nullptr) {
        k->oServers.RemoveAll(true);
        k->iNetworkStatus = Kernel::NetworkInfos::kNetworkStatusPending;
    }
    // The search starts last, so the tables are already empty and the status already pending when
    // it begins.
    self->pQMBINConnectionManager->SearchLANServerOnPort(port);
}

// The login form goes out through the HTTP connection manager; the answer is a network-environment
// document that fills the records and ends the pending status.
void NetworkManager::ConnectionNetworkAuthenticate(const String& url, const String& login, const String& password,
                                                   void* userData) {
    NetworkManager* self = static_cast<NetworkManager*>(userData);
    if (!self || !self->pNetworkInfos) return;
    NetworkInfos& c = *self->pNetworkInfos;
    self->ClearCurrentServerAndSession();
    c.oQMBINServers.RemoveAll(true);
    if (Kernel::NetworkInfos* k = self->pKernel ? self->pKernel->GetNetworkInfos() : nullptr) k->oServers.RemoveAll(true);

    ServerInfos* server = c.GetAuthenticateServer();
    // An address passed in wins over the recorded one. With neither, the method returns below with
    // the old servers already cleared and the network status unchanged.
    const String address = url.IsEmpty() && server ? server->sHost : url;
    if (address.IsEmpty()) return;
    if (!server) {
        // The key is computed from the address as written. Once it is set, GetAuthenticateServer
        // adds an empty record under it, which then receives the address as its host.
        c.iAuthenticationServerKey = Crc32::Compute(address.GetText());
        server = c.GetAuthenticateServer();
        if (server) server->sHost = address;
    }
    c.iNetworkStatus = NetworkInfos::kNetworkPending;
    if (!self->pHTTPConnectionManager) return;

    // Form values travel encoded, so that any login or password reads back as typed.
    String encodedLogin(login), encodedPassword(password);
    // Both values must be added before SendPostMessage, whose own arguments carry no form fields.
    self->pHTTPConnectionManager->AddPostValue("LOGIN", encodedLogin.URLEncode(), 0);
    self->pHTTPConnectionManager->AddPostValue("PWD", encodedPassword.URLEncode(), 0);
    // The request carries the session text of the authentication server when there is a record.
    // This manager goes along as user data for the XML callback.
    self->pHTTPConnectionManager->SendPostMessage(self->BuildValidUrl(address, ""),
                                                  server ? server->sSessionText : String(),
                                                  MessageBuilder::GetXMLCallback(), nullptr, self);
}

// Needs both the records and the QMBIN manager; if either is missing, nothing is changed.
void NetworkManager::ConnectionNetworkDisconnect(void* userData) {
    NetworkManager* self = static_cast<NetworkManager*>(userData);
    if (!self || !self->pNetworkInfos || !self->pQMBINConnectionManager) return;
    // The QMBIN manager is redirected before the records are cleared below.
    self->pQMBINConnectionManager->SetHost("", 0xFFFF);
    self->pQMBINConnectionManager->SearchLANServerOnPort(0xFFFF);
    NetworkInfos& c = *self->pNetworkInfos;
    c.iNetworkStatus = NetworkInfos::kNetworkNone;
    c.iCurrentServerStatus = NetworkInfos::kStatusNone;
    c.iCurrentSessionStatus = NetworkInfos::kStatusNone;
    c.iCurrentServerKey = 0;
    c.iEnvironmentServerKey = 0;
    c.iDataServerKey = 0;
    // The session texts are stored in these records and vanish with them, so a later request to
    // the same host starts without its old cookies.
    c.oHTTPServers.RemoveAll(true);
    c.oQMBINServers.RemoveAll(true);
    if (Kernel::NetworkInfos* k = self->pKernel ? self->pKernel->GetNetworkInfos() : nullptr) {
        k->oServers.RemoveAll(true);
        k->iCurrentServerID = 0;
        k->sCurrentUserEnvironmentURL.Empty();
    }
    // Called here directly, without waiting for the next RunOneFrame.
    self->UpdateNetworkInfos();
}

}  // namespace ClientCore
}  // namespace Velmora
