// Skinning data: the pose's recomputation into skinning matrices, attached transforms and the
// instances whose pose follows this one.
#include "EngineCore/HighLevel/Graphics/Meshes/GFXSkinningData.h"

#include <cmath>

#include "EngineCore/HighLevel/Graphics/Meshes/GFXJointMath.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXSkeleton.h"
#include "EngineCore/HighLevel/Object/Transform.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

namespace {
const char* const kGFXSkinningDataSourcePath = "EngineCore/HighLevel/Graphics/Meshes/GFXSkinningData";

// Only neighbouring components are compared, so x and z may differ by almost twice kEpsilon.
bool IsUniform(const Vector3& scale) {
    return std::fabs(scale.x - scale.y) < kEpsilon && std::fabs(scale.y - scale.z) < kEpsilon;
}

// Moves rotation towards target by weight along the shorter arc, without normalising.
Quaternion BlendTowards(const Quaternion& rotation, Quaternion target, float weight) {
    // For unit quaternions this dot product is the cosine of the angle between them, taken in four
    // dimensions.
    float d = rotation.x * target.x + rotation.y * target.y + rotation.z * target.z + rotation.w * target.w;
    // A quaternion and its negation stand for the same rotation. Flipping the target when the
    // cosine is negative picks the shorter of the two ways round.
    if (d < 0.0f) {
        target = Quaternion(-target.x, -target.y, -target.z, -target.w);
        d = -d;
    }
    float a = 1.0f - weight, b = weight;
    // Nearly equal rotations keep the plain linear weights, since the sine would be close to zero
    // and the division would blow up. Inside the branch d is below 1, so acos stays in its range.
    // At right angles with weight 0.5, a and b both come out as about 0.707.
    if (1.0f - d > kEpsilon) {
        const float theta = std::acos(d);
        const float sine = std::sin(theta);
        a = std::sin((1.0f - weight) * theta) / sine;
        b = std::sin(weight * theta) / sine;
    }
    return Quaternion(a * rotation.x + b * target.x, a * rotation.y + b * target.y, a * rotation.z + b * target.z,
                      a * rotation.w + b * target.w);
}
}  // namespace

bool GFXSkinningData::Create(GFXSkinningData** out) {
    if (!out) return false;
    if (!Alloc(*out, true, kGFXSkinningDataSourcePath, __LINE__, Memory::kCategoryMeshes)) {
        Log::Error(Log::kCategoryNone, "Not enough memory to allocate skinning data");
        return false;
    }
    return true;
}

GFXSkinningData::GFXSkinningData() : iStateFlags(0), eLockMode(kLockNone), pSkeleton(nullptr) {}

// Dropping the skeleton also clears the joints and their lists of attached transforms; the
// references held on controlled instances are released separately.
GFXSkinningData::~GFXSkinningData() {
    SetSkeleton(nullptr);
    RemoveAllControlledInstances();
}

// The joints here were sized when the skeleton was set, while the skeleton can gain joints later.
// Taking the smaller count keeps indices valid in both tables.
u32 GFXSkinningData::GetPosedJointCount() const {
    if (!pSkeleton) return 0;
    const u32 count = pSkeleton->GetJointCount();
    return count < aJoints.GetCount() ? count : aJoints.GetCount();
}

// Everything kept per joint belongs to the old skeleton's indices, so pose, overrides and attached
// transforms are all thrown away. Setting the skeleton already in use changes nothing and does not
// reset the pose.
void GFXSkinningData::SetSkeleton(GFXSkeleton* skeleton) {
    if (skeleton == pSkeleton) return;
    if (pSkeleton) pSkeleton->Release();
    for (Joint& joint : aJoints) joint.aAttachedTransforms.RemoveAll(true);
    aJoints.RemoveAll(true);
    pSkeleton = skeleton;
    if (!skeleton) return;
    skeleton->AddRef();
    u32 count = skeleton->GetJointCount();
    if (count > GFXSkeleton::kMaxJointCount) count = GFXSkeleton::kMaxJointCount;
    // If the joints cannot be allocated, the skeleton stays set but the posed joint count is 0, so
    // the loops over the pose simply do nothing.
    if (count > 0 && aJoints.AddEmpty(count, true) != kInvalidIndex) {
        u8 parents[GFXSkeleton::kMaxJointCount];
        skeleton->ComputeParentIndices(parents);
        // The parents are a copy taken now, with cycles already cut. Later changes to the
        // skeleton's hierarchy are not seen until a skeleton is set again.
        for (u32 i = 0; i < count; ++i) aJoints[i].iParentIndex = parents[i];
    }
    // Even without joints: the recomputation resets the joints' box.
    SetInitialPose();
}

