// The "shape" package: its tables and bindings, each one call of AIScriptAPIShape.
#include "EngineCore/HighLevel/AI/API/Shape/AIScriptAPI_Shape.h"

#include "EngineCore/HighLevel/AI/API/AIScriptAPIBinding.h"
#include "EngineCore/HighLevel/AI/API/Mesh/AIScriptAPIMeshHandle.h"
#include "EngineCore/HighLevel/AI/API/Shape/AIScriptAPIShape.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Publishes the shape functions and constants to Lua scripts. Two tables are filled by including
// one .def list twice, first with the function macros defined and then with the constant macro,
// and the constructor hands both to the package base under the name "shape". The functions after
// them have the signature of Lua C functions. Each passes its state to AIScriptAPIBinding with one
// AIScriptAPIShape method as the template argument, so the behaviour, the range checks and the
// null handling are found in those methods and not here.
const ScriptAPIFunction kFunctions[] = {
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_FUNCTION_ROW
#define AISCRIPTAPI_NOTED_FUNCTION AISCRIPTAPI_NOTED_FUNCTION_ROW
#include "EngineCore/HighLevel/AI/API/Shape/AIScriptAPI_Shape.def"
    AISCRIPTAPI_END_FUNCTION_ROW};
// The second pass over the list picks up the constants, so functions and constants can be declared
// in one place and still land in separate arrays. The end row stands after the include, so entries
// added to the list stay ahead of it.
const ScriptAPIConstant kConstants[] = {
#define AISCRIPTAPI_CONSTANT AISCRIPTAPI_CONSTANT_ROW
#include "EngineCore/HighLevel/AI/API/Shape/AIScriptAPI_Shape.def"
    AISCRIPTAPI_END_CONSTANT_ROW};
}  // namespace

// A constexpr constructor is implicitly inline, so a source file that constructs this type needs
// this definition in view. It names both tables, so they have to come first.
constexpr AIScriptAPI_Shape::AIScriptAPI_Shape() : AIScriptAPIPackage("shape", kFunctions, kConstants) {}

// With the constexpr constructor defined above, this object is constant-initialised: it is
// complete before dynamic initialisers of other source files run, and does not depend on their
// order. A constructor that did run-time work would lose that.
const AIScriptAPI_Shape AIScriptAPI_Shape::oInstance;

