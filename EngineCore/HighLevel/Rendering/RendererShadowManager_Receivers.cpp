// The receivers of the shadow sources: one render info per receiver subset that some source can
// shade, each source's list of the subsets its receiver pass draws, and that pass, which draws the
// subsets once more through the device's shadow path with the source's maps.
#include <cmath>

#include "EngineCore/HighLevel/Graphics/Materials/GFXMaterial.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMesh.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshInstance.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshSubset.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectCameraAttributes.h"
#include "EngineCore/HighLevel/Object/ObjectShapeAttributes.h"
#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/HighLevel/Rendering/RendererObjectAttributes.h"
#include "EngineCore/HighLevel/Rendering/RendererShadowManager.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Opacity here runs from 0 to 1. One step of the material's 255 is about 0.0039, far above this
// limit, so only subsets that are practically invisible fall below it.
const float kReceiverOpacityEpsilon = 1e-6f;
// Receiver indices and subset indices share a key, 16 bits each.
const u32 kReceiverKeyLimit = 0x10000u;

// Null for a null object. The cast is unchecked and relies on the shape slot holding shape
// attributes, so callers test the result before using it.
const ObjectShapeAttributes* ReceiverShapeOf(const Object* object) {
    return object ? static_cast<const ObjectShapeAttributes*>(object->GetAttributes(Object::kTypeShape)) : nullptr;
}

// The sphere and the box pass the frustum: the sphere outside no plane, the box intersecting.
bool ReceiverPassesFrustum(const Frustum& frustum, const Sphere& sphere, const Box& box) {
    // Distances are positive on the inner side. With a radius of 2, a centre at -2 is rejected and
    // one at -1.9 still passes. The box is tested only after the sphere has passed all planes.
    for (unsigned i = 0; i < Frustum::kPlaneCount; ++i)
        if (-sphere.radius >= frustum.GetPlane(i).GetDistance(sphere.center)) return false;
    return frustum.IntersectFast(box);
}

// The matrix in the device's constant layout.
Matrix44 ReceiverTransposed(const Matrix44& m) {
    // Written into a second matrix, so no element is overwritten before it is read: element 1 of
    // the result comes from element 4 of the source.
    Matrix44 t;
    for (u32 r = 0; r < 4; ++r)
        for (u32 c = 0; c < 4; ++c) t.m[4 * r + c] = m.m[4 * c + r];
    return t;
}

// An override blends towards its own opacity by its factor. A material at 255 with factor 0.25 and
// override 0.5 gives 1.0 * 0.75 + 0.25 * 0.5 = 0.875. Without parameters for the subset the
// material's value stands.
float ReceiverOpacity(const GFXMaterial& material, const GFXMeshInstance& instance, u32 subset) {
    float opacity = material.GetOpacity() / 255.0f;
    if (instance.GetFlags() & GFXMeshInstance::kFlagHasOverrides) {
        if (const GFXMeshInstance::OverriddenParams* params = instance.GetOverriddenParams(subset))
            opacity = opacity * (1.0f - params->fOpacityFactor) + params->fOpacityFactor * params->fOpacity;
    }
    return opacity;
}
}  // namespace

