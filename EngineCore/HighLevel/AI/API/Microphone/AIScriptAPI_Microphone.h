// The "microphone" script package: audio capture switched on at a rate, its activity level and
// spectrum, recordings into a music file of the cache or diffused live, and the current user's
// diffusion list.
#pragma once

#include "EngineCore/HighLevel/AI/API/AIScriptAPIPackage.h"

namespace Velmora {
namespace EngineCore {

class AIScriptAPI_Microphone : public AIScriptAPIPackage {
public:
    static const AIScriptAPI_Microphone oInstance;

private:
    constexpr AIScriptAPI_Microphone();
};

// The bindings, one per row (AIScriptAPI_Microphone.def); the operations are
// AIScriptAPIMicrophone's. stopRecording and stopDiffusion are the same operation.
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_FUNCTION_DECLARATION
#include "EngineCore/HighLevel/AI/API/Microphone/AIScriptAPI_Microphone.def"

// The native twins (AIScriptAPI_Microphone_Native.cpp).
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_NATIVE_FUNCTION_DECLARATION
#include "EngineCore/HighLevel/AI/API/Microphone/AIScriptAPI_Microphone.def"

}  // namespace EngineCore
}  // namespace Velmora
