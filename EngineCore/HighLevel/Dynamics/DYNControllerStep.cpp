// Dynamics controller: its half of the world's fixed-step loop. Changed settings and set
// velocities reach ODE once per step frame, forces and impulses before every step; after every
// step the body is read back, damped, limited and kept in its guard box, and its contacts kept;
// after the steps the object is placed between the last two step transforms. A force, torque,
// impulse or velocity that is not a finite number never reaches ODE, which would spread it to
// every body it touches: the request is dropped instead.
#include <cmath>

#include "EngineCore/HighLevel/Dynamics/DYNController.h"
#include "EngineCore/HighLevel/Dynamics/ODEBoundary.h"
#include "EngineCore/HighLevel/Object/Object.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Shortest force or torque handed to ODE (also what wakes an idle body).
const float kMinimumForce = 1e-6f;
const float kDampingThreshold = 1e-6f;
// A linear speed limit of this or more does not limit.
const float kNoLinearSpeedLimit = 9999.0f;

// A request that is not finite is dropped; true when it is kept.
bool KeepFinite(Vector3& v) {
    if (v.IsFinite()) return true;
    v = Vector3();
    return false;
}

// Each component times 1 - rate × step, the factor held in 0..1 (a rate that is not a number
// stops the axis).
Vector3 Damp(const Vector3& velocity, const Vector3& damping, float step) {
    Vector3 damped;
    for (unsigned axis = 0; axis < 3; ++axis)
        damped[axis] = velocity[axis] * std::fmin(std::fmax(1.0f - damping[axis] * step, 0.0f), 1.0f);
    return damped;
}

bool NeedsDamping(const Vector3& damping) {
    return damping.x > kDampingThreshold || damping.y > kDampingThreshold || damping.z > kDampingThreshold;
}
}  // namespace

void DYNController::HandChangesToODE() {
    const auto handle = [this](u32 bit) {
        if (!(iChangeFlags & bit)) return false;
        iChangeFlags &= ~bit;
        return true;
    };
    const bool dynamics = (iSettings & kSettingDynamics) != 0;
    const bool rotations = (iSettings & kSettingRotations) != 0;
    if (handle(kChangeAutoIdle)) dBodySetAutoDisableFlag(pBody, (iSettings & kSettingAutoIdle) ? 1 : 0);
    if (handle(kChangeAutoIdleLinearThreshold)) dBodySetAutoDisableLinearThreshold(pBody, fAutoIdleLinearThreshold);
    if (handle(kChangeAutoIdleAngularThreshold)) dBodySetAutoDisableAngularThreshold(pBody, fAutoIdleAngularThreshold);
    // The linear speed limit is applied after each step.
    handle(kChangeLinearSpeedLimit);
    if (handle(kChangeAngularSpeedLimit)) dBodySetMaxAngularSpeed(pBody, rotations ? fAngularSpeedLimit : 0.0f);
    if (handle(kChangeAutoIdleTime)) dBodySetAutoDisableTime(pBody, fAutoIdleTime);
    if (handle(kChangeCollisions)) {
        for (dGeomID geom = dBodyGetFirstGeom(pBody); geom; geom = dBodyGetNextGeom(geom)) {
            if (iSettings & kSettingCollisions)
                dGeomEnable(geom);
            else
                dGeomDisable(geom);
        }
    }
    if (handle(kChangeCollisionBits)) {
        for (dGeomID geom = dBodyGetFirstGeom(pBody); geom; geom = dBodyGetNextGeom(geom)) {
            dGeomSetCategoryBits(geom, iCollisionCategoryBits);
            dGeomSetCollideBits(geom, iCollisionMaskBits);
        }
    }
    if (handle(kChangeGravity)) dBodySetGravityMode(pBody, (iSettings & kSettingGravity) ? 1 : 0);
    if (handle(kChangeRotations)) {
        dBodySetGyroscopicMode(pBody, rotations ? 1 : 0);
        dBodySetMaxAngularSpeed(pBody, rotations ? fAngularSpeedLimit : 0.0f);
    }
    if (handle(kChangeLinearVelocity) && KeepFinite(oLinearVelocity)) {
        if (dynamics && oLinearVelocity != Vector3()) dBodyEnable(pBody);
        dBodySetLinearVel(pBody, oLinearVelocity.x, oLinearVelocity.y, oLinearVelocity.z);
    }
    if (handle(kChangeAngularVelocity) && KeepFinite(oAngularVelocity)) {
        if (dynamics && oAngularVelocity != Vector3()) dBodyEnable(pBody);
        dBodySetAngularVel(pBody, oAngularVelocity.x, oAngularVelocity.y, oAngularVelocity.z);
    }
    if (handle(kChangeMass)) {
        if (fMass < kInfiniteMass && AdjustMass() && dMassCheck(pMass)) dBodySetMass(pBody, pMass);
        iChangeFlags |= kChangeDynamics;
    }
    if (handle(kChangeKinematic)) {
        if (IsKinematic())
            dBodySetKinematic(pBody);
        else
            dBodySetDynamic(pBody);
        iChangeFlags |= kChangeDynamics;
    }
    if (handle(kChangeDynamics)) {
        if (dynamics) {
            dBodyEnable(pBody);
            if (!IsKinematic()) dBodySetDynamic(pBody);
        } else {
            dBodyDisable(pBody);
            dBodySetKinematic(pBody);
        }
    }
    if (handle(kChangeIdle)) {
        if (dynamics && !(iSettings & kSettingIdle))
            dBodyEnable(pBody);
        else
            dBodyDisable(pBody);
    }
}

