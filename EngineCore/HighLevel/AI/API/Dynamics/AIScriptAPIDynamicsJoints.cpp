// The "dynamics" package's joint operations: the creators, the removal, and the two row tables
// that drive the anchor and axis setters and the limit and parameter setters.
#include "EngineCore/HighLevel/AI/API/AIScriptAPIResourceName.h"
#include "EngineCore/HighLevel/AI/API/Dynamics/AIScriptAPIDynamics.h"
#include "EngineCore/HighLevel/Dynamics/DYNController.h"
#include "EngineCore/HighLevel/Object/Object.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Degrees to radians as a float, as the angle rows have always converted.
constexpr float kDegreesToRadians = 0.017453292f;

// One anchor or axis row: the controller operation and whether the vector is a point.
struct JointVectorRow {
    // The u32 is the joint's key, made from its name by AIScriptAPISubItemKey.
    void (DYNController::*pSet)(u32, const Vector3&);
    // Handed to the transform as its point argument: true for the anchors, which are positions,
    // and false for the axes, which are directions.
    bool bPoint;
};
// Indexed directly by JointVector, so the rows have to stand in the enum's order: kHingeJointAxis
// is 3 and picks the fourth row, SetHingeJointAxis. Two swapped rows would compile and drive the
// wrong setter.
const JointVectorRow kJointVectorRows[] = {
    {&DYNController::SetBallJointAnchor, true},      {&DYNController::SetSliderJointAxis, false},
    {&DYNController::SetHingeJointAnchor, true},     {&DYNController::SetHingeJointAxis, false},
    {&DYNController::SetHinge2JointAnchor, true},    {&DYNController::SetHinge2JointAxis1, false},
    {&DYNController::SetHinge2JointAxis2, false},    {&DYNController::SetUniversalJointAnchor, true},
    {&DYNController::SetUniversalJointAxis1, false}, {&DYNController::SetUniversalJointAxis2, false},
};
// Checks the count, not the order: the last enumerator is 9, so 10 rows are needed. An enumerator
// added after it has to replace it in this check.
static_assert(sizeof(kJointVectorRows) / sizeof(kJointVectorRows[0]) == AIScriptAPIDynamics::kUniversalJointAxis2 + 1,
              "one row per anchor or axis setter");

// One limit or parameter row: the controller operation and whether the number is in degrees.
struct JointScalarRow {
    void (DYNController::*pSet)(u32, float);
    // True for the angle limits and the two motor rows; lengths, ERP, CFM and bounce values pass
    // unchanged.
    bool bDegrees;
};
// Indexed by JointScalar, in the enum's order again. The two motor rows have different names on
// each side: MotorSpeedLimit goes to SetHinge2JointAxis2MotorTargetSpeed and MotorAcceleration to
// SetHinge2JointAxis2MotorPower.
const JointScalarRow kJointScalarRows[] = {
    {&DYNController::SetSliderJointAxisExtensionLimitMin, false},
    {&DYNController::SetSliderJointAxisExtensionLimitMax, false},
    {&DYNController::SetSliderJointAxisExtensionLimitERP, false},
    {&DYNController::SetSliderJointAxisExtensionLimitCFM, false},
    {&DYNController::SetSliderJointAxisExtensionLimitBounce, false},
    {&DYNController::SetHingeJointAxisAngleLimitMin, true},
    {&DYNController::SetHingeJointAxisAngleLimitMax, true},
    {&DYNController::SetHingeJointAxisAngleLimitERP, false},
    {&DYNController::SetHingeJointAxisAngleLimitCFM, false},
    {&DYNController::SetHinge2JointAxis1AngleLimitMin, true},
    {&DYNController::SetHinge2JointAxis1AngleLimitMax, true},
    {&DYNController::SetHinge2JointAxis1AngleLimitERP, false},
    {&DYNController::SetHinge2JointAxis1AngleLimitCFM, false},
    {&DYNController::SetHinge2JointAxis2MotorTargetSpeed, true},
    {&DYNController::SetHinge2JointAxis2MotorPower, true},
    {&DYNController::SetHinge2JointAxis1SuspensionERP, false},
    {&DYNController::SetHinge2JointAxis1SuspensionCFM, false},
    {&DYNController::SetUniversalJointAxis1AngleLimitMin, true},
    {&DYNController::SetUniversalJointAxis1AngleLimitMax, true},
    {&DYNController::SetUniversalJointAxis1AngleLimitERP, false},
    {&DYNController::SetUniversalJointAxis1AngleLimitCFM, false},
    {&DYNController::SetUniversalJointAxis2AngleLimitMin, true},
    {&DYNController::SetUniversalJointAxis2AngleLimitMax, true},
    {&DYNController::SetUniversalJointAxis2AngleLimitERP, false},
    {&DYNController::SetUniversalJointAxis2AngleLimitCFM, false},
};
// The last enumerator is 24, so 25 rows are needed; as above, their order is not checked.
static_assert(sizeof(kJointScalarRows) / sizeof(kJointScalarRows[0]) ==
                  AIScriptAPIDynamics::kUniversalJointAxis2AngleLimitCFM + 1,
              "one row per limit or parameter setter");

