#include <gtest/gtest.h>

#include <cmath>

#include "EngineCore/LowLevel/Core/Math/Curve3.h"
#include "tests/support/FailingAllocator.h"
#include "tests/support/MathTestSupport.h"

using namespace Velmora::EngineCore;
using Velmora::Test::FailingAllocator;
using Velmora::Test::VectorsNear;

namespace {

void Build(Curve3& curve, Curve3::Type type, std::initializer_list<Vector3> points) {
    curve.SetType(type);
    for (const Vector3& p : points) ASSERT_TRUE(curve.AddPoint(p));
}

// Cubic Bezier by repeated interpolation.
Vector3 DeCasteljau(Vector3 A, Vector3 B, Vector3 C, const Vector3& D, float v) {
    const auto lerp = [v](const Vector3& a, const Vector3& b) { return a + (b - a) * v; };
    A = lerp(A, B);
    B = lerp(B, C);
    C = lerp(C, D);
    A = lerp(A, B);
    B = lerp(B, C);
    return lerp(A, B);
}

// Length of the curve from 0 to t measured with many chords.
float MeasuredLength(Curve3& curve, float t) {
    const int steps = 4000;
    float length = 0.0f;
    Vector3 previous = curve.Evaluate(0.0f, false);
    for (int i = 1; i <= steps; ++i) {
        const Vector3 current = curve.Evaluate(t * i / steps, false);
        length += (current - previous).GetLength();
        previous = current;
    }
    return length;
}

const Curve3::Type kAllTypes[] = {Curve3::kCurveTypePolyLine, Curve3::kCurveTypeBSpline, Curve3::kCurveTypeBezier,
                                  Curve3::kCurveTypeCatmullRom};

}  // namespace

TEST(Curve3, FewPointsAndClamping) {
    for (Curve3::Type type : kAllTypes) {
        Curve3 curve;
        curve.SetType(type);
        EXPECT_EQ(curve.Evaluate(0.5f, false), Vector3());
        EXPECT_EQ(curve.GetLength(), 0.0f);
        curve.AddPoint(Vector3(1, 2, 3));
        EXPECT_EQ(curve.Evaluate(0.7f, true), Vector3(1, 2, 3));
        curve.AddPoint(Vector3(3, 2, 1));
        EXPECT_TRUE(VectorsNear(curve.Evaluate(0.25f, false), Vector3(1.5f, 2, 2.5f), 1e-6f));
        EXPECT_TRUE(VectorsNear(curve.Evaluate(0.25f, true), Vector3(1.5f, 2, 2.5f), 1e-6f));
        curve.AddPoint(Vector3(0, 0, 0));
        EXPECT_EQ(curve.Evaluate(-1.0f, false), curve.Evaluate(0.0f, false));
        EXPECT_EQ(curve.Evaluate(2.0f, true), curve.Evaluate(1.0f, true));
    }
}

// Points so far apart that the arc lengths overflow (to infinity, or NaN through the splines'
// sums): sampling by arc length finds no number to bisect with, and still names a segment within
// the curve (a polyline's first point at the start) instead of converting NaN to an index; the
// undefined-behaviour checker of the sanitized builds watches the conversion. Found by fuzzing the
// script bindings.
TEST(Curve3, OverflowingLengthsStillNameASegment) {
    for (Curve3::Type type : kAllTypes) {
        Curve3 curve;
        curve.SetType(type);
        curve.AddPoint(Vector3(0, 0, 0));
        curve.AddPoint(Vector3(3e38f, 0, 0));
        curve.AddPoint(Vector3(-3e38f, 0, 0));
        EXPECT_FALSE(std::isfinite(curve.GetLength())) << int(type);
        if (type == Curve3::kCurveTypePolyLine) EXPECT_EQ(curve.Evaluate(0.0f, true), Vector3(0, 0, 0));
        for (float t : {0.0f, 0.5f, 1.0f}) curve.Evaluate(t, true);
    }
}

TEST(Curve3, InterpolatingTypesPassThroughTheirPoints) {
    const Vector3 points[] = {Vector3(0, 0, 0), Vector3(1, 2, 0), Vector3(3, 1, 1), Vector3(4, -1, 2), Vector3(6, 0, 0)};
    for (Curve3::Type type : {Curve3::kCurveTypePolyLine, Curve3::kCurveTypeCatmullRom}) {
        Curve3 curve;
        Build(curve, type, {points[0], points[1], points[2], points[3], points[4]});
        for (int i = 0; i < 5; ++i) EXPECT_TRUE(VectorsNear(curve.Evaluate(i / 4.0f, false), points[i], 1e-5f)) << i;
    }
}

TEST(Curve3, BSplineEndValue) {
    Curve3 curve;
    Build(curve, Curve3::kCurveTypeBSpline, {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(2, 0, 0)});
    EXPECT_TRUE(VectorsNear(curve.Evaluate(0.0f, false), Vector3(0, 0, 0), 1e-6f));
    EXPECT_TRUE(VectorsNear(curve.Evaluate(1.0f, false), Vector3(1.8333333f, 0, 0), 1e-6f));
}