// Puts every joint back to its local bind values and clears custom scales, runtime values and
// overrides. Attached transforms stay attached and are moved by the recomputation that Unlock
// triggers.
void GFXSkinningData::SetInitialPose() {
    if (!pSkeleton) return;
    Lock(kLockWrite);
    const u32 count = GetPosedJointCount();
    for (u32 i = 0; i < count; ++i) {
        const GFXSkeleton::Joint& bind = pSkeleton->GetJointAt(i);
        Joint& joint = aJoints[i];
        joint.vPoseTranslation = bind.vLocalTranslation;
        joint.qPoseRotation = bind.qLocalRotation;
        joint.vPoseScale = bind.vScale;
        joint.vCustomScale = Vector3(1.0f, 1.0f, 1.0f);
        joint.vRuntimeTranslation = Vector3();
        joint.qRuntimeRotation = Quaternion();
        joint.fTranslationOverrideWeight = 0.0f;
        joint.vTranslationOverride = Vector3();
        joint.fRotationOverrideWeight = 0.0f;
        joint.qRotationOverride = Quaternion();
    }
    // This has to come after Lock, which clears the changed flag; without it Unlock would skip the
    // recomputation.
    SetChanged();
    Unlock();
}

// Locks do not nest: a second Lock replaces the mode and forgets a change already marked, so the
// recomputation for it would not happen.
bool GFXSkinningData::Lock(LockMode mode) {
    eLockMode = mode;
    iStateFlags &= ~kStateChanged;
    return true;
}

void GFXSkinningData::Unlock() {
    // The matrices are brought up to date only here, when something was marked changed and the
    // lock was not a read lock. Pose values written without SetChanged stay without effect until a
    // later recomputation.
    if (eLockMode != kLockRead && IsChanged()) Recompute();
    eLockMode = kLockNone;
    iStateFlags &= ~kStateChanged;
}

// Restarts from the pose values each time, because UpdateJoint multiplies the parent's values into
// the working ones in place; without the reset they would pile up from one call to the next.
void GFXSkinningData::Recompute() {
    const u32 count = GetPosedJointCount();
    for (u32 i = 0; i < count; ++i) {
        Joint& joint = aJoints[i];
        joint.vTranslation = joint.vPoseTranslation;
        joint.qRotation = joint.qPoseRotation * pSkeleton->GetJointAt(i).qOrientation;
        joint.vScale = JointMath::Scaled(joint.vCustomScale, joint.vPoseScale);
        // All flags are cleared before the first UpdateJoint call, since a joint's parent may have
        // a higher index and be computed ahead of its turn.
        joint.iFlags &= ~kJointUpdated;
    }
    for (u32 i = 0; i < count; ++i) UpdateJoint(static_cast<u8>(i));
    UpdateJointsBoundingBox();
    // This comes last because instances on the same skeleton are given copies of the finished
    // results.
    UpdateControlledInstances();
}

