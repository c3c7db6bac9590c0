// The "dynamics" package's native bindings, each one call of AIScriptAPIDynamics as its script
// twin.
#include "EngineCore/HighLevel/AI/API/AIScriptAPINative.h"
#include "EngineCore/HighLevel/AI/API/Dynamics/AIScriptAPIDynamics.h"
#include "EngineCore/HighLevel/AI/API/Dynamics/AIScriptAPI_Dynamics.h"

namespace Velmora {
namespace EngineCore {

// Native callers reach the rigid-body operations through these thin functions, which keep no state
// of their own. A call arrives as argc, args and results, goes unchanged into an
// AIScriptAPINativeBinding instantiated for one AIScriptAPIDynamics member, and the int that comes
// back is returned as it is. Most properties with a plain number share the SetScalar and GetScalar
// templates, and joint settings share SetJointVector and SetJointScalar, so there the constant in
// the angle brackets decides what is touched. The functions do not call each other, and any order
// between them, such as creating a body before changing it, is left to the caller.
int KVEX_AIScriptAPI_dynamics_getBodyType(AISCRIPTAPI_NATIVE_PARAMETERS) {
    // The operation is a template argument, not a run-time one, so each binding is fixed at
    // compile time and needs no lookup by name. The names argc, args and results come out of the
    // AISCRIPTAPI_NATIVE_PARAMETERS macro; renaming them there breaks every body in this file.
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::GetBodyType>(argc, args, results);
}
// The shape is chosen by which function is called, not by an argument: sphere, box and capsule
// each have their own operation. A new simple shape therefore needs its own operation, its own row
// in the .def file and its own function here.
int KVEX_AIScriptAPI_dynamics_createSphereBody(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::CreateSphereBody>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_createBoxBody(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::CreateBoxBody>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_createCapsuleBody(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::CreateCapsuleBody>(argc, args, results);
}
// A composite body is built over several calls instead of one: this one starts it, the three
// geometry bindings add parts, and finalizeCompositeBody closes it. No progress is recorded at
// this level, so the sequence lives in the caller and in the state that AIScriptAPIDynamics works
// on.
int KVEX_AIScriptAPI_dynamics_createCompositeBody(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::CreateCompositeBody>(argc, args, results);
}
// Adding a part has an operation separate from CreateSphereBody, although both deal with a sphere.
// Pointing this binding at the create operation would still compile, since both are instantiated
// in this file, but would start a simple body where a part was meant.
int KVEX_AIScriptAPI_dynamics_addCompositeBodySphereGeometry(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::AddCompositeBodySphereGeometry>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_addCompositeBodyBoxGeometry(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::AddCompositeBodyBoxGeometry>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_addCompositeBodyCapsuleGeometry(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::AddCompositeBodyCapsuleGeometry>(argc, args, results);
}
// Belongs after the last geometry call. For a body made of a sphere and a box the calls run
// createCompositeBody, addCompositeBodySphereGeometry, addCompositeBodyBoxGeometry,
// finalizeCompositeBody: four separate trips through the native binding, with nothing carried
// between them in these functions.
int KVEX_AIScriptAPI_dynamics_finalizeCompositeBody(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::FinalizeCompositeBody>(argc, args, results);
}
// One destroy binding stands against the four create bindings, so the caller does not state the
// kind of body here. Whatever differs between a simple and a composite body on removal has to be
// settled inside DestroyBody.
int KVEX_AIScriptAPI_dynamics_destroyBody(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::DestroyBody>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_setOffset(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::SetOffset>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_getOffset(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::GetOffset>(argc, args, results);
}
// Mass has its own pair of operations and is not one of the SetScalar constants, although it too
// is set and read by a pair of bindings. Code that changes the shared scalar path therefore does
// not reach mass.
int KVEX_AIScriptAPI_dynamics_setMass(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::SetMass>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_getMass(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::GetMass>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_setKinematic(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::SetKinematic>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_isKinematic(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::IsKinematic>(argc, args, results);
}
// First of the bindings that share one template. SetScalar takes the property as a compile-time
// constant, so setFriction and setBounce are two instantiations of the same member and differ only
// in kFriction against kBounce. A change to the SetScalar template affects every property set
// through it, speed limits and auto idle values included.
int KVEX_AIScriptAPI_dynamics_setFriction(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::SetScalar<AIScriptAPIDynamics::kFriction>>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_getFriction(AISCRIPTAPI_NATIVE_PARAMETERS) {
    // The getter must name the same constant as its setter. Writing kBounce here would compile
    // without complaint, because GetScalar is instantiated with it a few functions below, and
    // friction would then read back as the bounce value.
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::GetScalar<AIScriptAPIDynamics::kFriction>>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_setBounce(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::SetScalar<AIScriptAPIDynamics::kBounce>>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_getBounce(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::GetScalar<AIScriptAPIDynamics::kBounce>>(argc, args, results);
}
// Bounce and its threshold are two independent constants, so setting one does not pass through the
// other. Their names differ by one word only, which makes them easy to swap when copying a
// binding.
int KVEX_AIScriptAPI_dynamics_setBounceThreshold(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::SetScalar<AIScriptAPIDynamics::kBounceThreshold>>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_getBounceThreshold(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::GetScalar<AIScriptAPIDynamics::kBounceThreshold>>(argc, args, results);
}
// Damping is outside the SetScalar family and has operations of its own, for linear and angular
// alike. To change how damping is stored or checked, look at these named members and not at the
// scalar template.
int KVEX_AIScriptAPI_dynamics_setLinearDamping(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::SetLinearDamping>(argc, args, results);
}
// The Ex form is bound to a different member from the plain setter, not to the same one with more
// arguments. Both forms have to be kept in step by hand if the rules for damping change, while a
// single getter, getLinearDamping, serves the pair.
int KVEX_AIScriptAPI_dynamics_setLinearDampingEx(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::SetLinearDampingEx>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_getLinearDamping(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::GetLinearDamping>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_setAngularDamping(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::SetAngularDamping>(argc, args, results);
}
// Mirrors the linear case: two setters, each with its own operation, and one getter. The linear
// and angular sets share no template here, so a change to one is not picked up by the other.
int KVEX_AIScriptAPI_dynamics_setAngularDampingEx(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::SetAngularDampingEx>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_getAngularDamping(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::GetAngularDamping>(argc, args, results);
}
// Force, torque and the two impulses are four distinct operations, and the choice is made by the
// function name alone. No flag for the kind of push is added on the way, so the operation has to
// know from its own identity what it applies.
int KVEX_AIScriptAPI_dynamics_addForce(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::AddForce>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_addTorque(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::AddTorque>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_addLinearImpulse(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::AddLinearImpulse>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_addAngularImpulse(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::AddAngularImpulse>(argc, args, results);
}
// Velocities are bound to named operations, while the speed limits beside them go through
// SetScalar and GetScalar. The two groups therefore take different code paths even though scripts
// see them as neighbours.
int KVEX_AIScriptAPI_dynamics_getAngularVelocity(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::GetAngularVelocity>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_setAngularVelocity(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::SetAngularVelocity>(argc, args, results);
}
// kAngularSpeedLimit and kLinearSpeedLimit feed the same template, so only the constant keeps the
// angular limit apart from the linear one. Check both the setter and the getter when editing
// either.
int KVEX_AIScriptAPI_dynamics_setAngularSpeedLimit(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::SetScalar<AIScriptAPIDynamics::kAngularSpeedLimit>>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_getAngularSpeedLimit(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::GetScalar<AIScriptAPIDynamics::kAngularSpeedLimit>>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_getLinearVelocity(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::GetLinearVelocity>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_setLinearVelocity(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::SetLinearVelocity>(argc, args, results);
}
// Speed has a read binding of its own next to getLinearVelocity, so a caller that needs only the
// speed does not have to fetch the velocity and work it out.
int KVEX_AIScriptAPI_dynamics_getLinearSpeed(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::GetLinearSpeed>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_setLinearSpeedLimit(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::SetScalar<AIScriptAPIDynamics::kLinearSpeedLimit>>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_getLinearSpeedLimit(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::GetScalar<AIScriptAPIDynamics::kLinearSpeedLimit>>(argc, args, results);
}
// Setting the guard box and switching it on are separate operations; enableGuardBox is the other
// half. This binding does not call that one, so a caller should not count on the wrapper to do
// both.
int KVEX_AIScriptAPI_dynamics_setGuardBox(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::SetGuardBox>(argc, args, results);
}
// The enable bindings come without disable twins, so the wanted state can reach the operation only
// through args. Each switch has its own member, which means that turning one on or off involves no
// other switch at this level.
int KVEX_AIScriptAPI_dynamics_enableDynamics(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::EnableDynamics>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_enableCollisions(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::EnableCollisions>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_enableRotations(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::EnableRotations>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_enableGuardBox(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::EnableGuardBox>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_enableGravity(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::EnableGravity>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_enableAutoIdle(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::EnableAutoIdle>(argc, args, results);
}
// Category and mask are two separate settings with parallel names. Exchanging
// SetCollisionCategoryBit and SetCollisionMaskBit between their bindings would still compile and
// would show only as wrong filtering, so compare the function name with the member name after any
// edit.
int KVEX_AIScriptAPI_dynamics_setCollisionCategoryBit(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::SetCollisionCategoryBit>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_getCollisionCategoryBit(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::GetCollisionCategoryBit>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_setCollisionMaskBit(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::SetCollisionMaskBit>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_getCollisionMaskBit(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::GetCollisionMaskBit>(argc, args, results);
}
// The three auto idle settings use SetScalar as friction does, but this file instantiates no
// GetScalar for them. A caller that wants to restore an earlier value should therefore keep it
// when setting it.
int KVEX_AIScriptAPI_dynamics_setAutoIdleLinearThreshold(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::SetScalar<AIScriptAPIDynamics::kAutoIdleLinearThreshold>>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_setAutoIdleAngularThreshold(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::SetScalar<AIScriptAPIDynamics::kAutoIdleAngularThreshold>>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_setAutoIdleTime(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::SetScalar<AIScriptAPIDynamics::kAutoIdleTime>>(argc, args, results);
}
// Acts on the idle state itself, whereas the auto idle bindings above set thresholds and a time,
// and enableAutoIdle is the switch. SetIdle is a direct operation and does not go through the
// scalar template.
int KVEX_AIScriptAPI_dynamics_setIdle(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::SetIdle>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_isIdle(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::IsIdle>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_getLastCollisionTime(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::GetLastCollisionTime>(argc, args, results);
}
// Gives the count that goes with the three At bindings below, so it is the call to make before
// walking the contacts.
int KVEX_AIScriptAPI_dynamics_getLastCollisionContactCount(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::GetLastCollisionContactCount>(argc, args, results);
}
// Position, normal and object of a contact are fetched by three separate calls. To describe one
// contact completely the caller has to ask for the same contact each time; no wrapper remembers
// which one was read last.
int KVEX_AIScriptAPI_dynamics_getLastCollisionContactPositionAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::GetLastCollisionContactPositionAt>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_getLastCollisionContactNormalAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::GetLastCollisionContactNormalAt>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_getLastCollisionContactObjectAt(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::GetLastCollisionContactObjectAt>(argc, args, results);
}
// Each joint kind has its own create operation, and the settings further down repeat the kind in
// their names. The kind chosen here decides which family of setters applies: a ball joint goes
// with setBallJointAnchor, not with setHingeJointAnchor.
int KVEX_AIScriptAPI_dynamics_createBallJoint(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::CreateBallJoint>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_createSliderJoint(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::CreateSliderJoint>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_createHingeJoint(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::CreateHingeJoint>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_createHinge2Joint(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::CreateHinge2Joint>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_createUniversalJoint(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::CreateUniversalJoint>(argc, args, results);
}
// Serves all five create bindings, so the joint kind is not known from the call and has to be
// found by DestroyJoint.
int KVEX_AIScriptAPI_dynamics_destroyJoint(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::DestroyJoint>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_setBallJointAnchor(AISCRIPTAPI_NATIVE_PARAMETERS) {
    // Joint settings are split over two templates: SetJointVector for anchors and axes,
    // SetJointScalar for limits and the other single values. The constant carries both the joint
    // kind and the setting, while the joint itself is identified only at run time, so the compiler
    // cannot tell whether the two agree.
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::SetJointVector<AIScriptAPIDynamics::kBallJointAnchor>>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_setSliderJointAxis(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::SetJointVector<AIScriptAPIDynamics::kSliderJointAxis>>(argc, args, results);
}
// Example of the path: this function instantiates SetJointScalar with
// kSliderJointAxisExtensionLimitMin, and the Max binding below does the same with the constant
// ending in Max. The two ends of the range are thus set by separate calls, and a caller changing
// both passes through a moment when only one is new.
int KVEX_AIScriptAPI_dynamics_setSliderJointAxisExtensionLimitMin(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::SetJointScalar<AIScriptAPIDynamics::kSliderJointAxisExtensionLimitMin>>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_setSliderJointAxisExtensionLimitMax(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::SetJointScalar<AIScriptAPIDynamics::kSliderJointAxisExtensionLimitMax>>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_setSliderJointAxisExtensionLimitERP(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::SetJointScalar<AIScriptAPIDynamics::kSliderJointAxisExtensionLimitERP>>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_setSliderJointAxisExtensionLimitCFM(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::SetJointScalar<AIScriptAPIDynamics::kSliderJointAxisExtensionLimitCFM>>(argc, args, results);
}
// Among the limit settings bound here, Bounce exists for the slider alone; the hinge, hinge2 and
// universal groups stop at Min, Max, ERP and CFM. Do not expect a matching constant when copying
// this group to another joint.
int KVEX_AIScriptAPI_dynamics_setSliderJointAxisExtensionLimitBounce(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::SetJointScalar<AIScriptAPIDynamics::kSliderJointAxisExtensionLimitBounce>>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_setHingeJointAnchor(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::SetJointVector<AIScriptAPIDynamics::kHingeJointAnchor>>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_setHingeJointAxis(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::SetJointVector<AIScriptAPIDynamics::kHingeJointAxis>>(argc, args, results);
}
// The hinge has a single axis, so its constants carry no axis number. The two-axis joints below
// put Axis1 or Axis2 into the name, and that digit is then the only thing separating otherwise
// equal settings.
int KVEX_AIScriptAPI_dynamics_setHingeJointAxisAngleLimitMin(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::SetJointScalar<AIScriptAPIDynamics::kHingeJointAxisAngleLimitMin>>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_setHingeJointAxisAngleLimitMax(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::SetJointScalar<AIScriptAPIDynamics::kHingeJointAxisAngleLimitMax>>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_setHingeJointAxisAngleLimitERP(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::SetJointScalar<AIScriptAPIDynamics::kHingeJointAxisAngleLimitERP>>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_setHingeJointAxisAngleLimitCFM(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::SetJointScalar<AIScriptAPIDynamics::kHingeJointAxisAngleLimitCFM>>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_setHinge2JointAnchor(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::SetJointVector<AIScriptAPIDynamics::kHinge2JointAnchor>>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_setHinge2JointAxis1(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::SetJointVector<AIScriptAPIDynamics::kHinge2JointAxis1>>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_setHinge2JointAxis2(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::SetJointVector<AIScriptAPIDynamics::kHinge2JointAxis2>>(argc, args, results);
}
// The two axes of a hinge2 joint are not interchangeable in these bindings: angle limits and
// suspension are given for Axis1, motor settings for Axis2. Changing the digit in one of these
// constants would name a setting that no binding here uses.
int KVEX_AIScriptAPI_dynamics_setHinge2JointAxis1AngleLimitMin(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::SetJointScalar<AIScriptAPIDynamics::kHinge2JointAxis1AngleLimitMin>>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_setHinge2JointAxis1AngleLimitMax(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::SetJointScalar<AIScriptAPIDynamics::kHinge2JointAxis1AngleLimitMax>>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_setHinge2JointAxis1AngleLimitERP(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::SetJointScalar<AIScriptAPIDynamics::kHinge2JointAxis1AngleLimitERP>>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_setHinge2JointAxis1AngleLimitCFM(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::SetJointScalar<AIScriptAPIDynamics::kHinge2JointAxis1AngleLimitCFM>>(argc, args, results);
}
// Speed limit and acceleration of the motor are set by two calls, in either order as far as these
// functions are concerned, since neither looks at the other.
int KVEX_AIScriptAPI_dynamics_setHinge2JointAxis2MotorSpeedLimit(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::SetJointScalar<AIScriptAPIDynamics::kHinge2JointAxis2MotorSpeedLimit>>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_setHinge2JointAxis2MotorAcceleration(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::SetJointScalar<AIScriptAPIDynamics::kHinge2JointAxis2MotorAcceleration>>(argc, args, results);
}
// Suspension has its own ERP and CFM constants beside those of the Axis1 angle limit. The names
// end alike, so check the middle part: AngleLimit and Suspension lead to different settings of the
// same axis.
int KVEX_AIScriptAPI_dynamics_setHinge2JointAxis1SuspensionERP(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::SetJointScalar<AIScriptAPIDynamics::kHinge2JointAxis1SuspensionERP>>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_setHinge2JointAxis1SuspensionCFM(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::SetJointScalar<AIScriptAPIDynamics::kHinge2JointAxis1SuspensionCFM>>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_setUniversalJointAnchor(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::SetJointVector<AIScriptAPIDynamics::kUniversalJointAnchor>>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_setUniversalJointAxis1(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::SetJointVector<AIScriptAPIDynamics::kUniversalJointAxis1>>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_setUniversalJointAxis2(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::SetJointVector<AIScriptAPIDynamics::kUniversalJointAxis2>>(argc, args, results);
}
// Unlike hinge2, the universal joint has the same four angle limit settings on both axes. Limiting
// both axes fully in range takes four calls: Min and Max for Axis1, then Min and Max for Axis2.
int KVEX_AIScriptAPI_dynamics_setUniversalJointAxis1AngleLimitMin(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::SetJointScalar<AIScriptAPIDynamics::kUniversalJointAxis1AngleLimitMin>>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_setUniversalJointAxis1AngleLimitMax(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::SetJointScalar<AIScriptAPIDynamics::kUniversalJointAxis1AngleLimitMax>>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_setUniversalJointAxis1AngleLimitERP(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::SetJointScalar<AIScriptAPIDynamics::kUniversalJointAxis1AngleLimitERP>>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_setUniversalJointAxis1AngleLimitCFM(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::SetJointScalar<AIScriptAPIDynamics::kUniversalJointAxis1AngleLimitCFM>>(argc, args, results);
}
// Every constant in this second group has a twin with Axis1 that also compiles in its place. Such
// a slip would leave the second axis unset and overwrite the first, so the digit has to match the
// function name.
int KVEX_AIScriptAPI_dynamics_setUniversalJointAxis2AngleLimitMin(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::SetJointScalar<AIScriptAPIDynamics::kUniversalJointAxis2AngleLimitMin>>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_setUniversalJointAxis2AngleLimitMax(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::SetJointScalar<AIScriptAPIDynamics::kUniversalJointAxis2AngleLimitMax>>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_setUniversalJointAxis2AngleLimitERP(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::SetJointScalar<AIScriptAPIDynamics::kUniversalJointAxis2AngleLimitERP>>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_setUniversalJointAxis2AngleLimitCFM(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::SetJointScalar<AIScriptAPIDynamics::kUniversalJointAxis2AngleLimitCFM>>(argc, args, results);
}
// From here on the bindings concern the body again, not a joint. Their place after the joint
// settings has no effect, because each function is declared in the header and is independent of
// its neighbours.
int KVEX_AIScriptAPI_dynamics_setCenterOfGravityOffset(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::SetCenterOfGravityOffset>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_getCenterOfGravityOffset(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::GetCenterOfGravityOffset>(argc, args, results);
}
// Uses the same scalar template as friction and bounce, far above. A further property of this sort
// needs a constant that SetScalar and GetScalar handle, a row in the .def file for each direction,
// and a function here whose name matches that row; otherwise the declared function is left without
// a body.
int KVEX_AIScriptAPI_dynamics_setSoftness(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::SetScalar<AIScriptAPIDynamics::kSoftness>>(argc, args, results);
}
int KVEX_AIScriptAPI_dynamics_getSoftness(AISCRIPTAPI_NATIVE_PARAMETERS) {
    return AIScriptAPINativeBinding<&AIScriptAPIDynamics::GetScalar<AIScriptAPIDynamics::kSoftness>>(argc, args, results);
}

}  // namespace EngineCore
}  // namespace Velmora
