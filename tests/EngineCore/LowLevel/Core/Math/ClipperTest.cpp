/*
 * Checks clipping of a convex polygon against a plane, where the part at strictly positive
 * distance is kept and the return value says whether anything is left. Small shapes with exact
 * vertex counts cover the edge cases, and random polygons compare the clipped area with an
 * independent estimate made by sampling. The tests hand the same output array to successive calls,
 * so they also cover reuse of its memory and clipping while allocations fail.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "EngineCore/LowLevel/Core/Math/Clipper.h"
#include "EngineCore/LowLevel/Core/Math/Math.h"
#include "tests/support/FailingAllocator.h"
#include "tests/support/MathTestSupport.h"

using namespace Velmora::EngineCore;
using Velmora::Test::FailingAllocator;
using Velmora::Test::RandomGeometry;
using Velmora::Test::VectorsNear;

namespace {

Array<Vector3> Polygon(std::initializer_list<Vector3> vertices) {
    Array<Vector3> polygon;
    for (const Vector3& v : vertices) polygon.Add(v);
    return polygon;
}

// The address of the first x stands for the whole run of floats, so the polygon needs at least one
// vertex; the sampling test uses 0 when nothing was kept.
float Area(const Array<Vector3>& polygon) {
    return Math::Calculate3DPolygonArea(&polygon.GetItems()->x, polygon.GetCount());
}

}  // namespace

TEST(Clipper, SquareCases) {
    const Array<Vector3> square = Polygon({Vector3(-1, -1, 0), Vector3(1, -1, 0), Vector3(1, 1, 0), Vector3(-1, 1, 0)});
    Array<Vector3> out;
    ASSERT_TRUE(Clipper::ClipPolygon(Plane(1, 0, 0, 0), square, out));
    ASSERT_EQ(out.GetCount(), 4u);
    EXPECT_FLOAT_EQ(Area(out), 2.0f);
    for (const Vector3& v : out) EXPECT_GE(v.x, 0.0f);

    const u32 capacity = out.GetCapacity();
    // The plane x = 2 leaves even the vertices at x = 1 at distance -1, so nothing is kept. The
    // output is emptied but keeps its capacity.
    EXPECT_FALSE(Clipper::ClipPolygon(Plane(1, 0, 0, -2), square, out));
    EXPECT_EQ(out.GetCount(), 0u);
    EXPECT_EQ(out.GetCapacity(), capacity);

    EXPECT_FALSE(Clipper::ClipPolygon(Plane(1, 0, 0, 0), Array<Vector3>(), out));
    ASSERT_TRUE(Clipper::ClipPolygon(Plane(1, 0, 0, 5), square, out));
    EXPECT_EQ(out.GetCount(), 4u);
}

TEST(Clipper, VertexOnThePlaneCountsAsOutside) {
    const Array<Vector3> triangle = Polygon({Vector3(0, 0, 0), Vector3(1, -1, 0), Vector3(1, 1, 0)});
    Array<Vector3> out;
    ASSERT_TRUE(Clipper::ClipPolygon(Plane(1, 0, 0, 0), triangle, out));
    // Both edges touching the vertex append it as their crossing.
    ASSERT_EQ(out.GetCount(), 4u);
    EXPECT_EQ(out[0], Vector3(0, 0, 0));
    EXPECT_EQ(out[1], Vector3(0, 0, 0));
    EXPECT_FLOAT_EQ(Area(out), 1.0f);
}

TEST(Clipper, ClippedAreaAgreesWithSampling) {
    RandomGeometry random(47);
    int empty = 0, partial = 0;
    for (int trial = 0; trial < 300; ++trial) {
        // A convex polygon: points on a circle in a random plane, in angular order.
        const Vector3 center = random.Vector(-1, 1);
        const Vector3 normal = random.Vector(-1, 1).GetNormalized();
        // Crossing the normal with a nearly parallel axis gives a tiny, inaccurate vector, so Y
        // replaces X once |normal.x| reaches 0.9.
        const Vector3 u = (std::fabs(normal.x) < 0.9f ? Vector3(1, 0, 0) : Vector3(0, 1, 0)).Cross(normal).GetNormalized();
        const Vector3 v = normal.Cross(u);
        const int count = 3 + trial % 6;
        Array<Vector3> polygon;
        float angle = random.Uniform(0, 1);
        for (int i = 0; i < count; ++i) {
            // The count - 1 steps from first to last point total less than a full turn, so the
            // points never overlap and the polygon stays convex.
            angle += random.Uniform(0.3f, 6.2831853f / count);
            polygon.Add(center + u * (2 * std::cos(angle)) + v * (2 * std::sin(angle)));
        }
        const Plane plane = Plane(random.Uniform(-1, 1), random.Uniform(-1, 1), random.Uniform(-1, 1), random.Uniform(-2, 2)).Normalize();

        // Area of the kept part by sampling a fan of the polygon.
        const int n = 60;
        double kept = 0.0;
        for (int i = 1; i + 1 < count; ++i) {
            const Vector3 A = polygon[0], B = polygon[i], C = polygon[i + 1];
            // Each fan triangle splits into n(n+1)/2 upright and n(n-1)/2 inverted cells of equal
            // area: 1830 + 1770 = 3600 = n * n.
            const float cell = 0.5f * (B - A).Cross(C - A).GetLength() / (n * n);
            for (int a = 0; a < n; ++a) {
                for (int b = 0; a + b < n; ++b) {
                    // Centroids of the grid's upright and inverted cells.
                    const Vector3 up = A + (B - A) * ((a + 1.0f / 3) / n) + (C - A) * ((b + 1.0f / 3) / n);
                    if (plane.GetDistance(up) > 0) kept += cell;
                    if (a + b + 1 < n) {
                        const Vector3 down = A + (B - A) * ((a + 2.0f / 3) / n) + (C - A) * ((b + 2.0f / 3) / n);
                        if (plane.GetDistance(down) > 0) kept += cell;
                    }
                }
            }
        }

        Array<Vector3> out;
        const bool any = Clipper::ClipPolygon(plane, polygon, out);
        for (const Vector3& p : out) EXPECT_GE(plane.GetDistance(p), -1e-5f) << trial;
        const float total = Area(polygon);
        EXPECT_NEAR(any ? Area(out) : 0.0f, kept, 0.03 * total + 1e-4) << trial;
        if (!any) ++empty;
        else if (kept < total * 0.99) ++partial;
    }
    // Guards against random input that rarely reaches the interesting cases.
    EXPECT_GT(empty, 20);
    EXPECT_GT(partial, 100);
}

TEST(Clipper, VerticesThatCannotBeStoredAreDropped) {
    const Array<Vector3> square = Polygon({Vector3(-1, -1, 0), Vector3(1, -1, 0), Vector3(1, 1, 0), Vector3(-1, 1, 0)});
    Array<Vector3> out;
    {
        FailingAllocator failing;
        EXPECT_FALSE(Clipper::ClipPolygon(Plane(1, 0, 0, 0), square, out));
    }
    EXPECT_EQ(out.GetCount(), 0u);
    // A block already large enough needs no allocation.
    ASSERT_TRUE(out.Grow(8));
    // Declared after Grow, which must still be able to allocate.
    FailingAllocator failing;
    EXPECT_TRUE(Clipper::ClipPolygon(Plane(1, 0, 0, 0), square, out));
    EXPECT_EQ(out.GetCount(), 4u);
}
