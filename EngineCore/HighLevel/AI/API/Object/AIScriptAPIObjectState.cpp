// The "object" package's switches, bounds, banks and controller test.
#include <cfloat>
#include <cmath>

#include "EngineCore/HighLevel/AI/API/AIScriptAPIResourceName.h"
#include "EngineCore/HighLevel/AI/API/Object/AIScriptAPIObject.h"
#include "EngineCore/HighLevel/Animation/AnimBank.h"
#include "EngineCore/HighLevel/Animation/AnimController.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Sound/SoundBank.h"
#include "EngineCore/HighLevel/Sound/SoundController.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Switches an object's flags, reports its distances and bounds, gives it sound and animation banks
// and tests which controllers it has. Most switches go through SetFlag, which changes the given
// bits, leaves the others alone and ignores a null object. Questions that depend on ancestors walk
// up the parent chain at each call, so nothing is cached and a change on a parent shows at once.
// Bounds are read through WithFreshBounds, which first recomputes volumes marked out of date. Both
// bank setters share SetBank, which creates or destroys the controller as needed.
void SetFlag(Object* object, u32 flag, bool set) {
    if (object) object->SetFlags(set ? object->GetFlags() | flag : object->GetFlags() & ~flag);
}

// Whether the object or one of its ancestors carries the flag.
bool AnyAncestorHas(const Object* object, u32 flag) {
    // The walk starts at the object itself and stops at the first hit. A null object gives false,
    // so callers have to rule it out where false would mean yes.
    for (; object; object = object->GetParent())
        if (object->GetFlags() & flag) return true;
    return false;
}

// The object with its bounding volumes brought up to date; null stays null.
Object* WithFreshBounds(Object* object) {
    // The update is done only when the state bit asks for it, so repeated reads of unchanged
    // bounds cost one test.
    if (object && (object->GetState() & Object::kStateBoundingVolumesOutOfDate)) object->UpdateBoundingVolumes();
    return object;
}

// The bank of that resource type handed to the controller that create and destroy manage on the
// object: an empty name only drops the controller, a missing bank drops it too.
template <typename Controller, typename Bank>
bool SetBank(Object* object, StringView name, Resource::Type type, Controller* (Object::*get)() const,
             bool (Object::*create)(), void (Object::*destroy)(), void (Controller::*set)(Bank*)) {
    if (!object) return false;
    if (name.GetCharCount() == 0) {
        (object->*destroy)();
        return true;
    }
    // An existing controller is reused, and one is created only when there is none. If that fails,
    // the bank is not even looked up.
    if (!(object->*get)() && !(object->*create)()) return false;
    Resource* bank = AIScriptAPIGetResource(type, name);
    // The controller is dropped whether it was made just above or already there, so a mistyped
    // name also loses the bank the object had before.
    if (!bank) {
        (object->*destroy)();
        return false;
    }
    ((object->*get)()->*set)(static_cast<Bank*>(bank));
    // Gives back the reference from the lookup, only after the controller has been handed the
    // bank.
    bank->Release();
    return true;
}
}  // namespace

void AIScriptAPIObject::EnableDistanceClipping(Object* object, bool enable) {
    SetFlag(object, Object::kFlagDistanceClipping, enable);
}

void AIScriptAPIObject::SetDistanceClippingThresholds(Object* object, float inDistance, float outDistance) {
    // SetClipping takes all three values together, so the current fade time is read and passed
    // back to keep it.
    if (object) object->SetClipping(inDistance, outDistance, object->GetClippingFadeTime());
}

void AIScriptAPIObject::SetDistanceClippingFadeTime(Object* object, float time) {
    // The mirror case: with distances 10 and 50 and a fade time of 2, a new time of 3 calls
    // SetClipping(10, 50, 3).
    if (object) object->SetClipping(object->GetClippingNearDistance(), object->GetClippingFarDistance(), time);
}

void AIScriptAPIObject::EnableDistanceActivation(Object* object, bool enable) {
    SetFlag(object, Object::kFlagDistanceActivation, enable);
}

void AIScriptAPIObject::SetDistanceActivationThresholds(Object* object, float inDistance, float outDistance) {
    if (object) object->SetActivationDistances(inDistance, outDistance);
}

void AIScriptAPIObject::EnableFrustumActivation(Object* object, bool enable) {
    SetFlag(object, Object::kFlagFrustumActivation, enable);
}

void AIScriptAPIObject::EnableZoneActivation(Object* object, bool enable) {
    SetFlag(object, Object::kFlagZoneActivation, enable);
}

void AIScriptAPIObject::SetCanBeReflected(Object* object, bool can) {
    // The flag forbids, so the argument is inverted: true clears the bit. This does not lift a ban
    // set on an ancestor, and CanBeReflected still returns false then.
    SetFlag(object, Object::kFlagNeverReflected, !can);
}

void AIScriptAPIObject::SetCanBeRefracted(Object* object, bool can) {
    SetFlag(object, Object::kFlagNeverRefracted, !can);
}

