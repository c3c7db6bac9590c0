// The render queues of a camera pass: which shapes, effects, lights and projectors of the scene the
// camera can see, and the sorted queues of single draws (mesh subsets, curves, particle emitters,
// trails) that the passes walk.
#include <algorithm>
#include <cstdlib>

#include "EngineCore/HighLevel/Graphics/Materials/GFXMaterial.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMesh.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshInstance.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshSubset.h"
#include "EngineCore/HighLevel/Graphics/Particles/GFXParticleSystem.h"
#include "EngineCore/HighLevel/Graphics/Particles/GFXParticleSystemInstance.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTextureClip.h"
#include "EngineCore/HighLevel/Graphics/Trails/GFXPolygonTrailInstance.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectCameraAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectLightAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectProjectorAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectSfxAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/HighLevel/Rendering/RendererObjectAttributes.h"
#include "EngineCore/HighLevel/Rendering/RendererOcclusionManager.h"
#include "EngineCore/HighLevel/Rendering/RendererShadowManager.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneSectorManager.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXIndexBuffer.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Turns the scene's object tables into the lists and sorted queues that one camera pass draws
// from. SetupDisplayLists empties the visible lists, fills them through the AddVisible methods,
// and then has the Sort methods break the visible objects into single draws. Each object goes
// through cheap tests of its parents' flags and fade, sector, frustum and occlusion before it is
// listed. The frustum and the sectors marked as in view must belong to the same camera before the
// call, as Draw arranges. The main pass also feeds the occlusion and shadow managers on the way,
// while other passes only read occlusion verdicts.
typedef Scene::ObjectFastAccessCache Tables;

// Sorts a queue in place by one of the queue orders. The orders end on the object and subset, so
// no two entries compare equal and the result does not depend on the sorting method; sorting the
// entries directly spares the C library's sort its copy of the queue and its indirect calls.
void SortQueue(Array<RenderInfo>& queue, int (*order)(const void*, const void*)) {
    RenderInfo* items = queue.GetItems();
    // std::sort needs a consistent strict order, so the comparison function must never put both a
    // before b and b before a. An order that broke this rule could make the sort run outside the
    // queue.
    std::sort(items, items + queue.GetCount(),
              [order](const RenderInfo& a, const RenderInfo& b) { return order(&a, &b) < 0; });
}

// Just under 1, so that an opacity that lost a little to rounding in a product still counts as
// full. One byte step below full, 254 / 255 = 0.996, is clearly less.
const float kOne = 0.999999f;
// Lies above any real sector count, so IsSectorSeenFrom takes it as unknown and culls nothing.
const u32 kNoSector = 0xFFFFFFFFu;
// The most lights SortLightObjects orders.
const u32 kMaxSortedLights = 128;
// Override bits that keep a subset out of batches: all but the base map's UV offset and scale.
const u16 kUnbatchableOverrides = 0xE7FF;
// Effect-map modifier kinds that keep a subset out of batches.
const u8 kFirstUnbatchableMapping = 6, kLastUnbatchableMapping = 8;

// The cast is unchecked: the type constant passed must be the one that belongs to T. Null
// attributes come back as null, so callers test the result.
template <typename T>
T* Attributes(const Object* object, u32 type) {
    return static_cast<T*>(object->GetAttributes(type));
}

