// Curve evaluation, bounding box and the arc-length cache.
#include "EngineCore/LowLevel/Core/Math/Curve3.h"

#include <algorithm>
#include <cmath>

namespace Velmora {
namespace EngineCore {

namespace {

// Reciprocal of a span, or 0 for a span shorter than 1e-6.
float SpanFactor(float span) { return std::fabs(span) < kEpsilon ? 0.0f : 1.0f / span; }

// Index of the last value not above x in a sorted run of count values (0 when x is below all).
template <typename ValueAt>
u32 Bisect(u32 count, float x, const ValueAt& valueAt) {
    // count must be at least 1, or the loop would not end. For 0, 2, 5, 9 and x = 5 the bounds go
    // from [0, 4) to [2, 4) to [2, 3), giving 2. Among equal values the last one is found, and a
    // NaN x gives 0.
    u32 lo = 0, hi = count;
    while (hi != lo + 1) {
        const u32 mid = (lo + hi) / 2;
        if (x >= valueAt(mid)) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    return lo;
}

}  // namespace

// A failed append returns before the box or the cached lengths are touched. A new point can only
// widen the box, so extending it is enough here.
bool Curve3::AddPoint(const Vector3& p) {
    const u32 index = points.AddEmpty(1, true);
    if (index == kInvalidIndex) return false;
    points[index].position = p;
    if (index == 0) {
        box = Box(p, p);
    } else {
        box.Extend(p);
    }
    InvalidateArcLength();
    return true;
}

// Moving a point may shrink the box, which Extend cannot do, so the box is rebuilt from all
// points. i must name an existing point.
void Curve3::SetPointAt(unsigned i, const Vector3& p) {
    points[i].position = p;
    RecomputeBoundingBox();
    InvalidateArcLength();
}

void Curve3::RemovePointAt(unsigned i) {
    points.RemoveAt(i);
    RecomputeBoundingBox();
    InvalidateArcLength();
}

void Curve3::RemoveAllPoints() {
    points.RemoveAll(false);
    box = Box();
    InvalidateArcLength();
}

void Curve3::RecomputeBoundingBox() {
    box = Box();
    for (u32 i = 0; i < points.GetCount(); ++i) {
        if (i == 0) {
            box = Box(points[0].position, points[0].position);
        } else {
            box.Extend(points[i].position);
        }
    }
}

// Fills points[i].length with the distance along the curve from its start to point i. Curved types
// also get samples inside each segment, while polylines need none because their segments are
// straight.
void Curve3::RecomputeArcLength() {
    InvalidateArcLength();
    const u32 n = points.GetCount();
    if (n >= 2) {
        points[0].length = 0.0f;
        points[0].samples.RemoveAll(false);
        const float Y = static_cast<float>(n - 1);
        for (u32 b = 0; b + 1 < n; ++b) {
            Point& from = points[b];
            points[b + 1].samples.RemoveAll(false);
            float segment = 0.0f;
            if (type == kCurveTypePolyLine) {
                segment = (points[b + 1].position - from.position).GetLength();
            } else {
                // Evaluation by plain parameter is required here: by arc length it would need the
                // very table being built and call back into this method.
                Vector3 previous = Evaluate(static_cast<float>(b) / Y, false);
                for (u32 k = 1; k <= kSubSteps; ++k) {
                    const float t = (static_cast<float>(b) + static_cast<float>(k) / kSubSteps) / Y;
                    const Vector3 current = Evaluate(t, false);
                    segment += (current - previous).GetLength();
                    // Samples count from the start of the curve, not of the segment, so they
                    // compare directly with the requested length.
                    from.samples.Add(from.length + segment);
                    previous = current;
                }
            }
            points[b + 1].length = from.length + segment;
        }
    }
    // Set last, once all lengths are filled in; GetLength and Evaluate then reuse the table until
    // a change to the points invalidates it.
    flags |= kFlagArcLengthValid;
}

float Curve3::GetLength() {
    const u32 n = points.GetCount();
    if (n < 2) return 0.0f;
    if (!(flags & kFlagArcLengthValid)) RecomputeArcLength();
    return points[n - 1].length;
}

// Turns a length into a segment coordinate, whose whole part names the segment and whose fraction
// is the place within it. It needs at least one point and a valid length table.
float Curve3::SegmentCoordinateAtLength(float x) const {
    const u32 n = points.GetCount();
    const u32 lo = Bisect(n, x, [this](u32 i) { return points[i].length; });
    if (lo == n - 1) return static_cast<float>(lo);
    const Array<float>& S = points[lo].samples;
    const u32 Z = S.GetCount();
    if (Z > 2) {
        const u32 k = Bisect(Z, x, [&S](u32 i) { return S[i]; });
        if (k == Z - 1) return static_cast<float>(lo + 1);
        const float g = SpanFactor(S[k + 1] - S[k]);
        return static_cast<float>(lo) + (static_cast<float>(k) + (x - S[k]) * g) / static_cast<float>(Z);
    }
    // With lengths 0, 4, 10 and x = 7, segment 1 is found and the result is 1 + 3 / 6 = 1.5. A
    // segment of nearly no length gets factor 0 and so gives its start.
    const float g = SpanFactor(points[lo + 1].length - points[lo].length);
    return static_cast<float>(lo) + (x - points[lo].length) * g;
}

Vector3 Curve3::Evaluate(float t, bool byArcLength) {
    const u32 n = points.GetCount();
    if (n == 0) return Vector3();
    if (n == 1) return points[0].position;
    // With the arguments in this order a NaN t becomes 0.
    t = std::min(1.0f, std::max(0.0f, t));
    // Two points give a straight line for each curve type, where t is already proportional to the
    // length.
    if (n == 2) return points[0].position + (points[1].position - points[0].position) * t;
    // The range 0 to 1 is spread evenly over the segments: with 5 points, t = 0.5 gives coordinate
    // 2, the third point.
    if (!byArcLength) return EvaluateSegment(t * static_cast<float>(n - 1));
    if (!(flags & kFlagArcLengthValid)) RecomputeArcLength();
    return EvaluateSegment(SegmentCoordinateAtLength(t * points[n - 1].length));
}

Vector3 Curve3::EvaluateSegment(float f) const {
    const u32 n = points.GetCount();
    const u32 Y = n - 1;
    // Points so far apart that their lengths overflow make the coordinate NaN or infinite: it is
    // kept within [0, Y] (NaN as 0) before it names a segment.
    if (!(f > 0.0f)) f = 0.0f;
    if (f > static_cast<float>(Y)) f = static_cast<float>(Y);
    const u32 i = static_cast<u32>(f);
    // Only f equal to Y makes i the last point; j then equals i and u is 0.
    const u32 j = std::min(i + 1, Y);
    const float u = std::min(1.0f, std::max(0.0f, f - static_cast<float>(i)));
    const auto P = [this](u32 index) { return points[index].position; };

    switch (type) {
        case kCurveTypeCatmullRom: {
            if (i == j) return P(i);
            // A missing neighbour at either end is replaced by the end point itself. The curve
            // passes through its points: u = 0 gives B and u = 1 gives C.
            const Vector3 A = i == 0 ? P(i) : P(i - 1);
            const Vector3 B = P(i), C = P(j);
            const Vector3 D = j + 1 == n ? P(j) : P(j + 1);
            return (B * 2.0f + (C - A) * u + (A * 2.0f - B * 5.0f + C * 4.0f - D) * (u * u) +
                    (B * 3.0f - A - C * 3.0f + D) * (u * u * u)) *
                   0.5f;
        }
        case kCurveTypeBSpline: {
            const float sixth = 0.16666667f;
            const Vector3 B = P(i), C = P(j);
            // Mirroring C about B gives the missing first neighbour. At u = 0 the sum (A + 4B + C)
            // / 6 then equals B, so the curve starts at its first point.
            const Vector3 A = i == 0 ? B * 2.0f - C : P(i - 1);
            const Vector3 D = j + 1 == n ? C * 2.0f - B : P(j + 1);
            const Vector3 cubic = (B * 3.0f - A - C * 3.0f + D) * sixth;
            const Vector3 quadratic = (A * 3.0f - B * 6.0f + C * 3.0f) * sixth;
            const Vector3 linear = (C * 3.0f - A * 3.0f) * sixth;
            return (A + B * 4.0f + C) * sixth + (linear + (cubic * u + quadratic) * u) * u;
        }
        case kCurveTypeBezier: {
            // Neighbouring groups share an end point: 7 points make groups 0 to 3 and 3 to 6.
            const u32 c = (i / 3) * 3;
            const u32 span = std::min(3u, Y - c);
            Vector3 control[4];
            // A short last group repeats its last point. With 6 points, the group at c = 3 uses
            // points 3, 4, 5, 5 and span 2, so f = 4 gives v = 0.5. c is below n, so control[k -
            // 1] is not read for k = 0.
            for (u32 k = 0; k < 4; ++k) control[k] = c + k < n ? P(c + k) : control[k - 1];
            const float offset = f - static_cast<float>(c);
            const float v = span == 0 ? 0.0f : std::min(1.0f, std::max(0.0f, offset / static_cast<float>(span)));
            const Vector3 &A = control[0], &B = control[1], &C = control[2], &D = control[3];
            return A + (B * 3.0f - A * 3.0f) * v + (A * 3.0f - B * 6.0f + C * 3.0f) * (v * v) +
                   (B * 3.0f - A - C * 3.0f + D) * (v * v * v);
        }
        default:
            // Polylines, and the fallback for an unknown type.
            if (i == j) return P(i);
            return P(i) + (P(j) - P(i)) * (f - static_cast<float>(i));
    }
}

}  // namespace EngineCore
}  // namespace Velmora
