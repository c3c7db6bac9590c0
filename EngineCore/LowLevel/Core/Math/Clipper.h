// Cuts a convex polygon by a plane (one Sutherland-Hodgman pass), keeping the positive side.
#pragma once

#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "EngineCore/LowLevel/Core/Math/Plane.h"
#include "EngineCore/LowLevel/Core/Math/Vector.h"

namespace Velmora {
namespace EngineCore {

class Clipper {
public:
    // Fills out (emptied first, its block kept) with the part of the convex polygon in that lies
    // on the positive side of plane; true when out is not empty. A vertex on the plane counts as
    // outside. A vertex that cannot be appended is dropped.
    static bool ClipPolygon(const Plane& plane, const Array<Vector3>& in, Array<Vector3>& out);
};

}  // namespace EngineCore
}  // namespace Velmora