void DYNController::UpdateBeforeODE(float frameTime) {
    if (pBody) {
        if (iChangeFlags) HandChangesToODE();
        UpdateODETransform();
        iChangeFlags &= ~kChangeObjectUpdated;
        DropDetachedJoints();
        HandJointParametersToODE();
    }
    fTimeSinceLastCollision += frameTime;
    aStepContacts.RemoveAll(false);
    aLastCollisionContacts.RemoveAll(false);
}

void DYNController::StepBeforeODE(float step) {
    if (pBody && (iSettings & kSettingDynamics)) {
        // Forces gathered over frames without a step are averaged over those frames.
        const float k = iSkippedFrameCount == 0 ? 1.0f : 1.0f / (float(iSkippedFrameCount) + 1.0f);
        KeepFinite(oLinearImpulse);
        KeepFinite(oAngularImpulse);
        KeepFinite(oForce);
        KeepFinite(oTorque);
        Vector3 force = oLinearImpulse * (1.0f / step) + oForce * k;
        Vector3 torque = oAngularImpulse * (1.0f / step) + oTorque * k;
        // Finite requests can still overflow once divided by the step.
        if (!KeepFinite(force)) oForce = Vector3();
        if (!KeepFinite(torque)) oTorque = Vector3();
        if (force.GetLength() >= kMinimumForce || torque.GetLength() >= kMinimumForce) {
            if (!dBodyIsEnabled(pBody)) dBodyEnable(pBody);
            dBodySetForce(pBody, force.x, force.y, force.z);
            dBodySetTorque(pBody, torque.x, torque.y, torque.z);
        }
        UpdateSteeringAxes();
    } else if (pBody) {
        dBodySetForce(pBody, 0, 0, 0);
        dBodySetTorque(pBody, 0, 0, 0);
        dBodySetLinearVel(pBody, 0, 0, 0);
        dBodySetAngularVel(pBody, 0, 0, 0);
    }
    oLinearImpulse = oAngularImpulse = Vector3();
    iSkippedFrameCount = 0;
    aStepContacts.RemoveAll(false);
}

