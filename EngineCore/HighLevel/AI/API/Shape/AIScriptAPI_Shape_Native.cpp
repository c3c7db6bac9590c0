// The "shape" package's native bindings, each one call of AIScriptAPIShape as its script twin.
#include "EngineCore/HighLevel/AI/API/AIScriptAPINative.h"
#include "EngineCore/HighLevel/AI/API/Mesh/AIScriptAPIMeshHandle.h"
#include "EngineCore/HighLevel/AI/API/Shape/AIScriptAPIShape.h"
#include "EngineCore/HighLevel/AI/API/Shape/AIScriptAPI_Shape.h"

namespace Velmora {
namespace EngineCore {

// A joint vector: three numbers, or three nils when there was no joint to read.
inline int AIScriptAPIWriteNativeResult(KVEX::AIVariable* results, const AIScriptAPIShapeJointVector& value) {
    if (value.bFound) return AIScriptAPIWriteNativeResult(results, value.vValue);
    for (int i = 0; i < 3; ++i) WriteNativeNil(results[i]);
    return 3;
}

// A vertex colour: four numbers 0-255, or four nils when there was nothing to read.
inline int AIScriptAPIWriteNativeResult(KVEX::AIVariable* results, const AIScriptAPIShapeVertexColor& value) {
    const GFXColor color = value.oColor;
    const u8 bytes[4] = {color.GetRed(), color.GetGreen(), color.GetBlue(), color.GetAlpha()};
    for (int i = 0; i < 4; ++i) value.bFound ? WriteNativeNumber(results[i], bytes[i]) : WriteNativeNil(results[i]);
    return 4;
}

// A curve sample: the position, then the four colour channels.
inline int AIScriptAPIWriteNativeResult(KVEX::AIVariable* results, const AIScriptAPIShapeCurveSample& value) {
    AIScriptAPIWriteNativeResult(results, value.vPosition);
    for (int i = 0; i < 4; ++i) WriteNativeNumber(results[3 + i], value.fColor[i]);
    return 7;
}

int KVEX_AIScriptAPI_shape_setMeshOpacity(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::SetMeshOpacity>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_getMeshOpacity(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::GetMeshOpacity>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_getMeshSubsetVertexColorCount(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::GetMeshSubsetVertexColorCount>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_createMeshSubsetVertexColorBuffer(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::CreateMeshSubsetVertexColorBuffer>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_destroyMeshSubsetVertexColorBuffer(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::DestroyMeshSubsetVertexColorBuffer>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_lockMeshSubsetVertexColorBuffer(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::LockMeshSubsetVertexColorBuffer>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_unlockMeshSubsetVertexColorBuffer(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::UnlockMeshSubsetVertexColorBuffer>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_setMeshSubsetVertexColor(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::SetMeshSubsetVertexColor>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_getMeshSubsetVertexColor(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::GetMeshSubsetVertexColor>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_setMeshSubsetVertexColorBufferDynamic(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::SetMeshSubsetVertexColorBufferDynamic>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_isMeshSubsetVertexColorBufferDynamic(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::IsMeshSubsetVertexColorBufferDynamic>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_computeMeshSubsetVertexColors(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::ComputeMeshSubsetVertexColors>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_getMeshName(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::GetMeshName>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_getMeshTriangleCount(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::GetMeshTriangleCount>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_getMeshVertexCount(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::GetMeshVertexCount>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_createRuntimeMesh(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::CreateRuntimeMesh>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_getMesh(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::GetMesh>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_setMesh(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::SetMesh>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_getSkeletonName(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::GetSkeletonName>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_getSkeletonJointCount(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::GetSkeletonJointCount>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_getSkeletonJointNameAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::GetSkeletonJointNameAt>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_overrideSkeletonJointTranslation(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::OverrideSkeletonJointTranslation>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_overrideSkeletonJointRotation(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::OverrideSkeletonJointRotation>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_overrideSkeletonJointRotationQuaternion(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::OverrideSkeletonJointRotationQuaternion>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_setSkeletonJointCustomScale(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::SetSkeletonJointCustomScale>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_getSkeletonJointTranslation(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::GetSkeletonJointTranslation>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_getSkeletonJointRotation(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::GetSkeletonJointRotation>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_getSkeletonJointXAxis(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::GetSkeletonJointXAxis>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_getSkeletonJointYAxis(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::GetSkeletonJointYAxis>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_getSkeletonJointZAxis(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::GetSkeletonJointZAxis>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_getSkeletonJointParentJointName(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::GetSkeletonJointParentJointName>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_setSkeletonJointInheritsParentUniformScale(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::SetSkeletonJointInheritsParentUniformScale>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_addSkeletonCloneModifier(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::AddSkeletonCloneModifier>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_addCurve(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::AddCurve>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_removeCurve(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::RemoveCurve>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_getCurveCount(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::GetCurveCount>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_addCurvePoint(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::AddCurvePoint>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_removeCurvePoint(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::RemoveCurvePoint>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_getCurvePointCount(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::GetCurvePointCount>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_getCurvePoint(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::GetCurvePoint>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_setCurvePoint(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::SetCurvePoint>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_setCurveStartColor(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::SetCurveStartColor>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_setCurveEndColor(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::SetCurveEndColor>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_setCurveStartOpacity(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::SetCurveStartOpacity>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_setCurveEndOpacity(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::SetCurveEndOpacity>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_getCurveStartColor(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::GetCurveStartColor>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_getCurveEndColor(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::GetCurveEndColor>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_evaluateCurve(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::EvaluateCurve>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_getCurveLength(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::GetCurveLength>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_setSkeletonJointRuntimeTranslationOLD(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::SetSkeletonJointRuntimeTranslation>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_setSkeletonJointRuntimeRotationOLD(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::SetSkeletonJointRuntimeRotation>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_setSkeletonJointRuntimeUniformScaleOLD(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::SetSkeletonJointRuntimeUniformScale>(argc, args, results);
}

}  // namespace EngineCore
}  // namespace Velmora
