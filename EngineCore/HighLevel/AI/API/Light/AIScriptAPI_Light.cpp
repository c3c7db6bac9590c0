// The "light" package: its tables and bindings, each one call of AIScriptAPILight.
#include "EngineCore/HighLevel/AI/API/Light/AIScriptAPI_Light.h"

#include <lua.hpp>

#include "EngineCore/HighLevel/AI/API/AIScriptAPIBinding.h"
#include "EngineCore/HighLevel/AI/API/Light/AIScriptAPILight.h"

namespace Velmora {
namespace EngineCore {

// Exposes the light operations to Lua. Each binding names one AIScriptAPILight operation as a
// template argument, and the two push overloads turn the result structs into Lua values. The
// function and constant tables are generated from the .def file and handed to the package's single
// instance.
int AIScriptAPIPushResult(lua_State* state, const AIScriptAPILightType& value) {
    // Only bFound decides on nil, so a light of type 0 still gives a number.
    if (value.bFound) return PushCountResult(state, value.iType);
    lua_pushnil(state);
    return 1;
}

int AIScriptAPIPushResult(lua_State* state, const AIScriptAPILightRectangle& value) {
    // Pushing in array order gives the script minimum x, minimum y, maximum x, maximum y. The
    // returned 4 must equal the number of pushes, because Lua takes that many values from the top
    // of the stack.
    for (float number : value.aValues) PushNumberResult(state, number);
    return 4;
}

namespace {
// The same .def rows also declare the bindings in the header, so a row added there needs a
// definition below. The end row must stay last.
const ScriptAPIFunction kFunctions[] = {
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_FUNCTION_ROW
#define AISCRIPTAPI_NOTED_FUNCTION AISCRIPTAPI_NOTED_FUNCTION_ROW
#include "EngineCore/HighLevel/AI/API/Light/AIScriptAPI_Light.def"
    AISCRIPTAPI_END_FUNCTION_ROW};
const ScriptAPIConstant kConstants[] = {
#define AISCRIPTAPI_CONSTANT AISCRIPTAPI_CONSTANT_ROW
#include "EngineCore/HighLevel/AI/API/Light/AIScriptAPI_Light.def"
    AISCRIPTAPI_END_CONSTANT_ROW};
}  // namespace

constexpr AIScriptAPI_Light::AIScriptAPI_Light() : AIScriptAPIPackage("light", kFunctions, kConstants) {}

// The constexpr constructor lets this object be initialised as a constant, before any dynamic
// initialiser runs, so start-up order between source files does not matter.
const AIScriptAPI_Light AIScriptAPI_Light::oInstance;

int AIScriptAPI_light_getType(lua_State* state) { return AIScriptAPIBinding<&AIScriptAPILight::GetType>(state); }
int AIScriptAPI_light_isDynamic(lua_State* state) { return AIScriptAPIBinding<&AIScriptAPILight::IsDynamic>(state); }
int AIScriptAPI_light_setDynamic(lua_State* state) { return AIScriptAPIBinding<&AIScriptAPILight::SetDynamic>(state); }
int AIScriptAPI_light_isActive(lua_State* state) { return AIScriptAPIBinding<&AIScriptAPILight::IsActive>(state); }
int AIScriptAPI_light_setActive(lua_State* state) { return AIScriptAPIBinding<&AIScriptAPILight::SetActive>(state); }
int AIScriptAPI_light_setColor(lua_State* state) { return AIScriptAPIBinding<&AIScriptAPILight::SetColor>(state); }
int AIScriptAPI_light_getColor(lua_State* state) { return AIScriptAPIBinding<&AIScriptAPILight::GetColor>(state); }
int AIScriptAPI_light_setClipMaskBit(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPILight::SetClipMaskBit>(state);
}
int AIScriptAPI_light_getClipMaskBit(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPILight::GetClipMaskBit>(state);
}
int AIScriptAPI_light_setDynamicShadowsViewSpaceClipRectangle(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPILight::SetDynamicShadowsViewSpaceClipRectangle>(state);
}
int AIScriptAPI_light_getDynamicShadowsViewSpaceClipRectangle(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPILight::GetDynamicShadowsViewSpaceClipRectangle>(state);
}

}  // namespace EngineCore
}  // namespace Velmora
