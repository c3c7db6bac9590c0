// The "ai" package: calls of native plug-in functions. Values cross as native variables: handles
// pass unchanged both ways, so native code resolves them in the same temporary handle table, and
// strings point at Lua's own text for the length of the call.
#include <cmath>
#include <lua.hpp>

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/AI/AIScriptAPI_AI.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPIFrame.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPILuaNativeValue.h"
#include "EngineCore/KVEX/KVEXAIFunction.h"
#include "EngineCore/Kernel/Kernel.h"

namespace Velmora {
namespace EngineCore {

namespace {
constexpr int kMaxValues = static_cast<int>(AIScriptAPI_AI::kMaxNativeValues);
}  // namespace

int AIScriptAPI_ai_callNativePluginFunction(lua_State* state) {
    const AIStack* stack = Kernel::GetInstance()->GetCurrentAIStack();
    if (!stack) return 0;
    // Truncated toward zero: anything above -1 whose whole part is below the count names a
    // function (-0.5 names the first, and none when there is none).
    const lua_Number number = lua_tonumber(state, 1);
    if (!(number > -1)) return 0;
    const lua_Number index = std::trunc(number);
    if (index >= stack->GetNativePluginFunctionCount()) return 0;
    const KVEX::AIFunction* function = stack->GetNativePluginFunctionAt(static_cast<u32>(index));
    if (!function || !function->pFunction) return 0;

    KVEX::AIVariable arguments[kMaxValues] = {};
    KVEX::AIVariable results[kMaxValues] = {};
    int argumentCount = lua_gettop(state) - 1;
    if (argumentCount < 0) argumentCount = 0;
    if (argumentCount > kMaxValues) argumentCount = kMaxValues;
    for (int i = 0; i < argumentCount; ++i) arguments[i] = ReadLuaNativeValue(state, i + 2);

    luaL_checkstack(state, kMaxValues, "too many results");
    int resultCount = function->pFunction(argumentCount, arguments, results);
    if (resultCount > kMaxValues) resultCount = kMaxValues;
    int pushed = 0;
    while (pushed < resultCount && PushLuaNativeValue(state, results[pushed])) ++pushed;
    return pushed;
}

}  // namespace EngineCore
}  // namespace Velmora