// Recurses up to the root first, so each parent is final before its child uses it. The flag makes
// repeated calls return at once, and each joint is computed once per recomputation.
void GFXSkinningData::UpdateJoint(u8 index) {
    if (index >= GetPosedJointCount()) return;
    Joint& joint = aJoints[index];
    if (joint.iFlags & kJointUpdated) return;
    // Marked before the parent is computed, so that even a parent loop edited in by hand ends.
    joint.iFlags |= kJointUpdated;
    const GFXSkeleton::Joint& bind = pSkeleton->GetJointAt(index);

    // A root's index is 255, and the posed joint count is at most 255, so this one comparison also
    // rules out roots.
    if (joint.iParentIndex < GetPosedJointCount()) {
        UpdateJoint(static_cast<u8>(joint.iParentIndex));
        const Joint& parent = aJoints[joint.iParentIndex];
        joint.qRotation = joint.qRotation * parent.qRotation;
        // The parent's scale stretches the child's offset before the rotation. An offset of (1, 0,
        // 0) under a parent with scale 2, no rotation and translation (0, 5, 0) gives (2, 5, 0).
        joint.vTranslation = JointMath::Rotate(JointMath::Scaled(joint.vTranslation, parent.vScale), parent.qRotation) +
                             parent.vTranslation;
        // The runtime translation is turned by the joint's combined rotation, so it moves the
        // joint along its own current axes. It applies only to joints that have a parent.
        const Vector3& runtime = joint.vRuntimeTranslation;
        if (runtime.x != 0.0f || runtime.y != 0.0f || runtime.z != 0.0f)
            joint.vTranslation += JointMath::Rotate(runtime, joint.qRotation);
        // A parent's scale reaches the joint's own scale only if the joint asks for it and the
        // scale is the same on all axes. The joint's offset is scaled by it either way.
        if ((joint.iFlags & kJointInheritsUniformScale) && IsUniform(parent.vScale))
            joint.vScale = JointMath::Scaled(joint.vScale, parent.vScale);
    }
    // Overrides act after the parent has been applied, so their targets are in the same space as
    // the final joint values, and children follow the overridden result. A weight of 0.25 moves a
    // coordinate from 2 towards 6 to 3; a weight of 1 replaces it.
    if (joint.fTranslationOverrideWeight > kEpsilon)
        joint.vTranslation += (joint.vTranslationOverride - joint.vTranslation) * joint.fTranslationOverrideWeight;
    if (joint.fRotationOverrideWeight > kEpsilon)
        joint.qRotation = BlendTowards(joint.qRotation, joint.qRotationOverride, joint.fRotationOverrideWeight);

    joint.vTranslationDelta = joint.vTranslation - bind.vAbsoluteTranslation;
    // Undoes the bind rotation first and then applies the current one, leaving only the turn away
    // from the bind pose. A joint still in its bind pose gives no turn.
    const Quaternion delta = bind.qAbsoluteRotation.GetConjugate() * joint.qRotation;
    // Flipping all four signs does not change the rotation that the quaternion stands for.
    joint.qRotationDelta = Quaternion(-delta.x, -delta.y, -delta.z, -delta.w);
    joint.vSkinningScale = joint.vScale;

    // A bind-pose vertex v goes to ((v - bind translation) * scale) rotated by the delta, plus the
    // current translation.
    Matrix44& skinning = joint.mSkinning;
    skinning.CreateTransfo(joint.vTranslation, joint.qRotationDelta);
    // Translation sits in elements 12 to 14, so vertices are row vectors, and scaling row n scales
    // vertex component n before the rotation.
    for (u32 row = 0; row < 3; ++row) {
        skinning.m[4 * row] *= joint.vSkinningScale[row];
        skinning.m[4 * row + 1] *= joint.vSkinningScale[row];
        skinning.m[4 * row + 2] *= joint.vSkinningScale[row];
    }
    // The bind translation goes through the already scaled rows, so this must follow the scaling.
    // With the bind at x = 1, scale 2, no turn and the joint now at x = 5, the offset is -2 and
    // the matrix translation 3. A vertex at x = 2 lands at 2 * 2 + 3 = 7, the same as (2 - 1) * 2
    // + 5.
    const Vector3 offset = skinning.TransformVector33(-bind.vAbsoluteTranslation);
    skinning.m[12] += offset.x;
    skinning.m[13] += offset.y;
    skinning.m[14] += offset.z;

    // Attached transforms receive the joint's final values, overrides included, but not the
    // skinning matrix, which is relative to the bind pose.
    if (joint.iFlags & kJointHasAttachedTransforms) {
        for (Transform* transform : joint.aAttachedTransforms) {
            transform->SetTranslation(joint.vTranslation, kParentSpace);
            transform->SetRotation(joint.qRotation, kParentSpace);
            transform->SetScale(joint.vScale);
            transform->Invalidate();
        }
    }
}

// Encloses the joints' positions only, not the skinned vertices around them. Starting from the
// first joint keeps the origin out of the box unless a joint lies there.
void GFXSkinningData::UpdateJointsBoundingBox() {
    oJointsBoundingBox = Box();
    if (aJoints.IsEmpty()) return;
    oJointsBoundingBox.min = oJointsBoundingBox.max = aJoints[0].vTranslation;
    for (u32 i = 1; i < aJoints.GetCount(); ++i) oJointsBoundingBox.Extend(aJoints[i].vTranslation);
}

// Attaching the same transform twice to a joint succeeds and keeps one entry. No reference is
// taken here, so the transform must be removed before it goes away. It is first moved at the next
// recomputation.
bool GFXSkinningData::AddAttachedTransform(u8 index, Transform* transform) {
    if (!transform || index >= aJoints.GetCount()) return false;
    Joint& joint = aJoints[index];
    if (joint.aAttachedTransforms.Find(transform) == kInvalidIndex &&
        joint.aAttachedTransforms.Add(transform) == kInvalidIndex)
        return false;
    joint.iFlags |= kJointHasAttachedTransforms;
    return true;
}

void GFXSkinningData::RemoveAttachedTransform(u8 index, Transform* transform) {
    if (index >= aJoints.GetCount()) return;
    Joint& joint = aJoints[index];
    const u32 at = joint.aAttachedTransforms.Find(transform);
    if (at == kInvalidIndex) return;
    joint.aAttachedTransforms.RemoveAt(at);
    // The flag must be cleared with the last transform, as UpdateJoint goes by the flag and not by
    // the list.
    if (joint.aAttachedTransforms.IsEmpty()) {
        joint.aAttachedTransforms.FreeExtra();
        joint.iFlags &= ~kJointHasAttachedTransforms;
    }
}

