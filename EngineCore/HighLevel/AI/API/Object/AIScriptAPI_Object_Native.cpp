// The "object" package's native bindings, each one call of AIScriptAPIObject as its script twin.
#include "EngineCore/HighLevel/AI/API/AIScriptAPINative.h"
#include "EngineCore/HighLevel/AI/API/Object/AIScriptAPIObject.h"
#include "EngineCore/HighLevel/AI/API/Object/AIScriptAPI_Object.h"

namespace Velmora {
namespace EngineCore {

int KVEX_AIScriptAPI_object_getHashCode(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIObject::GetHashCode>(argc, args, results);
}
int KVEX_AIScriptAPI_object_isEqualTo(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIObject::IsEqualTo>(argc, args, results);
}
int KVEX_AIScriptAPI_object_isKindOf(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIObject::IsKindOf>(argc, args, results);
}
int KVEX_AIScriptAPI_object_getScene(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIObject::GetScene>(argc, args, results);
}
int KVEX_AIScriptAPI_object_getModelName(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIObject::GetModelName>(argc, args, results);
}
int KVEX_AIScriptAPI_object_getParent(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIObject::GetParent>(argc, args, results);
}
int KVEX_AIScriptAPI_object_setParent(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIObject::SetParent>(argc, args, results);
}
int KVEX_AIScriptAPI_object_getChildCount(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIObject::GetChildCount>(argc, args, results);
}
int KVEX_AIScriptAPI_object_getChildAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIObject::GetChildAt>(argc, args, results);
}
int KVEX_AIScriptAPI_object_bindTransformToParentSkeletonJoint(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIObject::BindTransformToParentSkeletonJoint>(argc, args, results);
}
int KVEX_AIScriptAPI_object_unbindTransformFromParentSkeletonJoint(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIObject::UnbindTransformFromParentSkeletonJoint>(argc, args, results);
}
int KVEX_AIScriptAPI_object_setTransformOption(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIObject::SetTransformOption>(argc, args, results);
}
int KVEX_AIScriptAPI_object_getTransformOption(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIObject::GetTransformOption>(argc, args, results);
}
int KVEX_AIScriptAPI_object_getTranslation(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIObject::GetTranslation>(argc, args, results);
}
int KVEX_AIScriptAPI_object_getRotation(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIObject::GetRotation>(argc, args, results);
}
int KVEX_AIScriptAPI_object_getRotationQuaternion(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIObject::GetRotationQuaternion>(argc, args, results);
}
int KVEX_AIScriptAPI_object_getScale(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIObject::GetScale>(argc, args, results);
}
int KVEX_AIScriptAPI_object_getXAxis(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIObject::GetXAxis>(argc, args, results);
}
int KVEX_AIScriptAPI_object_getYAxis(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIObject::GetYAxis>(argc, args, results);
}
int KVEX_AIScriptAPI_object_getZAxis(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIObject::GetZAxis>(argc, args, results);
}
int KVEX_AIScriptAPI_object_getDirection(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIObject::GetDirection>(argc, args, results);
}
int KVEX_AIScriptAPI_object_resetTranslation(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIObject::ResetTranslation>(argc, args, results);
}
int KVEX_AIScriptAPI_object_setTranslation(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIObject::SetTranslation>(argc, args, results);
}
int KVEX_AIScriptAPI_object_translate(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIObject::Translate>(argc, args, results);
}
int KVEX_AIScriptAPI_object_matchTranslation(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIObject::MatchTranslation>(argc, args, results);
}
int KVEX_AIScriptAPI_object_translateTo(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIObject::TranslateTo>(argc, args, results);
}
int KVEX_AIScriptAPI_object_resetRotation(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIObject::ResetRotation>(argc, args, results);
}
int KVEX_AIScriptAPI_object_matchRotation(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIObject::MatchRotation>(argc, args, results);
}
int KVEX_AIScriptAPI_object_setRotation(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIObject::SetRotation>(argc, args, results);
}
int KVEX_AIScriptAPI_object_setRotationYPR(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIObject::SetRotationYPR>(argc, args, results);
}
int KVEX_AIScriptAPI_object_setRotationAxisAngle(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIObject::SetRotationAxisAngle>(argc, args, results);
}
int KVEX_AIScriptAPI_object_setRotationQuaternion(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIObject::SetRotationQuaternion>(argc, args, results);
}
int KVEX_AIScriptAPI_object_rotate(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIObject::Rotate>(argc, args, results);
}
int KVEX_AIScriptAPI_object_rotateYPR(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIObject::RotateYPR>(argc, args, results);
}
int KVEX_AIScriptAPI_object_rotateAxisAngle(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIObject::RotateAxisAngle>(argc, args, results);
}
int KVEX_AIScriptAPI_object_rotateQuaternion(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIObject::RotateQuaternion>(argc, args, results);
}
int KVEX_AIScriptAPI_object_rotateTo(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIObject::RotateTo>(argc, args, results);
}
int KVEX_AIScriptAPI_object_rotateToYPR(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIObject::RotateToYPR>(argc, args, results);
}
int KVEX_AIScriptAPI_object_rotateToAxisAngle(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIObject::RotateToAxisAngle>(argc, args, results);
}
int KVEX_AIScriptAPI_object_rotateToQuaternion(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIObject::RotateToQuaternion>(argc, args, results);
}
int KVEX_AIScriptAPI_object_rotateAround(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIObject::RotateAround>(argc, args, results);
}
int KVEX_AIScriptAPI_object_rotateAroundTo(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIObject::RotateAroundTo>(argc, args, results);
}
int KVEX_AIScriptAPI_object_lookAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIObject::LookAt>(argc, args, results);
}
int KVEX_AIScriptAPI_object_lookAtWithUp(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIObject::LookAtWithUp>(argc, args, results);
}
int KVEX_AIScriptAPI_object_setUniformScale(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIObject::SetUniformScale>(argc, args, results);
}
int KVEX_AIScriptAPI_object_setScale(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIObject::SetScale>(argc, args, results);
}
int KVEX_AIScriptAPI_object_interpolateTranslation(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIObject::InterpolateTranslation>(argc, args, results);
}
int KVEX_AIScriptAPI_object_interpolateRotation(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIObject::InterpolateRotation>(argc, args, results);
}
int KVEX_AIScriptAPI_object_transformVector(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIObject::TransformVector>(argc, args, results);
}
int KVEX_AIScriptAPI_object_transformPoint(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIObject::TransformPoint>(argc, args, results);
}

}  // namespace EngineCore
}  // namespace Velmora
