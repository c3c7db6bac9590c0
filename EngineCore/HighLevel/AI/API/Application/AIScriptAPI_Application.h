// The "application" script package: the running game's name, pack and messages, its users and the
// current user's scene, AI models, cameras and view, screenshots, the overlay movie and the audio
// listener, resources and models, the current user's environment, frame time, options, restart and
// quit, and native plug-ins.
#pragma once

#include "EngineCore/HighLevel/AI/API/AIScriptAPIPackage.h"

namespace Velmora {
namespace EngineCore {

class AIScriptAPI_Application : public AIScriptAPIPackage {
public:
    static const AIScriptAPI_Application oInstance;

private:
    constexpr AIScriptAPI_Application();
};

// The bindings, one per row (AIScriptAPI_Application.def); the operations are
// AIScriptAPIApplication's. Handles are read by kind: a user handle for destroyUser, object
// handles for the camera and the listener.
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_FUNCTION_DECLARATION
#include "EngineCore/HighLevel/AI/API/Application/AIScriptAPI_Application.def"

// The native twins (AIScriptAPI_Application_Native.cpp). getCurrentUserMainObject,
// saveCurrentUserScreen, getDataProfileName and registerNativePlugin have native bindings that no
// identifier reaches: native code compiled into the program calls them by name.
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_NATIVE_FUNCTION_DECLARATION
#define AISCRIPTAPI_NATIVE AISCRIPTAPI_NATIVE_ONLY_DECLARATION
#include "EngineCore/HighLevel/AI/API/Application/AIScriptAPI_Application.def"
int KVEX_AIScriptAPI_application_getCurrentUserMainObject(AISCRIPTAPI_NATIVE_PARAMETERS);
int KVEX_AIScriptAPI_application_saveCurrentUserScreen(AISCRIPTAPI_NATIVE_PARAMETERS);
int KVEX_AIScriptAPI_application_getDataProfileName(AISCRIPTAPI_NATIVE_PARAMETERS);
int KVEX_AIScriptAPI_application_registerNativePlugin(AISCRIPTAPI_NATIVE_PARAMETERS);

}  // namespace EngineCore
}  // namespace Velmora
