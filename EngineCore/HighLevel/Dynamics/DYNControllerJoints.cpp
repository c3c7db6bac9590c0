// Dynamics controller: its joints with other objects or the static world. Records keep the joint's
// geometry in the owner's local frame and its limits as set; the ODE joint is built at a step
// frame once the other body exists, and changed limits reach it at the next step frame. ODE stops
// the process on an axis it cannot normalise or a joint between a body and itself, so neither
// ever reaches it.
#include <cmath>
#include <limits>

#include "EngineCore/HighLevel/Dynamics/DYNController.h"
#include "EngineCore/HighLevel/Dynamics/ODEBoundary.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/LowLevel/Core/Math/MathConstants.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

namespace {
// ODE reads an infinite stop as no stop at all. The same value serves the setters below as the
// bound of a quantity that has no finite limit.
const float kNoStop = std::numeric_limits<float>::infinity();
// Starting ERP and CFM for each pair of stops, written by SetStops. They matter only once a setter
// replaces an infinite stop with a finite one.
const float kDefaultStopERP = 0.5f;
const float kDefaultStopCFM = 0.01f;
const float kDefaultSuspensionERP = 0.5f;
// Two slider objects this close (squared distance) give no direction.
const float kCoincidentDistance2 = 1e-10f;
const Vector3 kAxisUp(0.0f, 1.0f, 0.0f);
const Vector3 kAxisSide(1.0f, 0.0f, 0.0f);

typedef DYNController::Joint Joint;

// A direction ODE can normalise: finite and not zero.
bool IsUsableAxis(const Vector3& v) { return v.IsFinite() && (v.x != 0.0f || v.y != 0.0f || v.z != 0.0f); }

// Without an object the point is returned unchanged, so global and local space are then the same.
// The first flag is true here and false in ToLocalDirection, because a point depends on where the
// object stands and a direction does not.
Vector3 ToLocalPoint(const Object* object, Vector3 p) {
    if (object) object->GetTransform().GlobalToLocal(p, true, true, false, false);
    return p;
}

// For axes: two objects with the same rotation but different positions must get the same local
// direction, hence the false first flag.
Vector3 ToLocalDirection(const Object* object, Vector3 d) {
    if (object) object->GetTransform().GlobalToLocal(d, false, true, false, false);
    return d;
}

// A stored anchor in global space; one that is not a number stands at the object's origin.
Vector3 GlobalAnchor(const Object* object, const Joint& joint, u32 index) {
    // The record is copied before it is checked, so a value that is not finite stays in the record
    // and is replaced only in what ODE receives.
    Vector3 anchor = joint.GetVector(index);
    if (!anchor.IsFinite()) anchor = Vector3();
    if (object) object->GetTransform().LocalToGlobal(anchor, true, true, false, false);
    return anchor;
}

// A stored axis in global space; a zero axis, or one that is not a number, goes as the local y axis.
Vector3 GlobalAxis(const Object* object, const Joint& joint, u32 index) {
    Vector3 axis = joint.GetVector(index);
    if (!IsUsableAxis(axis)) axis = kAxisUp;
    if (object) object->GetTransform().LocalToGlobal(axis, false, true, false, false);
    // Checked again because the transform itself can turn a good axis into zero or a value that is
    // not finite. The fallback at this point is the global y axis, not the local one.
    return IsUsableAxis(axis) ? axis : kAxisUp;
}

// Compares the squared cross product with the squared lengths, which is a test of sin² of the
// angle against 1e-12, or about 1e-6 radians, whatever the lengths. Opposite directions count as
// parallel, and so does a zero vector (0 <= 0). For (1,0,0) and (0,1,0) the left side is 1, so
// they are not parallel. Doubles keep the small differences that float products would lose.
bool AreParallel(const Vector3& a, const Vector3& b) {
    const double cx = double(a.y) * b.z - double(a.z) * b.y;
    const double cy = double(a.z) * b.x - double(a.x) * b.z;
    const double cz = double(a.x) * b.y - double(a.y) * b.x;
    const double a2 = double(a.x) * a.x + double(a.y) * a.y + double(a.z) * a.z;
    const double b2 = double(b.x) * b.x + double(b.y) * b.y + double(b.z) * b.z;
    return cx * cx + cy * cy + cz * cz <= 1e-12 * a2 * b2;
}

// First to the lower bound (which a NaN takes), then to the upper.
float Clamp(float value, float lowest, float highest) {
    // The negated comparison is what catches NaN, since value < lowest would be false for it and
    // let it through. With bounds 0 and 1, NaN gives 0, -2 gives 0 and 1.5 gives 1.
    if (!(value >= lowest)) value = lowest;
    return value > highest ? highest : value;
}

// The four arguments are indices into aParameters, so one function opens the stops of any joint
// kind. The universal joint calls it twice, once for each axis.
void SetStops(Joint& joint, u32 low, u32 high, u32 erp, u32 cfm) {
    joint.aParameters[low] = -kNoStop;
    joint.aParameters[high] = kNoStop;
    joint.aParameters[erp] = kDefaultStopERP;
    joint.aParameters[cfm] = kDefaultStopCFM;
}

// The common signature of ODE's per-kind parameter functions, which lets HandStops serve hinge,
// hinge-2, slider and universal joints alike.
typedef void (*ODEParamSetter)(dJointID, int, dReal);

// A pair of stops with their ERP and CFM, the low stop set again once the high one is in place.
void HandStops(ODEParamSetter set, dJointID id, const Joint& joint, int axisOffset, u32 low, u32 high, u32 erp,
               u32 cfm) {
    // axisOffset is added to every parameter code below: 0 addresses the first axis, and
    // dParamGroup moves the same codes to the second axis.
    const float* p = joint.aParameters;
    set(id, dParamLoStop + axisOffset, p[low]);
    set(id, dParamHiStop + axisOffset, p[high]);
    set(id, dParamLoStop + axisOffset, p[low]);
    set(id, dParamStopERP + axisOffset, p[erp]);
    set(id, dParamStopCFM + axisOffset, p[cfm]);
}

// Passes on everything the record holds for its kind, not just the value that changed, so one
// changed flag per joint is enough. The id must be a joint of the record's kind. A ball joint has
// nothing to hand over and falls to the default.
void HandParameters(dJointID id, const Joint& joint) {
    const float* p = joint.aParameters;
    switch (joint.iKind) {
        case DYNController::kJointHinge:
            HandStops(dJointSetHingeParam, id, joint, 0, Joint::kHingeLowStop, Joint::kHingeHighStop,
                      Joint::kHingeStopERP, Joint::kHingeStopCFM);
            break;
        case DYNController::kJointHinge2:
            HandStops(dJointSetHinge2Param, id, joint, 0, Joint::kHinge2LowStop, Joint::kHinge2HighStop,
                      Joint::kHinge2StopERP, Joint::kHinge2StopCFM);
            // Suspension acts along the first axis, so these codes carry no group offset, unlike
            // the motor codes that follow.
            dJointSetHinge2Param(id, dParamSuspensionERP, p[Joint::kHinge2SuspensionERP]);
            dJointSetHinge2Param(id, dParamSuspensionCFM, p[Joint::kHinge2SuspensionCFM]);
            // The motor turns the second axis. ODE takes the maximum force as the motor's
            // strength, so with the initial power of 0 a target speed alone moves nothing.
            dJointSetHinge2Param(id, dParamVel2, p[Joint::kHinge2MotorSpeed]);
            dJointSetHinge2Param(id, dParamFMax2, p[Joint::kHinge2MotorPower]);
            break;
        case DYNController::kJointSlider:
            HandStops(dJointSetSliderParam, id, joint, 0, Joint::kSliderLowStop, Joint::kSliderHighStop,
                      Joint::kSliderStopERP, Joint::kSliderStopCFM);
            dJointSetSliderParam(id, dParamBounce, p[Joint::kSliderBounce]);
            break;
        case DYNController::kJointUniversal:
            HandStops(dJointSetUniversalParam, id, joint, 0, Joint::kUniversalLowStop1, Joint::kUniversalHighStop1,
                      Joint::kUniversalStopERP1, Joint::kUniversalStopCFM1);
            // The second axis has its own stops, ERP and CFM in the record. Only the offset and
            // the indices differ from the first call.
            HandStops(dJointSetUniversalParam, id, joint, dParamGroup, Joint::kUniversalLowStop2,
                      Joint::kUniversalHighStop2, Joint::kUniversalStopERP2, Joint::kUniversalStopCFM2);
            break;
        default:
            break;
    }
}

// An empty list matches nothing, so callers that want a count of 0 to mean everything must test
// for it themselves, as ForgetContactsWith does.
bool IsAmong(const Object* object, u32 count, const Object* const* objects) {
    for (u32 i = 0; i < count; ++i)
        if (objects[i] == object) return true;
    return false;
}

// The other body a built joint holds; null for the static world or once that body was destroyed.
dBodyID OtherBody(const Joint& joint) {
    // Index 1 is the body passed last to dJointAttach in CreateODEJoint. ODE detaches a joint when
    // one of its bodies is destroyed, which is why a built joint can return null here.
    return joint.pOtherObject && joint.pODEJoint ? dJointGetBody(joint.pODEJoint, 1) : nullptr;
}
}  // namespace

