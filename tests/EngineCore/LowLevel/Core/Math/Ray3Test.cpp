#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "EngineCore/LowLevel/Core/Math/Ray3.h"
#include "tests/support/MathTestSupport.h"

using namespace Velmora::EngineCore;
using Velmora::Test::RandomGeometry;

namespace {

const int kSamples = 2000;

// Index of the first of kSamples + 1 evenly spaced points of the segment for which inside holds,
// or -1.
template <typename Inside>
int FirstSample(const Ray3& ray, const Inside& inside) {
    for (int i = 0; i <= kSamples; ++i) {
        if (inside(ray.start + (ray.end - ray.start) * (float(i) / kSamples))) return i;
    }
    return -1;
}

bool InsideBox(const Box& box, const Vector3& p, float margin) {
    for (unsigned k = 0; k < 3; ++k) {
        if (p[k] < box.min[k] + margin || p[k] > box.max[k] - margin) return false;
    }
    return true;
}

bool InsideCylinder(const Cylinder& c, const Vector3& p, float margin) {
    const Vector3 axis = c.p1 - c.p0;
    const float h = (p - c.p0).Dot(axis) / axis.GetSqrLength();
    if (h < margin || h > 1.0f - margin) return false;
    const Vector3 radial = p - (c.p0 + axis * h);
    return radial.GetLength() < c.radius * (1.0f - margin);
}

// Checks a hit and its entry distance against the first samples inside the shrunk (strict) and
// grown (loose) shape: a hit is required when strict found one and allowed only when loose did,
// and the entry lies between the two.
void ExpectEntry(bool hit, float sqrDist, int strict, int loose, float step, int trial) {
    if (strict >= 0) {
        EXPECT_TRUE(hit) << trial;
        EXPECT_GE(std::sqrt(sqrDist), (loose - 1) * step - 1e-4f) << trial;
        EXPECT_LE(std::sqrt(sqrDist), strict * step + 1e-4f) << trial;
    }
    EXPECT_TRUE(loose >= 0 || !hit) << trial;
}

}  // namespace

TEST(Ray3, TriangleRangeAndFaces) {
    const Vector3 A(0, 0, 0), B(1, 0, 0), C(0, 1, 0);  // normal +Z
    float sqrDist = -1;
    EXPECT_TRUE(Ray3(Vector3(0.2f, 0.2f, 2), Vector3(0.2f, 0.2f, -2)).Intersect(A, B, C, sqrDist, true));
    EXPECT_FLOAT_EQ(sqrDist, 4.0f);
    // Ending exactly on the triangle counts; ending short of it does not.
    EXPECT_TRUE(Ray3(Vector3(0.2f, 0.2f, 2), Vector3(0.2f, 0.2f, 0)).Intersect(A, B, C, false));
    EXPECT_FALSE(Ray3(Vector3(0.2f, 0.2f, 2), Vector3(0.2f, 0.2f, 0.01f)).Intersect(A, B, C, false));
    // Starting on it hits at 0.
    EXPECT_TRUE(Ray3(Vector3(0.2f, 0.2f, 0), Vector3(0.2f, 0.2f, -1)).Intersect(A, B, C, sqrDist, false));
    EXPECT_EQ(sqrDist, 0.0f);
    // From behind: only without culling.
    EXPECT_FALSE(Ray3(Vector3(0.2f, 0.2f, -2), Vector3(0.2f, 0.2f, 2)).Intersect(A, B, C, true));
    EXPECT_TRUE(Ray3(Vector3(0.2f, 0.2f, -2), Vector3(0.2f, 0.2f, 2)).Intersect(A, B, C, false));
    // A given normal that disagrees with the winding is never hit.
    EXPECT_FALSE(Ray3(Vector3(0.2f, 0.2f, 2), Vector3(0.2f, 0.2f, -2)).Intersect(A, C, B, Vector3(0, 0, 1), false));
    // On an edge counts; parallel misses; degenerate rays miss.
    EXPECT_TRUE(Ray3(Vector3(0.5f, 0, 1), Vector3(0.5f, 0, -1)).Intersect(A, B, C, false));
    EXPECT_FALSE(Ray3(Vector3(-1, 0.2f, 0), Vector3(2, 0.2f, 0)).Intersect(A, B, C, false));
    EXPECT_FALSE(Ray3(Vector3(0.2f, 0.2f, 0), Vector3(0.2f, 0.2f, 0)).Intersect(A, B, C, false));
}

