// The client's records of servers and sessions: the QMBIN servers a game can join, the HTTP
// servers requests go to with their session texts, the environment, authentication and data
// server roles, and the states of the network, the current server and the current session.
#pragma once

#include "EngineCore/LowLevel/Core/Containers/IntegerHashTable.h"
#include "EngineCore/LowLevel/Core/Memory/Memory.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"

namespace Velmora {
namespace ClientCore {

using EngineCore::IntegerHashTable;
using EngineCore::Memory;
using EngineCore::String;
using EngineCore::u32;

struct SessionInfos {
    String sName;
    u32 iUserCount = 0;
};

// Copies take every field, the sessions included.
struct ServerInfos {
    u32 iKey = 0;
    // QMBIN: the host part of the address; HTTP: the host name, or the address as written for the
    // role servers.
    String sHost;
    // QMBIN: the port of the address; -1 when not set.
    int iPort = -1;
    // HTTP: the text requests to this server carry (its cookies); QMBIN: the default session name.
    String sSessionText;
    // HTTP: the cookies received over https, sent with https requests only.
    String sSecureSessionText;
    String sName;
    // Keyed by the CRC-32 of the session name.
    IntegerHashTable<SessionInfos, Memory::kCategoryNetwork> oSessions;
    // Seconds.
    float fCurrentPing = 0.0f;
    float fAveragePing = 0.0f;
    u32 iReserve = 0;
};

typedef IntegerHashTable<ServerInfos, Memory::kCategoryNetwork> ServerInfosTable;

class NetworkInfos {
public:
    enum NetworkStatus : int { kNetworkNone = 0, kNetworkPending = 1, kNetworkAuthenticated = 2, kNetworkSearchFinished = 3 };
    enum ConnectionStatus : int { kStatusNone = 0, kStatusPending = 1, kStatusConnected = 2 };

    // The role servers' records; null for a key of 0 or when the record cannot be added. A key
    // without a record gets an empty one.
    ServerInfos* GetEnvironnmentServer() { return GetRoleServer(iEnvironmentServerKey); }
    ServerInfos* GetAuthenticateServer() { return GetRoleServer(iAuthenticationServerKey); }
    ServerInfos* GetDataServer() { return GetRoleServer(iDataServerKey); }

    // Finds or adds the record keyed by the CRC-32 of host and sets its host and session text. A
    // record given no session text inherits that of the first server of its domain (the host from
    // its first point, which must leave two labels) that has one; IP addresses inherit nothing.
    // Null when the record cannot be added.
    ServerInfos* AddHTTPServer(const String& host, const String& sessionText);
    u32 GetHTTPServerCount() const { return oHTTPServers.GetCount(); }
    // In key order; index below the count.
    ServerInfos* GetHTTPServerAt(u32 index) { return &oHTTPServers.GetValueAt(index); }
    ServerInfos* GetHTTPServer(const String& host);
    ServerInfos* GetHTTPServer(u32 key);

    // Keyed by the CRC-32 of the server name.
    ServerInfosTable oQMBINServers;
    // Keyed by the CRC-32 of the host (of the address as written for the role servers).
    ServerInfosTable oHTTPServers;
    // 0: no such server (environments stay local).
    u32 iEnvironmentServerKey = 0;
    u32 iAuthenticationServerKey = 0;
    u32 iDataServerKey = 0;
    int iNetworkStatus = kNetworkNone;
    u32 iCurrentServerKey = 0;
    int iCurrentServerStatus = kStatusNone;
    u32 iCurrentSessionKey = 0;
    int iCurrentSessionStatus = kStatusNone;

private:
    ServerInfos* GetRoleServer(u32 key);
};

}  // namespace ClientCore
}  // namespace Velmora
