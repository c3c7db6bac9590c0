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

}  // namespace EngineCore
}  // namespace Velmora
