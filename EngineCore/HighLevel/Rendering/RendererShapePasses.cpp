// The camera pass's steps that draw the scene itself: the background picture, the opaque queue
// with its outlines, the sky box around the camera and the alpha queue with its z-shell depth
// pre-pass; both queues merge runs of small subsets into batches.
#include "EngineCore/HighLevel/Graphics/Draw/GFXMaterialDescriber.h"
#include "EngineCore/HighLevel/Graphics/Materials/GFXMaterial.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMesh.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshInstance.h"
#include "EngineCore/HighLevel/Graphics/Meshes/GFXMeshSubset.h"
#include "EngineCore/HighLevel/Graphics/PixelMaps/GFXPixelMap.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectCameraAttributes.h"
#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/HighLevel/Rendering/RendererObjectAttributes.h"
#include "EngineCore/HighLevel/Rendering/RendererOcclusionManager.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/LowLevel/Graphics/Buffers/GFXVertexBuffer.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Draws the background, the opaque queue, the sky box and the alpha queue with the camera pass's
// device state. Both queue loops work alike: SetupShapeDraw readies an entry, BatchShapeEntry may
// hold it back for a batch, and a local draw function issues the draw and any outline.
// ReleaseShapeDrawState ends each loop. Background and sky box replace device matrices and put
// them back, since later steps depend on the camera's own.
const float kSkyBoxEpsilon = 1e-6f;
// 2D colours are doubled: this grey shows a texture as it is.
const GFXColor kBackgroundTint(0x808080FFu);
const float kOutlineWidth = 4.0f;
// A z-shell pre-pass pays off only on real geometry.
const u32 kZShellMinVertices = 8;
// The display modes that draw shapes.
bool DrawsShapes(u32 mode) { return mode == 0 || mode == 3 || mode == 5; }

// How many entries ahead of the one drawn the queue's objects are fetched.
const u32 kFetchAhead = 2;

// A queue is sorted by distance, so its objects and instances lie far apart in memory: while one
// entry is drawn, those of an entry further on are brought into the cache.
void FetchAhead(const Array<RenderInfo>& queue, u32 index) {
    // The last two entries have nothing to fetch: in a queue of 10, index 7 fetches entry 9 and
    // index 8 returns here.
    if (index + kFetchAhead >= queue.GetCount()) return;
    const RenderInfo& ahead = queue[index + kFetchAhead];
    // Prefetching a null address is harmless, so the instance needs no test. The object does,
    // because its transform is reached through it.
    __builtin_prefetch(ahead.pMeshInstance);
    if (const Object* object = ahead.pObject) {
        __builtin_prefetch(object);
        __builtin_prefetch(&object->GetTransform().GetLocalToGlobalMatrix());
        __builtin_prefetch(&object->GetTransform().GetGlobalToLocalMatrix());
    }
}

// The sky box mesh's subsets run front (-Z), right (+X), back (+Z), left (-X), top (+Y), bottom.
const Scene::SkyBoxFace kSkyBoxFaces[6] = {Scene::kSkyBoxNegativeZ, Scene::kSkyBoxPositiveX, Scene::kSkyBoxPositiveZ,
                                           Scene::kSkyBoxNegativeX, Scene::kSkyBoxPositiveY, Scene::kSkyBoxNegativeY};

// Null for a missing scene, an empty face or a resource that is not a texture. DrawSkyBox both
// counts and draws faces through this, so the two agree. The face must be 0 to 5.
GFXTexture* SkyBoxTexture(const Scene* scene, u32 face) {
    Resource* resource = scene ? scene->GetSkyBoxTexture(kSkyBoxFaces[face]) : nullptr;
    return resource && resource->GetType() == Resource::kTypeTexture ? static_cast<GFXTexture*>(resource) : nullptr;
}

// Drops the colour and map overrides, keeping the rest, for the outline's own material.
void ClearColourAndMapOverrides(GFXDevice::MaterialOverrides& overrides) {
    for (GFXColor& color : overrides.aColors) color = GFXColor(0u);
    for (u32 map = 0; map < 4; ++map) {
        // Gives back the reference FillOverrides took. The pointer is cleared right after, so that
        // a later reset finds nothing to release twice.
        if (overrides.aMaps[map]) overrides.aMaps[map]->Release();
        overrides.aMaps[map] = nullptr;
        overrides.aMapTypes[map] = GFXMaterialTypes::kTextureMapTypeNone;
    }
}

