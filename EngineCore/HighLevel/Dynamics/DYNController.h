// An object's dynamics controller: the description of its rigid body (kind, shape, mass, surface,
// damping, limits, guard box, collision bits, offset, composite shapes), the change bits that tell
// the dynamics world what to hand to ODE at its next step frame, the run-time requests, contacts
// and transforms, the controller's half of the world's fixed-step loop, and the ODE body with its
// geometries once built. Saved as a section of the object record.
#pragma once

#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "EngineCore/LowLevel/Core/Containers/IntegerHashTable.h"
#include "EngineCore/LowLevel/Core/Math/Quaternion.h"
#include "EngineCore/LowLevel/Core/Math/Vector.h"

struct dxBody;
struct dxGeom;
struct dxJoint;
struct dxSpace;
struct dxWorld;
struct dMass;

namespace Velmora {
namespace EngineCore {

class File;
class Object;

class DYNController {
public:
    enum BodyKind : u8 { kBodyNone = 0, kBodySphere = 1, kBodyBox = 2, kBodyCapsule = 3, kBodyComposite = 4 };
    enum CapsuleAxis : u8 { kAxisX = 0, kAxisY = 1, kAxisZ = 2 };

    // Switches of the body, saved with it; bits not named here are kept as loaded.
    enum Settings : u16 {
        kSettingDynamics = 0x0002,
        kSettingCollisions = 0x0004,
        kSettingRotations = 0x0008,
        kSettingGuardBox = 0x0010,
        kSettingGravity = 0x0020,
        kSettingAutoIdle = 0x0040,
        kSettingIdle = 0x0080,
        kSettingKinematic = 0x0100,
        kSettingsDefault = kSettingRotations | kSettingGravity
    };

    // What changed since the last step frame: bits 0 to 24 are the settings (the script package
    // raises the bit of each setting it writes), 25 asks for the body, 26 for the joints.
    static constexpr u32 kChangeMass = 1u << 0;
    static constexpr u32 kChangeFriction = 1u << 1;
    static constexpr u32 kChangeSoftness = 1u << 2;
    static constexpr u32 kChangeBounce = 1u << 3;
    static constexpr u32 kChangeBounceThreshold = 1u << 4;
    static constexpr u32 kChangeLinearDamping = 1u << 5;
    static constexpr u32 kChangeAngularDamping = 1u << 6;
    static constexpr u32 kChangeLinearSpeedLimit = 1u << 7;
    static constexpr u32 kChangeLinearVelocity = 1u << 8;
    static constexpr u32 kChangeAngularSpeedLimit = 1u << 9;
    static constexpr u32 kChangeAngularVelocity = 1u << 10;
    static constexpr u32 kChangeGuardBox = 1u << 11;
    static constexpr u32 kChangeDynamics = 1u << 12;
    static constexpr u32 kChangeCollisions = 1u << 13;
    static constexpr u32 kChangeRotations = 1u << 14;
    static constexpr u32 kChangeGuardBoxSwitch = 1u << 15;
    static constexpr u32 kChangeGravity = 1u << 16;
    static constexpr u32 kChangeAutoIdle = 1u << 17;
    static constexpr u32 kChangeAutoIdleLinearThreshold = 1u << 18;
    static constexpr u32 kChangeAutoIdleAngularThreshold = 1u << 19;
    static constexpr u32 kChangeAutoIdleTime = 1u << 20;
    static constexpr u32 kChangeIdle = 1u << 21;
    static constexpr u32 kChangeKinematic = 1u << 22;
    static constexpr u32 kChangeObjectUpdated = 1u << 23;
    static constexpr u32 kChangeCollisionBits = 1u << 24;
    static constexpr u32 kChangeBodyToBuild = 1u << 25;
    static constexpr u32 kChangeJointsToCreate = 1u << 26;
    static constexpr u32 kChangeAll = 0xFFFFFFFFu;
    static constexpr u32 kChangeSettings = kChangeAll & ~(kChangeBodyToBuild | kChangeJointsToCreate);

