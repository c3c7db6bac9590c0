// Frustum set-up, transformation and the visibility tests of boxes, spheres, capsules and
// cylinders.
#include "EngineCore/LowLevel/Core/Math/Frustum.h"

#include <cmath>

namespace Velmora {
namespace EngineCore {

Frustum& Frustum::Setup(const Matrix44& M) {
    const auto row = [&M](int i) { return Vector4(M.m[i], M.m[4 + i], M.m[8 + i], M.m[12 + i]); };
    const Vector4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    const Vector4 planes[kPlaneCount] = {r3 - r0, r3 + r0, r3 + r1, r3 - r1, r3 - r2, r3 + r2};
    for (int i = 0; i < kPlaneCount; ++i) {
        Plane plane(planes[i].x, planes[i].y, planes[i].z, planes[i].w);
        const float sqrLength = plane.GetNormal().GetSqrLength();
        if (std::fabs(sqrLength - 1.0f) > kEpsilon) plane.Normalize();
        aPlanes[i] = plane;
    }
    return *this;
}

Frustum& Frustum::Setup(const Matrix44& view, const Matrix44& projection) { return Setup(projection * view); }

void Frustum::Transform(const Matrix44& M, const Matrix44* inverse) {
    Matrix44 computed;
    if (!inverse) {
        // A singular M is left as it is by Invert and then serves in place of its inverse.
        computed.SetInverse(M);
        inverse = &computed;
    }
    const float* inv = inverse->m;
    for (Plane& plane : aPlanes) {
        const Vector3 n = plane.GetNormal();
        const Vector3 onPlane = n * -plane.d;
        // Normals transform by the inverse transpose: component r is column r of the inverse
        // dotted with n.
        Vector3 normal;
        for (unsigned r = 0; r < 3; ++r) normal[r] = Vector3(inv[4 * r], inv[4 * r + 1], inv[4 * r + 2]).Dot(n);
        normal.Normalize();
        const Vector3 moved = M.TransformVector44(onPlane);
        plane = Plane(normal.x, normal.y, normal.z, -normal.Dot(moved));
    }
}

namespace {

// Corner of the box farthest along the plane's normal. Rounding is monotone, so its computed
// distance is the largest of the eight corners' computed distances: all corners lie on or
// behind the plane exactly when this one does.
Vector3 FarthestCorner(const Plane& plane, const Box& box) {
    return Vector3(plane.a >= 0.0f ? box.max.x : box.min.x, plane.b >= 0.0f ? box.max.y : box.min.y,
                   plane.c >= 0.0f ? box.max.z : box.min.z);
}

// Corner nearest along the normal: all corners lie in front exactly when this one does.
Vector3 NearestCorner(const Plane& plane, const Box& box) {
    return Vector3(plane.a >= 0.0f ? box.min.x : box.max.x, plane.b >= 0.0f ? box.min.y : box.max.y,
                   plane.c >= 0.0f ? box.min.z : box.max.z);
}

}  // namespace

int Frustum::Intersect(const Box& box) const {
    int inside = 0;
    for (const Plane& plane : aPlanes) {
        if (plane.GetDistance(FarthestCorner(plane, box)) <= 0.0f) return kOutside;
        if (plane.GetDistance(NearestCorner(plane, box)) > 0.0f) ++inside;
    }
    return inside == kPlaneCount ? kInside : kIntersecting;
}

int Frustum::Intersect(const Sphere& sphere) const {
    int inside = 0;
    for (const Plane& plane : aPlanes) {
        const float s = plane.GetDistance(sphere.center);
        if (s > sphere.radius) ++inside;
        if (s <= -sphere.radius) return kOutside;
    }
    return inside == kPlaneCount ? kInside : kIntersecting;
}

bool Frustum::IntersectFast(const Box& box) const {
    for (const Plane& plane : aPlanes) {
        if (plane.GetDistance(FarthestCorner(plane, box)) <= 0.0f) return false;
    }
    return true;
}

bool Frustum::IntersectFast(const Capsule& capsule) const {
    const float r = capsule.radius;
    for (const Plane& plane : aPlanes) {
        const float s0 = plane.GetDistance(capsule.p0);
        const float s1 = plane.GetDistance(capsule.p1);
        const float nearer = std::fabs(s1) >= std::fabs(s0) ? s0 : s1;
        if (s0 * s1 > r * r && nearer < -r) return false;
    }
    return true;
}

bool Frustum::IntersectFast(const Cylinder& cylinder) const {
    const Vector3 axis = (cylinder.p1 - cylinder.p0).GetNormalized();
    for (const Plane& plane : aPlanes) {
        // A cap's farthest reach along the plane normal is its radius times the sine between the
        // normal and the axis.
        const float cosine = plane.GetNormal().Dot(axis);
        const float reach = cylinder.radius * std::sqrt(std::fmax(0.0f, 1.0f - cosine * cosine));
        const float s0 = plane.GetDistance(cylinder.p0);
        const float s1 = plane.GetDistance(cylinder.p1);
        if (std::fmax(s0, s1) + reach <= 0.0f) return false;
    }
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
