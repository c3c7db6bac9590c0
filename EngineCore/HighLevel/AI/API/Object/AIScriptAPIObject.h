// The operations of the "object" package's identity, hierarchy and transform rows, free of Lua so
// that the native bindings call them too. Each takes the object an argument resolved to, null for
// a handle that did not resolve: setters then do nothing and getters give their defaults. Spaces
// and options are the integers scripts pass; a value no branch names takes the branch's default.
// Script angles are degrees and script quaternions carry w negated. The state, bounds, AI and
// bank operations follow the same rule.
#pragma once

#include "EngineCore/HighLevel/AI/AIVariable.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPIFrame.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPIPackage.h"
#include "EngineCore/LowLevel/Core/Math/Quaternion.h"
#include "EngineCore/LowLevel/Core/Math/Vector.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"
#include "EngineCore/LowLevel/Core/Strings/StringView.h"

namespace Velmora {
namespace EngineCore {

class AIInstance;
class MessageManager;
class Object;
struct AIScriptValue;

class AIScriptAPIObject {
public:
    // Identity. The hash code is the ID as eight lower-case hexadecimal digits ("00000000" for
    // none); two unresolved handles count as equal; kind 0 asks for an object without attribute
    // bits, any other value for one sharing a bit with it. getScene gives a scene handle for every
    // resolved object, one without target when the object is in no scene.
    static String GetHashCode(Object* object);
    static bool IsEqualTo(Object* object, Object* other);
    static bool IsKindOf(Object* object, u32 kind);
    static AIScriptAPIHandleResult GetScene(Object* object);
    static String GetModelName(Object* object);

    // Hierarchy: the children are the sub-objects of the group block. setParent leaves the old
    // parent's group (which stops being a group when it empties) and joins the new one, made a
    // group when needed; a nil parent, the object itself or one of its descendants leaves it
    // detached. Binding to a joint needs a parent whose shape carries a skinned mesh whose skeleton
    // has a joint of that name.
    static AIScriptAPIHandleResult GetParent(Object* object);
    static void SetParent(Object* object, Object* parent, bool keepGlobalTransform);
    static u32 GetChildCount(Object* object);
    static AIScriptAPIHandleResult GetChildAt(Object* object, u32 index);
    static bool BindTransformToParentSkeletonJoint(Object* object, StringView jointName);
    static void UnbindTransformFromParentSkeletonJoint(Object* object);

    // The five inheritance options form a chain: rotation needs translation, scale needs both.
    static bool SetTransformOption(Object* object, u32 option, bool enable);
    static bool GetTransformOption(Object* object, u32 option);

    // Reading: translations and rotations in global or parent space, (0, 0, 0) and the identity
    // in any other; the axis getters pass the space on to the transform. Scale is local.
    static Vector3 GetTranslation(Object* object, u32 space);
    static Vector3 GetRotation(Object* object, u32 space);
    static Quaternion GetRotationQuaternion(Object* object, u32 space);
    static Vector3 GetScale(Object* object);
    static Vector3 GetXAxis(Object* object, u32 space);
    static Vector3 GetYAxis(Object* object, u32 space);
    static Vector3 GetZAxis(Object* object, u32 space);
    static Vector3 GetDirection(Object* object, u32 space);

