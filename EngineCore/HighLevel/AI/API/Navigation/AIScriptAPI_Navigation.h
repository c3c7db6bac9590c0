// The "navigation" script package: an object's navigation controller (its node, target, path and
// how it travels) and the nodes of a scene's navigation grid.
#pragma once

#include "EngineCore/HighLevel/AI/API/AIScriptAPIPackage.h"

namespace Velmora {
namespace EngineCore {

class AIScriptAPI_Navigation : public AIScriptAPIPackage {
public:
    static const AIScriptAPI_Navigation oInstance;

private:
    constexpr AIScriptAPI_Navigation();
};

// The bindings, one per row (AIScriptAPI_Navigation.def); the operations are AIScriptAPINavigation's.
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_FUNCTION_DECLARATION
#include "EngineCore/HighLevel/AI/API/Navigation/AIScriptAPI_Navigation.def"

// The native twins (AIScriptAPI_Navigation_Native.cpp).
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_NATIVE_FUNCTION_DECLARATION
#define AISCRIPTAPI_NATIVE AISCRIPTAPI_NATIVE_ONLY_DECLARATION
#include "EngineCore/HighLevel/AI/API/Navigation/AIScriptAPI_Navigation.def"

}  // namespace EngineCore
}  // namespace Velmora
