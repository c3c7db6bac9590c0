// The "network" script package: logging in, disconnecting, the known servers, the current server,
// hosting on the LAN and searching it.
#pragma once

#include "EngineCore/HighLevel/AI/API/AIScriptAPIPackage.h"

namespace Velmora {
namespace EngineCore {

class AIScriptAPI_Network : public AIScriptAPIPackage {
public:
    static const AIScriptAPI_Network oInstance;

private:
    constexpr AIScriptAPI_Network();
};

// The bindings, one per row (AIScriptAPI_Network.def); the operations are AIScriptAPINetwork's.
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_FUNCTION_DECLARATION
#include "EngineCore/HighLevel/AI/API/Network/AIScriptAPI_Network.def"

// The native twins (AIScriptAPI_Network_Native.cpp).
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_NATIVE_FUNCTION_DECLARATION
#define AISCRIPTAPI_NATIVE AISCRIPTAPI_NATIVE_ONLY_DECLARATION
#include "EngineCore/HighLevel/AI/API/Network/AIScriptAPI_Network.def"

}  // namespace EngineCore
}  // namespace Velmora
