// The operations of the "dynamics" package's body rows, free of Lua so that the native bindings
// call them too. Each takes the object a handle resolved to (null for none) and writes members of
// its dynamics controller, raising their change bits for the scene's next dynamics step; only a
// removal reaches ODE at once (a body replaced by another shape, or destroyed). The body creators make the controller when the object has none; every other
// operation needs one: without it setters do nothing and getters give their defaults.
#pragma once

#include "EngineCore/HighLevel/AI/API/AIScriptAPIOptionalResults.h"
#include "EngineCore/HighLevel/AI/API/AIScriptAPIPackage.h"
#include "EngineCore/LowLevel/Core/Math/Vector.h"
#include "EngineCore/LowLevel/Core/Strings/StringView.h"

struct lua_State;
namespace KVEX {
struct AIVariable;
}

namespace Velmora {
namespace EngineCore {

class DYNController;
class Object;

// A number, or nil when bFound is false.
using AIScriptAPIDynamicsNumber = AIScriptAPIOptionalNumber;
// Three numbers, or three nils when bFound is false.
using AIScriptAPIDynamicsVector = AIScriptAPIOptionalVector;

class AIScriptAPIDynamics {
public:
    // The controller of an object with the controller flag; null otherwise.
    static DYNController* GetController(Object* object);

    // Bodies. The creators answer false only for no object (or a controller that cannot be
    // made); the same shape again keeps the body and its joints, another drops them at once.
    // Capsule axes are the low 8 bits of the integer given. The composite rows need a controller.
    static AIScriptAPIDynamicsNumber GetBodyType(Object* object);
    static bool CreateSphereBody(Object* object, float radius);
    static bool CreateBoxBody(Object* object, float sx, float sy, float sz);
    static bool CreateCapsuleBody(Object* object, float radius, float length, u32 axis);
    static bool CreateCompositeBody(Object* object);
    static bool AddCompositeBodySphereGeometry(Object* object, float radius, float ox, float oy, float oz);
    static bool AddCompositeBodyBoxGeometry(Object* object, float sx, float sy, float sz, float ox, float oy, float oz);
    static bool AddCompositeBodyCapsuleGeometry(Object* object, float radius, float length, u32 axis, float ox,
                                                float oy, float oz);
    static bool FinalizeCompositeBody(Object* object);
    // The whole controller goes: body, joints and every setting.
    static void DestroyBody(Object* object);
    static void SetOffset(Object* object, float x, float y, float z);
    static Vector3 GetOffset(Object* object);

    // The largest float makes the body kinematic and keeps the stored mass; any other value stores
    // max(0, mass) (NaN 0) and makes a kinematic body dynamic again.
    static void SetMass(Object* object, float mass);
    static float GetMass(Object* object);
    // Acts only when the switch changes.
    static void SetKinematic(Object* object, bool kinematic);
    static bool IsKinematic(Object* object);

    // The scalar properties: the setter stores (clamped to 0 or more where marked) and raises the
    // property's change bit, the getter reads back, with the default on failure.
    enum Scalar : u8 {
        kFriction,
        kBounce,
        kBounceThreshold,
        kSoftness,
        kAngularSpeedLimit,
        kLinearSpeedLimit,
        kAutoIdleLinearThreshold,
        kAutoIdleAngularThreshold,
        kAutoIdleTime
    };
    template <Scalar S>
    static void SetScalar(Object* object, float value);
    template <Scalar S>
    static float GetScalar(Object* object);

    // Damping per global axis, each value clamped to 0 or more.
    static void SetLinearDamping(Object* object, float coefficient);
    static void SetLinearDampingEx(Object* object, float x, float y, float z);
    static Vector3 GetLinearDamping(Object* object);
    static void SetAngularDamping(Object* object, float coefficient);
    static void SetAngularDampingEx(Object* object, float x, float y, float z);
    static Vector3 GetAngularDamping(Object* object);

