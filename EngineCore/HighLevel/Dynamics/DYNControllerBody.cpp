// Dynamics controller: building the ODE body from the description (mass distribution, geometries,
// collision bits, placement) and carrying the object's transform into it. The ODE in use stops the
// process on a failed check of its own, so sizes, masses, axes and rotations are made acceptable
// here before they reach it.
#include <cmath>

#include "EngineCore/HighLevel/Dynamics/DYNController.h"
#include "EngineCore/HighLevel/Dynamics/ODEBoundary.h"
#include "EngineCore/HighLevel/Object/Object.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Smallest size handed to ODE: a zero size gives a mass without inertia, which ODE refuses.
const dReal kMinimumODESize = 1e-4;
// A quarter turn, which lays ODE's capsule (along local z) along x or y.
const dReal kCapsuleQuarterTurn = 1.5707964;
const float kTransformTolerance = 1e-6f;

// A stored size as ODE takes it: its absolute value, at least the minimum (which also stands in
// for a size that is not a finite number).
dReal ODESize(float size) {
    const dReal value = std::fabs(dReal(size));
    return value >= kMinimumODESize && std::isfinite(value) ? value : kMinimumODESize;
}

// A capsule axis stored as a float, truncated; an axis outside 0..2 is built as z.
int BuiltCapsuleAxis(float stored) { return stored >= 0.0f && stored < 3.0f ? static_cast<int>(stored) : 2; }

bool IsPositiveFinite(dReal value) { return value > 0 && std::isfinite(value); }

// What ODE accepts as a body's mass: a positive mass centred on the body's origin with a finite,
// positive definite inertia (Sylvester's criterion on the leading minors).
bool IsAcceptedMass(const dMass& mass) {
    if (!IsPositiveFinite(mass.mass) || mass.c[0] != 0 || mass.c[1] != 0 || mass.c[2] != 0) return false;
    const dReal* I = mass.I;
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            if (!std::isfinite(I[4 * row + column])) return false;
        }
    }
    const dReal minor2 = I[0] * I[5] - I[1] * I[4];
    const dReal determinant =
        I[0] * (I[5] * I[10] - I[6] * I[9]) - I[1] * (I[4] * I[10] - I[6] * I[8]) + I[2] * (I[4] * I[9] - I[5] * I[8]);
    return I[0] > 0 && minor2 > 0 && determinant > 0;
}

// The distribution of one composite shape at density 1, at its offset.
void AddCompositeMass(dMass& sum, const DYNController::Geom& geom) {
    dMass part;
    const Vector3& size = geom.oSize;
    switch (geom.iKind) {
        case DYNController::kBodySphere:
            dMassSetSphere(&part, 1, ODESize(size.x));
            break;
        case DYNController::kBodyBox:
            dMassSetBox(&part, 1, ODESize(size.x), ODESize(size.y), ODESize(size.z));
            break;
        case DYNController::kBodyCapsule:
            dMassSetCapsule(&part, 1, BuiltCapsuleAxis(size.z) + 1, ODESize(size.x), ODESize(size.y));
            break;
        default:
            dMassSetZero(&part);
            break;
    }
    dMassTranslate(&part, geom.oOffset.x, geom.oOffset.y, geom.oOffset.z);
    dMassAdd(&sum, &part);
}

bool Differs(const Vector3& a, const Vector3& b) {
    return std::fabs(a.x - b.x) >= kTransformTolerance || std::fabs(a.y - b.y) >= kTransformTolerance ||
           std::fabs(a.z - b.z) >= kTransformTolerance;
}

bool Differs(const Quaternion& a, const Quaternion& b) {
    return std::fabs(a.x - b.x) >= kTransformTolerance || std::fabs(a.y - b.y) >= kTransformTolerance ||
           std::fabs(a.z - b.z) >= kTransformTolerance || std::fabs(a.w - b.w) >= kTransformTolerance;
}
}  // namespace

bool DYNController::BuildMass() {
    const dReal total = fMass == kInfiniteMass ? 1 : dReal(fMass);
    dMass mass;
    dMassSetZero(&mass);
    const Vector3& size = oShapeSize;
    switch (iBodyKind) {
        case kBodySphere:
            if (IsPositiveFinite(total)) dMassSetSphereTotal(&mass, total, ODESize(size.x));
            break;
        case kBodyBox:
            if (IsPositiveFinite(total))
                dMassSetBoxTotal(&mass, total, ODESize(size.x), ODESize(size.y), ODESize(size.z));
            break;
        case kBodyCapsule:
            if (IsPositiveFinite(total))
                dMassSetCapsuleTotal(&mass, total, BuiltCapsuleAxis(size.z) + 1, ODESize(size.x), ODESize(size.y));
            break;
        case kBodyComposite: {
            for (const Geom& geom : aCompositeGeoms) AddCompositeMass(mass, geom);
            // The geometries sit around the centre of mass, which becomes the body's origin.
            const bool centred = IsPositiveFinite(mass.mass) && std::isfinite(mass.c[0]) && std::isfinite(mass.c[1]) &&
                                 std::isfinite(mass.c[2]);
            oCompositeCenterOfMass = centred ? ODEBoundary::ToVector3(mass.c) : Vector3();
            if (!centred || !IsPositiveFinite(total)) return false;
            dMassTranslate(&mass, -mass.c[0], -mass.c[1], -mass.c[2]);
            dMassAdjust(&mass, total);
            break;
        }
        default:
            return false;
    }
    if (!IsAcceptedMass(mass)) return false;
    *pMass = mass;
    return true;
}

