// Plane record: the points p with a*p.x + b*p.y + c*p.z + d = 0. The positive side is the inside
// of a frustum plane and the kept side of a clip.
#pragma once

#include "EngineCore/LowLevel/Core/Math/Vector.h"

namespace Velmora {
namespace EngineCore {

struct Plane {
    float a, b, c, d;

    Plane() : a(0.0f), b(0.0f), c(0.0f), d(0.0f) {}
    Plane(float pa, float pb, float pc, float pd) : a(pa), b(pb), c(pc), d(pd) {}

    Vector3 GetNormal() const { return Vector3(a, b, c); }
    // Signed distance when the plane is normalised.
    float GetDistance(const Vector3& p) const { return a * p.x + b * p.y + c * p.z + d; }
    // Multiplies all four values by the factor that normalises the normal.
    Plane& Normalize() {
        const float f = NormalizeFactor(a * a + b * b + c * c);
        a *= f;
        b *= f;
        c *= f;
        d *= f;
        return *this;
    }
    bool operator==(const Plane& p) const { return a == p.a && b == p.b && c == p.c && d == p.d; }

    // Point common to this plane, p2 and p3; false (out untouched) when the normals are nearly
    // dependent.
    bool ComputeIntersectionPoint(const Plane& p2, const Plane& p3, Vector3& out) const;
};

}  // namespace EngineCore
}  // namespace Velmora