// Makes only the record, with defaults taken from where both objects stand now; CreateODEJoints
// builds the ODE joint later. A null other joins the owner to the static world. Every false return
// leaves the change flags as they were.
bool DYNController::CreateJoint(u8 kind, u32 key, Object* other) {
    if (iBodyKind == kBodyNone) return false;
    if (other && other == pObject) {
        Log::Warning(Log::kCategoryGame, "Dynamics: a joint of an object with itself is refused");
        return false;
    }
    // The scene tells the owner when either object leaves; one world holds both bodies.
    if (other && (!pObject || !other->GetScene() || other->GetScene() != pObject->GetScene())) {
        Log::Warning(Log::kCategoryGame, "Dynamics: a joint with an object of another scene is refused");
        return false;
    }
    // An owner without an object counts as standing at the global origin. With no other object
    // both positions are equal, and the anchor becomes the local origin instead of a midpoint.
    const Vector3 own = pObject ? pObject->GetGlobalPosition() : Vector3();
    const Vector3 otherPosition = other ? other->GetGlobalPosition() : own;
    // The midpoint is found in global space and then brought into the owner's frame: objects at x
    // = 0 and x = 4 give a global anchor at x = 2.
    const Vector3 middle = other ? ToLocalPoint(pObject, (own + otherPosition) * 0.5f) : Vector3();
    // The global y and x directions as the owner sees them now. Kept in its frame, they turn with
    // the owner until the ODE joint is built.
    const Vector3 up = ToLocalDirection(pObject, kAxisUp);
    const Vector3 side = ToLocalDirection(pObject, kAxisSide);

    Joint joint;
    joint.iKind = kind;
    // Set from the start so that the defaults below reach the ODE joint the first time parameters
    // are handed over.
    joint.iParametersChanged = 1;
    joint.pOtherObject = other;
    joint.pODEJoint = nullptr;
    // Zero is itself a default: an anchor not set below lies at the owner's origin, and bounce,
    // motor speed, motor power and suspension CFM start at 0.
    for (float& parameter : joint.aParameters) parameter = 0.0f;
    switch (kind) {
        case kJointHinge:
            // The hinge keeps its zero anchor and so turns about the owner's origin, while hinge-2
            // and universal joints start at the midpoint.
            joint.SetVector(Joint::kHingeAxis, up);
            SetStops(joint, Joint::kHingeLowStop, Joint::kHingeHighStop, Joint::kHingeStopERP, Joint::kHingeStopCFM);
            break;
        case kJointHinge2:
            joint.SetVector(Joint::kHinge2Anchor, middle);
            joint.SetVector(Joint::kHinge2Axis1, up);
            joint.SetVector(Joint::kHinge2Axis2, side);
            joint.aParameters[Joint::kHinge2SuspensionERP] = kDefaultSuspensionERP;
            SetStops(joint, Joint::kHinge2LowStop, Joint::kHinge2HighStop, Joint::kHinge2StopERP,
                     Joint::kHinge2StopCFM);
            break;
        case kJointSlider: {
            // Without another object the slider runs along the owner's local y axis.
            Vector3 axis = kAxisUp;
            if (other) {
                const Vector3 toOther = otherPosition - own;
                const float distance2 = toOther.x * toOther.x + toOther.y * toOther.y + toOther.z * toOther.z;
                // The direction is scaled to length 1: an offset of (0, 3, 4) has distance2 25 and
                // becomes (0, 0.6, 0.8) before it is made local. Coincident objects store a zero
                // axis, which avoids a division by zero here and which GlobalAxis later reads as
                // the local y axis.
                axis = distance2 <= kCoincidentDistance2
                           ? Vector3()
                           : ToLocalDirection(pObject, toOther * (1.0f / std::sqrt(distance2)));
            }
            joint.SetVector(Joint::kSliderAxis, axis);
            SetStops(joint, Joint::kSliderLowStop, Joint::kSliderHighStop, Joint::kSliderStopERP,
                     Joint::kSliderStopCFM);
            break;
        }
        case kJointUniversal:
            joint.SetVector(Joint::kUniversalAnchor, middle);
            joint.SetVector(Joint::kUniversalAxis1, up);
            joint.SetVector(Joint::kUniversalAxis2, side);
            SetStops(joint, Joint::kUniversalLowStop1, Joint::kUniversalHighStop1, Joint::kUniversalStopERP1,
                     Joint::kUniversalStopCFM1);
            SetStops(joint, Joint::kUniversalLowStop2, Joint::kUniversalHighStop2, Joint::kUniversalStopERP2,
                     Joint::kUniversalStopCFM2);
            break;
        default:
            break;
    }
    // The flag is raised only for a record that was really stored, since CreateODEJoints does
    // nothing without it.
    if (!oJoints.Add(key, joint)) return false;
    iChangeFlags |= kChangeJointsToCreate;
    return true;
}

