// The "projector" script package: a projector object's colour and opacity, field
// of view, clip distances, clip mask and projected map (a movie map played, paused and stopped),
// with the map-kind constants.
#pragma once

#include "EngineCore/HighLevel/AI/API/AIScriptAPIPackage.h"

namespace Velmora {
namespace EngineCore {

class AIScriptAPI_Projector : public AIScriptAPIPackage {
public:
    static const AIScriptAPI_Projector oInstance;

private:
    constexpr AIScriptAPI_Projector();
};

// The bindings, one per row (AIScriptAPI_Projector.def); the operations are AIScriptAPIProjector's.
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_FUNCTION_DECLARATION
#include "EngineCore/HighLevel/AI/API/Projector/AIScriptAPI_Projector.def"

// The native twins (AIScriptAPI_Projector_Native.cpp).
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_NATIVE_FUNCTION_DECLARATION
#define AISCRIPTAPI_NATIVE AISCRIPTAPI_NATIVE_ONLY_DECLARATION
#include "EngineCore/HighLevel/AI/API/Projector/AIScriptAPI_Projector.def"

}  // namespace EngineCore
}  // namespace Velmora