void AIScriptAPIObject::SetCanBeOccluded(Object* object, bool can) { SetFlag(object, Object::kFlagNeverOccluded, !can); }

bool AIScriptAPIObject::CanBeReflected(Object* object) {
    // The null test is needed because AnyAncestorHas gives false for null, which would be read
    // here as "can be reflected".
    return object && !AnyAncestorHas(object, Object::kFlagNeverReflected);
}

bool AIScriptAPIObject::CanBeRefracted(Object* object) {
    return object && !AnyAncestorHas(object, Object::kFlagNeverRefracted);
}

bool AIScriptAPIObject::CanBeOccluded(Object* object) {
    return object && !(object->GetFlags() & Object::kFlagNeverOccluded);
}

void AIScriptAPIObject::SetVisible(Object* object, bool visible) { SetFlag(object, Object::kFlagVisible, visible); }

bool AIScriptAPIObject::IsVisible(Object* object) {
    if (!object) return false;
    // Visibility needs the flag on the object and on each ancestor, so the loop looks for the
    // first one without it. AnyAncestorHas looks for a set flag and cannot answer this.
    for (const Object* o = object; o; o = o->GetParent())
        if (!(o->GetFlags() & Object::kFlagVisible)) return false;
    return true;
}

bool AIScriptAPIObject::IsActive(Object* object) { return object && (object->GetState() & Object::kStateActive); }

void AIScriptAPIObject::ForceInactive(Object* object, bool force, bool recursive) {
    if (object) object->SetNeverActive(force, recursive);
}

void AIScriptAPIObject::SetReceivesCustomAIEventsWhenInactive(Object* object, bool receives) {
    SetFlag(object, Object::kFlagCustomEventsWhileInactive, receives);
}

bool AIScriptAPIObject::GetReceivesCustomAIEventsWhenInactive(Object* object) {
    return object && (object->GetFlags() & Object::kFlagCustomEventsWhileInactive);
}

bool AIScriptAPIObject::GetDistanceToObject(Object* object, Object* other, float& distance) {
    // The output is left untouched on failure, so callers must check the result before they read
    // the distance.
    if (!object || !other) return false;
    const Vector3 a = GetTranslation(object, kGlobalSpace);
    const Vector3 b = GetTranslation(other, kGlobalSpace);
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    // For (1, 2, 3) and (4, 6, 3) the differences are -3, -4 and 0, which gives the root of 25, a
    // distance of 5.
    distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    return true;
}

float AIScriptAPIObject::GetBoundingSphereRadius(Object* object) {
    return object ? WithFreshBounds(object)->GetBoundingSphere().radius : 0.0f;
}

Vector3 AIScriptAPIObject::GetBoundingSphereCenter(Object* object) {
    return object ? WithFreshBounds(object)->GetBoundingSphere().center : Vector3(FLT_MAX, FLT_MAX, FLT_MAX);
}

Vector3 AIScriptAPIObject::GetBoundingBoxMin(Object* object) {
    // Without an object the minimum is FLT_MAX and the maximum -FLT_MAX. Such a box is inverted on
    // each axis, so it contains no point and can be told from a real box of size zero.
    return object ? WithFreshBounds(object)->GetBoundingBox().min : Vector3(FLT_MAX, FLT_MAX, FLT_MAX);
}

Vector3 AIScriptAPIObject::GetBoundingBoxMax(Object* object) {
    return object ? WithFreshBounds(object)->GetBoundingBox().max : Vector3(-FLT_MAX, -FLT_MAX, -FLT_MAX);
}

bool AIScriptAPIObject::SetSoundBank(Object* object, StringView bankName) {
    // The controller and bank types are deduced from these member pointers, so the resource type
    // has to fit the setter: SetBank casts the resource to the setter's bank type without a check.
    return SetBank(object, bankName, Resource::kTypeSoundBank, &Object::GetSoundController,
                   &Object::CreateSoundController, &Object::DestroySoundController, &SoundController::SetSoundBank);
}

bool AIScriptAPIObject::SetAnimBank(Object* object, StringView bankName) {
    return SetBank(object, bankName, Resource::kTypeAnimBank, &Object::GetAnimController,
                   &Object::CreateAnimController, &Object::DestroyAnimController, &AnimController::SetAnimBank);
}

bool AIScriptAPIObject::HasController(Object* object, u32 type) {
    // The position in the table is the number scripts pass, so the order must not change and a new
    // controller belongs at the end.
    static const u32 kFlags[] = {Object::kControllerFlags,       Object::kFlagHasAIController,
                                 Object::kFlagHasAnimController, Object::kFlagHasDYNController,
                                 Object::kFlagHasNAVController,  Object::kFlagHasSoundController};
    // The bound has to match the table's length, as it keeps the read inside it: type 5 reads the
    // last entry and 6 gives false. For type 0 one bit of kControllerFlags is enough.
    return object && type < 6 && (object->GetFlags() & kFlags[type]);
}

}  // namespace EngineCore
}  // namespace Velmora
