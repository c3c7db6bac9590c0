// The "object" package's transform operations: reading, changing and converting between spaces.
#include <algorithm>
#include <cmath>

#include "EngineCore/HighLevel/AI/API/Object/AIScriptAPIObject.h"
#include "EngineCore/HighLevel/Object/Object.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Reads and changes the Transform of an object for script calls, in a space the script gives as a
// number. Setters funnel into Write, which skips a null object, applies one Transform operation
// and then marks the bounding volumes out of date; getters answer a null object with a neutral
// value instead. Scripts speak in degrees and in quaternions whose w has the opposite sign to the
// engine's, so the From helpers convert on the way in and the rotation getters convert back on the
// way out. The relative "To" forms first read the current state in the same space, then blend from
// it towards the target.
constexpr float kDegreesToRadians = 0.017453292f;
// Used for output only, in GetRotation; input angles are converted by the From helpers. An angle
// of 1.5707964 radians comes out as about 90 degrees.
constexpr float kRadiansToDegrees = 57.29578f;

Space ToSpace(u32 space) { return static_cast<Space>(space); }

// Factors of the translation blends: [0, 1], NaN 0.
float ClampFactor(float factor) { return std::min(std::max(0.0f, factor), 1.0f); }

// The script's rotation forms as engine quaternions.
Quaternion FromAngles(float x, float y, float z) {
    Quaternion q;
    q.SetAngles(x * kDegreesToRadians, y * kDegreesToRadians, z * kDegreesToRadians);
    // Flipping w turns a unit quaternion into the inverse rotation, which is how script angles map
    // to the engine's sense of turning. GetRotation flips it back before it extracts angles, so
    // the two must change together.
    q.w = -q.w;
    return q;
}
Quaternion FromYawPitchRoll(float yaw, float pitch, float roll) {
    Quaternion q;
    // Here w stays as SetYawPitchRoll gives it, unlike in the other three forms, so this result
    // can't be swapped for one of FromAngles without turning the other way.
    return q.SetYawPitchRoll(yaw * kDegreesToRadians, pitch * kDegreesToRadians, roll * kDegreesToRadians);
}
Quaternion FromAxisAngle(float x, float y, float z, float angle) {
    Quaternion q;
    q.SetAxisAngle(Vector3(x, y, z), angle * kDegreesToRadians);
    // Same flip as in FromAngles, so a script angle turns in the same sense in both forms. The
    // angle is in degrees, the axis is passed on with the length it was given.
    q.w = -q.w;
    return q;
}
// Normalised unless nearly zero, which is kept as given.
Quaternion FromScriptQuaternion(float x, float y, float z, float w) {
    const float lengthSquared = x * x + y * y + z * z + w * w;
    // Written as a negated comparison so that a NaN length also ends here, as any comparison with
    // NaN is false. It keeps the division below away from zero; w still changes sign.
    if (!(lengthSquared > 1e-06f)) return Quaternion(x, y, z, -w);
    const float length = std::sqrt(lengthSquared);
    // For (0, 0, 3, 4) the squared length is 25 and the length 5, which gives (0, 0, 0.6, -0.8).
    return Quaternion(x / length, y / length, z / length, -w / length);
}

// Parent space reads the object's own translation, global space its world position. Local space,
// and any other number, yields a default Vector3, since an object sits at the origin of its own
// space.
Vector3 CurrentTranslation(const Object& object, u32 space) {
    if (space == kParentSpace) return object.GetTransform().GetTranslation();
    if (space == kGlobalSpace) return object.GetGlobalPosition();
    return Vector3();
}

// Returns the rotation in the engine's sign of w. Callers that hand it to scripts must flip w,
// while those that write it back to a Transform must not.
Quaternion CurrentRotation(const Object& object, u32 space) {
    const Transform& transform = object.GetTransform();
    // Without a parent, global and parent space coincide, so the object's own rotation answers
    // both and the cached global one isn't needed.
    if (space == kParentSpace || (space == kGlobalSpace && !object.GetParent())) return transform.GetRotation();
    // The stored global rotation is used only while it is current. When the transform is out of
    // date the value is computed, so a read straight after a write in the same script doesn't get
    // the old rotation.
    if (space == kGlobalSpace)
        return transform.IsOutOfDate() ? transform.ComputeGlobalRotation() : transform.GetGlobalRotation();
    // Local space, like any unknown number, gives the default quaternion, the same value
    // ResetRotation sets.
    return Quaternion();
}

