// The operations of the "session" package, free of Lua so that its native bindings call them too.
// They answer only while a server is current and the handle's identifier is the current
// session's (an invalid handle reads as 0); otherwise they give their defaults.
#pragma once

#include "EngineCore/HighLevel/AI/API/Network/AIScriptAPINetworkHandle.h"

namespace Velmora {
namespace EngineCore {

class AIScriptAPISession {
public:
    static u32 GetStatus(AIScriptAPISessionHandle session);
    // The name in the current server's session table; "" when the server or the session has no
    // entry there.
    static const char* GetName(AIScriptAPISessionHandle session);
};

}  // namespace EngineCore
}  // namespace Velmora
