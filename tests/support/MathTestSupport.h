// Shared helpers of the math tests: random vectors from a seeded generator and vector comparisons.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "EngineCore/LowLevel/Core/Math/Quaternion.h"
#include "EngineCore/LowLevel/Core/Math/Vector.h"

namespace Velmora {
namespace Test {

class RandomGeometry {
public:
    // The same seed repeats the same sequence of engine values, so a failing case can be run
    // again.
    explicit RandomGeometry(unsigned seed) : oEngine(seed) {}

    // Needs lo <= hi. Each call advances the shared engine, so an added or removed draw shifts all
    // the values after it.
    float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(oEngine); }
    EngineCore::Vector3 Vector(float lo, float hi) {
        // Separate declarators fix the order x, y, z; as constructor arguments the three draws
        // could be evaluated in any order.
        const float x = Uniform(lo, hi), y = Uniform(lo, hi), z = Uniform(lo, hi);
        return EngineCore::Vector3(x, y, z);
    }
    // A unit quaternion spread evenly over rotations.
    EngineCore::Quaternion Rotation() {
        EngineCore::Vector3 axis;
        // Draws again while the axis is shorter than 0.1 (squared, 0.01), so that a vector with
        // hardly any direction never becomes a rotation axis.
        do {
            axis = Vector(-1.0f, 1.0f);
        } while (axis.GetSqrLength() < 0.01f);
        return EngineCore::Quaternion().SetAxisAngle(axis, Uniform(-3.14159f, 3.14159f));
    }

private:
    std::mt19937 oEngine;
};

inline ::testing::AssertionResult VectorsNear(const EngineCore::Vector3& a, const EngineCore::Vector3& b, float tolerance) {
    // The tolerance is absolute, inclusive and applied per component; a NaN fails the comparison.
    if (std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y
                                         << ", " << b.z << ")";
}

// q and -q are the same rotation.
inline ::testing::AssertionResult SameRotation(const EngineCore::Quaternion& a, const EngineCore::Quaternion& b,
                                               float tolerance) {
    // A negative dot product means the two lie in opposite halves, so b is negated before
    // comparing: (0, 0, 0, 1) and (0, 0, 0, -1) give -1 and then match.
    const float sign = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w < 0.0f ? -1.0f : 1.0f;
    if (std::fabs(a.x - sign * b.x) <= tolerance && std::fabs(a.y - sign * b.y) <= tolerance &&
        std::fabs(a.z - sign * b.z) <= tolerance && std::fabs(a.w - sign * b.w) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    // Prints b as it was passed, without the sign change.
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ", " << a.w << ") vs (" << b.x
                                         << ", " << b.y << ", " << b.z << ", " << b.w << ")";
}

}  // namespace Test
}  // namespace Velmora