bool DYNController::CreateBallJoint(u32 key, Object* other) { return CreateJoint(kJointBall, key, other); }
bool DYNController::CreateHingeJoint(u32 key, Object* other) { return CreateJoint(kJointHinge, key, other); }
bool DYNController::CreateHinge2Joint(u32 key, Object* other) { return CreateJoint(kJointHinge2, key, other); }
bool DYNController::CreateSliderJoint(u32 key, Object* other) { return CreateJoint(kJointSlider, key, other); }
bool DYNController::CreateUniversalJoint(u32 key, Object* other) { return CreateJoint(kJointUniversal, key, other); }

// Returns null for an unknown key. The pointer leads into oJoints itself, so it must not be kept
// beyond the removal of the record.
const DYNController::Joint* DYNController::GetJoint(u32 key) const {
    u32 index;
    return oJoints.SearchIndex(key, index) ? &oJoints.GetValueAt(index) : nullptr;
}

// The kind must match because the parameter indices belong to a kind: a hinge setter must not
// write its slots into a slider's record.
DYNController::Joint* DYNController::FindJoint(u32 key, u8 kind) {
    u32 index;
    if (!oJoints.SearchIndex(key, index)) return nullptr;
    Joint& joint = oJoints.GetValueAt(index);
    return joint.iKind == kind ? &joint : nullptr;
}

