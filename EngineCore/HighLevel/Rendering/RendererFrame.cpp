// The renderer's frame: the checks, the terrain's frame step for the viewing cameras, the clear
// colour, the render maps of the scene's cameras, the active camera's pass, and the mask and fade
// over the finished frame.
#include "EngineCore/HighLevel/Graphics/Textures/GFXRenderMap.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectCameraAttributes.h"
#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/HighLevel/Rendering/RendererEffectManager.h"
#include "EngineCore/HighLevel/Rendering/RendererHUDManager.h"
#include "EngineCore/HighLevel/Rendering/RendererObjectAttributes.h"
#include "EngineCore/HighLevel/Rendering/RendererReflectionManager.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Terrain/Terrain.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Runs a frame from the size check to the end of the device's scene, including the cameras that
// draw into textures. Draw first updates the scene, then fills the render maps, the reflections
// and the offscreen HUD outputs, and only then opens the main scene for camera, HUD, mask and
// fade, in that order. DrawRenderMap uses the same camera pass as the main view, so it borrows the
// shared viewport, the camera's framing and the vertical flip and puts them back. These steps
// share pScene and the device's current render target.
const float kFrameEpsilon = 1e-6f;
// Opaque black; the lowest byte is the alpha.
const GFXColor kMaskColor(0x000000FFu);
// Each mask band covers a tenth of the view across its direction.
const float kMaskEdge = 0.8f;

// A divisor within 1e-6 of zero gives 0, so an empty size cannot bring infinity or NaN into the
// viewport or the aspect.
float GuardedRatio(float a, float b) { return (b > -kFrameEpsilon && b < kFrameEpsilon) ? 0.0f : a / b; }
float Min1(float value) { return value < 1.0f ? value : 1.0f; }

// The object and every parent up the chain are visible.
bool IsVisibleUpToTheRoot(const Object* object) {
    // One hidden ancestor is enough to fail. A null object passes, because the loop does not run.
    for (; object; object = object->GetParent())
        if ((object->GetFlags() & Object::kFlagVisible) == 0) return false;
    return true;
}

// Writes the camera's aspect scale and stereo offset only when they change, since each write
// marks the camera's matrices out of date.
void SetCameraFraming(ObjectCameraAttributes& camera, float aspectScale, float stereoOffset) {
    // Exact comparison is enough for the restoring call in DrawRenderMap, which hands back the
    // very values it read: a scale that was not altered compares equal and costs no write.
    if (camera.GetAspectRatioScale() != aspectScale) camera.SetAspectRatioScale(aspectScale);
    if (camera.GetStereoEyeOffset() != stereoOffset)
        camera.SetStereo(stereoOffset, camera.GetStereoConvergenceDistance());
}
}  // namespace

// Measures the current context, or the main one when none is current. It fails without a device,
// target or context, leaving the outputs untouched, and also when either side is 0, after writing
// them. Callers that ignore the result therefore set both to 0 first.
bool Renderer::GetDrawingSize(u16& width, u16& height) const {
    const GFXRenderTarget* target = pDevice ? pDevice->oInput.pCurrentRenderTarget : nullptr;
    if (!target) return false;
    const GFXDeviceContext* context = target->pCurrentContext ? target->pCurrentContext : target->pMainContext;
    if (!context) return false;
    width = context->iWidth;
    height = context->iHeight;
    return width != 0 && height != 0;
}

GFXColor Renderer::GetFrameClearColor() const { return pScene ? pScene->oBackgroundColor : cDefaultClearColor; }