// Left squared to spare the root; the order of distances stays the same. An offset of (1, 2, 2)
// gives 9, not 3, so the value must not be compared with a plain distance.
float SquaredDistance(const Vector3& a, const Vector3& b) {
    const Vector3 d(a.x - b.x, a.y - b.y, a.z - b.z);
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

// The object and every parent up to the root are visible. (Models are read whole when an object
// takes them: there is no loading state to wait for.)
bool IsShown(const Object* object) {
    for (; object; object = object->GetParent())
        if ((object->GetFlags() & Object::kFlagVisible) == 0) return false;
    return true;
}

// Any faded-out ancestor hides the object, whereas GetDistanceClippingFade takes the nearest
// clipping object alone. With a child at 0.5 under a parent at 0, that fade is 0.5, yet the object
// is left out here.
bool IsFadedOut(const Object* object) {
    for (; object; object = object->GetParent())
        if ((object->GetFlags() & Object::kFlagDistanceClipping) && object->GetClippingOpacity() < kEpsilon)
            return true;
    return false;
}

// The material flags (casts, receives dynamic shadows) that at least one subset of the shape's
// mesh has, for a shape that shows at all; 0 otherwise.
u32 ShadowFlagsOf(const Object* object) {
    const ObjectShapeAttributes* shape = Attributes<ObjectShapeAttributes>(object, Object::kTypeShape);
    const GFXMeshInstance* instance = shape ? shape->GetMeshInstance() : nullptr;
    const GFXMesh* mesh = instance ? instance->GetMesh() : nullptr;
    if (!mesh || instance->GetOpacity() / 255.0f <= kEpsilon) return 0;
    const u32 wanted = GFXMaterial::kFlagDynShadowCaster | GFXMaterial::kFlagDynShadowReceiver;
    u32 flags = 0;
    // The two flags may come from different subsets: one that casts and one that receives give the
    // shape both. The loop stops once both are found. A subset without a material of its own adds
    // nothing, as the default material is not consulted here.
    for (u32 i = 0; i < mesh->GetSubsetCount() && flags != wanted; ++i)
        if (const GFXMaterial* material = instance->GetMaterialAt(i)) flags |= material->GetMainFlags() & wanted;
    return flags;
}

// The fade of the nearest object up the chain that clips by distance; 1 without one.
float GetDistanceClippingFade(const Object* object) {
    for (; object; object = object->GetParent())
        if (object->GetFlags() & Object::kFlagDistanceClipping) return object->GetClippingOpacity();
    return 1.0f;
}

// The texture formats that carry alpha, one bit per format number.
const u64 kAlphaFormats = (1ull << 3) | (1ull << 5) | (1ull << 7) | (1ull << 9) | (1ull << 12) | (1ull << 13) |
                          (1ull << 20) | (1ull << 21) | (1ull << 26) | (1ull << 27) | (1ull << 28) | (1ull << 30) |
                          (1ull << 31) | (1ull << 33) | (1ull << 36) | (1ull << 37);

// An object with this flag is exempt from the sector visibility sets as well as from the occlusion
// queries.
bool CanBeOccluded(const Object* object) { return (object->GetFlags() & Object::kFlagNeverOccluded) == 0; }

// Points on a face count as inside.
bool ContainsPoint(const Box& box, const Vector3& point) {
    return box.min.x <= point.x && point.x <= box.max.x && box.min.y <= point.y && point.y <= box.max.y &&
           box.min.z <= point.z && point.z <= box.max.z;
}

// The range test must come first, since shifting a 64-bit value by 64 or more is undefined. Format
// 12 finds its bit set and gives true; format 4 gives false.
bool IsAlphaFormat(u8 format) { return format < 64 && ((kAlphaFormats >> format) & 1) != 0; }

// The first texture of the material's effect map 0 (a clip's first frame).
GFXTexture* GetEffectMap0FirstTexture(const GFXMaterial& material, float time) {
    // The clip's first frame stands for the whole clip, so this test does not move a subset
    // between the opaque and alpha queues as the clip plays.
    if (material.GetMapSourceType(GFXMaterial::kSlotEffectMap0) == GFXMaterialTypes::kTextureMapTypeTextureClip)
        return static_cast<GFXTextureClip*>(material.GetMapSource(GFXMaterial::kSlotEffectMap0))->GetTextureAt(0);
    return material.GetEffectMap0Texture(time);
}

bool IsUnbatchableModifier(const GFXMaterialTypes::TextureMappingModifier* modifier) {
    return modifier && modifier->iMappingType >= kFirstUnbatchableMapping &&
           modifier->iMappingType <= kLastUnbatchableMapping;
}

// The mirror rules: a reflection leaves out what cannot be reflected, a refraction what cannot be
// refracted, up the whole chain of parents.
bool PassesMirrorRules(const Object* object, bool reflection, bool refraction) {
    // Outside mirror views the mask is 0 and the walk up the parents is skipped.
    const u32 excluded =
        (reflection ? u32(Object::kFlagNeverReflected) : 0u) | (refraction ? u32(Object::kFlagNeverRefracted) : 0u);
    if (!excluded) return true;
    for (; object; object = object->GetParent())
        if (object->GetFlags() & excluded) return false;
    return true;
}

// A light record: colours are scaled by the fade, each channel kept within 255.
GFXColor FadeColor(GFXColor color, float fade) {
    // Alpha is scaled along with the colours. A channel of 201 at fade 0.5 becomes 100.5 and is
    // cut to 100. There is no lower clamp, so the fade must not be negative; AddVisibleLights
    // drops lights whose fade is 0 or less before it gets here.
    u8 channels[4] = {color.GetRed(), color.GetGreen(), color.GetBlue(), color.GetAlpha()};
    for (u8& channel : channels) {
        float value = channel / 255.0f * fade;
        if (value > 1.0f) value = 1.0f;
        channel = u8(value * 255.0f);
    }
    return GFXColor(channels[0], channels[1], channels[2], channels[3]);
}
}  // namespace

// Runs from the cheapest test to the dearest: the sector's mark, the bounding sphere, then the
// bounding box. The sector marks are set by MarkSectorsInFrustum, which has to run after the
// frustum is set up and before this.
bool Renderer::IsInFrustum(const Object* object) const {
    const SceneSectorManager* sectors = pScene ? pScene->GetSectorManager() : nullptr;
    if (sectors && !sectors->IsSectorInFrustum(u32(object->GetSectorIndex()))) return false;
    const Sphere& sphere = object->GetBoundingSphere();
    // The inner side of each plane is positive. A sphere of radius 2 is rejected when its centre
    // is at -2 or further behind a plane; at -1.9 it still reaches in and goes on to the box test.
    for (unsigned i = 0; i < Frustum::kPlaneCount; ++i)
        if (oFrustum.GetPlane(i).GetDistance(sphere.center) <= -sphere.radius) return false;
    return oFrustum.IntersectFast(object->GetBoundingBox());
}

