// The "session" script package: the current session's status and name.
#pragma once

#include "EngineCore/HighLevel/AI/API/AIScriptAPIPackage.h"

namespace Velmora {
namespace EngineCore {

class AIScriptAPI_Session : public AIScriptAPIPackage {
public:
    static const AIScriptAPI_Session oInstance;

private:
    constexpr AIScriptAPI_Session();
};

// The bindings, one per row (AIScriptAPI_Session.def); the operations are AIScriptAPISession's.
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_FUNCTION_DECLARATION
#include "EngineCore/HighLevel/AI/API/Session/AIScriptAPI_Session.def"

// The native twins (AIScriptAPI_Session_Native.cpp).
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_NATIVE_FUNCTION_DECLARATION
#define AISCRIPTAPI_NATIVE AISCRIPTAPI_NATIVE_ONLY_DECLARATION
#include "EngineCore/HighLevel/AI/API/Session/AIScriptAPI_Session.def"

}  // namespace EngineCore
}  // namespace Velmora