    // The mass that stands for infinite mass: a kinematic body.
    static constexpr float kInfiniteMass = 3.4028235e38f;
    // Object record versions from which the section is read, and from which it holds the
    // collision bits.
    static constexpr u8 kRecordVersionFirst = 31;
    static constexpr u8 kRecordVersionCollisionBits = 50;

    // One shape of a composite body, in the object's local frame.
    struct Geom {
        u16 iReserved;
        u8 iKind;
        // Sphere: x the radius; box: the edge lengths; capsule: radius, length, axis as a float.
        Vector3 oSize;
        Vector3 oOffset;
    };

    // One contact point of a step, global space. The normal points as ODE gives it when this
    // body's geometry is the first of the pair, and is negated when it is the second; the other
    // object is the other geometry's, null for scenery without one.
    struct Contact {
        Vector3 oPosition;
        Vector3 oNormal;
        Object* pOtherObject;
    };

    enum JointKind : u8 { kJointBall = 1, kJointHinge = 2, kJointHinge2 = 3, kJointSlider = 4, kJointUniversal = 5 };

    // A joint of the object with another object or the static world. Points and directions are
    // kept in the owner object's local frame, unscaled; the parameters lie by kind, at the indices
    // below (a vector takes three floats from its index).
    struct Joint {
        static constexpr u32 kParameterCount = 17;
        // Ball.
        static constexpr u32 kBallAnchor = 0;
        // Hinge.
        static constexpr u32 kHingeAnchor = 0, kHingeAxis = 3, kHingeLowStop = 6, kHingeHighStop = 7,
                             kHingeStopERP = 8, kHingeStopCFM = 9;
        // Hinge-2: axis 1 steers (with its stops and suspension), axis 2 carries the motor.
        static constexpr u32 kHinge2Anchor = 0, kHinge2Axis1 = 3, kHinge2Axis2 = 6, kHinge2SuspensionERP = 9,
                             kHinge2SuspensionCFM = 10, kHinge2LowStop = 11, kHinge2HighStop = 12,
                             kHinge2StopERP = 13, kHinge2StopCFM = 14, kHinge2MotorSpeed = 15,
                             kHinge2MotorPower = 16;
        // Slider: the extension along the axis.
        static constexpr u32 kSliderAxis = 0, kSliderLowStop = 3, kSliderHighStop = 4, kSliderStopERP = 5,
                             kSliderStopCFM = 6, kSliderBounce = 7;
        // Universal.
        static constexpr u32 kUniversalAnchor = 0, kUniversalAxis1 = 3, kUniversalAxis2 = 6,
                             kUniversalLowStop1 = 9, kUniversalHighStop1 = 10, kUniversalStopERP1 = 11,
                             kUniversalStopCFM1 = 12, kUniversalLowStop2 = 13, kUniversalHighStop2 = 14,
                             kUniversalStopERP2 = 15, kUniversalStopCFM2 = 16;

        Vector3 GetVector(u32 index) const {
            return Vector3(aParameters[index], aParameters[index + 1], aParameters[index + 2]);
        }
        void SetVector(u32 index, const Vector3& v) {
            aParameters[index] = v.x;
            aParameters[index + 1] = v.y;
            aParameters[index + 2] = v.z;
        }

        u8 iKind;
        // 1 while parameters wait to be handed to ODE.
        u8 iParametersChanged;
        // Null for a joint to the static world. Not owned: an object of the owner's scene, which
        // removes the joint before either object leaves it (RemoveJointsWith).
        Object* pOtherObject;
        // Owned; null until built at a step frame.
        dxJoint* pODEJoint;
        float aParameters[kParameterCount];
    };
    typedef IntegerHashTable<Joint, Memory::kCategoryDynamics> JointTable;

    // A global placement of the object as physics sees it.
    struct StepTransform {
        Vector3 oPosition;
        Quaternion oRotation;
    };

    DYNController();
    // Destroys the body with its geometries, then frees the mass record.
    ~DYNController();
    DYNController(const DYNController&) = delete;
    DYNController& operator=(const DYNController&) = delete;

