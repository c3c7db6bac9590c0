// ObjectProjectorAttributes: settings, map references, projection and frustum, the record section,
// copying and searches.
#include "EngineCore/HighLevel/Object/ObjectProjectorAttributes.h"

#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/Math/MathConstants.h"

namespace Velmora {
namespace EngineCore {

namespace {
const float kMinClip = 0.001f;
const float kMinFieldOfView = 0.001f;
}  // namespace

ObjectProjectorAttributes::ObjectProjectorAttributes()
    : iFlags(0),
      iClipMask(1),
      iBlendMode(0),
      iMapKind(kMapKindNone),
      fClipMin(0.1f),
      fClipMax(50.0f),
      fAspect(1.0f),
      fFieldOfView(0.5235988f),
      fOrthoSize(2.0f),
      oColor(0x7F7F7FFFu),
      pMap(nullptr) {
    mProjection.CreateIdentity();
    for (u32 i = 0; i < Frustum::kPlaneCount; ++i) oFrustum.SetPlane(i, Plane(0.0f, 1.0f, 0.0f, 0.0f));
}

Resource::Type ObjectProjectorAttributes::GetMapResourceType(u8 kind) {
    switch (kind) {
        case kMapKindTexture:
            return Resource::kTypeTexture;
        case kMapKindTextureClip:
            return Resource::kTypeTextureClip;
        case kMapKindRenderMap:
            return Resource::kTypeRenderMap;
        case kMapKindMovie:
            return Resource::kTypeMovie;
        case kMapKindPixelMap:
            return Resource::kTypePixelMap;
        default:
            return Resource::kTypeNone;
    }
}

void ObjectProjectorAttributes::SetMapAsUnknown() {
    if (pMap && GetMapResourceType(iMapKind) != Resource::kTypeNone) pMap->Release();
    pMap = nullptr;
    iMapKind = kMapKindNone;
}

void ObjectProjectorAttributes::SetMap(MapKind kind, Resource* map) {
    if (map == pMap) return;
    SetMapAsUnknown();
    if (!map || GetMapResourceType(kind) == Resource::kTypeNone) return;
    iMapKind = kind;
    pMap = map;
    map->AddRef();
}

void ObjectProjectorAttributes::OnProjectionChanged() {
    UpdateProjectionMatrix();
    if (GetObject()) GetObject()->InvalidateBoundingVolumesInternal(true, false);
}

void ObjectProjectorAttributes::SetOrthographic(bool orthographic) {
    iFlags = orthographic ? (iFlags | kFlagOrthographic) : (iFlags & ~kFlagOrthographic);
    OnProjectionChanged();
}

void ObjectProjectorAttributes::SetClipMin(float distance) {
    fClipMin = distance > kMinClip ? distance : kMinClip;
    OnProjectionChanged();
}

void ObjectProjectorAttributes::SetClipMax(float distance) {
    fClipMax = distance;
    OnProjectionChanged();
}

void ObjectProjectorAttributes::SetAspect(float aspect) {
    fAspect = aspect;
    OnProjectionChanged();
}

void ObjectProjectorAttributes::SetOrthoSize(float size) {
    fOrthoSize = size;
    OnProjectionChanged();
}

void ObjectProjectorAttributes::SetPerspFov(float angle) {
    if (angle > kTwoPi) angle = kTwoPi;
    fFieldOfView = angle > kMinFieldOfView ? angle : kMinFieldOfView;
    OnProjectionChanged();
}

void ObjectProjectorAttributes::SetupFrustum() {
    Matrix44 view;
    if (GetObject())
        view = GetObject()->GetTransform().GetGlobalToLocalMatrix();
    else
        view.CreateIdentity();
    oFrustum.Setup(view, mProjection);
}

void ObjectProjectorAttributes::UpdateProjectionMatrix() {
    const float n = fClipMin;
    const float f = fClipMax;
    const float s = fAspect;
    if (iFlags & kFlagOrthographic) {
        const float h = fOrthoSize;
        mProjection.CreateOrtho(Vector2(-s * h * 0.5f, -h * 0.5f), Vector2(s * h * 0.5f, h * 0.5f), n, f, false);
    } else {
        mProjection.CreatePersp(s * fFieldOfView, fFieldOfView, n, f, false);
    }
    SetupFrustum();
}

void ObjectProjectorAttributes::OnObjectUpdate() { SetupFrustum(); }

void ObjectProjectorAttributes::OnObjectChanged() {
    if (GetObject()) UpdateProjectionMatrix();
}

bool ObjectProjectorAttributes::Load(File& file, u8 version) {
    if (version <= 37) return true;
    if (!file.BeginReadSection()) return false;
    SetMapAsUnknown();
    file >> iFlags >> fClipMin >> fClipMax >> fAspect >> fFieldOfView >> fOrthoSize >> oColor >> iBlendMode >> iMapKind;
    String name;
    file >> name;
    if (version >= 47) file >> iClipMask;
    const Resource::Type type = GetMapResourceType(iMapKind);
    // A map that cannot be found leaves no map under the kind as read.
    if (name.GetLength() != 0 && type != Resource::kTypeNone) pMap = ResourceFactory::GetPackResource(type, name);
    UpdateProjectionMatrix();
    file.EndReadSection();
    return true;
}

bool ObjectProjectorAttributes::Save(File& file) {
    if (!file.BeginWriteSection()) return false;
    file << iFlags << fClipMin << fClipMax << fAspect << fFieldOfView << fOrthoSize << oColor << iBlendMode << iMapKind;
    file << (pMap ? pMap->GetName() : String());
    file << iClipMask;
    file.EndWriteSection();
    return true;
}

bool ObjectProjectorAttributes::Copy(const Object* source) {
    const ObjectProjectorAttributes* other =
        static_cast<const ObjectProjectorAttributes*>(source->GetAttributes(Object::kTypeProjector));
    if (!other) return true;
    fClipMin = other->fClipMin;
    fClipMax = other->fClipMax;
    fAspect = other->fAspect;
    fFieldOfView = other->fFieldOfView;
    fOrthoSize = other->fOrthoSize;
    oColor = other->oColor;
    iBlendMode = other->iBlendMode;
    iFlags = other->iFlags;
    mProjection = other->mProjection;
    oFrustum = other->oFrustum;
    iClipMask = other->iClipMask;
    if (GetMapResourceType(other->iMapKind) == Resource::kTypeNone)
        SetMapAsUnknown();
    else
        SetMap(static_cast<MapKind>(other->iMapKind), other->pMap);
    return true;
}

bool ObjectProjectorAttributes::SearchReferencedResources(Resource::Type type, ResourceRefList& list,
                                                          bool modifiedOnly, bool excludeModels) {
    const Resource::Type mapType = GetMapResourceType(iMapKind);
    if (!pMap || mapType == Resource::kTypeNone) return false;
    bool found = false;
    if (type == mapType || type == Resource::kTypeAll) found = pMap->AddReferenceTo(list, modifiedOnly);
    if (pMap->SearchReferencedResources(type, list, modifiedOnly, excludeModels)) found = true;
    return found;
}

bool ObjectProjectorAttributes::ComputeBoundingBox(Box& box) {
    // A corner whose planes do not meet stays at the origin.
    Vector3 corners[8] = {};
    u32 count = 0;
    for (u32 depth = Frustum::kPlaneFar; depth <= Frustum::kPlaneNear; ++depth) {
        for (u32 side = Frustum::kPlaneRight; side <= Frustum::kPlaneLeft; ++side) {
            for (u32 vertical = Frustum::kPlaneBottom; vertical <= Frustum::kPlaneTop; ++vertical) {
                oFrustum.GetPlane(depth).ComputeIntersectionPoint(oFrustum.GetPlane(side), oFrustum.GetPlane(vertical),
                                                                  corners[count++]);
            }
        }
    }
    box = Box::Around(corners, 8);
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
