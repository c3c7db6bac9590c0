// The "collider" package's native bindings, each one call of AIScriptAPICollider as its script twin.
#include "EngineCore/HighLevel/AI/API/AIScriptAPINative.h"
#include "EngineCore/HighLevel/AI/API/Collider/AIScriptAPICollider.h"
#include "EngineCore/HighLevel/AI/API/Collider/AIScriptAPI_Collider.h"

namespace Velmora {
namespace EngineCore {

// Offers the "collider" operations to native callers, passing the argument and result arrays to
// the same AIScriptAPICollider methods the script bindings use, so null objects and missing blocks
// are treated alike in both.
int KVEX_AIScriptAPI_collider_create(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPICollider::Create>(argc, args, results);
}
// Destroy returns void, so there is no value to tell the caller whether a block was there.
int KVEX_AIScriptAPI_collider_destroy(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPICollider::Destroy>(argc, args, results);
}
// Setting and reading a switch are separate calls; a setter on an object without the block is
// dropped silently, and the getter then still answers false.
int KVEX_AIScriptAPI_collider_setAlwaysDisabled(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPICollider::SetAlwaysDisabled>(argc, args, results);
}
int KVEX_AIScriptAPI_collider_isAlwaysDisabled(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPICollider::IsAlwaysDisabled>(argc, args, results);
}
int KVEX_AIScriptAPI_collider_setDisabledWhenObjectInactive(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPICollider::SetDisabledWhenObjectInactive>(argc, args, results);
}
int KVEX_AIScriptAPI_collider_isDisabledWhenObjectInactive(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPICollider::IsDisabledWhenObjectInactive>(argc, args, results);
}

}  // namespace EngineCore
}  // namespace Velmora
