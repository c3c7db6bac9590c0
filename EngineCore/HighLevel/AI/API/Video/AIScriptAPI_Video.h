// The "video" script package: the cameras, the capture request and the capture into a pixel map
// resource, for scripts and native plug-ins alike.
#pragma once

#include "EngineCore/HighLevel/AI/API/AIScriptAPIPackage.h"

namespace Velmora {
namespace EngineCore {

class AIScriptAPI_Video : public AIScriptAPIPackage {
public:
    static const AIScriptAPI_Video oInstance;

private:
    constexpr AIScriptAPI_Video();
};

// The bindings, one per row (AIScriptAPI_Video.def); the operations are AIScriptAPIVideo's.
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_FUNCTION_DECLARATION
#include "EngineCore/HighLevel/AI/API/Video/AIScriptAPI_Video.def"

// The native twins (AIScriptAPI_Video_Native.cpp); none needs a game.
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_NATIVE_FUNCTION_DECLARATION
#define AISCRIPTAPI_NATIVE AISCRIPTAPI_NATIVE_ONLY_DECLARATION
#include "EngineCore/HighLevel/AI/API/Video/AIScriptAPI_Video.def"

}  // namespace EngineCore
}  // namespace Velmora