// Runs after SetupShadowBuffers, because it reads the buffer each source was given. The render
// infos are shared by all sources, while each source keeps a list of keys that DrawShadowReceiver
// looks up again. Both are emptied and rebuilt on every call.
bool RendererShadowManager::BuildShadowReceiversRenderInfos() {
    oReceiverRenderInfos.RemoveAll(false);
    const ObjectCameraAttributes* camera = CameraAttributes(pCamera);
    for (u32 s = 0; s < nPreparedSources; ++s) {
        ShadowSource& source = aSources[s];
        // A rectangle from -1 to 1 on both axes covers the whole view and needs no second test.
        // One edge further in, such as a right edge of 0.5, turns the test on.
        const float* clip = source.aClipRect;
        const bool clipTest = clip[0] > -1.0f || clip[1] > -1.0f || clip[2] < 1.0f || clip[3] < 1.0f;
        source.aReceivers.RemoveAll(false);
        // A point face has one light frustum, set up in slot 0 by TSM_ComputeLightMatrices. That
        // must have succeeded for the source to be counted here.
        const Frustum& frustum =
            source.iKind == ShadowSource::kKindDirectional ? source.oViewFrustum : source.aLightFrustums[0];
        // The range check comes first, so a source still marked as having no buffer never indexes
        // the array. It is then treated like one with a packed map.
        const bool packedMaps = source.aBufferIndices[0] >= aShadowBuffers.GetCount() ||
                                !IsDepthMap(aShadowBuffers[source.aBufferIndices[0]].pDepthTexture);
        // Keys hold the receiver and the subset in 16 bits each: later ones are left out.
        const u32 receivers = aReceivers.GetCount() < kReceiverKeyLimit ? aReceivers.GetCount() : kReceiverKeyLimit;
        for (u32 i = 0; i < receivers; ++i) {
            Object* object = aReceivers[i];
            const ObjectShapeAttributes* shape = ReceiverShapeOf(object);
            if (!shape) continue;
            // Kept in the render info for choosing the index buffer at draw time. Without a camera
            // it is 0.
            const float screenSize = camera ? camera->ComputeScreenSize(object->GetBoundingBox()) : 0.0f;
            const Sphere& sphere = shape->GetWorldSphere();
            const Box& box = shape->GetWorldBox();
            if (!ReceiverPassesFrustum(frustum, sphere, box)) continue;
            GFXMeshInstance* instance = shape->GetMeshInstance();
            GFXMesh* mesh = instance ? instance->GetMesh() : nullptr;
            if (!mesh) continue;
            // The smaller of the two counts keeps both the subset and the material lookup in range
            // when mesh and instance disagree.
            u32 subsets = mesh->GetSubsetCount() < instance->GetMaterialCount() ? mesh->GetSubsetCount()
                                                                                : instance->GetMaterialCount();
            if (subsets > kReceiverKeyLimit) subsets = kReceiverKeyLimit;
            for (u32 k = 0; k < subsets; ++k) {
                if (!pRenderer->IsInFrustum(mesh->GetSubsetAt(k), object->GetTransform())) continue;
                const GFXMaterial* material = instance->GetMaterialAt(k);
                if (!material || !(material->GetMainFlags() & GFXMaterial::kFlagDynShadowReceiver)) continue;
                if (ReceiverOpacity(*material, *instance, k) < kReceiverOpacityEpsilon) continue;
                // A packed map would show the receiver's own depth as its shadow.
                if (packedMaps && (material->GetMainFlags() & GFXMaterial::kFlagDynShadowCaster)) continue;
                // Receiver 3 with subset 2 gives 0x00030002. The limits above keep the subset out
                // of the upper half, so two different pairs cannot share a key.
                const u32 key = (i << 16) | k;
                RenderInfo info = {};
                info.pObject = object;
                info.pMeshInstance = instance;
                info.iSubset = k;
                info.fScreenSize = screenSize;
                u32 index;
                // Several sources can reach the same subset. The first one adds the info and the
                // others reuse it, which works because nothing in it depends on the source.
                if (!oReceiverRenderInfos.SearchIndex(key, index)) oReceiverRenderInfos.Add(key, info);
                // Comes after the info is added, so a subset outside the clip rectangle can have
                // an info while this source's list leaves it out.
                if (clipTest && !ReceiverPassesFrustum(source.oClipFrustum, sphere, box)) continue;
                source.aReceivers.Add(key);
            }
        }
    }
    return oReceiverRenderInfos.GetCount() > 0;
}

// An empty list or a missing device counts as success, since there is nothing to draw. The device
// check here also covers DrawShadowReceiver, which uses the device without testing it.
bool RendererShadowManager::DrawShadowReceivers(u32 index) {
    const ShadowSource& source = aSources[index];
    GFXDevice* device = GetDevice();
    if (source.aReceivers.IsEmpty() || !device) return true;
    const u32 maps = source.iMapCount < kMaxMaps ? source.iMapCount : kMaxMaps;
    // Walks all slots, not just the source's maps, so that maps bound for an earlier source do not
    // stay in slots this one leaves empty.
    for (u32 i = 0; i < kMaxMaps; ++i) {
        device->SetShadowDepthTexture(i, nullptr, nullptr);
        device->SetShadowColorTexture(i, nullptr, nullptr);
        if (i >= maps || source.aBufferIndices[i] >= aShadowBuffers.GetCount()) continue;
        const ShadowBuffer& buffer = aShadowBuffers[source.aBufferIndices[i]];
        if (IsDepthMap(buffer.pDepthTexture))
            device->SetShadowDepthTexture(i, buffer.pDepthTexture, buffer.pDepthTexture);
        else if (buffer.pColorTexture)
            device->SetShadowColorTexture(i, buffer.pColorTexture, buffer.pColorTexture);
        device->oShadow.aSplitDistances[i] = source.aSplitDistances[i];
    }
    device->oShadow.fFadeDistance = fShadowFadeDistance;
    device->oShadow.fMaxDistance = fMaxShadowDistance;
    device->oShadow.iPCFSampleCount = iActivePCFSampleCount;
    device->oShadow.bNormalAttenuation = bNormalAttenuation;

    // Takes off the material, colour, tangent and light map inputs left by earlier drawing. The
    // receivers then bind only their vertex and index buffers.
    device->SetCurrentMaterial(nullptr, nullptr);
    device->SetCurrentColorBuffer(nullptr);
    device->SetCurrentTangentBuffer(nullptr);
    device->SetCurrentLightMapCoordBuffer(nullptr);
    device->SetCurrentLightMapTexture(nullptr, nullptr);
    device->oDraw.bFog = 1;
    const Vector4 clip(source.aClipRect[0], source.aClipRect[1], source.aClipRect[2], source.aClipRect[3]);
    if (device->DrawShadowBegin(bSoftShadowsActive, &clip)) {
        // With soft shadows only alpha is written, gathering the weights that ApplySoftShadows
        // later reads. With hard shadows all four channels are written.
        device->SetColorBufferAcces(!bSoftShadowsActive, !bSoftShadowsActive, !bSoftShadowsActive, true);
        device->SetDepthBufferAcces(true, false);
        for (const u32 key : source.aReceivers) DrawShadowReceiver(index, key, false, false);
        device->DrawShadowEnd();
    }
    device->ReleaseShadowTextures();
    // Opens the colour channels again, which the soft path had closed.
    device->SetColorBufferAcces(true);
    return true;
}

