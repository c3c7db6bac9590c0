// The "pixelmap" script package: scripts lock a pixel map resource, draw into it with pens, fills
// and brushes, read its pixels back and save it as a texture image. Lua only.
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

// The bindings, one per row (AIScriptAPI_PixelMap.def), each a thin call of GFXPixelMap.
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_FUNCTION_DECLARATION
#include "EngineCore/HighLevel/AI/API/PixelMap/AIScriptAPI_PixelMap.def"

}  // namespace EngineCore
}  // namespace Velmora
