// The "group" package: its tables and bindings, each one call of AIScriptAPIObject's hierarchy
// operations (a group's members are the object's children).
#include "EngineCore/HighLevel/AI/API/Group/AIScriptAPI_Group.h"

#include <lua.hpp>

#include "EngineCore/HighLevel/AI/API/AIScriptAPIBinding.h"
#include "EngineCore/HighLevel/AI/API/Object/AIScriptAPIObject.h"

namespace Velmora {
namespace EngineCore {

namespace {
const ScriptAPIFunction kFunctions[] = {
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_FUNCTION_ROW
#define AISCRIPTAPI_NOTED_FUNCTION AISCRIPTAPI_NOTED_FUNCTION_ROW
#include "EngineCore/HighLevel/AI/API/Group/AIScriptAPI_Group.def"
    AISCRIPTAPI_END_FUNCTION_ROW};
const ScriptAPIConstant kConstants[] = {AISCRIPTAPI_END_CONSTANT_ROW};
}  // namespace

constexpr AIScriptAPI_Group::AIScriptAPI_Group() : AIScriptAPIPackage("group", kFunctions, kConstants) {}

const AIScriptAPI_Group AIScriptAPI_Group::oInstance;

int AIScriptAPI_group_getSubObjectCount(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIObject::GetChildCount>(state);
}
int AIScriptAPI_group_getSubObjectAt(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIObject::GetChildAt>(state);
}

}  // namespace EngineCore
}  // namespace Velmora
