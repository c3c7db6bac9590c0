// The null back end (driver 12): a device that accepts every call and draws nothing, for
// dedicated servers and headless runs.
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXRenderTarget.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Sets up and tears down the device without touching a graphics API, yet leaves the same kind of
// state behind: a main render target, an initialized bit and a set of capabilities. The window
// target made by CreateWindowRenderTarget_NULL carries a context tied to this device. Init_NULL
// takes its main target from oInput.pWindowRenderTarget, so that pointer must be set before it
// runs.
const char* const kGFXDeviceNULLSourcePath = "EngineCore/LowLevel/Graphics/GFXDevice/NULL/GFXDeviceNULL";
const char* const kDashes = "--------------------------------------------";
}  // namespace

bool GFXDevice::Init_NULL(u16, u16, u16, u16, bool, bool, u8, bool, void*, bool, bool) {
    Log::Message(Log::kCategoryRendering, kDashes);
    Log::Message(Log::kCategoryRendering, "Using NULL device driver");
    Log::Message(Log::kCategoryRendering, kDashes);
    // The pointer is used without a check, so it must not be null. AddRef gives oInternal a
    // reference of its own beside the one behind oInput.
    oInternal.pMainRenderTarget = oInput.pWindowRenderTarget;
    oInternal.pMainRenderTarget->AddRef();
    // Only bit 0 is set here and cleared in Shutdown_NULL, so other bits survive: 4 becomes 5,
    // then 4 again.
    iInitialized |= 1u;
    // No hardware is queried; these limits are constants.
    oCaps.iDetected = 1;
    oCaps.iMaxTextureUnits = 8;
    oCaps.iMaxTextureSize = 4096;
    oCaps.iVPMaxParameters = oCaps.iVPMaxLocalParameters = oCaps.iVPMaxEnvParameters = 4096;
    oCaps.iFPMaxImageUnits = 8;
    oCaps.i24BitColorTextureFormat = 1;
    oCaps.i32BitColorTextureFormat = 3;
    return true;
}

bool GFXDevice::Shutdown_NULL() {
    ReleaseRenderTargets();
    iInitialized &= ~1u;
    Log::Message(Log::kCategoryRendering, "Graphic device shut down...");
    return true;
}

GFXRenderTarget* GFXDevice::CreateWindowRenderTarget_NULL(u16 windowX, u16 windowY, u16 width, u16 height,
                                                          bool fullScreen, bool flag6, u8, void*, bool) {
    GFXRenderTarget* target = nullptr;
    if (!Alloc(target, true, kGFXDeviceNULLSourcePath, __LINE__, 0)) {
        Log::Warning(Log::kCategoryRendering,
                     "GFXDevice::CreateWindowRenderTarget_NULL could not allocate render target");
        return nullptr;
    }
    GFXDeviceContext* context = nullptr;
    if (!Alloc(context, true, kGFXDeviceNULLSourcePath, __LINE__, 0)) {
        Log::Warning(Log::kCategoryRendering, "GFXDevice::CreateWindowRenderTarget_NULL could not allocate context");
        // The target already exists at this point, so it is released before the early return or it
        // would leak.
        target->Release();
        return nullptr;
    }
    context->pDevice = this;
    GFXDeviceContext::eDeviceDriver = GFXDeviceContext::kDriverNULL;
    context->iWidth = width;
    context->iHeight = height;
    target->iX = windowX;
    target->iY = windowY;
    target->bFullScreen = fullScreen;
    target->bCreationFlag = flag6;
    target->pMainContext = context;
    target->pCurrentContext = context;
    // Failure here is only logged, and the caller still receives the target.
    if (!GFXDeviceContext::SetCurrent(context, true))
        Log::Warning(Log::kCategoryRendering, "GFXDeviceContext::SetCurrent failed");
    Log::MessageF(Log::kCategoryRendering, "Window created : %dx%d", width, height);
    return target;
}

}  // namespace EngineCore
}  // namespace Velmora
