// The "system" script package: the machine, its operating system and graphics device, the screen,
// the host (client type and options, host functions, pack installation and launch, URLs), the
// clipboard, the local clock, the location feed, persistent storage, user folders and file
// searches.
#pragma once

#include "EngineCore/HighLevel/AI/API/AIScriptAPIPackage.h"

namespace Velmora {
namespace EngineCore {

class AIScriptAPI_System : public AIScriptAPIPackage {
public:
    static const AIScriptAPI_System oInstance;

private:
    constexpr AIScriptAPI_System();
};

// The bindings, one per row (AIScriptAPI_System.def); the operations are AIScriptAPISystem's.
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_FUNCTION_DECLARATION
#include "EngineCore/HighLevel/AI/API/System/AIScriptAPI_System.def"

// The native twins (AIScriptAPI_System_Native.cpp). None needs a game but the searches, which
// write into a table handle.
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_NATIVE_FUNCTION_DECLARATION
#define AISCRIPTAPI_NATIVE AISCRIPTAPI_NATIVE_ONLY_DECLARATION
#include "EngineCore/HighLevel/AI/API/System/AIScriptAPI_System.def"

}  // namespace EngineCore
}  // namespace Velmora
