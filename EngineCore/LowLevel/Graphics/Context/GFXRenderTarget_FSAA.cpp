// Render target: the antialiasing filter, FXAA over the finished frame in two full-screen passes,
// the first storing each pixel's luma in alpha, the second blending along the local edge.
#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXRenderTarget.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

namespace Velmora {
namespace EngineCore {

// The filter needs nothing made beforehand: its one texture is the colour copy.
bool GFXRenderTarget::EnableFSAASupport(bool enable) { return enable; }

bool GFXRenderTarget::PerformFSAA() { return PerformFSAA_FXAA(); }

bool GFXRenderTarget::PerformFSAA_FXAA() {
    GFXDevice* device = FSFXDevice();
    if (!device || !device->oInput.bProgrammableFragment) return false;
    if (!bOffscreenActive) {
        if (!CheckFSFXColorCopyTexture(0)) return false;
    } else if (CheckFSFXColorCopyTexture(0) && CopyToTexture(Describe(aFSFXColorCopyTextures[0]))) {
        iFSFXFlags |= kFSFXFlagColorCopyCurrent;
    }
    const GFXRenderTexture* copy = Describe(aFSFXColorCopyTextures[0]);

    // The luma goes into the frame's alpha, from a copy of the frame (unless the frame is being
    // drawn into the copy or the copy holds it already).
    const bool copied = (iFSFXFlags & (kFSFXFlagColorCopyCurrent | kFSFXFlagDirectFramebuffer)) || CopyToTexture(copy);
    if (copied) {
        iFSFXFlags |= kFSFXFlagColorCopyCurrent;
        if (device->DrawSfxBegin()) {
            device->DrawSfxLumaInAlpha(copy);
            device->DrawSfxEnd();
        }
        iFSFXFlags &= ~u32(kFSFXFlagColorCopyCurrent);
    }

    // The edges are then smoothed from a copy that carries the luma.
    if (!(iFSFXFlags & kFSFXFlagColorCopyCurrent)) {
        if (!CopyToTexture(copy)) return false;
        iFSFXFlags |= kFSFXFlagColorCopyCurrent;
    }
    if (device->DrawSfxBegin()) {
        device->DrawSfxFXAA(copy);
        device->DrawSfxEnd();
    }
    iFSFXFlags &= ~u32(kFSFXFlagColorCopyCurrent);
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
