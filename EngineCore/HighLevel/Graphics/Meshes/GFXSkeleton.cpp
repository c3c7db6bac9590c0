// Skeleton: its file, its bind pose in mesh space and its editing operations.
#include "EngineCore/HighLevel/Graphics/Meshes/GFXSkeleton.h"

#include "EngineCore/HighLevel/Graphics/Meshes/GFXJointMath.h"
#include "EngineCore/LowLevel/Core/Digests/Crc32.h"
#include "EngineCore/LowLevel/Core/Files/File.h"
#include "EngineCore/LowLevel/Core/Files/RecordReader.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

namespace {
const char* const kGFXSkeletonSourcePath = "EngineCore/HighLevel/Graphics/Meshes/GFXSkeleton";
}  // namespace

bool GFXSkeleton::Create(GFXSkeleton** out) {
    if (!out) return false;
    if (!Alloc(*out, true, kGFXSkeletonSourcePath, __LINE__, Memory::kCategoryMeshes)) {
        Log::Error(Log::kCategoryNone, "Not enough memory to allocate skeleton");
        return false;
    }
    return true;
}

u32 GFXSkeleton::ComputeJointKey(const String& name) { return Crc32::Compute(name.GetCharCount(), name.GetText(), 0); }

GFXSkeleton::~GFXSkeleton() { oJoints.RemoveAll(true); }

// Nothing of the skeleton is touched until the header has been accepted. After that the old joints
// are gone, whatever the rest of the file holds.
bool GFXSkeleton::Load() {
    File file;
    u8 version = 0;
    if (!OpenForLoadAndCheckHeader(file, version, kVersion)) {
        if (file.IsOpened()) file.Close();
        return false;
    }
    RecordReader reader(file);
    u32 count = 0;
    iStoredWord = 0;
    reader.Read(iStoredWord);
    reader.Read(count);
    oJoints.RemoveAll(true);
    // The count is checked before the loop because joint indices are stored in 8 bits, with 255
    // kept for "no joint": 255 joints use indices 0 to 254.
    if (count > kMaxJointCount) {
        Log::WarningF(Log::kCategoryLoadSave, "Skeleton '%s' has %u joints, more than %u: not loaded",
                      GetName().GetText(), count, kMaxJointCount);
        file.Close();
        iFlags &= ~kFlagModified;
        return false;
    }
    bool cut = false;
    for (u32 i = 0; i < count; ++i) {
        // A section that cannot be opened ends the loop, since there is no known place to go on
        // from. A section that opens but is too short costs only its own joint.
        if (!reader.BeginSection()) {
            cut = true;
            break;
        }
        RecordReader section(file);
        u32 key = 0;
        Joint joint;
        const bool whole = ReadJoint(section, version, key, joint);
        // The section is closed before the result is looked at, so the short ones are closed too
        // and the next BeginSection starts from the enclosing data.
        file.EndReadSection();
        if (!whole) {
            cut = true;
            continue;
        }
        // The scale in the file is read only to get past its bytes: every loaded joint starts with
        // a scale of 1, whatever was stored.
        joint.vScale = Vector3(1.0f, 1.0f, 1.0f);
        oJoints.Add(key, joint);
    }
    file.Close();
    if (cut) Log::WarningF(Log::kCategoryLoadSave, "Skeleton '%s' is truncated", GetName().GetText());
    // The mesh-space values are not part of the file, so they are derived here, once all joints
    // are in the table and every parent can be looked up.
    ComputeAbsoluteValues();
    iFlags &= ~kFlagModified;
    return true;
}

// Fields are read strictly in file order. Version 1 identifies a joint and its parent by name, so
// both keys are computed here; later versions store the keys themselves, and the joint's name only
// from version 3 on.
bool GFXSkeleton::ReadJoint(RecordReader& reader, u8 version, u32& key, Joint& joint) {
    if (version < 2) {
        String name, parentName;
        reader.Read(name);
        reader.Read(joint.vLocalTranslation);
        reader.Read(joint.qLocalRotation);
        reader.Read(joint.qOrientation);
        reader.Read(joint.vScale);
        reader.Read(parentName);
        key = ComputeJointKey(name);
        joint.iParentKey = ComputeJointKey(parentName);
        return !reader.IsShort();
    }
    reader.Read(key);
    reader.Read(joint.vLocalTranslation);
    reader.Read(joint.qLocalRotation);
    reader.Read(joint.qOrientation);
    reader.Read(joint.vScale);
    reader.Read(joint.iParentKey);
    if (version >= 3) reader.Read(joint.sName);
    return !reader.IsShort();
}

bool GFXSkeleton::Reload() { return Load() && FinishReload(); }

bool GFXSkeleton::Save(const String& path) {
    StartSave();
    File file;
    if (!OpenForSaveAndSaveHeader(file, kVersion, path)) {
        FinishSave();
        return false;
    }
    // Joints are written in ascending key order, the table's own order, and the layout must match
    // what ReadJoint expects for kVersion.
    file << iStoredWord << oJoints.GetCount();
    for (u32 i = 0; i < oJoints.GetCount(); ++i) {
        if (!file.BeginWriteSection()) continue;
        const Joint& joint = oJoints.GetValueAt(i);
        file << oJoints.GetKeyAt(i) << joint.vLocalTranslation << joint.qLocalRotation << joint.qOrientation
             << joint.vScale << joint.iParentKey << joint.sName;
        file.EndWriteSection();
    }
    const bool written = file.Close();
    // FinishSave stands first so that it runs even when closing the file failed; with the operands
    // swapped, the short circuit would skip it.
    return FinishSave() && written;
}

