// The "object" package: its tables and bindings, each one call of AIScriptAPIObject.
#include "EngineCore/HighLevel/AI/API/Object/AIScriptAPI_Object.h"

#include "EngineCore/HighLevel/AI/API/AIScriptAPIBinding.h"
#include "EngineCore/HighLevel/AI/API/Object/AIScriptAPIObject.h"

namespace Velmora {
namespace EngineCore {

namespace {
const ScriptAPIFunction kFunctions[] = {
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_FUNCTION_ROW
#define AISCRIPTAPI_NOTED_FUNCTION AISCRIPTAPI_NOTED_FUNCTION_ROW
#include "EngineCore/HighLevel/AI/API/Object/AIScriptAPI_Object.def"
    AISCRIPTAPI_END_FUNCTION_ROW};
const ScriptAPIConstant kConstants[] = {
#define AISCRIPTAPI_CONSTANT AISCRIPTAPI_CONSTANT_ROW
#include "EngineCore/HighLevel/AI/API/Object/AIScriptAPI_Object.def"
    AISCRIPTAPI_END_CONSTANT_ROW};
}  // namespace

constexpr AIScriptAPI_Object::AIScriptAPI_Object() : AIScriptAPIPackage("object", kFunctions, kConstants) {}

const AIScriptAPI_Object AIScriptAPI_Object::oInstance;

int AIScriptAPI_object_getHashCode(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIObject::GetHashCode>(state);
}
int AIScriptAPI_object_isEqualTo(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIObject::IsEqualTo>(state);
}
int AIScriptAPI_object_isKindOf(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIObject::IsKindOf>(state);
}
int AIScriptAPI_object_getScene(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIObject::GetScene>(state);
}
int AIScriptAPI_object_getModelName(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIObject::GetModelName>(state);
}
int AIScriptAPI_object_getParent(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIObject::GetParent>(state);
}
int AIScriptAPI_object_setParent(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIObject::SetParent>(state);
}
int AIScriptAPI_object_getChildCount(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIObject::GetChildCount>(state);
}
int AIScriptAPI_object_getChildAt(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIObject::GetChildAt>(state);
}
int AIScriptAPI_object_bindTransformToParentSkeletonJoint(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIObject::BindTransformToParentSkeletonJoint>(state);
}
int AIScriptAPI_object_unbindTransformFromParentSkeletonJoint(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIObject::UnbindTransformFromParentSkeletonJoint>(state);
}
int AIScriptAPI_object_setTransformOption(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIObject::SetTransformOption>(state);
}
int AIScriptAPI_object_getTransformOption(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIObject::GetTransformOption>(state);
}
int AIScriptAPI_object_getTranslation(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIObject::GetTranslation>(state);
}
int AIScriptAPI_object_getRotation(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIObject::GetRotation>(state);
}
int AIScriptAPI_object_getRotationQuaternion(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIObject::GetRotationQuaternion>(state);
}
int AIScriptAPI_object_getScale(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIObject::GetScale>(state);
}
int AIScriptAPI_object_getXAxis(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIObject::GetXAxis>(state);
}
int AIScriptAPI_object_getYAxis(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIObject::GetYAxis>(state);
}
int AIScriptAPI_object_getZAxis(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIObject::GetZAxis>(state);
}
int AIScriptAPI_object_getDirection(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIObject::GetDirection>(state);
}
int AIScriptAPI_object_resetTranslation(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIObject::ResetTranslation>(state);
}
int AIScriptAPI_object_setTranslation(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIObject::SetTranslation>(state);
}
int AIScriptAPI_object_translate(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIObject::Translate>(state);
}
int AIScriptAPI_object_matchTranslation(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIObject::MatchTranslation>(state);
}
int AIScriptAPI_object_translateTo(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIObject::TranslateTo>(state);
}
int AIScriptAPI_object_resetRotation(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIObject::ResetRotation>(state);
}
int AIScriptAPI_object_matchRotation(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIObject::MatchRotation>(state);
}
int AIScriptAPI_object_setRotation(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIObject::SetRotation>(state);
}
int AIScriptAPI_object_setRotationYPR(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIObject::SetRotationYPR>(state);
}
int AIScriptAPI_object_setRotationAxisAngle(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIObject::SetRotationAxisAngle>(state);
}
int AIScriptAPI_object_setRotationQuaternion(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIObject::SetRotationQuaternion>(state);
}
int AIScriptAPI_object_rotate(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIObject::Rotate>(state);
}
int AIScriptAPI_object_rotateYPR(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIObject::RotateYPR>(state);
}
int AIScriptAPI_object_rotateAxisAngle(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIObject::RotateAxisAngle>(state);
}
int AIScriptAPI_object_rotateQuaternion(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIObject::RotateQuaternion>(state);
}
int AIScriptAPI_object_rotateTo(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIObject::RotateTo>(state);
}
int AIScriptAPI_object_rotateToYPR(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIObject::RotateToYPR>(state);
}
int AIScriptAPI_object_rotateToAxisAngle(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIObject::RotateToAxisAngle>(state);
}
int AIScriptAPI_object_rotateToQuaternion(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIObject::RotateToQuaternion>(state);
}
int AIScriptAPI_object_rotateAround(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIObject::RotateAround>(state);
}
int AIScriptAPI_object_rotateAroundTo(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIObject::RotateAroundTo>(state);
}
int AIScriptAPI_object_lookAt(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIObject::LookAt>(state);
}
int AIScriptAPI_object_lookAtWithUp(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIObject::LookAtWithUp>(state);
}
int AIScriptAPI_object_setUniformScale(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIObject::SetUniformScale>(state);
}
int AIScriptAPI_object_setScale(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIObject::SetScale>(state);
}
int AIScriptAPI_object_interpolateTranslation(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIObject::InterpolateTranslation>(state);
}
int AIScriptAPI_object_interpolateRotation(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIObject::InterpolateRotation>(state);
}
int AIScriptAPI_object_transformVector(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIObject::TransformVector>(state);
}
int AIScriptAPI_object_transformPoint(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIObject::TransformPoint>(state);
}

}  // namespace EngineCore
}  // namespace Velmora