// A subset whose box centre is inside every plane is accepted at once. Only the others pay for
// moving eight corners to global space.
bool Renderer::IsInFrustum(const GFXMeshSubset* subset, const Transform& transform) const {
    const Box& local = subset->GetBoundingBox();
    Vector3 center = local.GetCenter();
    transform.LocalToGlobal(center, true, true, true, true);
    bool inside = true;
    for (unsigned i = 0; i < Frustum::kPlaneCount && inside; ++i)
        inside = oFrustum.GetPlane(i).GetDistance(center) >= 0.0f;
    if (inside) return true;
    Vector3 corners[8];
    // Each corner is moved on its own because a turned box no longer lies along the axes. The box
    // put around them can be larger than the turned one, so the test may keep a subset that is
    // just out of view.
    for (unsigned i = 0; i < 8; ++i) {
        corners[i] = local.GetCorner(i);
        transform.LocalToGlobal(corners[i], true, true, true, true);
    }
    return oFrustum.IntersectFast(Box::Around(corners, 8));
}

u32 Renderer::FindCameraSector(const Vector3& eye) const {
    const SceneSectorManager* sectors = pScene ? pScene->GetSectorManager() : nullptr;
    return sectors && sectors->IsInValidPVSArea(eye) ? sectors->FindSector(eye) : kNoSector;
}

// Culls only on a definite answer: no sector manager, a sector index out of range or a sector
// without visibility bits all count as seen. pScene must be set, which holds because the callers
// run only when there is a scene.
bool Renderer::IsSectorSeenFrom(u32 cameraSector, u32 sector) const {
    const SceneSectorManager* sectors = pScene->GetSectorManager();
    if (!sectors || cameraSector >= sectors->GetSectorCount() || sector >= sectors->GetSectorCount()) return true;
    const SceneSectorPVS& set = sectors->GetSector(cameraSector).oPVS;
    return !set.HasBits() || set.IsSectorVisible(sector);
}

bool Renderer::IsPotentiallyVisible(const Object* object, u32 cameraSector) const {
    return !CanBeOccluded(object) || IsSectorSeenFrom(cameraSector, u32(object->GetSectorIndex()));
}

// Does two jobs: it registers the object for a query, if asked and in the main pass, and returns
// the manager's present verdict. Without a camera view or a manager nothing is hidden.
bool Renderer::IsOccluded(const DisplayListCamera& camera, Object* object, bool query) {
    if (!camera.pView || !pOcclusionManager || !CanBeOccluded(object)) return false;
    // With the camera inside the box, the box's own faces could be clipped or turned away and the
    // query would see nothing, so none is made.
    if (query && camera.bMain && !ContainsPoint(object->GetBoundingBox(), camera.vPosition))
        pOcclusionManager->AddQuery(camera.pView, object);
    return pOcclusionManager->IsCulled(camera.pView, object);
}

// The main form also reads the camera's occlusion results, hands the occlusion manager its query
// candidates and the shadow manager its casters and receivers.
bool Renderer::SetupDisplayLists(Object* camera, bool main) {
    aVisibleShapes.RemoveAll(false);
    aVisibleSfx.RemoveAll(false);
    aVisibleLights.RemoveAll(false);
    aLightRecords.RemoveAll(false);
    aVisibleProjectors.RemoveAll(false);
    aProjectorFades.RemoveAll(false);
    DisplayListCamera view = {CameraAttributes(camera), camera->GetGlobalPosition(), kNoSector, main};
    // Results are read before the lists are built, because the IsOccluded calls below rely on them
    // and add this pass's queries.
    if (main && view.pView && pOcclusionManager) pOcclusionManager->CollectResults(view.pView);
    if (pScene) {
        // The sector must be known before the AddVisible calls, which pass it to the visibility
        // set test. Until then it is kNoSector, which hides nothing.
        view.iSector = FindCameraSector(view.vPosition);
        if (main) AddReflectorQueries(view);
        AddVisibleShapes(view);
        AddVisibleSfx(view);
        AddVisibleLights(view);
        if (pDevice->oCaps.bProjectors) AddVisibleProjectors(view);
    }
    // The sorts run even without a scene: they empty their queues first, so nothing from the
    // previous pass is drawn again.
    SortShapeObjects(camera);
    SortSfxObjects(camera);
    SortLightObjects(camera);
    return true;
}

