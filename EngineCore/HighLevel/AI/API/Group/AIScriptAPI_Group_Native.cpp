// The "group" package's native bindings, each one call of AIScriptAPIObject as its script twin.
#include "EngineCore/HighLevel/AI/API/AIScriptAPINative.h"
#include "EngineCore/HighLevel/AI/API/Group/AIScriptAPI_Group.h"
#include "EngineCore/HighLevel/AI/API/Object/AIScriptAPIObject.h"

namespace Velmora {
namespace EngineCore {

int KVEX_AIScriptAPI_group_getSubObjectCount(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIObject::GetChildCount>(argc, args, results);
}
int KVEX_AIScriptAPI_group_getSubObjectAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIObject::GetChildAt>(argc, args, results);
}

}  // namespace EngineCore
}  // namespace Velmora
