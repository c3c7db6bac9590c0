// The "dynamics" package's motion operations (forces, impulses, velocities, the guard box) with
// their spaces, and the contacts of the last collision.
#include "EngineCore/HighLevel/AI/API/Dynamics/AIScriptAPIDynamics.h"
#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/Dynamics/DYNController.h"
#include "EngineCore/HighLevel/Object/Object.h"

namespace Velmora {
namespace EngineCore {

namespace {
// A direction of the space turned into global space: only rotations apply.
Vector3 IntoGlobal(const Object& object, Vector3 v, u32 space) {
    // Space values other than the two tested here match no branch, so their vector comes back
    // unchanged, as already global.
    const Transform& transform = object.GetTransform();
    if (space == kParentSpace) {
        // An object without a parent transform has global space as its parent space, so v stays as
        // it is. With a parent, it is the parent's local-to-global step that applies, not the
        // object's own.
        if (const Transform* parent = transform.GetParent()) parent->LocalToGlobal(v, false, true, false, true);
    } else if (space == kLocalSpace) {
        transform.LocalToGlobal(v, false, true, false, true);
    }
    return v;
}
// The way back.
Vector3 OutOfGlobal(const Object& object, Vector3 v, u32 space) {
    // Must stay the inverse of IntoGlobal for the same space value, so that a velocity set in one
    // space reads back in that space with the same components.
    const Transform& transform = object.GetTransform();
    if (space == kParentSpace)
        transform.GlobalToParent(v, false, true, false, true);
    else if (space == kLocalSpace)
        transform.GlobalToLocal(v, false, true, false, true);
    // A space that is neither parent nor local returns the global vector as it came in, matching
    // the fall-through in IntoGlobal.
    return v;
}

// Calls add on the controller with the vector in global space.
template <typename Add>
void AddVector(Object* object, float x, float y, float z, u32 space, Add add) {
    // Without a controller the call does nothing, and the object is dereferenced only after a
    // controller was found. The velocity setters come through here too, so add may replace a value
    // rather than accumulate one.
    if (DYNController* controller = AIScriptAPIDynamics::GetController(object))
        add(*controller, IntoGlobal(*object, Vector3(x, y, z), space));
}

// The contact at index, or null.
const DYNController::Contact* ContactAt(Object* object, u32 index) {
    // The pointer leads into the controller's contact list, so the callers copy the field they
    // want at once and do not keep it.
    const DYNController* controller = AIScriptAPIDynamics::GetController(object);
    // Indexes count from 0: with 3 contacts, 0 to 2 are found and 3 gives null. The controller
    // test has to come first, since the count is read through it.
    if (!controller || index >= controller->GetLastCollisionContacts().GetCount()) return nullptr;
    return &controller->GetLastCollisionContacts()[index];
}
}  // namespace

// Forces and impulses go straight to the controller and raise no change flag here, unlike the
// velocity setters below.
void AIScriptAPIDynamics::AddForce(Object* object, float x, float y, float z, u32 space) {
    AddVector(object, x, y, z, space, [](DYNController& c, const Vector3& v) { c.AddForce(v); });
}
void AIScriptAPIDynamics::AddTorque(Object* object, float x, float y, float z, u32 space) {
    AddVector(object, x, y, z, space, [](DYNController& c, const Vector3& v) { c.AddTorque(v); });
}
void AIScriptAPIDynamics::AddLinearImpulse(Object* object, float x, float y, float z, u32 space) {
    AddVector(object, x, y, z, space, [](DYNController& c, const Vector3& v) { c.AddLinearImpulse(v); });
}
void AIScriptAPIDynamics::AddAngularImpulse(Object* object, float x, float y, float z, u32 space) {
    AddVector(object, x, y, z, space, [](DYNController& c, const Vector3& v) { c.AddAngularImpulse(v); });
}

// Replaces the velocity as a whole: all three components are turned into global space together and
// then stored.
void AIScriptAPIDynamics::SetLinearVelocity(Object* object, float x, float y, float z, u32 space) {
    AddVector(object, x, y, z, space, [](DYNController& c, const Vector3& v) {
        c.SetLinearVelocity(v);
        // Raised after the new value is stored, and inside the lambda, so an object without a
        // controller raises nothing.
        c.RaiseChangeFlags(DYNController::kChangeLinearVelocity);
    });
}
// The controller holds the velocity in global space, so it is turned back into the requested space
// on the way out. Without a controller the result is a default Vector3.
Vector3 AIScriptAPIDynamics::GetLinearVelocity(Object* object, u32 space) {
    const DYNController* controller = GetController(object);
    return controller ? OutOfGlobal(*object, controller->GetLinearVelocity(), space) : Vector3();
}
// Takes the same path as the linear velocity but raises its own change bit, so the two changes
// remain distinguishable.
void AIScriptAPIDynamics::SetAngularVelocity(Object* object, float x, float y, float z, u32 space) {
    AddVector(object, x, y, z, space, [](DYNController& c, const Vector3& v) {
        c.SetAngularVelocity(v);
        c.RaiseChangeFlags(DYNController::kChangeAngularVelocity);
    });
}
Vector3 AIScriptAPIDynamics::GetAngularVelocity(Object* object, u32 space) {
    const DYNController* controller = GetController(object);
    return controller ? OutOfGlobal(*object, controller->GetAngularVelocity(), space) : Vector3();
}
// Needs no space argument, because a rotation does not change a vector's length: a velocity of (3,
// 0, 4) has speed 5 in each of the spaces.
float AIScriptAPIDynamics::GetLinearSpeed(Object* object) {
    const DYNController* controller = GetController(object);
    return controller ? controller->GetLinearVelocity().GetLength() : 0.0f;
}

// The corners are passed on as given, with no space conversion and no sorting of minimum against
// maximum. Storing the box does not switch it on; that is a separate setting, changed by
// EnableGuardBox.
void AIScriptAPIDynamics::SetGuardBox(Object* object, float xmin, float ymin, float zmin, float xmax, float ymax,
                                      float zmax) {
    DYNController* controller = GetController(object);
    if (!controller) return;
    controller->SetGuardBox(Vector3(xmin, ymin, zmin), Vector3(xmax, ymax, zmax));
    controller->RaiseChangeFlags(DYNController::kChangeGuardBox);
}

// Gives an elapsed time, not a point in time. The 0 returned without a controller looks the same
// as a collision that has just happened.
float AIScriptAPIDynamics::GetLastCollisionTime(Object* object) {
    const DYNController* controller = GetController(object);
    return controller ? controller->GetTimeSinceLastCollision() : 0.0f;
}
// The count is the exclusive upper bound for the index taken by the three contact getters below.
u32 AIScriptAPIDynamics::GetLastCollisionContactCount(Object* object) {
    const DYNController* controller = GetController(object);
    return controller ? controller->GetLastCollisionContacts().GetCount() : 0;
}
// The true stored beside the position marks that a contact was found. On a bad index or without a
// controller the result stays as default-constructed.
AIScriptAPIDynamicsVector AIScriptAPIDynamics::GetLastCollisionContactPositionAt(Object* object, u32 index) {
    AIScriptAPIDynamicsVector position;
    if (const DYNController::Contact* contact = ContactAt(object, index)) position = {contact->oPosition, true};
    return position;
}
AIScriptAPIDynamicsVector AIScriptAPIDynamics::GetLastCollisionContactNormalAt(Object* object, u32 index) {
    AIScriptAPIDynamicsVector normal;
    if (const DYNController::Contact* contact = ContactAt(object, index)) normal = {contact->oNormal, true};
    return normal;
}
AIScriptAPIHandleResult AIScriptAPIDynamics::GetLastCollisionContactObjectAt(Object* object, u32 index) {
    AIScriptAPIHandleResult other;
    // Set before the lookup, so the result is marked as an object handle even when no contact is
    // found; only pObject depends on the contact.
    other.iKind = AIStack::kHandleObject;
    if (const DYNController::Contact* contact = ContactAt(object, index)) other.pObject = contact->pOtherObject;
    return other;
}

}  // namespace EngineCore
}  // namespace Velmora
