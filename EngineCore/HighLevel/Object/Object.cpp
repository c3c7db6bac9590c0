// Object: reference counting, hierarchy, bounding volumes and distance clipping.
#include "EngineCore/HighLevel/Object/Object.h"

#include <cmath>

#include "EngineCore/HighLevel/Object/ObjectFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/Resource.h"

namespace Velmora {
namespace EngineCore {

Object::Object()
    : iType(kTypeDummy),
      iFlags(0),
      iState(kStateActive),
      iReferenceCount(1),
      iID(0),
      iSectorIndex(-1),
      fActivationDistance(100.0f),
      fDeactivationDistance(100.0f),
      fClippingNearDistance(100.0f),
      fClippingFarDistance(125.0f),
      fClippingFadeTime(0.5f),
      fClippingFadeState(0.0f),
      fClippingOpacity(0.0f),
      pModel(nullptr),
      pParent(nullptr),
      pScene(nullptr),
      oBoundingBox(Vector3(0, 0, 0), Vector3(0, 0, 0)),
      oBoundingSphere(Vector3(0, 0, 0), 0.0f),
      fBoundingSphereCenterDistance(0.0f),
      iLinkedJoint(kNoJoint),
      aAttributes(),
      pAIController(nullptr),
      pAnimController(nullptr),
      pNAVController(nullptr),
      pDYNController(nullptr),
      pSoundController(nullptr) {}

Object::~Object() {
    for (u32 i = aLinkedResources.GetCount(); i-- > 0;) aLinkedResources[i]->Release();
    aLinkedResources.RemoveAll(true, true);
}

ObjectFactory* Object::GetFactory() { return Kernel::GetInstance()->GetObjectFactory(); }

void Object::Release() {
    if (--iReferenceCount != 0) return;
    ObjectFactory* factory = GetFactory();
    if (factory) factory->RemoveObject(this);
}

void Object::SetActivationDistances(float activation, float deactivation) {
    fActivationDistance = activation;
    fDeactivationDistance = deactivation;
}

void Object::SetClipping(float nearDistance, float farDistance, float fadeTime) {
    fClippingNearDistance = nearDistance;
    fClippingFarDistance = farDistance;
    fClippingFadeTime = fadeTime;
}

bool Object::IsAncestorOf(const Object* other) const {
    for (const Object* up = other ? other->pParent : nullptr; up; up = up->pParent) {
        if (up == this) return true;
    }
    return false;
}

bool Object::SetParent(Object* parent, bool keepGlobal) {
    if (parent == pParent) return true;
    if (parent == this || IsAncestorOf(parent)) return false;
    if (iFlags & kFlagLinkedToParentSkeletonJoint) SetTransformLinkedToParentSkeletonJoint(kNoJoint);
    pParent = parent;
    if (parent) {
        AddRef();
        iFlags |= kFlagHasParent;
        oTransform.SetParent(&parent->oTransform, keepGlobal);
        OnParentChanged();
    } else {
        iFlags &= ~kFlagHasParent;
        oTransform.SetParent(nullptr, keepGlobal);
        OnParentChanged();
        Release();  // the parent link's reference; may return the object to the factory
    }
    return true;
}

void Object::OnParentChanged() {
    oTransform.Invalidate();
    oTransform.Update();
    UpdateBoundingVolumesInternal();
}

void Object::SetScene(Scene* scene) {
    if (scene == pScene) return;
    pScene = scene;
    if (scene)
        AddRef();
    else
        Release();  // the scene link's reference
}

void Object::SetNeverActive(bool never) {
    if (never)
        iFlags |= kFlagNeverActive;
    else
        iFlags &= ~kFlagNeverActive;
}

bool Object::Update(bool force) {
    bool moved = force;
    if (force || oTransform.IsOutOfDate()) {
        oTransform.Update();
        moved = true;
    }
    const bool changed = moved;
    if (changed || (iState & kStateBoundingVolumesOutOfDate)) UpdateBoundingVolumesInternal();
    return changed;
}

void Object::UpdateBoundingVolumes() {
    if (iState & kStateBoundingVolumesOutOfDate) UpdateBoundingVolumesInternal();
}

Vector3 Object::GetGlobalPosition() const {
    if (!pParent) return oTransform.GetTranslation();
    if (oTransform.IsOutOfDate()) return oTransform.ComputeGlobalTranslation();
    const Matrix44& m = oTransform.GetLocalToGlobalMatrix();
    const float w = m.m[15];
    if (std::fabs(w) < 1e-6f) return Vector3(0, 0, 0);
    const Vector3 row = m.GetTranslation();
    return Vector3(row.x / w, row.y / w, row.z / w);
}

// The attribute blocks that give a box (shape, occluder, group, sensor, light, reflector,
// projector and sfx, asked in that order) join the engine with their classes; an object without
// one gets a unit cube around its global position.
void Object::UpdateBoundingVolumesInternal() {
    const Vector3 position = GetGlobalPosition();
    const Vector3 half(0.5f, 0.5f, 0.5f);
    oBoundingBox = Box(position - half, position + half);
    oBoundingSphere.center = (oBoundingBox.min + oBoundingBox.max) * 0.5f;
    oBoundingSphere.radius = (oBoundingBox.max - oBoundingBox.min).GetLength() * 0.5f;
    fBoundingSphereCenterDistance = oBoundingSphere.center.GetLength();
    iState &= ~kStateBoundingVolumesOutOfDate;
}

void Object::InvalidateBoundingVolumesInternal(bool toParent, bool) {
    iState |= kStateBoundingVolumesOutOfDate;
    if (toParent && pParent) pParent->InvalidateBoundingVolumesInternal(true, false);
}

void Object::UpdateDistanceClipping(float distance, float dt) {
    if (!(iFlags & kFlagDistanceClipping)) return;
    const float fade = fClippingFadeTime;
    if (fade <= 1e-6f) {
        if (distance <= fClippingNearDistance)
            fClippingOpacity = 1.0f;
        else if (distance >= fClippingFarDistance)
            fClippingOpacity = 0.0f;
        return;
    }
    float state = fClippingFadeState;
    if (distance <= fClippingNearDistance) {
        if (state < fade) state = std::fmin(fade, dt + std::fmax(0.0f, state));
    } else if (distance >= fClippingFarDistance) {
        if (state > -fade) state = std::fmax(-fade, std::fmin(0.0f, state) - dt);
    } else if (state > 0.0f && state < fade) {
        state = std::fmin(fade, state + dt);
    } else if (state < 0.0f && state > -fade) {
        state = std::fmax(-fade, state - dt);
    }
    if (state == fClippingFadeState) return;
    fClippingFadeState = state;
    fClippingOpacity = state >= 0.0f ? state / fade : (state + fade) / fade;
}

// Only a shape parent's skinned mesh can drive the transform; until shapes are part of the engine
// the key and the flag are all there is to record.
void Object::SetTransformLinkedToParentSkeletonJoint(u32 jointKey) {
    if (jointKey == iLinkedJoint) return;
    iLinkedJoint = jointKey;
    if (jointKey != kNoJoint)
        iFlags |= kFlagLinkedToParentSkeletonJoint;
    else
        iFlags &= ~kFlagLinkedToParentSkeletonJoint;
}

}  // namespace EngineCore
}  // namespace Velmora
