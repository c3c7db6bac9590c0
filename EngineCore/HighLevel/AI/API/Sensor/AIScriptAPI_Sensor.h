// The "sensor" script package: the spheres and boxes an object carries for the scene's sensor
// tests, switched on and off, identified, shaped and filtered by category and mask bits; with the
// shape-kind constants.
#pragma once

#include "EngineCore/HighLevel/AI/API/AIScriptAPIPackage.h"

namespace Velmora {
namespace EngineCore {

class AIScriptAPI_Sensor : public AIScriptAPIPackage {
public:
    static const AIScriptAPI_Sensor oInstance;

private:
    constexpr AIScriptAPI_Sensor();
};

// The bindings, one per row (AIScriptAPI_Sensor.def); the operations are AIScriptAPISensor's.
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_FUNCTION_DECLARATION
#include "EngineCore/HighLevel/AI/API/Sensor/AIScriptAPI_Sensor.def"

// The native twins (AIScriptAPI_Sensor_Native.cpp).
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_NATIVE_FUNCTION_DECLARATION
#define AISCRIPTAPI_NATIVE AISCRIPTAPI_NATIVE_ONLY_DECLARATION
#include "EngineCore/HighLevel/AI/API/Sensor/AIScriptAPI_Sensor.def"

}  // namespace EngineCore
}  // namespace Velmora