    // Motion. Vectors come into global space turned by the parent's rotation (space 1, global
    // without a parent) or the object's (space 2); any other space is global. Forces, torques and
    // impulses add up until the step uses them; velocities go back out the same way.
    static void AddForce(Object* object, float x, float y, float z, u32 space);
    static void AddTorque(Object* object, float x, float y, float z, u32 space);
    static void AddLinearImpulse(Object* object, float x, float y, float z, u32 space);
    static void AddAngularImpulse(Object* object, float x, float y, float z, u32 space);
    static void SetLinearVelocity(Object* object, float x, float y, float z, u32 space);
    static Vector3 GetLinearVelocity(Object* object, u32 space);
    static void SetAngularVelocity(Object* object, float x, float y, float z, u32 space);
    static Vector3 GetAngularVelocity(Object* object, u32 space);
    static float GetLinearSpeed(Object* object);
    // The six values as given, not put in order.
    static void SetGuardBox(Object* object, float xmin, float ymin, float zmin, float xmax, float ymax, float zmax);

    // Switches: each sets or clears its setting and raises its change bit even when unchanged.
    static void EnableDynamics(Object* object, bool enable);
    static void EnableCollisions(Object* object, bool enable);
    static void EnableRotations(Object* object, bool enable);
    static void EnableGuardBox(Object* object, bool enable);
    static void EnableGravity(Object* object, bool enable);
    static void EnableAutoIdle(Object* object, bool enable);
    static void SetIdle(Object* object, bool idle);
    // True for no controller: a missing body reads as asleep.
    static bool IsIdle(Object* object);

    // Collision filter bits: the bit number modulo 32; the sets have 16 bits, so 16 to 31 change
    // nothing (the change bit is still raised) and read false.
    static void SetCollisionCategoryBit(Object* object, u32 bit, bool value);
    static bool GetCollisionCategoryBit(Object* object, u32 bit);
    static void SetCollisionMaskBit(Object* object, u32 bit, bool value);
    static bool GetCollisionMaskBit(Object* object, u32 bit);

    // The contacts of the last collision; an index at or past the count gives nil results.
    static float GetLastCollisionTime(Object* object);
    static u32 GetLastCollisionContactCount(Object* object);
    static AIScriptAPIDynamicsVector GetLastCollisionContactPositionAt(Object* object, u32 index);
    static AIScriptAPIDynamicsVector GetLastCollisionContactNormalAt(Object* object, u32 index);
    // Nil, too, for a contact with scenery that belongs to no object.
    static AIScriptAPIHandleResult GetLastCollisionContactObjectAt(Object* object, u32 index);

    // Joints (AIScriptAPIDynamicsJoints.cpp), named by the key of their name (a number by its
    // text). The creators answer the controller's answer: false without a body, for a name in use
    // or for the owner itself as the other object. The ball joint ties to the other object only
    // when it has a controller (else to the world), the hinge-2 joint needs one, the others take
    // any object.
    static bool CreateBallJoint(Object* object, Object* other, StringView name);
    static bool CreateSliderJoint(Object* object, Object* other, StringView name);
    static bool CreateHingeJoint(Object* object, Object* other, StringView name);
    static bool CreateHinge2Joint(Object* object, Object* other, StringView name);
    static bool CreateUniversalJoint(Object* object, Object* other, StringView name);
    static void DestroyJoint(Object* object, StringView name);

    // The anchors (points) and axes (directions) of the joints, brought into the owner's local
    // space without scale from space 0 (global) or 1 (parent); any other space is local already.
    enum JointVector : u8 {
        kBallJointAnchor,
        kSliderJointAxis,
        kHingeJointAnchor,
        kHingeJointAxis,
        kHinge2JointAnchor,
        kHinge2JointAxis1,
        kHinge2JointAxis2,
        kUniversalJointAnchor,
        kUniversalJointAxis1,
        kUniversalJointAxis2
    };
    static void SetJointVector(JointVector which, Object* object, StringView name, float x, float y, float z,
                               u32 space);
    template <JointVector V>
    static void SetJointVector(Object* object, StringView name, float x, float y, float z, u32 space) {
        SetJointVector(V, object, name, x, y, z, space);
    }

