// The skeleton resource: the joint hierarchy of skinned meshes. Joints are keyed by the CRC-32 of
// their names and indexed by their key's place in ascending key order; each keeps its bind pose
// relative to its parent and the bind pose in mesh space derived from the hierarchy.
#pragma once

#include "EngineCore/Kernel/Resource.h"
#include "EngineCore/LowLevel/Core/Containers/IntegerHashTable.h"
#include "EngineCore/LowLevel/Core/Math/Quaternion.h"
#include "EngineCore/LowLevel/Core/Math/Vector.h"

namespace Velmora {
namespace EngineCore {

class File;
class RecordReader;

class GFXSkeleton : public Resource {
public:
    // The file version written; versions 1 and 2 are read too.
    static constexpr u8 kVersion = 3;
    // Joint indices are 8-bit and 255 means "no joint", so a skeleton holds at most 255 joints.
    static constexpr u32 kMaxJointCount = 255;
    static constexpr u8 kNoJoint = 255;

    struct Joint {
        Vector3 vLocalTranslation;
        Quaternion qLocalRotation;
        // Applied after the local rotation; an animated pose replaces the local rotation only.
        Quaternion qOrientation;
        Vector3 vScale = Vector3(1.0f, 1.0f, 1.0f);
        // Bind pose in mesh space, derived by ComputeAbsoluteValues.
        Vector3 vAbsoluteTranslation;
        Quaternion qAbsoluteRotation;
        Vector3 vAbsoluteScale = Vector3(1.0f, 1.0f, 1.0f);
        // Key of the parent joint; 0 for a root.
        u32 iParentKey = 0;
        // Empty for joints read from version 1 files.
        String sName;
    };
    typedef IntegerHashTable<Joint, Memory::kCategoryMeshes> JointTable;

    // A new, empty skeleton (memory category "Meshes"); false with an error logged when out of
    // memory. The resource factory makes its skeletons with it.
    static bool Create(GFXSkeleton** out);
    // The key of a joint name: CRC-32 of its characters.
    static u32 ComputeJointKey(const String& name);

    GFXSkeleton() : Resource(kTypeSkeleton), iStoredWord(0) { iFlags |= kFlagSavable; }
    ~GFXSkeleton() override;
    void Release() override { ReleaseObject(this); }

    // Replaces the joints with those of the skeleton's file (versions 1 to 3). A file that does
    // not open or has a wrong tag leaves the skeleton as it was (false); a file of more than 255
    // joints is refused with a warning and leaves it empty (false). Joint sections that cannot be
    // read whole are skipped; of joints sharing a key the first one read is kept.
    bool Load() override;
    bool Reload() override;
    // Writes the version 3 file: the stored word, the joint count and one section per joint.
    bool Save(const String& path) override;

    // Derives every joint's bind pose in mesh space from the local values of its ancestors.
    // Joints on a cycle of parents are taken as roots, with a warning.
    void ComputeAbsoluteValues();
    // Adds an empty joint of that name; false when a joint has its key or the skeleton is full.
    bool AddEmptyJoint(const String& name);
    // Gives joint index a new name and key; its children follow it. False when index is not a
    // joint or a joint has the new key. Absolute values are kept as they are.
    bool SetJointName(u8 index, const String& name);

    u32 GetStoredWord() const { return iStoredWord; }
    void SetStoredWord(u32 word) { iStoredWord = word; }
    u32 GetJointCount() const { return oJoints.GetCount(); }
    u32 GetJointKeyAt(u32 index) const { return oJoints.GetKeyAt(index); }
    const Joint& GetJointAt(u32 index) const { return oJoints.GetValueAt(index); }
    // Callers that change parent keys run ComputeAbsoluteValues afterwards.
    Joint& GetJointAt(u32 index) { return oJoints.GetValueAt(index); }
    bool SearchJointIndex(u32 key, u32& index) const { return oJoints.SearchIndex(key, index); }
    const JointTable& GetJoints() const { return oJoints; }

    // For every joint, the index of its parent or kNoJoint for a root, a missing parent or a
    // joint on a cycle of parents, so that walking up from any joint ends at a root within the
    // joint count. out holds GetJointCount() entries (at most 255 are written). Returns the number
    // of joints on cycles.
    u32 ComputeParentIndices(u8* out) const;

private:
    // Reads one joint section's fields by the layout of version; false when they do not fit.
    static bool ReadJoint(RecordReader& reader, u8 version, u32& key, Joint& joint);

    u32 iStoredWord;
    JointTable oJoints;
};

}  // namespace EngineCore
}  // namespace Velmora
