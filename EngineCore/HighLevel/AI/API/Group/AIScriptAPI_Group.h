// The "group" script package: the number of members of a group object and a handle to each, in
// member order.
#pragma once

#include "EngineCore/HighLevel/AI/API/AIScriptAPIPackage.h"

namespace Velmora {
namespace EngineCore {

class AIScriptAPI_Group : public AIScriptAPIPackage {
public:
    static const AIScriptAPI_Group oInstance;

private:
    constexpr AIScriptAPI_Group();
};

// The bindings, one per row (AIScriptAPI_Group.def); the members are the children that
// AIScriptAPIObject's hierarchy operations read.
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_FUNCTION_DECLARATION
#include "EngineCore/HighLevel/AI/API/Group/AIScriptAPI_Group.def"

// The native twins (AIScriptAPI_Group_Native.cpp).
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_NATIVE_FUNCTION_DECLARATION
#define AISCRIPTAPI_NATIVE AISCRIPTAPI_NATIVE_ONLY_DECLARATION
#include "EngineCore/HighLevel/AI/API/Group/AIScriptAPI_Group.def"

}  // namespace EngineCore
}  // namespace Velmora