TEST(Ray3, TriangleAgreesWithReference) {
    RandomGeometry random(53);
    int hits = 0, misses = 0;
    for (int trial = 0; trial < 3000; ++trial) {
        const Vector3 A = random.Vector(-2, 2), B = random.Vector(-2, 2), C = random.Vector(-2, 2);
        const Ray3 ray(random.Vector(-4, 4), random.Vector(-4, 4));
        // Reference in double precision: where the segment crosses the plane, and the barycentric
        // coordinates of that point.
        const Vector3 nf = (B - A).Cross(C - B);
        const double n[3] = {nf.x, nf.y, nf.z};
        const auto side = [&](const Vector3& p) { return n[0] * (p.x - A.x) + n[1] * (p.y - A.y) + n[2] * (p.z - A.z); };
        const double s0 = side(ray.start), s1 = side(ray.end);
        const double nn = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
        if (nn < 1e-3 || s0 * s1 > 0 || std::fabs(s0 - s1) < 1e-3 * std::sqrt(nn)) continue;
        const double t = s0 / (s0 - s1);
        if (t < 1e-3 || t > 1 - 1e-3) continue;
        double H[3] = {ray.start.x + (ray.end.x - ray.start.x) * t, ray.start.y + (ray.end.y - ray.start.y) * t,
                       ray.start.z + (ray.end.z - ray.start.z) * t};
        const Vector3 V[3] = {A, B, C};
        double minimum = 1e9;
        for (int e = 0; e < 3; ++e) {
            const Vector3 &P = V[e], &Q = V[(e + 1) % 3];
            const double ex = Q.x - P.x, ey = Q.y - P.y, ez = Q.z - P.z;
            const double hx = H[0] - P.x, hy = H[1] - P.y, hz = H[2] - P.z;
            const double cross[3] = {ey * hz - ez * hy, ez * hx - ex * hz, ex * hy - ey * hx};
            minimum = std::min(minimum, (cross[0] * n[0] + cross[1] * n[1] + cross[2] * n[2]) / nn);
        }
        if (std::fabs(minimum) < 1e-3) continue;
        const bool expected = minimum > 0;
        const bool frontFacing = s0 > 0;
        float sqrDist = -1;
        EXPECT_EQ(ray.Intersect(A, B, C, sqrDist, false), expected) << trial;
        EXPECT_EQ(ray.Intersect(A, B, C, true), expected && frontFacing) << trial;
        if (expected) {
            const float distance = float(t) * (ray.end - ray.start).GetLength();
            EXPECT_NEAR(sqrDist, distance * distance, 1e-3f * std::fmax(1.0f, distance * distance)) << trial;
        }
        (expected ? hits : misses)++;
    }
    EXPECT_GT(hits, 50);
    EXPECT_GT(misses, 100);
}

TEST(Ray3, SphereCases) {
    const Sphere sphere(Vector3(0, 0, 0), 1.0f);
    float sqrDist = 0;
    // Starting inside hits at 0 even when pointing away.
    EXPECT_TRUE(Ray3(Vector3(0.5f, 0, 0), Vector3(5, 0, 0)).Intersect(sphere, sqrDist));
    EXPECT_EQ(sqrDist, 0.0f);
    // Behind start, pointing away.
    EXPECT_FALSE(Ray3(Vector3(3, 0, 0), Vector3(5, 0, 0)).Intersect(sphere, sqrDist));
    EXPECT_EQ(sqrDist, FLT_MAX);
    // Hit exactly at end counts; ending short does not.
    EXPECT_TRUE(Ray3(Vector3(-3, 0, 0), Vector3(-1, 0, 0)).Intersect(sphere, sqrDist));
    EXPECT_FLOAT_EQ(sqrDist, 4.0f);
    EXPECT_FALSE(Ray3(Vector3(-3, 0, 0), Vector3(-1.01f, 0, 0)).Intersect(sphere));
    // A degenerate ray hits only from inside.
    EXPECT_FALSE(Ray3(Vector3(3, 0, 0), Vector3(3, 0, 0)).Intersect(sphere));
    EXPECT_TRUE(Ray3(Vector3(0, 0.5f, 0), Vector3(0, 0.5f, 0)).Intersect(sphere));
}

