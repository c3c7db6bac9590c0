// The camera pass: one camera's matrices for the current viewport, its frustum, the stereo stencil
// test of interleaved views, the render queues, the scene's ambient light and fog, the passes that
// draw the scene's terrain, shapes, sky box, ocean and vegetation, and the two halves of the
// full-screen effect chain.
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectCameraAttributes.h"
#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/HighLevel/Rendering/RendererObjectAttributes.h"
#include "EngineCore/HighLevel/Scene/Scene.h"
#include "EngineCore/HighLevel/Scene/SceneSectorManager.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

namespace Velmora {
namespace EngineCore {

namespace {
const float kCameraEpsilon = 1e-6f;
const float kMinimumViewportWidth = 0.001f;
// The driver whose projection takes no oblique near plane.
const u8 kDriverWithoutObliqueClipping = 6;
// Bits of the scene's fog flags.
const u8 kFogDistance = 0x1, kFogHeight = 0x2, kFogCombined = 0x4;

float GuardedDivide(float a, float b) { return (b > -kCameraEpsilon && b < kCameraEpsilon) ? 0.0f : a / b; }

// Full-screen effects run only in display modes 0 and 3.
bool EffectsAllowed(u32 displayMode) { return displayMode == 0 || displayMode == 3; }

}  // namespace

bool Renderer::ComputeCameraMatrices(Object* camera) {
    ObjectCameraAttributes* attributes = CameraAttributes(camera);
    if (!attributes) return false;
    u16 width = 0, height = 0;
    if (!GetDrawingSize(width, height)) return false;
    const float* viewport = pDevice->oInput.pCurrentRenderTarget->aViewport;
    if (viewport[2] < kMinimumViewportWidth) return false;

    const float aspect = GuardedDivide(GuardedDivide(viewport[3] * height, viewport[2] * width),
                                       pDevice->oInternal.fPixelAspectRatio);
    const s16 deviceRotation = pDevice->oInput.iViewportRotation;
    const bool intoTexture = pDevice->oResources.hActiveRenderToTexture != 0;
    s16 rotation = deviceRotation;
    if (bDrawingReflection) {
        // A texture is drawn upright: a quarter turn goes the other way in it.
        if (intoTexture && (deviceRotation == 90 || deviceRotation == -90)) rotation = s16(-deviceRotation);
    } else if (!bDrawingRefraction) {
        if (intoTexture || attributes->GetRenderMap()) rotation = 0;
    }
    attributes->ComputeMatrices(aspect, rotation);
    return true;
}

bool Renderer::SetupCamera(Object* camera, const Plane* clipPlane, const Plane* secondPlane) {
    ObjectCameraAttributes* attributes = CameraAttributes(camera);
    if (!attributes) return false;
    if (pScene && pScene->GetSectorManager()) pScene->GetSectorManager()->UpdateObject(camera, nullptr);
    if (!ComputeCameraMatrices(camera)) return false;
    pDevice->SetViewMatrix(&attributes->GetView(), &attributes->GetInverseView());

    if (clipPlane && pDevice->GetDriver() != kDriverWithoutObliqueClipping) {
        // OpenGL's clip depth runs from -w to w: the oblique near plane needs no shift to 0.
        Matrix44 oblique;
        oblique.CreateOblique(attributes->GetViewProjection(), *clipPlane, false);
        if (pDevice->oDraw.bVerticalFlip) oblique.m[6] = -oblique.m[6];
        pDevice->oInput.mProjection = oblique * attributes->GetProjection();
    } else {
        pDevice->oInput.mProjection = attributes->GetProjection();
    }

    oFrustum = attributes->GetFrustum();
    if (clipPlane) oFrustum.SetPlane(Frustum::kPlaneNear, *clipPlane);
    if (secondPlane) oFrustum.SetPlane(Frustum::kPlaneFar, *secondPlane);
    return true;
}

void Renderer::SetupFog(Object* camera) {
    const ObjectCameraAttributes* attributes = CameraAttributes(camera);
    if (!pScene || !attributes) return;
    const Scene& scene = *pScene;
    pDevice->oDraw.fFogDensity = scene.fFogDensity;
    pDevice->oDraw.aFogParams[0] = attributes->GetNearDistance();
    pDevice->oDraw.aFogParams[1] = attributes->GetFarDistance();
    pDevice->oDraw.cFogColor = scene.oFogColor;
    pDevice->oStageInput.fHeightFogReference = scene.fHeightFogLevel;
    pDevice->oStageInput.fHeightFogDensity = scene.fHeightFogDensityFactor;
    pDevice->oStageInput.fDistanceFogOffset = scene.fDistanceFogStart;
    bDistanceFog = (scene.iFogFlags & kFogDistance) != 0;
    bHeightFog = (scene.iFogFlags & kFogHeight) != 0;
    bCombinedFog = (scene.iFogFlags & kFogCombined) != 0;
    fHeightFogLevel = scene.fHeightFogLevel;
    fHeightFogDensityFactor = scene.fHeightFogDensityFactor;
    fDistanceFogStart = scene.fDistanceFogStart;
}

void Renderer::DrawDepthBasedPostRenders(Object*, bool main) {
    GFXRenderTarget* target = pDevice->oInput.pCurrentRenderTarget;
    if (main && EffectsAllowed(iDisplayMode) && target) target->PerformDepthBasedFSFX();
}

void Renderer::DrawColorBasedPostRenders(Object*, bool main) {
    GFXRenderTarget* target = pDevice->oInput.pCurrentRenderTarget;
    if (main && EffectsAllowed(iDisplayMode) && target) target->PerformColorBasedFSFX();
}

bool Renderer::Draw(Object* camera, const Plane* clipPlane, const Plane* secondPlane) {
    if (!SetupCamera(camera, clipPlane, secondPlane)) return false;
    // A render-map camera (and so every reflection view) is drawn in the reduced form.
    const bool main = CameraAttributes(camera)->GetRenderMap() == nullptr;
    const bool stereoStencil =
        main && (iStereoMode == kStereoModeRowInterleaved || iStereoMode == kStereoModeColumnInterleaved);
    if (pScene && pScene->GetSectorManager()) pScene->GetSectorManager()->MarkSectorsInFrustum(oFrustum);
    if (main) PrepareShadows(camera);
    if (main && EffectsAllowed(iDisplayMode)) PrepareFSFX(camera);

    if (stereoStencil) {
        // Each eye draws only where the stereo view marked its rows or columns; the view owns the
        // state and clears it.
        if (GFXDeviceContext* context = GFXDeviceContext::GetCurrent()) {
            typedef GFXDeviceContext Context;
            const s32 eye = pDevice->oInput.iOutputRoute == GFXDevice::kOutputRouteSecondView ? 1 : 0;
            context->SetState(Context::kBitStencilTest, &Context::State::bStencilTest, 1u);
            context->SetState(Context::kBitStencilFunc, &Context::State::eStencilFunc, u32(Context::kCompareEqual));
            context->SetState(Context::kBitStencilRef, &Context::State::iStencilRef, eye);
            context->SetState(Context::kBitStencilReadMask, &Context::State::iStencilReadMask, 1u);
            context->SetState(Context::kBitStencilFail, &Context::State::eStencilFail, u32(Context::kStencilKeep));
            context->SetState(Context::kBitStencilDepthFail, &Context::State::eStencilDepthFail,
                              u32(Context::kStencilKeep));
            context->SetState(Context::kBitStencilPass, &Context::State::eStencilPass, u32(Context::kStencilKeep));
        }
    }

    SetupDisplayLists(camera, main);
    pDevice->oInput.cSceneAmbient = pScene ? pScene->oAmbientColor : GFXColor(0u);
    if (!bFogAlreadySet) SetupFog(camera);
    DrawBackgroundTexture(camera, main);
    DrawTerrainBase(camera, main);
    DrawTerrainRoads(camera, main);
    DrawOpaqueShapeObjects(camera, main);
    DrawDepthBasedPostRenders(camera, main);
    DrawSkyBox(camera);
    DrawShadows(camera, main);
    DrawCurves(camera, false);
    DrawTrailsRenderQueue(aTrailsBeforeOcean, camera, main);
    DrawParticlesRenderQueue(aParticlesBeforeOcean, camera, main);
    DrawOcean(camera, main);
    DrawTransparentShapeObjects(camera, false);
    DrawTerrainVegetation(camera, main);
    DrawTrailsRenderQueue(aTrailsAfterOcean, camera, main);
    DrawParticlesRenderQueue(aParticlesAfterOcean, camera, main);
    DrawColorBasedPostRenders(camera, main);
    pDevice->oInput.cSceneAmbient = GFXColor(0u);
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
