// The "object" package: its tables and bindings, each one call of AIScriptAPIObject (the event
// senders and the AI variable rows read their values themselves).
#include "EngineCore/HighLevel/AI/API/Object/AIScriptAPI_Object.h"

#include <lua.hpp>

#include "EngineCore/HighLevel/AI/API/AIScriptAPIBinding.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPIValue.h"
#include "EngineCore/HighLevel/AI/API/Object/AIScriptAPIObject.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Exposes AIScriptAPIObject to Lua as the package "object". The two tables come from one .def list
// and are handed to the package instance; the functions after them are C entry points that take
// the Lua state, find their arguments on its stack from index 1 and return how many results they
// pushed. The bulk pass straight through AIScriptAPIBinding, which is given the target method at
// compile time. Event sending, the distance query and AI variables handle the stack by hand, as
// their argument lists vary or their result may be nil.
const ScriptAPIFunction kFunctions[] = {
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_FUNCTION_ROW
#define AISCRIPTAPI_NOTED_FUNCTION AISCRIPTAPI_NOTED_FUNCTION_ROW
#include "EngineCore/HighLevel/AI/API/Object/AIScriptAPI_Object.def"
    AISCRIPTAPI_END_FUNCTION_ROW};
// Second pass over the same .def, this time with the constant macro set, so functions and
// constants are maintained in one list. The end row closes the table and must stay last.
const ScriptAPIConstant kConstants[] = {
#define AISCRIPTAPI_CONSTANT AISCRIPTAPI_CONSTANT_ROW
#include "EngineCore/HighLevel/AI/API/Object/AIScriptAPI_Object.def"
    AISCRIPTAPI_END_CONSTANT_ROW};
}  // namespace

// A constexpr constructor is implicitly inline, so it can only be used where its definition is
// visible, which is this file. The tables must be declared above it.
constexpr AIScriptAPI_Object::AIScriptAPI_Object() : AIScriptAPIPackage("object", kFunctions, kConstants) {}

// With a constexpr constructor and static tables the instance can be constant-initialised, ready
// before dynamic initialisers of other files run.
const AIScriptAPI_Object AIScriptAPI_Object::oInstance;

// The pattern of the bindings that follow: the method is a template argument, so its signature is
// all the binding has to tell which arguments to read and what to push. Changing a parameter of
// the C++ method therefore changes the script call too, and a second overload of a bound name
// would make the address ambiguous.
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
// The script gets a plain vector even without an object, so a zero result can mean the origin,
// local space or no object at all.
int AIScriptAPI_object_getTranslation(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIObject::GetTranslation>(state);
}
// Answers in degrees, in the form that setRotation takes, so the result can be stored and set
// again in the same space.
int AIScriptAPI_object_getRotation(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIObject::GetRotation>(state);
}
// Uses the script's sign of w, so the result may be passed directly to setRotationQuaternion in
// the same space.
int AIScriptAPI_object_getRotationQuaternion(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIObject::GetRotationQuaternion>(state);
}
// The only reader of the translation, rotation and scale group without a space argument.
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
// This is the Z axis negated: an object whose Z axis is (0, 0, 1) looks along (0, 0, -1).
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
// The first object is moved and the second one is read; swapping them moves the wrong object
// without any error.
int AIScriptAPI_object_matchTranslation(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIObject::MatchTranslation>(state);
}
// The factor is the share of the remaining way covered by this one call, not progress since a
// start. A script that wants a steady motion keeps its own start point and uses
// interpolateTranslation.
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
// The angle follows the three axis numbers and is in degrees, like the other script angles.
int AIScriptAPI_object_setRotationAxisAngle(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIObject::SetRotationAxisAngle>(state);
}
// The four numbers need not have unit length: (0, 0, 0, 2) sets the same rotation as (0, 0, 0, 1),
// as the length is divided out unless it is nearly zero.
int AIScriptAPI_object_setRotationQuaternion(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIObject::SetRotationQuaternion>(state);
}
// Adds a turn to the rotation the object has, while setRotation replaces it. Calling it twice with
// 10 degrees about one axis turns the object by 20.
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
// Here the angles name the rotation to arrive at, not an amount to add as in rotate; the factor
// says how far this call goes towards it.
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
// The pivot comes first, then the angles in degrees, and a single space number covers both.
int AIScriptAPI_object_rotateAround(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIObject::RotateAround>(state);
}
int AIScriptAPI_object_rotateAroundTo(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIObject::RotateAroundTo>(state);
}
// Uses (0, 1, 0) as the up vector, read in the same space as the target point. lookAtWithUp is the
// same operation with the up vector left to the script.
int AIScriptAPI_object_lookAt(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIObject::LookAt>(state);
}
int AIScriptAPI_object_lookAtWithUp(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIObject::LookAtWithUp>(state);
}
// One number for the three axes: 2 sets the scale to (2, 2, 2) and replaces the old scale instead
// of multiplying it.
int AIScriptAPI_object_setUniformScale(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIObject::SetUniformScale>(state);
}
int AIScriptAPI_object_setScale(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIObject::SetScale>(state);
}
// The method has a number between the first point and the second that it ignores. A script that
// leaves it out shifts the later values by one place.
int AIScriptAPI_object_interpolateTranslation(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIObject::InterpolateTranslation>(state);
}
int AIScriptAPI_object_interpolateRotation(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIObject::InterpolateRotation>(state);
}
// For directions and offsets: the object's position doesn't enter the result. Positions belong in
// transformPoint.
int AIScriptAPI_object_transformVector(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIObject::TransformVector>(state);
}
// For positions: moving the object changes the result, which it doesn't for transformVector.
int AIScriptAPI_object_transformPoint(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIObject::TransformPoint>(state);
}

