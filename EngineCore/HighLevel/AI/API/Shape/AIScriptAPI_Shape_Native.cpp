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

int KVEX_AIScriptAPI_shape_setMeshOpacity(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::SetMeshOpacity>(argc, args, results);
}
int KVEX_AIScriptAPI_shape_getMeshOpacity(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIShape::GetMeshOpacity>(argc, args, results);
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
