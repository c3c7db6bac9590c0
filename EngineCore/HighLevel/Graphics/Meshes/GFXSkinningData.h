// The pose of one skinned mesh instance: for every joint of its skeleton the local pose written by
// the animation controller and by scripts, the pose in mesh space derived through the hierarchy,
// and the skinning matrix from the bind pose to the current pose. Writers change the pose between
// Lock and Unlock; Unlock recomputes it, moves the transforms attached to joints and passes the
// pose on to the instances this one controls. The lock mode is a protocol between callers on the
// main thread, not a thread lock.
#pragma once

#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "EngineCore/LowLevel/Core/Math/Box.h"
#include "EngineCore/LowLevel/Core/Math/Matrix44.h"
#include "EngineCore/LowLevel/Core/Math/Quaternion.h"
#include "EngineCore/LowLevel/Core/Math/Vector.h"
#include "EngineCore/LowLevel/Core/Memory/RefCounter.h"

namespace Velmora {
namespace EngineCore {

class GFXSkeleton;
class Transform;

class GFXSkinningData : public RefCounter {
public:
    // Any mode other than kLockRead counts as writing.
    enum LockMode : u8 { kLockNone = 0, kLockRead = 1, kLockWrite = 2 };
    enum StateFlags : u8 {
        // The pose changed since Lock; writers set it themselves.
        kStateChanged = 0x02
    };
    enum JointFlags : u32 {
        // Computed in the current recomputation.
        kJointUpdated = 0x02,
        // Takes its parent's scale when that scale is uniform.
        kJointInheritsUniformScale = 0x04,
        // Set exactly while the joint's attached transform list is not empty.
        kJointHasAttachedTransforms = 0x08
    };
    // Parent index of a root.
    static constexpr u32 kNoParent = 255;

    struct Joint {
        u32 iParentIndex = kNoParent;
        // Current pose in mesh space.
        Vector3 vTranslation;
        Quaternion qRotation;
        Vector3 vScale = Vector3(1.0f, 1.0f, 1.0f);
        // Local pose written by the animation controller.
        Vector3 vPoseTranslation;
        Quaternion qPoseRotation;
        Vector3 vPoseScale = Vector3(1.0f, 1.0f, 1.0f);
        // Current pose relative to the skeleton joint's bind pose in mesh space.
        Vector3 vTranslationDelta;
        Quaternion qRotationDelta;
        Vector3 vSkinningScale = Vector3(1.0f, 1.0f, 1.0f);
        // Maps a bind-pose vertex to the current pose (rows as Matrix44 keeps its columns).
        Matrix44 mSkinning = Matrix44().CreateIdentity();
        u32 iFlags = 0;
        // Offset in the joint's own frame; joints with a parent only.
        Vector3 vRuntimeTranslation;
        // Kept for scripts; the recomputation does not use it.
        Quaternion qRuntimeRotation;
        // Multiplies the pose scale.
        Vector3 vCustomScale = Vector3(1.0f, 1.0f, 1.0f);
        // Blends (weights 0 to 1) towards targets in mesh space.
        float fTranslationOverrideWeight = 0.0f;
        Vector3 vTranslationOverride;
        float fRotationOverrideWeight = 0.0f;
        Quaternion qRotationOverride;
        // Transforms of objects attached to the joint; not owned.
        Array<Transform*, Memory::kCategoryMeshes> aAttachedTransforms;
    };

    // A new skinning data (memory category "Meshes"); false with an error logged when out of memory.
    static bool Create(GFXSkinningData** out);

    // No skeleton, no joints, not locked.
    GFXSkinningData();
    // Drops the skeleton and the controlled instances.
    ~GFXSkinningData() override;
    void Release() override { ReleaseObject(this); }

    // Takes a reference on skeleton (dropping the old one), makes one joint per skeleton joint
    // with its parent's index, and sets the initial pose. Nothing for the current skeleton.
    void SetSkeleton(GFXSkeleton* skeleton);
    GFXSkeleton* GetSkeleton() const { return pSkeleton; }
    // Every joint back to the skeleton's bind values, without overrides or offsets, and the pose
    // recomputed; joint flags and attached transforms stay.
    void SetInitialPose();

    // Stores the mode and clears the changed flag; never refuses.
    bool Lock(LockMode mode);
    // After a writing lock with the changed flag set, recomputes the pose; then not locked.
    void Unlock();
    LockMode GetLockMode() const { return eLockMode; }
    void SetChanged() { iStateFlags |= kStateChanged; }
    bool IsChanged() const { return (iStateFlags & kStateChanged) != 0; }

    u32 GetJointCount() const { return aJoints.GetCount(); }
    Joint& GetJointAt(u32 index) { return aJoints[index]; }
    const Joint& GetJointAt(u32 index) const { return aJoints[index]; }
    const Box& GetJointsBoundingBox() const { return oJointsBoundingBox; }

    // Computes joint index after its ancestors, once per recomputation.
    void UpdateJoint(u8 index);
    // The box around the joints' current translations; (0, 0, 0) for no joints.
    void UpdateJointsBoundingBox();

    // A transform that follows joint index from the next recomputation on (once per transform);
    // false for an index that is not a joint.
    bool AddAttachedTransform(u8 index, Transform* transform);
    // Stops transform following joint index.
    void RemoveAttachedTransform(u8 index, Transform* transform);

    // Makes other follow this pose (one reference, once). False, and nothing added, when other is
    // null, this instance, or an instance that this one's pose already reaches.
    bool AddControlledInstance(GFXSkinningData* other);
    // Removes the first occurrence of other and releases it.
    void RemoveControlledInstance(GFXSkinningData* other);
    void RemoveAllControlledInstances();
    u32 GetControlledInstanceCount() const { return aControlledInstances.GetCount(); }
    GFXSkinningData* GetControlledInstanceAt(u32 index) const { return aControlledInstances[index]; }
    // Copies the pose to every controlled instance by joint key: instances of the same skeleton
    // take the finished matrices, the others are recomputed from the pose.
    void UpdateControlledInstances();

private:
    // The joints that both this list and the skeleton have.
    u32 GetPosedJointCount() const;
    // Whether other is this instance or one its controlled instances reach.
    bool Reaches(const GFXSkinningData* other) const;
    void Recompute();

    u8 iStateFlags;
    LockMode eLockMode;
    GFXSkeleton* pSkeleton;
    Array<Joint, Memory::kCategoryMeshes> aJoints;
    Array<GFXSkinningData*, Memory::kCategoryMeshes> aControlledInstances;
    Box oJointsBoundingBox;
};

}  // namespace EngineCore
}  // namespace Velmora
