// Render target: construction, the drawing rectangle (a new size rebuilds the effect resources),
// context selection, the copies of the frame by back end and destruction by back end.
#include "EngineCore/LowLevel/Graphics/Context/GFXRenderTarget.h"

#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"
#include "Platform/Linux/LinuxGL.h"

namespace Velmora {
namespace EngineCore {

GFXRenderTarget::GFXRenderTarget()
    : aViewport{0.0f, 0.0f, 1.0f, 1.0f},
      pCurrentContext(nullptr),
      pWindow(nullptr),
      pCreationWindow(nullptr),
      iX(0),
      iY(0),
      pMainContext(nullptr),
      bFullScreen(false),
      bCreationFlag(false),
      iFSFXFlags(kFSFXFlagMotionBlurRestart | kFSFXFlagBloomRestart),
      aFSFXSupported{},
      aFSFXEnabled{},
      aFSFXParameters{},
      bFSFXNormalBufferActive(false),
      aFSFXColorCopyTextures{},
      aFSFXDepthCopyTextures{},
      pFSFXNormalTexture(nullptr),
      pFSFXDownsampleDepthAndPackColorTexture(nullptr),
      pFSFXBloomColorTexture(nullptr),
      pFSFXMotionBlurColorTexture(nullptr),
      aFSFXBlurTextures{},
      aFSFXBlurDepthTextures{},
      aFSFXDrawToCopyFramebuffers{},
      hFSFXDrawToCopyAndNormalFramebuffer(0),
      hFSFXDownsampleDepthAndPackObject(0),
      hFSFXBloomObject(0),
      hFSFXMotionBlurObject(0),
      aFSFXBlurObjects{},
      pFSFXDistortionMapTexture(nullptr),
      pFSFXDistortionMapDescription(nullptr),
      pFSFXDistortionGridBuffer(nullptr),
      pFSFXDistortionMesh(nullptr),
      pFSFXDistortionMeshVertices(nullptr),
      pFSFXDistortionMeshIndices(nullptr),
      aFSFXColorGradingTextures{},
      aFSFXColorGradingDescriptions{},
      iOffscreenRequestedWidth(0),
      iOffscreenRequestedHeight(0),
      iOffscreenEffectiveWidth(0),
      iOffscreenEffectiveHeight(0),
      bOffscreenBlitToScreen(false),
      bOffscreenRequested(false),
      bOffscreenBlitThisFrame(false),
      bOffscreenActive(false),
      iOffscreenBufferIndex(0),
      bHighQualityBloom(true) {
    aFSFXSupported[kFSFXTypeLevels] = true;
    aFSFXSupported[kFSFXTypeSaturation] = true;
    mFSFXPreviousViewProjection.CreateIdentity();
    mFSFXViewProjection.CreateIdentity();
    mFSFXProjection.CreateIdentity();
}

GFXRenderTarget::~GFXRenderTarget() {
    // The effect resources go before the contexts they were made in. The device releases them when
    // it shuts down, so a target it has left (and that may outlive it) holds none.
    EnableFSAASupport(false);
    if (HoldsFSFXResources()) EnableFSFXSupport(false);
    if (GFXDeviceContext::eDeviceDriver == GFXDeviceContext::kDriverGL)
        Destroy_GL();
    else if (GFXDeviceContext::eDeviceDriver == GFXDeviceContext::kDriverNULL)
        Destroy_NULL();
}

bool GFXRenderTarget::Create(u16, u16, u16, u16, bool, bool, GFXRenderTarget**) { return false; }

bool GFXRenderTarget::SetWindow(void*) { return false; }

// The GL surface is the whole window: drawing and the copies of the frame take the stored
// rectangle from the next frame on, and the engine redraws the whole window every frame, so a
// move or a resize needs nothing more than the stored values.
bool GFXRenderTarget::Reposition(u16 x, u16 y) {
    if (!pWindow || !pMainContext || (x == iX && y == iY)) return true;
    iX = x;
    iY = y;
    return true;
}

bool GFXRenderTarget::Resize(u16 width, u16 height) {
    if (!pMainContext || (width == pMainContext->iWidth && height == pMainContext->iHeight)) return false;
    pMainContext->iWidth = width;
    pMainContext->iHeight = height;
    // Every effect resource is made again at the new size, whatever support was asked before.
    EnableFSFXSupport(false);
    EnableFSFXSupport(true);
    return true;
}

bool GFXRenderTarget::CopyToTexture(const GFXRenderTexture* texture) {
    if (GFXDeviceContext::eDeviceDriver == GFXDeviceContext::kDriverGL) return CopyToTexture_GL(texture);
    return false;
}

bool GFXRenderTarget::CopyToPixelBuffer(GFXPixelBuffer* buffer, u16 x, u16 y, u16 width, u16 height) {
    if (GFXDeviceContext::eDeviceDriver == GFXDeviceContext::kDriverGL)
        return CopyToPixelBuffer_GL(buffer, x, y, width, height);
    return false;
}

bool GFXRenderTarget::SetCurrentContext(u16 index, bool force) {
    if (!pMainContext || index != 0) return false;
    if (pCurrentContext == pMainContext && GFXDeviceContext::GetCurrent() == pMainContext) return true;
    if (!GFXDeviceContext::SetCurrent(pMainContext, force)) return false;
    pCurrentContext = pMainContext;
    return true;
}

void GFXRenderTarget::Destroy_GL() {
    if (!pMainContext) return;
    if (GFXDeviceContext::GetCurrent() == pMainContext) GFXDeviceContext::SetCurrent(nullptr, false);
    Platform::Linux::DestroyGLContext(pMainContext->pActiveGLContext);
    pMainContext->pActiveGLContext = nullptr;
    Free(pMainContext);
    pCurrentContext = nullptr;
}

void GFXRenderTarget::Destroy_NULL() {
    if (!pMainContext) return;
    pMainContext->aPntLights.RemoveAll(true);
    pMainContext->aDirLights.RemoveAll(true);
    if (GFXDeviceContext::GetCurrent() == pMainContext) GFXDeviceContext::__pCurrentGFXDeviceContext = nullptr;
    Free(pMainContext);
    pCurrentContext = nullptr;
}

}  // namespace EngineCore
}  // namespace Velmora
