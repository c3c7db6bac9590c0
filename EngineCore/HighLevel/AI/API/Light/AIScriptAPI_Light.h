// The "light" script package: a light object's type, dynamic and active switches,
// colour, clip mask and the view-space rectangle of its dynamic shadows, with the light-type constants.
#pragma once

#include "EngineCore/HighLevel/AI/API/AIScriptAPIPackage.h"

namespace Velmora {
namespace EngineCore {

class AIScriptAPI_Light : public AIScriptAPIPackage {
public:
    static const AIScriptAPI_Light oInstance;

private:
    constexpr AIScriptAPI_Light();
};

// The bindings, one per row (AIScriptAPI_Light.def); the operations are AIScriptAPILight's.
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_FUNCTION_DECLARATION
#include "EngineCore/HighLevel/AI/API/Light/AIScriptAPI_Light.def"

// The native twins (AIScriptAPI_Light_Native.cpp).
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_NATIVE_FUNCTION_DECLARATION
#define AISCRIPTAPI_NATIVE AISCRIPTAPI_NATIVE_ONLY_DECLARATION
#include "EngineCore/HighLevel/AI/API/Light/AIScriptAPI_Light.def"

}  // namespace EngineCore
}  // namespace Velmora