bool DYNController::AdjustMass() {
    if (!pMass || !IsPositiveFinite(fMass)) return false;
    dMass mass = *pMass;
    dMassAdjust(&mass, fMass);
    if (!IsAcceptedMass(mass)) return false;
    *pMass = mass;
    return true;
}

dxGeom* DYNController::CreateGeom(dxSpace* space, u8 kind, const Vector3& size) {
    dGeomID geom = nullptr;
    switch (kind) {
        case kBodySphere:
            geom = dCreateSphere(space, ODESize(size.x));
            break;
        case kBodyBox:
            geom = dCreateBox(space, ODESize(size.x), ODESize(size.y), ODESize(size.z));
            break;
        case kBodyCapsule:
            geom = dCreateCapsule(space, ODESize(size.x), ODESize(size.y));
            break;
        default:
            return nullptr;
    }
    if (!geom) return nullptr;
    dGeomSetBody(geom, pBody);
    dGeomSetData(geom, pObject);
    if (kind == kBodyCapsule && BuiltCapsuleAxis(size.z) != kAxisZ) {
        dQuaternion turn;
        if (BuiltCapsuleAxis(size.z) == kAxisX)
            dQFromAxisAndAngle(turn, 0, 1, 0, kCapsuleQuarterTurn);
        else
            dQFromAxisAndAngle(turn, 1, 0, 0, kCapsuleQuarterTurn);
        dGeomSetOffsetQuaternion(geom, turn);
    }
    return geom;
}

bool DYNController::CreateODEBody(dxWorld* world, dxSpace* space) {
    if (!(iChangeFlags & kChangeBodyToBuild)) return false;
    if (pBody || iBodyKind == kBodyNone || iBodyKind > kBodyComposite) {
        iChangeFlags &= ~kChangeBodyToBuild;
        return false;
    }
    pBody = dBodyCreate(world);
    if (!pBody) {
        iChangeFlags &= ~kChangeBodyToBuild;
        return false;
    }
    dBodySetPosition(pBody, 0, 0, 0);
    dBodySetForce(pBody, 0, 0, 0);
    dBodySetTorque(pBody, 0, 0, 0);
    dBodySetLinearVel(pBody, 0, 0, 0);
    dBodySetAngularVel(pBody, 0, 0, 0);
    dBodySetMaxAngularSpeed(pBody, 999);
    dBodySetData(pBody, this);

    // Without a mass ODE accepts the record keeps the last good one; a record that never had
    // one leaves the body with ODE's default mass.
    if (pMass) {
        BuildMass();
        // ODE stops the process on a mass it cannot use (an inertia that is not positive definite).
        if (pMass->mass > 0 && dMassCheck(pMass)) dBodySetMass(pBody, pMass);
        if (fMass == kInfiniteMass || (iSettings & kSettingKinematic)) dBodySetKinematic(pBody);
    }

    if (iBodyKind == kBodyComposite) {
        for (const Geom& shape : aCompositeGeoms) {
            dGeomID geom = CreateGeom(space, shape.iKind, shape.oSize);
            if (!geom) continue;
            const Vector3 offset = shape.oOffset - oCompositeCenterOfMass;
            dGeomSetOffsetPosition(geom, ODEBoundary::ToODECoordinate(offset.x), ODEBoundary::ToODECoordinate(offset.y),
                                   ODEBoundary::ToODECoordinate(offset.z));
        }
    } else {
        CreateGeom(space, iBodyKind, oShapeSize);
    }
    for (dGeomID geom = dBodyGetFirstGeom(pBody); geom; geom = dBodyGetNextGeom(geom)) {
        dGeomSetCategoryBits(geom, iCollisionCategoryBits);
        dGeomSetCollideBits(geom, iCollisionMaskBits);
    }

    PushTransform(true);
    // A new body receives every setting at its next step frame.
    iChangeFlags = (iChangeFlags | kChangeSettings) & ~kChangeBodyToBuild;
    return true;
}

void DYNController::UpdateODETransform() { PushTransform(false); }

void DYNController::PushTransform(bool always) {
    if (!pBody || !pObject) return;
    const Transform& transform = pObject->GetTransform();
    const Vector3 position = pObject->GetGlobalPosition();
    if (always || Differs(position, oCurrentTransform.oPosition)) {
        Vector3 origin = oBodyOffset;
        if (iBodyKind == kBodyComposite) origin = origin + oCompositeCenterOfMass;
        transform.LocalToGlobal(origin, true, true, false, false);
        dBodySetPosition(pBody, ODEBoundary::ToODECoordinate(origin.x), ODEBoundary::ToODECoordinate(origin.y),
                         ODEBoundary::ToODECoordinate(origin.z));
        oPreviousStepTransform.oPosition = oNextStepTransform.oPosition = oCurrentTransform.oPosition = position;
    }
    const Quaternion rotation = transform.ComputeGlobalRotation();
    if (always || Differs(rotation, oCurrentTransform.oRotation)) {
        dQuaternion q;
        ODEBoundary::ToODEQuaternion(rotation, q);
        dBodySetQuaternion(pBody, q);
        oPreviousStepTransform.oRotation = oNextStepTransform.oRotation = oCurrentTransform.oRotation = rotation;
    }
}

}  // namespace EngineCore
}  // namespace Velmora
