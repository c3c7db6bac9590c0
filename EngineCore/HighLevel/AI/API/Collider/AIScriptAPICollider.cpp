// AIScriptAPICollider: an object's collider block made and taken away, and its two switches.
#include "EngineCore/HighLevel/AI/API/Collider/AIScriptAPICollider.h"

#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectColliderAttributes.h"

namespace Velmora {
namespace EngineCore {

// Looks up, makes and removes an object's collider block and works its two flags. GetCollider is
// the common gate: the other methods ask it first, so a null object or one without the block ends
// in no action or in false. Nothing is kept between calls; the flags live in the block.
ObjectColliderAttributes* AIScriptAPICollider::GetCollider(Object* object) {
    // The cast is not checked at run time; it relies on the kTypeCollider slot holding this type.
    return object ? static_cast<ObjectColliderAttributes*>(object->GetAttributes(Object::kTypeCollider)) : nullptr;
}

bool AIScriptAPICollider::Create(Object* object) {
    // GetCollider answers null for a null object too, so the first test is what keeps a null from
    // reaching CreateAttributes.
    if (!object || GetCollider(object)) return false;
    return object->CreateAttributes(Object::kTypeCollider, true);
}

void AIScriptAPICollider::Destroy(Object* object) {
    // A block found also proves that the object is not null.
    if (GetCollider(object)) object->DestroyAttributes(Object::kTypeCollider, true);
}

void AIScriptAPICollider::SetAlwaysDisabled(Object* object, bool set) {
    if (ObjectColliderAttributes* collider = GetCollider(object)) collider->SetAlwaysDisabled(set);
}

bool AIScriptAPICollider::IsAlwaysDisabled(Object* object) {
    const ObjectColliderAttributes* collider = GetCollider(object);
    // The null test must come before the flags are read.
    return collider && (collider->GetFlags() & ObjectColliderAttributes::kFlagAlwaysDisabled) != 0;
}

void AIScriptAPICollider::SetDisabledWhenObjectInactive(Object* object, bool set) {
    if (ObjectColliderAttributes* collider = GetCollider(object)) collider->SetDisableWhenObjectInactive(set);
}

bool AIScriptAPICollider::IsDisabledWhenObjectInactive(Object* object) {
    const ObjectColliderAttributes* collider = GetCollider(object);
    return collider && (collider->GetFlags() & ObjectColliderAttributes::kFlagDisableWhenObjectInactive) != 0;
}

}  // namespace EngineCore
}  // namespace Velmora
