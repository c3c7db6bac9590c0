// Placement of a scene object: local translation, rotation, scale and shear relative to a parent
// transform, what it inherits from that parent, and a lazily rebuilt cache of global values.
// Matrices map row vectors p to p * M with the translation in the fourth row (the same numbers as
// Matrix44's columns); a rotation q turns v into conj(q) * v * q.
#pragma once

#include "EngineCore/LowLevel/Core/Math/Matrix44.h"
#include "EngineCore/LowLevel/Core/Math/Quaternion.h"
#include "EngineCore/LowLevel/Core/Math/Sphere.h"
#include "EngineCore/LowLevel/Core/Math/Vector.h"
#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

class Ray3;

enum Space : u32 { kGlobalSpace = 0, kParentSpace = 1, kLocalSpace = 2 };

class Transform {
public:
    enum Flags : u32 {
        kFlagHasParent = 0x1,
        kFlagOutOfDate = 0x2,
        kFlagHasTranslation = 0x4,
        kFlagHasRotation = 0x8,
        kFlagHasScale = 0x10,
        kFlagHasShear = 0x20,
        kFlagInheritsParentTranslation = 0x10000,
        kFlagInheritsParentRotation = 0x20000,
        kFlagInheritsParentScale = 0x40000,
        kFlagTranslationAffectedByParentRotation = 0x80000,
        kFlagTranslationAffectedByParentScale = 0x100000,
        kFlagAllInheritance = 0x1F0000
    };

    Transform();

    u32 GetFlags() const { return iFlags; }
    // Replaces the flags word as records store it; the parent bit keeps mirroring the parent link
    // and the transform is marked out of date.
    void SetFlags(u32 flags);
    // Replaces the local values as records store them and marks the transform out of date.
    void SetLocalValues(const Vector3& translation, const Quaternion& rotation, const Vector3& scale,
                        const Vector3& shear);
    // Takes the source's flags, values and cached matrices; the links to parent, children and
    // siblings stay this transform's own. Marked out of date.
    void CopyValues(const Transform& source);
    bool IsOutOfDate() const { return (iFlags & kFlagOutOfDate) != 0; }
    // Sets or clears one of the five inheritance options (script option numbers 0 to 4).
    void SetInheritanceOption(u32 option, bool enabled);
    bool GetInheritanceOption(u32 option) const;

    Transform* GetParent() const { return pParent; }
    Transform* GetFirstChild() const { return pFirstChild; }
    Transform* GetNextSibling() const { return pNextSibling; }
    const Vector3& GetTranslation() const { return vTranslation; }
    const Quaternion& GetRotation() const { return qRotation; }
    const Vector3& GetScale() const { return vScale; }
    const Vector3& GetShear() const { return vShear; }
    const Quaternion& GetGlobalRotation() const { return qGlobalRotation; }
    const Matrix44& GetLocalToGlobalMatrix() const { return mLocalToGlobal; }
    const Matrix44& GetGlobalToLocalMatrix() const { return mGlobalToLocal; }

    // Marks this transform and every descendant out of date.
    void Invalidate();
    // Rebuilds the cache (parents first).
    void Update();

    // Conversions in place; the flags pick translation, rotation, scale and shear.
    void LocalToParent(Vector3& v, bool t, bool r, bool s, bool sh) const;
    void ParentToLocal(Vector3& v, bool t, bool r, bool s, bool sh) const;
    void LocalToGlobal(Vector3& v, bool t, bool r, bool s, bool sh) const;
    void GlobalToLocal(Vector3& v, bool t, bool r, bool s, bool sh) const;
    void GlobalToParent(Vector3& v, bool t, bool r, bool s, bool sh) const;
    void LocalToGlobal(Sphere& sphere) const;
    void GlobalToLocal(Sphere& sphere) const;
    void LocalToParent(Sphere& sphere) const;
    void ParentToLocal(Sphere&) const {}
    void LocalToGlobal(Ray3&) const {}
    void GlobalToLocal(Ray3&) const {}
    void LocalToParent(Ray3&) const {}
    void ParentToLocal(Ray3&) const {}
    void LocalToGlobal(Quaternion& q) const;
    void GlobalToLocal(Quaternion& q) const;

    void SetTranslation(const Vector3& v, Space space);
    void Translate(const Vector3& v, Space space);
    void SetRotation(const Quaternion& q, Space space);
    void Rotate(const Quaternion& q, Space space);
    // Moves the translation on a circle around a point given, with the turn, in the space (global:
    // the world, parent: the parent's frame, local: the object's own frame); the rotation stays.
    void RotateAround(const Vector3& pivot, const Quaternion& q, Space space);
    void Target(const Vector3& target, const Vector3& up, float factor, Space space);
    void InterpolateRotation(const Quaternion& from, const Quaternion& to, Space space, float t);
    void SetScale(const Vector3& scale);
    void SetShear(const Vector3& shear);

    Vector3 ComputeGlobalTranslation() const;
    Quaternion ComputeGlobalRotation() const;
    Vector3 ComputeGlobalXAxis() const;
    Vector3 ComputeGlobalYAxis() const;
    Vector3 ComputeGlobalZAxis() const;
    Vector3 GetXAxis(Space space) const { return GetAxis(0, space); }
    Vector3 GetYAxis(Space space) const { return GetAxis(1, space); }
    Vector3 GetZAxis(Space space) const { return GetAxis(2, space); }
    float GetGlobalUniformScale() const;

    // Moves this transform under another one (or none); with keepGlobal it keeps its global
    // placement, else its local values. A parent that is this transform or one of its descendants
    // is refused (false).
    bool SetParent(Transform* parent, bool keepGlobal);
    // Whether this transform is above other in its hierarchy (never its own ancestor).
    bool IsAncestorOf(const Transform* other) const;

    // conj(q) * v * q.
    static Vector3 RotateVector(const Quaternion& q, const Vector3& v);
    // q * v * conj(q): the sense in which a turn around a point moves the offset.
    static Vector3 TurnAround(const Quaternion& q, const Vector3& offset);
    // Shortest-arc interpolation without final normalisation.
    static Quaternion Slerp(const Quaternion& from, Quaternion to, float t);

private:
    bool Has(u32 flag) const { return (iFlags & flag) != 0; }
    Vector3 ComputeGlobalAxis(u32 axis) const;
    Vector3 GetAxis(u32 axis, Space space) const;
    // The global position: the translation passed through the parent when it is inherited.
    Vector3 ComputeGlobalPosition() const;
    // The cached translation row, divided by its fourth element.
    Vector3 GetCachedGlobalPosition() const;
    // The position used while converting: cached when up to date, computed otherwise.
    Vector3 GetGlobalPosition() const;
    Quaternion GetCurrentGlobalRotation() const;
    void UpdateHintFlags();
    void Unlink();

    u32 iFlags;
    Transform* pParent;
    Transform* pFirstChild;
    Transform* pNextSibling;
    // Back link of the sibling list, so that a child leaves it without a walk.
    Transform* pPrevSibling;
    Vector3 vTranslation;
    Quaternion qRotation;
    Vector3 vScale;
    Vector3 vShear;
    Quaternion qGlobalRotation;
    Matrix44 mLocalToGlobal;
    Matrix44 mGlobalToLocal;
    float aGlobalAxes[3][3];
};

}  // namespace EngineCore
}  // namespace Velmora
