// The rotation arithmetic that skeletons and skinning poses share: quaternion normalisation and a
// row vector times the rotation rows of a quaternion (the rows Matrix44::CreateTransfo builds).
#pragma once

#include <cmath>

#include "EngineCore/LowLevel/Core/Math/Quaternion.h"
#include "EngineCore/LowLevel/Core/Math/Vector.h"

namespace Velmora {
namespace EngineCore {

struct JointMath {
    // Divided by its length when its squared length is above 0.000001, else unchanged.
    static Quaternion Normalized(const Quaternion& q) {
        const float sqrLength = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
        if (sqrLength <= kEpsilon) return q;
        const float inverse = 1.0f / std::sqrt(sqrLength);
        return Quaternion(q.x * inverse, q.y * inverse, q.z * inverse, q.w * inverse);
    }

    // v times the rotation rows of q, whatever q's length: a quarter turn about Z takes (1, 0, 0)
    // to (0, -1, 0).
    static Vector3 Rotate(const Vector3& v, const Quaternion& q) {
        const float s = 2.0f / (q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
        const float xs = q.x * s, ys = q.y * s, zs = q.z * s;
        const float wx = q.w * xs, wy = q.w * ys, wz = q.w * zs;
        const float xx = q.x * xs, xy = q.x * ys, xz = q.x * zs;
        const float yy = q.y * ys, yz = q.y * zs, zz = q.z * zs;
        return Vector3(v.x * (1.0f - (yy + zz)) + v.y * (xy + wz) + v.z * (xz - wy),
                       v.x * (xy - wz) + v.y * (1.0f - (xx + zz)) + v.z * (yz + wx),
                       v.x * (xz + wy) + v.y * (yz - wx) + v.z * (1.0f - (xx + yy)));
    }

    // Componentwise product.
    static Vector3 Scaled(const Vector3& a, const Vector3& b) { return Vector3(a.x * b.x, a.y * b.y, a.z * b.z); }
};

}  // namespace EngineCore
}  // namespace Velmora