    Object* GetObject() const { return pObject; }
    void SetObject(Object* object) { pObject = object; }

    // Body description. Each stores a description only (absolute sizes) and, when it differs from
    // the one held, destroys the built body and asks for a new one at the next step frame.
    void CreateSphereBody(float radius);
    void CreateBoxBody(const Vector3& size);
    void CreateCapsuleBody(float radius, float length, u8 axis);
    // Starts a composite body; one that is composite already keeps its shapes.
    void CreateCompositeBody();
    // Appends a shape; false when the body is not composite or the list cannot grow.
    bool AddCompositeBodySphereGeom(const Vector3& offset, float radius);
    bool AddCompositeBodyBoxGeom(const Vector3& offset, const Vector3& size);
    bool AddCompositeBodyCapsuleGeom(const Vector3& offset, float radius, float length, u8 axis);
    // Asks for the composite body to be built; false when it is not composite or has no shape.
    bool FinalizeCompositeBody();
    // Destroys the built body and its geometries; clearShapes empties the composite shapes and
    // their centre of mass and removes the joints. The body kind stays.
    void DestroyBody(bool clearShapes = true);

    // Joints, keyed by the CRC-32 of their names. Creation needs a described body and a key not in
    // use, takes its values from the objects' global positions now, and asks for the ODE joint at
    // the next step frame; other may be null (the static world), else it is another object of the
    // owner's scene (the owner itself, or an object of no scene or of another, is refused).
    bool CreateBallJoint(u32 key, Object* other);
    bool CreateHingeJoint(u32 key, Object* other);
    bool CreateHinge2Joint(u32 key, Object* other);
    bool CreateSliderJoint(u32 key, Object* other);
    bool CreateUniversalJoint(u32 key, Object* other);
    // Each setter changes the joint of its kind under the key (nothing for another kind or a key
    // not in use), limited as named: angles to -pi..pi, ERP, CFM, bounce and suspension to 0..1, a
    // motor's power to 0 or more; the value reaches ODE at the next step frame.
    void SetBallJointAnchor(u32 key, const Vector3& anchor);
    void SetSliderJointAxis(u32 key, const Vector3& axis);
    void SetSliderJointAxisExtensionLimitMin(u32 key, float value);
    void SetSliderJointAxisExtensionLimitMax(u32 key, float value);
    void SetSliderJointAxisExtensionLimitERP(u32 key, float value);
    void SetSliderJointAxisExtensionLimitCFM(u32 key, float value);
    void SetSliderJointAxisExtensionLimitBounce(u32 key, float value);
    void SetHingeJointAnchor(u32 key, const Vector3& anchor);
    void SetHingeJointAxis(u32 key, const Vector3& axis);
    void SetHingeJointAxisAngleLimitMin(u32 key, float value);
    void SetHingeJointAxisAngleLimitMax(u32 key, float value);
    void SetHingeJointAxisAngleLimitERP(u32 key, float value);
    void SetHingeJointAxisAngleLimitCFM(u32 key, float value);
    void SetHinge2JointAnchor(u32 key, const Vector3& anchor);
    void SetHinge2JointAxis1(u32 key, const Vector3& axis);
    void SetHinge2JointAxis2(u32 key, const Vector3& axis);
    void SetHinge2JointAxis1AngleLimitMin(u32 key, float value);
    void SetHinge2JointAxis1AngleLimitMax(u32 key, float value);
    void SetHinge2JointAxis1AngleLimitERP(u32 key, float value);
    void SetHinge2JointAxis1AngleLimitCFM(u32 key, float value);
    void SetHinge2JointAxis2MotorTargetSpeed(u32 key, float value);
    void SetHinge2JointAxis2MotorPower(u32 key, float value);
    void SetHinge2JointAxis1SuspensionERP(u32 key, float value);
    void SetHinge2JointAxis1SuspensionCFM(u32 key, float value);
    void SetUniversalJointAnchor(u32 key, const Vector3& anchor);
    void SetUniversalJointAxis1(u32 key, const Vector3& axis);
    void SetUniversalJointAxis2(u32 key, const Vector3& axis);
    void SetUniversalJointAxis1AngleLimitMin(u32 key, float value);
    void SetUniversalJointAxis1AngleLimitMax(u32 key, float value);
    void SetUniversalJointAxis1AngleLimitERP(u32 key, float value);
    void SetUniversalJointAxis1AngleLimitCFM(u32 key, float value);
    void SetUniversalJointAxis2AngleLimitMin(u32 key, float value);
    void SetUniversalJointAxis2AngleLimitMax(u32 key, float value);
    void SetUniversalJointAxis2AngleLimitERP(u32 key, float value);
    void SetUniversalJointAxis2AngleLimitCFM(u32 key, float value);
    // Removes the record and destroys its ODE joint, if built.
    void RemoveJoint(u32 key);
    void RemoveAllJoints();
    // Removes every joint with another object when the owner is among the objects given, else the
    // joints with one of them: the scene's call before the objects leave it, so that no joint
    // keeps an object that may be gone.
    void RemoveJointsWith(u32 count, const Object* const* objects);
    // Removes every joint with another object (a joint to the world stays).
    void RemoveJointsWithOtherObjects();
    // Joints whose other body was destroyed (ODE then detaches them from it) are unbuilt again:
    // they are built anew once the other object has a body.
    void DropDetachedJoints();
    // The contacts of the last step and of the running one that name one of the objects name no
    // object any more (every object when count is 0): the scene's call before they leave it.
    void ForgetContactsWith(u32 count, const Object* const* objects);
    // Builds the ODE joints still missing whose other body is built (the space is not used); true
    // when one was built. Joints still missing keep change bit 26 raised, to be tried again.
    bool CreateODEJoints(dxWorld* world, dxSpace* space);
    const JointTable& GetJoints() const { return oJoints; }
    // Null for a key not in use.
    const Joint* GetJoint(u32 key) const;

