// The casters of a shadow source: which of the pass's casters can throw a shadow into the view,
// in the order they are drawn, the box around them, and the pass that renders their depth into a
// shadow buffer with the caster material.
#include <cstdlib>

#include "EngineCore/HighLevel/Graphics/Draw/GFXMaterialDescriber.h"
#include "EngineCore/HighLevel/Graphics/Materials/GFXMaterial.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMesh.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshInstance.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshSubset.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectCameraAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectLightAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/HighLevel/Rendering/RendererShadowManager.h"
#include "EngineCore/LowLevel/Core/Math/Clipper.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Start extent of the inverted casters' box: min begins at +999999 and max at -999999, so the
// first point added replaces both. World coordinates have to stay within this range, or the box
// keeps a start value on that side.
const float kEmptyCasterBoxExtent = 999999.0f;
// How far a caster's shadow is swept away from its light.
const float kShadowExtrusion = 1000.0f;
// Compared with the blended opacity. The smallest non-zero material byte gives 1/255, about
// 0.0039, so without an override only a material of opacity 0 is dropped.
const float kOpacityEpsilon = 1e-6f;
// Depth offsets of the caster draws, by source kind.
const float kDirectionalDepthOffset = -2.0f;
// DrawShadowCaster uses this one for each source that is not directional.
const float kPointFaceDepthOffset = -1.0f;
// The material map kinds (texture, texture clip, render map, movie; pixel map, frame buffer) that
// give the material's own effect map 0 as an alpha mask.
const u32 kMaskMapKinds = GFXMaterial::kFlagEffectMap0Texture | GFXMaterial::kFlagEffectMap0TextureClip |
                          GFXMaterial::kFlagEffectMap0RenderMap | GFXMaterial::kFlagEffectMap0Movie;
// These bits are tested against the material's extra flags, those of kMaskMapKinds against its
// main flags, so the two masks cannot be merged.
const u32 kMaskExtraMapKinds = GFXMaterial::kExtraEffectMap0PixelMap | GFXMaterial::kExtraEffectMap0Framebuffer;
// Effect-map-0 alpha modes 2 and 3 keep a mask from being alpha tested.
const u32 kNoMaskAlphaMode = 0x20000000u;

// The texture formats that carry alpha, one bit per format number.
const u64 kCasterAlphaFormats = (1ull << 3) | (1ull << 5) | (1ull << 7) | (1ull << 9) | (1ull << 12) | (1ull << 13) |
                                (1ull << 20) | (1ull << 21) | (1ull << 26) | (1ull << 27) | (1ull << 28) |
                                (1ull << 30) | (1ull << 31) | (1ull << 33) | (1ull << 36) | (1ull << 37);
// Looks the format number up as a bit: format 5 finds bit 5 set and has alpha, format 4 does not.
// Numbers from 64 up count as having no alpha, which also keeps the shift within the 64 bits where
// it is defined.
bool HasAlphaFormat(const GFXTexture* texture) {
    const u32 format = u32(texture->GetFormat());
    return format < 64 && ((kCasterAlphaFormats >> format) & 1) != 0;
}

const ObjectShapeAttributes* ShapeOf(const Object* object) {
    return object ? static_cast<const ObjectShapeAttributes*>(object->GetAttributes(Object::kTypeShape)) : nullptr;
}

// Null at each missing link, so the sort can compare objects without a shape or a mesh instance.
const GFXMeshInstance* InstanceOf(const Object* object) {
    const ObjectShapeAttributes* shape = ShapeOf(object);
    return shape ? shape->GetMeshInstance() : nullptr;
}

// Whom the light's caster scope admits: anyone, its parent, the objects below its parent, or
// both. Scoped without a parent it admits no one.
bool IsInCasterScope(const Object* light, const Object* caster, u32 flags) {
    const bool parent = (flags & ObjectLightAttributes::kFlagScopeParent) != 0;
    const bool below = (flags & ObjectLightAttributes::kFlagScopeDescendants) != 0;
    if (!parent && !below) return true;
    // The scope starts at the light's parent, not at the light, so with the descendants flag the
    // light's siblings and their children are admitted too.
    const Object* scope = light->GetParent();
    if (!scope) return false;
    return (parent && caster == scope) || (below && scope->IsAncestorOf(caster));
}

