// Keeping the kernel's network records, which scripts read and change, and the client's records,
// which the connections work on, in step.
#include "ClientCore/Network/NetworkManager.h"

#include "ClientCore/Network/QMBIN/QMBINConnectionManager.h"
#include "ClientCore/Network/QMBIN/QMBINRequest.h"

#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/KernelNetworkInfos.h"
#include "EngineCore/LowLevel/Core/Digests/Crc32.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace ClientCore {

using namespace EngineCore;

namespace {

// ClientCore has a NetworkInfos of its own; the alias keeps the two apart. Below, k is the
// kernel's record and c the client's.
typedef Kernel::NetworkInfos KernelInfos;

template <typename Table>
auto* Find(Table& table, u32 key) {
    u32 index;
    // Points at the value inside the table, so writing through it changes the record itself; null
    // when the key is absent.
    return table.SearchIndex(key, index) ? &table.GetValueAt(index) : nullptr;
}

// Finds or adds the record under key; null when it cannot be added.
template <typename Table>
auto* FindOrAdd(Table& table, u32 key) {
    u32 index;
    // AddEmpty does not hand back the new record's index, hence the second search. If either
    // fails, the index is marked invalid and the caller gets null.
    if (!table.SearchIndex(key, index) && (!table.AddEmpty(key) || !table.SearchIndex(key, index)))
        index = kInvalidIndex;
    return index == kInvalidIndex ? nullptr : &table.GetValueAt(index);
}

}  // namespace

void NetworkManager::UpdateNetworkInfos() {
    KernelInfos* k = pKernel ? pKernel->GetNetworkInfos() : nullptr;
    // The only null check of the two records: the four helpers called below dereference them
    // directly, so they must be reached through here.
    if (!k || !pNetworkInfos) return;
    NetworkInfos& c = *pNetworkInfos;

    k->iNetworkStatus = static_cast<u32>(c.iNetworkStatus);

    // The side with more servers is the source, so one call copies servers in one direction at
    // most.
    if (k->oServers.GetCount() > c.oQMBINServers.GetCount()) {
        // Servers a script named: the name is the address.
        for (u32 i = 0; i < k->oServers.GetCount(); ++i) {
            const u32 key = k->oServers.GetKeyAt(i);
            u32 index;
            // Servers the client already knows keep their record, with its host and sessions. Past
            // this line the key was just added, so the Find below has a record to return.
            if (c.oQMBINServers.SearchIndex(key, index) || !c.oQMBINServers.AddEmpty(key)) continue;
            ServerInfos* server = Find(c.oQMBINServers, key);
            server->iKey = key;
            server->sName = k->oServers.GetValueAt(i).sName;
            // A host that is already set and differs from the name is left alone, together with
            // its port.
            if (server->sHost.IsEmpty() || server->sHost == server->sName) {
                Log::MessageF(Log::kCategoryNone, "----- BuildHostName %s - %s", server->sName.GetText(),
                              server->sHost.GetText());
                BuildHostName(server->sName, server->sHost, server->iPort);
            }
            // Pending on the kernel's side is what makes UpdateServerChange, later in this call,
            // act on the script's server ID instead of overwriting the status.
            k->iServerStatus = KernelInfos::kConnectionStatusPending;
            c.iCurrentServerStatus = NetworkInfos::kStatusPending;
        }
    } else if (c.oQMBINServers.GetCount() > k->oServers.GetCount()) {
        // Servers the client found: the scripts see their names.
        for (u32 i = 0; i < c.oQMBINServers.GetCount(); ++i) {
            const u32 key = c.oQMBINServers.GetKeyAt(i);
            u32 index;
            if (k->oServers.SearchIndex(key, index) || !k->oServers.AddEmpty(key)) continue;
            // Only the name crosses over here; host and port stay in the client's record.
            Find(k->oServers, key)->sName = c.oQMBINServers.GetValueAt(i).sName;
        }
    }

    // The server tables are matched first so that UpdateServerChange can find a server that a
    // script named in this same call. The session change comes last because it depends on the
    // server status that the server change may just have reset.
    UpdateEnvironmentServer();
    if (c.iCurrentServerStatus == NetworkInfos::kStatusConnected) UpdateSessions();
    UpdateServerChange();
    UpdateSessionChange();
}

void NetworkManager::UpdateEnvironmentServer() {
    NetworkInfos& c = *pNetworkInfos;
    const String& address = pKernel->GetNetworkInfos()->sCurrentUserEnvironmentURL;
    const u32 key = Crc32::Compute(address.GetText());
    // The checksum of the address is both its key and the change test, so an unchanged address
    // costs no more than this comparison each frame.
    if (key == c.iEnvironmentServerKey) return;
    c.iEnvironmentServerKey = key;
    // The environment server also becomes the data server, but only while none is set.
    if (c.iDataServerKey == 0) c.iDataServerKey = key;
    ServerInfos* server = c.GetEnvironnmentServer();
    if (server && server->sHost != address) {
        server->sHost = address;
        // Both session texts are dropped with the old host, so that neither is used with the new
        // one.
        server->sSessionText.Empty();
        server->sSecureSessionText.Empty();
    }
}

