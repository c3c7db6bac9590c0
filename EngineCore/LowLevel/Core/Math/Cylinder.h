// Cylinder record: the axis runs from p0 to p1, the centres of its flat caps.
#pragma once

#include "EngineCore/LowLevel/Core/Math/Vector.h"

namespace Velmora {
namespace EngineCore {

struct Cylinder {
    Vector3 p0, p1;
    float radius;

    Cylinder() : radius(0.0f) {}
    Cylinder(const Vector3& a, const Vector3& b, float r) : p0(a), p1(b), radius(r) {}
};

}  // namespace EngineCore
}  // namespace Velmora