// Returns false only when the frame cannot start: the kernel is shutting down or there is no
// drawing size. True also covers a frame hidden by the fade and one whose BeginScene failed.
bool Renderer::Draw(Scene* scene, bool clear) {
    u16 width = 0, height = 0;
    // Success here also proves that pDevice and its current target exist, which the rest of the
    // frame relies on without testing again.
    if (Kernel::GetInstance()->GetWillShutdown() || !GetDrawingSize(width, height)) return false;
    if (scene) scene->UpdateAllObjects();
    ResetFogBlock();
    if (Terrain* terrain = scene ? scene->GetTerrain() : nullptr) {
        Array<Object*, 0>& viewing = scene->GetViewingCameras();
        // With no viewing camera listed, the active one stands in, so that the terrain still has a
        // view to work from.
        if (viewing.IsEmpty() && scene->GetActiveCamera()) viewing.Add(scene->GetActiveCamera());
        // The terrain picks its nodes and vegetation with this frame's view, as the passes will
        // draw it, not with the one the cameras kept from an earlier frame (or never had).
        for (Object* camera : viewing) ComputeCameraMatrices(camera);
        terrain->Update(viewing);
    }
    // Has to precede the steps below: GetFrameClearColor and PrepareRenderMaps read the scene from
    // pScene, not from the parameter.
    pScene = scene;
    const RendererEffectManager::FadeMode fade = pEffectManager ? pEffectManager->GetFadeMode() : 0;
    // Leaves before the device's scene is opened, but after the object and terrain updates, which
    // therefore continue while the picture is hidden.
    if (fade >= RendererEffectManager::kFadeHide) return true;
    pDevice->oInput.cClearColor = GetFrameClearColor();
    PrepareRenderMaps();
    if (pReflectionManager) pReflectionManager->Update();
    if (pHUDManager) pHUDManager->DrawOffscreenOutputs();
    // The render maps and the reflection views cleared with their own colours.
    pDevice->oInput.cClearColor = GetFrameClearColor();
    if (!pDevice->BeginScene(clear, clear, clear)) return true;
    // An opaque HUD over the whole viewport hides the scene: its camera pass is not needed.
    const bool covered = pHUDManager && pHUDManager->IsEntireScreenCovered();
    if (!covered && scene && scene->GetActiveCamera()) Draw(scene->GetActiveCamera(), nullptr, nullptr);
    // The stereo eyes keep the queues for each other; DrawStereo empties them afterwards.
    if (pHUDManager) pHUDManager->Draw(pDevice->oInput.iOutputRoute == GFXDevice::kOutputRouteNormal);
    // The mask follows the HUD and so covers it; the fade comes last and blends over the bands
    // too.
    if (pEffectManager && pEffectManager->GetMaskMode() != RendererEffectManager::kMaskNone) DrawMask();
    // The manager needs no test here, since a missing one gave a fade of 0 above.
    if (fade == RendererEffectManager::kFadeBlend)
        pDevice->BlendColor(pEffectManager->GetFadeColor(), pEffectManager->GetFadeFactor());
    pDevice->EndScene();
    return true;
}

void Renderer::PrepareRenderMaps() {
    if (!pScene || !pDevice->oCaps.bHardwareRendering) return;
    const Scene::ObjectFastAccessCache::ObjectSet& cameras =
        pScene->GetFastAccessCache().Get(Scene::ObjectFastAccessCache::kCameras);
    for (u32 i = 0; i < cameras.GetCount(); ++i) {
        Object* camera = static_cast<Object*>(cameras.GetKeyAt(i));
        if (!IsVisibleUpToTheRoot(camera)) continue;
        const ObjectCameraAttributes* attributes = CameraAttributes(camera);
        const GFXRenderMap* map = attributes ? attributes->GetRenderMap() : nullptr;
        // DrawRenderMap uses the attributes and the map without checking them, so cameras lacking
        // either have to be filtered out here.
        if (!map || !map->GetColorTexture()) continue;
        DrawRenderMap(camera);
    }
}

// Chooses between drawing straight into the map's texture and drawing into the frame buffer for a
// later copy, and sets the viewport to suit. After the direct route the caller must disable render
// to texture, and after both it must restore the viewport. The unusable result leaves the viewport
// as it was and nothing enabled.
Renderer::RenderMapRoute Renderer::BeginRenderMapRoute(GFXRenderMap* map) {
    GFXRenderTarget* target = pDevice->oInput.pCurrentRenderTarget;
    u16 contextWidth = 0, contextHeight = 0;
    GetDrawingSize(contextWidth, contextHeight);
    bool direct = false;
    if (pDevice->oCaps.bFrameBufferObjects) {
        map->AdjustSizeToDesiredSize();
        if (map->GetColorTexture() && map->GetRenderToTextureHandle())
            direct = pDevice->EnableRenderToTexture(map->GetRenderToTextureHandle());
    }
    // Also reached when the device has frame buffer objects but the map has no handle or enabling
    // it failed. The map is then fitted to the frame buffer it will be copied from.
    if (!direct) map->AdjustSizeToFrameBuffer(contextWidth, contextHeight, true);
    const GFXTexture* texture = map->GetColorTexture();
    if (!texture) {
        if (direct) pDevice->DisableRenderToTexture();
        return kRenderMapUnusable;
    }
    target->aViewport[0] = target->aViewport[1] = 0.0f;
    if (direct) {
        target->aViewport[2] = target->aViewport[3] = 1.0f;
    } else {
        // The viewport is a fraction of the context: a texture 512 wide in a context 1024 wide
        // gives 0.5. A larger texture is held at 1.
        target->aViewport[2] = Min1(GuardedRatio(float(texture->GetWidth()), float(contextWidth)));
        target->aViewport[3] = Min1(GuardedRatio(float(texture->GetHeight()), float(contextHeight)));
    }
    return direct ? kRenderMapDirect : kRenderMapByCopy;
}

