// The OpenGL back end of the device (driver 1): initialisation after capability detection, the
// window's render target with its GL context, and shutdown.
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GL/GFXDeviceGL_Caps.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GL/GLDriver.h"
#include "EngineCore/LowLevel/Graphics/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/GFXRenderTarget.h"
#include "Platform/Linux/LinuxGL.h"

namespace Velmora {
namespace EngineCore {

namespace {
const char* const kSourcePath = "EngineCore/LowLevel/Graphics/GFXDevice/GL/GFXDeviceGL";
const char* const kDashes = "--------------------------------------------";
}  // namespace

bool GFXDevice::Init_GL(u16, u16, u16, u16, bool, bool, u8, bool, void*, bool lowRenderLevel, bool) {
    Log::Message(Log::kCategoryRendering, kDashes);
    Log::Message(Log::kCategoryRendering, "Using OpenGL device driver");
    Log::Message(Log::kCategoryRendering, kDashes);
    if (!GFXDeviceGL_DetectCaps(&oCaps, nullptr, lowRenderLevel)) {
        GFXDeviceContext::SetCurrent(nullptr, true);
        oInput.pWindowRenderTarget->Release();
        oInput.pWindowRenderTarget = nullptr;
        return false;
    }
    oInput.bProgrammableVertex = oCaps.bVertexPrograms;
    oInput.bProgrammableFragment = oCaps.bFragmentPrograms;
    oInternal.pMainRenderTarget = oInput.pWindowRenderTarget;
    oInternal.pMainRenderTarget->AddRef();
    const GLenum hints[] = {GL_PERSPECTIVE_CORRECTION_HINT, GL_POINT_SMOOTH_HINT, GL_LINE_SMOOTH_HINT,
                            GL_POLYGON_SMOOTH_HINT, GL_FOG_HINT};
    for (const GLenum hint : hints) glDriver.glHint(hint, oCaps.bHardwareRendering ? GL_NICEST : GL_FASTEST);
    glDriver.glFlush();
    glDriver.glFinish();
    iInitialized |= 1u;
    return true;
}

bool GFXDevice::Shutdown_GL() {
    ReleaseRenderTargets();
    iInitialized &= ~1u;
    Log::Message(Log::kCategoryRendering, "Graphic device shut down...");
    return true;
}

// On this platform the window's surface is an off-screen buffer of the wanted size: drawing into
// a window of the desktop is not offered, so a window handle is refused.
GFXRenderTarget* GFXDevice::CreateWindowRenderTarget_GL(u16 windowX, u16 windowY, u16 width, u16 height,
                                                        bool fullScreen, bool flag6, u8, void* window, bool) {
    if (window) {
        Log::Warning(Log::kCategoryRendering, "GFXDevice::CreateWindowRenderTarget_GL cannot draw into a window");
        return nullptr;
    }
    const char* reason = "";
    Platform::Linux::GLContext* surface = Platform::Linux::CreateOffscreenGLContext(width, height, &reason);
    if (!surface) {
        Log::WarningF(Log::kCategoryRendering, "GFXDevice::CreateWindowRenderTarget_GL could not create context: %s",
                      reason);
        return nullptr;
    }
    if (!Platform::Linux::MakeGLContextCurrent(surface)) {
        Log::Warning(Log::kCategoryRendering, "GFXDevice::CreateWindowRenderTarget_GL could not make context current");
        Platform::Linux::DestroyGLContext(surface);
        return nullptr;
    }
    GFXDeviceDriverGL_InitCore(true);
    GFXDeviceDriverGL_InitExtensions(true);

    GFXRenderTarget* target = nullptr;
    GFXDeviceContext* context = nullptr;
    if (!Alloc(target, true, kSourcePath, __LINE__, 0) || !Alloc(context, true, kSourcePath, __LINE__, 0)) {
        Log::Warning(Log::kCategoryRendering,
                     "GFXDevice::CreateWindowRenderTarget_GL could not allocate render target");
        if (target) target->Release();
        Platform::Linux::DestroyGLContext(surface);
        return nullptr;
    }
    context->pDevice = this;
    context->pActiveGLContext = surface;
    context->iWidth = width;
    context->iHeight = height;
    GFXDeviceContext::eDeviceDriver = GFXDeviceContext::kDriverGL;
    target->iX = windowX;
    target->iY = windowY;
    target->bFullScreen = fullScreen;
    target->bCreationFlag = flag6;
    target->pMainContext = context;
    target->pCurrentContext = context;
    if (!GFXDeviceContext::SetCurrent(context, true))
        Log::Warning(Log::kCategoryRendering, "GFXDeviceContext::SetCurrent failed");
    Log::MessageF(Log::kCategoryRendering, "Window created : %dx%d", width, height);
    return target;
}

}  // namespace EngineCore
}  // namespace Velmora
