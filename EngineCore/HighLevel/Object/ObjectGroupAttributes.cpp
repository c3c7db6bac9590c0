// ObjectGroupAttributes: adding, inserting, finding and removing children, moving them between
// scenes, and the group's bounding box.
#include "EngineCore/HighLevel/Object/ObjectGroupAttributes.h"

#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/Transform.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

namespace {

// Levels above the object: 0 for a root; stops counting past limit.
u32 LevelsAbove(const Object* object, u32 limit) {
    u32 levels = 0;
    for (const Object* up = object->GetParent(); up && levels <= limit; up = up->GetParent()) ++levels;
    return levels;
}

// Levels of descendants below the transform (0 without children), walked without recursion
// through the child and sibling links; stops descending past limit.
u32 LevelsBelow(const Transform* root, u32 limit) {
    u32 deepest = 0, depth = 0;
    const Transform* current = root;
    for (;;) {
        if (current->GetFirstChild() && depth <= limit) {
            current = current->GetFirstChild();
            if (++depth > deepest) deepest = depth;
            continue;
        }
        while (current != root && !current->GetNextSibling()) {
            current = current->GetParent();
            --depth;
        }
        if (current == root) return deepest;
        current = current->GetNextSibling();
    }
}

}  // namespace

ObjectGroupAttributes::~ObjectGroupAttributes() { RemoveAllSubObjects(true); }

bool ObjectGroupAttributes::AddSubObject(Object* child, bool keepGlobal, u32 index) {
    Object* group = GetObject();
    if (!child || !group) return false;
    if (child->GetParent() == group) return true;
    if (child == group || child->IsAncestorOf(group)) return false;
    const u32 above = LevelsAbove(group, kMaxDepth);
    if (above >= kMaxDepth || LevelsBelow(&child->GetTransform(), kMaxDepth - above) > kMaxDepth - above - 1) {
        Log::WarningF(Log::kCategoryGame, "Objects cannot be nested more than %u levels deep", kMaxDepth);
        return false;
    }
    // Room first (the array's geometric growth step), so that a full memory refuses the child
    // before anything has changed.
    if (aSubObjects.GetCount() == aSubObjects.GetCapacity() && !aSubObjects.Grow()) return false;

    child->AddRef();  // keeps the child alive while it changes scene and parent
    MoveToGroupScene(child);
    Object* oldParent = child->GetParent();
    if (oldParent) {
        // The old group must forget the child too, or its list would keep a child it no longer
        // parents; an old parent without a group block only holds the link.
        ObjectGroupAttributes* oldGroup = oldParent->GetGroupAttributes();
        const u32 oldIndex = oldGroup ? oldGroup->FindSubObjectIndex(child) : kInvalidIndex;
        if (oldIndex != kInvalidIndex)
            oldGroup->RemoveSubObjectAt(oldIndex, keepGlobal);
        else
            child->SetParent(nullptr, keepGlobal);
    }
    child->SetParent(group, keepGlobal);
    if (index == kInvalidIndex || index >= aSubObjects.GetCount())
        aSubObjects.Add(child);
    else
        aSubObjects.InsertAt(index, child);
    group->InvalidateBoundingVolumesInternal(true, false);
    child->Release();
    return true;
}

void ObjectGroupAttributes::MoveToGroupScene(Object* child) const {
    Scene* from = child->GetScene();
    Scene* to = GetObject()->GetScene();
    if (to == from) return;
    if (from) from->RemoveObject(child, true);
    if (to) to->AddObject(child);
}

bool ObjectGroupAttributes::RemoveSubObject(Object* child, bool) {
    const u32 index = FindSubObjectIndex(child);
    if (index == kInvalidIndex) return false;
    return RemoveSubObjectAt(index, true);
}

bool ObjectGroupAttributes::RemoveSubObjectAt(u32 index, bool keepGlobal) {
    if (index >= aSubObjects.GetCount()) return false;
    Object* child = aSubObjects[index];
    aSubObjects.RemoveAt(index);
    child->SetParent(nullptr, keepGlobal);
    GetObject()->InvalidateBoundingVolumesInternal(true, false);
    return true;
}

void ObjectGroupAttributes::RemoveAllSubObjects(bool keepGlobal) {
    if (aSubObjects.GetCount() == 0) return;
    for (Object* child : aSubObjects) child->SetParent(nullptr, keepGlobal);
    aSubObjects.RemoveAll(true);
    GetObject()->InvalidateBoundingVolumesInternal(true, false);
}

u32 ObjectGroupAttributes::FindSubObjectIndex(const Object* child) const {
    for (u32 i = 0; i < aSubObjects.GetCount(); ++i) {
        if (aSubObjects[i] == child) return i;
    }
    return kInvalidIndex;
}

void ObjectGroupAttributes::SetAllSubObjectsVisible(bool visible) {
    for (Object* child : aSubObjects) {
        const u32 flags = child->GetFlags();
        child->SetFlags(visible ? flags | Object::kFlagVisible : flags & ~Object::kFlagVisible);
    }
}

bool ObjectGroupAttributes::ComputeBoundingBox(Box& box) {
    if (aSubObjects.GetCount() == 0) return false;
    box = aSubObjects[0]->GetBoundingBox();
    for (u32 i = 1; i < aSubObjects.GetCount(); ++i) {
        box.Extend(aSubObjects[i]->GetBoundingBox().min);
        box.Extend(aSubObjects[i]->GetBoundingBox().max);
    }
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