// One transform operation, then the bounding volumes out of date; nothing for no object.
template <typename Operation>
void Write(Object* object, Operation operation) {
    if (!object) return;
    operation(object->GetTransform());
    // Comes after the operation so that volumes are marked stale for the new transform. A setter
    // that changed the Transform without going through Write would leave the old volumes counted
    // as valid.
    object->InvalidateBoundingVolumesInternal(true, true);
}

// Takes an engine quaternion, w already flipped. The setters for angles, axis and quaternion
// differ only in the From helper that builds q.
void SetRotationOf(Object* object, const Quaternion& q, u32 space) {
    Write(object, [&](Transform& transform) { transform.SetRotation(q, ToSpace(space)); });
}
void RotateBy(Object* object, const Quaternion& q, u32 space) {
    Write(object, [&](Transform& transform) { transform.Rotate(q, ToSpace(space)); });
}
void RotateTowards(Object* object, const Quaternion& q, u32 space, float factor) {
    // Write has its own null check, but the current rotation is read through a reference before
    // Write is reached.
    if (!object) return;
    const Quaternion current = CurrentRotation(*object, space);
    // The blend starts at the rotation held now, so repeated calls with the same factor cover a
    // share of what remains, not of the whole turn. The factor is handed on as given; only the
    // translation blends go through ClampFactor.
    Write(object, [&](Transform& transform) { transform.InterpolateRotation(current, q, ToSpace(space), factor); });
}

// Converts v between two spaces and returns it. The parameter is a copy, so the caller's vector
// stays as it was.
Vector3 Convert(const Object* object, Vector3 v, u32 from, u32 to, bool point) {
    // Leaves v unchanged when there is nothing to convert or a space number lies beyond
    // kLocalSpace. Past this line the spaces differ, which is why several branches below test only
    // the source and let the target follow.
    if (!object || from == to || from > kLocalSpace || to > kLocalSpace) return v;
    const Transform& transform = object->GetTransform();
    // t and s are on for a point and off for a vector, while r and sh stay on for both. This is
    // the whole difference between TransformPoint and TransformVector.
    const bool t = point, r = true, s = point, sh = true;
    // Parent to global is the parent's local to global. With no parent no branch matches that pair
    // and v returns as it came, the two spaces being the same.
    const Transform* parent = transform.GetParent();
    if (from == kGlobalSpace && to == kParentSpace)
        transform.GlobalToParent(v, t, r, s, sh);
    else if (from == kGlobalSpace)
        transform.GlobalToLocal(v, t, r, s, sh);
    else if (from == kParentSpace && to == kLocalSpace)
        transform.ParentToLocal(v, t, r, s, sh);
    else if (from == kParentSpace && parent)
        parent->LocalToGlobal(v, t, r, s, sh);
    else if (from == kLocalSpace && to == kGlobalSpace)
        transform.LocalToGlobal(v, t, r, s, sh);
    else if (from == kLocalSpace)
        transform.LocalToParent(v, t, r, s, sh);
    return v;
}
}  // namespace

Vector3 AIScriptAPIObject::GetTranslation(Object* object, u32 space) {
    return object ? CurrentTranslation(*object, space) : Vector3();
}

Vector3 AIScriptAPIObject::GetRotation(Object* object, u32 space) {
    if (!object) return Vector3();
    Quaternion q = CurrentRotation(*object, space);
    // Undoes the flip made by FromAngles. The angles may differ in form from those set, since
    // several triples can describe one rotation.
    q.w = -q.w;
    Vector3 angles;
    q.GetAngles(angles);
    return angles * kRadiansToDegrees;
}

Quaternion AIScriptAPIObject::GetRotationQuaternion(Object* object, u32 space) {
    if (!object) return Quaternion();
    const Quaternion q = CurrentRotation(*object, space);
    // The sign matches what FromScriptQuaternion expects: an engine w of -0.8 reaches the script
    // as 0.8, and setting that again stores -0.8.
    return Quaternion(q.x, q.y, q.z, -q.w);
}

