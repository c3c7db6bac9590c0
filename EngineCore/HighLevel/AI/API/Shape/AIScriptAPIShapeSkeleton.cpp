// The "shape" package's skeleton rows: the joints of a skinned instance's skeleton, the overrides,
// scales and offsets scripts put on its pose, the pose read back in a space, and the clone link.
#include <algorithm>
#include <cmath>

#include <lua.hpp>

#include "EngineCore/HighLevel/AI/API/AIScriptAPIFrame.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPIResourceName.h"
#include "EngineCore/HighLevel/AI/API/Shape/AIScriptAPIShape.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMesh.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshInstance.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXSkeleton.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXSkinningData.h"
#include "EngineCore/HighLevel/Object/Object.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Lets scripts read and change single joints of a skinned shape's pose. A call finds the pose
// through SkinningOf and turns the joint name into an index through FindJoint. Writers then go
// through ChangeJoint, which runs a small store callback under the write lock, while readers copy
// the joint through ReadJoint and convert the copy afterwards. Override targets are taken into the
// object's local space before they are stored, and values read back are taken out of it again.
// Rotations are held with w negated, so script input is flipped on the way in and flipped back
// before angles are made.
constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kRadiansToDegrees = 57.29578f;
// Serves both as the tolerance per component in Same and as the smallest squared length that is
// still normalised, which is a length of about 0.001.
constexpr float kSameValue = 0.000001f;
// Script space numbers: a value other than these two matches no branch, so the numbers are then
// taken as already local to the object.
constexpr u32 kScriptGlobalSpace = 0;
constexpr u32 kScriptParentSpace = 1;

// The pose of a skinned instance on the shape path; null otherwise.
GFXSkinningData* SkinningOf(Object* object) {
    const GFXMeshInstance* instance = AIScriptAPIShape::GetMeshInstance(object);
    if (!instance || !(instance->GetFlags() & GFXMeshInstance::kFlagSkinned)) return nullptr;
    GFXSkinningData* pose = instance->GetSkinningData();
    // A pose without a skeleton counts as no pose, which is why callers dereference GetSkeleton()
    // on the result without a test.
    return pose && pose->GetSkeleton() ? pose : nullptr;
}

// The index of the joint a name keys in the pose's skeleton (its low 8 bits), when the pose has a
// record at that index.
bool FindJoint(const GFXSkinningData& pose, StringView name, u32& index) {
    u32 found = 0;
    if (!pose.GetSkeleton()->SearchJointIndex(AIScriptAPISubItemKey(name), found)) return false;
    // The mask comes before the range test, so a found index of 256 is tested and used as 0. The
    // test is against the pose's own record count because callers index the pose with the result,
    // not the skeleton.
    index = found & 0xFF;
    return index < pose.GetJointCount();
}

// The engine's quaternion of script angles, w negated as the pose holds it.
Quaternion PoseQuaternionFromAngles(float x, float y, float z) {
    Quaternion q;
    q.SetAngles(x * kDegreesToRadians, y * kDegreesToRadians, z * kDegreesToRadians);
    q.w = -q.w;
    return q;
}

// 1.5 becomes 1 and -0.2 becomes 0. The argument order matters for a NaN factor: std::max keeps
// its first argument when the comparison fails, so NaN ends as 0 and does not reach the stored
// weight.
float ClampFactor(float factor) { return std::min(std::max(0.0f, factor), 1.0f); }

bool Same(float a, float b) { return std::fabs(a - b) < kSameValue; }

bool HasRotation(const Transform& transform) { return (transform.GetFlags() & Transform::kFlagHasRotation) != 0; }

// Changes one joint: locked for writing, changed by store (which says whether the pose changed),
// unlocked, which rebuilds a changed pose, and the object's bounds marked out of date.
template <typename Store>
void ChangeJoint(Object* object, StringView name, Store store) {
    GFXSkinningData* pose = SkinningOf(object);
    u32 index = 0;
    if (!pose || !FindJoint(*pose, name, index)) return;
    // The joint lookup is done before the lock, so the early return above leaves nothing locked. A
    // store callback must simply return, since Unlock follows it here.
    pose->Lock(GFXSkinningData::kLockWrite);
    if (store(pose->GetJointAt(index))) pose->SetChanged();
    pose->Unlock();
    // Runs even when the callback reports no change; only SetChanged depends on its answer.
    object->InvalidateBoundingVolumesInternal(true, false);
}

