// Quaternion conversions from and to axis-angle, Euler angles, yaw-pitch-roll and bases, and the
// 16-bit packing of rotations used by compressed animation curves.
#include "EngineCore/LowLevel/Core/Math/Quaternion.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "EngineCore/LowLevel/Core/Math/MathConstants.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

namespace {

// acos of a value that rounding may push a hair outside [-1, 1].
float SafeAcos(float v) { return std::acos(std::min(1.0f, std::max(-1.0f, v))); }

Quaternion Elementary(float ax, float ay, float az, float angle) {
    const float s = std::sin(angle * 0.5f);
    return Quaternion(ax * s, ay * s, az * s, std::cos(angle * 0.5f));
}

// 16-bit value of a component in [-1, 1], truncated toward zero.
short Pack(float v) { return static_cast<short>(32767.0f * v); }

// Replaces bit 0 of a packed value by the given tag bit.
short WithTagBit(short v, bool bit) {
    // Working on the u16 bit pattern changes the value by at most one step, also for negatives: -3
    // with a clear bit becomes -4.
    const u16 bits = static_cast<u16>(v);
    return static_cast<short>(bit ? (bits | 1u) : (bits & ~1u));
}

// Completes a unit quaternion from the squares of its other three components.
float MissingComponent(float sumOfSquares) {
    // Rounding can push the sum slightly above 1. The tiny negative remainder is then returned as
    // it is, where a square root would give NaN.
    const float r = 1.0f - sumOfSquares;
    return r > kEpsilon ? std::sqrt(r) : r;
}

}  // namespace

Quaternion Quaternion::operator*(const Quaternion& b) const {
    const Vector3 av(x, y, z), bv(b.x, b.y, b.z);
    const Vector3 v = bv * w + av * b.w + av.Cross(bv);
    return Quaternion(v.x, v.y, v.z, w * b.w - av.Dot(bv));
}

Quaternion& Quaternion::SetAxisAngle(const Vector3& axis, float angle) {
    const float L = axis.GetSqrLength();
    if (L <= kEpsilon) return *this = Quaternion();
    float s = std::sin(angle * 0.5f);
    // Dividing the sine by the axis length normalises the axis: for (0, 0, 2), L is 4, s is halved
    // and z comes out as the plain sine.
    if (std::fabs(L - 1.0f) >= kEpsilon) s /= std::sqrt(L);
    return *this = Quaternion(axis.x * s, axis.y * s, axis.z * s, std::cos(angle * 0.5f));
}

bool Quaternion::GetAxisAngle(Vector3& axis, float& angle) const {
    // Near w = -1 the rotation is a full turn (the identity) and the sine below is tiny.
    if (std::fabs(w) >= 1.0f - kEpsilon) {
        angle = 0.0f;
        if (axis.GetLength() < kEpsilon) axis = Vector3(0.0f, 1.0f, 0.0f);
        return false;
    }
    // h lies strictly between 0 and pi here, so its sine is positive. A negative w gives an angle
    // above pi.
    const float h = SafeAcos(w);
    angle = 2.0f * h;
    axis = Vector3(x, y, z) * (1.0f / std::sin(h));
    return true;
}

Quaternion& Quaternion::SetAngles(float ax, float ay, float az) {
    const float c1 = std::cos(ax * 0.5f), s1 = std::sin(ax * 0.5f);
    const float c2 = std::cos(ay * 0.5f), s2 = std::sin(ay * 0.5f);
    const float c3 = std::cos(az * 0.5f), s3 = std::sin(az * 0.5f);
    // The product qY * qZ * qX multiplied out. GetAngles depends on exactly this order.
    w = c1 * c2 * c3 - s1 * s2 * s3;
    x = c1 * s2 * s3 + s1 * c2 * c3;
    y = s1 * c2 * s3 + c1 * s2 * c3;
    z = c1 * c2 * s3 - s1 * s2 * c3;
    return *this;
}

