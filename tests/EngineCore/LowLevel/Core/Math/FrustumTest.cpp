#include <gtest/gtest.h>

#include <cmath>

#include "EngineCore/LowLevel/Core/Math/Frustum.h"
#include "tests/support/MathTestSupport.h"

using namespace Velmora::EngineCore;
using Velmora::Test::RandomGeometry;

namespace {

Matrix44 Identity() {
    Matrix44 M;
    return M.CreateIdentity();
}

// A random camera: projection times the inverse of an object matrix looking at the origin area.
Matrix44 RandomViewProjection(RandomGeometry& random) {
    Matrix44 camera, view, projection;
    camera.CreateLookAt(random.Vector(-20, 20), random.Vector(-3, 3), Vector3(0, 1, 0));
    view.SetInverse(camera);
    // The camera looks along its +Z; projections look down -Z, so mirror Z and X.
    Matrix44 flip = Identity();
    flip.m[0] = -1.0f;
    flip.m[10] = -1.0f;
    const float angle = random.Uniform(0.3f, 0.9f);
    projection.CreatePersp(angle / random.Uniform(0.8f, 2.0f), angle, random.Uniform(0.5f, 3.0f), random.Uniform(20.0f, 40.0f), false);
    return projection * flip * view;
}

// Whether p lies in the clip volume of M by more than margin (in normalised device units).
int ClipSide(const Matrix44& M, const Vector3& p, float margin) {
    const Vector4 c = M.TransformVector44(Vector4(p, 1.0f));
    if (c.w <= 0.0f) return -1;
    const float m = std::fabs(c.w) * margin;
    const float values[3] = {c.x, c.y, c.z};
    bool inside = true, outside = false;
    for (float v : values) {
        inside &= std::fabs(v) < c.w - m;
        outside |= std::fabs(v) > c.w + m;
    }
    return inside ? 1 : (outside ? -1 : 0);
}

// Summary of sampled points: whether any lies clearly inside and whether all lie clearly inside.
struct Sampled {
    bool anyInside = false;
    bool allInside = true;
    void Add(int side) {
        anyInside |= side > 0;
        allInside &= side > 0;
    }
};

Sampled SampleBox(const Matrix44& M, const Box& box, float margin) {
    Sampled s;
    const int n = 8;
    for (int i = 0; i <= n; ++i) {
        for (int j = 0; j <= n; ++j) {
            for (int k = 0; k <= n; ++k) {
                const Vector3 t(float(i) / n, float(j) / n, float(k) / n);
                s.Add(ClipSide(M, Vector3(box.min.x + (box.max.x - box.min.x) * t.x, box.min.y + (box.max.y - box.min.y) * t.y,
                                          box.min.z + (box.max.z - box.min.z) * t.z), margin));
            }
        }
    }
    return s;
}

Box RandomBox(RandomGeometry& random) {
    const Vector3 a = random.Vector(-25, 25), size = random.Vector(0.1f, 8);
    return Box(a, a + size);
}

}  // namespace

