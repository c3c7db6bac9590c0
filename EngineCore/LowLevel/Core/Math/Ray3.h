// Finite ray from start to end for picking and line of sight, tested against triangles, spheres,
// planes, boxes and cylinders. Hits farther than |end - start| from start do not count; distances
// come back squared.
#pragma once

#include "EngineCore/LowLevel/Core/Math/Box.h"
#include "EngineCore/LowLevel/Core/Math/Cylinder.h"
#include "EngineCore/LowLevel/Core/Math/Plane.h"
#include "EngineCore/LowLevel/Core/Math/Sphere.h"
#include "EngineCore/LowLevel/Core/Math/Vector.h"

namespace Velmora {
namespace EngineCore {

class Ray3 {
public:
    Vector3 start, end;

    Ray3() {}
    Ray3(const Vector3& from, const Vector3& to) : start(from), end(to) {}

    // Triangle ABC with its unit normal; the inside is where (B - A) x (C - B) points. With
    // cullBackFaces a ray running along the normal misses. sqrDist is written once the plane is
    // met, even when the hit then falls outside the range or the triangle.
    bool Intersect(const Vector3& A, const Vector3& B, const Vector3& C, const Vector3& normal, float& sqrDist,
                   bool cullBackFaces) const;
    // Same with the normal taken from the winding.
    bool Intersect(const Vector3& A, const Vector3& B, const Vector3& C, float& sqrDist, bool cullBackFaces) const;
    bool Intersect(const Vector3& A, const Vector3& B, const Vector3& C, const Vector3& normal,
                   bool cullBackFaces) const;
    bool Intersect(const Vector3& A, const Vector3& B, const Vector3& C, bool cullBackFaces) const;

    // A ray starting inside the sphere hits at distance 0; on no hit sqrDist is the largest float.
    bool Intersect(const Sphere& sphere) const;
    bool Intersect(const Sphere& sphere, float& sqrDist) const;
    // sqrDist is written whenever the ray's line meets the plane ahead of start.
    bool Intersect(const Plane& plane, float& sqrDist, bool cullBackFaces) const;
    // A ray starting inside the box hits at distance 0.
    bool Intersect(const Box& box, float& sqrDist) const;
    // The infinite line through start and end (both ways) against the capped cylinder; sqrDist is
    // the squared distance from start to the cylinder's centre.
    bool Intersect(const Cylinder& cylinder) const;
    bool Intersect(const Cylinder& cylinder, float& sqrDist) const;

    // Squared distance from p to the half-line from start through end.
    float SqrDistTo(const Vector3& p) const;

    // The direction's unit vector (zero when its squared length is at most kSqrEpsilon, as
    // Vector3::GetNormalized gives it) and its squared length, summed in double, so that a
    // direction too long to square in a float has both.
    static Vector3 UnitDirection(const Vector3& direction, double& sqrLength);
};

}  // namespace EngineCore
}  // namespace Velmora
