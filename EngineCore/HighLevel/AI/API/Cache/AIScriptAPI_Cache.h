// The "cache" script package: downloads into the host's cache, their status and control, uploads
// of cached files, removal, emptying, a cached file's properties and its content as a string.
#pragma once

#include "EngineCore/HighLevel/AI/API/AIScriptAPIPackage.h"

namespace Velmora {
namespace EngineCore {

class AIScriptAPI_Cache : public AIScriptAPIPackage {
public:
    static const AIScriptAPI_Cache oInstance;

private:
    constexpr AIScriptAPI_Cache();
};

// The bindings, one per row (AIScriptAPI_Cache.def); the operations are AIScriptAPICache's.
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_FUNCTION_DECLARATION
#include "EngineCore/HighLevel/AI/API/Cache/AIScriptAPI_Cache.def"

// The native twins (AIScriptAPI_Cache_Native.cpp).
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_NATIVE_FUNCTION_DECLARATION
#define AISCRIPTAPI_NATIVE AISCRIPTAPI_NATIVE_ONLY_DECLARATION
#include "EngineCore/HighLevel/AI/API/Cache/AIScriptAPI_Cache.def"

}  // namespace EngineCore
}  // namespace Velmora
