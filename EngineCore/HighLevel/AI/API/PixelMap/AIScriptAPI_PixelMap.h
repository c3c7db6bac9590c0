// The "pixelmap" script package: scripts and plug-ins lock a pixel map resource, draw into it with
// pens, fills and brushes, read its pixels back and save it as a texture image.
#pragma once

#include "EngineCore/HighLevel/AI/API/AIScriptAPIPackage.h"

namespace Velmora {
namespace EngineCore {

class AIScriptAPI_PixelMap : public AIScriptAPIPackage {
public:
    static const AIScriptAPI_PixelMap oInstance;

private:
    constexpr AIScriptAPI_PixelMap();
};

// The bindings, one per row (AIScriptAPI_PixelMap.def); the operations are AIScriptAPIPixelMap's.
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_FUNCTION_DECLARATION
#include "EngineCore/HighLevel/AI/API/PixelMap/AIScriptAPI_PixelMap.def"

// The native twins (AIScriptAPI_PixelMap_Native.cpp). The three filters have native bindings that
// no identifier reaches: native code compiled into the program calls them by name.
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_NATIVE_FUNCTION_DECLARATION
#define AISCRIPTAPI_NATIVE AISCRIPTAPI_NATIVE_ONLY_DECLARATION
#include "EngineCore/HighLevel/AI/API/PixelMap/AIScriptAPI_PixelMap.def"
int KVEX_AIScriptAPI_pixelmap_applyBoxBlur(AISCRIPTAPI_NATIVE_PARAMETERS);
int KVEX_AIScriptAPI_pixelmap_applySharpen(AISCRIPTAPI_NATIVE_PARAMETERS);
int KVEX_AIScriptAPI_pixelmap_applyLaplace(AISCRIPTAPI_NATIVE_PARAMETERS);

}  // namespace EngineCore
}  // namespace Velmora
