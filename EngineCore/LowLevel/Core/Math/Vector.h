// The engine's 2D, 3D and 4D float vector records and the vector arithmetic every math class
// builds on. Normalising follows one rule everywhere: a squared length of at most 1e-10 gives the
// zero vector.
#pragma once

#include <cmath>

namespace Velmora {
namespace EngineCore {

// Squared lengths (and ray denominators) at or below this count as zero.
constexpr float kSqrEpsilon = 1e-10f;
// Other values whose magnitude is below this count as zero.
constexpr float kEpsilon = 1e-6f;

// Factor that normalises a vector of the given squared length (0 for a nearly null vector).
inline float NormalizeFactor(float sqrLength) { return sqrLength > kSqrEpsilon ? 1.0f / std::sqrt(sqrLength) : 0.0f; }

struct Vector2 {
    float x, y;

    Vector2() : x(0.0f), y(0.0f) {}
    Vector2(float vx, float vy) : x(vx), y(vy) {}

    Vector2 operator+(const Vector2& v) const { return Vector2(x + v.x, y + v.y); }
    Vector2 operator-(const Vector2& v) const { return Vector2(x - v.x, y - v.y); }
    Vector2 operator*(float s) const { return Vector2(x * s, y * s); }
    bool operator==(const Vector2& v) const { return x == v.x && y == v.y; }
    bool operator!=(const Vector2& v) const { return !(*this == v); }
};

struct Vector3 {
    float x, y, z;

    Vector3() : x(0.0f), y(0.0f), z(0.0f) {}
    Vector3(float vx, float vy, float vz) : x(vx), y(vy), z(vz) {}

    Vector3 operator+(const Vector3& v) const { return Vector3(x + v.x, y + v.y, z + v.z); }
    Vector3 operator-(const Vector3& v) const { return Vector3(x - v.x, y - v.y, z - v.z); }
    Vector3 operator-() const { return Vector3(-x, -y, -z); }
    Vector3 operator*(float s) const { return Vector3(x * s, y * s, z * s); }
    Vector3& operator+=(const Vector3& v) {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    Vector3& operator-=(const Vector3& v) {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        return *this;
    }
    Vector3& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    bool operator==(const Vector3& v) const { return x == v.x && y == v.y && z == v.z; }
    bool operator!=(const Vector3& v) const { return !(*this == v); }
    float operator[](unsigned i) const { return i == 0 ? x : (i == 1 ? y : z); }
    float& operator[](unsigned i) { return i == 0 ? x : (i == 1 ? y : z); }

    float Dot(const Vector3& v) const { return x * v.x + y * v.y + z * v.z; }
    Vector3 Cross(const Vector3& v) const { return Vector3(y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x); }
    float GetSqrLength() const { return x * x + y * y + z * z; }
    // No component is NaN or infinite.
    bool IsFinite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }
    float GetLength() const { return std::sqrt(GetSqrLength()); }
    Vector3& Normalize() { return *this *= NormalizeFactor(GetSqrLength()); }
    Vector3 GetNormalized() const { return *this * NormalizeFactor(GetSqrLength()); }

    // Point of the triangle's three edges nearest to this point (the interior is never chosen).
    Vector3 ClosestPointOnTriangle(const Vector3& A, const Vector3& B, const Vector3& C) const;
};

inline Vector3 operator*(float s, const Vector3& v) { return v * s; }

struct Vector4 {
    float x, y, z, w;

    Vector4() : x(0.0f), y(0.0f), z(0.0f), w(0.0f) {}
    Vector4(float vx, float vy, float vz, float vw) : x(vx), y(vy), z(vz), w(vw) {}
    Vector4(const Vector3& v, float vw) : x(v.x), y(v.y), z(v.z), w(vw) {}

    Vector4 operator+(const Vector4& v) const { return Vector4(x + v.x, y + v.y, z + v.z, w + v.w); }
    Vector4 operator-(const Vector4& v) const { return Vector4(x - v.x, y - v.y, z - v.z, w - v.w); }
    Vector4 operator*(float s) const { return Vector4(x * s, y * s, z * s, w * s); }
    bool operator==(const Vector4& v) const { return x == v.x && y == v.y && z == v.z && w == v.w; }
    bool operator!=(const Vector4& v) const { return !(*this == v); }
    float Dot(const Vector4& v) const { return x * v.x + y * v.y + z * v.z + w * v.w; }
    Vector3 GetXYZ() const { return Vector3(x, y, z); }
};

}  // namespace EngineCore
}  // namespace Velmora
