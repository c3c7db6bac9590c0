// Polygon clipping by a plane.
#include "EngineCore/LowLevel/Core/Math/Clipper.h"

namespace Velmora {
namespace EngineCore {

// in and out must be different arrays, because out is emptied before in is read.
bool Clipper::ClipPolygon(const Plane& plane, const Array<Vector3>& in, Array<Vector3>& out) {
    out.RemoveAll(false);
    const u32 count = in.GetCount();
    if (count == 0) return false;
    const Vector3 normal = plane.GetNormal();
    // Starting from the last vertex makes the closing edge the first one handled.
    Vector3 prev = in[count - 1];
    float prevDistance = plane.GetDistance(prev);
    for (u32 i = 0; i < count; ++i) {
        const Vector3& cur = in[i];
        const float curDistance = plane.GetDistance(cur);
        if (curDistance > 0.0f) {
            if (prevDistance <= 0.0f) {
                // The distances differ in sign, so the divisor is not 0. With prev at -1 and cur
                // at 3, the factor is 3 / 4, which steps back from cur to the plane.
                const Vector3 edge = cur - prev;
                out.Add(cur - edge * (curDistance / normal.Dot(edge)));
            }
            out.Add(cur);
        } else if (prevDistance > 0.0f) {
            const Vector3 edge = prev - cur;
            out.Add(prev - edge * (prevDistance / normal.Dot(edge)));
        }
        prev = cur;
        prevDistance = curDistance;
    }
    return out.GetCount() > 0;
}

}  // namespace EngineCore
}  // namespace Velmora