TEST(Curve3, BezierSegments) {
    const Vector3 P[] = {Vector3(0, 0, 0), Vector3(1, 3, 0), Vector3(3, 3, 1), Vector3(4, 0, 0), Vector3(6, 2, 2)};
    Curve3 curve;
    Build(curve, Curve3::kCurveTypeBezier, {P[0], P[1], P[2], P[3]});
    for (float t : {0.0f, 0.2f, 0.5f, 0.9f, 1.0f}) {
        EXPECT_TRUE(VectorsNear(curve.Evaluate(t, false), DeCasteljau(P[0], P[1], P[2], P[3], t), 1e-5f)) << t;
    }
    // A fifth point starts a segment whose missing handles are the point itself.
    curve.AddPoint(P[4]);
    EXPECT_TRUE(VectorsNear(curve.Evaluate(0.5f, false), DeCasteljau(P[0], P[1], P[2], P[3], 2.0f / 3), 1e-5f));
    EXPECT_TRUE(VectorsNear(curve.Evaluate(0.875f, false), DeCasteljau(P[3], P[4], P[4], P[4], 0.5f), 1e-5f));
    EXPECT_TRUE(VectorsNear(curve.Evaluate(1.0f, false), P[4], 1e-6f));
}

TEST(Curve3, PolylineLengthAndArcLengthParameter) {
    Curve3 curve;
    Build(curve, Curve3::kCurveTypePolyLine, {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(1, 3, 0), Vector3(5, 3, 3)});
    EXPECT_FALSE(curve.flags & Curve3::kFlagArcLengthValid);
    EXPECT_FLOAT_EQ(curve.GetLength(), 9.0f);
    EXPECT_TRUE(curve.flags & Curve3::kFlagArcLengthValid);
    // Uniform speed along the polyline: 2 units in lies on the second segment.
    EXPECT_TRUE(VectorsNear(curve.Evaluate(2.0f / 9, true), Vector3(1, 1, 0), 1e-5f));
    EXPECT_TRUE(VectorsNear(curve.Evaluate(1.0f, true), Vector3(5, 3, 3), 1e-6f));

    curve.RemovePointAt(3);
    EXPECT_FALSE(curve.flags & Curve3::kFlagArcLengthValid);
    EXPECT_FLOAT_EQ(curve.GetLength(), 4.0f);
    curve.SetPointAt(2, Vector3(1, 5, 0));
    EXPECT_FLOAT_EQ(curve.GetLength(), 6.0f);
    curve.RemovePointAt(7);
    EXPECT_FLOAT_EQ(curve.GetLength(), 6.0f);
}

TEST(Curve3, SmoothCurveArcLength) {
    for (Curve3::Type type : {Curve3::kCurveTypeBSpline, Curve3::kCurveTypeBezier, Curve3::kCurveTypeCatmullRom}) {
        Curve3 curve;
        Build(curve, type, {Vector3(0, 0, 0), Vector3(2, 3, 0), Vector3(5, 3, 1), Vector3(6, 0, 2), Vector3(9, -2, 0)});
        const float length = curve.GetLength();
        ASSERT_GT(length, 0.0f);
        // 31 chords per segment fall a little short of the true length. (The last segment of a
        // B-spline ends with a jump back at t = 1, so the comparison stops at the fourth point.)
        const float measured = MeasuredLength(curve, 0.75f);
        EXPECT_LE(curve.points[3].length, measured * 1.0001f) << int(type);
        EXPECT_GT(curve.points[3].length, measured * 0.998f) << int(type);
        float widestStep = 0.0f;
        for (u32 i = 0; i < curve.points.GetCount(); ++i) {
            const Curve3::Point& point = curve.points[i];
            EXPECT_EQ(point.samples.GetCount(), i == 4 ? 0u : Curve3::kSubSteps);
            float previous = point.length;
            for (float sample : point.samples) {
                widestStep = std::fmax(widestStep, sample - previous);
                previous = sample;
            }
        }

        // By arc length the distance travelled is t * length, give or take a sub-step (the
        // mapping lands one sub-step early).
        for (float t : {0.1f, 0.3f, 0.5f, 0.6f}) {
            const Vector3 target = curve.Evaluate(t, true);
            // Parameter of the per-segment evaluation that reaches target.
            float best = 0.0f, bestDistance = 1e9f;
            for (int i = 0; i <= 8000; ++i) {
                const float distance = (curve.Evaluate(i / 8000.0f, false) - target).GetLength();
                if (distance < bestDistance) {
                    bestDistance = distance;
                    best = i / 8000.0f;
                }
            }
            const float travelled = MeasuredLength(curve, best);
            EXPECT_LE(travelled, t * length + 0.01f) << int(type) << " " << t;
            EXPECT_GE(travelled, t * length - 1.5f * widestStep) << int(type) << " " << t;
        }
    }
}

TEST(Curve3, BoundingBoxAndPointEdits) {
    Curve3 curve;
    Build(curve, Curve3::kCurveTypeCatmullRom, {Vector3(1, 1, 1), Vector3(-2, 4, 0), Vector3(3, -1, 2)});
    EXPECT_EQ(curve.box.min, Vector3(-2, -1, 0));
    EXPECT_EQ(curve.box.max, Vector3(3, 4, 2));
    curve.SetPointAt(1, Vector3(0, 0, 0));
    EXPECT_EQ(curve.box.min, Vector3(0, -1, 0));
    curve.GetLength();
    curve.RemoveAllPoints();
    EXPECT_EQ(curve.points.GetCount(), 0u);
    EXPECT_EQ(curve.box.min, Vector3());
    EXPECT_EQ(curve.box.max, Vector3());
    EXPECT_FALSE(curve.flags & Curve3::kFlagArcLengthValid);

    FailingAllocator failing;
    Curve3 empty;
    EXPECT_FALSE(empty.AddPoint(Vector3(1, 1, 1)));
    EXPECT_EQ(empty.points.GetCount(), 0u);
    EXPECT_EQ(empty.box.max, Vector3());
}