    // The joints' limits and parameters: angles and the hinge-2 motor's speed and power come in
    // degrees and go to the controller in radians; the controller clamps.
    enum JointScalar : u8 {
        kSliderJointAxisExtensionLimitMin,
        kSliderJointAxisExtensionLimitMax,
        kSliderJointAxisExtensionLimitERP,
        kSliderJointAxisExtensionLimitCFM,
        kSliderJointAxisExtensionLimitBounce,
        kHingeJointAxisAngleLimitMin,
        kHingeJointAxisAngleLimitMax,
        kHingeJointAxisAngleLimitERP,
        kHingeJointAxisAngleLimitCFM,
        kHinge2JointAxis1AngleLimitMin,
        kHinge2JointAxis1AngleLimitMax,
        kHinge2JointAxis1AngleLimitERP,
        kHinge2JointAxis1AngleLimitCFM,
        kHinge2JointAxis2MotorSpeedLimit,
        kHinge2JointAxis2MotorAcceleration,
        kHinge2JointAxis1SuspensionERP,
        kHinge2JointAxis1SuspensionCFM,
        kUniversalJointAxis1AngleLimitMin,
        kUniversalJointAxis1AngleLimitMax,
        kUniversalJointAxis1AngleLimitERP,
        kUniversalJointAxis1AngleLimitCFM,
        kUniversalJointAxis2AngleLimitMin,
        kUniversalJointAxis2AngleLimitMax,
        kUniversalJointAxis2AngleLimitERP,
        kUniversalJointAxis2AngleLimitCFM
    };
    static void SetJointScalar(JointScalar which, Object* object, StringView name, float value);
    template <JointScalar S>
    static void SetJointScalar(Object* object, StringView name, float value) {
        SetJointScalar(S, object, name, value);
    }

    // Kept for old scripts: the first reads nothing and does nothing, the second gives 0, 0, 0.
    static void SetCenterOfGravityOffset();
    static Vector3 GetCenterOfGravityOffset();
};

extern template void AIScriptAPIDynamics::SetScalar<AIScriptAPIDynamics::kFriction>(Object*, float);
extern template void AIScriptAPIDynamics::SetScalar<AIScriptAPIDynamics::kBounce>(Object*, float);
extern template void AIScriptAPIDynamics::SetScalar<AIScriptAPIDynamics::kBounceThreshold>(Object*, float);
extern template void AIScriptAPIDynamics::SetScalar<AIScriptAPIDynamics::kSoftness>(Object*, float);
extern template void AIScriptAPIDynamics::SetScalar<AIScriptAPIDynamics::kAngularSpeedLimit>(Object*, float);
extern template void AIScriptAPIDynamics::SetScalar<AIScriptAPIDynamics::kLinearSpeedLimit>(Object*, float);
extern template void AIScriptAPIDynamics::SetScalar<AIScriptAPIDynamics::kAutoIdleLinearThreshold>(Object*, float);
extern template void AIScriptAPIDynamics::SetScalar<AIScriptAPIDynamics::kAutoIdleAngularThreshold>(Object*, float);
extern template void AIScriptAPIDynamics::SetScalar<AIScriptAPIDynamics::kAutoIdleTime>(Object*, float);
extern template float AIScriptAPIDynamics::GetScalar<AIScriptAPIDynamics::kFriction>(Object*);
extern template float AIScriptAPIDynamics::GetScalar<AIScriptAPIDynamics::kBounce>(Object*);
extern template float AIScriptAPIDynamics::GetScalar<AIScriptAPIDynamics::kBounceThreshold>(Object*);
extern template float AIScriptAPIDynamics::GetScalar<AIScriptAPIDynamics::kSoftness>(Object*);
extern template float AIScriptAPIDynamics::GetScalar<AIScriptAPIDynamics::kAngularSpeedLimit>(Object*);
extern template float AIScriptAPIDynamics::GetScalar<AIScriptAPIDynamics::kLinearSpeedLimit>(Object*);

}  // namespace EngineCore
}  // namespace Velmora