// Works in two passes: parent keys are first turned into indices, then joints that lie on a cycle
// are cut loose. The caller's array must have room for every joint, up to 255.
u32 GFXSkeleton::ComputeParentIndices(u8* out) const {
    const u32 count = oJoints.GetCount() < kMaxJointCount ? oJoints.GetCount() : kMaxJointCount;
    for (u32 i = 0; i < count; ++i) {
        const u32 parentKey = oJoints.GetValueAt(i).iParentKey;
        u32 parent = 0;
        // The test against count keeps the index below 255, so the cast to 8 bits loses nothing
        // and cannot collide with kNoJoint.
        out[i] = (parentKey != 0 && oJoints.SearchIndex(parentKey, parent) && parent < count) ? u8(parent) : kNoJoint;
    }
    // Walking up from a joint on a cycle comes back to it within count steps; every cycle's joints
    // are found before any is cut loose, then all of them become roots.
    u8 onCycle[kMaxJointCount] = {};
    u32 cycleJoints = 0;
    for (u32 i = 0; i < count; ++i) {
        u32 at = out[i];
        // With parents {1, 2, 1}, joint 1 goes to 2 and back to 1, so it is on a cycle, as is
        // joint 2. Joint 0 only leads into the cycle: its walk never returns to 0 and the step
        // limit ends it. The result is {1, none, none}, and joint 0 keeps its parent. A joint that
        // is its own parent is caught before the first step.
        for (u32 step = 0; step < count && at != kNoJoint && at != i; ++step) at = out[at];
        if (at == i) {
            onCycle[i] = 1;
            ++cycleJoints;
        }
    }
    for (u32 i = 0; i < count && cycleJoints != 0; ++i) {
        if (onCycle[i]) out[i] = kNoJoint;
    }
    return cycleJoints;
}

void GFXSkeleton::ComputeAbsoluteValues() {
    const u32 count = oJoints.GetCount();
    // Loading and adding joints keep the count within the limit.
    if (count == 0 || count > kMaxJointCount) return;
    u8 parentIndices[kMaxJointCount];
    // The walk further down has no step limit of its own; it ends because the indices returned
    // here contain no cycle.
    const u32 cycleJoints = ComputeParentIndices(parentIndices);
    if (cycleJoints != 0)
        Log::WarningF(Log::kCategoryLoadSave, "Skeleton '%s': %u joints on a cycle of parents are taken as roots",
                      GetName().GetText(), cycleJoints);

    // Every joint starts from its own local values. The scale is final at this point: ancestors'
    // scales are not multiplied in.
    for (u32 i = 0; i < count; ++i) {
        Joint& joint = oJoints.GetValueAt(i);
        joint.vAbsoluteTranslation = joint.vLocalTranslation;
        joint.qAbsoluteRotation = JointMath::Normalized(joint.qLocalRotation * joint.qOrientation);
        joint.vAbsoluteScale = joint.vScale;
    }
    // Each step uses the ancestor's local values, so the order of the joints does not matter.
    for (u32 i = 0; i < count; ++i) {
        Joint& joint = oJoints.GetValueAt(i);
        // Climbs from the parent to the root, applying each ancestor's rotation and then its
        // translation. Without rotations, a joint at (1, 0, 0) under (0, 2, 0) under (0, 0, 3)
        // ends at (1, 2, 3). Normalising at each step keeps rounding errors from growing along
        // deep chains.
        for (u8 parent = parentIndices[i]; parent != kNoJoint; parent = parentIndices[parent]) {
            const Joint& ancestor = oJoints.GetValueAt(parent);
            const Quaternion p = JointMath::Normalized(ancestor.qLocalRotation * ancestor.qOrientation);
            joint.qAbsoluteRotation = JointMath::Normalized(joint.qAbsoluteRotation * p);
            joint.vAbsoluteTranslation = JointMath::Rotate(joint.vAbsoluteTranslation, p) + ancestor.vLocalTranslation;
        }
    }
}

// The new joint has no parent key and its mesh-space values are not computed here; the caller sets
// its fields and then runs ComputeAbsoluteValues.
bool GFXSkeleton::AddEmptyJoint(const String& name) {
    if (oJoints.GetCount() >= kMaxJointCount) return false;
    const u32 key = ComputeJointKey(name);
    if (!oJoints.AddEmpty(key)) return false;
    u32 index = 0;
    // The table is ordered by key, so the new joint may land anywhere and push later joints up by
    // one index. Indices held from before the call may no longer fit.
    oJoints.SearchIndex(key, index);
    oJoints.GetValueAt(index).sName = name;
    iFlags |= kFlagModified;
    return true;
}

// A name's key decides the joint's place in the table, so renaming means adding a copy under the
// new key and removing the old entry. The joint's index, and those of others, can change.
bool GFXSkeleton::SetJointName(u8 index, const String& name) {
    if (index >= oJoints.GetCount()) return false;
    const u32 oldKey = oJoints.GetKeyAt(index);
    const u32 newKey = ComputeJointKey(name);
    u32 found = 0;
    // This also refuses a joint's present name, since its own key is then found.
    if (oJoints.SearchIndex(newKey, found)) return false;
    // The renamed joint takes its new place before the old one leaves, so the count never passes
    // what it was.
    Joint moved = oJoints.GetValueAt(index);
    moved.sName = name;
    if (!oJoints.Add(newKey, moved)) return false;
    // Removal goes by key, because adding the copy may have shifted the index passed in.
    oJoints.Remove(oldKey);
    for (u32 i = 0; i < oJoints.GetCount(); ++i) {
        Joint& joint = oJoints.GetValueAt(i);
        // Children refer to their parent by key, so without this they would lose it and become
        // roots at the next computation.
        if (joint.iParentKey == oldKey) joint.iParentKey = newKey;
    }
    iFlags |= kFlagModified;
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
