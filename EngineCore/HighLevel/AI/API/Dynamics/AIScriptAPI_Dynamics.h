// The "dynamics" script package: rigid bodies for scene objects, their shape, mass and surface,
// the forces and impulses that push them, their velocities and limits, sleeping, collision filters,
// the contacts of their last collision, and the named joints that tie them to other bodies or the
// world; with the body-type and capsule-axis constants.
#pragma once

#include "EngineCore/HighLevel/AI/API/AIScriptAPIPackage.h"

namespace Velmora {
namespace EngineCore {

class AIScriptAPI_Dynamics : public AIScriptAPIPackage {
public:
    static const AIScriptAPI_Dynamics oInstance;

private:
    constexpr AIScriptAPI_Dynamics();
};

// The bindings, one per row (AIScriptAPI_Dynamics.def); the operations are AIScriptAPIDynamics's.
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_FUNCTION_DECLARATION
#include "EngineCore/HighLevel/AI/API/Dynamics/AIScriptAPI_Dynamics.def"

// The native twins (AIScriptAPI_Dynamics_Native.cpp).
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_NATIVE_FUNCTION_DECLARATION
#define AISCRIPTAPI_NATIVE AISCRIPTAPI_NATIVE_ONLY_DECLARATION
#include "EngineCore/HighLevel/AI/API/Dynamics/AIScriptAPI_Dynamics.def"

}  // namespace EngineCore
}  // namespace Velmora