    // Builds the body and its geometries in world and space when the body is asked for and none
    // exists; true when one was built. The new body stands at the object's transform and has
    // every settings bit raised, so that its next step frame hands it all its settings.
    bool CreateODEBody(dxWorld* world, dxSpace* space);
    // Carries the object's global position and rotation into the body where they differ from
    // the current transform by 1e-6 or more in some component.
    void UpdateODETransform();

    // The fixed-step loop, as the dynamics world runs it. Once per step frame before its steps:
    // the changed settings and the velocities set reach the body, which comes to where the object
    // was moved. Before every step: forces, torques and impulses (as forces over the step). After
    // every step: the body read back, damped, limited, kept in the guard box, and the step's
    // transform recorded. Once per step frame after its steps: the object placed between the last
    // two step transforms, the frame's requests and change bits cleared.
    void UpdateBeforeODE(float frameTime);
    void StepBeforeODE(float step);
    void StepAfterODE(float step);
    void UpdateAfterODE(float factor);
    // A frame in which the world ran no step (an 8-bit count, reset by the next step).
    void IncrementSkippedFrameCount() { ++iSkippedFrameCount; }
    // The contact callback's report of one contact of the running step.
    void AddStepContact(const Vector3& position, const Vector3& normal, Object* otherObject);

    // The object's calls: its record section, a copy of another controller's description, the
    // reset of the run-time state (the body goes, its description stays), a transform change.
    bool Load(File& file, u8 version);
    bool Save(File& file) const;
    bool Copy(const DYNController* other);
    bool Reinit();
    void OnObjectUpdate();

