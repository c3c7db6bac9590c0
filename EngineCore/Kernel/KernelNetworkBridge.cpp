// Kernel network bridge: forwards the scripts' network requests to the callbacks the host's
// network layer installed, which answers through the network information.
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/KernelNetworkInfos.h"
#include "EngineCore/LowLevel/Core/Log.h"

namespace Velmora {
namespace EngineCore {

namespace {
const char* const kNetworkNotAvailable = "Networking system not available...";
}  // namespace

void Kernel::SetNetworkAuthenticateCallback(NetworkAuthenticateCallback callback, void* userData) {
    pNetworkAuthenticateCallback = callback;
    pNetworkAuthenticateCallbackUserData = userData;
}

void Kernel::SetNetworkDisconnectCallback(NetworkDisconnectCallback callback, void* userData) {
    pNetworkDisconnectCallback = callback;
    pNetworkDisconnectCallbackUserData = userData;
}

void Kernel::SetNetworkCreateHostCallback(NetworkCreateHostCallback callback, void* userData) {
    pNetworkCreateHostCallback = callback;
    pNetworkCreateHostCallbackUserData = userData;
}

void Kernel::SetNetworkSearchLANServerCallback(NetworkSearchLANServerCallback callback, void* userData) {
    pNetworkSearchLANServerCallback = callback;
    pNetworkSearchLANServerCallbackUserData = userData;
}

void Kernel::NetworkAuthenticate(const String& url, const String& login, const String& password) {
    if (!pNetworkAuthenticateCallback) {
        Log::Warning(Log::kCategoryNone, kNetworkNotAvailable);
        return;
    }
    if (pNetworkInfos) pNetworkInfos->iNetworkStatus = NetworkInfos::kNetworkStatusPending;
    pNetworkAuthenticateCallback(url, login, password, pNetworkAuthenticateCallbackUserData);
}

void Kernel::NetworkDisconnect() {
    if (!pNetworkDisconnectCallback) {
        Log::Warning(Log::kCategoryNone, kNetworkNotAvailable);
        return;
    }
    if (pNetworkInfos) pNetworkInfos->iNetworkStatus = NetworkInfos::kNetworkStatusNone;
    pNetworkDisconnectCallback(pNetworkDisconnectCallbackUserData);
}

void Kernel::NetworkCreateHost(u16 port) {
    if (!pNetworkCreateHostCallback) {
        Log::Warning(Log::kCategoryNone, kNetworkNotAvailable);
        return;
    }
    if (pNetworkInfos) pNetworkInfos->iNetworkStatus = NetworkInfos::kNetworkStatusPending;
    pNetworkCreateHostCallback(port, pNetworkCreateHostCallbackUserData);
}

// The search reports through the network information, and leaves the status as it is.
void Kernel::NetworkSearchLANServer(u16 port) {
    if (!pNetworkSearchLANServerCallback || !pNetworkSearchLANServerCallbackUserData) {
        Log::Warning(Log::kCategoryNone, kNetworkNotAvailable);
        return;
    }
    pNetworkSearchLANServerCallback(port, pNetworkSearchLANServerCallbackUserData);
}

}  // namespace EngineCore
}  // namespace Velmora
