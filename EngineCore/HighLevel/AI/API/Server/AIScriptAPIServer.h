// The operations of the "server" package, free of Lua so that its native bindings call them too.
// Only the current server can be asked about: a handle whose identifier is not the current
// server's (an invalid one reads as 0) gives the defaults, and choosing a session through it
// warns and changes nothing.
#pragma once

#include "EngineCore/HighLevel/AI/API/Network/AIScriptAPINetworkHandle.h"
#include "EngineCore/LowLevel/Core/Strings/StringView.h"

namespace Velmora {
namespace EngineCore {

class AIScriptAPIServer {
public:
    static u32 GetStatus(AIScriptAPIServerHandle server);
    static const char* GetName(AIScriptAPIServerHandle server);
    // The delays as the network manager stores them.
    static float GetCurrentPingDelay(AIScriptAPIServerHandle server);
    static float GetAveragePingDelay(AIScriptAPIServerHandle server);
    static u32 GetSessionCount(AIScriptAPIServerHandle server);
    // Sessions by position in the server's table; "" and 0 out of range.
    static const char* GetSessionNameAt(AIScriptAPIServerHandle server, u32 index);
    static u32 GetSessionUserCountAt(AIScriptAPIServerHandle server, u32 index);
    // Chooses the named session (known from now on, with no user), its status pending; the empty
    // name leaves the session, and the server goes pending with it.
    static void SetCurrentSession(AIScriptAPIServerHandle server, StringView name);
    // A session handle carrying the current session's identifier; nil when there is none.
    static AIScriptAPIHandleResult GetCurrentSession(AIScriptAPIServerHandle server);
    // Events go to users, and a server handle names none: the arguments are read and nothing is
    // sent, rather than sending to whichever user the identifier might be taken for.
    static void SendEvent(AIScriptAPIServerHandle server, StringView model, StringView event);
};

}  // namespace EngineCore
}  // namespace Velmora