// Back to the neutral mapping, offset 0 and scale 1, with the in-use marks off.
void ClearMappingOverrides(GFXDevice::MaterialOverrides& overrides) {
    for (u32 map = 0; map < 2; ++map) {
        overrides.aMappingOffsets[map][0] = overrides.aMappingOffsets[map][1] = 0.0f;
        overrides.aMappingScales[map][0] = overrides.aMappingScales[map][1] = 1.0f;
        for (float& angle : overrides.aMappingRotations[map]) angle = 0.0f;
        for (u8& inUse : overrides.aMappingInUse[map]) inUse = 0;
    }
}
}  // namespace

bool Renderer::DrawBackgroundTexture(Object*, bool main) {
    if (!main || !pScene) return false;
    Resource* textureResource = pScene->GetBackgroundTexture();
    GFXTexture* texture = textureResource && textureResource->GetType() == Resource::kTypeTexture
                              ? static_cast<GFXTexture*>(textureResource)
                              : nullptr;
    Resource* pixelMapResource = pScene->GetBackgroundPixelMap();
    GFXTexture* pixelMapTexture = pixelMapResource && pixelMapResource->GetType() == Resource::kTypePixelMap
                                      ? static_cast<GFXPixelMap*>(pixelMapResource)->GetTexture()
                                      : nullptr;
    if (!texture && !pixelMapTexture) return false;

    GFXDevice& device = *pDevice;
    // Copies, not references: the 2D drawing may change the device's matrices, and the shapes that
    // follow need the camera's.
    const Matrix44 view = device.oInput.mView, inverseView = device.oInput.mInverseView;
    const Matrix44 projection = device.oInput.mProjection;
    device.SetColorBufferAcces(true);
    // Depth writing is off, so the picture leaves no depth that could hide the scene drawn after
    // it.
    device.SetDepthBufferAcces(true, false);
    if (device.Draw2DBegin(false, 1.0f)) {
        const Vector2 low(-1.0f, -1.0f), high(1.0f, 1.0f);
        if (texture) {
            const Vector2& offset = pScene->GetBackgroundTextureUVOffset();
            const Vector2& scale = pScene->GetBackgroundTextureUVScale();
            device.Draw2DRectangle(low, high, 0.0f, true, kBackgroundTint, GFXDevice::kBlend2DDefault, texture, 0.0f,
                                   0.0f, 0.0f, 0.0f, offset.x, offset.y, scale.x, scale.y,
                                   pScene->GetBackgroundTextureWrapU(), pScene->GetBackgroundTextureWrapV(),
                                   pScene->GetBackgroundTextureFilteringMode());
        }
        // Drawn second, so with both pictures set the pixel map is blended onto the texture.
        if (pixelMapTexture)
            device.Draw2DRectangle(low, high, 0.0f, true, kBackgroundTint, GFXDevice::kBlend2DModulate, pixelMapTexture,
                                   0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1, 1, 1);
        device.Draw2DEnd();
    }
    device.SetViewMatrix(&view, &inverseView);
    device.oInput.mProjection = projection;
    return true;
}

// Relies on the entry's buffers and matrices still being set from its own draw and changes only
// overrides and material. The overrides are not put back, so another draw of the entry needs
// SetupShapeDraw first.
void Renderer::DrawShapeOutline(const RenderInfo& entry, float opacity, bool clearMappingOverrides) {
    GFXDevice& device = *pDevice;
    GFXDevice::MaterialOverrides& overrides = device.oInput.oOverrides;
    ClearColourAndMapOverrides(overrides);
    if (clearMappingOverrides) ClearMappingOverrides(overrides);
    GFXMaterialDescriber::SetCurrentMaterial(device, pOutlineMaterial);
    // The bias is one below the entry's own, so a material with bias 0 has its outline drawn at
    // -1.
    device.Draw(true, true, false, opacity, float(entry.pMaterial->GetDepthBias()) - 1.0f, kOutlineWidth);
}

void Renderer::SubmitOcclusionQueries(Object* camera) {
    ObjectCameraAttributes* attributes = CameraAttributes(camera);
    if (!pOcclusionManager || !attributes) return;
    GFXDevice& device = *pDevice;
    // Colour and depth are written only when the debug drawing is on; otherwise the query shapes
    // are tested against depth and leave no trace in the picture.
    const bool visible = pOcclusionManager->IsDebugDrawEnabled();
    device.SetColorBufferAcces(visible);
    device.SetDepthBufferAcces(true, visible);
    if (pScene) pOcclusionManager->SetOccludeeMaxSize(pScene->fPotentiallyOccludedObjectMaxSize);
    pOcclusionManager->SubmitQueries(attributes);
    // The opaque queue goes on drawing after this and needs both writes on again.
    device.SetColorBufferAcces(true);
    device.SetDepthBufferAcces(true, true);
}