bool SameTarget(const Vector3& a, const Vector3& b) { return Same(a.x, b.x) && Same(a.y, b.y) && Same(a.z, b.z); }
// Compares components, not rotations: q and -q turn a joint the same way but count as different
// here, which costs one extra store and rebuild.
bool SameTarget(const Quaternion& a, const Quaternion& b) {
    return Same(a.x, b.x) && Same(a.y, b.y) && Same(a.z, b.z) && Same(a.w, b.w);
}

// Stores an override target unless weight and target equal the stored ones.
template <typename T>
bool StoreOverride(float& storedWeight, T& storedTarget, float weight, const T& target) {
    // Repeating the same override every frame ends here, so the pose is not marked changed. Small
    // steps are not lost, because the comparison is with the last stored value: steps of 0.0000004
    // are stored once they add up to the tolerance.
    if (Same(storedWeight, weight) && SameTarget(storedTarget, target)) return false;
    storedWeight = weight;
    storedTarget = target;
    return true;
}

void OverrideRotation(Object* object, StringView name, Quaternion q, u32 space, float factor) {
    // The transform is read before ChangeJoint looks for a pose, so a null object has to be
    // stopped here.
    if (!object) return;
    const Transform& transform = object->GetTransform();
    if (space == kScriptGlobalSpace) {
        transform.GlobalToLocal(q);
    } else if (space == kScriptParentSpace && HasRotation(transform)) {
        // Multiplying by the conjugate undoes the object's own rotation, as the conjugate of a
        // unit quaternion is its inverse. JointRotation multiplies by the same rotation on the
        // same side, so a parent-space value written and read back comes out as it went in. The
        // two must change together.
        q = q * transform.GetRotation().GetConjugate();
    }
    const float weight = ClampFactor(factor);
    ChangeJoint(object, name, [&](GFXSkinningData::Joint& joint) {
        return StoreOverride(joint.fRotationOverrideWeight, joint.qRotationOverride, weight, q);
    });
}

// A copy of a joint's current pose, read under a read lock; false without the joint.
bool ReadJoint(Object* object, StringView name, GFXSkinningData::Joint& out) {
    GFXSkinningData* pose = SkinningOf(object);
    u32 index = 0;
    if (!pose || !FindJoint(*pose, name, index)) return false;
    pose->Lock(GFXSkinningData::kLockRead);
    const GFXSkinningData::Joint& joint = pose->GetJointAt(index);
    // Only these two fields are filled; the rest of out stays as the caller made it. Copying them
    // lets the lock go before any space conversion starts.
    out.vTranslation = joint.vTranslation;
    out.qRotation = joint.qRotation;
    pose->Unlock();
    return true;
}

// The joint's current rotation as the pose holds it, taken to a space.
bool JointRotation(Object* object, StringView name, u32 space, Quaternion& out) {
    GFXSkinningData::Joint joint;
    if (!ReadJoint(object, name, joint)) return false;
    out = joint.qRotation;
    // A successful ReadJoint means the object had a pose, so it can be dereferenced here without
    // another test.
    const Transform& transform = object->GetTransform();
    if (space == kScriptGlobalSpace) {
        transform.LocalToGlobal(out);
    } else if (space == kScriptParentSpace && HasRotation(transform)) {
        out = out * transform.GetRotation();
    }
    return true;
}

// One of the joint's turned unit axes, from the pose quaternion in the space.
template <Vector3 (*Axis)(const Quaternion&)>
AIScriptAPIShapeJointVector JointAxis(Object* object, StringView name, u32 space) {
    Quaternion q;
    if (!JointRotation(object, name, space, q)) return {};
    return {Axis(q), true};
}

