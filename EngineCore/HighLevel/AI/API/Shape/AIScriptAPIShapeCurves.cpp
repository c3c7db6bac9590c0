// The "shape" package's curve rows: curves added to and removed from a shape, their points, their
// start and end colours and opacities, and samples and lengths along their arcs.
#include "EngineCore/HighLevel/AI/API/AIScriptAPIFrame.h"
#include "EngineCore/HighLevel/AI/API/Shape/AIScriptAPIShape.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectShapeAttributes.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Edits and samples the curves kept in an object's shape block. Calls on one curve go through
// CurveOf, which tests the object, its shape bit, its block and then the index, so one null check
// covers each of those failures. Adding, removing and counting curves work on the block itself,
// and only AddCurve can create it. Point edits change the curve first and then invalidate the
// object's bounds, while colour edits leave the bounds alone.
ObjectShapeAttributes* CurveShapeOf(Object* object) {
    if (!object || !(object->GetType() & Object::kTypeShape)) return nullptr;
    return static_cast<ObjectShapeAttributes*>(object->GetAttributes(Object::kTypeShape));
}

// The curve at the index of an object with the shape bit; null past the count.
GFXCurve* CurveOf(Object* object, u32 curve) {
    ObjectShapeAttributes* shape = CurveShapeOf(object);
    return shape ? shape->GetCurveAt(curve) : nullptr;
}

// The colour with red, green and blue replaced by the channel bytes of unit numbers.
GFXColor WithUnitRGB(GFXColor color, float red, float green, float blue) {
    // Alpha is carried over from the old colour because it holds the opacity, which a colour
    // change must not disturb.
    return GFXColor(UnitColorByte(red), UnitColorByte(green), UnitColorByte(blue), color.GetAlpha());
}
GFXColor WithUnitOpacity(GFXColor color, float opacity) {
    return GFXColor(color.GetRed(), color.GetGreen(), color.GetBlue(), UnitColorByte(opacity));
}
}  // namespace

// The returned count must equal the number of values pushed: three for the position and four for
// the channels make 7.
int AIScriptAPIPushResult(lua_State* state, const AIScriptAPIShapeCurveSample& value) {
    PushNumberResult(state, value.vPosition.x);
    PushNumberResult(state, value.vPosition.y);
    PushNumberResult(state, value.vPosition.z);
    for (float channel : value.fColor) PushNumberResult(state, channel);
    return 7;
}

bool AIScriptAPIShape::AddCurve(Object* object, u32 type) {
    if (!object) return false;
    // Attributes are created only when the shape bit is missing, so an object that is already a
    // shape keeps its block and the curves in it.
    if (!(object->GetType() & Object::kTypeShape) && !object->CreateAttributes(Object::kTypeShape, true)) return false;
    // Fetched after the creation step, since a new shape has no block to find before it.
    ObjectShapeAttributes* shape = CurveShapeOf(object);
    GFXCurve* curve = shape ? shape->AddCurve() : nullptr;
    if (!curve) return false;
    // Only the low byte is kept, so 258 (0x102) is stored as type 2.
    curve->SetType(Curve3::Type(type & 0xFF));
    return true;
}

void AIScriptAPIShape::RemoveCurve(Object* object, u32 curve) {
    ObjectShapeAttributes* shape = CurveShapeOf(object);
    // A block whose flag says it has no curves is left alone before the index is used at all.
    if (shape && (shape->GetFlags() & ObjectShapeAttributes::kFlagHasCurves)) shape->RemoveCurveAt(curve);
}

u32 AIScriptAPIShape::GetCurveCount(Object* object) {
    const ObjectShapeAttributes* shape = CurveShapeOf(object);
    return shape ? shape->GetCurveCount() : 0;
}

void AIScriptAPIShape::AddCurvePoint(Object* object, u32 curve, float x, float y, float z) {
    GFXCurve* target = CurveOf(object, curve);
    if (!target) return;
    target->AddPoint(Vector3(x, y, z));
    // The object cannot be null here, because CurveOf finds no curve for a null object.
    object->InvalidateBoundingVolumesInternal(true, false);
}

void AIScriptAPIShape::RemoveCurvePoint(Object* object, u32 curve, u32 point) {
    GFXCurve* target = CurveOf(object, curve);
    // The index is unsigned, so -1 arrives as 4294967295 and fails this test, as does every index
    // on a curve without points.
    if (!target || point >= target->points.GetCount()) return;
    target->RemovePointAt(point);
    object->InvalidateBoundingVolumesInternal(true, false);
}

