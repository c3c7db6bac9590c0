// OpenGL contexts: the EGL off-screen target on Mesa's surfaceless platform, and the context
// current on each thread.
#include "Platform/Linux/LinuxGL.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <new>

namespace Velmora {
namespace Platform {
namespace Linux {

namespace {

// The context made current through MakeGLContextCurrent on this thread.
thread_local GLContext* tCurrent = nullptr;

void SetError(const char** error, const char* text) {
    if (error) *error = text;
}

// The surfaceless display, initialised once for the process and kept: EGL counts nothing, so
// terminating it under a live context of another caller would break that caller.
EGLDisplay GetSurfacelessDisplay() {
    static EGLDisplay display = [] {
        const auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (!getPlatformDisplay) return EGL_NO_DISPLAY;
        EGLDisplay found = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        EGLint major = 0, minor = 0;
        if (found == EGL_NO_DISPLAY || !eglInitialize(found, &major, &minor)) return EGL_NO_DISPLAY;
        return found;
    }();
    return display;
}

EGLint GetAttribute(EGLDisplay display, EGLConfig config, EGLint name) {
    EGLint value = 0;
    eglGetConfigAttrib(display, config, name, &value);
    return value;
}

// The first configuration with exactly 8 bits per colour channel: EGL sorts deeper colours (10-bit
// channels) first, and the engine reads and writes its surface as 8-bit RGBA.
bool ChooseExactRGBA8Config(EGLDisplay display, EGLConfig& chosen) {
    const EGLint wanted[] = {EGL_SURFACE_TYPE,
                             EGL_PBUFFER_BIT,
                             EGL_RENDERABLE_TYPE,
                             EGL_OPENGL_BIT,
                             EGL_RED_SIZE,
                             8,
                             EGL_GREEN_SIZE,
                             8,
                             EGL_BLUE_SIZE,
                             8,
                             EGL_ALPHA_SIZE,
                             8,
                             EGL_DEPTH_SIZE,
                             24,
                             EGL_STENCIL_SIZE,
                             8,
                             EGL_NONE};
    EGLConfig configs[64];
    EGLint count = 0;
    if (!eglChooseConfig(display, wanted, configs, 64, &count)) return false;
    for (EGLint i = 0; i < count; ++i) {
        if (GetAttribute(display, configs[i], EGL_RED_SIZE) == 8 &&
            GetAttribute(display, configs[i], EGL_GREEN_SIZE) == 8 &&
            GetAttribute(display, configs[i], EGL_BLUE_SIZE) == 8 &&
            GetAttribute(display, configs[i], EGL_ALPHA_SIZE) == 8) {
            chosen = configs[i];
            return true;
        }
    }
    return false;
}

// The pbuffer with its context. As a window it is single-sampled, keeps the rectangle it is given
// and has no display to fill.
class OffscreenGLContext : public GLWindow {
public:
    OffscreenGLContext(EGLDisplay display, EGLSurface surface, EGLContext context, const WindowRect& rect)
        : oDisplay(display), oSurface(surface), oContext(context), oRect(rect) {}
    ~OffscreenGLContext() override {
        if (eglGetCurrentContext() == oContext)
            eglMakeCurrent(oDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(oDisplay, oContext);
        eglDestroySurface(oDisplay, oSurface);
    }

    bool MakeCurrent() override { return eglMakeCurrent(oDisplay, oSurface, oSurface, oContext) == EGL_TRUE; }
    bool ReleaseCurrent() override {
        return eglMakeCurrent(oDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT) == EGL_TRUE;
    }
    bool Swap() override { return eglSwapBuffers(oDisplay, oSurface) == EGL_TRUE; }
    bool SetSwapInterval(int interval) override { return eglSwapInterval(oDisplay, interval) == EGL_TRUE; }
    void* GetProcAddress(const char* name) override { return reinterpret_cast<void*>(eglGetProcAddress(name)); }

    unsigned GetSampleCount() const override { return 0; }
    bool GetContentRect(WindowRect& rect) const override {
        rect = oRect;
        return true;
    }
    bool SetContentRect(const WindowRect& rect) override {
        oRect = rect;
        return true;
    }
    bool GetDisplayMode(DisplayMode&) const override { return false; }
    bool SetFullScreen(unsigned, unsigned, DisplayMode&) override { return false; }
    bool SetWindowed() override { return true; }

private:
    EGLDisplay oDisplay;
    EGLSurface oSurface;
    EGLContext oContext;
    WindowRect oRect;
};

OffscreenGLContext* CreateOffscreen(unsigned width, unsigned height, const WindowRect& rect, const char** error) {
    if (width == 0 || height == 0) {
        SetError(error, "empty surface size");
        return nullptr;
    }
    const EGLDisplay display = GetSurfacelessDisplay();
    if (display == EGL_NO_DISPLAY) {
        SetError(error, "no surfaceless EGL display");
        return nullptr;
    }
    EGLConfig config;
    if (!ChooseExactRGBA8Config(display, config)) {
        SetError(error, "no 8-bit RGBA EGL configuration");
        return nullptr;
    }
    // Without profile attributes desktop GL gives a compatibility context: fixed function, ARB
    // programs and the single extension string.
    if (!eglBindAPI(EGL_OPENGL_API)) {
        SetError(error, "EGL cannot bind OpenGL");
        return nullptr;
    }
    const EGLint size[] = {EGL_WIDTH, static_cast<EGLint>(width), EGL_HEIGHT, static_cast<EGLint>(height), EGL_NONE};
    const EGLSurface surface = eglCreatePbufferSurface(display, config, size);
    if (surface == EGL_NO_SURFACE) {
        SetError(error, "no EGL pbuffer surface");
        return nullptr;
    }
    const EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, nullptr);
    if (context == EGL_NO_CONTEXT) {
        eglDestroySurface(display, surface);
        SetError(error, "no EGL OpenGL context");
        return nullptr;
    }
    OffscreenGLContext* made = new (std::nothrow) OffscreenGLContext(display, surface, context, rect);
    if (!made) {
        eglDestroyContext(display, context);
        eglDestroySurface(display, surface);
        SetError(error, "out of memory");
    }
    return made;
}

// Multisampled pbuffers are refused: the software rasteriser leaks their buffers, and reading
// back a single-sampled surface is all headless runs need.
class HeadlessWindowSource : public GLWindowSource {
public:
    GLWindow* CreateGLWindow(const GLWindowRequest& request, const char** error) override {
        if (request.iSamples != 0) {
            SetError(error, "no multisampling off screen");
            return nullptr;
        }
        const WindowRect rect = {request.iY, request.iX, request.iY + static_cast<int>(request.iHeight),
                                 request.iX + static_cast<int>(request.iWidth)};
        OffscreenGLContext* made = CreateOffscreen(request.iWidth, request.iHeight, rect, error);
        if (made && !MakeGLContextCurrent(made)) {
            SetError(error, "cannot make the context current");
            DestroyGLContext(made);
            return nullptr;
        }
        return made;
    }
};

}  // namespace

GLContext* CreateOffscreenGLContext(unsigned width, unsigned height, const char** error) {
    const WindowRect rect = {0, 0, static_cast<int>(height), static_cast<int>(width)};
    return CreateOffscreen(width, height, rect, error);
}

GLWindowSource& GetHeadlessWindowSource() {
    static HeadlessWindowSource source;
    return source;
}

void DestroyGLContext(GLContext* context) {
    if (!context) return;
    if (tCurrent == context) {
        context->ReleaseCurrent();
        tCurrent = nullptr;
    }
    delete context;
}

bool MakeGLContextCurrent(GLContext* context) {
    if (!context) {
        if (tCurrent) {
            const bool released = tCurrent->ReleaseCurrent();
            if (released) tCurrent = nullptr;
            return released;
        }
        const EGLDisplay display = eglGetCurrentDisplay();
        if (display == EGL_NO_DISPLAY) return true;
        return eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT) == EGL_TRUE;
    }
    if (tCurrent && tCurrent != context) {
        // Another library's context would otherwise stay bound beside this one.
        tCurrent->ReleaseCurrent();
        tCurrent = nullptr;
    }
    if (!context->MakeCurrent()) return false;
    tCurrent = context;
    return true;
}

bool SwapGLContext(GLContext* context) { return context && context->Swap(); }

void* GetGLProcAddress(const char* name) {
    return tCurrent ? tCurrent->GetProcAddress(name) : reinterpret_cast<void*>(eglGetProcAddress(name));
}

}  // namespace Linux
}  // namespace Platform
}  // namespace Velmora
