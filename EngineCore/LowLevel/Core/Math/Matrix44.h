// The engine's 4x4 float matrix, stored column-major: element (row r, column c) is m[4c + r].
// Points are columns multiplied on the right (p' = M p), so in A * B the matrix B acts first;
// m[12..14] hold an object's translation. Projections map view space (camera looking down -Z)
// to clip space with w' = -z.
#pragma once

#include "EngineCore/LowLevel/Core/Math/Plane.h"
#include "EngineCore/LowLevel/Core/Math/Quaternion.h"
#include "EngineCore/LowLevel/Core/Math/Vector.h"

namespace Velmora {
namespace EngineCore {

struct Matrix44 {
    float m[16];

    Matrix44& CreateIdentity();

    // this = A * B; this may be A or B.
    Matrix44& SetProduct(const Matrix44& A, const Matrix44& B);
    Matrix44 operator*(const Matrix44& B) const;

    // M (p, 1) divided by w' unless w' is exactly 0.
    Vector3 TransformVector44(const Vector3& p) const;
    Vector4 TransformVector44(const Vector4& v) const;
    // Upper 3x3 block times v (a direction).
    Vector3 TransformVector33(const Vector3& v) const;
    // Upper 3x4 block: 3x3 block times p plus the translation.
    Vector3 TransformVector34(const Vector3& p) const;
    // The same over count points; strides are in bytes, so interleaved vertex data works in place.
    void BatchTransformVector44(unsigned count, const Vector3* src, unsigned srcStride, Vector3* dst,
                                unsigned dstStride) const;
    void BatchTransformVector33(unsigned count, const Vector3* src, unsigned srcStride, Vector3* dst,
                                unsigned dstStride) const;
    void BatchTransformVector34(unsigned count, const Vector3* src, unsigned srcStride, Vector3* dst,
                                unsigned dstStride) const;

    // Inverse in place; false on a singular matrix, which is left unchanged.
    bool Invert();
    // Copies M, then inverts; on false this holds M.
    bool SetInverse(const Matrix44& M);
    float Determinant44() const;

    Matrix44& CreateRotation(const Quaternion& q);
    Matrix44& CreateTransfo(const Vector3& t, const Quaternion& q);
    // T * R * H * S, H the upper-unit-triangular shear.
    Matrix44& CreateTransfo(const Vector3& t, const Quaternion& q, const Vector3& scale, const Vector3& shear);
    // H^-1 * S^-1 * R^-1 * T^-1, a zero scale giving a zero factor.
    Matrix44& CreateTransfoInv(const Vector3& t, const Quaternion& q, const Vector3& scale, const Vector3& shear);
    // Splits an affine matrix; false (nothing written) when m[15] is nearly zero.
    bool ExtractTransfo(Vector3& t, Quaternion& q, Vector3& scale, Vector3& shear) const;
    // Upper 3x3 block = block * R(q).
    void Rotate(const Quaternion& q);

    // Object matrix at eye whose +Z axis points at target.
    Matrix44& CreateLookAt(const Vector3& eye, const Vector3& target, const Vector3& up);
    Matrix44& CreatePersp(float left, float right, float bottom, float top, float zNear, float zFar);
    // angle is half the vertical field of view; a = angle / aspect; zeroToOne maps depth to 0..w.
    Matrix44& CreatePersp(float a, float angle, float zNear, float zFar, bool zeroToOne);
    // One tile (x0, y0)..(x1, y1), fractions of the full symmetric view.
    Matrix44& CreatePerspTile(float a, float angle, float zNear, float zFar, float x0, float y0, float x1, float y1);
    Matrix44& CreatePerspStereo(float a, float angle, float zNear, float zFar, float separation, float convergence);
    // Clip-space matrix that, multiplied in front of projection, puts the near plane on plane.
    Matrix44& CreateOblique(const Matrix44& projection, const Plane& plane, bool flag);
    Matrix44& CreateOrtho(const Vector2& min, const Vector2& max, float zNear, float zFar, bool zeroToOne);
    Matrix44& CreatePointBillboardTransfo(const Vector3& position, const Vector3& eye, const Vector3& up,
                                          const Vector3& scale);
    Matrix44& CreatePointBillboardTransfo(const Vector3& position, const Vector3& eye, const Vector3& up,
                                          const float& s);
    Matrix44& CreateAxisBillboardTransfo(const Vector3& position, const Vector3& eye, const Vector3& axis,
                                         const Vector3& scale);
    Matrix44& CreateAxisBillboardTransfo(const Vector3& position, const Vector3& eye, const Vector3& axis,
                                         const float& s);

    Vector3 GetColumn3(unsigned c) const { return Vector3(m[4 * c], m[4 * c + 1], m[4 * c + 2]); }
    void SetColumn3(unsigned c, const Vector3& v) {
        m[4 * c] = v.x;
        m[4 * c + 1] = v.y;
        m[4 * c + 2] = v.z;
    }
    Vector3 GetTranslation() const { return GetColumn3(3); }
};

}  // namespace EngineCore
}  // namespace Velmora
