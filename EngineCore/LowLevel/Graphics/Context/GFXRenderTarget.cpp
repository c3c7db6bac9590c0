// Render target: construction, context selection and destruction by back end.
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
      bCreationFlag(false) {}

GFXRenderTarget::~GFXRenderTarget() {
    if (GFXDeviceContext::eDeviceDriver == GFXDeviceContext::kDriverGL)
        Destroy_GL();
    else if (GFXDeviceContext::eDeviceDriver == GFXDeviceContext::kDriverNULL)
        Destroy_NULL();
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
