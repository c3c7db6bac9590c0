// The records through which the client's network layer publishes servers, sessions, statuses and
// ping delays to the scripts; the kernel owns one from Init to Shutdown.
#pragma once

#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Containers/IntegerHashTable.h"

namespace Velmora {
namespace EngineCore {

struct Kernel::SessionInfos {
    String sName;
    u32 iUserCount = 0;
};

// Copies take the name and copies of every session record.
struct Kernel::ServerInfos {
    String sName;
    IntegerHashTable<SessionInfos, 0> oSessions;
};

struct Kernel::NetworkInfos {
    // The numbers of the network, server and session script packages' status constants.
    enum NetworkStatus : u32 {
        kNetworkStatusNone = 0,
        kNetworkStatusPending = 1,
        kNetworkStatusAuthenticated = 2,
        kNetworkStatusSearchFinished = 3
    };
    enum ConnectionStatus : u32 { kConnectionStatusNone = 0, kConnectionStatusPending = 1, kConnectionStatusConnected = 2 };

    // Known servers by ID, in key order.
    IntegerHashTable<ServerInfos, 0> oServers;
    u32 iNetworkStatus = kNetworkStatusNone;
    u32 iCurrentServerID = 0;
    u32 iServerStatus = kConnectionStatusNone;
    float fCurrentPingDelay = 0.0f;
    float fAveragePingDelay = 0.0f;
    u32 iCurrentSessionID = 0;
    u32 iSessionStatus = kConnectionStatusNone;
    // Written by the game for the client's network manager, which watches it.
    String sCurrentUserEnvironmentURL;

    // The known server of that identifier; null when there is none.
    ServerInfos* FindServer(u32 id) {
        u32 index;
        return oServers.SearchIndex(id, index) ? &oServers.GetValueAt(index) : nullptr;
    }
};

}  // namespace EngineCore
}  // namespace Velmora