bool Quaternion::GetAngles(Vector3& angles) const {
    // 2c / n is the sine of the Z angle. Dividing by n admits quaternions of other lengths, as the
    // arctangents below are unaffected by scale.
    const float c = x * y + z * w;
    const float n = x * x + y * y + z * z + w * w;
    // Within about 0.0063 radians of a quarter turn about Z, the X and Y angles turn about the
    // same axis and cannot be told apart, so X is reported as 0 and Y takes the combined turn.
    if (c > 0.49999f * n) {
        angles = Vector3(0.0f, 2.0f * std::atan2(x, w), kHalfPi);
    } else if (c < -0.49999f * n) {
        angles = Vector3(0.0f, -2.0f * std::atan2(x, w), -kHalfPi);
    } else {
        angles.x = std::atan2(2.0f * (x * w - y * z), y * y - x * x - z * z + w * w);
        angles.y = std::atan2(2.0f * (y * w - x * z), x * x - y * y - z * z + w * w);
        angles.z = std::asin(2.0f * c / n);
    }
    return true;
}

Quaternion& Quaternion::SetYawPitchRoll(float yaw, float pitch, float roll) {
    Quaternion q = Elementary(0.0f, 1.0f, 0.0f, yaw);
    if (std::fabs(pitch) >= kEpsilon) q = Elementary(1.0f, 0.0f, 0.0f, pitch) * q;
    if (std::fabs(roll) >= kEpsilon) q = Elementary(0.0f, 0.0f, 1.0f, roll) * q;
    return *this = q;
}

void Quaternion::GetAxis(Vector3& X, Vector3& Y, Vector3& Z) const {
    const float ww = w * w, xx = x * x, yy = y * y, zz = z * z;
    // The columns are the images of the unit axes: a quarter turn about Z has ww = zz = wz = 0.5,
    // which gives X = (0, -1, 0) and Y = (1, 0, 0).
    X = Vector3(ww + xx - yy - zz, 2.0f * (x * y - w * z), 2.0f * (x * z + w * y));
    Y = Vector3(2.0f * (x * y + w * z), ww - xx + yy - zz, 2.0f * (y * z - w * x));
    Z = Vector3(2.0f * (x * z - w * y), 2.0f * (y * z + w * x), ww - xx - yy + zz);
}

bool Quaternion::GetYawPitchRoll(float& yaw, float& pitch, float& roll) const {
    Vector3 X, Y, Z;
    GetAxis(X, Y, Z);
    // Y.y is cos(roll) * cos(pitch), so a negative value means a roll beyond a quarter turn, which
    // the arccosine at the end cannot tell from a smaller one. All three angles are then reported
    // as 0.
    if (Y.y < 0.0f) {
        yaw = pitch = roll = 0.0f;
        return true;
    }
    const Vector3 forward = Vector3(Z.x, 0.0f, Z.z).GetNormalized();
    // forward.x is -sin(yaw), so the arccosine covers only a quarter turn either way and the sign
    // of forward.z selects the other half. A yaw of 3pi/4 first gives pi/4, then pi - pi/4.
    yaw = SafeAcos(forward.x) - kHalfPi;
    if (forward.z <= 0.0f) yaw = yaw > 0.0f ? kPi - yaw : -kPi - yaw;
    pitch = kHalfPi - SafeAcos(Z.y);

    Vector3 X2, Y2, Z2;
    // The same rotation without roll supplies the unrolled Y column, whose dot product with X is
    // -sin(roll).
    Quaternion().SetYawPitchRoll(yaw, pitch, 0.0f).GetAxis(X2, Y2, Z2);
    roll = SafeAcos(Y2.Dot(X)) - kHalfPi;
    return true;
}

