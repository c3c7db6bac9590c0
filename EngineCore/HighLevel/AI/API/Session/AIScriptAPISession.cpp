// The "session" package's operations over the kernel's network information.
#include "EngineCore/HighLevel/AI/API/Session/AIScriptAPISession.h"

#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/KernelNetworkInfos.h"

namespace Velmora {
namespace EngineCore {

namespace {
// The record when a server is current and the handle names the current session; null otherwise.
Kernel::NetworkInfos* RecordOfCurrentSession(AIScriptAPISessionHandle session) {
    Kernel::NetworkInfos* record = Kernel::GetInstance()->GetNetworkInfos();
    return record && record->iCurrentServerID != 0 && session.iID == record->iCurrentSessionID ? record : nullptr;
}
}  // namespace

u32 AIScriptAPISession::GetStatus(AIScriptAPISessionHandle session) {
    const Kernel::NetworkInfos* record = RecordOfCurrentSession(session);
    return record ? record->iSessionStatus : Kernel::NetworkInfos::kConnectionStatusNone;
}

const char* AIScriptAPISession::GetName(AIScriptAPISessionHandle session) {
    Kernel::NetworkInfos* record = RecordOfCurrentSession(session);
    const Kernel::ServerInfos* server = record ? record->FindServer(record->iCurrentServerID) : nullptr;
    u32 index;
    if (!server || !server->oSessions.SearchIndex(session.iID, index)) return "";
    return server->oSessions.GetValueAt(index).sName.GetText();
}

}  // namespace EngineCore
}  // namespace Velmora
