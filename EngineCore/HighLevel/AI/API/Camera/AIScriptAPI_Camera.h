// The "camera" script package: a camera object's projection, points mapped to the screen and back,
// frustum tests, the render map it draws into and the values of its full-screen effects, with the
// distortion map and mesh; with the map-kind and addressing constants.
#pragma once

#include "EngineCore/HighLevel/AI/API/AIScriptAPIPackage.h"

namespace Velmora {
namespace EngineCore {

class AIScriptAPI_Camera : public AIScriptAPIPackage {
public:
    static const AIScriptAPI_Camera oInstance;

private:
    constexpr AIScriptAPI_Camera();
};

// The bindings, one per row (AIScriptAPI_Camera.def); the operations are AIScriptAPICamera's.
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_FUNCTION_DECLARATION
#include "EngineCore/HighLevel/AI/API/Camera/AIScriptAPI_Camera.def"

// The native twins (AIScriptAPI_Camera_Native.cpp).
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_NATIVE_FUNCTION_DECLARATION
#define AISCRIPTAPI_NATIVE AISCRIPTAPI_NATIVE_ONLY_DECLARATION
#include "EngineCore/HighLevel/AI/API/Camera/AIScriptAPI_Camera.def"

}  // namespace EngineCore
}  // namespace Velmora