// Walks the controlled instances with an explicit stack instead of recursion. An instance reaches
// itself, because the comparison comes before any of its followers are looked at.
bool GFXSkinningData::Reaches(const GFXSkinningData* other) const {
    // The relation has no cycle, but instances may be reached along several paths: each is
    // walked once.
    Array<const GFXSkinningData*, Memory::kCategoryMeshes> seen;
    Array<const GFXSkinningData*, Memory::kCategoryMeshes> pending;
    pending.Add(this);
    while (!pending.IsEmpty()) {
        const GFXSkinningData* at = pending[pending.GetCount() - 1];
        pending.RemoveAt(pending.GetCount() - 1);
        if (at == other) return true;
        // If A controls B and C, and both control D, then D is pushed twice; the second time it is
        // found in seen and its followers are not walked again.
        if (seen.Find(at) != kInvalidIndex) continue;
        seen.Add(at);
        for (const GFXSkinningData* next : at->aControlledInstances) pending.Add(next);
    }
    return false;
}

bool GFXSkinningData::AddControlledInstance(GFXSkinningData* other) {
    // Each Unlock passes the pose on and unlocks the next instance: a cycle would never end.
    if (!other || other->Reaches(this)) return false;
    // An instance that is already controlled counts as success, but takes no second reference, so
    // that one removal is enough to balance it.
    if (aControlledInstances.Find(other) != kInvalidIndex) return true;
    if (aControlledInstances.Add(other) == kInvalidIndex) return false;
    // The reference is taken only once the entry is stored; a failed Add leaves the count
    // untouched.
    other->AddRef();
    return true;
}

void GFXSkinningData::RemoveControlledInstance(GFXSkinningData* other) {
    const u32 at = aControlledInstances.Find(other);
    if (at == kInvalidIndex) return;
    // The entry leaves the array before the release, which may destroy the instance, so no
    // dangling pointer is left in the list.
    aControlledInstances.RemoveAt(at);
    other->Release();
}

void GFXSkinningData::RemoveAllControlledInstances() {
    for (GFXSkinningData* other : aControlledInstances) other->Release();
    aControlledInstances.RemoveAll(true);
}

// Hands the pose to each controlled instance in one of two ways. With the same skeleton the
// computed results are copied too; with another skeleton only the inputs are copied, and the
// instance recomputes them against its own bind pose.
void GFXSkinningData::UpdateControlledInstances() {
    const u32 count = GetPosedJointCount();
    for (GFXSkinningData* other : aControlledInstances) {
        const GFXSkeleton* target = other->pSkeleton;
        const bool sameSkeleton = target == pSkeleton;
        if (!sameSkeleton) {
            // Sets the same state as a write lock, so that the Unlock at the end of the loop
            // recomputes if a joint was matched.
            other->eLockMode = kLockWrite;
            other->iStateFlags &= ~kStateChanged;
        }
        for (u32 i = 0; target && i < count; ++i) {
            u32 j = 0;
            // Joints are matched by key, that is by name, since the same joint can have different
            // indices in two skeletons. Joints that the other skeleton lacks are passed over, and
            // its extra joints keep their pose.
            if (!target->SearchJointIndex(pSkeleton->GetJointKeyAt(i), j) || j >= other->aJoints.GetCount()) continue;
            const Joint& from = aJoints[i];
            Joint& to = other->aJoints[j];
            to.vPoseTranslation = from.vPoseTranslation;
            to.qPoseRotation = from.qPoseRotation;
            to.vPoseScale = from.vPoseScale;
            to.vCustomScale = from.vCustomScale;
            to.fTranslationOverrideWeight = from.fTranslationOverrideWeight;
            to.vTranslationOverride = from.vTranslationOverride;
            to.fRotationOverrideWeight = from.fRotationOverrideWeight;
            to.qRotationOverride = from.qRotationOverride;
            if (sameSkeleton) {
                to.vTranslation = from.vTranslation;
                to.qRotation = from.qRotation;
                to.vScale = from.vScale;
                to.mSkinning = from.mSkinning;
            } else {
                other->SetChanged();
            }
        }
        // The recomputation started here also passes the pose on to that instance's own controlled
        // instances. If no joint matched, it only ends the lock.
        if (!sameSkeleton) other->Unlock();
    }
}

}  // namespace EngineCore
}  // namespace Velmora