// False only when the key has no render info. A missing mesh, a subset out of range or unusable
// indices skip the draw and still return true.
bool RendererShadowManager::DrawShadowReceiver(u32 index, u32 key, bool, bool) {
    u32 found;
    if (!oReceiverRenderInfos.SearchIndex(key, found)) return false;
    const RenderInfo& info = oReceiverRenderInfos.GetValueAt(found);
    const ShadowSource& source = aSources[index];
    GFXDevice& device = *GetDevice();
    Object* object = info.pObject;
    const Transform& transform = object->GetTransform();
    const Matrix44& global = transform.GetLocalToGlobalMatrix();
    device.SetModelMatrix(&global, &transform.GetGlobalToLocalMatrix());
    const u32 maps = source.iMapCount < kMaxMaps ? source.iMapCount : kMaxMaps;
    // The source's matrix leads from the world to the map. Multiplying it by the object's global
    // matrix lets the device start from model positions.
    for (u32 i = 0; i < maps; ++i)
        device.oInput.aShadowMatrices[i] = ReceiverTransposed(source.aShadowTextureMatrices[i] * global);

    GFXMeshInstance* instance = info.pMeshInstance;
    GFXMesh* mesh = instance ? instance->GetMesh() : nullptr;
    if (!mesh || info.iSubset >= mesh->GetSubsetCount()) return true;
    GFXMeshSubset* subset = mesh->GetSubsetAt(info.iSubset);
    pRenderer->SetupSkinning(mesh, instance, subset);
    GFXIndexBuffer* ownIndices = (instance->GetFlags() & GFXMeshInstance::kFlagHasRuntimeDynamicIBs)
                                     ? instance->GetRuntimeDynamicIB(info.iSubset)
                                     : nullptr;
    // The instance's own indices serve only at a screen size of 1 or more. At 0.4, or when there
    // are none, the subset chooses a buffer by size.
    GFXIndexBuffer* indices =
        (info.fScreenSize >= 1.0f && ownIndices) ? ownIndices : subset->ChooseIB(info.fScreenSize);
    if (subset->IndexesPastVertices(indices)) return true;
    GFXDevice::DrawInputs& draw = device.oDraw;
    draw.iPrimitiveType = u8(subset->GetPrimitiveType());
    // Subsets drawn one after another can share buffers, so a buffer that is already current is
    // not set again.
    if (draw.pVertexBuffer != subset->GetVB()) device.SetCurrentVertexBuffer(subset->GetVB());
    if (draw.pIndexBuffer != indices) device.SetCurrentIndexBuffer(indices);

    // Receivers that reach beyond the fade distance fade.
    const ObjectShapeAttributes* shape = ReceiverShapeOf(object);
    const Sphere sphere = shape ? shape->GetWorldSphere() : Sphere();
    // Measures to the far side of the sphere: a centre 95 away with radius 10 reaches 105 and
    // fades if the fade distance is 100.
    const bool fade = (vCameraPosition - sphere.center).GetLength() + sphere.radius > fShadowFadeDistance;
    // A point face passes its view-space position and range. A directional source passes its
    // direction instead, with -1 in place of a range.
    if (source.iKind == ShadowSource::kKindPointFace)
        device.DrawShadow(false, nullptr, &source.vViewSpacePosition, source.fRange, fDepthBias, fade);
    else
        device.DrawShadow(false, &source.vViewSpaceDirection, nullptr, -1.0f, fDepthBias, fade);
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