bool Renderer::DrawRenderMap(Object* camera) {
    ObjectCameraAttributes& attributes = *CameraAttributes(camera);
    GFXRenderMap* map = attributes.GetRenderMap();
    GFXRenderTarget* target = pDevice->oInput.pCurrentRenderTarget;
    u16 contextWidth = 0, contextHeight = 0;
    GetDrawingSize(contextWidth, contextHeight);

    float savedViewport[4];
    // Has to be saved before BeginRenderMapRoute, which overwrites it.
    for (int i = 0; i < 4; ++i) savedViewport[i] = target->aViewport[i];
    const RenderMapRoute route = BeginRenderMapRoute(map);
    if (route == kRenderMapUnusable) return false;
    const bool direct = route == kRenderMapDirect;
    GFXTexture* texture = map->GetColorTexture();
    const float savedScale = attributes.GetAspectRatioScale();
    const float savedStereoOffset = attributes.GetStereoEyeOffset();

    const float textureWidth = texture->GetWidth(), textureHeight = texture->GetHeight();
    const float aspect = direct ? GuardedRatio(float(contextWidth), float(contextHeight)) * savedScale : savedScale;
    // The scale makes up for the texture's shape. With a saved scale of 1, a 1600 by 800 context
    // and a square texture, the direct route gives 2 / 1 = 2 and the copy route 1 / 1 = 1. The eye
    // offset is 0, so the map is drawn from the camera's centre.
    SetCameraFraming(attributes, GuardedRatio(aspect, GuardedRatio(textureWidth, textureHeight)), 0.0f);

    const bool begun = pDevice->BeginScene(true, true, true);
    if (begun) {
        pDevice->oDraw.bVerticalFlip = pDevice->oCaps.bOriginAtTop;
        Draw(camera, nullptr, nullptr);
        // Reset at once, because the flag sits on the device and would otherwise turn the main
        // view over as well.
        pDevice->oDraw.bVerticalFlip = 0;
        pDevice->EndScene();
        // The copy waits for the finished scene.
        if (!direct) target->CopyToTexture(texture);
    }
    if (direct) pDevice->DisableRenderToTexture();

    // Reached after a failed BeginScene too, since the viewport and framing were changed before
    // it.
    for (int i = 0; i < 4; ++i) target->aViewport[i] = savedViewport[i];
    SetCameraFraming(attributes, savedScale, savedStereoOffset);
    return begun;
}

void Renderer::DrawMask() {
    const RendererEffectManager::MaskMode mode = pEffectManager->GetMaskMode();
    if (!pDevice->Draw2DBegin(false, 1.0f)) return;
    Vector2 bands[2][2];
    bool known = true;
    if (mode == RendererEffectManager::kMaskHorizontalBands) {
        bands[0][0] = Vector2(-1.0f, kMaskEdge), bands[0][1] = Vector2(1.0f, 1.0f);
        bands[1][0] = Vector2(-1.0f, -1.0f), bands[1][1] = Vector2(1.0f, -kMaskEdge);
    } else if (mode == RendererEffectManager::kMaskVerticalBands) {
        bands[0][0] = Vector2(-1.0f, -1.0f), bands[0][1] = Vector2(-kMaskEdge, 1.0f);
        bands[1][0] = Vector2(kMaskEdge, -1.0f), bands[1][1] = Vector2(1.0f, 1.0f);
    } else {
        known = false;
    }
    // A mode other than the two known ones draws no band, but still passes through Draw2DEnd to
    // close the 2D drawing opened above.
    for (int i = 0; known && i < 2; ++i)
        pDevice->Draw2DRectangle(bands[i][0], bands[i][1], 0.0f, true, kMaskColor, GFXDevice::kBlend2DDefault, nullptr,
                                 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1, 1, 4);
    pDevice->Draw2DEnd();
}

}  // namespace EngineCore
}  // namespace Velmora
