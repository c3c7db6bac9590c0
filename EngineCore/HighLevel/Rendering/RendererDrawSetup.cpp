// The state of one draw that the renderer hands the device: the model matrix (billboards
// included), the joint matrices of a skinned subset, and the visible lights and projectors that
// reach the subset or the terrain box.
#include <cmath>

#include "EngineCore/HighLevel/Graphics/Meshes/GFXMesh.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshInstance.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshSubset.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXSkinningData.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectLightAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectProjectorAttributes.h"
#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/HighLevel/Rendering/RendererObjectAttributes.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneSectorManager.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

namespace Velmora {
namespace EngineCore {

namespace {
// A light whose colour is below this packed value has no red, green or blue.
const u32 kBlack = 256;

float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// A zero-length vector comes back as zero rather than being divided by zero. In the slab test of
// IsLightReaching such an axis projects everything to 0, so it rejects nothing.
Vector3 Normalized(const Vector3& v) {
    const float length = std::sqrt(Dot(v, v));
    return length > 0.0f ? Vector3(v.x / length, v.y / length, v.z / length) : Vector3(0.0f, 0.0f, 0.0f);
}

// The squared distance from the point to the box; 0 inside.
float SquaredDistance(const Vector3& point, const Box& box) {
    // Each axis adds the square of how far the point lies outside the box's interval. With a box
    // from 0 to 10 on every axis, the point (13, 5, -4) gives 9 + 0 + 16 = 25, so a light of range
    // 5 just reaches it. Staying squared spares callers a square root; they compare with range *
    // range.
    const float p[3] = {point.x, point.y, point.z};
    const float lo[3] = {box.min.x, box.min.y, box.min.z};
    const float hi[3] = {box.max.x, box.max.y, box.max.z};
    float sum = 0.0f;
    for (int i = 0; i < 3; ++i) {
        const float d = p[i] < lo[i] ? lo[i] - p[i] : (p[i] > hi[i] ? p[i] - hi[i] : 0.0f);
        sum += d * d;
    }
    return sum;
}

// The comparisons are inclusive, so boxes that only touch count as overlapping.
bool Overlap(const Box& a, const Box& b) {
    return a.min.x <= b.max.x && a.min.y <= b.max.y && a.min.z <= b.max.z && b.min.x <= a.max.x && b.min.y <= a.max.y &&
           b.min.z <= a.max.z;
}

// A light's reach from its inverse range (0 for none).
float Range(const GFXLight& light) {
    // An inverse range of 0.05 gives a reach of 20. Values within kEpsilon of zero are caught
    // first, because the division would otherwise yield a huge or infinite reach.
    return (light.fInvRange > -kEpsilon && light.fInvRange < kEpsilon) ? 0.0f : 1.0f / light.fInvRange;
}

// Whom a light or projector scoped to its parent may reach: the parent itself, its strict
// descendants, or both. Scoped without a parent it reaches nothing.
bool IsInScope(const Object* owner, const Object* object, bool parent, bool descendants) {
    // With neither flag set there is no scoping and every object qualifies, whether or not the
    // owner has a parent.
    if (!parent && !descendants) return true;
    const Object* scope = owner->GetParent();
    if (!scope) return false;
    return (parent && object == scope) || (descendants && scope->IsAncestorOf(object));
}

// The result is null when the object has no projector attributes, so callers test it before use.
// The cast relies on the kTypeProjector slot holding this class.
ObjectProjectorAttributes* ProjectorAttributes(const Object* object) {
    return static_cast<ObjectProjectorAttributes*>(object->GetAttributes(Object::kTypeProjector));
}
}  // namespace

// Without an instance the options are 0 and the object's own matrices are used. The camera is read
// only on the billboard path, so it must be valid there.
void Renderer::SetupModelMatrix(Object* camera, Object* object, GFXMeshInstance* instance) {
    const u32 options = instance ? instance->GetMeshOptions() : 0;
    const Transform& transform = object->GetTransform();
    const u32 billboards = GFXMeshInstance::kMeshOptionPointBillboard | GFXMeshInstance::kMeshOptionAxisBillboard;
    if (!(options & billboards)) {
        pDevice->SetModelMatrix(&transform.GetLocalToGlobalMatrix(), &transform.GetGlobalToLocalMatrix());
        return;
    }
    Vector3 scale = transform.GetScale();
    // A billboard matrix is built from position, facing and scale instead of the object's global
    // matrix, so inherited scale has to be multiplied in by hand. A scale of 2 under a parent with
    // a uniform scale of 3 becomes 6.
    if (object->GetParent() && (transform.GetFlags() & Transform::kFlagInheritsParentScale)) {
        const float parentScale = object->GetParent()->GetTransform().GetGlobalUniformScale();
        scale = Vector3(scale.x * parentScale, scale.y * parentScale, scale.z * parentScale);
    }
    Matrix44 model;
    // The point option wins if both bits are set. A point billboard takes its up direction from
    // the camera, while an axis billboard keeps the object's own Y axis.
    if (options & GFXMeshInstance::kMeshOptionPointBillboard)
        model.CreatePointBillboardTransfo(object->GetGlobalPosition(), camera->GetGlobalPosition(),
                                          camera->GetTransform().GetYAxis(kGlobalSpace), scale);
    else
        model.CreateAxisBillboardTransfo(object->GetGlobalPosition(), camera->GetGlobalPosition(),
                                         transform.GetYAxis(kGlobalSpace), scale);
    // No inverse is at hand for the freshly built matrix, so null is passed in its place.
    pDevice->SetModelMatrix(&model, nullptr);
}

void Renderer::SetupSkinning(const GFXMesh* mesh, const GFXMeshInstance* instance, const GFXMeshSubset* subset) {
    Array<const Matrix44*>& matrices = pDevice->oStageInput.aJointMatrices;
    // The list is emptied before any early return, so a draw without skinning cannot inherit the
    // joints of the draw before it.
    matrices.RemoveAll(false);
    if (!mesh || !mesh->GetSkeleton() || !instance || !subset) return;
    // Both the instance and the subset must be flagged as skinned; either one alone leaves the
    // list empty.
    if (!(instance->GetFlags() & GFXMeshInstance::kFlagSkinned) || !(subset->GetFlags() & GFXMeshSubset::kFlagSkinned))
        return;
    GFXSkinningData* data = instance->GetSkinningData();
    // Every early return comes before the lock succeeds, and the loop has no exit of its own, so
    // the single Unlock below balances it. Keep that true when adding a return.
    if (!data || !data->Lock(GFXSkinningData::kLockRead)) return;
    for (const GFXMeshSubset::GFXJointInfo& joint : subset->GetInfluencingJoints()) {
        // Testing the index against the joint count keeps GetJointAt within the skinning data.
        if (joint.iJointIndex == GFXMeshSubset::kUnresolvedJoint || joint.iJointIndex >= data->GetJointCount())
            continue;
        matrices.Add(&data->GetJointAt(joint.iJointIndex).mSkinning);
    }
    data->Unlock();
}

// Tests run from cheap flags to geometry, and the first failure rejects the light. The index
// addresses aLightRecords and aVisibleLights alike, so the two arrays must stay in the same order.
bool Renderer::IsLightReaching(u32 index, const Object* object, const GFXMeshSubset* subset, u16 lightMask) const {
    const GFXLight& record = aLightRecords[index];
    const Object* owner = aVisibleLights[index];
    const ObjectLightAttributes* light = LightAttributes(owner);
    if (record.cColor.iRGBA < kBlack || !light) return false;
    if ((light->GetFlags() & ObjectLightAttributes::kFlagExcludedFromShapes) || !(light->GetClipMask() & lightMask))
        return false;
    if (!IsInScope(owner, object, (light->GetFlags() & ObjectLightAttributes::kFlagScopeParent) != 0,
                   (light->GetFlags() & ObjectLightAttributes::kFlagScopeDescendants) != 0))
        return false;
    // A directional light has no position to measure from, so it is accepted before the sector and
    // range tests. From here on only point lights remain.
    if (record.iType == GFXLight::kTypeDirectional) return true;
    if (record.iType != GFXLight::kTypePoint) return false;

    // Without a scene or a sector manager the sector test is skipped and distance alone decides.
    const SceneSectorManager* sectors = pScene ? pScene->GetSectorManager() : nullptr;
    if (sectors && !sectors->AreSectorsOverlapping(u32(object->GetSectorIndex()), u32(owner->GetSectorIndex())))
        return false;
    const float range = Range(record);
    const Sphere& sphere = object->GetBoundingSphere();
    const Vector3 toCenter(sphere.center.x - record.vPosition.x, sphere.center.y - record.vPosition.y,
                           sphere.center.z - record.vPosition.z);
    const float squared = Dot(toCenter, toCenter);
    // Two spheres meet when their centres are no further apart than the sum of the radii. With
    // radius 3 and range 5 the limit is 64 squared; a centre 7 away gives 49 and passes, but
    // exceeds 25, so the box test below still decides.
    const float reach = sphere.radius + range;
    if (squared > reach * reach) return false;
    // A light whose range covers the object's centre is accepted without the finer test, as is any
    // light when there is no subset box to test.
    if (squared <= range * range || !subset) return true;

    // The range sphere meets the bounding sphere: test it against the slabs of the subset's box
    // along the object's own axes.
    const Transform& transform = object->GetTransform();
    // These are copies because LocalToGlobal transforms its argument in place; the subset's own
    // box must stay in local space.
    Vector3 lo = subset->GetBoundingBox().min, hi = subset->GetBoundingBox().max;
    transform.LocalToGlobal(lo, true, true, true, true);
    transform.LocalToGlobal(hi, true, true, true, true);
    const Vector3 axes[3] = {Normalized(transform.GetXAxis(kGlobalSpace)), Normalized(transform.GetYAxis(kGlobalSpace)),
                             Normalized(transform.GetZAxis(kGlobalSpace))};
    for (const Vector3& axis : axes) {
        const float at = Dot(axis, record.vPosition);
        // The light is rejected once it lies more than its range beyond either face on one axis:
        // at 12, with the upper face at 10 and a range of 1.5, the gap of 2 fails. Axes are judged
        // separately, so a light off a corner can pass although its true distance is larger than
        // the range.
        if (at - Dot(axis, hi) > range || Dot(axis, lo) - at > range) return false;
    }
    return true;
}

bool Renderer::SetupLighting(Object* object, GFXMeshSubset* subset, u16 lightMask) {
    u32 added = 0;
    // Only accepted lights count towards iMaxLightsPerMaterial. When more qualify than fit, those
    // earliest in aVisibleLights win, so the order of that array matters.
    for (u32 i = 0; i < aVisibleLights.GetCount() && added < iMaxLightsPerMaterial; ++i) {
        if (!IsLightReaching(i, object, subset, lightMask)) continue;
        pDevice->AddLight(&aLightRecords[i]);
        ++added;
    }
    // The result is true even when no light was added, unlike SetupProjectors, which reports
    // whether it added one.
    return true;
}

// The box has no object behind it, so parent scope, clip mask and sectors play no part; only
// colour, the terrain flag, type and distance do.
bool Renderer::SetupLighting(const Box& box) {
    for (u32 i = 0; i < aVisibleLights.GetCount(); ++i) {
        GFXLight& record = aLightRecords[i];
        const ObjectLightAttributes* light = LightAttributes(aVisibleLights[i]);
        if (record.cColor.iRGBA < kBlack || !light ||
            (light->GetFlags() & ObjectLightAttributes::kFlagExcludedFromTerrain))
            continue;
        if (record.iType == GFXLight::kTypePoint) {
            const float range = Range(record);
            // The distance is 0 for a light inside the box, so such a light passes even with a
            // range of 0.
            if (SquaredDistance(record.vPosition, box) > range * range) continue;
        } else if (record.iType != GFXLight::kTypeDirectional) {
            continue;
        }
        pDevice->AddLight(&record);
    }
    return true;
}

// The attributes are dereferenced unchecked, so callers must first have found them non-null for
// this index. The index also selects the matching entry in aProjectorFades.
void Renderer::AddProjectorToDevice(u32 index) {
    const Object* owner = aVisibleProjectors[index];
    const ObjectProjectorAttributes& projector = *ProjectorAttributes(owner);
    // The projector's opacity is faded with its distance clipping.
    GFXColor color = projector.GetColor();
    float alpha = color.GetAlpha() / 255.0f * aProjectorFades[index] * 255.0f;
    // Clamping keeps the opacity within one byte, so a fade outside 0 to 1 cannot spill into the
    // colour bits, and no negative float is converted to unsigned.
    alpha = alpha < 0.0f ? 0.0f : (alpha > 255.0f ? 255.0f : alpha);
    // Opacity sits in the lowest byte; the mask keeps the three colour bytes. An opacity of 200
    // with a fade of 0.5 ends up at about 100.
    color.iRGBA = (color.iRGBA & 0xFFFFFF00u) | u32(alpha);
    // The device projects world positions into the projector's space: it takes the view (world to
    // projector), the inverse of the projector's placement.
    pDevice->AddProjector(owner->GetBoundingBox(), &owner->GetTransform().GetGlobalToLocalMatrix(),
                          &projector.GetProjection(), projector.GetClipMin(), projector.GetClipMax(),
                          GFXMaterialTypes::TextureMapType(projector.GetMapKind()), projector.GetMap(), color,
                          projector.GetBlendMode());
}

// The subset is ignored: the tests use the whole object's box, so all subsets drawn with the same
// mask get the same projectors.
bool Renderer::SetupProjectors(Object* object, GFXMeshSubset*, u16 projectorMask) {
    bool added = false;
    const Box& box = object->GetBoundingBox();
    for (u32 i = 0; i < aVisibleProjectors.GetCount(); ++i) {
        const Object* owner = aVisibleProjectors[i];
        const ObjectProjectorAttributes* projector = ProjectorAttributes(owner);
        if (!projector || (projector->GetFlags() & ObjectProjectorAttributes::kFlagNoObject)) continue;
        if (!(projector->GetClipMask() & projectorMask)) continue;
        const u32 flags = projector->GetFlags();
        // The parent alone wins over the descendants.
        const bool parentOnly = (flags & ObjectProjectorAttributes::kFlagParentOnly) != 0;
        const bool descendants = !parentOnly && (flags & ObjectProjectorAttributes::kFlagParentDescendantsOnly);
        if (!IsInScope(owner, object, parentOnly, descendants)) continue;
        // The box comparison is a cheap first filter; the frustum is tested only for projectors
        // that pass it.
        if (!Overlap(box, owner->GetBoundingBox()) || !projector->GetFrustum().IntersectFast(box)) continue;
        AddProjectorToDevice(i);
        added = true;
    }
    return added;
}

// This variant has no object or mask to compare, so only the kFlagNoBoxPass flag and the two
// geometric tests can exclude a projector.
bool Renderer::SetupProjectors(const Box& box) {
    bool added = false;
    for (u32 i = 0; i < aVisibleProjectors.GetCount(); ++i) {
        const Object* owner = aVisibleProjectors[i];
        const ObjectProjectorAttributes* projector = ProjectorAttributes(owner);
        if (!projector || (projector->GetFlags() & ObjectProjectorAttributes::kFlagNoBoxPass)) continue;
        if (!Overlap(box, owner->GetBoundingBox()) || !projector->GetFrustum().IntersectFast(box)) continue;
        AddProjectorToDevice(i);
        added = true;
    }
    return added;
}

}  // namespace EngineCore
}  // namespace Velmora
