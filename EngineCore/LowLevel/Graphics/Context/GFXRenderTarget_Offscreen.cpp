// Render target: off-screen rendering, every camera pass drawn into one of two frame buffers of a
// chosen size (the effect copies double as those buffers), and the switch between them.
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

namespace Velmora {
namespace EngineCore {

namespace {

// A requested size, 0 for the surface's, held to the device's largest texture.
u16 EffectiveSize(u16 requested, u16 surface, u32 maximum) {
    if (requested == 0) return surface;
    return requested >= maximum ? u16(maximum) : requested;
}

}  // namespace

bool GFXRenderTarget::SupportOffscreenRendering() const {
    const GFXDevice* device = FSFXDevice();
    if (!device) return false;
    const GFXDeviceCaps& caps = device->oCaps;
    return caps.bMultitexturing && caps.bFrameBufferObjects && caps.bRectangleTextures;
}

bool GFXRenderTarget::EnableOffscreenRendering(bool enable) {
    const bool requested = enable && SupportOffscreenRendering();
    bOffscreenRequested = requested;
    if (requested == bOffscreenActive) return bOffscreenActive;
    bOffscreenActive = requested;

    // Without a device nothing can be drawn off screen (the support test failed above).
    GFXDevice* device = FSFXDevice();
    if (!device) return bOffscreenActive;
    const u16 surfaceWidth = pCurrentContext->iWidth, surfaceHeight = pCurrentContext->iHeight;
    iOffscreenEffectiveWidth = EffectiveSize(iOffscreenRequestedWidth, surfaceWidth, device->oCaps.iMaxTextureSize);
    iOffscreenEffectiveHeight = EffectiveSize(iOffscreenRequestedHeight, surfaceHeight, device->oCaps.iMaxTextureSize);
    // A quarter turn either way stands the buffers on end.
    if (device->oInput.iViewportRotation % 180 != 0) {
        const u16 width = iOffscreenEffectiveWidth;
        iOffscreenEffectiveWidth = iOffscreenEffectiveHeight;
        iOffscreenEffectiveHeight = width;
    }
    if (requested)
        Log::MessageF(Log::kCategoryRendering, "Enabled offscreen rendering : %dx%d", iOffscreenEffectiveWidth,
                      iOffscreenEffectiveHeight);
    if (iOffscreenEffectiveWidth != surfaceWidth || iOffscreenEffectiveHeight != surfaceHeight) {
        EnableFSFXSupport(false);
        EnableFSFXSupport(true);
    }
    if (bOffscreenActive) bOffscreenActive = CheckFSFXDrawToCopyTexture(0) && CheckFSFXDrawToCopyTexture(1);
    return bOffscreenActive;
}

bool GFXRenderTarget::SwapOffscreenRenderingBuffers() {
    if (GFXDevice* device = FSFXDevice()) device->DisableRenderToFramebuffer();
    iOffscreenBufferIndex = u8(1 - iOffscreenBufferIndex);
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
