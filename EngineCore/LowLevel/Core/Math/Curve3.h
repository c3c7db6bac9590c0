// 3D curve through ordered control points, evaluated as a polyline, a uniform cubic B-spline,
// chained cubic Bezier segments or a Catmull-Rom spline, by a parameter 0..1 taken per segment or
// by arc length. Arc lengths are cached until the points change.
#pragma once

#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "EngineCore/LowLevel/Core/Math/Box.h"
#include "EngineCore/LowLevel/Core/Math/Vector.h"

namespace Velmora {
namespace EngineCore {

class Curve3 {
public:
    enum Type : u8 { kCurveTypePolyLine = 0, kCurveTypeBSpline = 1, kCurveTypeBezier = 2, kCurveTypeCatmullRom = 3 };
    // Bit of flags: the points' lengths and samples are valid.
    static constexpr u8 kFlagArcLengthValid = 1;
    // Chords per segment in the arc-length samples of non-polyline curves.
    static constexpr u32 kSubSteps = 31;

    struct Point {
        Vector3 position;
        // Arc length from the first point to this one.
        float length = 0.0f;
        // Cumulative arc lengths at the sub-steps of the segment that starts here.
        Array<float> samples;
    };

    u8 type = kCurveTypePolyLine;
    u8 flags = 0;
    Box box;
    Array<Point> points;

    void SetType(Type t) { type = t; }
    // Appends a point; false (curve unchanged) when the array cannot grow.
    bool AddPoint(const Vector3& p);
    // Moves point i (i must be below the point count).
    void SetPointAt(unsigned i, const Vector3& p);
    void RemovePointAt(unsigned i);
    void RemoveAllPoints();
    void RecomputeBoundingBox();
    void InvalidateArcLength() { flags &= ~kFlagArcLengthValid; }
    void RecomputeArcLength();
    // Arc length of the whole curve (0 for fewer than 2 points).
    float GetLength();
    // Point at t in 0..1 (clamped), per segment or by arc length.
    Vector3 Evaluate(float t, bool byArcLength);

private:
    // Segment coordinate in 0..count-1 of the arc-length position x.
    float SegmentCoordinateAtLength(float x) const;
    Vector3 EvaluateSegment(float f) const;
};

}  // namespace EngineCore
}  // namespace Velmora