void NetworkManager::UpdateSessions() {
    NetworkInfos& c = *pNetworkInfos;
    KernelInfos& k = *pKernel->GetNetworkInfos();
    // The lists are merged only until a session is connected; after that only the ping delays
    // below are refreshed.
    if (c.iCurrentSessionStatus != NetworkInfos::kStatusConnected) {
        ServerInfos* server = Find(c.oQMBINServers, c.iCurrentServerKey);
        Kernel::ServerInfos* scriptServer = Find(k.oServers, c.iCurrentServerKey);
        if (server && scriptServer) {
            for (u32 i = 0; i < server->oSessions.GetCount(); ++i) {
                Kernel::SessionInfos* session = FindOrAdd(scriptServer->oSessions, server->oSessions.GetKeyAt(i));
                if (!session) continue;
                session->sName = server->oSessions.GetValueAt(i).sName;
                session->iUserCount = server->oSessions.GetValueAt(i).iUserCount;
            }
            // Sessions the client no longer knows leave the scripts' list, except the one a script
            // has chosen, which the client learns instead.
            for (u32 i = 0; i < scriptServer->oSessions.GetCount();) {
                const u32 key = scriptServer->oSessions.GetKeyAt(i);
                if (Find(server->oSessions, key)) {
                    ++i;
                } else if (key != k.iCurrentSessionID) {
                    scriptServer->oSessions.RemoveAt(i);
                } else {
                    const Kernel::SessionInfos& chosen = scriptServer->oSessions.GetValueAt(i);
                    SessionInfos session;
                    session.sName = chosen.sName;
                    session.iUserCount = chosen.iUserCount;
                    server->oSessions.Add(key, session);
                    ++i;
                }
            }
        }
    }
    if (c.iCurrentServerStatus == NetworkInfos::kStatusConnected) {
        if (const ServerInfos* server = Find(c.oQMBINServers, c.iCurrentServerKey)) {
            k.fCurrentPingDelay = server->fCurrentPing;
            k.fAveragePingDelay = server->fAveragePing;
        }
    }
}

// The QMBIN connection manager is pointed at the chosen server, or away from any.
void NetworkManager::UpdateServerChange() {
    NetworkInfos& c = *pNetworkInfos;
    KernelInfos& k = *pKernel->GetNetworkInfos();
    // A pending kernel status marks a request to handle. Any other value is simply replaced by the
    // client's status, which is how scripts see connections succeed or drop.
    if (k.iServerStatus != KernelInfos::kConnectionStatusPending) {
        k.iServerStatus = static_cast<u32>(c.iCurrentServerStatus);
        return;
    }
    const u32 requested = k.iCurrentServerID;
    // Already the current server: SetHost is not repeated, only the status copied. While the
    // client's status is pending the kernel's stays pending too, so this branch runs again each
    // frame until the connection settles.
    if (requested == c.iCurrentServerKey) {
        k.iServerStatus = static_cast<u32>(c.iCurrentServerStatus);
    } else if (const ServerInfos* server = requested != 0 ? Find(c.oQMBINServers, requested) : nullptr) {
        c.iCurrentServerKey = requested;
        c.iCurrentServerStatus = NetworkInfos::kStatusPending;
        k.iServerStatus = KernelInfos::kConnectionStatusPending;
        if (pQMBINConnectionManager) pQMBINConnectionManager->SetHost(server->sHost, static_cast<u16>(server->iPort));
    } else {
        // No server, or one the client has no record of.
        c.iCurrentServerKey = 0;
        // The script's ID is cleared along with the client's key, so an unknown server is not
        // asked for again at the next call.
        k.iCurrentServerID = 0;
        c.iCurrentServerStatus = NetworkInfos::kStatusNone;
        k.iServerStatus = KernelInfos::kConnectionStatusNone;
        if (pQMBINConnectionManager) pQMBINConnectionManager->SetHost("", 0xFFFF);
    }
}

// The choice or the leaving of a session is told to the server over the local message connection
// of the QMBIN connection manager.
void NetworkManager::UpdateSessionChange() {
    NetworkInfos& c = *pNetworkInfos;
    KernelInfos& k = *pKernel->GetNetworkInfos();
    // Same scheme as for servers: only a pending status is a request, anything else is overwritten
    // with the client's.
    if (k.iSessionStatus != KernelInfos::kConnectionStatusPending) {
        k.iSessionStatus = static_cast<u32>(c.iCurrentSessionStatus);
        return;
    }
    const u32 requested = k.iCurrentSessionID;
    if (requested == c.iCurrentSessionKey) {
        k.iSessionStatus = static_cast<u32>(c.iCurrentSessionStatus);
    } else if (c.iCurrentServerStatus != NetworkInfos::kStatusConnected) {
        // Stays pending until the server is connected.
    } else {
        if (requested != 0) {
            // Taking the key now makes the next call find requested equal to current, so the join
            // message goes out once and later calls only copy the status.
            c.iCurrentSessionKey = requested;
            c.iCurrentSessionStatus = NetworkInfos::kStatusPending;
            k.iSessionStatus = KernelInfos::kConnectionStatusPending;
        } else {
            c.iCurrentSessionKey = 0;
            // Leaving a session puts the server back to pending, so UpdateSessions is skipped and
            // a new session choice waits until the server is connected again.
            c.iCurrentServerStatus = NetworkInfos::kStatusPending;
            k.iServerStatus = KernelInfos::kConnectionStatusPending;
            c.iCurrentSessionStatus = NetworkInfos::kStatusNone;
            k.iSessionStatus = KernelInfos::kConnectionStatusNone;
        }
        // Without a manager or a local connection only the message is skipped; the statuses above
        // have already changed.
        QMBINRequest* local = pQMBINConnectionManager ? pQMBINConnectionManager->GetLocalMessageRequest() : nullptr;
        if (local)
            local->SendSystemMessage(requested != 0 ? MessageBuilder::kServerCommandJoinSession
                                                    : MessageBuilder::kServerCommandLeaveSession,
                                     QMBINConnectionManager::kNoUser, 0, false);
    }
}

}  // namespace ClientCore
}  // namespace Velmora