TEST(Frustum, IdentityIsTheClipCube) {
    Frustum f;
    f.Setup(Identity());
    EXPECT_EQ(f.GetPlane(Frustum::kPlaneRight), Plane(-1, 0, 0, 1));
    EXPECT_EQ(f.GetPlane(Frustum::kPlaneNear), Plane(0, 0, 1, 1));
    EXPECT_EQ(f.Intersect(Box(Vector3(-0.5f, -0.5f, -0.5f), Vector3(0.5f, 0.5f, 0.5f))), Frustum::kInside);
    EXPECT_EQ(f.Intersect(Box(Vector3(0.5f, 0.5f, 0.5f), Vector3(1.5f, 1.5f, 1.5f))), Frustum::kIntersecting);
    EXPECT_EQ(f.Intersect(Box(Vector3(2, 2, 2), Vector3(3, 3, 3))), Frustum::kOutside);
    EXPECT_FALSE(f.IntersectFast(Box(Vector3(2, 2, 2), Vector3(3, 3, 3))));

    // A face lying on a plane: from outside the box is out, from inside it is not wholly in.
    const Box onOutside(Vector3(1, -0.5f, -0.5f), Vector3(2, 0.5f, 0.5f));
    const Box onInside(Vector3(0, -0.5f, -0.5f), Vector3(1, 0.5f, 0.5f));
    EXPECT_EQ(f.Intersect(onOutside), Frustum::kOutside);
    EXPECT_FALSE(f.IntersectFast(onOutside));
    EXPECT_EQ(f.Intersect(onInside), Frustum::kIntersecting);

    EXPECT_EQ(f.Intersect(Sphere(Vector3(1.5f, 0, 0), 0.5f)), Frustum::kOutside);
    EXPECT_EQ(f.Intersect(Sphere(Vector3(1.4f, 0, 0), 0.5f)), Frustum::kIntersecting);
    EXPECT_EQ(f.Intersect(Sphere(Vector3(0, 0, 0), 0.5f)), Frustum::kInside);

    // Ends on opposite sides of a plane: never rejected by it, whatever the radius.
    EXPECT_TRUE(f.IntersectFast(Capsule(Vector3(0, 0, 0), Vector3(5, 0, 0), 0.0f)));
    EXPECT_FALSE(f.IntersectFast(Capsule(Vector3(3, 0, 0), Vector3(5, 0, 0), 1.5f)));
    EXPECT_TRUE(f.IntersectFast(Capsule(Vector3(3, 0, 0), Vector3(5, 0, 0), 2.5f)));

    EXPECT_FALSE(f.IntersectFast(Cylinder(Vector3(3, 0, 0), Vector3(3, 1, 0), 1.5f)));
    EXPECT_TRUE(f.Intersect(Cylinder(Vector3(3, 0, 0), Vector3(3, 1, 0), 2.5f)));
}

TEST(Frustum, BoxClassificationAgreesWithSampling) {
    RandomGeometry random(37);
    int counts[3] = {0, 0, 0};
    for (int trial = 0; trial < 1500; ++trial) {
        const Matrix44 M = RandomViewProjection(random);
        Frustum f;
        f.Setup(M);
        const Box box = RandomBox(random);
        const int result = f.Intersect(box);
        const bool fast = f.IntersectFast(box);
        ++counts[result];
        // Corner by corner: out when all eight are on or behind one plane, in when all eight are
        // in front of every plane.
        int literal = Frustum::kInside;
        for (unsigned i = 0; i < Frustum::kPlaneCount && literal != Frustum::kOutside; ++i) {
            int positive = 0;
            for (unsigned c = 0; c < 8; ++c) positive += f.GetPlane(i).GetDistance(box.GetCorner(c)) > 0.0f;
            if (positive == 0) literal = Frustum::kOutside;
            else if (positive < 8) literal = Frustum::kIntersecting;
        }
        EXPECT_EQ(result, literal) << trial;
        EXPECT_EQ(fast, literal != Frustum::kOutside) << trial;
        // A box with a visible point is never culled; the fast test never culls more.
        const Sampled strict = SampleBox(M, box, 1e-4f);
        if (strict.anyInside) {
            EXPECT_NE(result, Frustum::kOutside) << trial;
            EXPECT_TRUE(fast) << trial;
        }
        EXPECT_TRUE(result != Frustum::kOutside || !fast) << trial;
        // Whole containment is claimed exactly when every sample is inside.
        const Sampled loose = SampleBox(M, box, -1e-4f);
        EXPECT_TRUE(result != Frustum::kInside || loose.allInside) << trial;
        EXPECT_TRUE(!strict.allInside || result == Frustum::kInside) << trial;
    }
    EXPECT_GT(counts[0], 100);
    EXPECT_GT(counts[1], 100);
    EXPECT_GT(counts[2], 20);
}

