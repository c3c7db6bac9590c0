// The "dynamics" package's body operations: body kinds and composite shapes, the offset, the mass
// and the kinematic switch.
#include "EngineCore/HighLevel/AI/API/Dynamics/AIScriptAPIDynamics.h"
#include "EngineCore/HighLevel/Dynamics/DYNController.h"
#include "EngineCore/HighLevel/Object/Object.h"

namespace Velmora {
namespace EngineCore {

namespace {
// The object's controller, made when it has none; null for no object or no memory.
DYNController* MakeController(Object* object) {
    // GetController accepts null, but the creation below calls through the object, so null has to
    // leave here.
    if (!object) return nullptr;
    // An existing controller is reused, so its settings survive a change of body shape.
    if (DYNController* controller = AIScriptAPIDynamics::GetController(object)) return controller;
    return object->CreateDYNController() ? object->GetDYNController() : nullptr;
}
// Higher bits are dropped, not clamped: 258 becomes 2 and 256 becomes 0. Whether the result names
// a real axis is left to the controller.
u8 CapsuleAxis(u32 axis) { return static_cast<u8>(axis & 0xFF); }
}  // namespace

// The gate for the operations in this file. The flag is tested before the pointer is read, and a
// null object gives null, so callers need a single test for both cases. A non-null answer also
// proves that the object is not null.
DYNController* AIScriptAPIDynamics::GetController(Object* object) {
    return object && (object->GetFlags() & Object::kFlagHasDYNController) ? object->GetDYNController() : nullptr;
}

AIScriptAPIDynamicsNumber AIScriptAPIDynamics::GetBodyType(Object* object) {
    const DYNController* controller = GetController(object);
    AIScriptAPIDynamicsNumber type;
    // A controller can exist without a body, and that case reads the same as no controller: the
    // result stays as constructed.
    if (controller && controller->GetBodyKind() != DYNController::kBodyNone) {
        type.fValue = static_cast<float>(controller->GetBodyKind());
        type.bFound = true;
    }
    return type;
}

// True means that a controller exists, not that the radius was acceptable; the radius is passed on
// unchecked.
bool AIScriptAPIDynamics::CreateSphereBody(Object* object, float radius) {
    DYNController* controller = MakeController(object);
    if (controller) controller->CreateSphereBody(radius);
    return controller != nullptr;
}

bool AIScriptAPIDynamics::CreateBoxBody(Object* object, float sx, float sy, float sz) {
    DYNController* controller = MakeController(object);
    if (controller) controller->CreateBoxBody(Vector3(sx, sy, sz));
    return controller != nullptr;
}

bool AIScriptAPIDynamics::CreateCapsuleBody(Object* object, float radius, float length, u32 axis) {
    DYNController* controller = MakeController(object);
    if (controller) controller->CreateCapsuleBody(radius, length, CapsuleAxis(axis));
    return controller != nullptr;
}

// The Add and Finalize operations below do not make a controller, so on an object without one this
// call has to come first or they answer false.
bool AIScriptAPIDynamics::CreateCompositeBody(Object* object) {
    DYNController* controller = MakeController(object);
    if (controller) controller->CreateCompositeBody();
    return controller != nullptr;
}

// False means either no controller or a refusal by the controller. The offset comes last here but
// first in the controller's call.
bool AIScriptAPIDynamics::AddCompositeBodySphereGeometry(Object* object, float radius, float ox, float oy, float oz) {
    DYNController* controller = GetController(object);
    return controller && controller->AddCompositeBodySphereGeom(Vector3(ox, oy, oz), radius);
}

// The size and the offset change places on the way: sizes 1, 2, 3 with offset 4, 5, 6 become
// Vector3(4, 5, 6), Vector3(1, 2, 3). Both have the same type, so a mix-up would still compile.
bool AIScriptAPIDynamics::AddCompositeBodyBoxGeometry(Object* object, float sx, float sy, float sz, float ox, float oy,
                                                      float oz) {
    DYNController* controller = GetController(object);
    return controller && controller->AddCompositeBodyBoxGeom(Vector3(ox, oy, oz), Vector3(sx, sy, sz));
}

bool AIScriptAPIDynamics::AddCompositeBodyCapsuleGeometry(Object* object, float radius, float length, u32 axis,
                                                          float ox, float oy, float oz) {
    DYNController* controller = GetController(object);
    return controller &&
           controller->AddCompositeBodyCapsuleGeom(Vector3(ox, oy, oz), radius, length, CapsuleAxis(axis));
}

bool AIScriptAPIDynamics::FinalizeCompositeBody(Object* object) {
    DYNController* controller = GetController(object);
    return controller && controller->FinalizeCompositeBody();
}

void AIScriptAPIDynamics::DestroyBody(Object* object) {
    // The call through the object needs no null test of its own, since GetController answers null
    // for a null object.
    if (GetController(object)) object->DestroyDYNController();
}

void AIScriptAPIDynamics::SetOffset(Object* object, float x, float y, float z) {
    if (DYNController* controller = GetController(object)) controller->SetBodyOffset(Vector3(x, y, z));
}

Vector3 AIScriptAPIDynamics::GetOffset(Object* object) {
    const DYNController* controller = GetController(object);
    return controller ? controller->GetBodyOffset() : Vector3();
}

void AIScriptAPIDynamics::SetMass(Object* object, float mass) {
    DYNController* controller = GetController(object);
    if (!controller) return;
    // Read once and written back below with one bit changed, so a setting altered between the read
    // and the write would be lost.
    const u16 settings = controller->GetSettings();
    const bool kinematic = (settings & DYNController::kSettingKinematic) != 0;
    // An exact comparison: a floating-point infinity does not match and is stored as an ordinary
    // mass.
    if (mass == DYNController::kInfiniteMass) {
        // Already kinematic, so no change bit is raised and the dynamics step has nothing to redo.
        if (kinematic) return;
        // The stored mass is left alone. With mass 5, passing kInfiniteMass makes the body
        // kinematic while GetMass still gives 5; passing 3 afterwards stores 3 and makes it
        // dynamic again.
        controller->SetSettings(settings | DYNController::kSettingKinematic);
        controller->RaiseChangeFlags(DYNController::kChangeKinematic);
        return;
    }
    // Written so that NaN gives 0.
    controller->SetMass(mass > 0.0f ? mass : 0.0f);
    // Raised even when the mass is the same as before.
    controller->RaiseChangeFlags(DYNController::kChangeMass);
    if (!kinematic) return;
    controller->SetSettings(settings & ~DYNController::kSettingKinematic);
    controller->RaiseChangeFlags(DYNController::kChangeKinematic);
}

// Gives the stored mass for a kinematic body as well, never a sign that it is kinematic; ask
// IsKinematic for that.
float AIScriptAPIDynamics::GetMass(Object* object) {
    const DYNController* controller = GetController(object);
    return controller ? controller->GetMass() : 0.0f;
}

void AIScriptAPIDynamics::SetKinematic(Object* object, bool kinematic) {
    DYNController* controller = GetController(object);
    // The toggle below is right only because equal states leave here. The null test has to be
    // separate: IsKinematic is false without a controller, so a request for true would otherwise
    // reach a null pointer.
    if (!controller || IsKinematic(object) == kinematic) return;
    controller->SetSettings(controller->GetSettings() ^ DYNController::kSettingKinematic);
    controller->RaiseChangeFlags(DYNController::kChangeKinematic);
}

bool AIScriptAPIDynamics::IsKinematic(Object* object) {
    const DYNController* controller = GetController(object);
    return controller && (controller->GetSettings() & DYNController::kSettingKinematic);
}

void AIScriptAPIDynamics::SetCenterOfGravityOffset() {}

Vector3 AIScriptAPIDynamics::GetCenterOfGravityOffset() { return Vector3(); }

}  // namespace EngineCore
}  // namespace Velmora
