/*
 * Tests box planes, the overlap of a triangle with a box, and the growing of one sphere to enclose
 * another. Hand-picked cases fix the exact borders. Random triangles are then compared with a
 * dense grid of sample points, using DistanceToBox and StrictlyInside as independent measures, and
 * random sphere pairs are checked for enclosure and for the position of the centre.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "EngineCore/LowLevel/Core/Math/Box.h"
#include "EngineCore/LowLevel/Core/Math/Sphere.h"
#include "tests/support/MathTestSupport.h"

using namespace Velmora::EngineCore;
using Velmora::Test::RandomGeometry;
using Velmora::Test::VectorsNear;

namespace {

// Distance from p to the box (0 inside).
float DistanceToBox(const Box& box, const Vector3& p) {
    Vector3 d;
    // Per axis at most one of the two differences is positive, and it is the gap to the nearer
    // face: for a range of -1 to 1, p = 3 gives max(-4, 2) = 2.
    for (unsigned k = 0; k < 3; ++k) d[k] = std::max(std::max(box.min[k] - p[k], p[k] - box.max[k]), 0.0f);
    return d.GetLength();
}

bool StrictlyInside(const Box& box, const Vector3& p, float margin) {
    for (unsigned k = 0; k < 3; ++k) {
        if (p[k] <= box.min[k] + margin || p[k] >= box.max[k] - margin) return false;
    }
    return true;
}

}  // namespace

TEST(Box, FacePlanes) {
    const Box box(Vector3(0, 0, 0), Vector3(1, 2, 3));
    EXPECT_EQ(box.GetPlane(2, true), Plane(0, 0, 1, -3));
    // An index past the six faces does not fail but gives this plane.
    EXPECT_EQ(box.GetPlane(6, true), Plane(0, 1, 0, 0));
    for (unsigned char face = 0; face < 6; ++face) {
        const Plane out = box.GetPlane(face, true), in = box.GetPlane(face, false);
        EXPECT_EQ(in, Plane(-out.a, -out.b, -out.c, -out.d));
        // The box lies on the negative side of every outward plane, touching it with one face.
        float highest = -1e9f;
        for (unsigned i = 0; i < 8; ++i) highest = std::max(highest, out.GetDistance(box.GetCorner(i)));
        EXPECT_EQ(highest, 0.0f) << int(face);
    }
}

TEST(Box, TriangleOverlapEdgeCases) {
    // Touching counts as overlap: a triangle lying in the face y = 1 hits, and one at 1.0001
    // misses.
    const Box box(Vector3(-1, -1, -1), Vector3(1, 1, 1));
    // In the plane of the top face, overlapping it.
    EXPECT_TRUE(box.Intersect(Vector3(0, 1, 0), Vector3(3, 1, 0), Vector3(0, 1, 3)));
    // The same triangle lifted by a hair.
    EXPECT_FALSE(box.Intersect(Vector3(0, 1.0001f, 0), Vector3(3, 1.0001f, 0), Vector3(0, 1.0001f, 3)));
    // A large triangle through the box with every vertex outside.
    EXPECT_TRUE(box.Intersect(Vector3(-10, -10, 0), Vector3(10, -10, 0), Vector3(0, 10, 0)));
    // Spanning the box on every axis, its plane x + y = 2.2 passes beside an edge (x + y = 2).
    EXPECT_FALSE(box.Intersect(Vector3(2.2f, 0, -5), Vector3(0, 2.2f, -5), Vector3(0, 2.2f, 5)));
    // The plane x + y = 1.9 cuts inside the edge, where x + y reaches 2, so this one hits.
    EXPECT_TRUE(box.Intersect(Vector3(1.9f, 0, -5), Vector3(0, 1.9f, -5), Vector3(0, 1.9f, 5)));
}

TEST(Box, TriangleOverlapAgreesWithSampling) {
    RandomGeometry random(29);
    // The half extents differ on each axis, so mixing up axes would change results.
    const Box box(Vector3(-1, -0.5f, -0.75f), Vector3(1, 0.5f, 0.75f));
    const int steps = 40;
    int hits = 0, misses = 0;
    for (int trial = 0; trial < 2000; ++trial) {
        const Vector3 center = random.Vector(-2.0f, 2.0f);
        const Vector3 A = center + random.Vector(-1.5f, 1.5f), B = center + random.Vector(-1.5f, 1.5f),
                      C = center + random.Vector(-1.5f, 1.5f);
        // The grid splits the triangle into small copies whose longest side is this long, so every
        // point of the triangle has a sample within that distance.
        const float spacing = std::max((B - A).GetLength(), std::max((C - B).GetLength(), (A - C).GetLength())) / steps;
        bool sampleInside = false;
        float nearest = 1e9f;
        for (int i = 0; i <= steps; ++i) {
            // Keeping i + j within steps keeps u + v at most 1, so the samples stay on the
            // triangle.
            for (int j = 0; i + j <= steps; ++j) {
                const float u = float(i) / steps, v = float(j) / steps;
                const Vector3 p = A + (B - A) * u + (C - A) * v;
                sampleInside |= StrictlyInside(box, p, 1e-4f);
                nearest = std::min(nearest, DistanceToBox(box, p));
            }
        }
        const bool overlap = box.Intersect(A, B, C);
        // Sampling can miss a thin overlap, so it is tested one way at a time: a sample inside
        // demands a hit, and a hit demands a sample within one spacing of the box.
        EXPECT_TRUE(overlap || !sampleInside) << trial;
        EXPECT_TRUE(!overlap || nearest <= spacing + 1e-4f) << trial;
        (overlap ? hits : misses)++;
    }
    // Both answers must occur often, or a function returning a constant could pass one of the
    // checks throughout.
    EXPECT_GT(hits, 300);
    EXPECT_GT(misses, 300);
}

TEST(Sphere, ExtendEnclosesBoth) {
    Sphere s(Vector3(0, 0, 0), 1.0f);
    s.Extend(Sphere(Vector3(4, 0, 0), 1.0f));
    // Along x the spheres span -1 to 5, which gives centre 2 and radius 3.
    EXPECT_TRUE(VectorsNear(s.center, Vector3(2, 0, 0), 1e-6f));
    EXPECT_FLOAT_EQ(s.radius, 3.0f);

    RandomGeometry random(31);
    for (int i = 0; i < 500; ++i) {
        const Sphere a(random.Vector(-5, 5), random.Uniform(0, 3)), b(random.Vector(-5, 5), random.Uniform(0, 3));
        Sphere grown = a;
        grown.Extend(b);
        for (const Sphere& part : {a, b}) {
            EXPECT_LE((part.center - grown.center).GetLength() + part.radius, grown.radius * (1.0f + 1e-6f)) << i;
        }
        // The centre is that of the common bounding box.
        for (unsigned k = 0; k < 3; ++k) {
            // This is generally not the centre of the smallest enclosing sphere: radius 1 at the
            // origin with radius 0 at (4, 4, 0) gives x = 1.5, where the smallest has about 1.65.
            const float hi = std::max(a.center[k] + a.radius, b.center[k] + b.radius);
            const float lo = std::min(a.center[k] - a.radius, b.center[k] - b.radius);
            EXPECT_NEAR(grown.center[k], (hi + lo) * 0.5f, 1e-5f);
        }
    }
}
