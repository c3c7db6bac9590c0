// The "mesh" script package: subsets, vertex and index buffers with their levels of detail and
// locks, single vertices and indices, normals, tangents, bounding volumes and morphs of mesh
// resources; with the lock-mode constants.
#pragma once

#include "EngineCore/HighLevel/AI/API/AIScriptAPIPackage.h"

namespace Velmora {
namespace EngineCore {

class AIScriptAPI_Mesh : public AIScriptAPIPackage {
public:
    static const AIScriptAPI_Mesh oInstance;

private:
    constexpr AIScriptAPI_Mesh();
};

// The bindings, one per row (AIScriptAPI_Mesh.def); the operations are AIScriptAPIMesh's.
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_FUNCTION_DECLARATION
#include "EngineCore/HighLevel/AI/API/Mesh/AIScriptAPI_Mesh.def"

// The native twins (AIScriptAPI_Mesh_Native.cpp).
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_NATIVE_FUNCTION_DECLARATION
#define AISCRIPTAPI_NATIVE AISCRIPTAPI_NATIVE_ONLY_DECLARATION
#include "EngineCore/HighLevel/AI/API/Mesh/AIScriptAPI_Mesh.def"

}  // namespace EngineCore
}  // namespace Velmora
