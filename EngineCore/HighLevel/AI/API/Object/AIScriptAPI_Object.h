// The "object" script package: an object's identity, its place in the hierarchy and its transform
// (translation, rotation, scale, look-at, inheritance options, joint binding, conversions between
// spaces), its switches and bounds, the events sent to its AI models, its AI models and variables,
// its banks and controllers, with the space, type, controller and option constants.
#pragma once

#include "EngineCore/HighLevel/AI/API/AIScriptAPIPackage.h"

namespace Velmora {
namespace EngineCore {

class AIScriptAPI_Object : public AIScriptAPIPackage {
public:
    static const AIScriptAPI_Object oInstance;

private:
    constexpr AIScriptAPI_Object();
};

// The bindings, one per row (AIScriptAPI_Object.def); the operations are AIScriptAPIObject's.
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_FUNCTION_DECLARATION
#include "EngineCore/HighLevel/AI/API/Object/AIScriptAPI_Object.def"

// The native twins (AIScriptAPI_Object_Native.cpp). rotateAroundTo and the two interpolate rows
// have native bindings that no identifier reaches: native code compiled into the program calls
// them by name.
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_NATIVE_FUNCTION_DECLARATION
#define AISCRIPTAPI_NATIVE AISCRIPTAPI_NATIVE_ONLY_DECLARATION
#include "EngineCore/HighLevel/AI/API/Object/AIScriptAPI_Object.def"
int KVEX_AIScriptAPI_object_rotateAroundTo(AISCRIPTAPI_NATIVE_PARAMETERS);
int KVEX_AIScriptAPI_object_interpolateTranslation(AISCRIPTAPI_NATIVE_PARAMETERS);
int KVEX_AIScriptAPI_object_interpolateRotation(AISCRIPTAPI_NATIVE_PARAMETERS);

}  // namespace EngineCore
}  // namespace Velmora
