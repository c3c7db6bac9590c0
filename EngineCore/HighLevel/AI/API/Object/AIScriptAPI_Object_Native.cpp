// The "object" package's native bindings, each one call of AIScriptAPIObject as its script twin.
#include "EngineCore/HighLevel/AI/API/AIScriptAPINative.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPINativeValue.h"
#include "EngineCore/HighLevel/AI/API/Object/AIScriptAPIObject.h"
#include "EngineCore/HighLevel/AI/API/Object/AIScriptAPI_Object.h"

namespace Velmora {
namespace EngineCore {

// The bindings that need no code of their own have this one shape: the operation's address is a
// template argument, and the call passes on the argument count, the arguments and the result slots
// untouched. Nothing else reaches the template, so how arguments are read and the result written
// has to follow from the operation's own signature. A changed signature therefore changes the
// native call without an edit here. An operation bound this way needs a name without overloads,
// since its bare address must identify a single function.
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
// The count and the child at an index are two separate calls, and nothing here holds the hierarchy
// still between them. A native loop that reparents or removes children while it walks can be left
// with an index that no longer fits the count it read. Whether an index is valid is judged by
// GetChildAt; the binding does not look at it.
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
// The option to change and its new value travel as plain arguments, and the binding checks
// neither. Which options exist and which values they accept is decided in AIScriptAPIObject, so a
// new option needs no change to this pair.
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
// Setting, adding, matching and moving towards are separate operations with similar names. Because
// the template takes whichever operation it is given, a binding wired to the wrong neighbour, say
// setTranslation to Translate, would still compile. When adding or moving one, compare the
// identifier in the function name with the operation in the template argument.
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
// Each way of giving a rotation has its own operation: plain angles, YPR, axis with angle, and
// quaternion. The form is settled by the function that is called, not by counting or inspecting
// the arguments, so passing four quaternion numbers here does not switch to the quaternion form.
// The same split is repeated for rotate and for rotateTo below.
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
// Declared by hand in the header instead of through a row of the .def file. The function name is
// the whole link between native callers and the operation, so a rename has to be made in the
// header and in the calling code together.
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
// Bound for native callers by name, like rotateAroundTo, and so is interpolateRotation after it.
// The declarations stand one by one in the header; a change to the .def rows does not carry over
// to these names.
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

// The switch, the thresholds and the fade time are set by independent calls. This layer keeps no
// state and imposes no order among them, so a caller may set thresholds before or after enabling;
// what the combination does is up to the operations.
int KVEX_AIScriptAPI_object_enableDistanceClipping(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIObject::EnableDistanceClipping>(argc, args, results);
}
int KVEX_AIScriptAPI_object_setDistanceClippingThresholds(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIObject::SetDistanceClippingThresholds>(argc, args, results);
}
int KVEX_AIScriptAPI_object_setDistanceClippingFadeTime(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIObject::SetDistanceClippingFadeTime>(argc, args, results);
}
int KVEX_AIScriptAPI_object_enableDistanceActivation(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIObject::EnableDistanceActivation>(argc, args, results);
}
int KVEX_AIScriptAPI_object_setDistanceActivationThresholds(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIObject::SetDistanceActivationThresholds>(argc, args, results);
}
int KVEX_AIScriptAPI_object_enableFrustumActivation(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIObject::EnableFrustumActivation>(argc, args, results);
}
int KVEX_AIScriptAPI_object_enableZoneActivation(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIObject::EnableZoneActivation>(argc, args, results);
}
// The three setters here pair with the readers canBeReflected, canBeRefracted and canBeOccluded
// below, which carry no "get" in their names. Keep setter and reader of a pair on the same
// property when editing, as nothing in the types would reveal a mix-up.
int KVEX_AIScriptAPI_object_setCanBeReflected(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIObject::SetCanBeReflected>(argc, args, results);
}
int KVEX_AIScriptAPI_object_setCanBeRefracted(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIObject::SetCanBeRefracted>(argc, args, results);
}
int KVEX_AIScriptAPI_object_setCanBeOccluded(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIObject::SetCanBeOccluded>(argc, args, results);
}
int KVEX_AIScriptAPI_object_canBeReflected(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIObject::CanBeReflected>(argc, args, results);
}
int KVEX_AIScriptAPI_object_canBeRefracted(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIObject::CanBeRefracted>(argc, args, results);
}
int KVEX_AIScriptAPI_object_canBeOccluded(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIObject::CanBeOccluded>(argc, args, results);
}
int KVEX_AIScriptAPI_object_setVisible(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIObject::SetVisible>(argc, args, results);
}
int KVEX_AIScriptAPI_object_isVisible(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIObject::IsVisible>(argc, args, results);
}
int KVEX_AIScriptAPI_object_isActive(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIObject::IsActive>(argc, args, results);
}
int KVEX_AIScriptAPI_object_forceInactive(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIObject::ForceInactive>(argc, args, results);
}
// SendObjectEvent below does not consult this setting: it tests whether the object resolved and
// nothing about its activity. Any effect on delivery is therefore applied behind
// AIScriptAPIObjectEvent, not in the bindings.
int KVEX_AIScriptAPI_object_setReceivesCustomAIEventsWhenInactive(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIObject::SetReceivesCustomAIEventsWhenInactive>(argc, args, results);
}
int KVEX_AIScriptAPI_object_getReceivesCustomAIEventsWhenInactive(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIObject::GetReceivesCustomAIEventsWhenInactive>(argc, args, results);
}
int KVEX_AIScriptAPI_object_getBoundingSphereRadius(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIObject::GetBoundingSphereRadius>(argc, args, results);
}
int KVEX_AIScriptAPI_object_getBoundingSphereCenter(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIObject::GetBoundingSphereCenter>(argc, args, results);
}
// The two corners of the box come from two calls, as do the radius and centre of the sphere above.
// Nothing ties the calls together, so native code that wants a consistent box should read both
// corners before it moves or changes the object.
int KVEX_AIScriptAPI_object_getBoundingBoxMin(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIObject::GetBoundingBoxMin>(argc, args, results);
}
int KVEX_AIScriptAPI_object_getBoundingBoxMax(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIObject::GetBoundingBoxMax>(argc, args, results);
}
int KVEX_AIScriptAPI_object_addAIModel(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIObject::AddAIModel>(argc, args, results);
}
int KVEX_AIScriptAPI_object_removeAIModel(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIObject::RemoveAIModel>(argc, args, results);
}
int KVEX_AIScriptAPI_object_enableAIModel(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIObject::EnableAIModel>(argc, args, results);
}
// Meant to be walked together with getAIModelNameAt, under the same caution as the child list:
// adding or removing a model between the two calls can make an index taken from the earlier count
// stale. Take the count again after such a change.
int KVEX_AIScriptAPI_object_getAIModelCount(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIObject::GetAIModelCount>(argc, args, results);
}
int KVEX_AIScriptAPI_object_getAIModelNameAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIObject::GetAIModelNameAt>(argc, args, results);
}
int KVEX_AIScriptAPI_object_hasAIModel(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIObject::HasAIModel>(argc, args, results);
}
// The three event bindings further down return nothing, whether or not a handler exists. A native
// caller that has to know beforehand can ask here or through hasAIModel.
int KVEX_AIScriptAPI_object_hasAIEventHandler(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIObject::HasAIEventHandler>(argc, args, results);
}
int KVEX_AIScriptAPI_object_getAIState(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIObject::GetAIState>(argc, args, results);
}
int KVEX_AIScriptAPI_object_setSoundBank(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIObject::SetSoundBank>(argc, args, results);
}
int KVEX_AIScriptAPI_object_setAnimBank(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIObject::SetAnimBank>(argc, args, results);
}
int KVEX_AIScriptAPI_object_hasController(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIObject::HasController>(argc, args, results);
}
namespace {
// Shared body of sendEvent, postEvent and sendEventImmediate. It is written by hand because the
// number of event values varies from call to call, which a fixed operation signature cannot
// express. The steps run in a fixed order: resolve the object, create the message with its event
// name, add the values, then send. Values must be added before Send, since the message is a local
// that ends with this call.
int SendObjectEvent(AISCRIPTAPI_NATIVE_PARAMETERS, AIScriptAPIObjectEvent::Mode mode) {
    Object* object = ReadNativeObject(argc, args, 0);
    // An object that does not resolve ends the call before a message is built, so the remaining
    // arguments are not even read.
    if (!object) return 0;
    // A posted event carries an extra number at index 1, which pushes the model name from 1 to 2.
    // The positions after it are counted from modelIndex, so this line alone tells the two layouts
    // apart.
    const int modelIndex = mode == AIScriptAPIObjectEvent::kPosted ? 2 : 1;
    // The event name directly follows the model name: index 2 for the queued and immediate modes,
    // 3 for a posted event.
    AIScriptAPIObjectEvent message(object, ReadNativeText(argc, args, modelIndex + 1), mode);
    // What follows the event name is passed on as event values in argument order. For postEvent
    // with six arguments modelIndex is 2, so indexes 4 and 5 are added; for sendEvent with three
    // arguments the loop would start at 3 and adds nothing.
    for (int i = modelIndex + 2; i < argc; ++i) message.Add(ReadNativeEventValue(argc, args, i));
    // The model name is given at sending time, not to the constructor. The second argument is the
    // extra number of a posted event; the other modes pass 0, because their index 1 holds the
    // model name and must not be read as a number.
    message.Send(ReadNativeText(argc, args, modelIndex),
                 mode == AIScriptAPIObjectEvent::kPosted ? ReadNativeNumber(argc, args, 1) : 0.0f);
    (void)results;
    // No result slot is written. The return is the same as for an unresolved object, so a caller
    // cannot tell from it whether the event went out.
    return 0;
}
}  // namespace

// Written out because the operation reports through two channels: a boolean for success and a
// reference parameter for the distance.
int KVEX_AIScriptAPI_object_getDistanceToObject(AISCRIPTAPI_NATIVE_PARAMETERS) {
    float distance = 0.0f;
    // The distance is written only on success. Its starting value of 0 never reaches the caller as
    // a result of a failed call, where it would look like two objects at the same place.
    if (AIScriptAPIObject::GetDistanceToObject(ReadNativeObject(argc, args, 0), ReadNativeObject(argc, args, 1), distance))
        return WriteNativeNumber(results[0], distance);
    // Nil is written explicitly, so failure still fills the result slot and stays distinct from a
    // distance of 0.
    return WriteNativeNil(results[0]);
}
// Arguments are object, model, event and then the values. With four arguments, the one at index 3
// is the single event value.
int KVEX_AIScriptAPI_object_sendEvent(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return SendObjectEvent(argc, args, results, AIScriptAPIObjectEvent::kQueued);
}
// Arguments are object, number, model, event and then the values. Leaving out the number would
// shift the rest: the model name would be read as the number and the event name as the model.
int KVEX_AIScriptAPI_object_postEvent(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return SendObjectEvent(argc, args, results, AIScriptAPIObjectEvent::kPosted);
}
// Same argument layout as sendEvent; the mode handed to the message is the sole difference.
int KVEX_AIScriptAPI_object_sendEventImmediate(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return SendObjectEvent(argc, args, results, AIScriptAPIObjectEvent::kImmediate);
}
// Done by hand because the type of the result is that of the variable found and is not known until
// the call runs.
int KVEX_AIScriptAPI_object_getAIVariable(AISCRIPTAPI_NATIVE_PARAMETERS) {
    // The search yields a pointer to the variable itself, not a copy. It is used at once for
    // writing the result and is not kept, so later changes to the model's variables cannot leave
    // it dangling here.
    const AIVariable* variable = AIScriptAPIObject::FindAIVariable(
        ReadNativeObject(argc, args, 0), ReadNativeText(argc, args, 1), ReadNativeText(argc, args, 2));
    // A variable that was not found gives nil, so the pointer is dereferenced only when it is set.
    return variable ? WriteNativeValue(results[0], *variable) : WriteNativeNil(results[0]);
}
// The counterpart of getAIVariable with the same first three arguments; the new value is the
// fourth, read in whatever type the caller passed. The boolean result is written on failure too,
// so the slot is filled either way.
int KVEX_AIScriptAPI_object_setAIVariable(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return WriteNativeBoolean(results[0], AIScriptAPIObject::SetAIVariable(ReadNativeObject(argc, args, 0),
                                                                           ReadNativeText(argc, args, 1),
                                                                           ReadNativeText(argc, args, 2),
                                                                           ReadNativeValue(argc, args, 3)));
}

// Native alone: static handles, raw object addresses (tag 0x80) a plug-in keeps across AI calls.
int KVEX_AIStack_Callback_object_getStaticHandle(AISCRIPTAPI_NATIVE_PARAMETERS) {
    // The object argument is resolved as in the other bindings; the operation then decides which
    // address, if any, is handed out as a static handle.
    Object* object = AIScriptAPIObject::GetStaticHandle(ReadNativeObject(argc, args, 0));
    // Without an object the call returns 0 and leaves the slot untouched. This differs from
    // getDistanceToObject and getAIVariable, which write nil, so a caller must look at the return
    // value before it reads results[0].
    return object ? WriteNativePointer(results[0], object) : 0;
}
// A handle result always: for an address never issued, or released, a handle without target.
int KVEX_AIStack_Callback_object_fromStaticHandle(AISCRIPTAPI_NATIVE_PARAMETERS) {
    // The argument is a raw address, read as a pointer and not as an object handle. It is not
    // dereferenced here: FromStaticHandle turns it into an object or null.
    Object* object = AIScriptAPIObject::FromStaticHandle(ReadNativePointer(argc, args, 0));
    // The result is built by hand so that the object kind is set even when the pointer is null.
    // Testing for null here and returning 0 would take away the handle that callers are promised.
    return AIScriptAPIWriteNativeResult(results, AIScriptAPIHandleResult{AIStack::kHandleObject, object, true});
}
// Ends what getStaticHandle began. A plug-in should drop its stored address along with this call,
// since fromStaticHandle no longer finds a target for it afterwards.
int KVEX_AIStack_Callback_object_releaseStaticHandle(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIObject::ReleaseStaticHandle>(argc, args, results);
}

}  // namespace EngineCore
}  // namespace Velmora