    u32 GetChangeFlags() const { return iChangeFlags; }
    void RaiseChangeFlags(u32 bits) { iChangeFlags |= bits; }
    void ClearChangeFlags() { iChangeFlags = 0; }
    u16 GetSettings() const { return iSettings; }
    void SetSettings(u16 settings) { iSettings = settings; }
    u8 GetBodyKind() const { return iBodyKind; }
    const Vector3& GetShapeSize() const { return oShapeSize; }
    u16 GetCollisionCategoryBits() const { return iCollisionCategoryBits; }
    u16 GetCollisionMaskBits() const { return iCollisionMaskBits; }
    void SetCollisionBits(u16 category, u16 mask) {
        iCollisionCategoryBits = category;
        iCollisionMaskBits = mask;
    }
    float GetMass() const { return fMass; }
    void SetMass(float mass) { fMass = mass; }
    float GetFriction() const { return fFriction; }
    void SetFriction(float friction) { fFriction = friction; }
    float GetSoftness() const { return fSoftness; }
    void SetSoftness(float softness) { fSoftness = softness; }
    float GetBounce() const { return fBounce; }
    void SetBounce(float bounce) { fBounce = bounce; }
    float GetBounceThreshold() const { return fBounceThreshold; }
    void SetBounceThreshold(float threshold) { fBounceThreshold = threshold; }
    const Vector3& GetLinearDamping() const { return oLinearDamping; }
    void SetLinearDamping(const Vector3& damping) { oLinearDamping = damping; }
    const Vector3& GetAngularDamping() const { return oAngularDamping; }
    void SetAngularDamping(const Vector3& damping) { oAngularDamping = damping; }
    float GetLinearSpeedLimit() const { return fLinearSpeedLimit; }
    void SetLinearSpeedLimit(float limit) { fLinearSpeedLimit = limit; }
    float GetAngularSpeedLimit() const { return fAngularSpeedLimit; }
    void SetAngularSpeedLimit(float limit) { fAngularSpeedLimit = limit; }
    float GetAutoIdleLinearThreshold() const { return fAutoIdleLinearThreshold; }
    float GetAutoIdleAngularThreshold() const { return fAutoIdleAngularThreshold; }
    float GetAutoIdleTime() const { return fAutoIdleTime; }
    void SetAutoIdle(float linearThreshold, float angularThreshold, float time) {
        fAutoIdleLinearThreshold = linearThreshold;
        fAutoIdleAngularThreshold = angularThreshold;
        fAutoIdleTime = time;
    }
    const Vector3& GetGuardBoxMin() const { return oGuardBoxMin; }
    const Vector3& GetGuardBoxMax() const { return oGuardBoxMax; }
    void SetGuardBox(const Vector3& min, const Vector3& max) {
        oGuardBoxMin = min;
        oGuardBoxMax = max;
    }
    const Vector3& GetBodyOffset() const { return oBodyOffset; }
    void SetBodyOffset(const Vector3& offset) { oBodyOffset = offset; }
    u32 GetCompositeGeomCount() const { return aCompositeGeoms.GetCount(); }
    const Geom& GetCompositeGeomAt(u32 index) const { return aCompositeGeoms[index]; }
    const Vector3& GetCompositeCenterOfMass() const { return oCompositeCenterOfMass; }
    u8 GetSkippedFrameCount() const { return iSkippedFrameCount; }
    // Requests since the last step (impulses) or step frame (forces, torques), global space.
    void AddForce(const Vector3& force) { oForce += force; }
    void AddTorque(const Vector3& torque) { oTorque += torque; }
    void AddLinearImpulse(const Vector3& impulse) { oLinearImpulse += impulse; }
    void AddAngularImpulse(const Vector3& impulse) { oAngularImpulse += impulse; }
    const Vector3& GetForce() const { return oForce; }
    const Vector3& GetTorque() const { return oTorque; }
    // The body's velocities as last read back; a new value set here waits for its change bit.
    const Vector3& GetLinearVelocity() const { return oLinearVelocity; }
    void SetLinearVelocity(const Vector3& velocity) { oLinearVelocity = velocity; }
    const Vector3& GetAngularVelocity() const { return oAngularVelocity; }
    void SetAngularVelocity(const Vector3& velocity) { oAngularVelocity = velocity; }
    const Array<Contact, Memory::kCategoryDynamics>& GetStepContacts() const { return aStepContacts; }
    const Array<Contact, Memory::kCategoryDynamics>& GetLastCollisionContacts() const { return aLastCollisionContacts; }
    float GetTimeSinceLastCollision() const { return fTimeSinceLastCollision; }
    const StepTransform& GetPreviousStepTransform() const { return oPreviousStepTransform; }
    const StepTransform& GetNextStepTransform() const { return oNextStepTransform; }
    const StepTransform& GetCurrentTransform() const { return oCurrentTransform; }
    dxBody* GetODEBody() const { return pBody; }

private:
    // Places a new body (both parts) or brings it along with a moved object (changed parts).
    void PushTransform(bool always);
    // Fills the mass record for the body kind; false (record untouched) when the description
    // gives no mass ODE accepts.
    bool BuildMass();
    // Makes the geometry of one shape on the body, turned for a capsule's axis; null for a kind
    // without geometry.
    dxGeom* CreateGeom(dxSpace* space, u8 kind, const Vector3& size);
    bool AddCompositeGeom(u8 kind, const Vector3& size, const Vector3& offset);
    // Scales the mass record to the mass field; false (record untouched) when ODE would refuse
    // the result.
    bool AdjustMass();
    bool IsKinematic() const { return fMass == kInfiniteMass || (iSettings & kSettingKinematic); }
    // The bits of UpdateBeforeODE that call ODE, in their order, each cleared when handled.
    void HandChangesToODE();
    void ComputeNextStepTransform();
    bool CreateJoint(u8 kind, u32 key, Object* other);
    // The joint of the kind under the key, or null.
    Joint* FindJoint(u32 key, u8 kind);
    void SetJointValue(u32 key, u8 kind, u32 index, float value, float lowest, float highest);
    void SetJointVector(u32 key, u8 kind, u32 index, const Vector3& v);
    // Builds the ODE joint of one record; false when its other body is missing or ODE refuses.
    bool CreateODEJoint(Joint& joint, dxWorld* world);
    // The pending parameters of the built joints handed to ODE, then the hinge-2 steering axes.
    void HandJointParametersToODE();
    // Each built hinge-2's other body turns with finite rotation about the joint's axis 2.
    void UpdateSteeringAxes();
    // Destroys the ODE joints, keeping the records, to be built again.
    void DestroyODEJoints();
    // True when a record has no ODE joint yet.
    bool HasJointsToCreate() const;
    void ComputeCurrentTransform(float factor);