// The vector of the space in the object's local space, without scale.
Vector3 IntoJointSpace(const Object& object, Vector3 v, u32 space, bool point) {
    // The vector is a copy that the transform changes in place, so the caller's value is
    // untouched. A space that is neither global nor parent matches no branch and returns the
    // vector as given, without an error.
    const Transform& transform = object.GetTransform();
    if (space == kGlobalSpace)
        transform.GlobalToLocal(v, point, true, false, true);
    else if (space == kParentSpace)
        transform.ParentToLocal(v, point, true, false, true);
    return v;
}

// The other object when it has a controller, else null.
Object* WithController(Object* other) { return AIScriptAPIDynamics::GetController(other) ? other : nullptr; }
}  // namespace

// Another object without a controller is replaced by null before the controller sees it, so the
// request is not refused for that reason.
bool AIScriptAPIDynamics::CreateBallJoint(Object* object, Object* other, StringView name) {
    DYNController* controller = GetController(object);
    return controller && controller->CreateBallJoint(AIScriptAPISubItemKey(name), WithController(other));
}

// The other object goes through unfiltered, null included, and the controller decides what to do
// with it.
bool AIScriptAPIDynamics::CreateSliderJoint(Object* object, Object* other, StringView name) {
    DYNController* controller = GetController(object);
    return controller && controller->CreateSliderJoint(AIScriptAPISubItemKey(name), other);
}

bool AIScriptAPIDynamics::CreateHingeJoint(Object* object, Object* other, StringView name) {
    DYNController* controller = GetController(object);
    return controller && controller->CreateHingeJoint(AIScriptAPISubItemKey(name), other);
}

// Here WithController is a test, not a replacement: a null object or one without a controller
// gives false before the controller is asked.
bool AIScriptAPIDynamics::CreateHinge2Joint(Object* object, Object* other, StringView name) {
    DYNController* controller = GetController(object);
    return controller && WithController(other) && controller->CreateHinge2Joint(AIScriptAPISubItemKey(name), other);
}

bool AIScriptAPIDynamics::CreateUniversalJoint(Object* object, Object* other, StringView name) {
    DYNController* controller = GetController(object);
    return controller && controller->CreateUniversalJoint(AIScriptAPISubItemKey(name), other);
}

// The name has to go through the same key function as in the creators, or the joint would not be
// found.
void AIScriptAPIDynamics::DestroyJoint(Object* object, StringView name) {
    if (DYNController* controller = GetController(object)) controller->RemoveJoint(AIScriptAPISubItemKey(name));
}

void AIScriptAPIDynamics::SetJointVector(JointVector which, Object* object, StringView name, float x, float y,
                                         float z, u32 space) {
    DYNController* controller = GetController(object);
    // Has to come before the object is dereferenced below; a controller proves that the object
    // exists.
    if (!controller) return;
    // The index is not checked at run time, so it has to be one of the enumerators. The template
    // overload in the header passes its own constant.
    const JointVectorRow& row = kJointVectorRows[which];
    (controller->*row.pSet)(AIScriptAPISubItemKey(name), IntoJointSpace(*object, Vector3(x, y, z), space, row.bPoint));
}

// The result is void, so the caller does not learn whether the name matched a joint. A limit of 90
// for kHingeJointAxisAngleLimitMax picks row 6, marked as degrees, and arrives as about 1.5708;
// 0.2 for the ERP row two places on arrives as 0.2.
void AIScriptAPIDynamics::SetJointScalar(JointScalar which, Object* object, StringView name, float value) {
    DYNController* controller = GetController(object);
    if (!controller) return;
    const JointScalarRow& row = kJointScalarRows[which];
    (controller->*row.pSet)(AIScriptAPISubItemKey(name), row.bDegrees ? value * kDegreesToRadians : value);
}

}  // namespace EngineCore
}  // namespace Velmora
