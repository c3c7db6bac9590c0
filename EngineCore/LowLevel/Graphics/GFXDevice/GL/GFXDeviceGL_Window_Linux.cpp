// The OpenGL back end's window on Linux: the window render target with its context, full-screen
// switching and the swap interval.
#include "EngineCore/LowLevel/Core/Memory/Memory.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GL/GFXDeviceGL_Window.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GL/GLDriver.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXDeviceContext.h"
#include "EngineCore/LowLevel/Graphics/Context/GFXRenderTarget.h"
#include "Platform/Linux/LinuxGL.h"

namespace Velmora {
namespace EngineCore {

using Platform::Linux::GLWindow;

namespace {

// Creation runs in a strict order: target and context objects, a window from the source, its GL
// context made current, the driver table filled, the device context set, then a first black frame.
// A failure along the way releases the target and returns null. The two switching methods work on
// the main render target only and share the saved frame and size in the device: SwitchToFullScreen
// writes them once the display has changed, SwitchToWindowed reads them back. Both finish pending
// GL work first, and end by making the context current again, resizing the target and presenting
// black.
const char* const kGFXDeviceGLWindowLinuxSourcePath =
    "EngineCore/LowLevel/Graphics/GFXDevice/GL/GFXDeviceGL_Window_Linux";
const char* const kWindowDashes = "--------------------------------------------";
const int kWindowLog = Log::kCategoryRendering;

// The cast rests on CreateWindowRenderTarget_GL having stored a GLWindow in pWindow. A null target
// gives null, so callers need a single test for both cases.
GLWindow* GetWindow(const GFXRenderTarget* target) {
    return target ? static_cast<GLWindow*>(target->pWindow) : nullptr;
}

// Opaque black on the whole window, presented.
void ClearAndSwap(GLWindow* window) {
    glDriver.glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glDriver.glClear(GL_COLOR_BUFFER_BIT);
    window->Swap();
}

}  // namespace

GLWindow* GFXDeviceGL_CreateWindow(Platform::Linux::GLWindowSource& source,
                                   const Platform::Linux::GLWindowRequest& request, u8 taps, u8& multisamplingActive) {
    static const unsigned kFromFour[] = {4, 2, 0};
    static const unsigned kFromTwo[] = {2, 0};
    static const unsigned kNone[] = {0};
    const unsigned* tries = taps == 4 ? kFromFour : taps == 2 ? kFromTwo : kNone;
    // Must match the length of the array chosen above. With taps 4 and a source that refuses four
    // samples but grants two, the second pass returns the window and sets multisamplingActive to
    // 1; taps 8 goes straight to the single try without samples.
    const u32 count = taps == 4 ? 3 : taps == 2 ? 2 : 1;
    multisamplingActive = 0;
    for (u32 i = 0; i < count; ++i) {
        // A fresh copy for each try, so only the sample count differs from what the caller asked
        // for.
        Platform::Linux::GLWindowRequest attempt = request;
        attempt.iSamples = tries[i];
        if (GLWindow* window = source.CreateGLWindow(attempt, nullptr)) {
            multisamplingActive = tries[i] != 0 ? 1 : 0;
            return window;
        }
    }
    Log::Error(kWindowLog, "Could not find valid window pixel format");
    return nullptr;
}

GFXRenderTarget* GFXDevice::CreateWindowRenderTarget_GL(u16 windowX, u16 windowY, u16 width, u16 height,
                                                        bool fullScreen, bool flag6, u8 taps, void* window, bool) {
    GFXRenderTarget* target = nullptr;
    GFXDeviceContext* context = nullptr;
    // The context is not attempted when the target fails, so on this path the target is the only
    // object that can need releasing.
    if (!Alloc(target, true, kGFXDeviceGLWindowLinuxSourcePath, __LINE__, 0) ||
        !Alloc(context, true, kGFXDeviceGLWindowLinuxSourcePath, __LINE__, 0)) {
        Log::Warning(kWindowLog, "GFXDevice::CreateWindowRenderTarget_GL could not allocate render target");
        if (target) target->Release();
        return nullptr;
    }
    context->pDevice = this;
    context->iWidth = width;
    context->iHeight = height;
    GFXDeviceContext::eDeviceDriver = GFXDeviceContext::kDriverGL;
    target->iX = windowX;
    target->iY = windowY;
    target->bFullScreen = fullScreen;
    target->bCreationFlag = flag6;
    target->pCreationWindow = window;
    target->pMainContext = context;
    target->pCurrentContext = context;

    // The client gives signed positions in the unsigned words.
    const Platform::Linux::GLWindowRequest request = {static_cast<s16>(windowX), static_cast<s16>(windowY), width,
                                                      height, 0};
    // A non-null window argument is taken to be a GLWindowSource, not a native window handle; the
    // cast from void pointer cannot check this.
    Platform::Linux::GLWindowSource& source =
        window ? *static_cast<Platform::Linux::GLWindowSource*>(window) : Platform::Linux::GetHeadlessWindowSource();
    GLWindow* made = GFXDeviceGL_CreateWindow(source, request, taps, oInput.bMultisamplingActive);
    if (!made) {
        target->Release();
        return nullptr;
    }
    // The render target owns the window through its context from here on.
    context->pActiveGLContext = made;
    target->pWindow = made;
    // Has to come before the table is filled: the extension list read there belongs to the current
    // context.
    if (!Platform::Linux::MakeGLContextCurrent(made)) {
        target->Release();
        return nullptr;
    }
    // Core before extensions, because the second call reads the extension list through
    // glGetString, which the first one binds.
    GFXDeviceDriverGL_InitCore(true);
    GFXDeviceDriverGL_InitExtensions(true);
    if (!GFXDeviceContext::SetCurrent(context, true)) {
        target->Release();
        return nullptr;
    }
    made->SetSwapInterval(1);
    // The driver's own threading (Mesa's glthread) is its business: the engine switches none on.
    Log::Message(kWindowLog, "GL context multi-threading enabled : No");
    ClearAndSwap(made);
    Log::Message(kWindowLog, kWindowDashes);
    Log::MessageF(kWindowLog, "Created window render target : %dx%d", width, height);
    return target;
}

// Returns true without doing anything when the target is already full screen, and false when there
// is no window, the display mode cannot be read or the switch is refused.
bool GFXDevice::SwitchToFullScreen(u16 width, u16 height) {
    GFXRenderTarget* target = oInternal.pMainRenderTarget;
    GLWindow* window = GetWindow(target);
    if (!window) return false;
    if (target->bFullScreen) return true;
    // One zero is enough to replace both values: a request for 1280 by 0 on a 1920 by 1080 display
    // becomes 1920 by 1080.
    if (width == 0 || height == 0) {
        Platform::Linux::DisplayMode display;
        if (!window->GetDisplayMode(display)) return false;
        width = static_cast<u16>(display.iWidth);
        height = static_cast<u16>(display.iHeight);
    }
    // Frame and size are read before the switch, while they still describe the windowed state, but
    // reach the members only after it succeeds. A refused switch therefore leaves the earlier
    // saved values alone.
    Platform::Linux::WindowRect frame = {0, 0, 0, 0};
    window->GetContentRect(frame);
    GFXDeviceContext* context = target->pMainContext;
    const u16 savedWidth = context ? context->iWidth : 0;
    const u16 savedHeight = context ? context->iHeight : 0;

    glDriver.glFinish();
    Platform::Linux::DisplayMode chosen;
    if (!window->SetFullScreen(width, height, chosen)) return false;
    // Top, left, bottom, right: SwitchToWindowed passes these four to its WindowRect by position,
    // so the order must stay the same in both places.
    oBeforeSwitchFrame[0] = static_cast<s16>(frame.iTop);
    oBeforeSwitchFrame[1] = static_cast<s16>(frame.iLeft);
    oBeforeSwitchFrame[2] = static_cast<s16>(frame.iBottom);
    oBeforeSwitchFrame[3] = static_cast<s16>(frame.iRight);
    iBeforeSwitchWidth = savedWidth;
    iBeforeSwitchHeight = savedHeight;
    bBeforeSwitchSaved = true;
    Platform::Linux::MakeGLContextCurrent(window);
    target->bFullScreen = true;
    // The surface takes the size of the mode the display went to.
    target->Resize(static_cast<u16>(chosen.iWidth), static_cast<u16>(chosen.iHeight));
    ClearAndSwap(window);
    return true;
}

// A target that is not full screen, or has no saved frame because it was created full screen, is
// left as it is and still reported as success.
bool GFXDevice::SwitchToWindowed() {
    GFXRenderTarget* target = oInternal.pMainRenderTarget;
    GLWindow* window = GetWindow(target);
    if (!window) return false;
    if (!target->bFullScreen || !bBeforeSwitchSaved) return true;
    glDriver.glFinish();
    // Below the desktop's top bar, keeping the height.
    Platform::Linux::WindowRect frame = {oBeforeSwitchFrame[0], oBeforeSwitchFrame[1], oBeforeSwitchFrame[2],
                                         oBeforeSwitchFrame[3]};
    // Bottom moves by the same amount as top. A saved top of 0 and bottom of 600 become 21 and
    // 621, still 600 high; a top of 21 or more is kept.
    if (frame.iTop <= 20) {
        frame.iBottom += 21 - frame.iTop;
        frame.iTop = 21;
    }
    window->SetWindowed();
    window->SetContentRect(frame);
    Platform::Linux::MakeGLContextCurrent(window);
    target->bFullScreen = false;
    // The size comes from the context as saved before the switch, not from the frame moved above.
    target->Resize(iBeforeSwitchWidth, iBeforeSwitchHeight);
    ClearAndSwap(window);
    return true;
}

// Zero and negative intervals all become 0, and positive ones pass unchanged. The result is true
// even when the capability or the window is missing and nothing was set.
bool GFXDevice::SetSwapInterval_GL(int interval) {
    GLWindow* window = GetWindow(oInternal.pMainRenderTarget);
    if (oCaps.bSwapIntervalControl && window) window->SetSwapInterval(interval <= 0 ? 0 : interval);
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
