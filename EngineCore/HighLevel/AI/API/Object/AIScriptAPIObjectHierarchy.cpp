// The "object" package's identity, hierarchy and transform-option operations.
#include <cstdio>

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPIResourceName.h"
#include "EngineCore/HighLevel/AI/API/Object/AIScriptAPIObject.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshInstance.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXSkeleton.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXSkinningData.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectGroupAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectModel.h"
#include "EngineCore/HighLevel/Object/ObjectShapeAttributes.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Answers identity questions about an object, moves it between parents, ties it to a skeleton
// joint of its parent and switches its transform inheritance. Parent and child lookups wrap their
// result in an object handle, which holds null when there is nothing to give. SetParent works in a
// fixed order: leave the old group, join the new one if allowed, then mark the bounds out of date.
// Joint binding reads the parent current at the time of the call, so the parent has to be set
// first.
AIScriptAPIHandleResult ObjectHandle(Object* object) { return {AIStack::kHandleObject, object, false}; }
}  // namespace

String AIScriptAPIObject::GetHashCode(Object* object) {
    char text[16];
    // The precision pads to eight digits: 0x1a2b is printed as "0x00001a2b" and returned as
    // "00001a2b", while 0 is printed as "00000000" with no prefix to skip. The longest text is ten
    // characters and the terminator, which fits the buffer.
    std::snprintf(text, sizeof(text), "%#.8x", object ? object->GetID() : 0u);
    // "%#x" prefixes every value but 0 with "0x".
    return String(text[0] == '0' && text[1] == 'x' ? text + 2 : text);
}

bool AIScriptAPIObject::IsEqualTo(Object* object, Object* other) { return object == other; }

bool AIScriptAPIObject::IsKindOf(Object* object, u32 kind) {
    if (!object) return false;
    // A mask without bits would never match, so this kind is compared with the whole type instead.
    // For the others one shared bit is enough: type 6 matches kind 2 but not kind 1.
    return kind == Object::kTypeDummy ? object->GetType() == 0 : (object->GetType() & kind) != 0;
}

AIScriptAPIHandleResult AIScriptAPIObject::GetScene(Object* object) {
    return {AIStack::kHandleScene, object ? object->GetScene() : nullptr, object != nullptr};
}

String AIScriptAPIObject::GetModelName(Object* object) {
    const ObjectModel* model = object ? object->GetModel() : nullptr;
    return model ? model->GetName() : String();
}

AIScriptAPIHandleResult AIScriptAPIObject::GetParent(Object* object) {
    return ObjectHandle(object ? object->GetParent() : nullptr);
}

void AIScriptAPIObject::SetParent(Object* object, Object* parent, bool keepGlobalTransform) {
    if (!object) return;
    if (Object* oldParent = object->GetParent()) {
        // Keeps the old parent alive while its group is changed and perhaps destroyed, until the
        // matching Release.
        oldParent->AddRef();
        if (ObjectGroupAttributes* group = oldParent->GetGroupAttributes()) {
            group->RemoveSubObject(object, keepGlobalTransform);
            // The count is read after the removal, so the group goes when its last child has just
            // left.
            if (group->GetSubObjectCount() == 0) oldParent->DestroyAttributes(Object::kTypeGroup, true);
        }
        oldParent->Release();
    }
    // Neither the object itself nor one of its descendants can take it: it stays detached, and
    // the refused parent does not become a group for it.
    if (parent && parent != object && !object->IsAncestorOf(parent)) {
        // Remembers whether the group was made by this call. Only then is it taken away again when
        // the child cannot be added; a group that was there before stays. If no group can be made,
        // the object stays detached.
        const bool made = !parent->GetGroupAttributes() && parent->CreateAttributes(Object::kTypeGroup, true);
        ObjectGroupAttributes* group = parent->GetGroupAttributes();
        // A group made for a child it could not take (no memory to list it) goes again.
        if (group && !group->AddSubObject(object, keepGlobalTransform, kInvalidIndex) && made)
            parent->DestroyAttributes(Object::kTypeGroup, true);
    }
    // Runs on every path, since leaving the old parent can move the object even when no new parent
    // takes it.
    object->InvalidateBoundingVolumesInternal(true, true);
}

u32 AIScriptAPIObject::GetChildCount(Object* object) {
    const ObjectGroupAttributes* group = object ? object->GetGroupAttributes() : nullptr;
    return group ? group->GetSubObjectCount() : 0;
}

AIScriptAPIHandleResult AIScriptAPIObject::GetChildAt(Object* object, u32 index) {
    const ObjectGroupAttributes* group = object ? object->GetGroupAttributes() : nullptr;
    // An index past the last child gives a handle to null and never reaches the group.
    return ObjectHandle(group && index < group->GetSubObjectCount() ? group->GetSubObjectAt(index) : nullptr);
}

bool AIScriptAPIObject::BindTransformToParentSkeletonJoint(Object* object, StringView jointName) {
    const Object* parent = object ? object->GetParent() : nullptr;
    // The type bit is tested before the attributes are cast to shape attributes, because
    // static_cast checks nothing itself.
    if (!parent || !(parent->GetType() & Object::kTypeShape)) return false;
    const auto* shape = static_cast<const ObjectShapeAttributes*>(parent->GetAttributes(Object::kTypeShape));
    const GFXMeshInstance* instance = shape ? shape->GetMeshInstance() : nullptr;
    if (!instance || !(instance->GetFlags() & GFXMeshInstance::kFlagSkinned)) return false;
    const GFXSkinningData* skinning = instance->GetSkinningData();
    const GFXSkeleton* skeleton = skinning ? skinning->GetSkeleton() : nullptr;
    const u32 key = AIScriptAPISubItemKey(jointName);
    u32 index = 0;
    // The search only proves that the joint exists. The link keeps the key made from the name, not
    // the index found here.
    if (!skeleton || !skeleton->SearchJointIndex(key, index)) return false;
    object->SetTransformLinkedToParentSkeletonJoint(key);
    return true;
}

void AIScriptAPIObject::UnbindTransformFromParentSkeletonJoint(Object* object) {
    // No parent is needed here, so an object that has since been detached can be unbound too.
    if (object) object->SetTransformLinkedToParentSkeletonJoint(Object::kNoJoint);
}

bool AIScriptAPIObject::SetTransformOption(Object* object, u32 option, bool enable) {
    if (!object) return false;
    Transform& transform = object->GetTransform();
    const bool translation = transform.GetInheritanceOption(0);
    const bool rotation = transform.GetInheritanceOption(1);
    const bool scale = transform.GetInheritanceOption(2);
    // Options 3 and 4 pass on this range test alone; the lines below narrow the first three.
    bool allowed = option <= 4;
    if (option == 0 && !enable) allowed = !(rotation && scale);
    // Rotation can be switched on only while translation is inherited, and off only while scale is
    // not.
    if (option == 1) allowed = enable ? translation : !scale;
    // Only switching scale on has a condition. Switching it off is allowed in any state, as no
    // other option depends on it.
    if (option == 2 && enable) allowed = translation && rotation;
    // Invalidates the transform.
    if (allowed) transform.SetInheritanceOption(option, enable);
    object->InvalidateBoundingVolumesInternal(true, true);
    return allowed;
}

bool AIScriptAPIObject::GetTransformOption(Object* object, u32 option) {
    // An option above 4 reads as false and is not passed on to the transform.
    return object && option <= 4 && object->GetTransform().GetInheritanceOption(option);
}

}  // namespace EngineCore
}  // namespace Velmora