    Object* pObject;
    u32 iChangeFlags;
    u16 iSettings;
    u8 iBodyKind;
    u8 iSkippedFrameCount;
    u16 iCollisionCategoryBits;
    u16 iCollisionMaskBits;
    float fAutoIdleLinearThreshold;
    float fAutoIdleAngularThreshold;
    float fAutoIdleTime;
    float fMass;
    float fFriction;
    float fSoftness;
    float fBounce;
    float fBounceThreshold;
    Vector3 oLinearDamping;
    Vector3 oAngularDamping;
    Vector3 oShapeSize;
    Vector3 oLinearImpulse;
    Vector3 oAngularImpulse;
    Vector3 oForce;
    Vector3 oTorque;
    Vector3 oLinearVelocity;
    Vector3 oAngularVelocity;
    float fLinearSpeedLimit;
    float fAngularSpeedLimit;
    StepTransform oPreviousStepTransform;
    StepTransform oNextStepTransform;
    StepTransform oCurrentTransform;
    Vector3 oGuardBoxMin;
    Vector3 oGuardBoxMax;
    Vector3 oBodyOffset;
    Array<Geom, Memory::kCategoryDynamics> aCompositeGeoms;
    Vector3 oCompositeCenterOfMass;
    Array<Contact, Memory::kCategoryDynamics> aStepContacts;
    Array<Contact, Memory::kCategoryDynamics> aLastCollisionContacts;
    float fTimeSinceLastCollision;
    JointTable oJoints;
    dxBody* pBody;
    // Owned; null when it could not be allocated (bodies then keep ODE's default mass).
    dMass* pMass;
};

}  // namespace EngineCore
}  // namespace Velmora
