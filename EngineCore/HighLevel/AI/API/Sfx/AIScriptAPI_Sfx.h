// The "sfx" script package: an sfx object's particle emitters (playback, placement, factors, live
// particles, kill box and custom force), its attractor, vortex and turbulence force fields and its
// polygon trails, each addressed by its position in the object's list; with the attractor shape
// constant.
#pragma once

#include "EngineCore/HighLevel/AI/API/AIScriptAPIPackage.h"

namespace Velmora {
namespace EngineCore {

class AIScriptAPI_Sfx : public AIScriptAPIPackage {
public:
    static const AIScriptAPI_Sfx oInstance;

private:
    constexpr AIScriptAPI_Sfx();
};

// The bindings, one per row (AIScriptAPI_Sfx.def); the operations are AIScriptAPISfx's.
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_FUNCTION_DECLARATION
#include "EngineCore/HighLevel/AI/API/Sfx/AIScriptAPI_Sfx.def"

// The native twins (AIScriptAPI_Sfx_Native.cpp). The hidden placement rows and the trail opacity
// rows have native bindings that no identifier reaches: native code compiled into the program
// calls them by name.
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_NATIVE_FUNCTION_DECLARATION
#include "EngineCore/HighLevel/AI/API/Sfx/AIScriptAPI_Sfx.def"
int KVEX_AIScriptAPI_sfx_setParticleEmitterPositionAt(AISCRIPTAPI_NATIVE_PARAMETERS);
int KVEX_AIScriptAPI_sfx_setParticleEmitterOrientationAt(AISCRIPTAPI_NATIVE_PARAMETERS);
int KVEX_AIScriptAPI_sfx_setTrailOpacityAt(AISCRIPTAPI_NATIVE_PARAMETERS);
int KVEX_AIScriptAPI_sfx_getTrailOpacityAt(AISCRIPTAPI_NATIVE_PARAMETERS);

}  // namespace EngineCore
}  // namespace Velmora