void DYNController::StepAfterODE(float step) {
    if (pBody) {
        if (dBodyIsEnabled(pBody))
            iSettings &= ~kSettingIdle;
        else
            iSettings |= kSettingIdle;
    }
    if (pBody && (iSettings & kSettingDynamics) && dBodyIsEnabled(pBody)) {
        const bool rotations = (iSettings & kSettingRotations) != 0;
        oLinearVelocity = ODEBoundary::ToVector3(dBodyGetLinearVel(pBody));
        if (rotations) oAngularVelocity = ODEBoundary::ToVector3(dBodyGetAngularVel(pBody));
        if (NeedsDamping(oLinearDamping)) {
            oLinearVelocity = Damp(oLinearVelocity, oLinearDamping, step);
            dBodySetLinearVel(pBody, oLinearVelocity.x, oLinearVelocity.y, oLinearVelocity.z);
        }
        if (NeedsDamping(oAngularDamping) && KeepFinite(oAngularVelocity)) {
            oAngularVelocity = Damp(oAngularVelocity, oAngularDamping, step);
            dBodySetAngularVel(pBody, oAngularVelocity.x, oAngularVelocity.y, oAngularVelocity.z);
        }
        const float speed = oLinearVelocity.GetLength();
        if (fLinearSpeedLimit < kNoLinearSpeedLimit && speed > fLinearSpeedLimit) {
            oLinearVelocity *= fLinearSpeedLimit / speed;
            dBodySetLinearVel(pBody, oLinearVelocity.x, oLinearVelocity.y, oLinearVelocity.z);
        }
        if (iSettings & kSettingGuardBox) {
            Vector3 position = ODEBoundary::ToVector3(dBodyGetPosition(pBody));
            Vector3 velocity = oLinearVelocity;
            bool outside = false;
            for (unsigned axis = 0; axis < 3; ++axis) {
                if (position[axis] < oGuardBoxMin[axis])
                    position[axis] = oGuardBoxMin[axis];
                else if (position[axis] > oGuardBoxMax[axis])
                    position[axis] = oGuardBoxMax[axis];
                else
                    continue;
                velocity[axis] = 0.0f;
                outside = true;
            }
            if (outside && position.IsFinite()) {
                dBodySetPosition(pBody, position.x, position.y, position.z);
                dBodySetLinearVel(pBody, velocity.x, velocity.y, velocity.z);
            }
        }
        ComputeNextStepTransform();
    } else {
        oLinearVelocity = oAngularVelocity = Vector3();
    }
    if (!aStepContacts.IsEmpty()) {
        aLastCollisionContacts.RemoveAll(false);
        aLastCollisionContacts.Append(aStepContacts);
        aStepContacts.RemoveAll(false);
    }
}

void DYNController::ComputeNextStepTransform() {
    oPreviousStepTransform = oNextStepTransform;
    const bool rotations = (iSettings & kSettingRotations) != 0;
    if (rotations)
        oNextStepTransform.oRotation = ODEBoundary::ToQuaternion(dBodyGetQuaternion(pBody));
    else if (pObject)
        oNextStepTransform.oRotation = pObject->GetTransform().ComputeGlobalRotation();
    // The body's origin sits at the offset (and centre of mass) in the object's frame.
    Vector3 offset = oBodyOffset;
    if (iBodyKind == kBodyComposite) offset += oCompositeCenterOfMass;
    if (pObject) pObject->GetTransform().LocalToGlobal(offset, false, true, false, false);
    oNextStepTransform.oPosition = ODEBoundary::ToVector3(dBodyGetPosition(pBody)) - offset;
}

void DYNController::UpdateAfterODE(float factor) {
    ComputeCurrentTransform(factor);
    oForce = oTorque = Vector3();
    // Joints whose other body was missing are tried again at the next step frame.
    iChangeFlags = HasJointsToCreate() ? kChangeJointsToCreate : 0;
}

void DYNController::ComputeCurrentTransform(float factor) {
    if (!pBody || !(iSettings & kSettingDynamics) || !dBodyIsEnabled(pBody)) {
        oCurrentTransform = oNextStepTransform;
        return;
    }
    const StepTransform& previous = oPreviousStepTransform;
    const StepTransform& next = oNextStepTransform;
    // The blend of two unit rotations stays within rounding of unit length: not normalised.
    const bool rotations = (iSettings & kSettingRotations) != 0;
    oCurrentTransform.oRotation =
        rotations ? Transform::Slerp(previous.oRotation, next.oRotation, factor) : next.oRotation;
    oCurrentTransform.oPosition = previous.oPosition + (next.oPosition - previous.oPosition) * factor;
    if (!pObject) return;
    if (rotations) pObject->GetTransform().SetRotation(oCurrentTransform.oRotation, kGlobalSpace);
    pObject->GetTransform().SetTranslation(oCurrentTransform.oPosition, kGlobalSpace);
}

void DYNController::AddStepContact(const Vector3& position, const Vector3& normal, Object* otherObject) {
    Contact contact;
    contact.oPosition = position;
    contact.oNormal = normal;
    contact.pOtherObject = otherObject;
    aStepContacts.Add(contact);
    fTimeSinceLastCollision = 0.0f;
}

}  // namespace EngineCore
}  // namespace Velmora