// Segments too long to square in a float still have their direction: spheres and boxes far along
// them are met at their entry.
TEST(Ray3, SegmentsLongerThanAFloatCanSquare) {
    for (const float length : {1e19f, 1e30f, FLT_MAX}) {
        const Ray3 ray(Vector3(-3, 0, 0), Vector3(length, 0, 0));
        float sqrDist = 0;
        EXPECT_TRUE(ray.Intersect(Sphere(Vector3(0, 0, 0), 1.0f), sqrDist)) << length;
        EXPECT_FLOAT_EQ(sqrDist, 4.0f) << length;
        sqrDist = 0;
        EXPECT_TRUE(ray.Intersect(Box(Vector3(-1, -1, -1), Vector3(1, 1, 1)), sqrDist)) << length;
        EXPECT_NEAR(sqrDist, 4.0f, 1e-3f) << length;
    }
}

TEST(Ray3, SphereBoxAndPlaneAgreeWithSampling) {
    RandomGeometry random(59);
    int sphereHits = 0, boxHits = 0, planeHits = 0;
    for (int trial = 0; trial < 1500; ++trial) {
        // Rays ending near the middle, where the shapes are.
        const Ray3 ray(random.Vector(-6, 6), random.Vector(-3, 3));
        const float length = (ray.end - ray.start).GetLength();
        const float step = length / kSamples;

        const Sphere sphere(random.Vector(-3, 3), random.Uniform(0.2f, 2.5f));
        const int strictSphere = FirstSample(ray, [&](const Vector3& p) { return (p - sphere.center).GetLength() < sphere.radius - 1e-3f; });
        const int looseSphere = FirstSample(ray, [&](const Vector3& p) { return (p - sphere.center).GetLength() < sphere.radius + 1e-3f; });
        float sqrDist = -1;
        const bool sphereHit = ray.Intersect(sphere, sqrDist);
        ExpectEntry(sphereHit, sqrDist, strictSphere, looseSphere, step, trial);
        sphereHits += sphereHit;

        const Vector3 corner = random.Vector(-4, 3);
        const Box box(corner, corner + random.Vector(0.2f, 4));
        const int strictBox = FirstSample(ray, [&](const Vector3& p) { return InsideBox(box, p, 1e-3f); });
        const int looseBox = FirstSample(ray, [&](const Vector3& p) { return InsideBox(box, p, -1e-3f); });
        const bool boxHit = ray.Intersect(box, sqrDist);
        ExpectEntry(boxHit, sqrDist, strictBox, looseBox, step, trial);
        boxHits += boxHit;

        const Plane plane = Plane(random.Uniform(-1, 1), random.Uniform(-1, 1), random.Uniform(-1, 1), random.Uniform(-3, 3)).Normalize();
        const float d0 = plane.GetDistance(ray.start), d1 = plane.GetDistance(ray.end);
        if (std::fabs(d0) > 1e-3f && std::fabs(d1) > 1e-3f) {
            const bool crosses = (d0 > 0) != (d1 > 0);
            EXPECT_EQ(ray.Intersect(plane, sqrDist, false), crosses) << trial;
            // With culling only rays coming from the positive side hit.
            EXPECT_EQ(ray.Intersect(plane, sqrDist, true), crosses && d0 > 0) << trial;
            if (crosses) {
                const float distance = d0 / (d0 - d1) * length;
                EXPECT_NEAR(sqrDist, distance * distance, 1e-3f * std::fmax(1.0f, distance * distance)) << trial;
            }
            planeHits += crosses;
        }
    }
    EXPECT_GT(sphereHits, 100);
    EXPECT_GT(boxHits, 80);
    EXPECT_GT(planeHits, 200);
}

