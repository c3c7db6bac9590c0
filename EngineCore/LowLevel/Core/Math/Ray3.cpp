// Ray intersection tests.
#include "EngineCore/LowLevel/Core/Math/Ray3.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace Velmora {
namespace EngineCore {

namespace {

// One Liang-Barsky clip of the parameter interval [t0, t1] by denominator q and numerator u;
// false when the interval becomes empty.
bool Clip(float q, float u, float& t0, float& t1) {
    // Keeps the t with q * t >= u: a positive q can raise t0, a negative one can lower t1, and a
    // zero q either changes nothing or rejects. From [0, 10], q = 2 and u = 3 give [1.5, 10].
    if (q > 0.0f) {
        if (u > q * t1) return false;
        if (u > q * t0) t0 = u / q;
    } else if (q < 0.0f) {
        if (u > q * t0) return false;
        if (u > q * t1) t1 = u / q;
    } else if (u > 0.0f) {
        return false;
    }
    return true;
}

Vector3 WindingNormal(const Vector3& A, const Vector3& B, const Vector3& C) {
    // Unit edges keep small triangles above the null threshold: the cross product of raw edges
    // 0.001 long has a squared length of at most about 1e-12, which would normalise to zero.
    return (B - A).GetNormalized().Cross((C - B).GetNormalized()).GetNormalized();
}

}  // namespace

bool Ray3::Intersect(const Vector3& A, const Vector3& B, const Vector3& C, const Vector3& normal, float& sqrDist,
                     bool cullBackFaces) const {
    // Disjoint bounding boxes rule out a hit before any plane arithmetic and leave sqrDist
    // unwritten.
    for (unsigned k = 0; k < 3; ++k) {
        const float triangleMin = std::min(std::min(A[k], B[k]), C[k]);
        const float triangleMax = std::max(std::max(A[k], B[k]), C[k]);
        const float rayMin = std::min(start[k], end[k]);
        const float rayMax = std::max(start[k], end[k]);
        if (triangleMin > rayMax || triangleMax < rayMin) return false;
    }
    const Vector3 D = end - start;
    const float F = normal.Dot(D);
    if (std::fabs(F) < kSqrEpsilon) return false;
    if (cullBackFaces && F > kSqrEpsilon) return false;
    // t is 0 at start and 1 at end. The tolerance in the next test keeps a start that lies on the
    // plane.
    const float t = normal.Dot(A - start) / F;
    if (t <= -kSqrEpsilon) return false;
    const Vector3 H = start + D * t;
    sqrDist = (H - start).GetSqrLength();
    if (sqrDist > D.GetSqrLength()) return false;
    // Each product is positive when H is on the inner side of that edge. The tolerance lets a hit
    // on an edge shared by two triangles count despite rounding.
    return (A - B).Cross(A - H).Dot(normal) >= -kSqrEpsilon && (B - C).Cross(B - H).Dot(normal) >= -kSqrEpsilon &&
           (C - A).Cross(C - H).Dot(normal) >= -kSqrEpsilon;
}

bool Ray3::Intersect(const Vector3& A, const Vector3& B, const Vector3& C, float& sqrDist, bool cullBackFaces) const {
    return Intersect(A, B, C, WindingNormal(A, B, C), sqrDist, cullBackFaces);
}

bool Ray3::Intersect(const Vector3& A, const Vector3& B, const Vector3& C, const Vector3& normal,
                     bool cullBackFaces) const {
    float sqrDist;
    return Intersect(A, B, C, normal, sqrDist, cullBackFaces);
}

bool Ray3::Intersect(const Vector3& A, const Vector3& B, const Vector3& C, bool cullBackFaces) const {
    float sqrDist;
    return Intersect(A, B, C, WindingNormal(A, B, C), sqrDist, cullBackFaces);
}

Vector3 Ray3::UnitDirection(const Vector3& D, double& sqrLength) {
    sqrLength = double(D.x) * D.x + double(D.y) * D.y + double(D.z) * D.z;
    // The negated comparison also sends a NaN length to the zero vector.
    if (!(sqrLength > kSqrEpsilon)) return Vector3(0.0f, 0.0f, 0.0f);
    const double scale = 1.0 / std::sqrt(sqrLength);
    return Vector3(float(D.x * scale), float(D.y * scale), float(D.z * scale));
}

bool Ray3::Intersect(const Sphere& sphere) const {
    float sqrDist;
    return Intersect(sphere, sqrDist);
}

bool Ray3::Intersect(const Sphere& sphere, float& sqrDist) const {
    sqrDist = FLT_MAX;
    const Vector3 toCenter = sphere.center - start;
    const float s2 = toCenter.GetSqrLength();
    const float r2 = sphere.radius * sphere.radius;
    if (r2 > s2) {
        sqrDist = 0.0f;
        return true;
    }
    double sqrLength = 0.0;
    const float b = toCenter.Dot(UnitDirection(end - start, sqrLength));
    // b is the distance along the ray to the point nearest the centre. As start is not inside the
    // sphere, a negative b puts the sphere behind it.
    if (b < 0.0f) return false;
    // The squared radius less the squared distance from centre to line, so a tangent ray misses.
    // From the origin along X, centre (5, 0, 0) and radius 2 give b = 5, disc = 4, e = 3 and
    // sqrDist = 9.
    const float disc = b * b + r2 - s2;
    if (disc <= 0.0f) return false;
    const float e = b - std::sqrt(disc);
    if (double(e) * e > sqrLength) return false;
    sqrDist = e * e;
    return true;
}

bool Ray3::Intersect(const Plane& plane, float& sqrDist, bool cullBackFaces) const {
    const Vector3 D = end - start;
    const Vector3 n = plane.GetNormal();
    const float F = n.Dot(D);
    if (std::fabs(F) < kSqrEpsilon) return false;
    if (cullBackFaces && F > kSqrEpsilon) return false;
    // The length of the normal cancels in t, so the plane need not be normalised, but the
    // thresholds on F scale with it.
    const float t = -(n.Dot(start) + plane.d) / F;
    if (t <= -kSqrEpsilon) return false;
    sqrDist = ((start + D * t) - start).GetSqrLength();
    return sqrDist <= D.GetSqrLength();
}

bool Ray3::Intersect(const Box& box, float& sqrDist) const {
    double sqrLength = 0.0;
    const Vector3 unit = UnitDirection(end - start, sqrLength);
    const float L = static_cast<float>(std::sqrt(sqrLength));
    const Vector3 V = unit * L;
    const Vector3 center = box.GetCenter();
    const Vector3 P = start - center;
    float t0 = 0.0f, t1 = FLT_MAX;
    for (unsigned k = 0; k < 3; ++k) {
        const float e = std::fabs(box.max[k] - box.min[k]) * 0.5f;
        // The two clips demand P + V * t >= -e and <= e, with t = 1 at end. For a box from -1 to 1
        // on each axis, a ray from (-3, 0, 0) to (3, 0, 0) has L = 6, t0 = 1/3 and sqrDist = 4.
        if (!Clip(V[k], -P[k] - e, t0, t1) || !Clip(-V[k], P[k] - e, t0, t1)) return false;
    }
    // Both limits are unchanged only for a ray without direction that starts inside, which counts
    // as a miss.
    if (t0 == 0.0f && t1 == FLT_MAX) return false;
    sqrDist = t0 > 0.0f ? (t0 * L) * (t0 * L) : 0.0f;
    return sqrDist <= L * L;
}

bool Ray3::Intersect(const Cylinder& cylinder) const {
    const Vector3 axis = cylinder.p1 - cylinder.p0;
    const Vector3 W = axis.GetNormalized();
    Vector3 U;
    // The larger of W.x and W.y goes into the divisor, so for a unit W the sum under the root is
    // at least 1/2.
    if (std::fabs(W.x) >= std::fabs(W.y)) {
        U = Vector3(-W.z, 0.0f, W.x) * (1.0f / std::sqrt(W.x * W.x + W.z * W.z));
    } else {
        U = Vector3(0.0f, W.z, -W.y) * (1.0f / std::sqrt(W.y * W.y + W.z * W.z));
    }
    const Vector3 V = W.Cross(U);
    const Vector3 q = start - (cylinder.p0 + cylinder.p1) * 0.5f;
    const Vector3 d = (end - start).GetNormalized();
    const Vector3 P(U.Dot(q), V.Dot(q), W.Dot(q));
    const Vector3 Dc(U.Dot(d), V.Dot(d), W.Dot(d));
    const float halfHeight = axis.GetLength() * 0.5f;
    const float r2 = cylinder.radius * cylinder.radius;
    // In the cylinder's frame, a2 * t * t + 2 * a1 * t + a0 = 0 gives the crossings with the
    // endless side wall.
    const float a0 = P.x * P.x + P.y * P.y - r2;
    const float a1 = P.x * Dc.x + P.y * Dc.y;
    const float a2 = Dc.x * Dc.x + Dc.y * Dc.y;

    // A zero-length ray has no line: it meets the cylinder only when start lies inside.
    if (d.GetSqrLength() == 0.0f) return a0 <= 0.0f && std::fabs(P.z) <= halfHeight;
    if (std::fabs(Dc.z) >= 1.0f) return a0 <= 0.0f;
    // A line square to the axis does not cross the cap planes, and the divisions by Dc.z below
    // need a nonzero value, so height and circle are tested separately.
    if (std::fabs(Dc.z) <= kSqrEpsilon) {
        if (std::fabs(P.z) > halfHeight) return false;
        return a1 * a1 - a0 * a2 >= 0.0f;
    }

    const float tA = (halfHeight - P.z) / Dc.z;
    const float tB = (-halfHeight - P.z) / Dc.z;
    const auto crossesCap = [&](float t) {
        const float x = P.x + Dc.x * t, y = P.y + Dc.y * t;
        return x * x + y * y <= r2;
    };
    int crossings = (crossesCap(tA) ? 1 : 0) + (crossesCap(tB) ? 1 : 0);
    if (crossings == 2) return true;
    const float disc = a1 * a1 - a0 * a2;
    if (disc < 0.0f) return crossings > 0;
    const float lo = std::min(tA, tB), hi = std::max(tA, tB);
    // Wall crossings count only between the cap planes. Which of tA and tB is larger depends on
    // the sign of Dc.z, hence lo and hi.
    const auto onWall = [lo, hi](float t) { return t >= lo && t <= hi; };
    if (disc == 0.0f) {
        if (onWall(-a1 / a2)) ++crossings;
    } else {
        const float root = std::sqrt(disc);
        if (onWall((-a1 - root) / a2)) ++crossings;
        if (onWall((-a1 + root) / a2)) ++crossings;
    }
    return crossings > 0;
}

bool Ray3::Intersect(const Cylinder& cylinder, float& sqrDist) const {
    if (!Intersect(cylinder)) return false;
    sqrDist = (start - (cylinder.p0 + cylinder.p1) * 0.5f).GetSqrLength();
    return true;
}

float Ray3::SqrDistTo(const Vector3& p) const {
    const Vector3 U = (end - start).GetNormalized();
    const float l = (p - start).Dot(U);
    // There is no clamp at end: for a ray from the origin to (1, 0, 0) and p = (5, 2, 0), l is 5
    // and the result 4. A zero-length ray has l = 0 and measures from start.
    const Vector3 nearest = l > 0.0f ? start + U * l : start;
    return (p - nearest).GetSqrLength();
}

}  // namespace EngineCore
}  // namespace Velmora