int AIScriptAPI_object_enableDistanceClipping(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIObject::EnableDistanceClipping>(state);
}
int AIScriptAPI_object_setDistanceClippingThresholds(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIObject::SetDistanceClippingThresholds>(state);
}
int AIScriptAPI_object_setDistanceClippingFadeTime(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIObject::SetDistanceClippingFadeTime>(state);
}
int AIScriptAPI_object_enableDistanceActivation(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIObject::EnableDistanceActivation>(state);
}
int AIScriptAPI_object_setDistanceActivationThresholds(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIObject::SetDistanceActivationThresholds>(state);
}
int AIScriptAPI_object_enableFrustumActivation(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIObject::EnableFrustumActivation>(state);
}
int AIScriptAPI_object_enableZoneActivation(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIObject::EnableZoneActivation>(state);
}
int AIScriptAPI_object_setCanBeReflected(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIObject::SetCanBeReflected>(state);
}
int AIScriptAPI_object_setCanBeRefracted(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIObject::SetCanBeRefracted>(state);
}
int AIScriptAPI_object_setCanBeOccluded(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIObject::SetCanBeOccluded>(state);
}
int AIScriptAPI_object_canBeReflected(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIObject::CanBeReflected>(state);
}
int AIScriptAPI_object_canBeRefracted(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIObject::CanBeRefracted>(state);
}
int AIScriptAPI_object_canBeOccluded(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIObject::CanBeOccluded>(state);
}
int AIScriptAPI_object_setVisible(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIObject::SetVisible>(state);
}
int AIScriptAPI_object_isVisible(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIObject::IsVisible>(state);
}
int AIScriptAPI_object_isActive(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIObject::IsActive>(state);
}
int AIScriptAPI_object_forceInactive(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIObject::ForceInactive>(state);
}
int AIScriptAPI_object_setReceivesCustomAIEventsWhenInactive(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIObject::SetReceivesCustomAIEventsWhenInactive>(state);
}
int AIScriptAPI_object_getReceivesCustomAIEventsWhenInactive(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIObject::GetReceivesCustomAIEventsWhenInactive>(state);
}
int AIScriptAPI_object_getBoundingSphereRadius(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIObject::GetBoundingSphereRadius>(state);
}
int AIScriptAPI_object_getBoundingSphereCenter(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIObject::GetBoundingSphereCenter>(state);
}
int AIScriptAPI_object_getBoundingBoxMin(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIObject::GetBoundingBoxMin>(state);
}
int AIScriptAPI_object_getBoundingBoxMax(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIObject::GetBoundingBoxMax>(state);
}
int AIScriptAPI_object_addAIModel(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIObject::AddAIModel>(state);
}
int AIScriptAPI_object_removeAIModel(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIObject::RemoveAIModel>(state);
}
int AIScriptAPI_object_enableAIModel(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIObject::EnableAIModel>(state);
}
int AIScriptAPI_object_getAIModelCount(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIObject::GetAIModelCount>(state);
}
int AIScriptAPI_object_getAIModelNameAt(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIObject::GetAIModelNameAt>(state);
}
int AIScriptAPI_object_hasAIModel(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIObject::HasAIModel>(state);
}
int AIScriptAPI_object_hasAIEventHandler(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIObject::HasAIEventHandler>(state);
}
int AIScriptAPI_object_getAIState(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIObject::GetAIState>(state);
}
int AIScriptAPI_object_setSoundBank(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIObject::SetSoundBank>(state);
}
int AIScriptAPI_object_setAnimBank(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIObject::SetAnimBank>(state);
}
int AIScriptAPI_object_hasController(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIObject::HasController>(state);
}
namespace {
// The senders read the object, the delay of a posted event, the model and event names, then every
// further value in order.
int SendObjectEvent(lua_State* state, AIScriptAPIObjectEvent::Mode mode) {
    Object* object = ReadObjectArgument(state, 1);
    // Without an object the call ends quietly before names or values are read, and the script gets
    // no result.
    if (!object) return 0;
    // A posted event has its delay at index 2, which pushes the names to 3 and 4 and the values to
    // 5 onwards. In the other modes the names are at 2 and 3 and the values start at 4.
    const int modelIndex = mode == AIScriptAPIObjectEvent::kPosted ? 3 : 2;
    // Both names refer to text on the Lua stack, so their slots have to survive until Send has
    // returned.
    const TextArgument model(state, modelIndex);
    const TextArgument event(state, modelIndex + 1);
    AIScriptAPIObjectEvent message(object, event.Get(), mode);
    // Runs to the top of the stack, so the number of values is open and may be zero. A posted call
    // with seven arguments has modelIndex 3 and adds indices 5, 6 and 7. A nil passed between
    // values still holds a slot and is added in its turn.
    for (int i = modelIndex + 2; i <= lua_gettop(state); ++i) message.Add(ReadValueArgument(state, i));
    // The values are copied: dropped from the stack, they leave a nested handler the room a call
    // needs whatever their number. The names stay, read in place.
    lua_settop(state, modelIndex + 1);
    // The delay can still be read after the stack was cut: in posted mode the cut keeps indices 1
    // to 4. The other modes send with a delay of 0.
    message.Send(model.Get(), mode == AIScriptAPIObjectEvent::kPosted ? ReadNumberArgument(state, 2) : 0.0f);
    // Sending pushes no result, so a script can't tell from the call whether an object was there
    // to receive the event.
    return 0;
}
}  // namespace