TEST(Ray3, BoxAndPlaneCases) {
    const Box box(Vector3(-1, -1, -1), Vector3(1, 1, 1));
    float sqrDist = -1;
    EXPECT_TRUE(Ray3(Vector3(0, 0, 0), Vector3(0, 5, 0)).Intersect(box, sqrDist));
    EXPECT_EQ(sqrDist, 0.0f);
    EXPECT_TRUE(Ray3(Vector3(-3, 0, 0), Vector3(-1, 0, 0)).Intersect(box, sqrDist));
    EXPECT_FLOAT_EQ(sqrDist, 4.0f);
    EXPECT_FALSE(Ray3(Vector3(-3, 0, 0), Vector3(-1.01f, 0, 0)).Intersect(box, sqrDist));
    sqrDist = -1;
    EXPECT_FALSE(Ray3(Vector3(0, 0, 0), Vector3(0, 0, 0)).Intersect(box, sqrDist));
    EXPECT_EQ(sqrDist, -1.0f);

    // The plane's distance is written even when the crossing lies beyond end.
    EXPECT_FALSE(Ray3(Vector3(0, 5, 0), Vector3(0, 4, 0)).Intersect(Plane(0, 1, 0, 0), sqrDist, false));
    EXPECT_FLOAT_EQ(sqrDist, 25.0f);
}

TEST(Ray3, CylinderLineAgreesWithSampling) {
    // The test concerns the whole line: a cylinder behind start counts.
    const Cylinder behind(Vector3(-5, -1, 0), Vector3(-5, 1, 0), 0.5f);
    float sqrDist = -1;
    EXPECT_TRUE(Ray3(Vector3(0, 0, 0), Vector3(1, 0, 0)).Intersect(behind, sqrDist));
    EXPECT_FLOAT_EQ(sqrDist, 25.0f);
    // Along the axis, and a zero-length ray outside.
    EXPECT_TRUE(Ray3(Vector3(-5, 3, 0.2f), Vector3(-5, 4, 0.2f)).Intersect(behind));
    EXPECT_FALSE(Ray3(Vector3(0, 0, 0), Vector3(0, 0, 0)).Intersect(behind));

    RandomGeometry random(61);
    int hits = 0, misses = 0;
    for (int trial = 0; trial < 800; ++trial) {
        const Cylinder cylinder(random.Vector(-3, 3), random.Vector(-3, 3), random.Uniform(0.2f, 1.5f));
        const Vector3 start = random.Vector(-6, 6);
        // Half of the lines aim near the cylinder's middle.
        const Vector3 aim = trial % 2 ? random.Vector(-1, 1) : (cylinder.p0 + cylinder.p1) * 0.5f + random.Vector(-1, 1) - start;
        const Vector3 direction = aim.GetNormalized();
        const Ray3 ray(start, start + direction * random.Uniform(0.5f, 3.0f));
        // Sample the line both ways far enough to cross the whole scene.
        const Ray3 line(start - direction * 20.0f, start + direction * 20.0f);
        const bool strict = FirstSample(line, [&](const Vector3& p) { return InsideCylinder(cylinder, p, 2e-3f); }) >= 0;
        const bool loose = FirstSample(line, [&](const Vector3& p) { return InsideCylinder(cylinder, p, -2e-3f); }) >= 0;
        if (strict != loose) continue;
        EXPECT_EQ(ray.Intersect(cylinder), strict) << trial;
        (strict ? hits : misses)++;
    }
    EXPECT_GT(hits, 100);
    EXPECT_GT(misses, 100);
}

TEST(Ray3, SqrDistToHalfLine) {
    const Ray3 ray(Vector3(0, 0, 0), Vector3(1, 0, 0));
    EXPECT_FLOAT_EQ(ray.SqrDistTo(Vector3(5, 2, 0)), 4.0f);  // past end: measured to the line
    EXPECT_FLOAT_EQ(ray.SqrDistTo(Vector3(-3, 4, 0)), 25.0f);  // behind start: measured to start
    EXPECT_FLOAT_EQ(ray.SqrDistTo(Vector3(0.5f, 0, 3)), 9.0f);
}
