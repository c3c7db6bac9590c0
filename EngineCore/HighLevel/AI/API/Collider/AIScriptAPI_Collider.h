// The "collider" script package: an object made into a collider and back, and the two switches
// that take its static collision geometry out of the scene's dynamics.
#pragma once

#include "EngineCore/HighLevel/AI/API/AIScriptAPIPackage.h"

namespace Velmora {
namespace EngineCore {

class AIScriptAPI_Collider : public AIScriptAPIPackage {
public:
    static const AIScriptAPI_Collider oInstance;

private:
    constexpr AIScriptAPI_Collider();
};

// The bindings, one per row (AIScriptAPI_Collider.def); the operations are AIScriptAPICollider's.
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_FUNCTION_DECLARATION
#include "EngineCore/HighLevel/AI/API/Collider/AIScriptAPI_Collider.def"

// The native twins (AIScriptAPI_Collider_Native.cpp).
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_NATIVE_FUNCTION_DECLARATION
#define AISCRIPTAPI_NATIVE AISCRIPTAPI_NATIVE_ONLY_DECLARATION
#include "EngineCore/HighLevel/AI/API/Collider/AIScriptAPI_Collider.def"

}  // namespace EngineCore
}  // namespace Velmora