// An unknown key or a joint of another kind is ignored without a message. The value goes only into
// the record, and HandJointParametersToODE carries it to ODE because of the changed flag.
void DYNController::SetJointValue(u32 key, u8 kind, u32 index, float value, float lowest, float highest) {
    Joint* joint = FindJoint(key, kind);
    if (!joint) return;
    joint->aParameters[index] = Clamp(value, lowest, highest);
    joint->iParametersChanged = 1;
}

// The vector is in the owner's local frame and is stored unchecked; GlobalAnchor and GlobalAxis
// replace unusable values when the joint is built. Only CreateODEJoint reads anchors and axes, so
// a vector set on a joint already built counts from its next building.
void DYNController::SetJointVector(u32 key, u8 kind, u32 index, const Vector3& v) {
    Joint* joint = FindJoint(key, kind);
    if (!joint) return;
    joint->SetVector(index, v);
    joint->iParametersChanged = 1;
}

// Values without a limit are stored as given.
#define VELMORA_JOINT_VECTOR_SETTER(Name, Kind, Index) \
    void DYNController::Name(u32 key, const Vector3& v) { SetJointVector(key, Kind, Joint::Index, v); }
// The range is fixed per setter: SetHingeJointAxisAngleLimitMin with -4 stores -kPi, and
// SetSliderJointAxisExtensionLimitERP with 1.5 stores 1.
#define VELMORA_JOINT_VALUE_SETTER(Name, Kind, Index, Lowest, Highest) \
    void DYNController::Name(u32 key, float value) { SetJointValue(key, Kind, Joint::Index, value, Lowest, Highest); }