// Reflectors hidden behind occluders need not draw their views: they are tested like shapes.
void Renderer::AddReflectorQueries(const DisplayListCamera& camera) {
    // Only queries are added here, with no verdict read and nothing listed. The main-pass check is
    // left to the caller.
    if (!camera.pView || !pOcclusionManager) return;
    const Tables::ObjectSet& reflectors = pScene->GetFastAccessCache().Get(Tables::kReflectors);
    for (u32 i = 0; i < reflectors.GetCount(); ++i) {
        Object* object = static_cast<Object*>(reflectors.GetKeyAt(i));
        if (!IsShown(object) || !CanBeOccluded(object) || IsFadedOut(object) || !IsInFrustum(object)) continue;
        if (!ContainsPoint(object->GetBoundingBox(), camera.vPosition))
            pOcclusionManager->AddQuery(camera.pView, object);
    }
}

void Renderer::AddVisibleShapes(const DisplayListCamera& camera) {
    const Tables::ObjectSet& shapes = pScene->GetFastAccessCache().Get(Tables::kShapes);
    for (u32 i = 0; i < shapes.GetCount(); ++i) {
        Object* object = static_cast<Object*>(shapes.GetKeyAt(i));
        if (!IsShown(object) || !PassesMirrorRules(object, bDrawingReflection, bDrawingRefraction)) continue;
        // A shape dropped by the visibility set or by its fade is lost to shadows too, since it
        // never reaches AddShadowShape. One that is merely outside the frustum still does.
        if (!IsPotentiallyVisible(object, camera.iSector) || IsFadedOut(object)) continue;
        const bool inView = IsInFrustum(object);
        bool occluded = false;
        if (inView) {
            // A dynamic occluder is drawn first to hide the others; it is not tested itself.
            const ObjectShapeAttributes* shape = Attributes<ObjectShapeAttributes>(object, Object::kTypeShape);
            const GFXMeshInstance* instance = shape ? shape->GetMeshInstance() : nullptr;
            const bool occluder = instance && instance->GetMesh() &&
                                  (instance->GetMeshOptions() & GFXMeshInstance::kMeshOptionDynamicOccluder);
            // Tells the camera's occlusion data that this view has occluders. The mark is left
            // alone while results are being collected.
            if (occluder && camera.bMain && camera.pView && !camera.pView->GetOcclusionData().bCollecting)
                camera.pView->GetOcclusionData().bOccludersInView = true;
            // An occluder asks for no query but is still held to the manager's verdict, like any
            // other shape.
            occluded = IsOccluded(camera, object, !occluder);
            if (!occluded) aVisibleShapes.Add(object);
        }
        if (camera.bMain && pShadowManager) AddShadowShape(object, inView, occluded);
    }
}

void Renderer::AddShadowShape(Object* object, bool inView, bool occluded) {
    const u32 flags = ShadowFlagsOf(object);
    if (flags == 0) return;
    // Needs no null checks: non-zero flags from ShadowFlagsOf prove that the shape has attributes
    // and a mesh instance.
    const GFXMeshInstance* instance = Attributes<ObjectShapeAttributes>(object, Object::kTypeShape)->GetMeshInstance();
    const bool drawn = inView && !occluded;
    // Receiving needs a drawn surface, casting does not. A shape behind the camera with both flags
    // is therefore added as a caster but not as a receiver.
    if (drawn && (flags & GFXMaterial::kFlagDynShadowReceiver)) pShadowManager->AddShadowReceiver(object);
    if ((flags & GFXMaterial::kFlagDynShadowCaster) == 0) return;
    // A shape out of view or hidden still casts its shadow into the view, unless it asks not to.
    const u32 options = instance->GetMeshOptions();
    if (!inView && (options & GFXMeshInstance::kMeshOptionIgnoreShadowsWhenOutOfFrustum)) return;
    if (occluded && (options & GFXMeshInstance::kMeshOptionIgnoreShadowsWhenOccluded)) return;
    pShadowManager->AddShadowCaster(object, instance->GetLightMask(), false);
}

void Renderer::AddVisibleSfx(const DisplayListCamera& camera) {
    const Tables::ObjectSet& effects = pScene->GetFastAccessCache().Get(Tables::kSfx);
    for (u32 i = 0; i < effects.GetCount(); ++i) {
        Object* object = static_cast<Object*>(effects.GetKeyAt(i));
        if (!IsShown(object) || !PassesMirrorRules(object, bDrawingReflection, bDrawingRefraction)) continue;
        const ObjectSfxAttributes* sfx = Attributes<ObjectSfxAttributes>(object, Object::kTypeSfx);
        if (!sfx || !sfx->GetFrameFlag()) continue;
        if (!IsPotentiallyVisible(object, camera.iSector) || IsFadedOut(object) || !IsInFrustum(object)) continue;
        if (!IsOccluded(camera, object, true)) aVisibleSfx.Add(object);
    }
}

