// The "server" package's operations over the kernel's network information.
#include "EngineCore/HighLevel/AI/API/Server/AIScriptAPIServer.h"

#include "EngineCore/HighLevel/AI/API/Network/AIScriptAPINetwork.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/KernelNetworkInfos.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Answers questions about the current server and records which session to use, working on the
// kernel's shared NetworkInfos record. Calls first pass through RecordOfCurrent, which compares
// the handle's identifier with the current server's; those that need the name or the sessions go
// on to the server's entry, and then to a position in its session table. Readers fall back to a
// default when a step fails. SetCurrentSession only writes the request and a pending status into
// the record, leaving the connection work to the network manager.
const char* const kConnectFirst = "You must connect to a server in order to create or connect to a session";

// The record when the handle names the current server; null otherwise.
Kernel::NetworkInfos* RecordOfCurrent(AIScriptAPIServerHandle server) {
    // Fetched afresh on each call, so a change of current server takes effect at once and older
    // handles stop matching.
    Kernel::NetworkInfos* record = Kernel::GetInstance()->GetNetworkInfos();
    return record && server.iID == record->iCurrentServerID ? record : nullptr;
}

// The current server's entry when the handle names it; null otherwise or when it has none.
Kernel::ServerInfos* EntryOfCurrent(AIScriptAPIServerHandle server) {
    Kernel::NetworkInfos* record = RecordOfCurrent(server);
    return record ? record->FindServer(record->iCurrentServerID) : nullptr;
}

// Takes a position, not a session identifier. With two sessions, 0 and 1 give entries and 2 gives
// null; the index is unsigned, so one comparison covers both ends. The pointer leads into the
// table itself and should not be kept across changes to it.
const Kernel::SessionInfos* SessionAt(AIScriptAPIServerHandle server, u32 index) {
    const Kernel::ServerInfos* entry = EntryOfCurrent(server);
    return entry && index < entry->oSessions.GetCount() ? &entry->oSessions.GetValueAt(index) : nullptr;
}
}  // namespace

// Needs only the record, so a status is available even when the server has no entry in the table
// yet.
u32 AIScriptAPIServer::GetStatus(AIScriptAPIServerHandle server) {
    const Kernel::NetworkInfos* record = RecordOfCurrent(server);
    return record ? record->iServerStatus : Kernel::NetworkInfos::kConnectionStatusNone;
}

const char* AIScriptAPIServer::GetName(AIScriptAPIServerHandle server) {
    const Kernel::ServerInfos* entry = EntryOfCurrent(server);
    return entry ? entry->sName.GetText() : "";
}

float AIScriptAPIServer::GetCurrentPingDelay(AIScriptAPIServerHandle server) {
    const Kernel::NetworkInfos* record = RecordOfCurrent(server);
    return record ? record->fCurrentPingDelay : 0.0f;
}

float AIScriptAPIServer::GetAveragePingDelay(AIScriptAPIServerHandle server) {
    const Kernel::NetworkInfos* record = RecordOfCurrent(server);
    return record ? record->fAveragePingDelay : 0.0f;
}

// A result of 0 can mean an empty table, a handle that does not match or a server without an
// entry.
u32 AIScriptAPIServer::GetSessionCount(AIScriptAPIServerHandle server) {
    const Kernel::ServerInfos* entry = EntryOfCurrent(server);
    return entry ? entry->oSessions.GetCount() : 0;
}

const char* AIScriptAPIServer::GetSessionNameAt(AIScriptAPIServerHandle server, u32 index) {
    const Kernel::SessionInfos* session = SessionAt(server, index);
    return session ? session->sName.GetText() : "";
}

u32 AIScriptAPIServer::GetSessionUserCountAt(AIScriptAPIServerHandle server, u32 index) {
    const Kernel::SessionInfos* session = SessionAt(server, index);
    return session ? session->iUserCount : 0;
}

void AIScriptAPIServer::SetCurrentSession(AIScriptAPIServerHandle server, StringView name) {
    Kernel::NetworkInfos* record = RecordOfCurrent(server);
    if (!record) {
        Log::Warning(Log::kCategoryScripting, kConnectFirst);
        return;
    }
    const u32 id = AIScriptAPINetwork::NameID(name);
    // The choice and its pending status are stored before the server's entry is looked up, so they
    // stand even if there is no entry. Choosing the current session again also sets it back to
    // pending.
    record->iCurrentSessionID = id;
    record->iSessionStatus = Kernel::NetworkInfos::kConnectionStatusPending;
    if (id == 0) {
        // Leaving the session: the network manager takes the server back to the lobby.
        record->iServerStatus = Kernel::NetworkInfos::kConnectionStatusPending;
        // Returning here keeps identifier 0, which means no session, out of the session table.
        return;
    }
    Kernel::ServerInfos* entry = record->FindServer(record->iCurrentServerID);
    u32 index;
    // A session already listed is left as it is, so its user count survives; index is needed only
    // as the search's output.
    if (!entry || entry->oSessions.SearchIndex(id, index)) return;
    Kernel::SessionInfos session;
    session.sName = String(name.GetText());
    // Filed under the same identifier as iCurrentSessionID, which is how
    // AIScriptAPISession::GetName later finds the name.
    entry->oSessions.Add(id, session);
}

AIScriptAPIHandleResult AIScriptAPIServer::GetCurrentSession(AIScriptAPIServerHandle server) {
    const Kernel::NetworkInfos* record = RecordOfCurrent(server);
    return AIScriptAPISessionHandle::Result(record ? record->iCurrentSessionID : 0);
}

void AIScriptAPIServer::SendEvent(AIScriptAPIServerHandle, StringView, StringView) {}

}  // namespace EngineCore
}  // namespace Velmora
