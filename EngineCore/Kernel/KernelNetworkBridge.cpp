// Kernel network bridge: forwards the scripts' network requests to the callbacks the host's
// network layer installed, which answers through the network information.
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/KernelNetworkInfos.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

namespace {
const char* const kNetworkNotAvailable = "Networking system not available...";
}  // namespace

void Kernel::NetworkAuthenticate(const String& url, const String& login, const String& password) {
    if (!oNetworkAuthenticateCallback) {
        Log::Warning(Log::kCategoryNone, kNetworkNotAvailable);
        return;
    }
    if (pNetworkInfos) pNetworkInfos->iNetworkStatus = NetworkInfos::kNetworkStatusPending;
    oNetworkAuthenticateCallback(url, login, password);
}

void Kernel::NetworkDisconnect() {
    if (!oNetworkDisconnectCallback) {
        Log::Warning(Log::kCategoryNone, kNetworkNotAvailable);
        return;
    }
    if (pNetworkInfos) pNetworkInfos->iNetworkStatus = NetworkInfos::kNetworkStatusNone;
    oNetworkDisconnectCallback();
}

void Kernel::NetworkCreateHost(u16 port) {
    if (!oNetworkCreateHostCallback) {
        Log::Warning(Log::kCategoryNone, kNetworkNotAvailable);
        return;
    }
    if (pNetworkInfos) pNetworkInfos->iNetworkStatus = NetworkInfos::kNetworkStatusPending;
    oNetworkCreateHostCallback(port);
}

// The search reports through the network information, and leaves the status as it is.
void Kernel::NetworkSearchLANServer(u16 port) {
    if (!oNetworkSearchLANServerCallback || !oNetworkSearchLANServerCallback.pUserData) {
        Log::Warning(Log::kCategoryNone, kNetworkNotAvailable);
        return;
    }
    oNetworkSearchLANServerCallback(port);
}

}  // namespace EngineCore
}  // namespace Velmora
