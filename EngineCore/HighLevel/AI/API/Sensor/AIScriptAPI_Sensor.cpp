// The "sensor" package: its tables and bindings, each one call of AIScriptAPISensor.
#include "EngineCore/HighLevel/AI/API/Sensor/AIScriptAPI_Sensor.h"

#include <lua.hpp>

#include "EngineCore/HighLevel/AI/API/AIScriptAPIBinding.h"
#include "EngineCore/HighLevel/AI/API/Sensor/AIScriptAPISensor.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Publishes the "sensor" operations to Lua in two layers. The tables are filled by including the
// package's .def file under different macro definitions, and the package object hands them to its
// base class under the name "sensor". A script call then enters one of the wrappers below, which
// passes the Lua state to the binding template with the address of a single AIScriptAPISensor
// operation. The wrappers keep no state and make no checks of their own, so a change of behaviour
// belongs in the operation. Both plain and noted function rows go into this table, and the end row
// must stay last.
const ScriptAPIFunction kFunctions[] = {
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_FUNCTION_ROW
#define AISCRIPTAPI_NOTED_FUNCTION AISCRIPTAPI_NOTED_FUNCTION_ROW
#include "EngineCore/HighLevel/AI/API/Sensor/AIScriptAPI_Sensor.def"
    AISCRIPTAPI_END_FUNCTION_ROW};
// The same .def file is read again, this time with only the constant macro given a row form.
// Function rows must therefore expand to nothing here, because their contents would not fit a
// table of ScriptAPIConstant.
const ScriptAPIConstant kConstants[] = {
#define AISCRIPTAPI_CONSTANT AISCRIPTAPI_CONSTANT_ROW
#include "EngineCore/HighLevel/AI/API/Sensor/AIScriptAPI_Sensor.def"
    AISCRIPTAPI_END_CONSTANT_ROW};
}  // namespace

// Hands both tables to the base class, so they have to be defined above. Being constexpr, it must
// also come before the definition of oInstance if the compiler is to build that object ahead of
// run-time initialisation.
constexpr AIScriptAPI_Sensor::AIScriptAPI_Sensor() : AIScriptAPIPackage("sensor", kFunctions, kConstants) {}

// The package's one shared object; the constructor is private, so code outside the class cannot
// make another.
const AIScriptAPI_Sensor AIScriptAPI_Sensor::oInstance;

// Lua takes the int a bound C function returns as its number of results, so the template's value
// must be passed on unchanged.
int AIScriptAPI_sensor_getCount(lua_State* state) { return AIScriptAPIBinding<&AIScriptAPISensor::GetCount>(state); }
int AIScriptAPI_sensor_setActiveAt(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPISensor::SetActiveAt>(state);
}
int AIScriptAPI_sensor_isActiveAt(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPISensor::IsActiveAt>(state);
}
int AIScriptAPI_sensor_setAllActive(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPISensor::SetAllActive>(state);
}
int AIScriptAPI_sensor_removeAll(lua_State* state) { return AIScriptAPIBinding<&AIScriptAPISensor::RemoveAll>(state); }
int AIScriptAPI_sensor_removeAt(lua_State* state) { return AIScriptAPIBinding<&AIScriptAPISensor::RemoveAt>(state); }
// The template receives nothing but the operation's address, so each operation bound here needs a
// single, non-overloaded signature; a second Add would make this address ambiguous.
int AIScriptAPI_sensor_add(lua_State* state) { return AIScriptAPIBinding<&AIScriptAPISensor::Add>(state); }
int AIScriptAPI_sensor_getIDAt(lua_State* state) { return AIScriptAPIBinding<&AIScriptAPISensor::GetIDAt>(state); }
int AIScriptAPI_sensor_setIDAt(lua_State* state) { return AIScriptAPIBinding<&AIScriptAPISensor::SetIDAt>(state); }
int AIScriptAPI_sensor_getShapeTypeAt(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPISensor::GetShapeTypeAt>(state);
}
int AIScriptAPI_sensor_setSphereCenterAt(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPISensor::SetSphereCenterAt>(state);
}
int AIScriptAPI_sensor_setSphereRadiusAt(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPISensor::SetSphereRadiusAt>(state);
}
int AIScriptAPI_sensor_getSphereCenterAt(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPISensor::GetSphereCenterAt>(state);
}
int AIScriptAPI_sensor_getSphereRadiusAt(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPISensor::GetSphereRadiusAt>(state);
}
int AIScriptAPI_sensor_setBoxCenterAt(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPISensor::SetBoxCenterAt>(state);
}
int AIScriptAPI_sensor_setBoxSizeAt(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPISensor::SetBoxSizeAt>(state);
}
int AIScriptAPI_sensor_getBoxCenterAt(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPISensor::GetBoxCenterAt>(state);
}
int AIScriptAPI_sensor_getBoxSizeAt(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPISensor::GetBoxSizeAt>(state);
}
int AIScriptAPI_sensor_setCategoryBitAt(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPISensor::SetCategoryBitAt>(state);
}
int AIScriptAPI_sensor_getCategoryBitAt(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPISensor::GetCategoryBitAt>(state);
}
int AIScriptAPI_sensor_setMaskBitAt(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPISensor::SetMaskBitAt>(state);
}
// A new operation needs its row in the .def file, a wrapper like this one and a native twin in
// AIScriptAPI_Sensor_Native.cpp.
int AIScriptAPI_sensor_getMaskBitAt(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPISensor::GetMaskBitAt>(state);
}

}  // namespace EngineCore
}  // namespace Velmora