VELMORA_JOINT_VECTOR_SETTER(SetBallJointAnchor, kJointBall, kBallAnchor)
VELMORA_JOINT_VECTOR_SETTER(SetSliderJointAxis, kJointSlider, kSliderAxis)
VELMORA_JOINT_VALUE_SETTER(SetSliderJointAxisExtensionLimitMin, kJointSlider, kSliderLowStop, -kNoStop, kNoStop)
VELMORA_JOINT_VALUE_SETTER(SetSliderJointAxisExtensionLimitMax, kJointSlider, kSliderHighStop, -kNoStop, kNoStop)
VELMORA_JOINT_VALUE_SETTER(SetSliderJointAxisExtensionLimitERP, kJointSlider, kSliderStopERP, 0.0f, 1.0f)
VELMORA_JOINT_VALUE_SETTER(SetSliderJointAxisExtensionLimitCFM, kJointSlider, kSliderStopCFM, 0.0f, 1.0f)
VELMORA_JOINT_VALUE_SETTER(SetSliderJointAxisExtensionLimitBounce, kJointSlider, kSliderBounce, 0.0f, 1.0f)
VELMORA_JOINT_VECTOR_SETTER(SetHingeJointAnchor, kJointHinge, kHingeAnchor)
VELMORA_JOINT_VECTOR_SETTER(SetHingeJointAxis, kJointHinge, kHingeAxis)
VELMORA_JOINT_VALUE_SETTER(SetHingeJointAxisAngleLimitMin, kJointHinge, kHingeLowStop, -kPi, kPi)
VELMORA_JOINT_VALUE_SETTER(SetHingeJointAxisAngleLimitMax, kJointHinge, kHingeHighStop, -kPi, kPi)
VELMORA_JOINT_VALUE_SETTER(SetHingeJointAxisAngleLimitERP, kJointHinge, kHingeStopERP, 0.0f, 1.0f)
VELMORA_JOINT_VALUE_SETTER(SetHingeJointAxisAngleLimitCFM, kJointHinge, kHingeStopCFM, 0.0f, 1.0f)
VELMORA_JOINT_VECTOR_SETTER(SetHinge2JointAnchor, kJointHinge2, kHinge2Anchor)
VELMORA_JOINT_VECTOR_SETTER(SetHinge2JointAxis1, kJointHinge2, kHinge2Axis1)
VELMORA_JOINT_VECTOR_SETTER(SetHinge2JointAxis2, kJointHinge2, kHinge2Axis2)
VELMORA_JOINT_VALUE_SETTER(SetHinge2JointAxis1AngleLimitMin, kJointHinge2, kHinge2LowStop, -kPi, kPi)
VELMORA_JOINT_VALUE_SETTER(SetHinge2JointAxis1AngleLimitMax, kJointHinge2, kHinge2HighStop, -kPi, kPi)
VELMORA_JOINT_VALUE_SETTER(SetHinge2JointAxis1AngleLimitERP, kJointHinge2, kHinge2StopERP, 0.0f, 1.0f)
VELMORA_JOINT_VALUE_SETTER(SetHinge2JointAxis1AngleLimitCFM, kJointHinge2, kHinge2StopCFM, 0.0f, 1.0f)
VELMORA_JOINT_VALUE_SETTER(SetHinge2JointAxis2MotorTargetSpeed, kJointHinge2, kHinge2MotorSpeed, -kNoStop, kNoStop)
VELMORA_JOINT_VALUE_SETTER(SetHinge2JointAxis2MotorPower, kJointHinge2, kHinge2MotorPower, 0.0f, kNoStop)
VELMORA_JOINT_VALUE_SETTER(SetHinge2JointAxis1SuspensionERP, kJointHinge2, kHinge2SuspensionERP, 0.0f, 1.0f)
VELMORA_JOINT_VALUE_SETTER(SetHinge2JointAxis1SuspensionCFM, kJointHinge2, kHinge2SuspensionCFM, 0.0f, 1.0f)
VELMORA_JOINT_VECTOR_SETTER(SetUniversalJointAnchor, kJointUniversal, kUniversalAnchor)
VELMORA_JOINT_VECTOR_SETTER(SetUniversalJointAxis1, kJointUniversal, kUniversalAxis1)
VELMORA_JOINT_VECTOR_SETTER(SetUniversalJointAxis2, kJointUniversal, kUniversalAxis2)
VELMORA_JOINT_VALUE_SETTER(SetUniversalJointAxis1AngleLimitMin, kJointUniversal, kUniversalLowStop1, -kPi, kPi)
VELMORA_JOINT_VALUE_SETTER(SetUniversalJointAxis1AngleLimitMax, kJointUniversal, kUniversalHighStop1, -kPi, kPi)
VELMORA_JOINT_VALUE_SETTER(SetUniversalJointAxis1AngleLimitERP, kJointUniversal, kUniversalStopERP1, 0.0f, 1.0f)
VELMORA_JOINT_VALUE_SETTER(SetUniversalJointAxis1AngleLimitCFM, kJointUniversal, kUniversalStopCFM1, 0.0f, 1.0f)
VELMORA_JOINT_VALUE_SETTER(SetUniversalJointAxis2AngleLimitMin, kJointUniversal, kUniversalLowStop2, -kPi, kPi)
VELMORA_JOINT_VALUE_SETTER(SetUniversalJointAxis2AngleLimitMax, kJointUniversal, kUniversalHighStop2, -kPi, kPi)
VELMORA_JOINT_VALUE_SETTER(SetUniversalJointAxis2AngleLimitERP, kJointUniversal, kUniversalStopERP2, 0.0f, 1.0f)
VELMORA_JOINT_VALUE_SETTER(SetUniversalJointAxis2AngleLimitCFM, kJointUniversal, kUniversalStopCFM2, 0.0f, 1.0f)

