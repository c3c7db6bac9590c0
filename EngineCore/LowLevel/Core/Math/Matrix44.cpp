// Matrix44 products, transforms, inverse, transform composition and decomposition, and the
// camera projections.
#include "EngineCore/LowLevel/Core/Math/Matrix44.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace Velmora {
namespace EngineCore {

namespace {

// Four floats handled in one register (one matrix column).
typedef float Float4 __attribute__((vector_size(16)));

Float4 Load4(const float* p) {
    Float4 v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

// Holds a copy of the matrix, so a batch loads it once. M p is summed as columns weighted by the
// components of p, which suits the column-major storage.
struct Columns {
    Float4 c0, c1, c2, c3;
    explicit Columns(const Matrix44& M) : c0(Load4(M.m)), c1(Load4(M.m + 4)), c2(Load4(M.m + 8)), c3(Load4(M.m + 12)) {}
    Float4 Linear(const Vector3& v) const { return c0 * v.x + c1 * v.y + c2 * v.z; }
    Float4 Affine(const Vector3& p) const { return c0 * p.x + c1 * p.y + c2 * p.z + c3; }
    Vector3 Projected(const Vector3& p) const {
        const Float4 r = Affine(p);
        if (r[3] == 0.0f) return Vector3(r[0], r[1], r[2]);
        const float inverse = 1.0f / r[3];
        return Vector3(r[0] * inverse, r[1] * inverse, r[2] * inverse);
    }
};

Vector3 XYZ(const Float4& v) { return Vector3(v[0], v[1], v[2]); }

// Each point is copied out whole before its result is stored, so dst may equal src when the
// strides match. Bytes between two vectors in dst are left as they were, and memcpy puts no
// alignment rule on the strides.
template <typename Transform>
void Batch(unsigned count, const Vector3* src, unsigned srcStride, Vector3* dst, unsigned dstStride,
           const Transform& transform) {
    const char* in = reinterpret_cast<const char*>(src);
    char* out = reinterpret_cast<char*>(dst);
    for (unsigned i = 0; i < count; ++i) {
        Vector3 p;
        std::memcpy(&p, in, sizeof(p));
        const Vector3 result = transform(p);
        std::memcpy(out, &result, sizeof(result));
        in += srcStride;
        out += dstStride;
    }
}

// 3x3 rotation block of q, column-major (r[3c + row]); false when q is exactly (0, 0, 0, +-1),
// whose block is the identity.
bool RotationBlock(const Quaternion& q, float r[9]) {
    // r is not written on this path, so callers must treat false as the identity: CreateTransfo
    // keeps the columns it already has and Rotate returns.
    if (q.x == 0.0f && q.y == 0.0f && q.z == 0.0f && std::fabs(q.w) == 1.0f) return false;
    // Dividing by the squared length gives a pure rotation for a nonzero q of other than unit
    // length too. For q = (0, 0, 1, 1), s = 2 / 2 = 1, so r[0] = r[4] = 0, r[1] = -1, r[3] = 1 and
    // r[8] = 1, a quarter turn about Z.
    const float s = 2.0f / (q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    r[0] = 1.0f - s * (q.y * q.y + q.z * q.z);
    r[1] = s * (q.x * q.y - q.w * q.z);
    r[2] = s * (q.x * q.z + q.w * q.y);
    r[3] = s * (q.x * q.y + q.w * q.z);
    r[4] = 1.0f - s * (q.x * q.x + q.z * q.z);
    r[5] = s * (q.y * q.z - q.w * q.x);
    r[6] = s * (q.x * q.z - q.w * q.y);
    r[7] = s * (q.y * q.z + q.w * q.x);
    r[8] = 1.0f - s * (q.x * q.x + q.y * q.y);
    return true;
}

// Reciprocal, or 0 for a nearly zero value.
float GuardedReciprocal(float v) { return std::fabs(v) < kEpsilon ? 0.0f : 1.0f / v; }

float Determinant33(float a, float b, float c, float d, float e, float f, float g, float h, float i) {
    return a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
}

// Default depth range of the perspective builders: -w at the near plane, +w at the far plane.
void SetDepthRange(Matrix44& M, float zNear, float zFar, bool zeroToOne) {
    // zNear and zFar must differ. With 1 and 3 the range is 2: the default terms are -2 and -3, so
    // z = -1 gives depth -1 (-w) and z = -3 gives 3 (+w). With zeroToOne both terms are -1.5 and
    // the depths are 0 and 3.
    const float range = zFar - zNear;
    if (zeroToOne) {
        M.m[10] = -zFar / range;
        M.m[14] = -zNear * zFar / range;
    } else {
        M.m[10] = -(zFar + zNear) / range;
        M.m[14] = -2.0f * zNear * zFar / range;
    }
}

// Perspective from the view rectangle on the near plane.
Matrix44& SetFrustum(Matrix44& M, float left, float right, float bottom, float top, float zNear, float zFar) {
    // Clearing also leaves m[15] at 0, so with m[11] = -1 a point's w' is exactly -z.
    std::memset(M.m, 0, sizeof(M.m));
    M.m[0] = 2.0f * zNear / (right - left);
    // Recentres an off-axis window. The term multiplies z, so after the division by w' it is a
    // constant shift; it is 0 when left = -right.
    M.m[8] = (right + left) / (right - left);
    M.m[5] = 2.0f * zNear / (top - bottom);
    M.m[9] = (top + bottom) / (top - bottom);
    SetDepthRange(M, zNear, zFar, false);
    M.m[11] = -1.0f;
    return M;
}

// Half extents of the symmetric view on the near plane.
void SymmetricExtents(float a, float angle, float zNear, float& top, float& right) {
    // a is angle / aspect, so angle / a below gives the aspect back: top = 1 with aspect 2 makes
    // right = 2.
    top = zNear * std::tan(angle);
    right = top * angle / a;
}

Matrix44& SetColumns(Matrix44& M, const Vector3& c0, const Vector3& c1, const Vector3& c2, const Vector3& position) {
    // Supplies the bottom row 0, 0, 0, 1, which SetColumn3 does not write.
    M.CreateIdentity();
    M.SetColumn3(0, c0);
    M.SetColumn3(1, c1);
    M.SetColumn3(2, c2);
    M.SetColumn3(3, position);
    return M;
}

}  // namespace

Matrix44& Matrix44::CreateIdentity() {
    std::memset(m, 0, sizeof(m));
    m[0] = m[5] = m[10] = m[15] = 1.0f;
    return *this;
}

// Both operands are copied before m is written, which is what lets this be A or B. Column k of the
// result is A applied to column k of B.
Matrix44& Matrix44::SetProduct(const Matrix44& A, const Matrix44& B) {
    const Columns a(A);
    float b[16];
    std::memcpy(b, B.m, sizeof(b));
    Float4 r[4];
    for (int k = 0; k < 4; ++k) r[k] = a.c0 * b[4 * k] + a.c1 * b[4 * k + 1] + a.c2 * b[4 * k + 2] + a.c3 * b[4 * k + 3];
    std::memcpy(m, r, sizeof(m));
    return *this;
}

Matrix44 Matrix44::operator*(const Matrix44& B) const {
    Matrix44 result;
    return result.SetProduct(*this, B);
}

Vector3 Matrix44::TransformVector44(const Vector3& p) const { return Columns(*this).Projected(p); }

Vector4 Matrix44::TransformVector44(const Vector4& v) const {
    const Columns c(*this);
    const Float4 r = c.c0 * v.x + c.c1 * v.y + c.c2 * v.z + c.c3 * v.w;
    return Vector4(r[0], r[1], r[2], r[3]);
}

Vector3 Matrix44::TransformVector33(const Vector3& v) const { return XYZ(Columns(*this).Linear(v)); }

Vector3 Matrix44::TransformVector34(const Vector3& p) const { return XYZ(Columns(*this).Affine(p)); }

void Matrix44::BatchTransformVector44(unsigned count, const Vector3* src, unsigned srcStride, Vector3* dst,
                                      unsigned dstStride) const {
    const Columns c(*this);
    Batch(count, src, srcStride, dst, dstStride, [&c](const Vector3& p) { return c.Projected(p); });
}

void Matrix44::BatchTransformVector33(unsigned count, const Vector3* src, unsigned srcStride, Vector3* dst,
                                      unsigned dstStride) const {
    const Columns c(*this);
    Batch(count, src, srcStride, dst, dstStride, [&c](const Vector3& v) { return XYZ(c.Linear(v)); });
}

void Matrix44::BatchTransformVector34(unsigned count, const Vector3* src, unsigned srcStride, Vector3* dst,
                                      unsigned dstStride) const {
    const Columns c(*this);
    Batch(count, src, srcStride, dst, dstStride, [&c](const Vector3& p) { return XYZ(c.Affine(p)); });
}

bool Matrix44::Invert() {
    // Gauss-Jordan elimination with partial pivoting on [M | I]; row i of M is
    // (m[i], m[4 + i], m[8 + i], m[12 + i]).
    float a[4][8];
    for (int i = 0; i < 4; ++i) {
        for (int c = 0; c < 4; ++c) {
            a[i][c] = m[4 * c + i];
            a[i][4 + c] = i == c ? 1.0f : 0.0f;
        }
    }
    for (int c = 0; c < 4; ++c) {
        int pivot = c;
        // Choosing the largest remaining entry keeps the factors f at magnitude 1 or less, which
        // limits rounding error, and finds a usable row when a[c][c] is 0.
        for (int r = c + 1; r < 4; ++r) {
            if (std::fabs(a[r][c]) > std::fabs(a[pivot][c])) pivot = r;
        }
        // The test is exact, so a nearly singular matrix still passes. m has not been written yet
        // at this point.
        if (a[pivot][c] == 0.0f) return false;
        if (pivot != c) {
            for (int k = 0; k < 8; ++k) std::swap(a[pivot][k], a[c][k]);
        }
        for (int r = c + 1; r < 4; ++r) {
            const float f = a[r][c] / a[c][c];
            for (int k = c; k < 4; ++k) a[r][k] -= f * a[c][k];
            for (int k = 4; k < 8; ++k) {
                if (a[c][k] != 0.0f) a[r][k] -= f * a[c][k];
            }
        }
    }
    // Back substitution, last row first. Row c holds only zeros left of its pivot, so the left
    // half needs no update and each factor a[r][c] is still valid when read.
    for (int c = 3; c >= 0; --c) {
        const float inversePivot = 1.0f / a[c][c];
        for (int k = 4; k < 8; ++k) a[c][k] *= inversePivot;
        for (int r = 0; r < c; ++r) {
            const float f = a[r][c];
            for (int k = 4; k < 8; ++k) a[r][k] -= f * a[c][k];
        }
    }
    for (int i = 0; i < 4; ++i) {
        for (int c = 0; c < 4; ++c) m[4 * c + i] = a[i][4 + c];
    }
    return true;
}

bool Matrix44::SetInverse(const Matrix44& M) {
    *this = M;
    return Invert();
}

float Matrix44::Determinant44() const {
    // Cofactor expansion along column 0 (rows r: element m[r]).
    const float* e = m;
    return e[0] * Determinant33(e[5], e[9], e[13], e[6], e[10], e[14], e[7], e[11], e[15]) -
           e[1] * Determinant33(e[4], e[8], e[12], e[6], e[10], e[14], e[7], e[11], e[15]) +
           e[2] * Determinant33(e[4], e[8], e[12], e[5], e[9], e[13], e[7], e[11], e[15]) -
           e[3] * Determinant33(e[4], e[8], e[12], e[5], e[9], e[13], e[6], e[10], e[14]);
}

Matrix44& Matrix44::CreateRotation(const Quaternion& q) { return CreateTransfo(Vector3(), q); }

Matrix44& Matrix44::CreateTransfo(const Vector3& t, const Quaternion& q) {
    CreateIdentity();
    float r[9];
    if (RotationBlock(q, r)) {
        for (int c = 0; c < 3; ++c) SetColumn3(c, Vector3(r[3 * c], r[3 * c + 1], r[3 * c + 2]));
    }
    SetColumn3(3, t);
    return *this;
}

Matrix44& Matrix44::CreateTransfo(const Vector3& t, const Quaternion& q, const Vector3& scale, const Vector3& shear) {
    CreateTransfo(t, q);
    Vector3 c0 = GetColumn3(0), c1 = GetColumn3(1), c2 = GetColumn3(2);
    if (std::fabs(shear.x) >= kEpsilon) c1 += c0 * shear.x;
    if (std::fabs(shear.y) >= kEpsilon) c2 += c0 * shear.y;
    if (std::fabs(shear.z) >= kEpsilon) c2 += c1 * shear.z;
    // Scaling the finished columns puts S on the right of the product, so the shears above act
    // between unscaled axes.
    SetColumn3(0, c0 * scale.x);
    SetColumn3(1, c1 * scale.y);
    SetColumn3(2, c2 * scale.z);
    return *this;
}

Matrix44& Matrix44::CreateTransfoInv(const Vector3& t, const Quaternion& q, const Vector3& scale,
                                     const Vector3& shear) {
    CreateIdentity();
    // Plain negation undoes the shear built by CreateTransfo, because c2 there takes its shear.z
    // share from a c1 that already carries shear.x.
    m[4] = -shear.x;
    m[8] = -shear.y;
    m[9] = -shear.z;
    for (unsigned k = 0; k < 3; ++k) SetColumn3(k, GetColumn3(k) * GuardedReciprocal(scale[k]));
    // Negating w alone gives the conjugate with its sign flipped, which is the same rotation: in
    // RotationBlock it swaps r[1] with r[3], r[2] with r[6] and r[5] with r[7].
    Rotate(Quaternion(q.x, q.y, q.z, -q.w));
    // Has to come last, since the translation is the finished 3x3 block applied to -t.
    SetColumn3(3, TransformVector33(-t));
    return *this;
}

bool Matrix44::ExtractTransfo(Vector3& t, Quaternion& q, Vector3& scale, Vector3& shear) const {
    if (std::fabs(m[15]) < kEpsilon) return false;
    const float k = 1.0f / m[15];
    t = GetColumn3(3) * k;
    Vector3 c0 = GetColumn3(0) * k, c1 = GetColumn3(1) * k, c2 = GetColumn3(2) * k;

    scale.x = c0.GetLength();
    c0.Normalize();
    // Gram-Schmidt step. The subtraction needs the raw projection, so the division by scale.y
    // waits until that length is known. With c0 = (1, 0, 0) and c1 = (2, 4, 0) the projection is
    // 2, c1 becomes (0, 4, 0), scale.y is 4 and shear.x ends as 0.5.
    shear.x = c0.Dot(c1);
    c1 -= c0 * shear.x;
    scale.y = c1.GetLength();
    c1.Normalize();
    // A zero scale leaves nothing to shear: the ratio is taken as 0 rather than a NaN.
    shear.x *= GuardedReciprocal(scale.y);

    shear.y = c0.Dot(c2);
    c2 -= c0 * shear.y;
    shear.z = c1.Dot(c2);
    c2 -= c1 * shear.z;
    scale.z = c2.GetLength();
    c2.Normalize();
    shear.y *= GuardedReciprocal(scale.z);
    shear.z *= GuardedReciprocal(scale.z);

    // A negative determinant means a mirrored frame, which a quaternion cannot hold. Flipping all
    // axes and all scales together keeps their products and the shear ratios. Axes (-1, 0, 0), (0,
    // 1, 0), (0, 0, 1) with scale 1 become (1, 0, 0), (0, -1, 0), (0, 0, -1) with scale -1.
    if (c0.Dot(c1.Cross(c2)) < 0.0f) {
        scale = -scale;
        c0 = -c0;
        c1 = -c1;
        c2 = -c2;
    }
    q.SetAxis(c0, c1, c2);
    return true;
}

void Matrix44::Rotate(const Quaternion& q) {
    float r[9];
    if (!RotationBlock(q, r)) return;
    // The old columns are copied first because each new column mixes all three. Translation and
    // bottom row stay untouched.
    const Vector3 b0 = GetColumn3(0), b1 = GetColumn3(1), b2 = GetColumn3(2);
    for (int c = 0; c < 3; ++c) SetColumn3(c, b0 * r[3 * c] + b1 * r[3 * c + 1] + b2 * r[3 * c + 2]);
}

Matrix44& Matrix44::CreateLookAt(const Vector3& eye, const Vector3& target, const Vector3& up) {
    // up must not be parallel to the view direction, or the cross product for s is zero. The order
    // of the products makes s, u, f right-handed.
    const Vector3 f = (target - eye).GetNormalized();
    const Vector3 s = up.Cross(f).GetNormalized();
    const Vector3 u = f.Cross(s).GetNormalized();
    return SetColumns(*this, s, u, f, eye);
}

Matrix44& Matrix44::CreatePersp(float left, float right, float bottom, float top, float zNear, float zFar) {
    return SetFrustum(*this, left, right, bottom, top, zNear, zFar);
}

Matrix44& Matrix44::CreatePersp(float a, float angle, float zNear, float zFar, bool zeroToOne) {
    const float T = std::tan(angle);
    std::memset(m, 0, sizeof(m));
    m[0] = a / (angle * T);
    m[5] = 1.0f / T;
    SetDepthRange(*this, zNear, zFar, zeroToOne);
    m[11] = -1.0f;
    return *this;
}

Matrix44& Matrix44::CreatePerspTile(float a, float angle, float zNear, float zFar, float x0, float y0, float x1,
                                    float y1) {
    float top, right;
    SymmetricExtents(a, angle, zNear, top, right);
    const float left = -right;
    // The fractions are mapped onto the near-plane rectangle: with top = 1, y0 = 0.5 and y1 = 1
    // give 0 to 1, the upper half.
    return SetFrustum(*this, left + x0 * (right - left), left + x1 * (right - left), y0 * 2.0f * top - top,
                      y1 * 2.0f * top - top, zNear, zFar);
}

Matrix44& Matrix44::CreatePerspStereo(float a, float angle, float zNear, float zFar, float separation,
                                      float convergence) {
    float top, right;
    SymmetricExtents(a, angle, zNear, top, right);
    // Scales the separation from the convergence distance to the near plane, capped at 1: zNear
    // 0.1, convergence 10 and separation 0.5 give a shift of 0.005. Both edges move by it, so the
    // width stays. With a positive zNear, a convergence of 0 takes the first branch and is never a
    // divisor.
    const float k = zNear > convergence ? 1.0f : zNear / convergence;
    const float shift = separation * k;
    return SetFrustum(*this, -right - shift, right - shift, -top, top, zNear, zFar);
}

Matrix44& Matrix44::CreateOblique(const Matrix44& projection, const Plane& plane, bool flag) {
    Matrix44 inverse = projection;
    inverse.Invert();
    // C = transpose(inverse) * plane: component r is column r of the inverse dotted with the plane.
    const Vector4 p(plane.a, plane.b, plane.c, plane.d);
    float C[4];
    // With the inverse transpose, C dotted with a clip-space point equals the plane dotted with
    // the view-space point it came from. This needs an invertible projection.
    for (int r = 0; r < 4; ++r) C[r] = Vector4(inverse.m[4 * r], inverse.m[4 * r + 1], inverse.m[4 * r + 2], inverse.m[4 * r + 3]).Dot(p);
    if (std::fabs(C[2]) > kEpsilon) {
        const float f = 1.0f / std::fabs(C[2]);
        for (float& v : C) v *= f;
    }
    C[3] -= 1.0f;
    if (C[2] < 0.0f) {
        for (float& v : C) v = -v;
    }
    if (flag && C[3] < 0.0f) C[3] += 1.0f;
    // Only row 2 differs from the identity, so x, y and w pass through and just the depth is
    // replaced.
    CreateIdentity();
    m[2] = C[0];
    m[6] = C[1];
    m[10] = C[2];
    m[14] = C[3];
    return *this;
}

Matrix44& Matrix44::CreateOrtho(const Vector2& min, const Vector2& max, float zNear, float zFar, bool zeroToOne) {
    // An extent below kEpsilon gives a factor of 0, which flattens that axis instead of producing
    // infinities. For x from 0 to 800, m[0] is 0.0025 and m[12] is -1, so the edges land on -1 and
    // 1.
    const float fx = GuardedReciprocal(max.x - min.x);
    const float fy = GuardedReciprocal(max.y - min.y);
    const float fz = GuardedReciprocal(zFar - zNear);
    std::memset(m, 0, sizeof(m));
    m[0] = 2.0f * fx;
    m[12] = -(max.x + min.x) * fx;
    m[5] = 2.0f * fy;
    m[13] = -(max.y + min.y) * fy;
    if (zeroToOne) {
        m[10] = -fz;
        m[14] = -zNear * fz;
    } else {
        m[10] = -2.0f * fz;
        m[14] = -(zFar + zNear) * fz;
    }
    m[15] = 1.0f;
    return *this;
}

Matrix44& Matrix44::CreatePointBillboardTransfo(const Vector3& position, const Vector3& eye, const Vector3& up,
                                                const Vector3& scale) {
    // The +Z axis runs from the eye through the object, so it points away from the viewer.
    const Vector3 d = (position - eye).GetNormalized();
    const Vector3 X = up.Cross(d);
    const Vector3 Y = d.Cross(X);
    return SetColumns(*this, X * scale.x, Y * scale.y, d * scale.z, position);
}

Matrix44& Matrix44::CreatePointBillboardTransfo(const Vector3& position, const Vector3& eye, const Vector3& up,
                                                const float& s) {
    return CreatePointBillboardTransfo(position, eye, up, Vector3(s, s, s));
}

Matrix44& Matrix44::CreateAxisBillboardTransfo(const Vector3& position, const Vector3& eye, const Vector3& axis,
                                               const Vector3& scale) {
    // The object turns only about axis, which is used as given and so should have unit length. For
    // axis (0, 1, 0) and an offset of (0, 3, 4), S is (1, 0, 0) and Z is (0, 0, 1): the height
    // difference of 3 has no effect.
    const Vector3 S = axis.Cross(position - eye).GetNormalized();
    const Vector3 Z = S.Cross(axis);
    return SetColumns(*this, S * scale.x, axis * scale.y, Z * scale.z, position);
}

Matrix44& Matrix44::CreateAxisBillboardTransfo(const Vector3& position, const Vector3& eye, const Vector3& axis,
                                               const float& s) {
    return CreateAxisBillboardTransfo(position, eye, axis, Vector3(s, s, s));
}

}  // namespace EngineCore
}  // namespace Velmora
