// The "sound" script package: the sounds of an object's sound bank played, paused, resumed,
// stopped and shaped by ID, the controller's spatialization settings and the gain they give, and
// the reverb preset constants.
#pragma once

#include "EngineCore/HighLevel/AI/API/AIScriptAPIPackage.h"

namespace Velmora {
namespace EngineCore {

class AIScriptAPI_Sound : public AIScriptAPIPackage {
public:
    static const AIScriptAPI_Sound oInstance;

private:
    constexpr AIScriptAPI_Sound();
};

// The bindings, one per row (AIScriptAPI_Sound.def); the operations are AIScriptAPISound's. The
// first argument is an object handle; a handle of another kind counts as an invalid one.
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_FUNCTION_DECLARATION
#include "EngineCore/HighLevel/AI/API/Sound/AIScriptAPI_Sound.def"

// The native twins (AIScriptAPI_Sound_Native.cpp).
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_NATIVE_FUNCTION_DECLARATION
#include "EngineCore/HighLevel/AI/API/Sound/AIScriptAPI_Sound.def"

}  // namespace EngineCore
}  // namespace Velmora
