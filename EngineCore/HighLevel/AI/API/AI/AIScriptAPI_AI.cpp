// The "ai" package's tables, from its row list; it has no constants.
#include "EngineCore/HighLevel/AI/API/AI/AIScriptAPI_AI.h"

namespace Velmora {
namespace EngineCore {

namespace {
const ScriptAPIFunction kFunctions[] = {
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_FUNCTION_ROW
#include "EngineCore/HighLevel/AI/API/AI/AIScriptAPI_AI.def"
    AISCRIPTAPI_END_FUNCTION_ROW};
const ScriptAPIConstant kConstants[] = {AISCRIPTAPI_END_CONSTANT_ROW};
}  // namespace

constexpr AIScriptAPI_AI::AIScriptAPI_AI() : AIScriptAPIPackage("ai", kFunctions, kConstants) {}

// Built before any dynamic initialisation: nothing can see it unconstructed.
const AIScriptAPI_AI AIScriptAPI_AI::oInstance;

}  // namespace EngineCore
}  // namespace Velmora
