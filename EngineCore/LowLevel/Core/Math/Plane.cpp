// Three-plane intersection.
#include "EngineCore/LowLevel/Core/Math/Plane.h"

#include <cmath>

namespace Velmora {
namespace EngineCore {

// Solves the three plane equations by Cramer's rule, with det the triple product of the normals:
// the planes x = 1, y = 2 and z = 3 give det = 1 and the point (1, 2, 3).
bool Plane::ComputeIntersectionPoint(const Plane& p2, const Plane& p3, Vector3& out) const {
    const Vector3 n1 = GetNormal();
    const Vector3 n2 = p2.GetNormal();
    const Vector3 n3 = p3.GetNormal();
    const Vector3 n23 = n2.Cross(n3);
    const float det = n1.Dot(n23);
    if (std::fabs(det) < kEpsilon) return false;
    out = -(n23 * d + n3.Cross(n1) * p2.d + n1.Cross(n2) * p3.d) * (1.0f / det);
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