#undef VELMORA_JOINT_VECTOR_SETTER
#undef VELMORA_JOINT_VALUE_SETTER

void DYNController::RemoveJoint(u32 key) {
    u32 index;
    if (!oJoints.SearchIndex(key, index)) return;
    // The ODE joint goes first, because the record holds the handle needed to destroy it. A record
    // still waiting for its other body has none.
    if (dJointID id = oJoints.GetValueAt(index).pODEJoint) dJointDestroy(id);
    oJoints.RemoveAt(index);
}

// Reads the first key afresh each round, since RemoveJoint changes the very collection being
// emptied.
void DYNController::RemoveAllJoints() {
    while (oJoints.GetCount() > 0) RemoveJoint(oJoints.GetKeyAt(0));
}

void DYNController::RemoveJointsWith(u32 count, const Object* const* objects) {
    if (oJoints.GetCount() == 0) return;
    // When the owner itself is in the list, every joint to another object must go, whether or not
    // that object is listed. Joints with the static world stay.
    if (IsAmong(pObject, count, objects)) return RemoveJointsWithOtherObjects();
    // Runs from the end so that a removal does not shift records still to be visited: taking out
    // index 3 leaves 0 to 2 in place. The test comes before the decrement, which suits an unsigned
    // index.
    for (u32 i = oJoints.GetCount(); i-- > 0;) {
        const Object* other = oJoints.GetValueAt(i).pOtherObject;
        if (other && IsAmong(other, count, objects)) RemoveJoint(oJoints.GetKeyAt(i));
    }
}

// A count of 0 forgets the other object of every contact. The contacts themselves stay in both
// arrays; only the pointer is cleared, so it cannot outlive the object.
void DYNController::ForgetContactsWith(u32 count, const Object* const* objects) {
    for (Array<Contact, Memory::kCategoryDynamics>* contacts : {&aStepContacts, &aLastCollisionContacts}) {
        for (Contact& contact : *contacts)
            if (contact.pOtherObject && (count == 0 || IsAmong(contact.pOtherObject, count, objects)))
                contact.pOtherObject = nullptr;
    }
}

