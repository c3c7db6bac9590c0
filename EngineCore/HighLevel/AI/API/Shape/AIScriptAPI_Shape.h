// The "shape" script package: the mesh a scene object shows through its mesh instance, the
// materials of its subsets and where their maps come from, the instance's opacity, light and
// projector masks and options, and the runtime meshes scripts give an object; with the curve,
// map, option and lock constants.
#pragma once

#include "EngineCore/HighLevel/AI/API/AIScriptAPIPackage.h"

namespace Velmora {
namespace EngineCore {

class AIScriptAPI_Shape : public AIScriptAPIPackage {
public:
    static const AIScriptAPI_Shape oInstance;

private:
    constexpr AIScriptAPI_Shape();
};

// The bindings, one per row (AIScriptAPI_Shape.def); the operations are AIScriptAPIShape's.
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_FUNCTION_DECLARATION
#include "EngineCore/HighLevel/AI/API/Shape/AIScriptAPI_Shape.def"

}  // namespace EngineCore
}  // namespace Velmora
