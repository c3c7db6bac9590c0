// Dynamics controller: construction, the body description requests, the body's destruction, the
// copy of another controller's description and the reset of the run-time state (the joints' records
// stay, their ODE joints are built again).
#include "EngineCore/HighLevel/Dynamics/DYNController.h"

#include <cmath>

#include "EngineCore/HighLevel/Dynamics/ODEBoundary.h"

namespace Velmora {
namespace EngineCore {

namespace {
const char* const kDYNControllerSourcePath = "EngineCore/HighLevel/Dynamics/DYNController";

Vector3 Absolute(const Vector3& v) { return Vector3(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)); }

// Exact comparison: any difference, however small, counts as a new shape.
bool SameVector(const Vector3& a, const Vector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
}  // namespace

// The settings bits start raised, but not those for the body or the joints: no body is described
// yet, so there is nothing to build.
DYNController::DYNController()
    : pObject(nullptr),
      iChangeFlags(kChangeSettings),
      iSettings(kSettingsDefault),
      iBodyKind(kBodyNone),
      iSkippedFrameCount(0),
      iCollisionCategoryBits(0x0001),
      iCollisionMaskBits(0x0001),
      fAutoIdleLinearThreshold(0.01f),
      fAutoIdleAngularThreshold(0.01f),
      fAutoIdleTime(0.1f),
      fMass(75.0f),
      fFriction(1.0f),
      fSoftness(1e-5f),
      fBounce(0.0f),
      fBounceThreshold(0.0f),
      oLinearDamping(0.01f, 0.01f, 0.01f),
      oAngularDamping(0.01f, 0.01f, 0.01f),
      oShapeSize(1.0f, 1.0f, 1.0f),
      fLinearSpeedLimit(9999.0f),
      fAngularSpeedLimit(999.0f),
      oGuardBoxMin(-9999.0f, -9999.0f, -9999.0f),
      oGuardBoxMax(9999.0f, 9999.0f, 9999.0f),
      fTimeSinceLastCollision(0.0f),
      pBody(nullptr),
      pMass(nullptr) {
    // The record is zeroed only when the allocation succeeded; otherwise pMass stays null.
    if (Alloc(pMass, false, kDYNControllerSourcePath, __LINE__, Memory::kCategoryDynamics)) dMassSetZero(pMass);
}

DYNController::~DYNController() {
    DestroyBody(true);
    Free(pMass);
}

// Any real change of shape goes through DestroyBody(true), so resizing a sphere from 1 to 2 also
// removes every joint of the object. Joints have to be created after the shape is settled.
void DYNController::CreateSphereBody(float radius) {
    if (iBodyKind == kBodySphere && oShapeSize.x == radius) return;
    DestroyBody(true);
    iBodyKind = kBodySphere;
    // Only x is written; y and z keep what the previous shape left there and mean nothing for a
    // sphere.
    oShapeSize.x = std::fabs(radius);
    iChangeFlags |= kChangeBodyToBuild;
}

// The size is compared before it is made absolute, against a stored size that is already absolute
// when set here.
void DYNController::CreateBoxBody(const Vector3& size) {
    if (iBodyKind == kBodyBox && SameVector(oShapeSize, size)) return;
    DestroyBody(true);
    iBodyKind = kBodyBox;
    oShapeSize = Absolute(size);
    iChangeFlags |= kChangeBodyToBuild;
}

void DYNController::CreateCapsuleBody(float radius, float length, u8 axis) {
    // The stored axis is truncated as a conversion would, without leaving the u8 range.
    const float stored = oShapeSize.z;
    const bool sameAxis = stored >= 0.0f && stored < 256.0f && static_cast<u8>(stored) == axis;
    // The kind must match as well, because z is an edge length for a box: a box with z = 1 would
    // otherwise pass for a capsule along axis 1.
    if (iBodyKind == kBodyCapsule && oShapeSize.x == radius && oShapeSize.y == length && sameAxis) return;
    DestroyBody(true);
    iBodyKind = kBodyCapsule;
    oShapeSize = Vector3(std::fabs(radius), std::fabs(length), static_cast<float>(axis));
    iChangeFlags |= kChangeBodyToBuild;
}

// Unlike the other kinds, this does not ask for the body yet. Shapes are added first, then
// FinalizeCompositeBody raises the build bit.
void DYNController::CreateCompositeBody() {
    if (iBodyKind == kBodyComposite) return;
    DestroyBody(true);
    iBodyKind = kBodyComposite;
}

// Sizes arrive already made absolute by the three public callers; the offset keeps its signs.
bool DYNController::AddCompositeGeom(u8 kind, const Vector3& size, const Vector3& offset) {
    if (iBodyKind != kBodyComposite) return false;
    Geom geom;
    geom.iReserved = 0;
    geom.iKind = kind;
    geom.oSize = size;
    geom.oOffset = offset;
    return aCompositeGeoms.Add(geom) != kInvalidIndex;
}

bool DYNController::AddCompositeBodySphereGeom(const Vector3& offset, float radius) {
    // A sphere uses x alone, so the other two components are zero.
    return AddCompositeGeom(kBodySphere, Vector3(std::fabs(radius), 0.0f, 0.0f), offset);
}

bool DYNController::AddCompositeBodyBoxGeom(const Vector3& offset, const Vector3& size) {
    return AddCompositeGeom(kBodyBox, Absolute(size), offset);
}

bool DYNController::AddCompositeBodyCapsuleGeom(const Vector3& offset, float radius, float length, u8 axis) {
    return AddCompositeGeom(kBodyCapsule, Vector3(std::fabs(radius), std::fabs(length), static_cast<float>(axis)),
                            offset);
}

bool DYNController::FinalizeCompositeBody() {
    if (iBodyKind != kBodyComposite || aCompositeGeoms.IsEmpty()) return false;
    iChangeFlags |= kChangeBodyToBuild;
    return true;
}

// Joints go first, then the geometries, then the body. ODE's dBodyDestroy does not destroy
// attached geometries, so they would stay in the space. Each dGeomDestroy detaches its geometry
// from the body, which is how the loop reaches the next one and ends.
void DYNController::DestroyBody(bool clearShapes) {
    if (clearShapes) RemoveAllJoints();
    if (pBody) {
        while (dGeomID geom = dBodyGetFirstGeom(pBody)) dGeomDestroy(geom);
        dBodyDestroy(pBody);
        // Null marks the body as unbuilt and makes a second call skip the ODE part.
        pBody = nullptr;
    }
    if (clearShapes) {
        aCompositeGeoms.RemoveAll(true);
        oCompositeCenterOfMass = Vector3();
    }
}

// Copies the description only. The owner object, the joints, the ODE body, the velocities and the
// pending forces of this controller are not touched.
bool DYNController::Copy(const DYNController* other) {
    if (!other) return false;
    iBodyKind = other->iBodyKind;
    oShapeSize = other->oShapeSize;
    oBodyOffset = other->oBodyOffset;
    iSettings = other->iSettings;
    iCollisionCategoryBits = other->iCollisionCategoryBits;
    iCollisionMaskBits = other->iCollisionMaskBits;
    fMass = other->fMass;
    fFriction = other->fFriction;
    fSoftness = other->fSoftness;
    fBounce = other->fBounce;
    fBounceThreshold = other->fBounceThreshold;
    oLinearDamping = other->oLinearDamping;
    oAngularDamping = other->oAngularDamping;
    fLinearSpeedLimit = other->fLinearSpeedLimit;
    fAngularSpeedLimit = other->fAngularSpeedLimit;
    fAutoIdleLinearThreshold = other->fAutoIdleLinearThreshold;
    fAutoIdleAngularThreshold = other->fAutoIdleAngularThreshold;
    fAutoIdleTime = other->fAutoIdleTime;
    oGuardBoxMin = other->oGuardBoxMin;
    oGuardBoxMax = other->oGuardBoxMax;
    // On a self-copy RemoveAll would empty the very list that is about to be read.
    if (other != this) {
        aCompositeGeoms.RemoveAll(true);
        for (const Geom& geom : other->aCompositeGeoms) aCompositeGeoms.Add(geom);
    }
    oCompositeCenterOfMass = other->oCompositeCenterOfMass;
    // Every bit, so the next step frame is asked for the body and the joints as well as the
    // settings.
    iChangeFlags = kChangeAll;
    return true;
}

// Drops pending requests, velocities and recorded transforms, so nothing from the earlier run
// reaches the new body.
bool DYNController::Reinit() {
    oLinearImpulse = oAngularImpulse = oForce = oTorque = oLinearVelocity = oAngularVelocity = Vector3();
    oPreviousStepTransform = oNextStepTransform = oCurrentTransform = StepTransform();
    iChangeFlags = kChangeAll;
    iSkippedFrameCount = 0;
    // The joints are built again with the new body.
    DestroyODEJoints();
    // False keeps the composite shapes, their centre of mass and the joint records, from which the
    // body and joints are rebuilt.
    DestroyBody(false);
    return true;
}

// Only notes the move; the transform itself is taken over at the next step frame, so several moves
// before it cost one update.
void DYNController::OnObjectUpdate() { iChangeFlags |= kChangeObjectUpdated; }

}  // namespace EngineCore
}  // namespace Velmora
