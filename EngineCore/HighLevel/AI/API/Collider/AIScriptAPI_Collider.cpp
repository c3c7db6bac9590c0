// The "collider" package: its tables and bindings, each one call of AIScriptAPICollider.
#include "EngineCore/HighLevel/AI/API/Collider/AIScriptAPI_Collider.h"

#include <lua.hpp>

#include "EngineCore/HighLevel/AI/API/AIScriptAPIBinding.h"
#include "EngineCore/HighLevel/AI/API/Collider/AIScriptAPICollider.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Publishes the "collider" package to Lua: the function table comes from AIScriptAPI_Collider.def,
// and the instance hands it to AIScriptAPIPackage. A script call goes through a binding to the
// AIScriptAPICollider method it names, which holds the rules for missing objects and blocks.
const ScriptAPIFunction kFunctions[] = {
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_FUNCTION_ROW
#define AISCRIPTAPI_NOTED_FUNCTION AISCRIPTAPI_NOTED_FUNCTION_ROW
#include "EngineCore/HighLevel/AI/API/Collider/AIScriptAPI_Collider.def"
    AISCRIPTAPI_END_FUNCTION_ROW};
// The package has no constants, yet the end row stays: an array needs an element, and the row
// marks the list as empty.
const ScriptAPIConstant kConstants[] = {AISCRIPTAPI_END_CONSTANT_ROW};
}  // namespace

// Both tables must be defined above, since their addresses are taken here.
constexpr AIScriptAPI_Collider::AIScriptAPI_Collider() : AIScriptAPIPackage("collider", kFunctions, kConstants) {}

const AIScriptAPI_Collider AIScriptAPI_Collider::oInstance;

// Create answers a bool, so a script can tell a new block from one already there (false).
int AIScriptAPI_collider_create(lua_State* state) { return AIScriptAPIBinding<&AIScriptAPICollider::Create>(state); }
int AIScriptAPI_collider_destroy(lua_State* state) { return AIScriptAPIBinding<&AIScriptAPICollider::Destroy>(state); }
int AIScriptAPI_collider_setAlwaysDisabled(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPICollider::SetAlwaysDisabled>(state);
}
int AIScriptAPI_collider_isAlwaysDisabled(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPICollider::IsAlwaysDisabled>(state);
}
int AIScriptAPI_collider_setDisabledWhenObjectInactive(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPICollider::SetDisabledWhenObjectInactive>(state);
}
int AIScriptAPI_collider_isDisabledWhenObjectInactive(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPICollider::IsDisabledWhenObjectInactive>(state);
}

}  // namespace EngineCore
}  // namespace Velmora