Vector3 AIScriptAPIObject::GetScale(Object* object) {
    // No object yields scale 1, the factor that changes nothing, rather than the zero vector the
    // other getters return.
    return object ? object->GetTransform().GetScale() : Vector3(1.0f, 1.0f, 1.0f);
}

Vector3 AIScriptAPIObject::GetXAxis(Object* object, u32 space) {
    return object ? object->GetTransform().GetXAxis(ToSpace(space)) : Vector3();
}
Vector3 AIScriptAPIObject::GetYAxis(Object* object, u32 space) {
    return object ? object->GetTransform().GetYAxis(ToSpace(space)) : Vector3();
}
Vector3 AIScriptAPIObject::GetZAxis(Object* object, u32 space) {
    return object ? object->GetTransform().GetZAxis(ToSpace(space)) : Vector3();
}
// Objects look along their -Z axis.
Vector3 AIScriptAPIObject::GetDirection(Object* object, u32 space) {
    const Vector3 z = GetZAxis(object, space);
    return Vector3(-z.x, -z.y, -z.z);
}

void AIScriptAPIObject::ResetTranslation(Object* object, u32 space) { SetTranslation(object, 0.0f, 0.0f, 0.0f, space); }

void AIScriptAPIObject::SetTranslation(Object* object, float x, float y, float z, u32 space) {
    Write(object, [&](Transform& transform) { transform.SetTranslation(Vector3(x, y, z), ToSpace(space)); });
}

void AIScriptAPIObject::Translate(Object* object, float x, float y, float z, u32 space) {
    Write(object, [&](Transform& transform) { transform.Translate(Vector3(x, y, z), ToSpace(space)); });
}

// Changes object and only reads other; if either is null nothing moves. Both ends use the same
// space, so kParentSpace copies the offset from the parent, which puts the two in one place only
// if their parents agree.
void AIScriptAPIObject::MatchTranslation(Object* object, Object* other, u32 space) {
    if (!other) return;
    const Vector3 v = CurrentTranslation(*other, space);
    SetTranslation(object, v.x, v.y, v.z, space);
}

void AIScriptAPIObject::TranslateTo(Object* object, float x, float y, float z, u32 space, float factor) {
    if (!object) return;
    const Vector3 from = CurrentTranslation(*object, space);
    // The 0.0f fills the parameter InterpolateTranslation ignores. Starting from the current
    // position, a target of x = 8 with factor 0.5 takes an object at 0 to 4, then 6, then 7 on
    // successive calls.
    InterpolateTranslation(object, from.x, from.y, from.z, 0.0f, x, y, z, space, factor);
}

void AIScriptAPIObject::ResetRotation(Object* object, u32 space) { SetRotationOf(object, Quaternion(), space); }

void AIScriptAPIObject::MatchRotation(Object* object, Object* other, u32 space) {
    // No w flip here: the rotation read from other is already in engine form and goes back into a
    // Transform.
    if (other) SetRotationOf(object, CurrentRotation(*other, space), space);
}

void AIScriptAPIObject::SetRotation(Object* object, float x, float y, float z, u32 space) {
    SetRotationOf(object, FromAngles(x, y, z), space);
}
void AIScriptAPIObject::SetRotationYPR(Object* object, float yaw, float pitch, float roll, u32 space) {
    SetRotationOf(object, FromYawPitchRoll(yaw, pitch, roll), space);
}
void AIScriptAPIObject::SetRotationAxisAngle(Object* object, float x, float y, float z, float angle, u32 space) {
    SetRotationOf(object, FromAxisAngle(x, y, z, angle), space);
}
void AIScriptAPIObject::SetRotationQuaternion(Object* object, float x, float y, float z, float w, u32 space) {
    SetRotationOf(object, FromScriptQuaternion(x, y, z, w), space);
}

void AIScriptAPIObject::Rotate(Object* object, float x, float y, float z, u32 space) {
    RotateBy(object, FromAngles(x, y, z), space);
}
void AIScriptAPIObject::RotateYPR(Object* object, float yaw, float pitch, float roll, u32 space) {
    RotateBy(object, FromYawPitchRoll(yaw, pitch, roll), space);
}
void AIScriptAPIObject::RotateAxisAngle(Object* object, float x, float y, float z, float angle, u32 space) {
    RotateBy(object, FromAxisAngle(x, y, z, angle), space);
}
void AIScriptAPIObject::RotateQuaternion(Object* object, float x, float y, float z, float w, u32 space) {
    RotateBy(object, FromScriptQuaternion(x, y, z, w), space);
}

