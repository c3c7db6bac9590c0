// Face planes of a box and the separating-axis triangle-box overlap test.
#include "EngineCore/LowLevel/Core/Math/Box.h"

#include <algorithm>
#include <cmath>

namespace Velmora {
namespace EngineCore {

void Box::Extend(const Vector3& p) {
    min = Vector3(std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z));
    max = Vector3(std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z));
}

// The first point seeds both corners, so the result does not depend on what a default Box holds.
Box Box::Around(const Vector3* points, unsigned count) {
    Box box(points[0], points[0]);
    for (unsigned i = 1; i < count; ++i) box.Extend(points[i]);
    return box;
}

Plane Box::GetPlane(unsigned char face, bool outward) const {
    if (face > 5) return Plane(0.0f, 1.0f, 0.0f, 0.0f);
    const unsigned axis = face % 3;
    const bool maxFace = face < 3;
    Vector3 normal;
    normal[axis] = maxFace ? 1.0f : -1.0f;
    // With max.x = 5, outward face 0 is (1, 0, 0, -5): x = 5 gives 0 and smaller x gives a
    // negative distance. With min.x = -2, face 3 is (-1, 0, 0, -2), which is 0 at x = -2.
    const float offset = maxFace ? -max[axis] : min[axis];
    const float sign = outward ? 1.0f : -1.0f;
    return Plane(normal.x * sign, normal.y * sign, normal.z * sign, offset * sign);
}

// Looks for an axis on which the projections of box and triangle are apart; one is enough to
// return false. Everything is taken relative to the box's centre, so the box projects to [-r, r].
bool Box::Intersect(const Vector3& A, const Vector3& B, const Vector3& C) const {
    const Vector3 center = GetCenter();
    const Vector3 half((max.x - min.x) * 0.5f, (max.y - min.y) * 0.5f, (max.z - min.z) * 0.5f);
    // The absolute values keep the half sizes usable when min and max are swapped.
    const Vector3 h(std::fabs(half.x), std::fabs(half.y), std::fabs(half.z));
    const Vector3 U[3] = {A - center, B - center, C - center};
    const Vector3 edges[3] = {U[1] - U[0], U[2] - U[1], U[0] - U[2]};
    const Vector3 axes[3] = {Vector3(1.0f, 0.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f), Vector3(0.0f, 0.0f, 1.0f)};

    // The nine cross axes: the edge's two vertices share one projection, the third gives the other.
    for (unsigned k = 0; k < 3; ++k) {
        for (const Vector3& axis : axes) {
            // An edge parallel to the axis gives a zero L; p, q and r are then 0 and the axis
            // separates nothing.
            const Vector3 L = axis.Cross(edges[k]);
            const float p = L.Dot(U[k]);
            const float q = L.Dot(U[(k + 2) % 3]);
            const float r = h.x * std::fabs(L.x) + h.y * std::fabs(L.y) + h.z * std::fabs(L.z);
            if (std::min(p, q) > r || std::max(p, q) < -r) return false;
        }
    }

    // The box's own axes.
    for (unsigned k = 0; k < 3; ++k) {
        const float lo = std::min(std::min(U[0][k], U[1][k]), U[2][k]);
        const float hi = std::max(std::max(U[0][k], U[1][k]), U[2][k]);
        if (lo > h[k] || hi < -h[k]) return false;
    }

    // The triangle's plane.
    const Vector3 n = edges[0].Cross(edges[1]);
    const float d = -n.Dot(U[0]);
    Vector3 vmin, vmax;
    for (unsigned k = 0; k < 3; ++k) {
        // vmin is the corner farthest against n and vmax the one farthest along it. The plane
        // misses the box when both lie strictly on the same side.
        vmin[k] = n[k] > 0.0f ? -h[k] : h[k];
        vmax[k] = -vmin[k];
    }
    if (n.Dot(vmin) + d > 0.0f) return false;
    return n.Dot(vmax) + d >= 0.0f;
}

}  // namespace EngineCore
}  // namespace Velmora
