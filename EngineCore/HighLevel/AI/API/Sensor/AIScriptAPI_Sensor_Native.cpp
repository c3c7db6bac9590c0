// The "sensor" package's native bindings, each one call of AIScriptAPISensor as its script twin.
#include "EngineCore/HighLevel/AI/API/AIScriptAPINative.h"
#include "EngineCore/HighLevel/AI/API/Sensor/AIScriptAPISensor.h"
#include "EngineCore/HighLevel/AI/API/Sensor/AIScriptAPI_Sensor.h"

namespace Velmora {
namespace EngineCore {

// Gives the sensor operations a second way in that does not use a Lua state. Each function
// forwards the argc, args and results supplied by the shared parameter macro to the native binding
// template, naming the operation to run as the template argument. That operation is the same one
// the Lua wrapper names, so sensor behaviour is written once and the two routes differ only in how
// arguments and results are carried. No state is held here, and the template's return value goes
// back to the caller untouched.
int KVEX_AIScriptAPI_sensor_getCount(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISensor::GetCount>(argc, args, results);
}
// The names argc, args and results appear only in the bodies because AISCRIPTAPI_NATIVE_PARAMETERS
// declares them; renaming one in the macro breaks every function here.
int KVEX_AIScriptAPI_sensor_setActiveAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISensor::SetActiveAt>(argc, args, results);
}
int KVEX_AIScriptAPI_sensor_isActiveAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISensor::IsActiveAt>(argc, args, results);
}
int KVEX_AIScriptAPI_sensor_setAllActive(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISensor::SetAllActive>(argc, args, results);
}
int KVEX_AIScriptAPI_sensor_removeAll(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISensor::RemoveAll>(argc, args, results);
}
int KVEX_AIScriptAPI_sensor_removeAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISensor::RemoveAt>(argc, args, results);
}
// As in the Lua wrapper, the operation is picked by address alone, so changing the signature of
// Add changes what both routes expect from their callers.
int KVEX_AIScriptAPI_sensor_add(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISensor::Add>(argc, args, results);
}
int KVEX_AIScriptAPI_sensor_getIDAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISensor::GetIDAt>(argc, args, results);
}
int KVEX_AIScriptAPI_sensor_setIDAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISensor::SetIDAt>(argc, args, results);
}
// Yields the same shape kind as the script twin, since both run GetShapeTypeAt; a new kind needs
// no change in this wrapper.
int KVEX_AIScriptAPI_sensor_getShapeTypeAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISensor::GetShapeTypeAt>(argc, args, results);
}
int KVEX_AIScriptAPI_sensor_setSphereCenterAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISensor::SetSphereCenterAt>(argc, args, results);
}
int KVEX_AIScriptAPI_sensor_setSphereRadiusAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISensor::SetSphereRadiusAt>(argc, args, results);
}
int KVEX_AIScriptAPI_sensor_getSphereCenterAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISensor::GetSphereCenterAt>(argc, args, results);
}
int KVEX_AIScriptAPI_sensor_getSphereRadiusAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISensor::GetSphereRadiusAt>(argc, args, results);
}
// Sphere and box operations are bound separately, and nothing at this level looks at the sensor's
// shape before forwarding the call.
int KVEX_AIScriptAPI_sensor_setBoxCenterAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISensor::SetBoxCenterAt>(argc, args, results);
}
int KVEX_AIScriptAPI_sensor_setBoxSizeAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISensor::SetBoxSizeAt>(argc, args, results);
}
int KVEX_AIScriptAPI_sensor_getBoxCenterAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISensor::GetBoxCenterAt>(argc, args, results);
}
int KVEX_AIScriptAPI_sensor_getBoxSizeAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISensor::GetBoxSizeAt>(argc, args, results);
}
int KVEX_AIScriptAPI_sensor_setCategoryBitAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISensor::SetCategoryBitAt>(argc, args, results);
}
int KVEX_AIScriptAPI_sensor_getCategoryBitAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISensor::GetCategoryBitAt>(argc, args, results);
}
int KVEX_AIScriptAPI_sensor_setMaskBitAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISensor::SetMaskBitAt>(argc, args, results);
}
// The header declares these functions from the .def rows, so a name here must match its row
// exactly. A misspelt one would still compile as a new function and leave the declared one without
// a definition, which shows up only at link time if something refers to it.
int KVEX_AIScriptAPI_sensor_getMaskBitAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPISensor::GetMaskBitAt>(argc, args, results);
}

}  // namespace EngineCore
}  // namespace Velmora
