// Soft shadows: the receiver passes add their shadow weight to the frame's alpha, which is then
// copied into a reduced mask, blurred across and down a number of times, and laid over the frame
// in one full-screen pass; and the two blur textures with their shared depth texture, made,
// resized with the frame and the down-scale factors, and destroyed with the method.
#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/HighLevel/Rendering/RendererShadowManager.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

namespace Velmora {
namespace EngineCore {

namespace {
// These index pSoftShadowTextures. Mask and blur also match the two render-to-texture objects: 0
// draws into the mask, 1 into the blur texture. Loops over the colour textures rely on those two
// coming first.
enum SoftShadowTexture : u32 { kSoftMask = 0, kSoftBlur = 1, kSoftDepth = 2 };

// Null without a resource factory, so each caller tests the texture before use.
GFXTexture* SoftShadowTemporaryTexture() {
    ResourceFactory* factory = Kernel::GetInstance()->GetResourceFactory();
    return factory ? static_cast<GFXTexture*>(factory->CreateTemporaryResource(Resource::kTypeTexture)) : nullptr;
}

// The size of the target's surface (its current context's).
bool SoftShadowTargetSize(const GFXRenderTarget* target, u16& width, u16& height) {
    // The current context wins over the main one. On failure width and height are left untouched.
    const GFXDeviceContext* context =
        target ? (target->pCurrentContext ? target->pCurrentContext : target->pMainContext) : nullptr;
    if (!context) return false;
    width = context->iWidth;
    height = context->iHeight;
    return true;
}

// The matrices the full-screen passes replace, put back when the pass ends.
class SoftShadowSavedMatrices {
public:
    // Copies the matrices by value, so later changes to the device's input do not reach them. The
    // device is held by reference and must outlive this object.
    explicit SoftShadowSavedMatrices(GFXDevice& device)
        : oDevice(device),
          mProjection(device.oInput.mProjection),
          mView(device.oInput.mView),
          mInverseView(device.oInput.mInverseView) {}
    // Runs on leaving the scope, whichever steps of the pass succeeded. The saved inverse goes
    // back along with the view, so the two stay a matching pair.
    ~SoftShadowSavedMatrices() {
        oDevice.SetViewMatrix(&mView, &mInverseView);
        oDevice.oInput.mProjection = mProjection;
    }
    SoftShadowSavedMatrices(const SoftShadowSavedMatrices&) = delete;
    SoftShadowSavedMatrices& operator=(const SoftShadowSavedMatrices&) = delete;

private:
    GFXDevice& oDevice;
    Matrix44 mProjection;
    Matrix44 mView;
    Matrix44 mInverseView;
};
}  // namespace

// Has to run before the receiver passes, which add to the alpha cleared here. DrawShadowReceivers
// and ApplySoftShadows read the same flag, so clearing it on failure moves the whole frame to hard
// shadows. Both outcomes return true.
bool RendererShadowManager::PrepareSoftShadows() {
    if (!bSoftShadowsActive) return true;
    // Without the textures this frame's shadows are hard; the next frame switches back.
    bSoftShadowsActive = AdjustSoftShadowTextureSize();
    if (!bSoftShadowsActive) return true;
    // Not null here: AdjustSoftShadowTextureSize fails without a device.
    GFXDevice* device = GetDevice();
    // The frame's alpha gathers the shadow weights from zero.
    device->Clear(true, false, false, true, GFXColor(0xFFFFFF00u), false, false, false, true);
    return true;
}

// Must follow the receiver passes, whose alpha it reads. Mask and blur texture take turns as
// source and target, because a texture cannot safely be read while it is drawn into.
bool RendererShadowManager::ApplySoftShadows(float, float) {
    if (!bSoftShadowsActive) return true;
    GFXDevice* device = GetDevice();
    GFXRenderTarget* target = device ? device->oInput.pCurrentRenderTarget : nullptr;
    if (!target) return true;
    const SoftShadowSavedMatrices saved(*device);
    GFXTexture* mask = pSoftShadowTextures[kSoftMask];
    GFXTexture* blur = pSoftShadowTextures[kSoftBlur];

    // The frame's alpha, the accumulated shadow, reduced into the mask.
    GFXTexture* copy = target->GetFSFXColorCopyTexture(true);
    if (copy && device->EnableRenderToTexture(aSoftShadowRenderToTextures[0])) {
        if (device->DrawSfxBegin()) {
            device->DrawSfxAlphaReplicate(copy);
            device->DrawSfxEnd();
        }
        // Paired with the successful enable rather than with the drawing, so the frame's target
        // comes back even when the effect could not begin.
        device->DisableRenderToTexture();
    }
    // Each pass goes from mask to blur texture across, then back into the mask down. The result
    // therefore ends in the mask for any count, and with 0 passes the unblurred mask is used.
    for (u32 pass = 0; pass < iBlurPassCount; ++pass) {
        if (device->EnableRenderToTexture(aSoftShadowRenderToTextures[1])) {
            if (device->DrawSfxBegin()) {
                device->DrawSfxBlurU(mask, GFXDevice::kSfxBlendReplace, 1.0f, 1.0f);
                device->DrawSfxEnd();
            }
            device->DisableRenderToTexture();
        }
        if (device->EnableRenderToTexture(aSoftShadowRenderToTextures[0])) {
            if (device->DrawSfxBegin()) {
                device->DrawSfxBlurV(blur, GFXDevice::kSfxBlendReplace, 1.0f, 1.0f);
                device->DrawSfxEnd();
            }
            device->DisableRenderToTexture();
        }
    }
    // No render-to-texture object is enabled any more, so this draws into the frame itself.
    if (device->DrawSfxBegin()) {
        device->DrawSfxApplySoftShadows(mask);
        device->DrawSfxEnd();
    }
    return true;
}

// Makes the textures at half the current target, so 1280x720 gives 640x360.
// AdjustSoftShadowTextureSize later brings them to the size the down-scale factors ask for.
bool RendererShadowManager::CreateSoftShadowTextures() {
    GFXDevice* device = GetDevice();
    u16 width = 0, height = 0;
    if (!bSoftShadowsActive || !device || !SoftShadowTargetSize(device->oInput.pCurrentRenderTarget, width, height))
        return false;
    // Lacking device support is not an error. No textures are made, and PrepareSoftShadows then
    // finds none and falls back to hard shadows.
    if (!device->oCaps.bFrameBufferObjects || !device->oCaps.bShadowComparison) return true;
    width = u16(width / 2);
    height = u16(height / 2);
    DestroySoftShadowTextures();
    for (GFXTexture*& texture : pSoftShadowTextures) texture = SoftShadowTemporaryTexture();
    // Carries the first failure through the steps below, each of which is skipped once it is
    // false.
    bool made = pSoftShadowTextures[kSoftMask] && pSoftShadowTextures[kSoftBlur] && pSoftShadowTextures[kSoftDepth];
    for (u32 i = kSoftMask; made && i <= kSoftBlur; ++i)
        made = pSoftShadowTextures[i]->CreateColor32(width, height, 1, GFXTexture::kUsageRenderTarget, 0, GFXColor(0u),
                                                     nullptr, GFXTexture::kFormatNone, 1);
    // One depth texture serves both render-to-texture objects, so it has the same size as the
    // colour textures.
    made = made && pSoftShadowTextures[kSoftDepth]->CreateDepth24(width, height, 1, GFXTexture::kUsageRenderBuffer, 0,
                                                                  GFXColor(0u));
    for (u32 i = 0; made && i < 2; ++i)
        made = device->CreateRenderToTextureObject(pSoftShadowTextures[i], pSoftShadowTextures[kSoftDepth], nullptr,
                                                   aSoftShadowRenderToTextures[i]);
    // Leaves either the complete set or nothing, so no half-made set is taken for a usable one.
    if (!made) {
        DestroySoftShadowTextures();
        return false;
    }
    Log::MessageF(Log::kCategoryRendering, "Created Soft Shadow Textures : %dx%d", width, height);
    return true;
}

// Resizes an existing set but does not start one: with any texture missing it returns false, and
// SetupSoftShadowTextures has to create them.
bool RendererShadowManager::AdjustSoftShadowTextureSize() {
    GFXDevice* device = GetDevice();
    GFXTexture* mask = pSoftShadowTextures[kSoftMask];
    if (!device || !mask || !pSoftShadowTextures[kSoftBlur] || !pSoftShadowTextures[kSoftDepth]) return false;
    u16 width = 0, height = 0;
    if (!SoftShadowTargetSize(device->GetMainRenderTarget(), width, height)) return false;
    // Each axis is halved once per step of its factor. A 1280x720 target with factors 1 and 2
    // gives 640x180.
    width = u16(width >> iActiveDownScaleU);
    height = u16(height >> iActiveDownScaleV);
    // The mask's size stands for all three, since they are always made together. In a frame
    // without a size change the work ends here.
    if (mask->GetWidth() == width && mask->GetHeight() == height) return true;

    DestroySoftShadowTextures();
    for (GFXTexture*& texture : pSoftShadowTextures) texture = SoftShadowTemporaryTexture();
    // A texture that cannot be made leaves its render-to-texture object unmade.
    for (u32 i = kSoftMask; i <= kSoftBlur; ++i) {
        if (pSoftShadowTextures[i])
            pSoftShadowTextures[i]->CreateColor32(width, height, 1, GFXTexture::kUsageRenderTarget, 0, GFXColor(0u),
                                                  nullptr, GFXTexture::kFormatNone, 1);
    }
    bool made =
        pSoftShadowTextures[kSoftDepth] && pSoftShadowTextures[kSoftDepth]->CreateDepth24(
                                               width, height, 1, GFXTexture::kUsageRenderBuffer, 0, GFXColor(0u));
    // Tests each texture again, as the loop above passes over missing ones without recording it.
    for (u32 i = 0; made && i < 2; ++i)
        made = pSoftShadowTextures[i] &&
               device->CreateRenderToTextureObject(pSoftShadowTextures[i], pSoftShadowTextures[kSoftDepth], nullptr,
                                                   aSoftShadowRenderToTextures[i]);
    if (!made) {
        DestroySoftShadowTextures();
        return false;
    }
    Log::MessageF(Log::kCategoryRendering, "Adjusted Soft Shadow Textures : %dx%d", width, height);
    return true;
}

// Render-to-texture objects go before the textures they were made from. Zeroed handles and null
// pointers mark what is gone, so a second call does nothing.
void RendererShadowManager::DestroySoftShadowTextures() {
    for (GFXHardwareHandle& handle : aSoftShadowRenderToTextures) {
        if (handle == 0) continue;
        if (GFXDevice* device = GetDevice()) device->DestroyRenderToTextureObject(handle);
        handle = 0;
    }
    for (GFXTexture*& texture : pSoftShadowTextures) {
        if (texture) texture->Release();
        texture = nullptr;
    }
}

// Brings the textures in line with the active flag: made when any is missing, destroyed when the
// method is off and any is left. Only a failed creation returns false.
bool RendererShadowManager::SetupSoftShadowTextures() {
    const bool missing =
        !pSoftShadowTextures[kSoftMask] || !pSoftShadowTextures[kSoftBlur] || !pSoftShadowTextures[kSoftDepth];
    if (bSoftShadowsActive) return missing ? CreateSoftShadowTextures() : true;
    if (pSoftShadowTextures[kSoftMask] || pSoftShadowTextures[kSoftBlur] || pSoftShadowTextures[kSoftDepth])
        DestroySoftShadowTextures();
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