void Renderer::AddVisibleLights(const DisplayListCamera& camera) {
    // Both bits must be set, which is why the test below compares with the whole mask instead of
    // checking for non-zero.
    const u32 required = ObjectLightAttributes::kFlagDynamic | ObjectLightAttributes::kFlagActive;
    const Tables::ObjectSet& lights = pScene->GetFastAccessCache().Get(Tables::kLights);
    for (u32 i = 0; i < lights.GetCount(); ++i) {
        Object* object = static_cast<Object*>(lights.GetKeyAt(i));
        const ObjectLightAttributes* light = Attributes<ObjectLightAttributes>(object, Object::kTypeLight);
        if (!light || !IsShown(object) || (light->GetFlags() & required) != required) continue;
        if (IsFadedOut(object) || !PassesMirrorRules(object, bDrawingReflection, bDrawingRefraction)) continue;
        const bool directional = light->GetType() == ObjectLightAttributes::kTypeDirectional;
        // A directional light shines everywhere, so the place of its object says nothing about
        // whether it matters to the view.
        if (!directional && !IsInFrustum(object)) continue;
        const float fade = GetDistanceClippingFade(object);
        if (fade <= 0.0f) continue;
        // Directional lights are queried too, but only the others can be hidden.
        if (IsOccluded(camera, object, true) && !directional) continue;

        GFXLight record;
        record.iType = light->GetType();
        record.iFlags = u16(light->GetFlags() & ObjectLightAttributes::kDeviceFlagsMask);
        if (directional) {
            // For a directional light the position field carries a direction, the object's Z axis
            // reversed. Code that reads the record has to look at the type first.
            const Vector3 z = object->GetTransform().GetZAxis(kGlobalSpace);
            record.vPosition = Vector3(-z.x, -z.y, -z.z);
        } else {
            record.vPosition = object->GetGlobalPosition();
        }
        const float range = light->GetRange();
        // A range of about 0 gives an inverse of 0 instead of a division by zero. A range of 10
        // gives 0.1.
        record.fInvRange = (range > -kEpsilon && range < kEpsilon) ? 0.0f : 1.0f / range;
        record.cColor = FadeColor(light->GetColor(), fade);
        // The two lists run side by side: a light goes in only with its record.
        if (aVisibleLights.Add(object) == kInvalidIndex) continue;
        if (aLightRecords.Add(record) == kInvalidIndex) {
            // Takes back the object just added, so that index i still names the same light in both
            // lists. The shadow manager is told only after both additions have succeeded.
            aVisibleLights.RemoveAt(aVisibleLights.GetCount() - 1);
            continue;
        }
        if ((light->GetFlags() & ObjectLightAttributes::kFlagCastsShadows) && pShadowManager)
            pShadowManager->AddShadowLight(object);
    }
}

void Renderer::AddVisibleProjectors(const DisplayListCamera& camera) {
    const Tables::ObjectSet& projectors = pScene->GetFastAccessCache().Get(Tables::kProjectors);
    for (u32 i = 0; i < projectors.GetCount(); ++i) {
        Object* object = static_cast<Object*>(projectors.GetKeyAt(i));
        const ObjectProjectorAttributes* projector =
            Attributes<ObjectProjectorAttributes>(object, Object::kTypeProjector);
        if (!projector || !IsShown(object) || !PassesMirrorRules(object, bDrawingReflection, bDrawingRefraction))
            continue;
        const float fade = GetDistanceClippingFade(object);
        if (fade <= 0.0f) continue;
        // With zero alpha or no map the projector would add nothing to the picture, so it is
        // dropped before the costlier frustum and occlusion tests.
        if (projector->GetColor().GetAlpha() == 0 || projector->GetMapKind() == ObjectProjectorAttributes::kMapKindNone)
            continue;
        // The order matters: a projector out of view stops at the first test and never spends an
        // occlusion query.
        if (!IsInFrustum(object) || IsOccluded(camera, object, true)) continue;
        if (aVisibleProjectors.Add(object) == kInvalidIndex) continue;
        // The fades run beside the projectors by index, so a projector whose fade could not be
        // stored is removed again.
        if (aProjectorFades.Add(fade) == kInvalidIndex) aVisibleProjectors.RemoveAt(aVisibleProjectors.GetCount() - 1);
    }
}

