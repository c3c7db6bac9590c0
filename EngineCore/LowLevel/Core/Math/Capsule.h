// Capsule record: the segment p0..p1 swept by a ball of the radius.
#pragma once

#include "EngineCore/LowLevel/Core/Math/Vector.h"

namespace Velmora {
namespace EngineCore {

struct Capsule {
    Vector3 p0, p1;
    float radius;

    Capsule() : radius(0.0f) {}
    Capsule(const Vector3& a, const Vector3& b, float r) : p0(a), p1(b), radius(r) {}
};

}  // namespace EngineCore
}  // namespace Velmora
