// Sphere union.
#include "EngineCore/LowLevel/Core/Math/Sphere.h"

#include <algorithm>

namespace Velmora {
namespace EngineCore {

void Sphere::Extend(const Sphere& other) {
    Vector3 newCenter;
    for (unsigned k = 0; k < 3; ++k) {
        const float hi = std::max(center[k] + radius, other.center[k] + other.radius);
        const float lo = std::min(center[k] - radius, other.center[k] - other.radius);
        newCenter[k] = (hi + lo) * 0.5f;
    }
    // The box centre alone can leave a corner of either sphere outside an axis-based radius, so
    // the radius is taken from the spheres themselves.
    const float newRadius = std::max((center - newCenter).GetLength() + radius,
                                     (other.center - newCenter).GetLength() + other.radius);
    center = newCenter;
    radius = newRadius;
}

}  // namespace EngineCore
}  // namespace Velmora