void Renderer::SortShapeObjects(Object* camera) {
    aOpaqueQueue.RemoveAll(false);
    aAlphaQueue.RemoveAll(false);
    aCurvesQueue.RemoveAll(false);
    const Vector3 cameraPosition = camera->GetGlobalPosition();
    const ObjectCameraAttributes* view = Attributes<ObjectCameraAttributes>(camera, Object::kTypeCamera);
    for (Object* object : aVisibleShapes) {
        ObjectShapeAttributes* shape = Attributes<ObjectShapeAttributes>(object, Object::kTypeShape);
        if (!shape) continue;
        GFXMeshInstance* instance = shape->GetMeshInstance();
        GFXMesh* mesh = instance ? instance->GetMesh() : nullptr;
        if (!mesh && shape->GetCurveCount() == 0) continue;
        // Measured once per object, to the centre of its sphere, so all subsets of a shape share
        // one distance and the sort order has to separate them by other fields.
        const float distance = SquaredDistance(cameraPosition, object->GetBoundingSphere().center);
        const float screenSize = view ? view->ComputeScreenSize(object->GetBoundingBox()) : 0.0f;
        const float fade = GetDistanceClippingFade(object);
        // The mesh is tested in the loop condition because a shape may have curves and no mesh.
        for (u32 i = 0; mesh && i < mesh->GetSubsetCount(); ++i)
            AddSubsetToQueues(object, instance, i, distance, screenSize, fade);

        // Curves are not sorted: DrawCurves walks them in the order of the visible shapes and uses
        // the object, curve, screen size and fade stored here.
        for (u32 i = 0; i < shape->GetCurveCount(); ++i) {
            RenderInfo info;
            info.iFlags = 0;
            info.iVertexFormat = 0;
            info.iKey = 0;
            info.pObject = object;
            info.pMaterial = nullptr;
            info.pCurve = shape->GetCurveAt(i);
            info.iSubset = 0;
            info.fDistance = 0.0f;
            info.fScreenSize = screenSize;
            info.fOpacity = fade;
            aCurvesQueue.Add(info);
        }
    }
    // The opaque queue may be grouped by material on devices that prefer it. The alpha queue has
    // its own fixed order, since blending depends on what is already drawn.
    SortQueue(aOpaqueQueue, pDevice->oCaps.bSortByMaterial ? RenderInfo_SortFunc_FirstByMaterial : RenderInfo_SortFunc);
    SortQueue(aAlphaQueue, RenderInfoWithAlpha_SortFunc);
}

