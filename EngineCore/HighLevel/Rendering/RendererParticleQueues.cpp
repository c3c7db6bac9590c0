// The camera pass's particle and trail queues: each entry handed to the device's particle or
// trail draw path, with soft particles against the frame's depth copy and low-resolution
// particles drawn in runs into a small off-screen target and composited onto the frame.
#include "EngineCore/HighLevel/Graphics/Particles/GFXParticleSystem.h"
#include "EngineCore/HighLevel/Graphics/Particles/GFXParticleSystemInstance.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/HighLevel/Graphics/Trails/GFXPolygonTrailInstance.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectCameraAttributes.h"
#include "EngineCore/HighLevel/Rendering/Renderer.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

namespace Velmora {
namespace EngineCore {

namespace {
typedef GFXParticleSystem System;

const float kParticleEpsilon = 1e-6f;
// Besides OpenGL, the driver whose separate alpha blending leaves the frame's visibility in the
// off-screen alpha.
const u8 kOtherLowResolutionDriver = 8;
// The off-screen image starts black, with all of the frame visible behind it.
const GFXColor kOffscreenClearColor(0x000000FFu);

Vector4 EmptyRectangle() { return Vector4(999999.0f, 999999.0f, -999999.0f, -999999.0f); }

// Unlit, blended geometry without depth writes, fog, material, lights or projectors.
void PrepareEffectQueue(GFXDevice& device) {
    device.SetColorBufferAcces(true);
    device.SetDepthBufferAcces(true, false);
    device.oDraw.bFog = 0;
    device.SetCurrentMaterial(nullptr, nullptr);
    device.EmptyLightLists();
    device.oInput.aProjectors.RemoveAll(false);
}

const System* SystemOf(const RenderInfo& entry) {
    return entry.pParticles ? entry.pParticles->GetParticleSystem() : nullptr;
}

u32 FlagsOf(const RenderInfo& entry) {
    const System* system = SystemOf(entry);
    return system ? system->GetFlags() : 0u;
}

// The frame drawn so far, the low-resolution target and its colour texture of one queue.
struct OffscreenParticles {
    GFXHardwareHandle hTarget = 0;
    GFXTexture* pColour = nullptr;
    Vector4 vRectangle = EmptyRectangle();
};
}  // namespace

void Renderer::GrowScreenRectangle(Vector4& rect, const Object* object, const Matrix44& viewProjection) {
    const Box& box = object->GetBoundingBox();
    Vector4 extent(-1.0f, -1.0f, 1.0f, 1.0f);
    for (unsigned corner = 0; corner < 8; ++corner) {
        const Vector3 p = viewProjection.TransformVector44(box.GetCorner(corner));
        // Beyond the far plane, or behind the eye where the division turns the depth past 1.
        if (p.z >= 1.0f) {
            extent = Vector4(-1.0f, -1.0f, 1.0f, 1.0f);
            break;
        }
        if (corner == 0) extent = Vector4(p.x, p.y, p.x, p.y);
        if (p.x < extent.x) extent.x = p.x;
        if (p.y < extent.y) extent.y = p.y;
        if (p.x > extent.z) extent.z = p.x;
        if (p.y > extent.w) extent.w = p.y;
    }
    if (extent.x < rect.x) rect.x = extent.x;
    if (extent.y < rect.y) rect.y = extent.y;
    if (extent.z > rect.z) rect.z = extent.z;
    if (extent.w > rect.w) rect.w = extent.w;
}

bool Renderer::DrawTrailsRenderQueue(const Array<RenderInfo>& queue, Object*, bool) {
    if (queue.GetCount() == 0) return true;
    GFXDevice& device = *pDevice;
    PrepareEffectQueue(device);
    if (!device.DrawTrailBegin()) return true;
    Matrix44 identity;
    identity.CreateIdentity();
    device.SetModelMatrix(&identity, &identity);
    for (const RenderInfo& entry : queue) {
        GFXPolygonTrailInstance* trail = entry.pTrail;
        if (!trail) continue;
        trail->UpdateRenderingTime();
        GFXTrailDrawView view;
        trail->GetDrawView(view);
        device.DrawTrail(view, entry.fOpacity * trail->GetOpacity());
    }
    device.DrawTrailEnd();
    return true;
}

bool Renderer::DrawParticlesRenderQueue(const Array<RenderInfo>& queue, Object* camera, bool main) {
    if (!GFXParticleSystemInstance::bParticlesEnabled || queue.GetCount() == 0) return true;
    const ObjectCameraAttributes* attributes =
        camera ? static_cast<ObjectCameraAttributes*>(camera->GetAttributes(Object::kTypeCamera)) : nullptr;
    if (!attributes) return true;
    const float near = attributes->GetNearDistance(), far = attributes->GetFarDistance();
    const Matrix44& viewProjection = attributes->GetViewProjection();
    GFXDevice& device = *pDevice;
    PrepareEffectQueue(device);

    // Soft and low-resolution particles belong to the frame's own view.
    GFXTexture* depthCopy = nullptr;
    OffscreenParticles offscreen;
    GFXRenderTarget* target = device.oInput.pCurrentRenderTarget;
    if (main && bUseSoftParticles && target) {
        depthCopy = target->GetFSFXDepthCopyTexture(true);
        const u8 driver = device.GetDriver();
        if (bUseLowResolutionParticles && device.oCaps.bSeparateBlendFunctions &&
            (driver == GFXDevice::kDriverGL || driver == kOtherLowResolutionDriver)) {
            offscreen.hTarget = target->GetFSFXDownsampledRenderToTextureObject();
            offscreen.pColour = target->GetFSFXDownsampledColorTexture();
            if (!offscreen.hTarget || !offscreen.pColour) {
                offscreen.hTarget = 0;
                offscreen.pColour = nullptr;
            }
        }
    }
    const bool lowResolution = offscreen.hTarget != 0;
    auto beginOffscreen = [&] {
        device.EnableRenderToTexture(offscreen.hTarget);
        device.Clear(true, false, false, true, kOffscreenClearColor, true, true, true, true);
    };
    auto endOffscreen = [&](bool additive) {
        device.DisableRenderToTexture();
        DrawParticlesRenderQueue_ApplyOffscreenRender(offscreen.pColour, additive, offscreen.vRectangle);
    };

    // A depth copy the soft-particle programs cannot read (that of a frame whose sides are both
    // powers of two is a 2D texture, for which the device may have no program): the particles are
    // drawn without softness rather than not at all.
    auto beginParticles = [&](bool offscreenRun) {
        if (device.DrawParticlesBegin(depthCopy, near, far, offscreenRun)) return true;
        if (!depthCopy) return false;
        depthCopy = nullptr;
        return device.DrawParticlesBegin(nullptr, near, far, offscreenRun);
    };

    const u32 firstFlags = FlagsOf(queue[0]);
    bool offscreenMode = lowResolution && !(firstFlags & System::kFlagForceFullResolutionRendering);
    bool additive = (firstFlags & System::kFlagAdditiveBlending) != 0;
    if (offscreenMode) beginOffscreen();
    bool running = beginParticles(offscreenMode);
    if (!running) {
        if (offscreenMode) endOffscreen(additive);
        return true;
    }

    for (const RenderInfo& entry : queue) {
        GFXParticleSystemInstance* instance = entry.pParticles;
        const System* system = SystemOf(entry);
        if (!system) continue;
        const System::Settings& settings = system->GetSettings();
        const u32 f = settings.iFlags;
        const bool entryAdditive = (f & System::kFlagAdditiveBlending) != 0;
        const float opacity = entry.fOpacity * instance->GetOpacity();
        const bool rotate =
            ((f & System::kFlagRandomInitialOrientation) || settings.iRotationSpeed / 255.0f > kParticleEpsilon) &&
            GFXParticleSystemInstance::bRotationsEnabled;

        if (lowResolution) {
            const bool wanted = !(f & System::kFlagForceFullResolutionRendering);
            if (wanted != offscreenMode || (wanted && entryAdditive != additive)) {
                device.DrawParticlesEnd();
                if (offscreenMode) endOffscreen(additive);
                offscreenMode = wanted;
                if (wanted) beginOffscreen();
                running = beginParticles(wanted);
                offscreen.vRectangle = EmptyRectangle();
                if (!running) break;
            }
            if (entry.pObject) GrowScreenRectangle(offscreen.vRectangle, entry.pObject, viewProjection);
        }

        instance->UpdateRenderingTime();
        if ((f & System::kFlagUseObjectTransform) && entry.pObject) {
            const Transform& transform = entry.pObject->GetTransform();
            device.SetModelMatrix(&transform.GetLocalToGlobalMatrix(), &transform.GetGlobalToLocalMatrix());
        } else {
            Matrix44 identity;
            identity.CreateIdentity();
            device.SetModelMatrix(&identity, &identity);
        }
        device.DrawParticles(
            instance->GetParticles(), instance->GetParticleCount(), system->GetParticleTexture(),
            (f & System::kFlagDepthTest) != 0, entryAdditive, (f & System::kFlagUseObjectTransform) != 0, opacity,
            (f & System::kFlagCustomAxis) != 0, settings.vCustomAxis, rotate,
            (f & System::kFlagVelocityOrientedParticles) != 0, (f & System::kFlagVelocityScaledParticles) != 0,
            settings.fMaxVelocityScale, settings.fSoftness, settings.iSheetColumnCount, settings.iSheetRowCount,
            settings.fSheetFrequency, (f & System::kFlagTextureSheetUseLifeTime) != 0, settings.fAspectRatio);
        additive = entryAdditive;
    }

    if (running) device.DrawParticlesEnd();
    // A run that could not begin still gives the off-screen target back.
    if (offscreenMode) endOffscreen(additive);
    return true;
}

bool Renderer::DrawParticlesRenderQueue_ApplyOffscreenRender(GFXTexture* texture, bool additive, const Vector4& rect) {
    GFXDevice& device = *pDevice;
    const Matrix44 projection = device.oInput.mProjection;
    const Matrix44 view = device.oInput.mView, inverseView = device.oInput.mInverseView;
    if (device.DrawSfxBegin()) {
        device.DrawSfxApplyOffscreenSoftParticles(texture, additive, rect);
        device.DrawSfxEnd();
    }
    device.SetViewMatrix(&view, &inverseView);
    device.oInput.mProjection = projection;
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
