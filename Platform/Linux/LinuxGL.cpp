// OpenGL contexts through EGL on Mesa's surfaceless platform.
#include "Platform/Linux/LinuxGL.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <new>

namespace Velmora {
namespace Platform {
namespace Linux {

struct GLContext {
    EGLDisplay display;
    EGLSurface surface;
    EGLContext context;
};

namespace {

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

}  // namespace

GLContext* CreateOffscreenGLContext(unsigned width, unsigned height, const char** error) {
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
    GLContext* made = new (std::nothrow) GLContext{display, surface, context};
    if (!made) {
        eglDestroyContext(display, context);
        eglDestroySurface(display, surface);
        SetError(error, "out of memory");
    }
    return made;
}

void DestroyGLContext(GLContext* context) {
    if (!context) return;
    if (eglGetCurrentContext() == context->context)
        eglMakeCurrent(context->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(context->display, context->context);
    eglDestroySurface(context->display, context->surface);
    delete context;
}

bool MakeGLContextCurrent(GLContext* context) {
    if (!context) {
        const EGLDisplay display = eglGetCurrentDisplay();
        if (display == EGL_NO_DISPLAY) return true;
        return eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT) == EGL_TRUE;
    }
    return eglMakeCurrent(context->display, context->surface, context->surface, context->context) == EGL_TRUE;
}

bool SwapGLContext(GLContext* context) {
    return context && eglSwapBuffers(context->display, context->surface) == EGL_TRUE;
}

void* GetGLProcAddress(const char* name) { return reinterpret_cast<void*>(eglGetProcAddress(name)); }

}  // namespace Linux
}  // namespace Platform
}  // namespace Velmora
