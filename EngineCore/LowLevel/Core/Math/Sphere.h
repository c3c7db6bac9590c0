// Sphere record and the growth of one sphere to enclose another.
#pragma once

#include "EngineCore/LowLevel/Core/Math/Vector.h"

namespace Velmora {
namespace EngineCore {

struct Sphere {
    Vector3 center;
    float radius;

    Sphere() : radius(0.0f) {}
    Sphere(const Vector3& c, float r) : center(c), radius(r) {}

    // Grows this sphere so that it encloses both spheres. Its centre is the centre of their common
    // bounding box.
    void Extend(const Sphere& other);
};

}  // namespace EngineCore
}  // namespace Velmora