void AIScriptAPIObject::RotateTo(Object* object, float x, float y, float z, u32 space, float factor) {
    RotateTowards(object, FromAngles(x, y, z), space, factor);
}
void AIScriptAPIObject::RotateToYPR(Object* object, float yaw, float pitch, float roll, u32 space, float factor) {
    RotateTowards(object, FromYawPitchRoll(yaw, pitch, roll), space, factor);
}
void AIScriptAPIObject::RotateToAxisAngle(Object* object, float x, float y, float z, float angle, u32 space,
                                          float factor) {
    RotateTowards(object, FromAxisAngle(x, y, z, angle), space, factor);
}
void AIScriptAPIObject::RotateToQuaternion(Object* object, float x, float y, float z, float w, u32 space,
                                           float factor) {
    RotateTowards(object, FromScriptQuaternion(x, y, z, w), space, factor);
}

void AIScriptAPIObject::RotateAround(Object* object, float px, float py, float pz, float rx, float ry, float rz,
                                     u32 space) {
    // Built once, outside the operation. The pivot and the rotation are then applied in the same
    // space.
    const Quaternion q = FromAngles(rx, ry, rz);
    Write(object, [&](Transform& transform) { transform.RotateAround(Vector3(px, py, pz), q, ToSpace(space)); });
}

void AIScriptAPIObject::RotateAroundTo(Object* object, float px, float py, float pz, float rx, float ry, float rz,
                                       u32 space, float) {
    RotateAround(object, px, py, pz, rx, ry, rz, space);
}

void AIScriptAPIObject::LookAt(Object* object, float x, float y, float z, u32 space, float factor) {
    LookAtWithUp(object, x, y, z, 0.0f, 1.0f, 0.0f, space, factor);
}

void AIScriptAPIObject::LookAtWithUp(Object* object, float x, float y, float z, float upX, float upY, float upZ,
                                     u32 space, float factor) {
    Write(object, [&](Transform& transform) {
        transform.Target(Vector3(x, y, z), Vector3(upX, upY, upZ), factor, ToSpace(space));
    });
}

void AIScriptAPIObject::SetUniformScale(Object* object, float scale) { SetScale(object, scale, scale, scale); }

void AIScriptAPIObject::SetScale(Object* object, float x, float y, float z) {
    Write(object, [&](Transform& transform) { transform.SetScale(Vector3(x, y, z)); });
}

// Both end points come from the caller and the object's current position isn't read. The unnamed
// number after z1 is ignored, but it holds its place in the argument order.
void AIScriptAPIObject::InterpolateTranslation(Object* object, float x1, float y1, float z1, float, float x2, float y2,
                                               float z2, u32 space, float factor) {
    // Keeps the result on the segment between the points. From 2 to 10, factor 0.25 gives 4, and
    // 1.5 is cut to 1 and gives 10.
    const float f = ClampFactor(factor);
    SetTranslation(object, x1 + (x2 - x1) * f, y1 + (y2 - y1) * f, z1 + (z2 - z1) * f, space);
}

void AIScriptAPIObject::InterpolateRotation(Object* object, float x1, float y1, float z1, float, float x2, float y2,
                                            float z2, u32 space, float factor) {
    // Both ends pass through the same conversion, so they carry the same sign of w. The object's
    // current rotation plays no part, unlike in RotateTo.
    const Quaternion from = FromAngles(x1, y1, z1), to = FromAngles(x2, y2, z2);
    Write(object, [&](Transform& transform) { transform.InterpolateRotation(from, to, ToSpace(space), factor); });
}

Vector3 AIScriptAPIObject::TransformVector(Object* object, float x, float y, float z, u32 sourceSpace,
                                           u32 targetSpace) {
    return Convert(object, Vector3(x, y, z), sourceSpace, targetSpace, false);
}

Vector3 AIScriptAPIObject::TransformPoint(Object* object, float x, float y, float z, u32 sourceSpace,
                                          u32 targetSpace) {
    return Convert(object, Vector3(x, y, z), sourceSpace, targetSpace, true);
}

}  // namespace EngineCore
}  // namespace Velmora