void Renderer::AddSubsetToQueues(Object* object, GFXMeshInstance* instance, u32 index, float distance, float screenSize,
                                 float fade) {
    const GFXMeshSubset* subset = instance->GetMesh()->GetSubsetAt(index);
    if (!subset) return;
    GFXMaterial* material = instance->GetMaterialAt(index);
    const GFXTexture* baseOverride = instance->GetOverriddenBaseMapTexture(index, pDevice->GetTime());
    // The format and vertex count tested below must be those of the buffer meant for drawing, so
    // the source follows the device's interleaving capability.
    const GFXVertexBuffer* buffer =
        pDevice->oCaps.bInterleavedRuntimeVertexBuffers ? instance->GetRuntimeInterleavedVB(index) : subset->GetVB();
    if (!buffer || buffer->GetDrawCount() == 0) return;

    const u32 options = instance->GetMeshOptions();
    const bool skinned = (instance->GetFlags() & GFXMeshInstance::kFlagSkinned) != 0;
    const u32 billboards = GFXMeshInstance::kMeshOptionPointBillboard | GFXMeshInstance::kMeshOptionAxisBillboard;
    // Skinning and billboarding move the vertices at draw time, so the subset's stored box does
    // not tell where they end up. Such subsets rely on the whole object's frustum test.
    if (!skinned && !(options & billboards) && !IsInFrustum(subset, object->GetTransform())) return;
    if (!material) material = pDefaultMaterial;
    if (!material) return;

    // The index buffer is rebuilt against this camera's frustum only for an object of screen size
    // 1 or more. If the update fails or leaves no indices, the subset is not queued.
    if ((instance->GetFlags() & GFXMeshInstance::kFlagHasRuntimeDynamicIBs) && instance->GetRuntimeDynamicIB(index) &&
        screenSize >= 1.0f) {
        const Transform& transform = object->GetTransform();
        if (!instance->UpdateRuntimeDynamicIB(index, oFrustum, &transform.GetLocalToGlobalMatrix(),
                                              &transform.GetGlobalToLocalMatrix()))
            return;
        if (instance->GetRuntimeDynamicIB(index)->GetDrawCount() == 0) return;
    }

    const u32 flags = material->GetMainFlags();
    const u32 extraFlags = material->GetExtraFlags();
    const bool hasOverrides = (instance->GetFlags() & GFXMeshInstance::kFlagHasOverrides) != 0;
    const GFXMeshInstance::OverriddenParams* overrides = hasOverrides ? instance->GetOverriddenParams(index) : nullptr;

    const u8 format = buffer->GetVertexFormat();
    // From here each line can only take the permission to batch away. AppendToCurrentBatch leaves
    // room for several pieces of this limit's size, so a larger subset must stay out.
    bool batchable = buffer->GetDrawCount() <= iBatchVertexLimit;
    // These are the four formats that SlotForFormat can place in a shared buffer; the two lists
    // must be changed together.
    batchable = batchable && (format == GFXVertexBuffer::kFormatPositionNormalTex ||
                              format == GFXVertexBuffer::kFormatPositionNormalColorTex ||
                              format == GFXVertexBuffer::kFormatTexNormalPosition ||
                              format == GFXVertexBuffer::kFormatTexColorNormalPosition);
    batchable = batchable && !(flags & (GFXMaterial::kFlagNormalMapTexture | GFXMaterial::kFlagNormalMapTextureClip |
                                        GFXMaterial::kFlagDynLightingReceiver));
    batchable = batchable && material->GetTextureEffectType() != GFXMaterial::kEffectParallax;
    // A light map brings a vertex buffer of its own, and the batch holds just position, normal,
    // one pair of texture coordinates and colour.
    batchable = batchable && !(instance->GetLightMapTexture() && instance->GetLightMapVB(index));
    if (hasOverrides) {
        const u16 overridden = overrides ? overrides->iFlags : 0;
        // Base map offset and scale are allowed because BatchShapeEntry bakes them into the copied
        // coordinates. Other overrides belong to one instance and would be lost in a shared draw.
        batchable =
            batchable && !(overridden & kUnbatchableOverrides) && !(flags & GFXMaterial::kFlagEffectMap0Modifier);
    }
    batchable = batchable && !skinned;
    batchable = batchable && !IsUnbatchableModifier(material->GetEffectMap0Modifier()) &&
                !IsUnbatchableModifier(material->GetEffectMap1Modifier());
    // AreChainable does not compare the fades of two entries, so a subset that is partly faded
    // must be kept out here.
    batchable = batchable && fade > kOne;

    // Instance opacity, fade and material opacity must all be full. An instance at 255 with fade 1
    // passes; at 254 it gives 0.996 and goes to the alpha queue.
    bool opaque = instance->GetOpacity() / 255.0f * fade >= kOne && material->GetOpacity() == 255;
    // An effect map whose format carries alpha can make the surface see-through, but only when
    // none of the material's alpha mode bits is set.
    if (opaque && material->GetTextureEffectType() != 0 && (flags & GFXMaterial::kFlagEffectMap0AlphaModeMask) == 0) {
        const GFXTexture* map = GetEffectMap0FirstTexture(*material, pDevice->GetTime());
        opaque = !(map && IsAlphaFormat(map->iFormat));
    }
    opaque = opaque &&
             !(flags & (GFXMaterial::kFlagAdditiveBlending | GFXMaterial::kFlagFresnelOpacity |
                        GFXMaterial::kFlagFresnelInvOpacity)) &&
             !(extraFlags & GFXMaterial::kExtraVertexAlphaOpacity);
    // The overriding texture replaces the base map for this instance alone, so its format has to
    // be checked apart from the material's flags.
    opaque = opaque && !(baseOverride && IsAlphaFormat(baseOverride->iFormat));
    opaque = opaque && !(overrides && overrides->fOpacityFactor > kEpsilon && overrides->fOpacity < kOne);

    RenderInfo info;
    info.iFlags = batchable ? RenderInfo::kFlagBatchable : 0;
    // The instance flag says that some subsets may have colours; this subset's own buffer decides.
    // AreChainable compares this bit, so coloured and plain subsets do not share a batch.
    if ((instance->GetFlags() & GFXMeshInstance::kFlagHasColorVBs) && instance->GetColorVB(index))
        info.iFlags |= RenderInfo::kFlagHasColorVB;
    info.iVertexFormat = format;
    info.iKey = material->GetDrawOrderPriority();
    // Raises the key past a threshold that AreChainable also tests, which keeps occluders in
    // batches of their own. A see-through subset keeps its plain priority, as it cannot hide what
    // is behind it.
    if (opaque && (options & GFXMeshInstance::kMeshOptionDynamicOccluder)) info.iKey += RenderInfo::kDynamicOccluderKey;
    info.pObject = object;
    // This may be the default material, so passes should read the material from the entry and not
    // from the mesh instance.
    info.pMaterial = material;
    info.pMeshInstance = instance;
    info.iSubset = index;
    info.fDistance = distance;
    info.fScreenSize = screenSize;
    info.fOpacity = fade;
    (opaque ? aOpaqueQueue : aAlphaQueue).Add(info);
}

