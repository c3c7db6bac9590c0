// The "light" package's native bindings, each one call of AIScriptAPILight as its script twin.
#include "EngineCore/HighLevel/AI/API/AIScriptAPINative.h"
#include "EngineCore/HighLevel/AI/API/Light/AIScriptAPILight.h"
#include "EngineCore/HighLevel/AI/API/Light/AIScriptAPI_Light.h"

namespace Velmora {
namespace EngineCore {

// Offers the light operations to native callers, with results written to an array instead of a Lua
// stack. Each binding passes its argument count, arguments and result array to the native binding
// template together with one AIScriptAPILight operation. The two overloads at the top store the
// struct results. Because the operations are shared with the script bindings, a change to one of
// them alters both interfaces.
int AIScriptAPIWriteNativeResult(KVEX::AIVariable* results, const AIScriptAPILightType& value) {
    // Both branches fill results[0], so a missing light overwrites the entry with nil and does not
    // leave an old value there.
    return value.bFound ? WriteNativeCount(results[0], value.iType) : WriteNativeNil(results[0]);
}

int AIScriptAPIWriteNativeResult(KVEX::AIVariable* results, const AIScriptAPILightRectangle& value) {
    // This fills results[0] to results[3], so the caller's array needs room for four entries.
    for (int i = 0; i < 4; ++i) WriteNativeNumber(results[i], value.aValues[i]);
    return 4;
}

// The parameter macro has to supply the names argc, args and results, which the bodies here use.
int KVEX_AIScriptAPI_light_getType(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPILight::GetType>(argc, args, results);
}
int KVEX_AIScriptAPI_light_isDynamic(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPILight::IsDynamic>(argc, args, results);
}
int KVEX_AIScriptAPI_light_setDynamic(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPILight::SetDynamic>(argc, args, results);
}
int KVEX_AIScriptAPI_light_isActive(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPILight::IsActive>(argc, args, results);
}
int KVEX_AIScriptAPI_light_setActive(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPILight::SetActive>(argc, args, results);
}
int KVEX_AIScriptAPI_light_setColor(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPILight::SetColor>(argc, args, results);
}
int KVEX_AIScriptAPI_light_getColor(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPILight::GetColor>(argc, args, results);
}
int KVEX_AIScriptAPI_light_setClipMaskBit(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPILight::SetClipMaskBit>(argc, args, results);
}
int KVEX_AIScriptAPI_light_getClipMaskBit(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPILight::GetClipMaskBit>(argc, args, results);
}
int KVEX_AIScriptAPI_light_setDynamicShadowsViewSpaceClipRectangle(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPILight::SetDynamicShadowsViewSpaceClipRectangle>(argc, args, results);
}
// An object without a light still yields four numbers, -1, -1, 1 and 1, and not nil as getType
// does.
int KVEX_AIScriptAPI_light_getDynamicShadowsViewSpaceClipRectangle(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPILight::GetDynamicShadowsViewSpaceClipRectangle>(argc, args, results);
}

}  // namespace EngineCore
}  // namespace Velmora