    // Changing: one transform operation each, then the bounding volumes of the object, its
    // ancestors and descendants are marked out of date. Factors are clamped to [0, 1] (NaN 0).
    static void ResetTranslation(Object* object, u32 space);
    static void SetTranslation(Object* object, float x, float y, float z, u32 space);
    static void Translate(Object* object, float x, float y, float z, u32 space);
    static void MatchTranslation(Object* object, Object* other, u32 space);
    static void TranslateTo(Object* object, float x, float y, float z, u32 space, float factor);
    static void ResetRotation(Object* object, u32 space);
    static void MatchRotation(Object* object, Object* other, u32 space);
    static void SetRotation(Object* object, float x, float y, float z, u32 space);
    static void SetRotationYPR(Object* object, float yaw, float pitch, float roll, u32 space);
    static void SetRotationAxisAngle(Object* object, float x, float y, float z, float angle, u32 space);
    static void SetRotationQuaternion(Object* object, float x, float y, float z, float w, u32 space);
    static void Rotate(Object* object, float x, float y, float z, u32 space);
    static void RotateYPR(Object* object, float yaw, float pitch, float roll, u32 space);
    static void RotateAxisAngle(Object* object, float x, float y, float z, float angle, u32 space);
    static void RotateQuaternion(Object* object, float x, float y, float z, float w, u32 space);
    static void RotateTo(Object* object, float x, float y, float z, u32 space, float factor);
    static void RotateToYPR(Object* object, float yaw, float pitch, float roll, u32 space, float factor);
    static void RotateToAxisAngle(Object* object, float x, float y, float z, float angle, u32 space, float factor);
    static void RotateToQuaternion(Object* object, float x, float y, float z, float w, u32 space, float factor);
    // The position turns around the point; the orientation stays.
    static void RotateAround(Object* object, float px, float py, float pz, float rx, float ry, float rz, u32 space);
    // The whole turn of RotateAround whatever the factor.
    static void RotateAroundTo(Object* object, float px, float py, float pz, float rx, float ry, float rz, u32 space,
                               float factor);
    static void LookAt(Object* object, float x, float y, float z, u32 space, float factor);
    static void LookAtWithUp(Object* object, float x, float y, float z, float upX, float upY, float upZ, u32 space,
                             float factor);
    static void SetUniformScale(Object* object, float scale);
    static void SetScale(Object* object, float x, float y, float z);
    // The deprecated blends between two given values; the fifth argument is not read.
    static void InterpolateTranslation(Object* object, float x1, float y1, float z1, float unused, float x2, float y2,
                                       float z2, u32 space, float factor);
    static void InterpolateRotation(Object* object, float x1, float y1, float z1, float unused, float x2, float y2,
                                    float z2, u32 space, float factor);

    // Switches: each sets or clears its flag; the "can be" setters clear the "never" flag when
    // allowed. Reflection, refraction and visibility also look at every ancestor, occlusion only at
    // the object. Thresholds and the fade time are stored as given.
    static void EnableDistanceClipping(Object* object, bool enable);
    static void SetDistanceClippingThresholds(Object* object, float inDistance, float outDistance);
    static void SetDistanceClippingFadeTime(Object* object, float time);
    static void EnableDistanceActivation(Object* object, bool enable);
    static void SetDistanceActivationThresholds(Object* object, float inDistance, float outDistance);
    static void EnableFrustumActivation(Object* object, bool enable);
    static void EnableZoneActivation(Object* object, bool enable);
    static void SetCanBeReflected(Object* object, bool can);
    static void SetCanBeRefracted(Object* object, bool can);
    static void SetCanBeOccluded(Object* object, bool can);
    static bool CanBeReflected(Object* object);
    static bool CanBeRefracted(Object* object);
    static bool CanBeOccluded(Object* object);
    static void SetVisible(Object* object, bool visible);
    static bool IsVisible(Object* object);
    static bool IsActive(Object* object);
    static void ForceInactive(Object* object, bool force, bool recursive);
    static void SetReceivesCustomAIEventsWhenInactive(Object* object, bool receives);
    static bool GetReceivesCustomAIEventsWhenInactive(Object* object);

    // Bounds, brought up to date first. The distance is between global translations; false
    // when either object is missing (the twins then give nil).
    static bool GetDistanceToObject(Object* object, Object* other, float& distance);
    static float GetBoundingSphereRadius(Object* object);
    static Vector3 GetBoundingSphereCenter(Object* object);
    static Vector3 GetBoundingBoxMin(Object* object);
    static Vector3 GetBoundingBoxMax(Object* object);

