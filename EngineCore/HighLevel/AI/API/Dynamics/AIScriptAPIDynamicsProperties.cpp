// The "dynamics" package's stored properties: the scalar row table with its setters and getters,
// damping, the switches and the collision filter bits.
#include "EngineCore/HighLevel/AI/API/Dynamics/AIScriptAPIDynamics.h"
#include "EngineCore/HighLevel/Dynamics/DYNController.h"

namespace Velmora {
namespace EngineCore {

namespace {
// One scalar property: how it is read and written, its change bit, whether the value is clamped
// to 0 or more, and what the getter gives without a controller.
struct ScalarRow {
    // Plain function pointers, so the lambdas in the table must not capture anything; all they
    // need comes in as arguments.
    float (*pGet)(const DYNController&);
    void (*pSet)(DYNController&, float);
    // Handed to RaiseChangeFlags after each write through the row.
    u32 iChange;
    bool bClamped;
    // Used only when there is no controller; it is never written to one.
    float fDefault;
};

// Indexed directly by the Scalar enumerator, so the rows must stand in the enum's order. The two
// speed limits default to large values rather than 0, so an object without a controller does not
// read as limited to standing still.
const ScalarRow kScalarRows[] = {
    {[](const DYNController& c) { return c.GetFriction(); }, [](DYNController& c, float v) { c.SetFriction(v); },
     DYNController::kChangeFriction, true, 0.0f},
    {[](const DYNController& c) { return c.GetBounce(); }, [](DYNController& c, float v) { c.SetBounce(v); },
     DYNController::kChangeBounce, true, 0.0f},
    {[](const DYNController& c) { return c.GetBounceThreshold(); },
     [](DYNController& c, float v) { c.SetBounceThreshold(v); }, DYNController::kChangeBounceThreshold, true, 0.0f},
    {[](const DYNController& c) { return c.GetSoftness(); }, [](DYNController& c, float v) { c.SetSoftness(v); },
     DYNController::kChangeSoftness, true, 0.0f},
    {[](const DYNController& c) { return c.GetAngularSpeedLimit(); },
     [](DYNController& c, float v) { c.SetAngularSpeedLimit(v); }, DYNController::kChangeAngularSpeedLimit, true,
     999.0f},
    {[](const DYNController& c) { return c.GetLinearSpeedLimit(); },
     [](DYNController& c, float v) { c.SetLinearSpeedLimit(v); }, DYNController::kChangeLinearSpeedLimit, true,
     9999.0f},
    {[](const DYNController& c) { return c.GetAutoIdleLinearThreshold(); },
     [](DYNController& c, float v) { c.SetAutoIdle(v, c.GetAutoIdleAngularThreshold(), c.GetAutoIdleTime()); },
     DYNController::kChangeAutoIdleLinearThreshold, false, 0.0f},
    {[](const DYNController& c) { return c.GetAutoIdleAngularThreshold(); },
     [](DYNController& c, float v) { c.SetAutoIdle(c.GetAutoIdleLinearThreshold(), v, c.GetAutoIdleTime()); },
     DYNController::kChangeAutoIdleAngularThreshold, false, 0.0f},
    {[](const DYNController& c) { return c.GetAutoIdleTime(); },
     [](DYNController& c, float v) {
         // SetAutoIdle takes all three values at once, so each of the three auto-idle rows reads
         // the other two back and passes them on. Setting the time to 2 with thresholds 0.1 and
         // 0.3 calls SetAutoIdle(0.1, 0.3, 2).
         c.SetAutoIdle(c.GetAutoIdleLinearThreshold(), c.GetAutoIdleAngularThreshold(), v);
     },
     DYNController::kChangeAutoIdleTime, false, 0.0f},
};
// Relies on kAutoIdleTime being the last enumerator: nine rows need it to be 8. It checks the
// number of rows only, so two swapped rows would still compile and exchange their properties.
static_assert(sizeof(kScalarRows) / sizeof(kScalarRows[0]) == AIScriptAPIDynamics::kAutoIdleTime + 1,
              "one row per scalar property");

// Written so that NaN gives 0.
float AtLeastZero(float value) { return value > 0.0f ? value : 0.0f; }

// Shared by the uniform and the per-axis setters; linear chooses which of the two dampings is
// written and which change bit goes with it.
void SetDamping(Object* object, const Vector3& damping, bool linear) {
    DYNController* controller = AIScriptAPIDynamics::GetController(object);
    if (!controller) return;
    // Each axis is clamped on its own, so (-1, 0.5, NaN) is stored as (0, 0.5, 0) and one bad
    // component does not spoil the others.
    const Vector3 clamped(AtLeastZero(damping.x), AtLeastZero(damping.y), AtLeastZero(damping.z));
    if (linear) {
        controller->SetLinearDamping(clamped);
        controller->RaiseChangeFlags(DYNController::kChangeLinearDamping);
    } else {
        controller->SetAngularDamping(clamped);
        controller->RaiseChangeFlags(DYNController::kChangeAngularDamping);
    }
}

// The setting bit says what is stored and the change bit says what is reported. They are separate
// numberings, so each caller must pass a matching pair.
void Switch(Object* object, u16 setting, u32 change, bool enable) {
    DYNController* controller = AIScriptAPIDynamics::GetController(object);
    if (!controller) return;
    // All switches share one 16-bit word, so it is read first and written back whole; writing the
    // setting alone would turn the others off.
    const u16 settings = controller->GetSettings();
    // With settings 0101 and setting 0100 in binary, disabling gives 0001 and enabling leaves
    // 0101.
    controller->SetSettings(enable ? settings | setting : settings & ~setting);
    // Raised on each call, even when the switch already had the requested value.
    controller->RaiseChangeFlags(change);
}

// The 16-bit set with bit (number modulo 32) changed; bits 16 to 31 fall outside it.
u16 WithBit(u16 bits, u32 number, bool value) {
    // The modulo keeps the shift below 32, since shifting a 32-bit value by 32 or more is
    // undefined. Number 35 therefore means bit 3.
    const u32 bit = 1u << (number % 32);
    const u32 changed = value ? bits | bit : bits & ~bit;
    // The cast drops the upper half, so setting number 20 returns the set unchanged, while setting
    // number 3 in an empty set gives 8.
    return static_cast<u16>(changed);
}
// Follows the same numbering as WithBit: with bits equal to 8, number 35 looks at bit 3 and gives
// true. Numbers that land on 16 to 31 give false, because only zeros are left after the shift.
bool HasBit(u16 bits, u32 number) { return (bits >> (number % 32)) & 1u; }
}  // namespace

// The property is a template argument, so each one has its own function address, which the Lua
// bindings take as their target.
template <AIScriptAPIDynamics::Scalar S>
void AIScriptAPIDynamics::SetScalar(Object* object, float value) {
    DYNController* controller = GetController(object);
    if (!controller) return;
    const ScalarRow& row = kScalarRows[S];
    // Rows that are not clamped, which are the three auto-idle ones, pass negative values and NaN
    // through as given.
    row.pSet(*controller, row.bClamped ? AtLeastZero(value) : value);
    controller->RaiseChangeFlags(row.iChange);
}

// Reads through the same row as SetScalar, so a getter returns the clamped value: after setting
// friction to -1 it gives 0. Without a controller the angular speed limit reads 999 and the linear
// one 9999.
template <AIScriptAPIDynamics::Scalar S>
float AIScriptAPIDynamics::GetScalar(Object* object) {
    const DYNController* controller = GetController(object);
    return controller ? kScalarRows[S].pGet(*controller) : kScalarRows[S].fDefault;
}

// The template bodies are defined in this .cpp, so code elsewhere can link only to the
// instantiations listed here. A new scalar property needs its line as well as its row.
template void AIScriptAPIDynamics::SetScalar<AIScriptAPIDynamics::kFriction>(Object*, float);
template void AIScriptAPIDynamics::SetScalar<AIScriptAPIDynamics::kBounce>(Object*, float);
template void AIScriptAPIDynamics::SetScalar<AIScriptAPIDynamics::kBounceThreshold>(Object*, float);
template void AIScriptAPIDynamics::SetScalar<AIScriptAPIDynamics::kSoftness>(Object*, float);
template void AIScriptAPIDynamics::SetScalar<AIScriptAPIDynamics::kAngularSpeedLimit>(Object*, float);
template void AIScriptAPIDynamics::SetScalar<AIScriptAPIDynamics::kLinearSpeedLimit>(Object*, float);
template void AIScriptAPIDynamics::SetScalar<AIScriptAPIDynamics::kAutoIdleLinearThreshold>(Object*, float);
template void AIScriptAPIDynamics::SetScalar<AIScriptAPIDynamics::kAutoIdleAngularThreshold>(Object*, float);
template void AIScriptAPIDynamics::SetScalar<AIScriptAPIDynamics::kAutoIdleTime>(Object*, float);
// Getters are instantiated for the first six properties only; binding a getter for an auto-idle
// value would need a further line here.
template float AIScriptAPIDynamics::GetScalar<AIScriptAPIDynamics::kFriction>(Object*);
template float AIScriptAPIDynamics::GetScalar<AIScriptAPIDynamics::kBounce>(Object*);
template float AIScriptAPIDynamics::GetScalar<AIScriptAPIDynamics::kBounceThreshold>(Object*);
template float AIScriptAPIDynamics::GetScalar<AIScriptAPIDynamics::kSoftness>(Object*);
template float AIScriptAPIDynamics::GetScalar<AIScriptAPIDynamics::kAngularSpeedLimit>(Object*);
template float AIScriptAPIDynamics::GetScalar<AIScriptAPIDynamics::kLinearSpeedLimit>(Object*);

// Spreads one coefficient over the three axes, so 0.2 is stored as (0.2, 0.2, 0.2) and replaces
// values set per axis before.
void AIScriptAPIDynamics::SetLinearDamping(Object* object, float coefficient) {
    SetDamping(object, Vector3(coefficient, coefficient, coefficient), true);
}
void AIScriptAPIDynamics::SetLinearDampingEx(Object* object, float x, float y, float z) {
    SetDamping(object, Vector3(x, y, z), true);
}
// Returns the vector after clamping, so a negative coefficient passed to the setter reads back as
// 0.
Vector3 AIScriptAPIDynamics::GetLinearDamping(Object* object) {
    const DYNController* controller = GetController(object);
    return controller ? controller->GetLinearDamping() : Vector3();
}
// The false sends the value to the angular damping; the linear one keeps its value.
void AIScriptAPIDynamics::SetAngularDamping(Object* object, float coefficient) {
    SetDamping(object, Vector3(coefficient, coefficient, coefficient), false);
}
void AIScriptAPIDynamics::SetAngularDampingEx(Object* object, float x, float y, float z) {
    SetDamping(object, Vector3(x, y, z), false);
}
Vector3 AIScriptAPIDynamics::GetAngularDamping(Object* object) {
    const DYNController* controller = GetController(object);
    return controller ? controller->GetAngularDamping() : Vector3();
}

// This and the switches below differ only in the pair of bits they hand to Switch, which does
// nothing without a controller.
void AIScriptAPIDynamics::EnableDynamics(Object* object, bool enable) {
    Switch(object, DYNController::kSettingDynamics, DYNController::kChangeDynamics, enable);
}
void AIScriptAPIDynamics::EnableCollisions(Object* object, bool enable) {
    Switch(object, DYNController::kSettingCollisions, DYNController::kChangeCollisions, enable);
}
void AIScriptAPIDynamics::EnableRotations(Object* object, bool enable) {
    Switch(object, DYNController::kSettingRotations, DYNController::kChangeRotations, enable);
}
// Raises kChangeGuardBoxSwitch, not the kChangeGuardBox that SetGuardBox uses, so turning the box
// on or off is reported apart from a change of its corners.
void AIScriptAPIDynamics::EnableGuardBox(Object* object, bool enable) {
    Switch(object, DYNController::kSettingGuardBox, DYNController::kChangeGuardBoxSwitch, enable);
}
void AIScriptAPIDynamics::EnableGravity(Object* object, bool enable) {
    Switch(object, DYNController::kSettingGravity, DYNController::kChangeGravity, enable);
}
// Changes the switch only; the thresholds and the time are kept and set through their scalar rows.
void AIScriptAPIDynamics::EnableAutoIdle(Object* object, bool enable) {
    Switch(object, DYNController::kSettingAutoIdle, DYNController::kChangeAutoIdle, enable);
}
// Writes the idle bit itself, which is a different setting from the auto-idle switch above.
void AIScriptAPIDynamics::SetIdle(Object* object, bool idle) {
    Switch(object, DYNController::kSettingIdle, DYNController::kChangeIdle, idle);
}
// An object without a controller counts as idle, so a false result also tells that a controller
// exists.
bool AIScriptAPIDynamics::IsIdle(Object* object) {
    const DYNController* controller = GetController(object);
    return !controller || (controller->GetSettings() & DYNController::kSettingIdle);
}

void AIScriptAPIDynamics::SetCollisionCategoryBit(Object* object, u32 bit, bool value) {
    DYNController* controller = GetController(object);
    if (!controller) return;
    // SetCollisionBits takes both sets together, so the mask is read back and passed on unchanged.
    controller->SetCollisionBits(WithBit(controller->GetCollisionCategoryBits(), bit, value),
                                 controller->GetCollisionMaskBits());
    controller->RaiseChangeFlags(DYNController::kChangeCollisionBits);
}
// False has three possible causes: the bit is clear, there is no controller, or the number lands
// outside the 16 bits.
bool AIScriptAPIDynamics::GetCollisionCategoryBit(Object* object, u32 bit) {
    const DYNController* controller = GetController(object);
    return controller && HasBit(controller->GetCollisionCategoryBits(), bit);
}
void AIScriptAPIDynamics::SetCollisionMaskBit(Object* object, u32 bit, bool value) {
    DYNController* controller = GetController(object);
    if (!controller) return;
    // The counterpart of the category setter: here the category bits are passed through and the
    // mask is edited. Both raise the same change bit.
    controller->SetCollisionBits(controller->GetCollisionCategoryBits(),
                                 WithBit(controller->GetCollisionMaskBits(), bit, value));
    controller->RaiseChangeFlags(DYNController::kChangeCollisionBits);
}
// Uses the category getter's numbering, so 0 and 32 ask about the same bit.
bool AIScriptAPIDynamics::GetCollisionMaskBit(Object* object, u32 bit) {
    const DYNController* controller = GetController(object);
    return controller && HasBit(controller->GetCollisionMaskBits(), bit);
}

}  // namespace EngineCore
}  // namespace Velmora