// The signs fit a quaternion whose w is negated. For a script quaternion (0, 0, 0.7071, 0.7071)
// the pose holds w as -0.7071, and the result is (0.5 - 0.5, 2 * 0.5, 0) = (0, 1, 0). With w
// unflipped, y would come out as -1. YAxis and ZAxis follow the same convention.
Vector3 XAxis(const Quaternion& q) {
    return Vector3(q.x * q.x + q.w * q.w - q.y * q.y - q.z * q.z, 2.0f * (q.x * q.y - q.w * q.z),
                   2.0f * (q.x * q.z + q.w * q.y));
}
Vector3 YAxis(const Quaternion& q) {
    return Vector3(2.0f * (q.x * q.y + q.w * q.z), q.y * q.y + q.w * q.w - q.x * q.x - q.z * q.z,
                   2.0f * (q.y * q.z - q.w * q.x));
}
Vector3 ZAxis(const Quaternion& q) {
    return Vector3(2.0f * (q.x * q.z - q.w * q.y), 2.0f * (q.y * q.z + q.w * q.x),
                   q.z * q.z + q.w * q.w - q.x * q.x - q.y * q.y);
}
}  // namespace

String AIScriptAPIShape::GetSkeletonName(Object* object) {
    // Asks the mesh, not the pose, so an instance without the skinned flag can still name its
    // skeleton while its joint count is 0.
    const GFXMesh* mesh = GetMeshOf(object);
    return mesh && mesh->GetSkeleton() ? mesh->GetSkeleton()->GetName() : String();
}

u32 AIScriptAPIShape::GetSkeletonJointCount(Object* object) {
    const GFXSkinningData* pose = SkinningOf(object);
    return pose ? pose->GetJointCount() & 0xFF : 0;
}

String AIScriptAPIShape::GetSkeletonJointNameAt(Object* object, u32 index) {
    const GFXSkinningData* pose = SkinningOf(object);
    const u32 joint = index & 0xFF;
    // The name comes from the skeleton's joint list, so the bound is the skeleton's count and not
    // the pose's.
    if (!pose || joint >= pose->GetSkeleton()->GetJointCount()) return String();
    return pose->GetSkeleton()->GetJointAt(joint).sName;
}

String AIScriptAPIShape::GetSkeletonJointParentJointName(Object* object, StringView joint) {
    const GFXSkinningData* pose = SkinningOf(object);
    u32 index = 0, parent = 0;
    if (!pose || !pose->GetSkeleton()->SearchJointIndex(AIScriptAPISubItemKey(joint), index)) return String();
    const GFXSkeleton& skeleton = *pose->GetSkeleton();
    // The parent is stored as a key and needs a second search. A joint whose parent key finds
    // nothing, as a root's would, gives an empty name.
    if (!skeleton.SearchJointIndex(skeleton.GetJointAt(index).iParentKey, parent)) return String();
    return skeleton.GetJointAt(parent).sName;
}

void AIScriptAPIShape::OverrideSkeletonJointTranslation(Object* object, StringView joint, float x, float y, float z,
                                                        u32 space, float factor) {
    if (!object) return;
    Vector3 target(x, y, z);
    if (space == kScriptGlobalSpace) {
        object->GetTransform().GlobalToLocal(target, true, true, true, true);
    } else if (space == kScriptParentSpace) {
        object->GetTransform().ParentToLocal(target, true, true, true, true);
    }
    const float weight = ClampFactor(factor);
    ChangeJoint(object, joint, [&](GFXSkinningData::Joint& record) {
        return StoreOverride(record.fTranslationOverrideWeight, record.vTranslationOverride, weight, target);
    });
}

void AIScriptAPIShape::OverrideSkeletonJointRotation(Object* object, StringView joint, float x, float y, float z,
                                                     u32 space, float factor) {
    OverrideRotation(object, joint, PoseQuaternionFromAngles(x, y, z), space, factor);
}

void AIScriptAPIShape::OverrideSkeletonJointRotationQuaternion(Object* object, StringView joint, float x, float y,
                                                               float z, float w, u32 space, float factor) {
    Quaternion q(x, y, z, -w);
    const float lengthSquared = x * x + y * y + z * z + w * w;
    if (lengthSquared > kSameValue) {
        // The w flip does not affect the length, as w is squared. An input of (0, 0, 0, 2) has
        // squared length 4 and is stored as (0, 0, 0, -1). A near-zero input skips this, which
        // avoids dividing by zero.
        const float inverse = 1.0f / std::sqrt(lengthSquared);
        q = Quaternion(q.x * inverse, q.y * inverse, q.z * inverse, q.w * inverse);
    }
    OverrideRotation(object, joint, q, space, factor);
}