void Renderer::SortSfxObjects(Object* camera) {
    aParticlesBeforeOcean.RemoveAll(false);
    aParticlesAfterOcean.RemoveAll(false);
    aTrailsBeforeOcean.RemoveAll(false);
    aTrailsAfterOcean.RemoveAll(false);
    const Vector3 cameraPosition = camera->GetGlobalPosition();
    // With the frame buffer as its refraction map, the ocean covers what lies beyond its surface:
    // that is drawn before it, everything else after it.
    bool split = false, cameraAbove = false;
    float level = 0.0f;
    if (pScene && pScene->HasOcean()) {
        level = pScene->vOceanOrigin.y;
        cameraAbove = level < cameraPosition.y;
        split = pScene->GetOceanUseFramebufferForRefraction();
    }
    for (Object* object : aVisibleSfx) {
        const ObjectSfxAttributes* sfx = Attributes<ObjectSfxAttributes>(object, Object::kTypeSfx);
        if (!sfx) continue;
        const float fade = GetDistanceClippingFade(object);
        const float centerY = object->GetBoundingSphere().center.y;
        // With the level at 0 and the camera at height 5, an effect centred at -1 goes before the
        // ocean; from a camera at -5, one centred at 3 does. A centre exactly on the level goes
        // after it.
        const bool beforeOcean = split && (cameraAbove ? centerY < level : centerY > level);
        if (fade <= kEpsilon) continue;
        const float distance = SquaredDistance(cameraPosition, object->GetBoundingSphere().center);

        // One record is reused for all emitters and trails of the object. Key, pointer and
        // distance differ between them and must be set again before each Add.
        RenderInfo info;
        info.iFlags = 0;
        info.iVertexFormat = 0;
        info.pObject = object;
        info.pMaterial = nullptr;
        info.iSubset = 0;
        info.fScreenSize = 0.0f;
        info.fOpacity = fade;
        for (u32 i = 0; i < sfx->GetParticleEmitterCount(); ++i) {
            GFXParticleSystemInstance* emitter = sfx->GetParticleEmitterAt(i);
            // An emitter with nothing to show is not queued, so no draw will reach it in this
            // pass; its rendering time is brought up to date here instead.
            if (emitter->GetParticleCount() == 0 || emitter->GetOpacity() <= kEpsilon) {
                emitter->UpdateRenderingTime();
                continue;
            }
            const GFXParticleSystem* system = emitter->GetParticleSystem();
            info.iKey = system ? system->GetSettings().iPriority : RenderInfo::kDefaultKey;
            info.pParticles = emitter;
            info.fDistance = distance;
            (beforeOcean ? aParticlesBeforeOcean : aParticlesAfterOcean).Add(info);
        }
        for (u32 i = 0; i < sfx->GetPolygonTrailCount(); ++i) {
            GFXPolygonTrailInstance* trail = sfx->GetPolygonTrailAt(i);
            if (trail->GetSegmentCount() == 0 || trail->GetOpacity() <= kEpsilon) {
                trail->UpdateRenderingTime();
                continue;
            }
            info.iKey = RenderInfo::kDefaultKey;
            info.pTrail = trail;
            // Trails get no distance, so it cannot influence their order.
            info.fDistance = 0.0f;
            (beforeOcean ? aTrailsBeforeOcean : aTrailsAfterOcean).Add(info);
        }
    }
    for (Array<RenderInfo>* queue : {&aParticlesBeforeOcean, &aParticlesAfterOcean})
        qsort(queue->GetItems(), queue->GetCount(), sizeof(RenderInfo), RenderInfo_SortFunc_Particles);
    for (Array<RenderInfo>* queue : {&aTrailsBeforeOcean, &aTrailsAfterOcean})
        qsort(queue->GetItems(), queue->GetCount(), sizeof(RenderInfo), RenderInfo_SortFunc_Trails);
}

void Renderer::SortLightObjects(Object* camera) {
    const u32 count = aVisibleLights.GetCount();
    // When all visible lights fit the limit for one material, none has to be preferred and the
    // order does not matter.
    if (count <= iMaxLightsPerMaterial) return;
    // Lights past the cap keep their places behind the sorted ones. Of 200 lights, the first 128
    // in list order are sorted among themselves and the other 72 are left alone, even if one of
    // them is nearer.
    const u32 sorted = count < kMaxSortedLights ? count : kMaxSortedLights;
    const Vector3 cameraPosition = camera->GetGlobalPosition();
    aLightSortWork.RemoveAll(false);
    // If the work array cannot grow, both lists stay unsorted but still matched.
    if (aLightSortWork.AddEmpty(sorted, false) == kInvalidIndex) return;
    for (u32 i = 0; i < sorted; ++i) {
        RenderLightInfo& entry = aLightSortWork[i];
        // Object and record are copied into one entry so that the sort moves them together.
        entry.pObject = aVisibleLights[i];
        entry.oLight = aLightRecords[i];
        // A directional light has no meaningful distance and gets 0, the value of a light right at
        // the camera.
        entry.fSortValue = entry.oLight.iType == GFXLight::kTypeDirectional
                               ? 0.0f
                               : SquaredDistance(cameraPosition, entry.pObject->GetGlobalPosition());
    }
    qsort(aLightSortWork.GetItems(), sorted, sizeof(RenderLightInfo), RenderInfo_SortFunc_Lights);
    // Both lists are written back in the same order, which keeps each light beside its record.
    for (u32 i = 0; i < sorted; ++i) {
        aVisibleLights[i] = aLightSortWork[i].pObject;
        aLightRecords[i] = aLightSortWork[i].oLight;
    }
}

}  // namespace EngineCore
}  // namespace Velmora
