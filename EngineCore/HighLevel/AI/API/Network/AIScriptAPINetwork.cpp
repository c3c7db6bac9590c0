// The "network" package's operations over the kernel's network information and operations.
#include "EngineCore/HighLevel/AI/API/Network/AIScriptAPINetwork.h"

#include "EngineCore/HighLevel/AI/API/Network/AIScriptAPINetworkHandle.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/KernelNetworkInfos.h"
#include "EngineCore/LowLevel/Core/Digests/Crc32.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Puts the kernel's network record and network requests behind plain static functions. Getters
// read the record and fall back to a default when it is null; requests go to the kernel, and their
// outcome is seen by polling the record later. The record is fetched anew on each call and no
// pointer to it is kept here.
Kernel::NetworkInfos* NetworkRecord() { return Kernel::GetInstance()->GetNetworkInfos(); }

// Drops the high bits without an error: 65616 becomes port 80.
u16 PortOf(u32 number) { return static_cast<u16>(number & 0xFFFFu); }
}  // namespace

u32 AIScriptAPINetwork::NameID(StringView name) {
    // 0 is reserved for "no server", so the empty name gets it directly.
    return name.GetText()[0] == '\0' ? 0 : Crc32::Compute(name.GetText());
}

void AIScriptAPINetwork::Authenticate(StringView url, StringView login, StringView password) {
    Kernel::GetInstance()->NetworkAuthenticate(String(url.GetText()), String(login.GetText()),
                                               String(password.GetText()));
}

void AIScriptAPINetwork::Disconnect() { Kernel::GetInstance()->NetworkDisconnect(); }

u32 AIScriptAPINetwork::GetStatus() {
    const Kernel::NetworkInfos* record = NetworkRecord();
    return record ? record->iNetworkStatus : Kernel::NetworkInfos::kNetworkStatusNone;
}

u32 AIScriptAPINetwork::GetServerCount() {
    const Kernel::NetworkInfos* record = NetworkRecord();
    return record ? record->oServers.GetCount() : 0;
}

const char* AIScriptAPINetwork::GetServerNameAt(u32 index) {
    const Kernel::NetworkInfos* record = NetworkRecord();
    // The null test comes first and the range test before the access, so a bad index never reaches
    // GetValueAt.
    return record && index < record->oServers.GetCount() ? record->oServers.GetValueAt(index).sName.GetText() : "";
}

void AIScriptAPINetwork::SetCurrentServer(StringView name) {
    Kernel::NetworkInfos* record = NetworkRecord();
    if (!record) return;
    const u32 id = NameID(name);
    record->iCurrentServerID = id;
    u32 index;
    // The empty name adds no entry, and a server already known keeps its stored data instead of
    // being replaced by a fresh record.
    if (id != 0 && !record->oServers.SearchIndex(id, index)) {
        Kernel::ServerInfos server;
        server.sName = String(name.GetText());
        record->oServers.Add(id, server);
    }
    // The network manager connects, or leaves the server it was on.
    record->iServerStatus = Kernel::NetworkInfos::kConnectionStatusPending;
}

AIScriptAPIHandleResult AIScriptAPINetwork::GetCurrentServer() {
    const Kernel::NetworkInfos* record = NetworkRecord();
    // A missing record and a record without a current server both give 0, which scripts see as
    // nil.
    return AIScriptAPIServerHandle::Result(record ? record->iCurrentServerID : 0);
}

void AIScriptAPINetwork::CreateServer(u32 port) {
    // The status is reset before the host request, so a status set during that call is not
    // overwritten. Without a record the request is still made.
    if (Kernel::NetworkInfos* record = NetworkRecord())
        record->iServerStatus = Kernel::NetworkInfos::kConnectionStatusNone;
    Kernel::GetInstance()->NetworkCreateHost(PortOf(port));
}

void AIScriptAPINetwork::SearchForServers(u32 port) { Kernel::GetInstance()->NetworkSearchLANServer(PortOf(port)); }

}  // namespace EngineCore
}  // namespace Velmora