void AIScriptAPIShape::SetSkeletonJointCustomScale(Object* object, StringView joint, float x, float y, float z) {
    ChangeJoint(object, joint, [&](GFXSkinningData::Joint& record) {
        record.vCustomScale = Vector3(x, y, z);
        return true;
    });
}

void AIScriptAPIShape::SetSkeletonJointInheritsParentUniformScale(Object* object, StringView joint, bool inherits) {
    const GFXSkinningData* pose = SkinningOf(object);
    u32 index = 0;
    if (!pose || !FindJoint(*pose, joint, index)) return;
    const bool current = (pose->GetJointAt(index).iFlags & GFXSkinningData::kJointInheritsUniformScale) != 0;
    if (current == inherits) return;
    ChangeJoint(object, joint, [&](GFXSkinningData::Joint& record) {
        // Toggling gives the wanted value only because the equal case has already returned above.
        record.iFlags ^= GFXSkinningData::kJointInheritsUniformScale;
        return true;
    });
}

void AIScriptAPIShape::SetSkeletonJointRuntimeTranslation(Object* object, StringView joint, float x, float y,
                                                          float z) {
    ChangeJoint(object, joint, [&](GFXSkinningData::Joint& record) {
        record.vRuntimeTranslation = Vector3(x, y, z);
        return true;
    });
}

void AIScriptAPIShape::SetSkeletonJointRuntimeUniformScale(Object* object, StringView joint, float scale) {
    // Writes the same field as the custom scale, so whichever of the two calls comes last wins.
    SetSkeletonJointCustomScale(object, joint, scale, scale, scale);
}

void AIScriptAPIShape::SetSkeletonJointRuntimeRotation(Object* object, StringView joint, float x, float y, float z) {
    const Quaternion q = PoseQuaternionFromAngles(x, y, z);
    ChangeJoint(object, joint, [&](GFXSkinningData::Joint& record) {
        record.qRuntimeRotation = q;
        return false;
    });
}

AIScriptAPIShapeJointVector AIScriptAPIShape::GetSkeletonJointTranslation(Object* object, StringView joint, u32 space) {
    GFXSkinningData::Joint record;
    if (!ReadJoint(object, joint, record)) return {};
    Vector3 v = record.vTranslation;
    if (space == kScriptGlobalSpace) {
        object->GetTransform().LocalToGlobal(v, true, true, true, true);
    } else if (space == kScriptParentSpace) {
        object->GetTransform().LocalToParent(v, true, true, true, true);
    }
    return {v, true};
}

AIScriptAPIShapeJointVector AIScriptAPIShape::GetSkeletonJointRotation(Object* object, StringView joint, u32 space) {
    Quaternion q;
    if (!JointRotation(object, joint, space, q)) return {};
    // Undoes the flip made by PoseQuaternionFromAngles, so the angles have the sign the script
    // would pass in. Half pi radians then comes back as 90 degrees.
    q.w = -q.w;
    Vector3 angles;
    q.GetAngles(angles);
    return {angles * kRadiansToDegrees, true};
}

AIScriptAPIShapeJointVector AIScriptAPIShape::GetSkeletonJointXAxis(Object* object, StringView joint, u32 space) {
    return JointAxis<XAxis>(object, joint, space);
}
AIScriptAPIShapeJointVector AIScriptAPIShape::GetSkeletonJointYAxis(Object* object, StringView joint, u32 space) {
    return JointAxis<YAxis>(object, joint, space);
}
AIScriptAPIShapeJointVector AIScriptAPIShape::GetSkeletonJointZAxis(Object* object, StringView joint, u32 space) {
    return JointAxis<ZAxis>(object, joint, space);
}

void AIScriptAPIShape::AddSkeletonCloneModifier(Object* object, Object* master) {
    GFXSkinningData* follower = SkinningOf(object);
    GFXSkinningData* leader = SkinningOf(master);
    // The link is held on the leader's side, and nothing happens unless both objects have a
    // skinned pose.
    if (follower && leader) leader->AddControlledInstance(follower);
}

}  // namespace EngineCore
}  // namespace Velmora
