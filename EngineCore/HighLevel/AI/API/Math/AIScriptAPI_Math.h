// The "math" script package: scalar helpers, angles in degrees, the engine's uniform and Gaussian
// random generators, cubic curves, ray segment intersections and 3-component vectors. Everything
// is computed in 32-bit floats; vectors come and go as three numbers.
#pragma once

#include "EngineCore/HighLevel/AI/API/AIScriptAPIPackage.h"

namespace Velmora {
namespace EngineCore {

class AIScriptAPI_Math : public AIScriptAPIPackage {
public:
    static const AIScriptAPI_Math oInstance;

private:
    constexpr AIScriptAPI_Math();
};

// The bindings, one per row (AIScriptAPI_Math.def), over AIScriptAPIMath. Arguments read as
// ReadNumberArgument gives them (0 for anything but a number); NaN and infinities pass through the
// C functions unchanged. resetRandomSeed maps its seed into the uniform generator's states
// (x mod (2^31 - 1), 0 giving 1); roundToNearestPowerOfTwo gives 2^31 for every value above 2^31
// (negative ones included, as they read as unsigned). The ray intersections give the hit point or
// three nils.
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_FUNCTION_DECLARATION
#include "EngineCore/HighLevel/AI/API/Math/AIScriptAPI_Math.def"

// The native twins (AIScriptAPI_Math_Native.cpp): the same operations over native numbers, with the
// same results; a missed intersection writes three nil results.
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_NATIVE_FUNCTION_DECLARATION
#include "EngineCore/HighLevel/AI/API/Math/AIScriptAPI_Math.def"

}  // namespace EngineCore
}  // namespace Velmora
