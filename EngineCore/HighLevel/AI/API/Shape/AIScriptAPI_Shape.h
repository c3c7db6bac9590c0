// The "shape" script package: the mesh a scene object shows through its mesh instance, the
// materials of its subsets, where their maps come from and the colours and values the instance
// lays over them, the instance's opacity, light and projector masks and options, the runtime
// meshes scripts give an object, and the joints of a skinned instance's pose; with the curve, map,
// option and lock constants.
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

// The native twins (AIScriptAPI_Shape_Native.cpp). The three runtime pose setters have native
// bindings that no identifier reaches, and the six additional-colour rows' natives stay out of the
// native table: native code compiled into the program calls them by name.
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_NATIVE_FUNCTION_DECLARATION
#define AISCRIPTAPI_NATIVE AISCRIPTAPI_NATIVE_ONLY_DECLARATION
#include "EngineCore/HighLevel/AI/API/Shape/AIScriptAPI_Shape.def"
int KVEX_AIScriptAPI_shape_setSkeletonJointRuntimeTranslationOLD(AISCRIPTAPI_NATIVE_PARAMETERS);
int KVEX_AIScriptAPI_shape_setSkeletonJointRuntimeRotationOLD(AISCRIPTAPI_NATIVE_PARAMETERS);
int KVEX_AIScriptAPI_shape_setSkeletonJointRuntimeUniformScaleOLD(AISCRIPTAPI_NATIVE_PARAMETERS);

}  // namespace EngineCore
}  // namespace Velmora
