// The "server" script package: the current server's status, name, ping delays and sessions, and
// the choice of the session to create or join.
#pragma once

#include "EngineCore/HighLevel/AI/API/AIScriptAPIPackage.h"

namespace Velmora {
namespace EngineCore {

class AIScriptAPI_Server : public AIScriptAPIPackage {
public:
    static const AIScriptAPI_Server oInstance;

private:
    constexpr AIScriptAPI_Server();
};

// The bindings, one per row (AIScriptAPI_Server.def); the operations are AIScriptAPIServer's.
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_FUNCTION_DECLARATION
#include "EngineCore/HighLevel/AI/API/Server/AIScriptAPI_Server.def"

// The native twins (AIScriptAPI_Server_Native.cpp).
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_NATIVE_FUNCTION_DECLARATION
#define AISCRIPTAPI_NATIVE AISCRIPTAPI_NATIVE_ONLY_DECLARATION
#include "EngineCore/HighLevel/AI/API/Server/AIScriptAPI_Server.def"

}  // namespace EngineCore
}  // namespace Velmora
