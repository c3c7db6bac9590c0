// ObjectColliderAttributes: the enable rules of the static geometry, its handle list and the
// collider's record section.
#include "EngineCore/HighLevel/Object/ObjectColliderAttributes.h"

#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneDynamicsManager.h"
#include "EngineCore/LowLevel/Core/Files/File.h"

namespace Velmora {
namespace EngineCore {

// Applies the enable rules to the collider's static geometry and keeps that geometry in step with
// the object. The rule setters and the activity events work out a target setting, compare it with
// the recorded state bit and pass a change to SetStaticGeomsEnabled. Outside a scene the rule
// setters change only the flags. The scene events have the dynamics manager create, move or remove
// the geometry, and an empty handle list is taken to mean that none exists.
bool ObjectColliderAttributes::IsObjectInScene() const { return GetObject() && GetObject()->GetScene(); }

bool ObjectColliderAttributes::IsObjectActive() const {
    return GetObject() && (GetObject()->GetState() & Object::kStateActive) != 0;
}

bool ObjectColliderAttributes::IsEnabled() const { return (GetState() & kStateEnabled) != 0; }

SceneDynamicsManager* ObjectColliderAttributes::GetDynamicsManager() const {
    return IsObjectInScene() ? GetObject()->GetScene()->GetDynamicsManager() : nullptr;
}

void ObjectColliderAttributes::SetStaticGeomsEnabled(bool enable) {
    if (SceneDynamicsManager* dynamics = GetDynamicsManager())
        for (u32 i = 0; i < aStaticGeomIDs.GetCount(); ++i) dynamics->EnableStaticGeom(aStaticGeomIDs[i], enable);
    // Relaxed order protects the bit alone: a reader on another thread must not conclude from it
    // that the handles have been switched.
    if (enable)
        iState.fetch_or(kStateEnabled, std::memory_order_relaxed);
    else
        iState.fetch_and(~u32(kStateEnabled), std::memory_order_relaxed);
}

void ObjectColliderAttributes::EnableSceneStaticGeoms(bool enable) {
    if (!GetObject() || IsEnabled() == enable || !IsObjectInScene()) return;
    SetStaticGeomsEnabled(enable);
}

void ObjectColliderAttributes::SetDisableWhenObjectInactive(bool disable) {
    if (((iFlags & kFlagDisableWhenObjectInactive) != 0) == disable) return;
    if (disable)
        iFlags |= kFlagDisableWhenObjectInactive;
    else
        iFlags &= ~kFlagDisableWhenObjectInactive;
    // The always rule outranks the inactive rule, so while it is set a change of the other flag
    // can only switch geometry off.
    if (iFlags & kFlagAlwaysDisabled) {
        if (IsEnabled() && IsObjectInScene()) SetStaticGeomsEnabled(false);
    } else if (disable) {
        // The rule applies at once: geometry of an object that is already inactive goes off now,
        // not at its next deactivation.
        const bool active = IsObjectActive();
        if (IsEnabled() != active && IsObjectInScene()) SetStaticGeomsEnabled(active);
    } else if (!IsEnabled() && IsObjectInScene()) {
        // With neither rule left, geometry comes back even if the object is inactive.
        SetStaticGeomsEnabled(true);
    }
}

void ObjectColliderAttributes::SetAlwaysDisabled(bool disabled) {
    if (((iFlags & kFlagAlwaysDisabled) != 0) == disabled) return;
    if (disabled) {
        iFlags |= kFlagAlwaysDisabled;
        if (IsEnabled() && IsObjectInScene()) SetStaticGeomsEnabled(false);
        return;
    }
    iFlags &= ~kFlagAlwaysDisabled;
    if (!GetObject()) return;
    // The remaining rule decides: the geometry stays off only if that flag is set and the object
    // is inactive.
    const bool target = (iFlags & kFlagDisableWhenObjectInactive) ? IsObjectActive() : true;
    if (IsEnabled() != target && IsObjectInScene()) SetStaticGeomsEnabled(target);
}

void ObjectColliderAttributes::OnObjectActivate() {
    // Flags 0x1 give the target true and flags 0x3 give false, so activation cannot override the
    // always rule.
    const bool target = (iFlags & kFlagAlwaysDisabled) == 0;
    if ((iFlags & kFlagDisableWhenObjectInactive) && IsEnabled() != target && IsObjectInScene())
        SetStaticGeomsEnabled(target);
}

void ObjectColliderAttributes::OnObjectDeactivate() {
    // The always rule needs no test here, because switching off agrees with both rules.
    if ((iFlags & kFlagDisableWhenObjectInactive) && IsEnabled() && IsObjectInScene()) SetStaticGeomsEnabled(false);
}

ObjectColliderAttributes::~ObjectColliderAttributes() {
    SceneDynamicsManager* dynamics = GetDynamicsManager();
    // The geometry is removed while its handles are still listed.
    if (dynamics && !aStaticGeomIDs.IsEmpty()) dynamics->RemoveObjectStaticGeom(GetObject());
    aStaticGeomIDs.RemoveAll(true);
}

void ObjectColliderAttributes::UpdateSceneStaticGeomData() {
    if (SceneDynamicsManager* dynamics = GetDynamicsManager()) dynamics->UpdateObjectStaticGeomData(GetObject());
}

void ObjectColliderAttributes::OnObjectChanged() {
    SceneDynamicsManager* dynamics = GetDynamicsManager();
    // The empty-list test keeps a repeated change from building the geometry twice.
    if (dynamics && aStaticGeomIDs.IsEmpty()) dynamics->CreateObjectStaticGeom(GetObject());
}

void ObjectColliderAttributes::OnObjectSceneWillChange() {
    SceneDynamicsManager* dynamics = GetDynamicsManager();
    // Has to run while the object still points to the old scene, because the manager is found
    // through it.
    if (dynamics && !aStaticGeomIDs.IsEmpty()) dynamics->RemoveObjectStaticGeom(GetObject());
}

void ObjectColliderAttributes::OnObjectSceneChanged() {
    if (SceneDynamicsManager* dynamics = GetDynamicsManager()) dynamics->CreateObjectStaticGeom(GetObject());
}

void ObjectColliderAttributes::OnObjectUpdate() {
    SceneDynamicsManager* dynamics = GetDynamicsManager();
    if (!dynamics) return;
    for (u32 i = 0; i < aStaticGeomIDs.GetCount(); ++i) dynamics->UpdateStaticGeomTransform(aStaticGeomIDs[i]);
}

bool ObjectColliderAttributes::AddSceneStaticGeomID(unsigned long handle) {
    if (aStaticGeomIDs.Find(handle) != kInvalidIndex) return false;
    // False here means that the array could not take the handle.
    return aStaticGeomIDs.Add(handle) != kInvalidIndex;
}

void ObjectColliderAttributes::RemoveSceneStaticGeomID(unsigned long handle) {
    const u32 index = aStaticGeomIDs.Find(handle);
    if (index != kInvalidIndex) aStaticGeomIDs.RemoveAt(index);
}

bool ObjectColliderAttributes::Load(File& file, u8 version) {
    if (!file.BeginReadSection()) return false;
    if (version >= 43) file >> iFlags;
    file.EndReadSection();
    return true;
}

bool ObjectColliderAttributes::Save(File& file) {
    if (!file.BeginWriteSection()) return false;
    file << iFlags;
    file.EndWriteSection();
    return true;
}

bool ObjectColliderAttributes::Copy(const Object* source) {
    const ObjectAttributes* block = source ? source->GetAttributes(Object::kTypeCollider) : nullptr;
    if (!block) return true;
    // The flags are not assigned whole, because the setters also switch this object's geometry to
    // match.
    const u32 flags = static_cast<const ObjectColliderAttributes*>(block)->iFlags;
    SetDisableWhenObjectInactive((flags & kFlagDisableWhenObjectInactive) != 0);
    SetAlwaysDisabled((flags & kFlagAlwaysDisabled) != 0);
    return true;
}

bool ObjectColliderAttributes::ComputeBoundingBox(Box& box) {
    box = Box(Vector3(0, 0, 0), Vector3(0, 0, 0));
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