// Returns the distance, or nil if it can't be determined. Nil keeps failure apart from a true
// distance of 0, which Lua treats as true in a condition.
int AIScriptAPI_object_getDistanceToObject(lua_State* state) {
    float distance = 0.0f;
    // The two arguments may be read in either order, as C++ doesn't fix the order of evaluation.
    // That works only while reading one argument has no effect on the other.
    if (AIScriptAPIObject::GetDistanceToObject(ReadObjectArgument(state, 1), ReadObjectArgument(state, 2), distance))
        return PushNumberResult(state, distance);
    lua_pushnil(state);
    // Nil is a pushed value and counts as one result, so the script receives exactly one value on
    // both paths.
    return 1;
}
int AIScriptAPI_object_sendEvent(lua_State* state) { return SendObjectEvent(state, AIScriptAPIObjectEvent::kQueued); }
// Of the three senders only this one takes a delay, between the object and the model name. Turning
// a sendEvent call into postEvent means inserting that number, or the model name is read as the
// delay.
int AIScriptAPI_object_postEvent(lua_State* state) { return SendObjectEvent(state, AIScriptAPIObjectEvent::kPosted); }
int AIScriptAPI_object_sendEventImmediate(lua_State* state) {
    return SendObjectEvent(state, AIScriptAPIObjectEvent::kImmediate);
}
// Takes object, model name and variable name. Nil is returned both when no variable is found and
// when no AI stack is current, so a script can't tell these cases apart.
int AIScriptAPI_object_getAIVariable(lua_State* state) {
    const TextArgument model(state, 2);
    const TextArgument name(state, 3);
    // The names are held in locals so that their text stays available for the whole lookup. The
    // variable is only borrowed and is used at once.
    const AIVariable* variable = AIScriptAPIObject::FindAIVariable(ReadObjectArgument(state, 1), model.Get(), name.Get());
    AIStack* stack = Kernel::GetInstance()->GetCurrentAIStack();
    // Both pointers are checked because PushAIVariable takes references to the stack and the
    // variable.
    if (variable && stack)
        PushAIVariable(state, *stack, *variable);
    else
        lua_pushnil(state);
    return 1;
}
// Takes the same three arguments as getAIVariable and then the value at index 4. The boolean
// result passes on what SetAIVariable reports, so scripts should test it rather than assume the
// value was stored.
int AIScriptAPI_object_setAIVariable(lua_State* state) {
    const TextArgument model(state, 2);
    const TextArgument name(state, 3);
    return PushBooleanResult(state, AIScriptAPIObject::SetAIVariable(ReadObjectArgument(state, 1), model.Get(),
                                                                     name.Get(), ReadValueArgument(state, 4)));
}

}  // namespace EngineCore
}  // namespace Velmora