void DYNController::RemoveJointsWithOtherObjects() {
    for (u32 i = oJoints.GetCount(); i-- > 0;)
        if (oJoints.GetValueAt(i).pOtherObject) RemoveJoint(oJoints.GetKeyAt(i));
}

// Destroys the ODE side and keeps the records, so the same joints can be built again. The
// parameters are marked as changed because a new ODE joint starts with ODE's own values.
void DYNController::DestroyODEJoints() {
    for (u32 i = 0; i < oJoints.GetCount(); ++i) {
        Joint& joint = oJoints.GetValueAt(i);
        if (joint.pODEJoint) dJointDestroy(joint.pODEJoint);
        joint.pODEJoint = nullptr;
        joint.iParametersChanged = 1;
    }
    if (oJoints.GetCount() > 0) iChangeFlags |= kChangeJointsToCreate;
}

// Looks at the records rather than at kChangeJointsToCreate, and so answers for the joints as they
// stand now.
bool DYNController::HasJointsToCreate() const {
    for (const Joint& joint : oJoints.GetValues())
        if (!joint.pODEJoint) return true;
    return false;
}

// Builds whatever joints can be built now and returns whether at least one was. Joints that
// already have a handle are passed over, so repeated calls do no harm to them.
bool DYNController::CreateODEJoints(dxWorld* world, dxSpace*) {
    if (!(iChangeFlags & kChangeJointsToCreate)) return false;
    // ODE keeps anchors and axes relative to the bodies as they stand when these are set, so the
    // owner's body must first be where its object is. Otherwise the joint would hold the bodies at
    // a wrong offset.
    UpdateODETransform();
    bool created = false;
    bool missing = false;
    for (u32 i = 0; i < oJoints.GetCount(); ++i) {
        Joint& joint = oJoints.GetValueAt(i);
        if (joint.pODEJoint) continue;
        if (CreateODEJoint(joint, world))
            created = true;
        else
            missing = true;
    }
    // With three records of which one still waits for its other body, two are built, the result is
    // true and the flag stays up, so the next call tries the third again.
    if (!missing) iChangeFlags &= ~kChangeJointsToCreate;
    return created;
}

bool DYNController::CreateODEJoint(Joint& joint, dxWorld* world) {
    dBodyID other = nullptr;
    if (joint.pOtherObject) {
        DYNController* controller = joint.pOtherObject->GetDYNController();
        // False means not yet: the other object may have no controller or body so far, and the
        // record simply waits. The last test keeps a body from being joined to itself.
        if (!controller || !controller->pBody || controller->pBody == pBody) return false;
        // The other body needs its current transform for the same reason as the owner's, since the
        // joint's geometry is fixed relative to both.
        controller->UpdateODETransform();
        other = controller->pBody;
    }
    dJointID id = nullptr;
    switch (joint.iKind) {
        case kJointBall:
            // The null group makes ODE allocate the joint by itself, so each one has to be
            // released with dJointDestroy.
            id = dJointCreateBall(world, nullptr);
            break;
        case kJointHinge:
            id = dJointCreateHinge(world, nullptr);
            break;
        case kJointHinge2:
            id = dJointCreateHinge2(world, nullptr);
            break;
        case kJointSlider:
            id = dJointCreateSlider(world, nullptr);
            break;
        case kJointUniversal:
            id = dJointCreateUniversal(world, nullptr);
            break;
        default:
            break;
    }
    if (!id) return false;
    // Must come before the anchors and axes, which ODE converts into the frames of the attached
    // bodies. A null second body ties the joint to the static world.
    dJointAttach(id, pBody, other);
    const Object* object = pObject;
    switch (joint.iKind) {
        case kJointBall: {
            const Vector3 anchor = GlobalAnchor(object, joint, Joint::kBallAnchor);
            dJointSetBallAnchor(id, anchor.x, anchor.y, anchor.z);
            break;
        }
        case kJointHinge: {
            const Vector3 anchor = GlobalAnchor(object, joint, Joint::kHingeAnchor);
            const Vector3 axis = GlobalAxis(object, joint, Joint::kHingeAxis);
            dJointSetHingeAnchor(id, anchor.x, anchor.y, anchor.z);
            dJointSetHingeAxis(id, axis.x, axis.y, axis.z);
            break;
        }
        case kJointHinge2: {
            const Vector3 anchor = GlobalAnchor(object, joint, Joint::kHinge2Anchor);
            const Vector3 axis1 = GlobalAxis(object, joint, Joint::kHinge2Axis1);
            const Vector3 axis2 = GlobalAxis(object, joint, Joint::kHinge2Axis2);
            dJointSetHinge2Anchor(id, anchor.x, anchor.y, anchor.z);
            // Parallel axes make no hinge-2: the joint keeps ODE's own.
            if (!AreParallel(axis1, axis2)) {
                // ODE's vectors have four elements, the last one being padding.
                const dReal a1[4] = {axis1.x, axis1.y, axis1.z, 0};
                const dReal a2[4] = {axis2.x, axis2.y, axis2.z, 0};
                dJointSetHinge2Axes(id, a1, a2);
            }
            // Finite rotation mode integrates a fast spin, such as that of a wheel, more
            // accurately. UpdateSteeringAxes supplies the axis it needs.
            if (other) dBodySetFiniteRotationMode(other, 1);
            break;
        }
        case kJointSlider: {
            const Vector3 axis = GlobalAxis(object, joint, Joint::kSliderAxis);
            dJointSetSliderAxis(id, axis.x, axis.y, axis.z);
            break;
        }
        case kJointUniversal: {
            const Vector3 anchor = GlobalAnchor(object, joint, Joint::kUniversalAnchor);
            const Vector3 axis1 = GlobalAxis(object, joint, Joint::kUniversalAxis1);
            const Vector3 axis2 = GlobalAxis(object, joint, Joint::kUniversalAxis2);
            dJointSetUniversalAnchor(id, anchor.x, anchor.y, anchor.z);
            dJointSetUniversalAxis1(id, axis1.x, axis1.y, axis1.z);
            dJointSetUniversalAxis2(id, axis2.x, axis2.y, axis2.z);
            break;
        }
        default:
            break;
    }
    // The handle marks the record as built. Limits are not set here: iParametersChanged is still
    // 1, so HandJointParametersToODE passes them on.
    joint.pODEJoint = id;
    return true;
}