bool Renderer::DrawOpaqueShapeObjects(Object* camera, bool main) {
    if (!DrawsShapes(iDisplayMode)) return true;
    GFXDevice& device = *pDevice;
    device.SetColorBufferAcces(true);
    device.SetDepthBufferAcces(true, true);
    const bool modeFive = iDisplayMode == 5;
    auto draw = [&](const RenderInfo& entry) {
        const float opacity = entry.pMeshInstance->GetOpacity() / 255.0f;
        device.Draw(false, false, modeFive, opacity, float(entry.pMaterial->GetDepthBias()), 1.0f);
        if (entry.pMaterial->GetMainFlags() & GFXMaterial::kFlagOutline) DrawShapeOutline(entry, opacity, false);
    };
    // The main form tests its query candidates once the dynamic occluders, first in the queue, are
    // in the depth buffer.
    bool submitted = !main;
    for (u32 i = 0; i < aOpaqueQueue.GetCount(); ++i) {
        const RenderInfo& entry = aOpaqueQueue[i];
        // Comes before SetupShapeDraw, so that the queries' own drawing cannot disturb the state
        // prepared for this entry.
        if (!submitted && !(entry.pMeshInstance->GetMeshOptions() & GFXMeshInstance::kMeshOptionDynamicOccluder)) {
            SubmitOcclusionQueries(camera);
            submitted = true;
        }
        FetchAhead(aOpaqueQueue, i);
        if (!entry.pMaterial || !SetupShapeDraw(camera, entry)) continue;
        const ShapeBatchStep step = bUseBatching ? BatchShapeEntry(aOpaqueQueue, i, false) : kShapeBatchDrawEntry;
        // The entry waits in the batch and nothing is drawn yet.
        if (step == kShapeBatchKept) continue;
        draw(entry);
        // From here on the draw above was that of a batch, which is now emptied. With
        // kShapeBatchDrawBoth the current entry was not part of it, so it is set up afresh and
        // drawn on its own.
        if (step == kShapeBatchDrawEntry) continue;
        ClearCurrentBatch();
        if (step == kShapeBatchDrawBoth && SetupShapeDraw(camera, entry)) draw(entry);
    }
    // Reached with queries pending when the queue is empty or holds nothing but dynamic occluders.
    if (!submitted) SubmitOcclusionQueries(camera);
    ReleaseShapeDrawState();
    return true;
}

bool Renderer::DrawTransparentShapeObjects(Object* camera, bool) {
    if (!DrawsShapes(iDisplayMode)) return true;
    GFXDevice& device = *pDevice;
    device.SetDepthBufferAcces(true, false);
    const bool modeFive = iDisplayMode == 5;
    const bool zShellPossible = device.oCaps.bZShellPrePass != 0;
    auto draw = [&](const RenderInfo& entry) {
        GFXMaterial* material = entry.pMaterial;
        // The entry's own opacity counts here as well: 0.5 with an instance opacity of 204 gives
        // 0.5 * 0.8 = 0.4.
        const float opacity = entry.fOpacity * entry.pMeshInstance->GetOpacity() / 255.0f;
        const float depthBias = float(material->GetDepthBias());
        const bool depthWrite = (material->GetMainFlags() & GFXMaterial::kFlagDepthWrite) != 0;
        const bool zShellMaterial = (material->GetExtraFlags() & GFXMaterial::kExtraZShellForTransparency) != 0;
        // Taken from the device after the setup, so the vertex count is that of the buffer about
        // to be drawn.
        const GFXVertexBuffer* vertices = device.oDraw.pVertexBuffer;
        const bool zShellGeometry =
            zShellPossible && vertices && vertices->GetVertexCount() >= kZShellMinVertices && zShellMaterial;
        if (zShellGeometry && depthWrite) {
            // The nearest surface's depth first: the blended draw then keeps only that layer.
            const u8 projectors = device.oDraw.bProjectorsEnabled;
            device.SetColorBufferAcces(false);
            device.SetDepthBufferAcces(true, true);
            // Projectors add nothing to a draw without colour; the switch is put back for the
            // blended draw.
            device.oDraw.bProjectorsEnabled = 0;
            device.Draw(false, false, modeFive, opacity, depthBias, 1.0f);
            device.oDraw.bProjectorsEnabled = projectors;
        }
        device.SetColorBufferAcces(true);
        // After a pre-pass the depth is already there, so it is not written again. Without z-shell
        // geometry the material's depth write flag decides alone.
        device.SetDepthBufferAcces(true, depthWrite && !zShellGeometry);
        device.Draw(false, false, modeFive, opacity, depthBias, 1.0f);
        if (material->GetMainFlags() & GFXMaterial::kFlagOutline) DrawShapeOutline(entry, opacity, true);
    };
    for (u32 i = 0; i < aAlphaQueue.GetCount(); ++i) {
        const RenderInfo& entry = aAlphaQueue[i];
        FetchAhead(aAlphaQueue, i);
        if (!entry.pMaterial || !SetupShapeDraw(camera, entry)) continue;
        const ShapeBatchStep step = bUseBatching ? BatchShapeEntry(aAlphaQueue, i, true) : kShapeBatchDrawEntry;
        if (step == kShapeBatchKept) continue;
        // Batch steps are handled as in the opaque queue. The draw function sets colour and depth
        // access itself for every entry, because the previous one may have left them different.
        draw(entry);
        if (step == kShapeBatchDrawEntry) continue;
        ClearCurrentBatch();
        if (step == kShapeBatchDrawBoth && SetupShapeDraw(camera, entry)) draw(entry);
    }
    ReleaseShapeDrawState();
    return true;
}

