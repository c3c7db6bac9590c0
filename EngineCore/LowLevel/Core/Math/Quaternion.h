// The engine's rotation type. A unit quaternion q rotates v to the vector part of q* (v, 0) q,
// which turns clockwise seen from the tip of the axis: a quarter turn about Z takes (1, 0, 0) to
// (0, -1, 0). The product a * b therefore rotates by a first, then by b.
#pragma once

#include "EngineCore/LowLevel/Core/Math/Vector.h"

namespace Velmora {
namespace EngineCore {

struct Quaternion {
    float x, y, z, w;

    Quaternion() : x(0.0f), y(0.0f), z(0.0f), w(1.0f) {}
    Quaternion(float qx, float qy, float qz, float qw) : x(qx), y(qy), z(qz), w(qw) {}

    // Hamilton product.
    Quaternion operator*(const Quaternion& b) const;
    Quaternion GetConjugate() const { return Quaternion(-x, -y, -z, w); }
    bool operator==(const Quaternion& q) const { return x == q.x && y == q.y && z == q.z && w == q.w; }
    bool operator!=(const Quaternion& q) const { return !(*this == q); }

    // Rotation about axis (normalised here) by angle; identity for a nearly null axis.
    Quaternion& SetAxisAngle(const Vector3& axis, float angle);
    // Axis and angle of a unit quaternion; false (angle 0) for the identity, where axis keeps the
    // caller's value unless that is nearly null, then (0, 1, 0).
    bool GetAxisAngle(Vector3& axis, float& angle) const;
    // From angles about X, Y and Z: qY(ay) * qZ(az) * qX(ax).
    Quaternion& SetAngles(float ax, float ay, float az);
    bool GetAngles(Vector3& angles) const;
    // qZ(roll) * qX(pitch) * qY(yaw); magnitudes below 1e-6 count as zero.
    Quaternion& SetYawPitchRoll(float yaw, float pitch, float roll);
    bool GetYawPitchRoll(float& yaw, float& pitch, float& roll) const;
    // The rotation whose matrix has the columns X, Y, Z (an orthonormal basis).
    Quaternion& SetAxis(const Vector3& X, const Vector3& Y, const Vector3& Z);
    // The columns of the rotation matrix of a unit quaternion (no division by the norm).
    void GetAxis(Vector3& X, Vector3& Y, Vector3& Z) const;

    // Packs a unit quaternion into three 16-bit values: either x, y, z of the rotation with
    // w >= 0, or the three smallest components with the dropped one's tag in bit 0 of b and c.
    void Compress(short& a, short& b, short& c, bool smallestThree) const;
    Quaternion& Uncompress(short a, short b, short c, bool smallestThree);

    void DebugPrint() const;
};

}  // namespace EngineCore
}  // namespace Velmora