    // AI models. The object's instance of a model is its first instance whose model bears that
    // name byte for byte. addAIModel keeps a controller it made even when the model is missing;
    // removeAIModel leaves an instance that is running or on the running stack, and drops the
    // controller once it is empty.
    static AIInstance* FindAIInstance(Object* object, StringView modelName);
    static bool AddAIModel(Object* object, StringView modelName);
    static void RemoveAIModel(Object* object, StringView modelName);
    static void EnableAIModel(Object* object, StringView modelName, bool enable);
    static u32 GetAIModelCount(Object* object);
    static String GetAIModelNameAt(Object* object, u32 index);
    static bool HasAIModel(Object* object, StringView modelName);
    static bool HasAIEventHandler(Object* object, StringView modelName, StringView handlerName);
    static String GetAIState(Object* object, StringView modelName);
    // The instance's variable of that name; null without instance or variable. The twins push it
    // by the read rule and store into it by AssignAIScriptValue.
    static AIVariable* FindAIVariable(Object* object, StringView modelName, StringView variableName);
    static bool SetAIVariable(Object* object, StringView modelName, StringView variableName,
                              const AIScriptValue& value);

    // Banks: an empty name drops the controller (true); a missing bank drops it too (false).
    static bool SetSoundBank(Object* object, StringView bankName);
    static bool SetAnimBank(Object* object, StringView bankName);
    // 0 any controller, 1 AI, 2 animation, 3 dynamics, 4 navigation, 5 sound; false otherwise.
    static bool HasController(Object* object, u32 type);

    // Converting between spaces: a vector is turned and sheared, a point also moved and scaled.
    // The input comes back for no object, equal spaces or a space outside 0 to 2.
    static Vector3 TransformVector(Object* object, float x, float y, float z, u32 sourceSpace, u32 targetSpace);
    static Vector3 TransformPoint(Object* object, float x, float y, float z, u32 sourceSpace, u32 targetSpace);

    // Static handles for plug-ins (AIScriptAPIObjectStaticHandles.cpp): an object's address that
    // holds one reference of the object and stays valid across AI calls until released. Each get
    // adds a reference and is counted; only an address issued and not yet released in full is
    // turned back into the object or released (one count and one reference a release). Any other
    // address gives null and releases nothing.
    static Object* GetStaticHandle(Object* object);
    static Object* FromStaticHandle(const void* handle);
    static void ReleaseStaticHandle(const void* handle);
    // Drops every handle still issued with its references: the plug-ins that kept them are gone.
    static void ReleaseAllStaticHandles();
    // The references still held through static handles (counted once per get).
    static u32 GetStaticHandleCount();
};

// One event for an object's AI model, built from the extra values in order and then sent: queued
// or posted through the current game's message manager (which cuts the model's folder), or run at
// once by the handler of the object's instance of the model (its folder cut here), nested in the
// caller. Nothing happens for no object. A handle that is no object handle (or names no entry)
// and a value of any other kind are logged as errors and skipped, the later ones moving up; the
// texts carry "object.sendEvent: ", nothing, or "object.sendEventImmediate: ". An immediate event
// keeps its first 64 values and warns once about the rest.
class AIScriptAPIObjectEvent {
public:
    enum Mode { kQueued, kPosted, kImmediate };
    static constexpr u32 kMaxImmediateValues = 64;

    AIScriptAPIObjectEvent(Object* object, StringView eventName, Mode mode);
    AIScriptAPIObjectEvent(const AIScriptAPIObjectEvent&) = delete;
    AIScriptAPIObjectEvent& operator=(const AIScriptAPIObjectEvent&) = delete;

    void Add(const AIScriptValue& value);
    // The delay (seconds of game time) counts for a posted event only.
    void Send(StringView modelName, float delay);

private:
    EventArgumentRules GetRules() const;

    Object* pObject;
    MessageManager* pManager;
    Mode eMode;
    StringView oEventName;
    u32 iCount;
    bool bWarned;
    AIVariable aValues[kMaxImmediateValues];
};

}  // namespace EngineCore
}  // namespace Velmora
