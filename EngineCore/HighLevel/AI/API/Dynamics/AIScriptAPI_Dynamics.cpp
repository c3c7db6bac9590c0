// The "dynamics" package: its tables and bindings, each one call of AIScriptAPIDynamics.
#include "EngineCore/HighLevel/AI/API/Dynamics/AIScriptAPI_Dynamics.h"

#include <lua.hpp>

#include "EngineCore/HighLevel/AI/API/AIScriptAPIBinding.h"
#include "EngineCore/HighLevel/AI/API/Dynamics/AIScriptAPIDynamics.h"

namespace Velmora {
namespace EngineCore {

namespace {
// The .def file is the single list of the package's entries and is included twice. This first pass
// defines the two function macros so that its function entries expand to table rows, and the end
// row has to stay last as the closing mark.
const ScriptAPIFunction kFunctions[] = {
#define AISCRIPTAPI_FUNCTION AISCRIPTAPI_FUNCTION_ROW
#define AISCRIPTAPI_NOTED_FUNCTION AISCRIPTAPI_NOTED_FUNCTION_ROW
#include "EngineCore/HighLevel/AI/API/Dynamics/AIScriptAPI_Dynamics.def"
    AISCRIPTAPI_END_FUNCTION_ROW};
// The second pass over the same .def file, this time with the constant macro defined, so functions
// and constants are kept in one list but land in two tables.
const ScriptAPIConstant kConstants[] = {
#define AISCRIPTAPI_CONSTANT AISCRIPTAPI_CONSTANT_ROW
#include "EngineCore/HighLevel/AI/API/Dynamics/AIScriptAPI_Dynamics.def"
    AISCRIPTAPI_END_CONSTANT_ROW};
}  // namespace

// Hands the package its name and both tables. The tables have static storage, so they last as long
// as the program and can be referred to without copying.
constexpr AIScriptAPI_Dynamics::AIScriptAPI_Dynamics() : AIScriptAPIPackage("dynamics", kFunctions, kConstants) {}

// The constructor is constexpr and its arguments are constants, so the instance is initialized
// before any dynamic initializer runs and can be used from one in another source file.
const AIScriptAPI_Dynamics AIScriptAPI_Dynamics::oInstance;

// The pattern for all the functions below: each has the signature Lua expects of a C function, and
// its int is the number of results left on the stack. The target is a template argument of
// AIScriptAPIBinding, so each wrapper is tied to its function at compile time. To change what a
// script call does, edit the AIScriptAPIDynamics function, not the wrapper.
int AIScriptAPI_dynamics_getBodyType(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::GetBodyType>(state);
}
int AIScriptAPI_dynamics_createSphereBody(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::CreateSphereBody>(state);
}
int AIScriptAPI_dynamics_createBoxBody(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::CreateBoxBody>(state);
}
int AIScriptAPI_dynamics_createCapsuleBody(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::CreateCapsuleBody>(state);
}
int AIScriptAPI_dynamics_createCompositeBody(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::CreateCompositeBody>(state);
}
int AIScriptAPI_dynamics_addCompositeBodySphereGeometry(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::AddCompositeBodySphereGeometry>(state);
}
int AIScriptAPI_dynamics_addCompositeBodyBoxGeometry(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::AddCompositeBodyBoxGeometry>(state);
}
int AIScriptAPI_dynamics_addCompositeBodyCapsuleGeometry(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::AddCompositeBodyCapsuleGeometry>(state);
}
int AIScriptAPI_dynamics_finalizeCompositeBody(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::FinalizeCompositeBody>(state);
}
int AIScriptAPI_dynamics_destroyBody(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::DestroyBody>(state);
}
int AIScriptAPI_dynamics_setOffset(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::SetOffset>(state);
}
int AIScriptAPI_dynamics_getOffset(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::GetOffset>(state);
}
int AIScriptAPI_dynamics_setMass(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::SetMass>(state);
}
int AIScriptAPI_dynamics_getMass(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::GetMass>(state);
}
int AIScriptAPI_dynamics_setKinematic(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::SetKinematic>(state);
}
int AIScriptAPI_dynamics_isKinematic(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::IsKinematic>(state);
}
// The enumerator picks the row in the scalar table, and the instantiation must be listed beside it
// in the properties source or the program does not link. A friction of -0.5 is stored as 0; there
// is no upper clamp on this path.
int AIScriptAPI_dynamics_setFriction(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::SetScalar<AIScriptAPIDynamics::kFriction>>(state);
}
// Gives 0 for an object without a controller, which a script cannot tell from a friction that
// really is 0.
int AIScriptAPI_dynamics_getFriction(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::GetScalar<AIScriptAPIDynamics::kFriction>>(state);
}
// Clamped from below only: -1 becomes 0, while 1.5 is handed on as 1.5.
int AIScriptAPI_dynamics_setBounce(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::SetScalar<AIScriptAPIDynamics::kBounce>>(state);
}
int AIScriptAPI_dynamics_getBounce(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::GetScalar<AIScriptAPIDynamics::kBounce>>(state);
}
// A separate row from the bounce itself, with its own change bit, so either can be set without
// touching the other.
int AIScriptAPI_dynamics_setBounceThreshold(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::SetScalar<AIScriptAPIDynamics::kBounceThreshold>>(state);
}
int AIScriptAPI_dynamics_getBounceThreshold(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::GetScalar<AIScriptAPIDynamics::kBounceThreshold>>(state);
}
// Takes a single coefficient for all axes; the Ex variant below takes one for each axis. Both
// write the same stored vector, so the later call wins.
int AIScriptAPI_dynamics_setLinearDamping(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::SetLinearDamping>(state);
}
// Negative axes are raised to 0 one by one: (-1, 0.5, 2) is stored as (0, 0.5, 2).
int AIScriptAPI_dynamics_setLinearDampingEx(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::SetLinearDampingEx>(state);
}
// Returns a vector even after the single-coefficient setter, because the damping is stored per
// axis.
int AIScriptAPI_dynamics_getLinearDamping(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::GetLinearDamping>(state);
}
int AIScriptAPI_dynamics_setAngularDamping(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::SetAngularDamping>(state);
}
// Writes the same vector as setAngularDamping and leaves the linear damping alone.
int AIScriptAPI_dynamics_setAngularDampingEx(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::SetAngularDampingEx>(state);
}
int AIScriptAPI_dynamics_getAngularDamping(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::GetAngularDamping>(state);
}
// The vector is read in the space passed last, and a space that is neither parent nor local counts
// as global. The same holds for the torque, the impulses and the velocities.
int AIScriptAPI_dynamics_addForce(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::AddForce>(state);
}
int AIScriptAPI_dynamics_addTorque(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::AddTorque>(state);
}
// Shares the path of addForce up to the controller, where AddLinearImpulse is called instead.
int AIScriptAPI_dynamics_addLinearImpulse(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::AddLinearImpulse>(state);
}
int AIScriptAPI_dynamics_addAngularImpulse(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::AddAngularImpulse>(state);
}
// To get back the numbers given to setAngularVelocity, a script has to pass the same space and the
// object must not have turned in between, since the stored value is global.
int AIScriptAPI_dynamics_getAngularVelocity(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::GetAngularVelocity>(state);
}
int AIScriptAPI_dynamics_setAngularVelocity(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::SetAngularVelocity>(state);
}
// A negative limit becomes 0, so it cannot be used to mean that there is no limit.
int AIScriptAPI_dynamics_setAngularSpeedLimit(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::SetScalar<AIScriptAPIDynamics::kAngularSpeedLimit>>(state);
}
// Without a controller this reads 999, not 0 as the other angular getters might suggest.
int AIScriptAPI_dynamics_getAngularSpeedLimit(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::GetScalar<AIScriptAPIDynamics::kAngularSpeedLimit>>(state);
}
int AIScriptAPI_dynamics_getLinearVelocity(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::GetLinearVelocity>(state);
}
// Overwrites the current velocity, whereas addLinearImpulse hands the controller something to add.
int AIScriptAPI_dynamics_setLinearVelocity(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::SetLinearVelocity>(state);
}
// The only velocity reading without a space argument, as the length is the same in each of them.
int AIScriptAPI_dynamics_getLinearSpeed(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::GetLinearSpeed>(state);
}
// Clamped to 0 or more like the angular limit, but stored and reported separately.
int AIScriptAPI_dynamics_setLinearSpeedLimit(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::SetScalar<AIScriptAPIDynamics::kLinearSpeedLimit>>(state);
}
// Reads 9999 for an object without a controller.
int AIScriptAPI_dynamics_getLinearSpeedLimit(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::GetScalar<AIScriptAPIDynamics::kLinearSpeedLimit>>(state);
}
// Only stores the corners; a script also has to call enableGuardBox for the switch.
int AIScriptAPI_dynamics_setGuardBox(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::SetGuardBox>(state);
}
// Each enable function below changes one bit of the shared settings word and leaves the other
// switches as they were, so scripts may call them in any order.
int AIScriptAPI_dynamics_enableDynamics(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::EnableDynamics>(state);
}
// Independent of the category and mask bits, which keep their values while collisions are switched
// off.
int AIScriptAPI_dynamics_enableCollisions(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::EnableCollisions>(state);
}
int AIScriptAPI_dynamics_enableRotations(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::EnableRotations>(state);
}
int AIScriptAPI_dynamics_enableGuardBox(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::EnableGuardBox>(state);
}
int AIScriptAPI_dynamics_enableGravity(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::EnableGravity>(state);
}
// Acts on the switch alone, so the thresholds and time can be set before or after it.
int AIScriptAPI_dynamics_enableAutoIdle(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::EnableAutoIdle>(state);
}
// Useful bit numbers run from 0 to 15. Numbers 16 to 31 change nothing, and 32 wraps round to bit
// 0.
int AIScriptAPI_dynamics_setCollisionCategoryBit(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::SetCollisionCategoryBit>(state);
}
// Answers false for numbers 16 to 31, in line with the setter ignoring them.
int AIScriptAPI_dynamics_getCollisionCategoryBit(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::GetCollisionCategoryBit>(state);
}
// Edits the mask only, so a script that wants to change both sets needs a call for each.
int AIScriptAPI_dynamics_setCollisionMaskBit(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::SetCollisionMaskBit>(state);
}
int AIScriptAPI_dynamics_getCollisionMaskBit(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::GetCollisionMaskBit>(state);
}
// Not clamped, so a negative threshold reaches the controller as given. The other two auto-idle
// values are read back and kept, which lets a script set the three in any order.
int AIScriptAPI_dynamics_setAutoIdleLinearThreshold(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::SetScalar<AIScriptAPIDynamics::kAutoIdleLinearThreshold>>(state);
}
int AIScriptAPI_dynamics_setAutoIdleAngularThreshold(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::SetScalar<AIScriptAPIDynamics::kAutoIdleAngularThreshold>>(state);
}
// Passes the current thresholds along with the new time, since the controller takes all three
// together.
int AIScriptAPI_dynamics_setAutoIdleTime(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::SetScalar<AIScriptAPIDynamics::kAutoIdleTime>>(state);
}
// Sets or clears the idle state directly, whether or not auto-idle is enabled.
int AIScriptAPI_dynamics_setIdle(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::SetIdle>(state);
}
// Returns true when the object has no controller, so true does not prove that a body is at rest.
int AIScriptAPI_dynamics_isIdle(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::IsIdle>(state);
}
// Returns 0 without a controller as well, so a script that needs to tell the cases apart has to
// check for a body some other way.
int AIScriptAPI_dynamics_getLastCollisionTime(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::GetLastCollisionTime>(state);
}
// Gives 0 without a controller, so a loop over the contacts simply does not run.
int AIScriptAPI_dynamics_getLastCollisionContactCount(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::GetLastCollisionContactCount>(state);
}
// The lookup counts from 0, not from 1 as Lua tables usually do: with a count of 3 the positions
// are at 0, 1 and 2.
int AIScriptAPI_dynamics_getLastCollisionContactPositionAt(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::GetLastCollisionContactPositionAt>(state);
}
// Uses the same index as the position, so equal indexes describe one contact as long as the list
// has not changed between the calls.
int AIScriptAPI_dynamics_getLastCollisionContactNormalAt(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::GetLastCollisionContactNormalAt>(state);
}
// On a bad index the result is still marked as an object handle, only without an object filled in
// from a contact.
int AIScriptAPI_dynamics_getLastCollisionContactObjectAt(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::GetLastCollisionContactObjectAt>(state);
}
int AIScriptAPI_dynamics_createBallJoint(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::CreateBallJoint>(state);
}
int AIScriptAPI_dynamics_createSliderJoint(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::CreateSliderJoint>(state);
}
int AIScriptAPI_dynamics_createHingeJoint(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::CreateHingeJoint>(state);
}
int AIScriptAPI_dynamics_createHinge2Joint(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::CreateHinge2Joint>(state);
}
int AIScriptAPI_dynamics_createUniversalJoint(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::CreateUniversalJoint>(state);
}
int AIScriptAPI_dynamics_destroyJoint(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::DestroyJoint>(state);
}
// The joint setters share two templates, SetJointVector for anchors and axes and SetJointScalar
// for single values, and the enumerator alone says which joint property is meant. A wrong
// enumerator of the same kind still compiles and would change another property, so it must match
// the function's name.
int AIScriptAPI_dynamics_setBallJointAnchor(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::SetJointVector<AIScriptAPIDynamics::kBallJointAnchor>>(state);
}
int AIScriptAPI_dynamics_setSliderJointAxis(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::SetJointVector<AIScriptAPIDynamics::kSliderJointAxis>>(state);
}
// The minimum and the maximum are separate properties set by separate calls, so a script that
// moves the whole range needs both.
int AIScriptAPI_dynamics_setSliderJointAxisExtensionLimitMin(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::SetJointScalar<AIScriptAPIDynamics::kSliderJointAxisExtensionLimitMin>>(state);
}
int AIScriptAPI_dynamics_setSliderJointAxisExtensionLimitMax(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::SetJointScalar<AIScriptAPIDynamics::kSliderJointAxisExtensionLimitMax>>(state);
}
int AIScriptAPI_dynamics_setSliderJointAxisExtensionLimitERP(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::SetJointScalar<AIScriptAPIDynamics::kSliderJointAxisExtensionLimitERP>>(state);
}
int AIScriptAPI_dynamics_setSliderJointAxisExtensionLimitCFM(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::SetJointScalar<AIScriptAPIDynamics::kSliderJointAxisExtensionLimitCFM>>(state);
}
// Among the joint limits bound here only the slider's has a bounce value; the hinge, hinge2 and
// universal limits stop at minimum, maximum, ERP and CFM.
int AIScriptAPI_dynamics_setSliderJointAxisExtensionLimitBounce(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::SetJointScalar<AIScriptAPIDynamics::kSliderJointAxisExtensionLimitBounce>>(state);
}
int AIScriptAPI_dynamics_setHingeJointAnchor(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::SetJointVector<AIScriptAPIDynamics::kHingeJointAnchor>>(state);
}
int AIScriptAPI_dynamics_setHingeJointAxis(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::SetJointVector<AIScriptAPIDynamics::kHingeJointAxis>>(state);
}
// Same four-part set as the slider limit, but with the hinge's own enumerators; the slider's would
// be accepted by the compiler here too.
int AIScriptAPI_dynamics_setHingeJointAxisAngleLimitMin(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::SetJointScalar<AIScriptAPIDynamics::kHingeJointAxisAngleLimitMin>>(state);
}
int AIScriptAPI_dynamics_setHingeJointAxisAngleLimitMax(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::SetJointScalar<AIScriptAPIDynamics::kHingeJointAxisAngleLimitMax>>(state);
}
int AIScriptAPI_dynamics_setHingeJointAxisAngleLimitERP(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::SetJointScalar<AIScriptAPIDynamics::kHingeJointAxisAngleLimitERP>>(state);
}
int AIScriptAPI_dynamics_setHingeJointAxisAngleLimitCFM(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::SetJointScalar<AIScriptAPIDynamics::kHingeJointAxisAngleLimitCFM>>(state);
}
int AIScriptAPI_dynamics_setHinge2JointAnchor(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::SetJointVector<AIScriptAPIDynamics::kHinge2JointAnchor>>(state);
}
// The two hinge2 axes are separate vector properties whose enumerators differ only in the last
// digit, which is easy to miss when copying a wrapper.
int AIScriptAPI_dynamics_setHinge2JointAxis1(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::SetJointVector<AIScriptAPIDynamics::kHinge2JointAxis1>>(state);
}
int AIScriptAPI_dynamics_setHinge2JointAxis2(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::SetJointVector<AIScriptAPIDynamics::kHinge2JointAxis2>>(state);
}
int AIScriptAPI_dynamics_setHinge2JointAxis1AngleLimitMin(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::SetJointScalar<AIScriptAPIDynamics::kHinge2JointAxis1AngleLimitMin>>(state);
}
int AIScriptAPI_dynamics_setHinge2JointAxis1AngleLimitMax(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::SetJointScalar<AIScriptAPIDynamics::kHinge2JointAxis1AngleLimitMax>>(state);
}
int AIScriptAPI_dynamics_setHinge2JointAxis1AngleLimitERP(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::SetJointScalar<AIScriptAPIDynamics::kHinge2JointAxis1AngleLimitERP>>(state);
}
int AIScriptAPI_dynamics_setHinge2JointAxis1AngleLimitCFM(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::SetJointScalar<AIScriptAPIDynamics::kHinge2JointAxis1AngleLimitCFM>>(state);
}
// The motor values belong to axis 2, while the angle limits and the suspension values of this
// joint belong to axis 1.
int AIScriptAPI_dynamics_setHinge2JointAxis2MotorSpeedLimit(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::SetJointScalar<AIScriptAPIDynamics::kHinge2JointAxis2MotorSpeedLimit>>(state);
}
int AIScriptAPI_dynamics_setHinge2JointAxis2MotorAcceleration(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::SetJointScalar<AIScriptAPIDynamics::kHinge2JointAxis2MotorAcceleration>>(state);
}
// Not the same property as the ERP of the axis 1 angle limit above, although both sit on the same
// axis and go through SetJointScalar.
int AIScriptAPI_dynamics_setHinge2JointAxis1SuspensionERP(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::SetJointScalar<AIScriptAPIDynamics::kHinge2JointAxis1SuspensionERP>>(state);
}
int AIScriptAPI_dynamics_setHinge2JointAxis1SuspensionCFM(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::SetJointScalar<AIScriptAPIDynamics::kHinge2JointAxis1SuspensionCFM>>(state);
}
int AIScriptAPI_dynamics_setUniversalJointAnchor(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::SetJointVector<AIScriptAPIDynamics::kUniversalJointAnchor>>(state);
}
int AIScriptAPI_dynamics_setUniversalJointAxis1(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::SetJointVector<AIScriptAPIDynamics::kUniversalJointAxis1>>(state);
}
int AIScriptAPI_dynamics_setUniversalJointAxis2(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::SetJointVector<AIScriptAPIDynamics::kUniversalJointAxis2>>(state);
}
// The universal joint has the full set of limits on both axes, unlike hinge2, so the four wrappers
// for axis 1 are repeated below for axis 2.
int AIScriptAPI_dynamics_setUniversalJointAxis1AngleLimitMin(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::SetJointScalar<AIScriptAPIDynamics::kUniversalJointAxis1AngleLimitMin>>(state);
}
int AIScriptAPI_dynamics_setUniversalJointAxis1AngleLimitMax(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::SetJointScalar<AIScriptAPIDynamics::kUniversalJointAxis1AngleLimitMax>>(state);
}
int AIScriptAPI_dynamics_setUniversalJointAxis1AngleLimitERP(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::SetJointScalar<AIScriptAPIDynamics::kUniversalJointAxis1AngleLimitERP>>(state);
}
int AIScriptAPI_dynamics_setUniversalJointAxis1AngleLimitCFM(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::SetJointScalar<AIScriptAPIDynamics::kUniversalJointAxis1AngleLimitCFM>>(state);
}
// From here the enumerators name axis 2; limits set on axis 1 do not carry over and have to be
// given again.
int AIScriptAPI_dynamics_setUniversalJointAxis2AngleLimitMin(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::SetJointScalar<AIScriptAPIDynamics::kUniversalJointAxis2AngleLimitMin>>(state);
}
int AIScriptAPI_dynamics_setUniversalJointAxis2AngleLimitMax(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::SetJointScalar<AIScriptAPIDynamics::kUniversalJointAxis2AngleLimitMax>>(state);
}
int AIScriptAPI_dynamics_setUniversalJointAxis2AngleLimitERP(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::SetJointScalar<AIScriptAPIDynamics::kUniversalJointAxis2AngleLimitERP>>(state);
}
int AIScriptAPI_dynamics_setUniversalJointAxis2AngleLimitCFM(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::SetJointScalar<AIScriptAPIDynamics::kUniversalJointAxis2AngleLimitCFM>>(state);
}
int AIScriptAPI_dynamics_setCenterOfGravityOffset(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::SetCenterOfGravityOffset>(state);
}
int AIScriptAPI_dynamics_getCenterOfGravityOffset(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::GetCenterOfGravityOffset>(state);
}
// Goes through the same scalar table as friction and bounce, so a negative or NaN softness is
// stored as 0.
int AIScriptAPI_dynamics_setSoftness(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::SetScalar<AIScriptAPIDynamics::kSoftness>>(state);
}
// Returns the clamped value, or 0 when the object has no controller.
int AIScriptAPI_dynamics_getSoftness(lua_State* state) {
    return AIScriptAPIBinding<&AIScriptAPIDynamics::GetScalar<AIScriptAPIDynamics::kSoftness>>(state);
}

}  // namespace EngineCore
}  // namespace Velmora
