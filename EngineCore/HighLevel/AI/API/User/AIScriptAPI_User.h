// The "user" script package: one user of the running game by its handle, its identity, events to
// its AI models, its sound source, AI models, variables and states, display and cameras, scene and
// preloading, and environment.
#pragma once

#include "EngineCore/HighLevel/AI/API/AIScriptAPIPackage.h"

namespace Velmora {
namespace EngineCore {

class AIScriptAPI_User : public AIScriptAPIPackage {
public:
    static const AIScriptAPI_User oInstance;

private:
    constexpr AIScriptAPI_User();
};

// The bindings, one per row (AIScriptAPI_User.def); the operations are AIScriptAPIUser's. The
// user is a handle of kind 3, cameras and sound sources object handles, model lists table handles.
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_FUNCTION_DECLARATION
#include "EngineCore/HighLevel/AI/API/User/AIScriptAPI_User.def"

// The native twins (AIScriptAPI_User_Native.cpp).
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_NATIVE_FUNCTION_DECLARATION
#define AISCRIPTAPI_NATIVE AISCRIPTAPI_NATIVE_ONLY_DECLARATION
#include "EngineCore/HighLevel/AI/API/User/AIScriptAPI_User.def"

}  // namespace EngineCore
}  // namespace Velmora
