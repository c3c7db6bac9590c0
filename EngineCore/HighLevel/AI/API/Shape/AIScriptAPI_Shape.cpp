// The "shape" package: its tables and bindings, each one call of AIScriptAPIShape.
#include "EngineCore/HighLevel/AI/API/Shape/AIScriptAPI_Shape.h"

#include "EngineCore/HighLevel/AI/API/AIScriptAPIBinding.h"
#include "EngineCore/HighLevel/AI/API/Shape/AIScriptAPIShape.h"

namespace Velmora {
namespace EngineCore {

class GFXMesh;

// A mesh argument: the target of a mesh handle (kind 16); null for any other handle or value.
template <>
struct AIScriptAPIArgument<GFXMesh*> {
    GFXMesh* pValue;
    AIScriptAPIArgument(lua_State* state, int index)
        : pValue(static_cast<GFXMesh*>(ReadHandleArgument(state, index, HandleKindBit(AIStack::kHandleMesh)))) {}
    GFXMesh* Get() const { return pValue; }
};

namespace {
const ScriptAPIFunction kFunctions[] = {
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_FUNCTION_ROW
#define AISCRIPTAPI_NOTED_FUNCTION AISCRIPTAPI_NOTED_FUNCTION_ROW
#include "EngineCore/HighLevel/AI/API/Shape/AIScriptAPI_Shape.def"
    AISCRIPTAPI_END_FUNCTION_ROW};
const ScriptAPIConstant kConstants[] = {
#define AISCRIPTAPI_CONSTANT AISCRIPTAPI_CONSTANT_ROW
#include "EngineCore/HighLevel/AI/API/Shape/AIScriptAPI_Shape.def"
    AISCRIPTAPI_END_CONSTANT_ROW};
}  // namespace

constexpr AIScriptAPI_Shape::AIScriptAPI_Shape() : AIScriptAPIPackage("shape", kFunctions, kConstants) {}

const AIScriptAPI_Shape AIScriptAPI_Shape::oInstance;

int AIScriptAPI_shape_setMeshOpacity(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIShape::SetMeshOpacity>(state);
}
int AIScriptAPI_shape_getMeshOpacity(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIShape::GetMeshOpacity>(state);
}
int AIScriptAPI_shape_getMeshSubsetCount(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIShape::GetMeshSubsetCount>(state);
}
int AIScriptAPI_shape_setMeshSubsetMaterial(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIShape::SetMeshSubsetMaterial>(state);
}
int AIScriptAPI_shape_getMeshSubsetMaterialName(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIShape::GetMeshSubsetMaterialName>(state);
}
int AIScriptAPI_shape_setMeshMaterial(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIShape::SetMeshMaterial>(state);
}
int AIScriptAPI_shape_compareMeshSubsetMaterial(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIShape::CompareMeshSubsetMaterial>(state);
}
int AIScriptAPI_shape_enableMeshFrustumCulling(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIShape::EnableMeshFrustumCulling>(state);
}
int AIScriptAPI_shape_getMeshSubsetMaterialEffectMap0(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIShape::GetMeshSubsetMaterialEffectMap0>(state);
}
int AIScriptAPI_shape_getMeshSubsetMaterialEffectMap1(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIShape::GetMeshSubsetMaterialEffectMap1>(state);
}
int AIScriptAPI_shape_getMeshSubsetMaterialNormalMap(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIShape::GetMeshSubsetMaterialNormalMap>(state);
}
int AIScriptAPI_shape_getMeshSubsetMaterialSpecularMap(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIShape::GetMeshSubsetMaterialSpecularMap>(state);
}
int AIScriptAPI_shape_setMeshLightMaskBit(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIShape::SetMeshLightMaskBit>(state);
}
int AIScriptAPI_shape_getMeshLightMaskBit(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIShape::GetMeshLightMaskBit>(state);
}
int AIScriptAPI_shape_setMeshProjectorMaskBit(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIShape::SetMeshProjectorMaskBit>(state);
}
int AIScriptAPI_shape_getMeshProjectorMaskBit(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIShape::GetMeshProjectorMaskBit>(state);
}
int AIScriptAPI_shape_setMeshOption(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIShape::SetMeshOption>(state);
}
int AIScriptAPI_shape_getMeshOption(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIShape::GetMeshOption>(state);
}
int AIScriptAPI_shape_getMeshName(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIShape::GetMeshName>(state);
}
int AIScriptAPI_shape_getMeshTriangleCount(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIShape::GetMeshTriangleCount>(state);
}
int AIScriptAPI_shape_getMeshVertexCount(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIShape::GetMeshVertexCount>(state);
}
int AIScriptAPI_shape_createRuntimeMesh(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIShape::CreateRuntimeMesh>(state);
}
int AIScriptAPI_shape_getMesh(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIShape::GetMesh>(state);
}
int AIScriptAPI_shape_setMesh(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIShape::SetMesh>(state);
}

}  // namespace EngineCore
}  // namespace Velmora
