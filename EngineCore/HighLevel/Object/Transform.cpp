// Transform: cache rebuilding, conversions between local, parent and global space, setters and
// re-parenting.
#include "EngineCore/HighLevel/Object/Transform.h"

#include <cmath>
#include <cstring>

namespace Velmora {
namespace EngineCore {

namespace {
// Keeps an object's local translation, rotation, scale and shear, and derives from them and from
// its parent the cached matrices, global rotation and global axes. Setters change the local values
// and call Invalidate, which marks the transform and its whole subtree stale; the rebuilding waits
// for Update, which refreshes a stale parent first. Queries on a stale transform work from the
// local values and the parent chain instead. The inheritance flags choose which parts of the
// parent reach the child. Rotation products read left to right, the local rotation first and the
// parent's after it.
constexpr float kInvSqrt3 = 0.57735026f;

bool IsZero(const Vector3& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

// A w of 1 and a w of -1 are the same rotation, so both count as none. The comparison is exact.
bool IsIdentity(const Quaternion& q) { return q.x == 0.0f && q.y == 0.0f && q.z == 0.0f && std::fabs(q.w) == 1.0f; }

// A zero (or nearly zero) scale divides to 0 rather than to infinity.
float SafeReciprocal(float value) { return std::fabs(value) < 1e-6f ? 0.0f : 1.0f / value; }

float MaxComponent(const Vector3& v) { return std::fmax(v.x, std::fmax(v.y, v.z)); }

// Each component of a within 1e-6 of b's, or of its negation.
bool EqualOrOpposite(const Vector3& a, const Vector3& b) {
    const bool equal = std::fabs(a.x - b.x) <= 1e-6f && std::fabs(a.y - b.y) <= 1e-6f && std::fabs(a.z - b.z) <= 1e-6f;
    const bool opposite =
        std::fabs(a.x + b.x) <= 1e-6f && std::fabs(a.y + b.y) <= 1e-6f && std::fabs(a.z + b.z) <= 1e-6f;
    return equal || opposite;
}

const Vector3 kUnitAxes[3] = {Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1)};
}  // namespace

// Starts stale, so queries that test the flag use the local values until the first Update.
Transform::Transform()
    : iFlags(kFlagAllInheritance | kFlagOutOfDate),
      pParent(nullptr),
      pFirstChild(nullptr),
      pNextSibling(nullptr),
      pPrevSibling(nullptr),
      vTranslation(0, 0, 0),
      qRotation(0, 0, 0, 1),
      vScale(1, 1, 1),
      vShear(0, 0, 0),
      qGlobalRotation(0, 0, 0, 1) {
    mLocalToGlobal.CreateIdentity();
    mGlobalToLocal.CreateIdentity();
    for (u32 row = 0; row < 3; ++row) {
        for (u32 column = 0; column < 3; ++column) aGlobalAxes[row][column] = row == column ? 1.0f : 0.0f;
    }
}

void Transform::SetInheritanceOption(u32 option, bool enabled) {
    if (option > 4) return;
    // Options 0 to 4 map to five consecutive bits starting at the parent translation bit, so those
    // flags must keep their order. The local values are not adjusted, so the object can move in
    // global space.
    const u32 bit = kFlagInheritsParentTranslation << option;
    iFlags = enabled ? (iFlags | bit) : (iFlags & ~bit);
    Invalidate();
}

bool Transform::GetInheritanceOption(u32 option) const {
    return option <= 4 && Has(kFlagInheritsParentTranslation << option);
}

// With the conjugate on the left, turning by a and then by b equals turning by a * b. The order of
// every rotation product here depends on this.
Vector3 Transform::RotateVector(const Quaternion& q, const Vector3& v) {
    const Quaternion r = q.GetConjugate() * Quaternion(v.x, v.y, v.z, 0.0f) * q;
    return Vector3(r.x, r.y, r.z);
}

Quaternion Transform::Slerp(const Quaternion& from, Quaternion to, float t) {
    float c = from.x * to.x + from.y * to.y + from.z * to.z + from.w * to.w;
    // A quaternion and its negation are the same rotation. Flipping one when the dot product is
    // negative takes the shorter way round: -0.8 becomes 0.8.
    if (c < 0.0f) {
        to = Quaternion(-to.x, -to.y, -to.z, -to.w);
        c = -c;
    }
    float a = 1.0f - t, b = t;
    // For nearly equal rotations the sine below approaches zero, so the linear weights are kept.
    // This also keeps a dot product rounded to just above 1 away from acos. At a dot product of 0
    // and t = 0.5, both weights are about 0.707.
    if (1.0f - c > 1e-6f) {
        const float theta = std::acos(c);
        const float s = std::sin(theta);
        a = std::sin((1.0f - t) * theta) / s;
        b = std::sin(t * theta) / s;
    }
    return Quaternion(from.x * a + to.x * b, from.y * a + to.y * b, from.z * a + to.z * b, from.w * a + to.w * b);
}

// Visits the whole subtree, so no descendant stays current under a stale ancestor. Update relies
// on that when it asks only its direct parent whether it is stale.
void Transform::Invalidate() {
    iFlags |= kFlagOutOfDate;
    for (Transform* child = pFirstChild; child; child = child->pNextSibling) child->Invalidate();
}

void Transform::SetFlags(u32 flags) {
    // The parent bit has to match the real link, so it is kept from this transform and not taken
    // from the argument.
    iFlags = (flags & ~(kFlagHasParent | kFlagOutOfDate)) | (iFlags & kFlagHasParent);
    Invalidate();
}

void Transform::SetLocalValues(const Vector3& translation, const Quaternion& rotation, const Vector3& scale,
                               const Vector3& shear) {
    vTranslation = translation;
    qRotation = rotation;
    vScale = scale;
    vShear = shear;
    // Works the hint bits out from the values, whereas the single setters just raise their own
    // bit.
    UpdateHintFlags();
    Invalidate();
}

void Transform::CopyValues(const Transform& source) {
    if (&source == this) return;
    // Inheritance options and hints come from the source, but the parent link is not copied, so
    // its bit stays this transform's own.
    iFlags = (source.iFlags & ~kFlagHasParent) | (iFlags & kFlagHasParent);
    vTranslation = source.vTranslation;
    qRotation = source.qRotation;
    vScale = source.vScale;
    vShear = source.vShear;
    qGlobalRotation = source.qGlobalRotation;
    mLocalToGlobal = source.mLocalToGlobal;
    mGlobalToLocal = source.mGlobalToLocal;
    std::memcpy(aGlobalAxes, source.aGlobalAxes, sizeof(aGlobalAxes));
    // The copied caches were built under the source's parent, so they are marked stale at once.
    Invalidate();
}

// The step-by-step conversions skip a part whose bit is clear. Translation, rotation and shear are
// compared exactly, while scale has a tolerance: 1.0005 counts as no scale there, though Update
// still puts it into the matrices.
void Transform::UpdateHintFlags() {
    iFlags &= ~(kFlagHasTranslation | kFlagHasRotation | kFlagHasScale | kFlagHasShear);
    if (!IsZero(vTranslation)) iFlags |= kFlagHasTranslation;
    if (!IsIdentity(qRotation)) iFlags |= kFlagHasRotation;
    if (std::fabs(vScale.x - 1.0f) >= 0.001f || std::fabs(vScale.y - 1.0f) >= 0.001f ||
        std::fabs(vScale.z - 1.0f) >= 0.001f)
        iFlags |= kFlagHasScale;
    if (!IsZero(vShear)) iFlags |= kFlagHasShear;
}

void Transform::Update() {
    // Setters raise their bit even for a neutral value such as a zero translation, so the bits are
    // worked out again here.
    UpdateHintFlags();
    if (Has(kFlagHasRotation)) {
        const float norm = qRotation.x * qRotation.x + qRotation.y * qRotation.y + qRotation.z * qRotation.z +
                           qRotation.w * qRotation.w;
        // The normalised rotation is written back, which removes the drift of repeated Rotate
        // calls. A quaternion of almost no length is left alone, as dividing by it would blow up.
        if (norm > 1e-6f) {
            const float inverse = 1.0f / std::sqrt(norm);
            qRotation =
                Quaternion(qRotation.x * inverse, qRotation.y * inverse, qRotation.z * inverse, qRotation.w * inverse);
        }
    }
    if (!Has(kFlagHasParent)) {
        mLocalToGlobal.CreateTransfo(vTranslation, qRotation, vScale, vShear);
        mGlobalToLocal.CreateTransfoInv(vTranslation, qRotation, vScale, vShear);
        qGlobalRotation = qRotation;
    } else {
        // The recursion refreshes the chain from the topmost stale ancestor down, so the parent's
        // caches can be used below.
        if (pParent->IsOutOfDate()) pParent->Update();
        qGlobalRotation = qRotation;
        if (Has(kFlagInheritsParentRotation)) pParent->LocalToGlobal(qGlobalRotation);
        const Vector3 position = ComputeGlobalPosition();
        if (Has(kFlagInheritsParentScale)) {
            Matrix44 local, localInverse;
            local.CreateTransfo(vTranslation, qRotation, vScale, vShear);
            localInverse.CreateTransfoInv(vTranslation, qRotation, vScale, vShear);
            // Row vectors: p * L * Mparent, and p * Gparent * L^-1.
            mLocalToGlobal.SetProduct(pParent->mLocalToGlobal, local);
            mGlobalToLocal.SetProduct(localInverse, pParent->mGlobalToLocal);
            // The product carries the child's translation through the parent's rotation and scale
            // together. When one of these two options is off, the position worked out above
            // replaces that result.
            if (!(Has(kFlagTranslationAffectedByParentRotation) && Has(kFlagTranslationAffectedByParentScale))) {
                mLocalToGlobal.SetColumn3(3, position);
                // The inverse must first undo the new position, so its translation is the negated
                // position taken through its own 3x3 part. With a scale of 2 and a position of
                // (10, 0, 0), that gives (-5, 0, 0).
                mGlobalToLocal.SetColumn3(
                    3, mGlobalToLocal.TransformVector33(Vector3(-position.x, -position.y, -position.z)));
            }
        } else {
            // The parent's scale stays out of the axes here. It can still act on the position,
            // through the translation options.
            mLocalToGlobal.CreateTransfo(position, qGlobalRotation, vScale, vShear);
            mGlobalToLocal.CreateTransfoInv(position, qGlobalRotation, vScale, vShear);
        }
    }
    // The cached axes come from the global rotation alone, so they carry neither scale nor shear.
    for (u32 axis = 0; axis < 3; ++axis) {
        const Vector3 row =
            IsIdentity(qGlobalRotation) ? kUnitAxes[axis] : RotateVector(qGlobalRotation, kUnitAxes[axis]);
        aGlobalAxes[axis][0] = row.x;
        aGlobalAxes[axis][1] = row.y;
        aGlobalAxes[axis][2] = row.z;
    }
    // Cleared last, once all the caches agree with the local values.
    iFlags &= ~kFlagOutOfDate;
}

Vector3 Transform::ComputeGlobalPosition() const {
    // Without a parent, or without inheriting its translation, the local translation already is
    // the global position.
    if (!pParent || !Has(kFlagInheritsParentTranslation)) return vTranslation;
    Vector3 position = vTranslation;
    // The two options decide how the parent moves the offset. Under a parent at (10, 0, 0) with a
    // scale of 2, a translation of (3, 0, 0) ends at x = 16 when scale affects it and at x = 13
    // when it does not.
    pParent->LocalToGlobal(position, true, Has(kFlagTranslationAffectedByParentRotation),
                           Has(kFlagTranslationAffectedByParentScale), true);
    return position;
}

// Does not test the stale flag, so it is right only after an Update. A w close to zero gives the
// origin and avoids the division.
Vector3 Transform::GetCachedGlobalPosition() const {
    const float w = mLocalToGlobal.m[15];
    if (std::fabs(w) < 1e-6f) return Vector3(0, 0, 0);
    const Vector3 row = mLocalToGlobal.GetTranslation();
    return Vector3(row.x / w, row.y / w, row.z / w);
}

Vector3 Transform::GetGlobalPosition() const {
    return IsOutOfDate() ? ComputeGlobalPosition() : GetCachedGlobalPosition();
}

void Transform::LocalToParent(Vector3& v, bool t, bool r, bool s, bool sh) const {
    // Scale, shear and rotation leave a zero vector at zero, so only the translation matters for
    // it.
    if (!IsZero(v)) {
        if (s && Has(kFlagHasScale)) v = Vector3(v.x * vScale.x, v.y * vScale.y, v.z * vScale.z);
        if (sh && Has(kFlagHasShear)) {
            // y first, so that the result is the shear of the cached matrices.
            v.y += vShear.z * v.z;
            // Uses the y already changed above. With a shear of (0.5, 0, 2), the vector (0, 1, 1)
            // gets y = 3 and then x = 1.5; the other order would give x = 0.5.
            v.x += vShear.x * v.y + vShear.y * v.z;
        }
        if (r && Has(kFlagHasRotation)) v = RotateVector(qRotation, v);
    }
    if (t && Has(kFlagHasTranslation)) v = v + vTranslation;
}

// Takes translation, rotation and scale off in the reverse of the order in which LocalToParent
// puts them on.
void Transform::ParentToLocal(Vector3& v, bool t, bool r, bool s, bool) const {
    if (t && Has(kFlagHasTranslation)) v = v - vTranslation;
    if (IsZero(v)) return;
    if (r && Has(kFlagHasRotation)) v = RotateVector(qRotation.GetConjugate(), v);
    if (s && Has(kFlagHasScale)) {
        v = Vector3(v.x * SafeReciprocal(vScale.x), v.y * SafeReciprocal(vScale.y), v.z * SafeReciprocal(vScale.z));
    }
}

void Transform::LocalToGlobal(Vector3& v, bool t, bool r, bool s, bool sh) const {
    // The matrix holds rotation, scale and shear together, so it can serve only when all three are
    // wanted. Translation can still be chosen, by using the 3x4 or the 3x3 product.
    if (r && s && sh && !IsOutOfDate()) {
        v = t ? mLocalToGlobal.TransformVector34(v) : mLocalToGlobal.TransformVector33(v);
        return;
    }
    LocalToParent(v, t, r, s, sh);
    if (!pParent) return;
    const bool translationInherited = t && Has(kFlagInheritsParentTranslation);
    // The own translation comes off again because the global position added at the end already
    // contains it. With the child at (3, 0, 0) under a parent at (10, 0, 0) with a scale of 2, and
    // everything inherited, the point (1, 0, 0) goes 4, 1, 2 and then 2 + 16 = 18, as the matrix
    // gives.
    if (translationInherited) v = v - vTranslation;
    if (Has(kFlagInheritsParentRotation)) pParent->LocalToGlobal(v, false, r, s && Has(kFlagInheritsParentScale), sh);
    if (translationInherited) v = v + GetGlobalPosition();
}

void Transform::GlobalToLocal(Vector3& v, bool t, bool r, bool s, bool sh) const {
    if (pParent) {
        if (Has(kFlagInheritsParentScale)) {
            // The parent converts first, so the recursion works from the root down to this
            // transform.
            pParent->GlobalToLocal(v, t, r, s, sh);
        } else {
            const bool translationInherited = t && Has(kFlagInheritsParentTranslation);
            if (translationInherited) v = v - GetGlobalPosition();
            if (Has(kFlagInheritsParentRotation)) pParent->GlobalToLocal(v, false, r, false, true);
            // ParentToLocal takes the translation off again, so it is added here to balance that.
            // For a child at x = 3 under an unscaled parent at x = 10, the global point 15 becomes
            // 2, then 5, and ends as 2.
            if (translationInherited) v = v + vTranslation;
        }
    }
    ParentToLocal(v, t, r, s, sh);
}

void Transform::GlobalToParent(Vector3& v, bool t, bool r, bool s, bool sh) const {
    // Without a parent, global and parent space are the same and v stays as it is.
    if (pParent) pParent->GlobalToLocal(v, t, r, s, sh);
}

void Transform::LocalToGlobal(Sphere& sphere) const {
    LocalToGlobal(sphere.center, true, true, true, true);
    sphere.radius *= MaxComponent(vScale);
}

void Transform::GlobalToLocal(Sphere& sphere) const {
    GlobalToLocal(sphere.center, true, true, true, true);
    // A vector with three equal components of r / sqrt(3) has length r. Scaling it and measuring
    // it again gives the new radius: 3 becomes 1.5 under a scale of 2, while an uneven scale mixes
    // the axes, so (2, 1, 1) gives about 2.6.
    const float r = sphere.radius * kInvSqrt3;
    Vector3 extent(r, r, r);
    GlobalToLocal(extent, false, false, true, true);
    sphere.radius = extent.GetLength();
}

void Transform::LocalToParent(Sphere& sphere) const {
    LocalToParent(sphere.center, true, true, true, true);
    const float r = sphere.radius * kInvSqrt3;
    Vector3 extent(r, r, r);
    LocalToParent(extent, false, true, true, true);
    sphere.radius = extent.GetLength();
}

void Transform::LocalToGlobal(Quaternion& q) const {
    for (const Transform* current = this; current; current = current->pParent) {
        // A current transform's cached rotation already contains its ancestors, so the walk ends
        // there. Stale ones add only their own rotation, and the walk goes on up until a rotation
        // is not inherited.
        if (!current->IsOutOfDate()) {
            q = q * current->qGlobalRotation;
            return;
        }
        if (current->Has(kFlagHasRotation)) q = q * current->qRotation;
        if (!current->pParent || !current->Has(kFlagInheritsParentRotation)) return;
    }
}

void Transform::GlobalToLocal(Quaternion& q) const {
    // The global rotation is the own one followed by the parent's, so the parent's has to be
    // removed first, from the right-hand end.
    if (pParent && Has(kFlagInheritsParentRotation)) pParent->GlobalToLocal(q);
    if (Has(kFlagHasRotation)) q = q * qRotation.GetConjugate();
}

void Transform::SetTranslation(const Vector3& v, Space space) {
    switch (space) {
        case kParentSpace:
            vTranslation = v;
            break;
        case kGlobalSpace:
            vTranslation = v;
            if (pParent && Has(kFlagInheritsParentTranslation))
                pParent->GlobalToLocal(vTranslation, true, true, true, true);
            break;
        default:  // the object's own space, and any value that is not a space
            // A position in the object's own space is taken as a step from where it is now, turned
            // into the parent's axes, just as in Translate.
            vTranslation = vTranslation + (Has(kFlagHasRotation) ? RotateVector(qRotation, v) : v);
            break;
    }
    iFlags |= kFlagHasTranslation;
    Invalidate();
}

void Transform::Translate(const Vector3& v, Space space) {
    switch (space) {
        case kParentSpace:
            vTranslation = vTranslation + v;
            break;
        case kGlobalSpace: {
            Vector3 step = v;
            if (pParent) {
                // The step is a direction, so the parent's translation stays out. If the parent's
                // scale of 2 affects translations, a global step of 4 becomes a local step of 2.
                pParent->GlobalToLocal(step, false, Has(kFlagTranslationAffectedByParentRotation),
                                       Has(kFlagTranslationAffectedByParentScale), true);
            }
            vTranslation = vTranslation + step;
            break;
        }
        default:  // the object's own space, and any value that is not a space
            vTranslation = vTranslation + (Has(kFlagHasRotation) ? RotateVector(qRotation, v) : v);
            break;
    }
    iFlags |= kFlagHasTranslation;
    Invalidate();
}

void Transform::SetRotation(const Quaternion& q, Space space) {
    switch (space) {
        case kParentSpace:
            qRotation = q;
            break;
        case kGlobalSpace:
            qRotation = q;
            if (pParent && Has(kFlagInheritsParentRotation)) pParent->GlobalToLocal(qRotation);
            break;
        default:  // the object's own space, and any value that is not a space
            // Setting a rotation in the object's own space means turning it further. Rotate raises
            // the flag and invalidates, so nothing is left to do here.
            Rotate(q, kLocalSpace);
            return;
    }
    iFlags |= kFlagHasRotation;
    Invalidate();
}

void Transform::Rotate(const Quaternion& q, Space space) {
    switch (space) {
        case kParentSpace:
            // On the right, the turn applies after the present rotation and so goes about the
            // parent's axes.
            qRotation = qRotation * q;
            break;
        case kGlobalSpace:
            // A turn about the world's axes is, in the parent's frame, the same turn conjugated by the
            // parent's global rotation G: the global orientation L * G becomes L * G * q.
            if (pParent && Has(kFlagInheritsParentRotation)) {
                // This getter also works while the parent is stale, so no Update is needed first.
                const Quaternion g = pParent->GetCurrentGlobalRotation();
                qRotation = qRotation * (g * q * g.GetConjugate());
            } else {
                qRotation = qRotation * q;
            }
            break;
        default:  // the object's own space, and any value that is not a space
            // On the left, the turn applies before the present rotation and so goes about the
            // object's own axes.
            qRotation = q * qRotation;
            break;
    }
    iFlags |= kFlagHasRotation;
    Invalidate();
}

// Only the position turns around the pivot; the object's own rotation is not changed. In parent
// space, a half turn about z around (1, 0, 0) takes a translation of (3, 0, 0) to (-1, 0, 0).
void Transform::RotateAround(const Vector3& pivot, const Quaternion& q, Space space) {
    switch (space) {
        case kParentSpace:
            SetTranslation(pivot + TurnAround(q, vTranslation - pivot), kParentSpace);
            return;
        case kGlobalSpace:
            // The global position turns around the world point, then goes back into the parent's frame.
            if (!pParent) return RotateAround(pivot, q, kParentSpace);
            SetTranslation(pivot + TurnAround(q, GetGlobalPosition() - pivot), kGlobalSpace);
            return;
        case kLocalSpace: {
            // The object's own origin turns around the point of its own frame, then goes to the parent's.
            Vector3 moved = pivot + TurnAround(q, Vector3(-pivot.x, -pivot.y, -pivot.z));
            // The result is a point in the object's own frame, so it takes the whole local
            // transform to become a translation in the parent's.
            LocalToParent(moved, true, true, true, true);
            SetTranslation(moved, kParentSpace);
            return;
        }
        default:
            // An unknown space changes nothing here, while the other setters treat it as the
            // object's own.
            return;
    }
}

// The opposite sense to RotateVector: q * d * conj(q).
Vector3 Transform::TurnAround(const Quaternion& q, const Vector3& offset) {
    const Quaternion moved = q * Quaternion(offset.x, offset.y, offset.z, 0.0f) * q.GetConjugate();
    return Vector3(moved.x, moved.y, moved.z);
}

Quaternion Transform::GetCurrentGlobalRotation() const {
    if (!IsOutOfDate()) return qGlobalRotation;
    Quaternion q = qRotation;
    if (pParent && Has(kFlagInheritsParentRotation)) pParent->LocalToGlobal(q);
    return q;
}

void Transform::Target(const Vector3& target, const Vector3& up, float factor, Space space) {
    const Vector3 position = GetGlobalPosition();
    Vector3 aim = target, upward = up;
    if (space == kParentSpace && pParent) {
        // The target is a point and takes the translation too. The up vector is a direction, so
        // translation and scale stay out of it.
        pParent->LocalToGlobal(aim, true, true, true, true);
        pParent->LocalToGlobal(upward, false, true, false, true);
    } else if (space == kLocalSpace) {
        LocalToGlobal(aim, true, true, true, true);
        LocalToGlobal(upward, false, true, false, true);
    }
    // A target at the object's own position gives no direction to look in. In these cases the
    // rotation stays as it was.
    if (aim == position || IsZero(upward) || factor < 0.0f) return;
    upward.Normalize();
    Vector3 direction = (aim - position).GetNormalized();
    // An up vector along the line of sight would make the cross product below vanish, so another
    // one is built from the object's present x axis.
    if (EqualOrOpposite(direction, upward)) upward = GetXAxis(kGlobalSpace).Cross(direction).GetNormalized();
    const Vector3 side = direction.Cross(upward).GetNormalized();
    // Recomputed from the other two so that the three axes are perpendicular even when the given
    // up vector leans.
    const Vector3 newUp = side.Cross(direction).GetNormalized();
    Quaternion goal;
    // The object's negative z axis points at the target. Looking along (0, 0, -1) with (0, 1, 0)
    // up gives the side (1, 0, 0), which is the unrotated frame.
    goal.SetAxis(side, newUp, Vector3(-direction.x, -direction.y, -direction.z));
    // The goal is a global rotation, so the blend starts from the current global one. The next
    // line brings the result into the parent's frame.
    qRotation = factor >= 1.0f ? goal : Slerp(GetCurrentGlobalRotation(), goal, factor);
    if (pParent && Has(kFlagInheritsParentRotation)) pParent->GlobalToLocal(qRotation);
    iFlags |= kFlagHasRotation;
    Invalidate();
}

void Transform::InterpolateRotation(const Quaternion& from, const Quaternion& to, Space space, float t) {
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    // In the object's own space SetRotation adds to the present rotation, so repeated calls there
    // accumulate.
    SetRotation(Slerp(from, to, t), space);
}

void Transform::SetScale(const Vector3& scale) {
    vScale = scale;
    // Raised without looking at the value, so that the conversions use the new scale at once. The
    // next Update clears it again for a scale of one.
    iFlags |= kFlagHasScale;
    Invalidate();
}

void Transform::SetShear(const Vector3& shear) {
    vShear = shear;
    iFlags |= kFlagHasShear;
    Invalidate();
}

Vector3 Transform::ComputeGlobalTranslation() const { return ComputeGlobalPosition(); }

// Goes by the local rotation and does not read this transform's cached one, even when that is
// current.
Quaternion Transform::ComputeGlobalRotation() const {
    Quaternion q = qRotation;
    if (pParent && Has(kFlagInheritsParentRotation)) pParent->LocalToGlobal(q);
    return q;
}

Vector3 Transform::ComputeGlobalAxis(u32 axis) const {
    Vector3 v = kUnitAxes[axis];
    // Leaving scale out also means the cached matrix is not used, so this works the same on a
    // stale transform.
    LocalToGlobal(v, false, true, false, true);
    return v;
}

Vector3 Transform::ComputeGlobalXAxis() const { return ComputeGlobalAxis(0); }
Vector3 Transform::ComputeGlobalYAxis() const { return ComputeGlobalAxis(1); }
Vector3 Transform::ComputeGlobalZAxis() const { return ComputeGlobalAxis(2); }

Vector3 Transform::GetAxis(u32 axis, Space space) const {
    switch (space) {
        case kLocalSpace:
            return kUnitAxes[axis];
        case kParentSpace:
            return Has(kFlagHasRotation) ? RotateVector(qRotation, kUnitAxes[axis]) : kUnitAxes[axis];
        case kGlobalSpace:
            // Without a parent, the parent-space axis already is the global one and needs no walk
            // up the chain.
            if (IsOutOfDate()) return pParent ? ComputeGlobalAxis(axis) : GetAxis(axis, kParentSpace);
            return Vector3(aGlobalAxes[axis][0], aGlobalAxes[axis][1], aGlobalAxes[axis][2]);
    }
    return kUnitAxes[axis];
}

float Transform::GetGlobalUniformScale() const {
    // An uneven scale is reduced to its mean: (1, 2, 3) counts as 2, and under an inherited parent
    // scale of 3 the result is 6.
    const float mean = (vScale.x + vScale.y + vScale.z) / 3.0f;
    return pParent && Has(kFlagInheritsParentScale) ? mean * pParent->GetGlobalUniformScale() : mean;
}

// Takes the transform out of its parent's child list only. pParent and the parent flag are left
// for SetParent to change right after.
void Transform::Unlink() {
    if (!pParent) return;
    // With no previous sibling this is the first child, so the parent's list head has to move on
    // instead.
    if (pPrevSibling)
        pPrevSibling->pNextSibling = pNextSibling;
    else if (pParent->pFirstChild == this)
        pParent->pFirstChild = pNextSibling;
    if (pNextSibling) pNextSibling->pPrevSibling = pPrevSibling;
    pNextSibling = nullptr;
    pPrevSibling = nullptr;
}

bool Transform::IsAncestorOf(const Transform* other) const {
    // The walk starts at the parent, so a transform is not its own ancestor. SetParent tests that
    // case separately.
    for (const Transform* up = other ? other->pParent : nullptr; up; up = up->pParent) {
        if (up == this) return true;
    }
    return false;
}

bool Transform::SetParent(Transform* parent, bool keepGlobal) {
    if (parent == pParent) return true;
    // A loop in the tree would keep Invalidate and the walks up the parents from ever ending.
    if (parent == this || IsAncestorOf(parent)) return false;
    if (keepGlobal) {
        const bool wasOutOfDate = IsOutOfDate();
        if (wasOutOfDate) Update();
        // The global matrix is split into values that need no parent. An object without a parent
        // already has such values.
        if (pParent) mLocalToGlobal.ExtractTransfo(vTranslation, qRotation, vScale, vShear);
        if (parent && Has(kFlagInheritsParentTranslation)) {
            const bool byScale = Has(kFlagTranslationAffectedByParentScale);
            // The global position becomes one in the new parent's frame. Under a parent at (10, 0,
            // 0), a global x of 16 becomes 6, or 3 if the parent has a scale of 2 that affects
            // translations.
            parent->GlobalToLocal(vTranslation, true, Has(kFlagTranslationAffectedByParentRotation), byScale, byScale);
            if (Has(kFlagInheritsParentRotation)) {
                parent->GlobalToLocal(qRotation);
                if (Has(kFlagInheritsParentScale)) {
                    // Rotation is off, so the parent's scale is divided out component by
                    // component: 4 under a parent scale of 2 becomes 2.
                    parent->GlobalToLocal(vScale, false, false, true, true);
                    parent->GlobalToLocal(vShear, false, false, true, true);
                }
            }
        }
        // The Update above may have refreshed stale ancestors along the way, so the whole old tree
        // is marked stale again from its root.
        if (pParent && wasOutOfDate) {
            Transform* top = pParent;
            while (top->pParent) top = top->pParent;
            top->Invalidate();
        }
    }
    // Must run while pParent still names the old parent, whose child list it repairs.
    Unlink();
    pParent = parent;
    if (parent) {
        // New children go to the front, so the list runs from the latest added to the earliest.
        pNextSibling = parent->pFirstChild;
        if (pNextSibling) pNextSibling->pPrevSibling = this;
        parent->pFirstChild = this;
        // Update tests this bit and not the pointer, so the two must change together.
        iFlags |= kFlagHasParent;
    } else {
        iFlags &= ~kFlagHasParent;
    }
    // Without keepGlobal the local values are unchanged and now count in the new parent's frame,
    // so the caches of the whole subtree no longer hold.
    Invalidate();
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