// Finds joints whose other body was destroyed while the record still names the other object, and
// returns them to the waiting state so that CreateODEJoints can attach them to a new body.
void DYNController::DropDetachedJoints() {
    for (u32 i = 0; i < oJoints.GetCount(); ++i) {
        Joint& joint = oJoints.GetValueAt(i);
        // A joint with the static world also has no second body, but that is its normal state, so
        // it is left out by the first test.
        if (!joint.pOtherObject || !joint.pODEJoint || OtherBody(joint)) continue;
        dJointDestroy(joint.pODEJoint);
        joint.pODEJoint = nullptr;
        joint.iParametersChanged = 1;
        iChangeFlags |= kChangeJointsToCreate;
    }
}

// Passes changed limits to built joints. A joint without a handle, or one that has lost its other
// body, keeps its flag and is served on a later call.
void DYNController::HandJointParametersToODE() {
    for (u32 i = 0; i < oJoints.GetCount(); ++i) {
        Joint& joint = oJoints.GetValueAt(i);
        if (!joint.pODEJoint || !joint.iParametersChanged) continue;
        // Parameters wait for the other body.
        if (joint.pOtherObject && !OtherBody(joint)) continue;
        HandParameters(joint.pODEJoint, joint);
        joint.iParametersChanged = 0;
    }
    // Runs even when no parameter changed, because the axes move with the bodies.
    UpdateSteeringAxes();
}

// ODE gives the second axis in global coordinates and expects the finite rotation axis in them
// too, so no conversion is needed. As the joint steers, that axis turns, and the wheel's body must
// be given the new one each time.
void DYNController::UpdateSteeringAxes() {
    for (u32 i = 0; i < oJoints.GetCount(); ++i) {
        const Joint& joint = oJoints.GetValueAt(i);
        if (joint.iKind != kJointHinge2) continue;
        dBodyID other = OtherBody(joint);
        if (!other) continue;
        dVector3 axis;
        dJointGetHinge2Axis2(joint.pODEJoint, axis);
        dBodySetFiniteRotationAxis(other, axis[0], axis[1], axis[2]);
    }
}

}  // namespace EngineCore
}  // namespace Velmora
