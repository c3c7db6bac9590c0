// The "animation" script package: the eight blend layers of an object's animation controller
// (clip, speed, level and fade, key-frame range, modes, cursor, skeleton scale), the object
// channel and its tracks, and the clips of the controller's bank; with the playback-mode,
// blend-mode and track-type constants.
#pragma once

#include "EngineCore/HighLevel/AI/API/AIScriptAPIPackage.h"

namespace Velmora {
namespace EngineCore {

class AIScriptAPI_Animation : public AIScriptAPIPackage {
public:
    static const AIScriptAPI_Animation oInstance;

private:
    constexpr AIScriptAPI_Animation();
};

// The bindings, one per row (AIScriptAPI_Animation.def); the operations are AIScriptAPIAnimation's.
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_FUNCTION_DECLARATION
#include "EngineCore/HighLevel/AI/API/Animation/AIScriptAPI_Animation.def"

// The native twins (AIScriptAPI_Animation_Native.cpp).
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_NATIVE_FUNCTION_DECLARATION
#define AISCRIPTAPI_NATIVE AISCRIPTAPI_NATIVE_ONLY_DECLARATION
#include "EngineCore/HighLevel/AI/API/Animation/AIScriptAPI_Animation.def"

}  // namespace EngineCore
}  // namespace Velmora
