// The yardstick of the player's start-up benchmark: a bare program that opens Mesa's surfaceless EGL
// display, makes an OpenGL context on a 640 x 480 pixel buffer, clears it, swaps once and exits.
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>

#include <cstdio>

// Each stage runs only if the one before it worked, and the exit code is 0 only when the context
// was made current. A missing display returns at once, as there is nothing to release yet.
int main() {
    // An extension entry has to be looked up at run time. A null result leads to EGL_NO_DISPLAY
    // below instead of a call through a null pointer.
    const auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    EGLDisplay display = getPlatformDisplay
                             ? getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr)
                             : EGL_NO_DISPLAY;
    EGLint major = 0, minor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
        std::fputs("bare-egl: no surfaceless display\n", stderr);
        return 1;
    }
    const EGLint wanted[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_RED_SIZE, 8,
                             EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8, EGL_DEPTH_SIZE, 24,
                             EGL_STENCIL_SIZE, 8, EGL_NONE};
    EGLConfig config;
    EGLint count = 0;
    const EGLint size[] = {EGL_WIDTH, 640, EGL_HEIGHT, 480, EGL_NONE};
    EGLSurface surface = EGL_NO_SURFACE;
    EGLContext context = EGL_NO_CONTEXT;
    // The chain stops at its first failure, so whatever was not created keeps its EGL_NO_ value,
    // which the clean-up tests. eglBindAPI must precede eglCreateContext, because EGL otherwise
    // makes an OpenGL ES context.
    const bool made = eglChooseConfig(display, wanted, &config, 1, &count) && count == 1 && eglBindAPI(EGL_OPENGL_API) &&
                      (surface = eglCreatePbufferSurface(display, config, size)) != EGL_NO_SURFACE &&
                      (context = eglCreateContext(display, config, EGL_NO_CONTEXT, nullptr)) != EGL_NO_CONTEXT &&
                      eglMakeCurrent(display, surface, surface, context);
    if (made) {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        eglSwapBuffers(display, surface);
        // Waits for the clear to complete, so the drawing is part of the measured run.
        glFinish();
    } else {
        std::fputs("bare-egl: no context\n", stderr);
    }
    // The context is released first, since EGL puts off destroying one that is still current.
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (context != EGL_NO_CONTEXT) eglDestroyContext(display, context);
    if (surface != EGL_NO_SURFACE) eglDestroySurface(display, surface);
    eglTerminate(display);
    return made ? 0 : 1;
}