bool Renderer::DrawSkyBox(Object* camera) {
    u32 faces = 0;
    for (u32 face = 0; face < 6; ++face)
        if (SkyBoxTexture(pScene, face)) ++faces;
    const ObjectCameraAttributes* attributes = CameraAttributes(camera);
    // A face count above 0 also proves that pScene exists, which the code below uses untested.
    // Returning here leaves the device untouched.
    if (!faces || !attributes || !pSkyBoxMesh || !pSkyBoxMaterial) return false;

    GFXDevice& device = *pDevice;
    const Matrix44 projection = device.oInput.mProjection;
    device.oInput.mProjection = attributes->GetSkyProjection();
    const float far = attributes->GetFarDistance();
    // The box is centred on the camera and scaled by the far distance, so 500 gives a scale of
    // 500; a distance within 1e-6 of 1 counts as exactly 1.
    const float scale = (far - 1.0f > kSkyBoxEpsilon || 1.0f - far > kSkyBoxEpsilon) ? far : 1.0f;
    Matrix44 model;
    model.CreateTransfo(camera->GetGlobalPosition(), Quaternion(0.0f, 0.0f, 0.0f, 1.0f), Vector3(scale, scale, scale),
                        Vector3(0.0f, 0.0f, 0.0f));
    device.SetModelMatrix(&model, nullptr);

    pSkyBoxMaterial->SetEmissiveColor(pScene->GetSkyBoxColor());
    device.SetColorBufferAcces(true);
    // The sky is tested against the shapes already drawn but writes no depth, so it cannot hide
    // the alpha queue that follows.
    device.SetDepthBufferAcces(true, false);
    device.SetCurrentColorBuffer(nullptr);
    device.SetCurrentTangentBuffer(nullptr);
    device.SetCurrentLightMapCoordBuffer(nullptr);
    device.SetCurrentLightMapTexture(nullptr, nullptr);
    device.oDraw.bFog = (pSkyBoxMaterial->GetMainFlags() & GFXMaterial::kFlagFog) != 0;

    for (u32 face = 0; face < 6 && face < pSkyBoxMesh->GetSubsetCount(); ++face) {
        GFXTexture* texture = SkyBoxTexture(pScene, face);
        if (!texture) continue;
        const GFXMeshSubset* subset = pSkyBoxMesh->GetSubsetAt(face);
        pSkyBoxMaterial->SetEffectMap0Texture(texture);
        // Set again for each face, since its texture has just changed.
        GFXMaterialDescriber::SetCurrentMaterial(device, pSkyBoxMaterial);
        device.oDraw.iPrimitiveType = u8(subset->GetPrimitiveType());
        device.SetCurrentVertexBuffer(subset->GetVB());
        device.SetCurrentIndexBuffer(subset->GetIB());
        device.Draw(false, false, false, 1.0f, 0.0f, 1.0f);
    }
    // The material holds no face between frames.
    pSkyBoxMaterial->SetEffectMap0Texture(nullptr);
    // Unbinds the sky material, so that the device does not go on with the last face's state.
    device.SetCurrentMaterial(nullptr, nullptr);
    device.oInput.mProjection = projection;
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
