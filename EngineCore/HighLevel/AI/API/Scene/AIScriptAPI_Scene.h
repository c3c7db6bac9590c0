// The "scene" script package: a scene's name and users, events to all its users or AI-driven
// objects, object tags, runtime objects, its object list, pause, activation zones and sectors, and
// its backdrop (background, sky box, ambient light and fog), its ocean, its post effects, its
// terrain, dynamics settings, frame time factors, rendering thresholds and sound reverb; with the
// addressing, filtering and sky box face constants.
#pragma once

#include "EngineCore/HighLevel/AI/API/AIScriptAPIPackage.h"

namespace Velmora {
namespace EngineCore {

class AIScriptAPI_Scene : public AIScriptAPIPackage {
public:
    static const AIScriptAPI_Scene oInstance;

private:
    constexpr AIScriptAPI_Scene();
};

// The bindings, one per row (AIScriptAPI_Scene.def); the operations are those of the package's
// Lua-free helpers (AIScriptAPIScene and the AIScriptAPIScene* classes). The first argument of each
// is a scene handle; object arguments are object handles.
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_FUNCTION_DECLARATION
#include "EngineCore/HighLevel/AI/API/Scene/AIScriptAPI_Scene.def"

// The native twins (AIScriptAPI_Scene_Native.cpp).
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_NATIVE_FUNCTION_DECLARATION
#include "EngineCore/HighLevel/AI/API/Scene/AIScriptAPI_Scene.def"

}  // namespace EngineCore
}  // namespace Velmora
