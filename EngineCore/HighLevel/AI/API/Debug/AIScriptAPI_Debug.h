// The "debug" script package: memory use, the graphics device's counters of the last frame, its
// program lists (failed, compiled, estimated variations) and their compilation ahead of use,
// dumps of the loaded resources and object models into the log, and the display filters.
#pragma once

#include "EngineCore/HighLevel/AI/API/AIScriptAPIPackage.h"

namespace Velmora {
namespace EngineCore {

class AIScriptAPI_Debug : public AIScriptAPIPackage {
public:
    static const AIScriptAPI_Debug oInstance;

private:
    constexpr AIScriptAPI_Debug();
};

// The bindings, one per row (AIScriptAPI_Debug.def); the operations are AIScriptAPIDebug's.
// drawLine draws nothing.
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_FUNCTION_DECLARATION
#include "EngineCore/HighLevel/AI/API/Debug/AIScriptAPI_Debug.def"

// The native twins (AIScriptAPI_Debug_Native.cpp). They read only kernel-wide state, so they work
// with no game too. getGraphicMemoryUsed and destroyAllShaders have native bindings that no
// identifier reaches: native code compiled into the program calls them by name.
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_NATIVE_FUNCTION_DECLARATION
#define AISCRIPTAPI_NATIVE AISCRIPTAPI_NATIVE_ONLY_DECLARATION
#include "EngineCore/HighLevel/AI/API/Debug/AIScriptAPI_Debug.def"
int KVEX_AIScriptAPI_debug_getGraphicMemoryUsed(AISCRIPTAPI_NATIVE_PARAMETERS);
int KVEX_AIScriptAPI_debug_destroyAllShaders(AISCRIPTAPI_NATIVE_PARAMETERS);

}  // namespace EngineCore
}  // namespace Velmora