// Dynamic occluders first, then the larger mesh address first, so that casters of one mesh are
// drawn one after another.
int ShadowCasterListSortFunc(const void* a, const void* b) {
    // qsort hands over pointers to the array's elements, which are themselves Object pointers,
    // hence the extra dereference. A caster without an instance counts as no occluder with a null
    // mesh, and so sorts last.
    const GFXMeshInstance* first = InstanceOf(*static_cast<Object* const*>(a));
    const GFXMeshInstance* second = InstanceOf(*static_cast<Object* const*>(b));
    const bool firstOccluder = first && (first->GetMeshOptions() & GFXMeshInstance::kMeshOptionDynamicOccluder);
    const bool secondOccluder = second && (second->GetMeshOptions() & GFXMeshInstance::kMeshOptionDynamicOccluder);
    if (firstOccluder != secondOccluder) return firstOccluder ? -1 : 1;
    const GFXMesh* firstMesh = first ? first->GetMesh() : nullptr;
    const GFXMesh* secondMesh = second ? second->GetMesh() : nullptr;
    if (firstMesh == secondMesh) return 0;
    return firstMesh > secondMesh ? -1 : 1;
}

// Pushes the point 1000 units further along the ray from the light. With the light at the origin,
// (0, 0, -5) has length 5, is scaled by 200 and lands at (0, 0, -1005). A point on the light
// itself has no direction and comes back unchanged, which avoids a division by zero.
Vector3 AwayFromLight(const Vector3& point, const Vector3& light) {
    const Vector3 offset = point - light;
    const float length = offset.GetLength();
    return length > 0.0f ? point + offset * (kShadowExtrusion / length) : point;
}

// The sphere lies wholly outside one plane of the frustum.
bool IsSphereOutside(const Frustum& frustum, const Sphere& sphere) {
    // Plane distances are positive inside the frustum. A sphere of radius 2 is outside when its
    // centre lies at -2 or below and is kept at -1.9. A false result does not prove contact: near
    // a corner a sphere can miss the frustum without lying behind one single plane.
    for (unsigned i = 0; i < Frustum::kPlaneCount; ++i)
        if (-sphere.radius >= frustum.GetPlane(i).GetDistance(sphere.center)) return true;
    return false;
}
}  // namespace

// Refills the source's list from the pass's casters and returns false when there is no light or
// nothing is left. PrepareShadowCasters has to run first, as casters are added with a screen size
// of 0, and Draw must already have set oShadowFrustum.
bool RendererShadowManager::BuildShadowCasterList(u32 index) {
    ShadowSource& source = aSources[index];
    source.aCasters.RemoveAll(false);
    const ObjectLightAttributes* light =
        source.pLight ? static_cast<const ObjectLightAttributes*>(source.pLight->GetAttributes(Object::kTypeLight))
                      : nullptr;
    if (!light) return false;
    const u32 flags = light->GetFlags();
    for (const ShadowCaster& caster : aCasters) {
        if (caster.fScreenSize < fMinCasterScreenSize) continue;
        const u32 excluded = caster.bTerrain ? ObjectLightAttributes::kFlagExcludedFromTerrain
                                             : ObjectLightAttributes::kFlagExcludedFromShapes;
        if (flags & excluded) continue;
        // One shared bit is enough: caster mask 6 passes a clip mask of 2 but not one of 1. A
        // caster with mask 0 throws no shadow from any light.
        if (!(caster.iLightMask & light->GetClipMask())) continue;
        if (!IsInCasterScope(source.pLight, caster.pObject, flags)) continue;
        // The sweep test costs the most, so it runs only for casters that passed the cheap checks
        // above.
        if (!IsShadowInsideFrustum(index, caster.pObject)) continue;
        source.aCasters.Add(caster.pObject);
    }
    if (source.aCasters.IsEmpty()) return false;
    std::qsort(source.aCasters.GetItems(), source.aCasters.GetCount(), sizeof(Object*), ShadowCasterListSortFunc);
    return true;
}

