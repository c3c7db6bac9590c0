// Axis-aligned box record with its face planes and the triangle overlap test.
#pragma once

#include "EngineCore/LowLevel/Core/Math/Plane.h"
#include "EngineCore/LowLevel/Core/Math/Vector.h"

namespace Velmora {
namespace EngineCore {

struct Box {
    Vector3 min, max;

    Box() {}
    Box(const Vector3& boxMin, const Vector3& boxMax) : min(boxMin), max(boxMax) {}

    Vector3 GetCenter() const { return (min + max) * 0.5f; }
    // Corner i: bit 0 picks max.x, bit 1 max.y, bit 2 max.z.
    Vector3 GetCorner(unsigned i) const {
        return Vector3((i & 1) ? max.x : min.x, (i & 2) ? max.y : min.y, (i & 4) ? max.z : min.z);
    }
    // Widens the box to contain p.
    void Extend(const Vector3& p);
    // The smallest box holding the points (count at least 1).
    static Box Around(const Vector3* points, unsigned count);

    // Plane of face 0..5 (+X, +Y, +Z, -X, -Y, -Z); outward puts the box on the negative side.
    // Any other face gives (0, 1, 0, 0).
    Plane GetPlane(unsigned char face, bool outward) const;
    // Whether the triangle ABC overlaps the box; touching counts.
    bool Intersect(const Vector3& A, const Vector3& B, const Vector3& C) const;
};

}  // namespace EngineCore
}  // namespace Velmora