u32 AIScriptAPIShape::GetCurvePointCount(Object* object, u32 curve) {
    const GFXCurve* target = CurveOf(object, curve);
    return target ? target->points.GetCount() : 0;
}

Vector3 AIScriptAPIShape::GetCurvePoint(Object* object, u32 curve, u32 point) {
    const GFXCurve* target = CurveOf(object, curve);
    // A missing point reads the same as a real point at the origin; GetCurvePointCount tells the
    // two apart.
    return target && point < target->points.GetCount() ? target->points[point].position : Vector3();
}

void AIScriptAPIShape::SetCurvePoint(Object* object, u32 curve, u32 point, float x, float y, float z) {
    GFXCurve* target = CurveOf(object, curve);
    if (!target || point >= target->points.GetCount()) return;
    target->SetPointAt(point, Vector3(x, y, z));
    object->InvalidateBoundingVolumesInternal(true, false);
}

void AIScriptAPIShape::SetCurveStartColor(Object* object, u32 curve, float red, float green, float blue) {
    if (GFXCurve* target = CurveOf(object, curve))
        target->SetStartColor(WithUnitRGB(target->GetStartColor(), red, green, blue));
}

void AIScriptAPIShape::SetCurveEndColor(Object* object, u32 curve, float red, float green, float blue) {
    if (GFXCurve* target = CurveOf(object, curve))
        target->SetEndColor(WithUnitRGB(target->GetEndColor(), red, green, blue));
}

// Opacity shares one stored colour with SetCurveStartColor. Each setter reads that colour back and
// replaces only its own channels, so the two can be called in either order.
void AIScriptAPIShape::SetCurveStartOpacity(Object* object, u32 curve, float opacity) {
    if (GFXCurve* target = CurveOf(object, curve))
        target->SetStartColor(WithUnitOpacity(target->GetStartColor(), opacity));
}

void AIScriptAPIShape::SetCurveEndOpacity(Object* object, u32 curve, float opacity) {
    if (GFXCurve* target = CurveOf(object, curve)) target->SetEndColor(WithUnitOpacity(target->GetEndColor(), opacity));
}

Vector3 AIScriptAPIShape::GetCurveStartColor(Object* object, u32 curve) {
    const GFXCurve* target = CurveOf(object, curve);
    // Opacity is not part of this result; it can be read as the fourth colour value of
    // EvaluateCurve at factor 0.
    return target ? UnitColorComponents(target->GetStartColor()) : Vector3();
}

Vector3 AIScriptAPIShape::GetCurveEndColor(Object* object, u32 curve) {
    const GFXCurve* target = CurveOf(object, curve);
    return target ? UnitColorComponents(target->GetEndColor()) : Vector3();
}

AIScriptAPIShapeCurveSample AIScriptAPIShape::EvaluateCurve(Object* object, u32 curve, float factor) {
    // NaN fails both tests and gives 0.
    const float t = factor > 0.0f ? (factor < 1.0f ? factor : 1.0f) : 0.0f;
    GFXCurve* target = CurveOf(object, curve);
    AIScriptAPIShapeCurveSample sample;
    if (!target) return sample;
    // The same t drives the position and the colour blend below, so half of the length also shows
    // the halfway colour.
    sample.vPosition = target->Evaluate(t, true);
    const GFXColor start = target->GetStartColor(), end = target->GetEndColor();
    // Both arrays follow the channel order of fColor, so that index c means the same channel in
    // all three.
    const u8 starts[4] = {start.GetRed(), start.GetGreen(), start.GetBlue(), start.GetAlpha()};
    const u8 ends[4] = {end.GetRed(), end.GetGreen(), end.GetBlue(), end.GetAlpha()};
    for (int c = 0; c < 4; ++c) {
        const float s = UnitColorComponent(starts[c]);
        // With a start byte of 51 (0.2), an end byte of 255 (1.0) and t = 0.5, this gives (1.0 -
        // 0.2) * 0.5 + 0.2 = 0.6.
        sample.fColor[c] = (UnitColorComponent(ends[c]) - s) * t + s;
    }
    return sample;
}

float AIScriptAPIShape::GetCurveLength(Object* object, u32 curve) {
    GFXCurve* target = CurveOf(object, curve);
    return target ? target->GetLength() : 0.0f;
}

}  // namespace EngineCore
}  // namespace Velmora