// Tries the cheap ways to accept a caster first, then tests the volume its shadow sweeps, which
// depends on the kind of source. An object without a shape is refused.
bool RendererShadowManager::IsShadowInsideFrustum(u32 index, const Object* object) {
    const ObjectShapeAttributes* shape = ShapeOf(object);
    if (!shape) return false;
    const ShadowSource& source = aSources[index];
    const Box& box = shape->GetWorldBox();
    const Sphere& sphere = shape->GetWorldSphere();

    const Vector3 centre = box.GetCenter();
    bool inside = true;
    for (unsigned i = 0; i < Frustum::kPlaneCount && inside; ++i)
        inside = oShadowFrustum.GetPlane(i).GetDistance(centre) >= -0.0f;
    if (inside) return true;
    const Vector3& eye = vCameraPosition;
    // A camera within the box is accepted here because the point face test below looks only at the
    // quads swept by the box's edges, and from inside a large box none of them need be in view.
    if (eye.x >= box.min.x && eye.y >= box.min.y && eye.z >= box.min.z && eye.x <= box.max.x && eye.y <= box.max.y &&
        eye.z <= box.max.z)
        return true;

    // Parallel light sweeps the bounding sphere into a capsule. vDirection has to be of unit
    // length for the sweep to be kShadowExtrusion long.
    if (source.iKind == ShadowSource::kKindDirectional)
        return oShadowFrustum.IntersectFast(
            Capsule(sphere.center, sphere.center + source.vDirection * kShadowExtrusion, sphere.radius));
    if (source.iKind != ShadowSource::kKindPointFace) return false;

    // Each box edge cast away from the light sweeps a quad; the shadow reaches the view when one
    // quad keeps something inside every plane.
    static const u8 kEdges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                     {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    // The table pairs corners whose numbers differ in a single bit, four edges for each of three
    // bits. It is right only while GetCorner gives each box axis its own bit.
    for (const auto& edge : kEdges) {
        const Vector3 a = box.GetCorner(edge[0]);
        const Vector3 b = box.GetCorner(edge[1]);
        // The points go round the outline: a, a cast away, b cast away, b. Swapping the last two
        // would make the quad cross itself and spoil the clipping.
        aClipQuad.RemoveAll(false);
        aClipQuad.Add(a);
        aClipQuad.Add(AwayFromLight(a, source.vPosition));
        aClipQuad.Add(AwayFromLight(b, source.vPosition));
        aClipQuad.Add(b);
        const Array<Vector3>* polygon = &aClipQuad;
        bool kept = true;
        for (unsigned i = 0; i < Frustum::kPlaneCount && kept; ++i) {
            // The two work arrays take turns: plane 0 reads the quad and writes array 0, plane 1
            // reads array 0 and writes array 1, plane 2 reads array 1 and writes array 0. The
            // clipper thus never writes into the polygon it is reading.
            Array<Vector3>& out = aClipWork[i & 1];
            kept = Clipper::ClipPolygon(oShadowFrustum.GetPlane(i), *polygon, out);
            polygon = &out;
        }
        if (kept) return true;
    }
    return false;
}

// oCastersBox is a single member shared by the sources, so each call overwrites the last source's
// box. The light matrices that use it have to be computed before another source is prepared.
bool RendererShadowManager::ComputeShadowCastersBoundingBox(u32 index) {
    oCastersBox = Box(Vector3(kEmptyCasterBoxExtent, kEmptyCasterBoxExtent, kEmptyCasterBoxExtent),
                      Vector3(-kEmptyCasterBoxExtent, -kEmptyCasterBoxExtent, -kEmptyCasterBoxExtent));
    const ShadowSource& source = aSources[index];
    for (const Object* caster : source.aCasters) {
        const ObjectShapeAttributes* shape = ShapeOf(caster);
        if (!shape) continue;
        oCastersBox.Extend(shape->GetWorldBox().min);
        oCastersBox.Extend(shape->GetWorldBox().max);
    }
    return !source.aCasters.IsEmpty();
}

// Renders one map with the light matrices stored when the source was prepared. The checks that
// return false come before any device state is changed; past them, the camera's viewport, view and
// projection are put back at the end.
bool RendererShadowManager::DrawShadowCasters(u32 index, u8 map) {
    GFXDevice* device = GetDevice();
    const ShadowSource& source = aSources[index];
    GFXRenderTarget* target = device ? device->oInput.pCurrentRenderTarget : nullptr;
    // Without the caster material no caster can be drawn this frame.
    if (!target || !pCasterMaterial || source.aBufferIndices[map] >= aShadowBuffers.GetCount()) return false;
    const ShadowBuffer& buffer = aShadowBuffers[source.aBufferIndices[map]];
    const Matrix44 projection = device->oInput.mProjection;
    const Matrix44 view = device->oInput.mView;
    const Matrix44 inverseView = device->oInput.mInverseView;
    float viewport[4];
    for (int i = 0; i < 4; ++i) viewport[i] = target->aViewport[i];

    // When the texture cannot be made the target, the map is drawn into the frame and copied out
    // afterwards. This flag decides the viewport, the copy and the final clear.
    if (device->oCaps.bFrameBufferObjects) bRenderingToTexture = device->EnableRenderToTexture(buffer.hRenderToTexture);
    target->aViewport[0] = target->aViewport[1] = 0.0f;
    if (bRenderingToTexture) {
        target->aViewport[2] = target->aViewport[3] = 1.0f;
    } else {
        // The map takes the bottom-left corner of the frame.
        const GFXDeviceContext* context = target->pCurrentContext ? target->pCurrentContext : target->pMainContext;
        const float width = context ? context->iWidth : 0.0f, height = context ? context->iHeight : 0.0f;
        const float size = iActiveShadowMapSize;
        // The viewport is a share of the frame: a 1024 map in a frame 1280 wide and 720 high gets
        // 0.8 of the width and, being taller than the frame, the full height.
        target->aViewport[2] = width > 0.0f && size < width ? size / width : 1.0f;
        target->aViewport[3] = height > 0.0f && size < height ? size / height : 1.0f;
    }

    const bool depthKind = IsDepthMap(buffer.pDepthTexture);
    if (depthKind) {
        device->Clear(false, true, true, true, GFXColor(0xFFFFFFFFu), true, true, true, true);
        device->SetColorBufferAcces(false);
    } else {
        // White is the packed value of the farthest depth; the casters' fragment programs write
        // their depth packed into the colour.
        device->Clear(true, true, true, true, GFXColor(0xFFFFFFFFu), true, true, true, true);
        device->SetColorBufferAcces(true);
        device->oStageInput.bShadowCasterPass = device->oInput.bProgrammableFragment ? 1 : 0;
    }
    device->SetDepthBufferAcces(true, true);

    device->SetViewMatrix(&source.aLightViewMatrices[map], nullptr);
    device->oInput.mProjection = source.aLightProjectionMatrices[map];
    // Nothing of the last shape's draw (lights, projectors, overrides, streams) reaches the casters.
    pRenderer->ReleaseShapeDrawState();
    GFXDevice::DrawInputs& draw = device->oDraw;
    const u8 flip = draw.bVerticalFlip, slope = draw.bSlopeScaledDepthBias;
    const u8 fog = draw.bFog, heightFog = draw.bHeightFog;
    draw.bVerticalFlip = device->oCaps.bOriginAtTop;
    draw.bSlopeScaledDepthBias = 1;
    // Fog would blend into the colour, which holds the packed depth when the map is a colour
    // texture.
    draw.bFog = draw.bHeightFog = 0;

    for (Object* caster : source.aCasters) DrawShadowCaster(index, map, caster);

    draw.bSlopeScaledDepthBias = slope;
    draw.bVerticalFlip = flip;
    draw.bFog = fog;
    draw.bHeightFog = heightFog;
    device->oStageInput.bShadowCasterPass = 0;
    pRenderer->ReleaseShapeDrawState();
    device->SetColorBufferAcces(true);

    if (bRenderingToTexture)
        device->DisableRenderToTexture();
    else
        target->CopyToTexture(depthKind ? buffer.pDepthTexture : buffer.pColorTexture);
    // Put back only after the copy, so that the copy runs while the viewport still covers just the
    // map.
    for (int i = 0; i < 4; ++i) target->aViewport[i] = viewport[i];
    // The corner used as a map is drawn over by the frame that follows.
    if (!bRenderingToTexture) device->Clear(true, true, true, true, device->oInput.cClearColor, true, true, true, true);
    device->SetViewMatrix(&view, &inverseView);
    device->oInput.mProjection = projection;
    return true;
}

// Draws the caster's subsets that throw a shadow, rewriting the one shared caster material for
// each. It relies on DrawShadowCasters having checked the device and that material. A skipped
// caster also returns true.
bool RendererShadowManager::DrawShadowCaster(u32 index, u8 map, Object* object) {
    const ShadowSource& source = aSources[index];
    const ObjectShapeAttributes* shape = ShapeOf(object);
    if (!shape) return true;
    const Frustum& frustum = source.aLightFrustums[map];
    // The list belongs to the whole source, so a caster in it can still miss this map.
    if (IsSphereOutside(frustum, shape->GetWorldSphere()) || !frustum.IntersectFast(shape->GetWorldBox())) return true;

    GFXDevice& device = *GetDevice();
    const Transform& transform = object->GetTransform();
    device.SetModelMatrix(&transform.GetLocalToGlobalMatrix(), &transform.GetGlobalToLocalMatrix());
    const ObjectCameraAttributes* camera =
        pCamera ? static_cast<const ObjectCameraAttributes*>(pCamera->GetAttributes(Object::kTypeCamera)) : nullptr;
    // Measured from the viewing camera, not the light, so the detail level chosen below follows
    // the caster's size on screen. Without a camera it is 0.
    const float screenSize = camera ? camera->ComputeScreenSize(object->GetBoundingBox()) : 0.0f;

    GFXMeshInstance* instance = shape->GetMeshInstance();
    GFXMesh* mesh = instance ? instance->GetMesh() : nullptr;
    if (!mesh) return true;
    const float time = device.GetTime();
    const float depthOffset =
        source.iKind == ShadowSource::kKindDirectional ? kDirectionalDepthOffset : kPointFaceDepthOffset;
    const bool overridden = (instance->GetFlags() & GFXMeshInstance::kFlagHasOverrides) != 0;
    // The index is used on both the mesh and the instance, so the smaller count limits it: three
    // subsets with two materials draw only the first two.
    const u32 subsets =
        mesh->GetSubsetCount() < instance->GetMaterialCount() ? mesh->GetSubsetCount() : instance->GetMaterialCount();
    for (u32 j = 0; j < subsets; ++j) {
        const GFXMaterial* material = instance->GetMaterialAt(j);
        if (!material || !(material->GetMainFlags() & GFXMaterial::kFlagDynShadowCaster)) continue;
        const GFXMeshInstance::OverriddenParams* params = overridden ? instance->GetOverriddenParams(j) : nullptr;
        float opacity = material->GetOpacity() / 255.0f;
        // The factor blends from the material's value to the override: 0.8 with factor 0.5 and
        // override 0.2 gives 0.4 + 0.1 = 0.5. The result only decides whether the subset casts at
        // all; the draw below is given the instance's opacity.
        if (params) opacity = opacity * (1.0f - params->fOpacityFactor) + params->fOpacityFactor * params->fOpacity;
        if (opacity <= kOpacityEpsilon) continue;

        // An alpha mask cuts the shadow where its alpha fails the test.
        const u32 flags = material->GetMainFlags();
        GFXTexture* mask = nullptr;
        if (material->GetTextureEffectType() != 0) {
            // An overridden base map takes precedence over the material's own effect map 0.
            mask = instance->GetOverriddenBaseMapTexture(j, time);
            if (!mask && ((flags & kMaskMapKinds) || (material->GetExtraFlags() & kMaskExtraMapKinds)))
                mask = material->GetEffectMap0Texture(time);
        }
        const bool alphaTest = mask && HasAlphaFormat(mask) && !(flags & kNoMaskAlphaMode);
        // Without a usable mask the subset casts a solid shadow.
        if (!alphaTest) mask = nullptr;
        float reference =
            (material->GetExtraFlags() & GFXMaterial::kExtraAlphaTest) ? material->GetAlphaReference() / 255.0f : 0.0f;
        if (alphaTest && params && params->fAlphaRefFactor > 0.0f)
            reference = reference * (1.0f - params->fAlphaRefFactor) + params->fAlphaRefFactor * params->fAlphaRef;
        // Blending can leave the 0 to 1 range, and converting a float that does not fit in a u8 is
        // undefined. A reference of 0.25 becomes 63, as the fraction of 63.75 is cut off.
        reference = reference < 0.0f ? 0.0f : (reference > 1.0f ? 1.0f : reference);

        // Each property is set again for each subset, even to its plain value, since the material
        // still holds what the previous subset left.
        GFXMaterial& caster = *pCasterMaterial;
        caster.SetUseAlphaTest(alphaTest);
        caster.SetAlphaReference(u8(reference * 255.0f));
        caster.SetDoubleSided((flags & GFXMaterial::kFlagDoubleSided) != 0);
        caster.SetEffectMap0Texture(mask);
        caster.SetTextureEffectType(GFXMaterial::TextureEffectType(alphaTest ? GFXMaterial::kEffectNone : 0));
        caster.SetTextureFilteringMode(GFXMaterial::TextureFilteringMode(material->GetTextureFilteringMode()));
        // The modifier is copied by value, so the mask is mapped as on the visible surface.
        // Otherwise a modifier left from an earlier subset has its mapping and waves reset.
        if (alphaTest && (flags & GFXMaterial::kFlagEffectMap0Modifier) && material->GetEffectMap0Modifier() &&
            caster.CreateEffectMap0Modifier()) {
            *caster.GetEffectMap0Modifier() = *material->GetEffectMap0Modifier();
        } else if (auto* modifier = caster.GetEffectMap0Modifier()) {
            modifier->iMappingType = 0;
            modifier->iWaveFlags = 0;
        }

        GFXMeshSubset* subset = mesh->GetSubsetAt(j);
        pRenderer->SetupSkinning(mesh, instance, subset);
        GFXIndexBuffer* ownIndices = (instance->GetFlags() & GFXMeshInstance::kFlagHasRuntimeDynamicIBs)
                                         ? instance->GetRuntimeDynamicIB(j)
                                         : nullptr;
        // The instance's own indices serve only at a screen size of 1 or more; smaller casters
        // take a buffer chosen by size.
        GFXIndexBuffer* indices = (screenSize >= 1.0f && ownIndices) ? ownIndices : subset->ChooseIB(screenSize);
        if (subset->IndexesPastVertices(indices)) {
            caster.SetEffectMap0Texture(nullptr);
            continue;
        }
        GFXDevice::DrawInputs& draw = device.oDraw;
        draw.iPrimitiveType = u8(subset->GetPrimitiveType());
        // Rebinding is skipped when the buffer is already current, which pays off because the sort
        // puts casters of one mesh side by side.
        if (draw.pVertexBuffer != subset->GetVB()) device.SetCurrentVertexBuffer(subset->GetVB());
        if (draw.pIndexBuffer != indices) device.SetCurrentIndexBuffer(indices);
        device.SetCurrentColorBuffer(nullptr);
        device.SetCurrentTangentBuffer(nullptr);
        device.SetCurrentLightMapCoordBuffer(nullptr);
        device.SetCurrentLightMapTexture(nullptr, nullptr);
        GFXMaterialDescriber::SetCurrentMaterial(device, pCasterMaterial);
        device.Draw(false, false, false, instance->GetOpacity() / 255.0f, depthOffset, 1.0f);
        caster.SetEffectMap0Texture(nullptr);
    }
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
