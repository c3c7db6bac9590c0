// View frustum: six planes (right, left, bottom, top, far, near) whose positive side is the
// inside, taken from a projection and tested against boxes, spheres, capsules and cylinders.
#pragma once

#include "EngineCore/LowLevel/Core/Math/Box.h"
#include "EngineCore/LowLevel/Core/Math/Capsule.h"
#include "EngineCore/LowLevel/Core/Math/Cylinder.h"
#include "EngineCore/LowLevel/Core/Math/Matrix44.h"
#include "EngineCore/LowLevel/Core/Math/Plane.h"
#include "EngineCore/LowLevel/Core/Math/Sphere.h"

namespace Velmora {
namespace EngineCore {

class Frustum {
public:
    enum PlaneIndex { kPlaneRight = 0, kPlaneLeft, kPlaneBottom, kPlaneTop, kPlaneFar, kPlaneNear, kPlaneCount };
    // Results of Intersect for boxes and spheres.
    enum Result { kOutside = 0, kIntersecting = 1, kInside = 2 };

    // Planes of the clip volume of M (clip depth -w..w), normalised.
    Frustum& Setup(const Matrix44& M);
    Frustum& Setup(const Matrix44& view, const Matrix44& projection);
    // Carries the planes by M; inverse, when given, must be M's inverse.
    void Transform(const Matrix44& M, const Matrix44* inverse);

    int Intersect(const Box& box) const;
    int Intersect(const Sphere& sphere) const;
    // False only when the box lies wholly on the outer side of one plane.
    bool IntersectFast(const Box& box) const;
    // False only when the capsule lies wholly on the outer side of one plane.
    bool IntersectFast(const Capsule& capsule) const;
    // False only when the capped cylinder lies wholly on the outer side of one plane.
    bool IntersectFast(const Cylinder& cylinder) const;
    bool Intersect(const Cylinder& cylinder) const { return IntersectFast(cylinder); }

    const Plane& GetPlane(unsigned i) const { return aPlanes[i]; }
    void SetPlane(unsigned i, const Plane& plane) { aPlanes[i] = plane; }

private:
    Plane aPlanes[kPlaneCount];
};

}  // namespace EngineCore
}  // namespace Velmora