TEST(Frustum, SphereCapsuleAndCylinderAgreeWithSampling) {
    RandomGeometry random(41);
    int rejected[3] = {0, 0, 0};
    for (int trial = 0; trial < 1500; ++trial) {
        const Matrix44 M = RandomViewProjection(random);
        Frustum f;
        f.Setup(M);
        const Vector3 p0 = random.Vector(-25, 25), p1 = p0 + random.Vector(-6, 6);
        const float radius = random.Uniform(0.1f, 3.0f);
        const Sphere sphere(p0, radius);
        const Capsule capsule(p0, p1, radius);
        const Cylinder cylinder(p0, p1, radius);

        // Points of the solids: along the axis, on rings and discs around it.
        const Vector3 axis = (p1 - p0).GetNormalized();
        const Vector3 u = (std::fabs(axis.x) < 0.9f ? Vector3(1, 0, 0) : Vector3(0, 1, 0)).Cross(axis).GetNormalized();
        const Vector3 v = axis.Cross(u);
        Sampled inSphere, inCapsule, inCylinder;
        for (int i = 0; i <= 12; ++i) {
            const Vector3 c = p0 + (p1 - p0) * (i / 12.0f);
            for (int r = 0; r <= 3; ++r) {
                for (int k = 0; k < 12; ++k) {
                    const float a = k * 0.5235988f, rr = radius * r / 3.0f;
                    const Vector3 offset = u * (std::cos(a) * rr) + v * (std::sin(a) * rr);
                    inCylinder.Add(ClipSide(M, c + offset, 1e-4f));
                    inCapsule.Add(ClipSide(M, c + offset, 1e-4f));
                    // Ball points: the ring tilted along the axis.
                    const Vector3 ball = (offset + axis * (radius * (k % 3 - 1) * 0.5f)) * 0.8f;
                    inCapsule.Add(ClipSide(M, p0 + ball, 1e-4f));
                    inCapsule.Add(ClipSide(M, p1 + ball, 1e-4f));
                    inSphere.Add(ClipSide(M, p0 + ball, 1e-4f));
                    inSphere.Add(ClipSide(M, p0 + offset * (1.0f / std::fmax(1.0f, float(i))), 1e-4f));
                }
            }
        }
        const int sphereResult = f.Intersect(sphere);
        // Nothing with a visible point is rejected.
        EXPECT_TRUE(!inSphere.anyInside || sphereResult != Frustum::kOutside) << trial;
        EXPECT_TRUE(!inCapsule.anyInside || f.IntersectFast(capsule)) << trial;
        EXPECT_TRUE(!inCylinder.anyInside || f.IntersectFast(cylinder)) << trial;
        rejected[0] += sphereResult == Frustum::kOutside;
        rejected[1] += !f.IntersectFast(capsule);
        rejected[2] += !f.IntersectFast(cylinder);
    }
    for (int count : rejected) EXPECT_GT(count, 300);
}

TEST(Frustum, TransformCarriesPlanesLikeTheMatrix) {
    RandomGeometry random(43);
    for (int trial = 0; trial < 100; ++trial) {
        const Matrix44 viewProjection = RandomViewProjection(random);
        Matrix44 M, inverse;
        M.CreateTransfo(random.Vector(-5, 5), random.Rotation(), random.Vector(0.5f, 2), Vector3());
        inverse.SetInverse(M);
        // Carrying the world frustum by M gives the frustum of the volume moved by M.
        Frustum carried, supplied, expected;
        carried.Setup(viewProjection);
        carried.Transform(M, nullptr);
        supplied.Setup(viewProjection);
        supplied.Transform(M, &inverse);
        expected.Setup(viewProjection * inverse);
        for (unsigned i = 0; i < Frustum::kPlaneCount; ++i) {
            const Plane a = carried.GetPlane(i), b = expected.GetPlane(i), c = supplied.GetPlane(i);
            const float tolerance = 1e-3f * std::fmax(1.0f, std::fabs(b.d));
            EXPECT_NEAR(a.a, b.a, 1e-3f);
            EXPECT_NEAR(a.b, b.b, 1e-3f);
            EXPECT_NEAR(a.c, b.c, 1e-3f);
            EXPECT_NEAR(a.d, b.d, tolerance);
            EXPECT_NEAR(c.d, b.d, tolerance);
        }
    }
    // A singular matrix without an inverse serves as its own; the planes stay finite.
    Matrix44 flat = Identity();
    flat.m[5] = 0.0f;
    Frustum f;
    f.Setup(Identity());
    f.Transform(flat, nullptr);
    for (unsigned i = 0; i < Frustum::kPlaneCount; ++i) EXPECT_FALSE(std::isnan(f.GetPlane(i).d));
}