Quaternion& Quaternion::SetAxis(const Vector3& X, const Vector3& Y, const Vector3& Z) {
    const float M[3][3] = {{X.x, Y.x, Z.x}, {X.y, Y.y, Z.y}, {X.z, Y.z, Z.z}};
    const float t = X.x + Y.y + Z.z;
    if (t > 0.0f) {
        // t + 1 equals 4 * w * w, so s is 2w and stays above 1 in this branch. The identity has t
        // = 3, s = 2 and w = 1.
        float s = std::sqrt(t + 1.0f);
        w = s * 0.5f;
        s = 0.5f / s;
        x = (M[1][2] - M[2][1]) * s;
        y = (M[2][0] - M[0][2]) * s;
        z = (M[0][1] - M[1][0]) * s;
        return *this;
    }
    // The largest diagonal element marks the largest of x, y and z. Its square is at least 1/4
    // here, so the divisor s is again at least 1, up to rounding. A half turn about Y picks i = 1
    // and gives s = 2, y = 1, w = 0.
    int i = Y.y > X.x ? 1 : 0;
    if (Z.z > M[i][i]) i = 2;
    const int j = (i + 1) % 3, k = (j + 1) % 3;
    float s = std::sqrt(M[i][i] - (M[j][j] + M[k][k]) + 1.0f);
    float v[3];
    v[i] = s * 0.5f;
    s = 0.5f / s;
    w = (M[j][k] - M[k][j]) * s;
    v[j] = (M[j][i] + M[i][j]) * s;
    v[k] = (M[k][i] + M[i][k]) * s;
    x = v[0];
    y = v[1];
    z = v[2];
    return *this;
}

void Quaternion::Compress(short& a, short& b, short& c, bool smallestThree) const {
    if (!smallestThree) {
        // q and -q are the same rotation, so flipping to w >= 0 lets Uncompress take the positive
        // root without a stored sign.
        const float sign = w < 0.0f ? -1.0f : 1.0f;
        a = Pack(x * sign);
        b = Pack(y * sign);
        c = Pack(z * sign);
        return;
    }
    const float ax = std::fabs(x), ay = std::fabs(y), az = std::fabs(z), aw = std::fabs(w);
    int tag;
    float dropped, v0, v1, v2;
    if (aw > ax && aw > ay && aw > az) {
        tag = 3, dropped = w, v0 = x, v1 = y, v2 = z;
    } else if (az > ax && az > ay) {
        tag = 2, dropped = z, v0 = x, v1 = y, v2 = w;
    } else if (ay > ax) {
        tag = 1, dropped = y, v0 = x, v1 = z, v2 = w;
    } else {
        tag = 0, dropped = x, v0 = y, v1 = z, v2 = w;
    }
    // With the largest component dropped, the others are at most 1/sqrt(2) in magnitude, so this
    // scale fills the 16-bit range. Its sign makes the dropped component positive, as Uncompress
    // assumes. A value of 0.5 packs to 23169 and unpacks to about 0.499985.
    const float scale = dropped < 0.0f ? -1.41421f : 1.41421f;
    const auto packScaled = [scale](float v) { return Pack(std::min(1.0f, std::max(-1.0f, v * scale))); };
    a = packScaled(v0);
    b = WithTagBit(packScaled(v1), (tag & 2) != 0);
    c = WithTagBit(packScaled(v2), (tag & 1) != 0);
}

Quaternion& Quaternion::Uncompress(short a, short b, short c, bool smallestThree) {
    if (!smallestThree) {
        const float s = 3.0518509e-5f;
        x = a * s;
        y = b * s;
        z = c * s;
        w = MissingComponent(x * x + y * y + z * z);
        return *this;
    }
    const int tag = 2 * (b & 1) + (c & 1);
    // The inverse of 32767 * 1.41421, so it must change together with the scale in Compress.
    const float s = 2.15799e-5f;
    const float v0 = a * s;
    const float v1 = WithTagBit(b, false) * s;
    const float v2 = WithTagBit(c, false) * s;
    const float missing = MissingComponent(v0 * v0 + v1 * v1 + v2 * v2);
    // The position of v0, v1 and v2 in each case must mirror the matching branch of Compress.
    switch (tag) {
        case 3: *this = Quaternion(v0, v1, v2, missing); break;
        case 2: *this = Quaternion(v0, v1, missing, v2); break;
        case 1: *this = Quaternion(v0, missing, v1, v2); break;
        default: *this = Quaternion(missing, v0, v1, v2); break;
    }
    return *this;
}

void Quaternion::DebugPrint() const {
    char text[64];
    snprintf(text, sizeof(text), "%f %f %f %f", x, y, z, w);
    Log::Message(0, text);
}

}  // namespace EngineCore
}  // namespace Velmora