// The int returned here and below is, by Lua's convention for C functions, the number of results
// left on the stack. The method is bound at compile time by its address, so adding an overload of
// the same name to AIScriptAPIShape would make that address ambiguous, and changing its parameters
// changes what scripts have to pass.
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
int AIScriptAPI_shape_overrideMeshSubsetMaterialEmissive(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIShape::OverrideMeshSubsetMaterialEmissive>(state);
}
int AIScriptAPI_shape_overrideMeshSubsetMaterialAmbient(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIShape::OverrideMeshSubsetMaterialAmbient>(state);
}
int AIScriptAPI_shape_overrideMeshSubsetMaterialDiffuse(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIShape::OverrideMeshSubsetMaterialDiffuse>(state);
}
int AIScriptAPI_shape_overrideMeshSubsetMaterialSpecular(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIShape::OverrideMeshSubsetMaterialSpecular>(state);
}
int AIScriptAPI_shape_overrideMeshSubsetMaterialFresnel(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIShape::OverrideMeshSubsetMaterialFresnel>(state);
}
int AIScriptAPI_shape_overrideMeshSubsetMaterialShininess(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIShape::OverrideMeshSubsetMaterialShininess>(state);
}
int AIScriptAPI_shape_overrideMeshSubsetMaterialOpacity(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIShape::OverrideMeshSubsetMaterialOpacity>(state);
}
int AIScriptAPI_shape_overrideMeshSubsetMaterialOpacityThreshold(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIShape::OverrideMeshSubsetMaterialOpacityThreshold>(state);
}
int AIScriptAPI_shape_overrideMeshSubsetMaterialEffectIntensity(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIShape::OverrideMeshSubsetMaterialEffectIntensity>(state);
}
// The override getters take one subset at a time. AIScriptAPIShapeRecordOf yields null for a
// subset with no stored override as well as for an object without a shape, so a caller of that
// helper cannot tell the two apart.
int AIScriptAPI_shape_getMeshSubsetMaterialEmissiveOverride(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIShape::GetMeshSubsetMaterialEmissiveOverride>(state);
}
int AIScriptAPI_shape_getMeshSubsetMaterialAmbientOverride(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIShape::GetMeshSubsetMaterialAmbientOverride>(state);
}
int AIScriptAPI_shape_getMeshSubsetMaterialDiffuseOverride(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIShape::GetMeshSubsetMaterialDiffuseOverride>(state);
}
int AIScriptAPI_shape_getMeshSubsetMaterialSpecularOverride(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIShape::GetMeshSubsetMaterialSpecularOverride>(state);
}
int AIScriptAPI_shape_getMeshSubsetMaterialFresnelOverride(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIShape::GetMeshSubsetMaterialFresnelOverride>(state);
}
int AIScriptAPI_shape_getMeshSubsetMaterialShininessOverride(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIShape::GetMeshSubsetMaterialShininessOverride>(state);
}
int AIScriptAPI_shape_getMeshSubsetMaterialOpacityOverride(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIShape::GetMeshSubsetMaterialOpacityOverride>(state);
}
int AIScriptAPI_shape_getMeshSubsetMaterialOpacityThresholdOverride(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIShape::GetMeshSubsetMaterialOpacityThresholdOverride>(state);
}
int AIScriptAPI_shape_getMeshSubsetMaterialEffectIntensityOverride(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIShape::GetMeshSubsetMaterialEffectIntensityOverride>(state);
}
// The whole-mesh overrides cover emissive, ambient, diffuse, specular and fresnel. Shininess,
// opacity, opacity threshold and effect intensity are bound per subset only, so a script has to
// loop over the subset count for those.
int AIScriptAPI_shape_overrideMeshMaterialEmissive(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIShape::OverrideMeshMaterialEmissive>(state);
}
int AIScriptAPI_shape_overrideMeshMaterialAmbient(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIShape::OverrideMeshMaterialAmbient>(state);
}
int AIScriptAPI_shape_overrideMeshMaterialDiffuse(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIShape::OverrideMeshMaterialDiffuse>(state);
}
int AIScriptAPI_shape_overrideMeshMaterialSpecular(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIShape::OverrideMeshMaterialSpecular>(state);
}
int AIScriptAPI_shape_overrideMeshMaterialFresnel(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIShape::OverrideMeshMaterialFresnel>(state);
}
// The four map bindings are getters; no matching map setter is bound beside them.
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
// Counts the vertices of the colour buffer, not of the mesh, so a subset without a colour buffer
// answers 0 however many vertices it draws.
int AIScriptAPI_shape_getMeshSubsetVertexColorCount(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIShape::GetMeshSubsetVertexColorCount>(state);
}
// The new buffer takes its vertex count from the subset's own vertex buffer: 300 vertices give
// room for 300 colours. It starts with static usage and no colours are written, so a script has to
// paint it. The result is false for a subset past the mesh's count or one with no vertex buffer.
int AIScriptAPI_shape_createMeshSubsetVertexColorBuffer(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIShape::CreateMeshSubsetVertexColorBuffer>(state);
}
// Clears the subset's entry on the instance; a subset past the mesh's count is ignored.
int AIScriptAPI_shape_destroyMeshSubsetVertexColorBuffer(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIShape::DestroyMeshSubsetVertexColorBuffer>(state);
}
// Must succeed before colours are set or read, and be paired with the unlock binding. Only the low
// 8 bits of the mode count, so 257 acts as 1. The result is false when the subset has no colour
// buffer.
int AIScriptAPI_shape_lockMeshSubsetVertexColorBuffer(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIShape::LockMeshSubsetVertexColorBuffer>(state);
}
int AIScriptAPI_shape_unlockMeshSubsetVertexColorBuffer(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIShape::UnlockMeshSubsetVertexColorBuffer>(state);
}
// Outside a lock, or for a vertex the locked range does not hold, the call does nothing. Each
// channel is cut to its low byte, not clamped: 255 stays 255, but 256 becomes 0 and 300 becomes
// 44.
int AIScriptAPI_shape_setMeshSubsetVertexColor(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIShape::SetMeshSubsetVertexColor>(state);
}
// Needs the lock too. When the colour cannot be reached the script gets four nils, so a test of
// the first result is enough.
int AIScriptAPI_shape_getMeshSubsetVertexColor(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIShape::GetMeshSubsetVertexColor>(state);
}
int AIScriptAPI_shape_setMeshSubsetVertexColorBufferDynamic(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIShape::SetMeshSubsetVertexColorBufferDynamic>(state);
}
// False means either a static buffer or no buffer at all; a vertex count of 0 helps tell the
// second case.
int AIScriptAPI_shape_isMeshSubsetVertexColorBufferDynamic(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIShape::IsMeshSubsetVertexColorBufferDynamic>(state);
}
// Works through the lightmap manager of the object's scene, so an object outside a scene, or a
// scene without that manager, gives false. The manager is given the object's ID, not a pointer.
int AIScriptAPI_shape_computeMeshSubsetVertexColors(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIShape::ComputeMeshSubsetVertexColors>(state);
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

int AIScriptAPI_shape_getSkeletonName(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIShape::GetSkeletonName>(state);
}
// The count is cut to 8 bits, so a pose of 256 joints would answer 0. It is also 0 for an instance
// that is not skinned.
int AIScriptAPI_shape_getSkeletonJointCount(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIShape::GetSkeletonJointCount>(state);
}
// The index is cut to 8 bits before the range check, so 256 names joint 0 again. A loop should
// stop at the joint count and not wait for an empty name.
int AIScriptAPI_shape_getSkeletonJointNameAt(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIShape::GetSkeletonJointNameAt>(state);
}
// The target is converted with the object's transform at the time of the call and stored as local.
// If the object moves later, a global target moves with it unless the script calls again. The
// factor is clamped to 0 to 1, and 0 stores a zero weight.
int AIScriptAPI_shape_overrideSkeletonJointTranslation(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIShape::OverrideSkeletonJointTranslation>(state);
}
int AIScriptAPI_shape_overrideSkeletonJointRotation(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIShape::OverrideSkeletonJointRotation>(state);
}
int AIScriptAPI_shape_overrideSkeletonJointRotationQuaternion(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIShape::OverrideSkeletonJointRotationQuaternion>(state);
}
int AIScriptAPI_shape_setSkeletonJointCustomScale(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIShape::SetSkeletonJointCustomScale>(state);
}
// The joint getters answer with the pose's current values, not with the override targets, so a
// partly weighted override need not read back as it was set.
int AIScriptAPI_shape_getSkeletonJointTranslation(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIShape::GetSkeletonJointTranslation>(state);
}
int AIScriptAPI_shape_getSkeletonJointRotation(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIShape::GetSkeletonJointRotation>(state);
}
int AIScriptAPI_shape_getSkeletonJointXAxis(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIShape::GetSkeletonJointXAxis>(state);
}
int AIScriptAPI_shape_getSkeletonJointYAxis(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIShape::GetSkeletonJointYAxis>(state);
}
int AIScriptAPI_shape_getSkeletonJointZAxis(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIShape::GetSkeletonJointZAxis>(state);
}
// An empty name can mean an unknown joint, an unskinned object or a joint without a parent, so a
// walk up the skeleton can stop at the first empty name.
int AIScriptAPI_shape_getSkeletonJointParentJointName(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIShape::GetSkeletonJointParentJointName>(state);
}
int AIScriptAPI_shape_setSkeletonJointInheritsParentUniformScale(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIShape::SetSkeletonJointInheritsParentUniformScale>(state);
}
// Argument order matters: the first object is the one that follows, the second the one that leads.
int AIScriptAPI_shape_addSkeletonCloneModifier(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIShape::AddSkeletonCloneModifier>(state);
}
int AIScriptAPI_shape_addCurve(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIShape::AddCurve>(state);
}
int AIScriptAPI_shape_removeCurve(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIShape::RemoveCurve>(state);
}
int AIScriptAPI_shape_getCurveCount(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIShape::GetCurveCount>(state);
}
int AIScriptAPI_shape_addCurvePoint(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIShape::AddCurvePoint>(state);
}
int AIScriptAPI_shape_removeCurvePoint(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIShape::RemoveCurvePoint>(state);
}
int AIScriptAPI_shape_getCurvePointCount(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIShape::GetCurvePointCount>(state);
}
int AIScriptAPI_shape_getCurvePoint(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIShape::GetCurvePoint>(state);
}
int AIScriptAPI_shape_setCurvePoint(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIShape::SetCurvePoint>(state);
}
int AIScriptAPI_shape_setCurveStartColor(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIShape::SetCurveStartColor>(state);
}
int AIScriptAPI_shape_setCurveEndColor(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIShape::SetCurveEndColor>(state);
}
int AIScriptAPI_shape_setCurveStartOpacity(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIShape::SetCurveStartOpacity>(state);
}
int AIScriptAPI_shape_setCurveEndOpacity(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIShape::SetCurveEndOpacity>(state);
}
int AIScriptAPI_shape_getCurveStartColor(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIShape::GetCurveStartColor>(state);
}
int AIScriptAPI_shape_getCurveEndColor(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIShape::GetCurveEndColor>(state);
}
int AIScriptAPI_shape_evaluateCurve(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIShape::EvaluateCurve>(state);
}
int AIScriptAPI_shape_getCurveLength(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIShape::GetCurveLength>(state);
}
// The OLD suffix belongs to the binding only; the methods behind these three carry no such suffix.
int AIScriptAPI_shape_setSkeletonJointRuntimeTranslationOLD(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIShape::SetSkeletonJointRuntimeTranslation>(state);
}
int AIScriptAPI_shape_setSkeletonJointRuntimeRotationOLD(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIShape::SetSkeletonJointRuntimeRotation>(state);
}
// Sets all three axes of the custom scale to one number, so it overwrites what
// setSkeletonJointCustomScale stored: (1, 2, 1) followed by 3 here leaves (3, 3, 3).
int AIScriptAPI_shape_setSkeletonJointRuntimeUniformScaleOLD(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIShape::SetSkeletonJointRuntimeUniformScale>(state);
}
// The additional colours come in a subset form and a whole-mesh form for emissive, ambient and
// diffuse alike; no getter for them is bound here.
int AIScriptAPI_shape_setMeshSubsetAdditionalEmissive(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIShape::SetMeshSubsetAdditionalEmissive>(state);
}
int AIScriptAPI_shape_setMeshSubsetAdditionalAmbient(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIShape::SetMeshSubsetAdditionalAmbient>(state);
}
int AIScriptAPI_shape_setMeshSubsetAdditionalDiffuse(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIShape::SetMeshSubsetAdditionalDiffuse>(state);
}
int AIScriptAPI_shape_setMeshAdditionalEmissive(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIShape::SetMeshAdditionalEmissive>(state);
}
int AIScriptAPI_shape_setMeshAdditionalAmbient(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIShape::SetMeshAdditionalAmbient>(state);
}
int AIScriptAPI_shape_setMeshAdditionalDiffuse(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIShape::SetMeshAdditionalDiffuse>(state);
}

}  // namespace EngineCore
}  // namespace Velmora
