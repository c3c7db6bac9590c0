// SDL2 windows with their OpenGL context.
#include "Platform/Linux/LinuxSDLWindow.h"

#include <SDL2/SDL.h>

#include <new>

#include "Platform/Linux/LinuxGL.h"

namespace Velmora {
namespace Platform {
namespace Linux {

namespace {

void SetWindowError(const char** error, const char* text) {
    // Callers may pass null when they don't want the reason. The texts are literals, so the
    // pointer stays valid and nobody frees it.
    if (error) *error = text;
}

// One window paired with one OpenGL context. The context belongs to this object in either case;
// the window and the hold on SDL's video subsystem belong to it only when bOwnsWindow is set,
// otherwise the shell keeps both.
class SDLGLWindow : public GLWindow {
public:
    SDLGLWindow(SDL_Window* window, SDL_GLContext context, unsigned samples, bool ownsWindow)
        : pWindow(window), pContext(context), iSamples(samples), bOwnsWindow(ownsWindow) {}
    ~SDLGLWindow() override {
        // Only this object's own context is released from the thread; another one that is current
        // stays so. This comes before the deletion so that the thread isn't left with a deleted
        // context.
        if (SDL_GL_GetCurrentContext() == pContext) SDL_GL_MakeCurrent(pWindow, nullptr);
        SDL_GL_DeleteContext(pContext);
        if (!bOwnsWindow) return;
        SDL_DestroyWindow(pWindow);
        // Pairs with the SDL_InitSubSystem in CreateGLWindow. SDL counts these calls, so other
        // users of video keep it running, and the window must go before the last hold does.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    bool MakeCurrent() override { return SDL_GL_MakeCurrent(pWindow, pContext) == 0; }
    bool ReleaseCurrent() override { return SDL_GL_MakeCurrent(pWindow, nullptr) == 0; }
    bool Swap() override {
        SDL_GL_SwapWindow(pWindow);
        return true;
    }
    // SDL applies the interval to the context that is current, so MakeCurrent has to come first.
    // An interval the driver refuses gives false.
    bool SetSwapInterval(int interval) override { return SDL_GL_SetSwapInterval(interval) == 0; }
    void* GetProcAddress(const char* name) override { return SDL_GL_GetProcAddress(name); }

    unsigned GetSampleCount() const override { return iSamples; }
    bool GetContentRect(WindowRect& rect) const override {
        int x = 0, y = 0, width = 0, height = 0;
        SDL_GetWindowPosition(pWindow, &x, &y);
        SDL_GetWindowSize(pWindow, &width, &height);
        // The order is top, left, bottom, right, with the far edges exclusive: a window at x 100,
        // y 50 of 800 by 600 gives {50, 100, 650, 900}.
        rect = {y, x, y + height, x + width};
        return true;
    }
    bool SetContentRect(const WindowRect& rect) override {
        SDL_SetWindowSize(pWindow, rect.iRight - rect.iLeft, rect.iBottom - rect.iTop);
        SDL_SetWindowPosition(pWindow, rect.iLeft, rect.iTop);
        return true;
    }
    bool GetDisplayMode(DisplayMode& mode) const override {
        const int display = SDL_GetWindowDisplayIndex(pWindow);
        SDL_DisplayMode desktop;
        // The display index is negative when SDL can't place the window on a display. The mode is
        // written only after both calls succeed, so a false result leaves it unchanged.
        if (display < 0 || SDL_GetDesktopDisplayMode(display, &desktop) != 0) return false;
        mode = {static_cast<unsigned>(desktop.w),
                static_cast<unsigned>(desktop.h),
                SDL_BITSPERPIXEL(desktop.format),
                desktop.refresh_rate > 0 ? static_cast<unsigned>(desktop.refresh_rate) : 0u,
                true,
                false};
        return true;
    }
    bool SetFullScreen(unsigned width, unsigned height, DisplayMode& chosen) override {
        const int display = SDL_GetWindowDisplayIndex(pWindow);
        // A format of 0 asks for the desktop's, a refresh rate of 0 for the highest.
        SDL_DisplayMode wanted = {0, static_cast<int>(width), static_cast<int>(height), 0, nullptr};
        SDL_DisplayMode closest;
        // SDL looks for a mode at least as large as the one wanted and gives null when the display
        // has none, so the result can be larger than the request. That is why the caller gets the
        // mode back in chosen.
        if (display < 0 || !SDL_GetClosestDisplayMode(display, &wanted, &closest)) return false;
        // The mode is set before the switch because SDL_WINDOW_FULLSCREEN uses the mode stored
        // with the window. Any failure returns before chosen is written.
        if (SDL_SetWindowDisplayMode(pWindow, &closest) != 0) return false;
        if (SDL_SetWindowFullscreen(pWindow, SDL_WINDOW_FULLSCREEN) != 0) return false;
        chosen = {static_cast<unsigned>(closest.w),
                  static_cast<unsigned>(closest.h),
                  SDL_BITSPERPIXEL(closest.format),
                  closest.refresh_rate > 0 ? static_cast<unsigned>(closest.refresh_rate) : 0u,
                  true,
                  false};
        return true;
    }
    bool SetWindowed() override { return SDL_SetWindowFullscreen(pWindow, 0) == 0; }

private:
    SDL_Window* pWindow;
    SDL_GLContext pContext;
    unsigned iSamples;
    bool bOwnsWindow;
};

}  // namespace

void SetSDLGLWindowAttributes(unsigned samples) {
    // Attributes are global to SDL and last from window to window, so values set elsewhere are
    // cleared first. They must be set before SDL_CreateWindow, which picks the window's pixel
    // format from them.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // Both multisampling values go together: 4 samples ask for one sample buffer with 4 samples, 0
    // turns both off.
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, static_cast<int>(samples));
}

GLWindow* SDLWindowSource::CreateGLWindow(const GLWindowRequest& request, const char** error) {
    // A shell window skips the whole block: video already runs for it and its format was fixed
    // when it was made.
    SDL_Window* window = pShellWindow;
    if (!window) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            SetWindowError(error, "no SDL video");
            return nullptr;
        }
        SetSDLGLWindowAttributes(request.iSamples);
        window = SDL_CreateWindow(sTitle.c_str(), request.iX, request.iY, static_cast<int>(request.iWidth),
                                  static_cast<int>(request.iHeight), SDL_WINDOW_OPENGL);
        if (!window) {
            SetWindowError(error, "no SDL window with that format");
            // Gives back the hold on video taken above, as no window object exists yet that would
            // do it in its destructor.
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            return nullptr;
        }
    }
    const bool ownsWindow = !pShellWindow;
    // Undoes what this call made: the shell's window stays.
    auto dropWindow = [&]() {
        if (!ownsWindow) return;
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    };
    // A context of another library left current on this thread would refuse the new one.
    MakeGLContextCurrent(nullptr);
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        SetWindowError(error, "no SDL OpenGL context");
        dropWindow();
        return nullptr;
    }
    int samples = 0;
    // Asks how many samples the context really has, since that can differ from the request.
    // Without a request the count stays 0.
    if (request.iSamples) SDL_GL_GetAttribute(SDL_GL_MULTISAMPLESAMPLES, &samples);
    SDLGLWindow* made =
        new (std::nothrow) SDLGLWindow(window, context, samples > 0 ? static_cast<unsigned>(samples) : 0u, ownsWindow);
    // Until the object exists nothing else owns the context and the window, so both are undone by
    // hand here, the context before its window. Once it exists its destructor does this, and
    // dropWindow must not run as well.
    if (!made) {
        SDL_GL_DeleteContext(context);
        dropWindow();
        SetWindowError(error, "out of memory");
        return nullptr;
    }
    // SDL made the new context current behind the back of the per-thread record.
    if (!MakeGLContextCurrent(made)) {
        SetWindowError(error, "cannot make the context current");
        DestroyGLContext(made);
        return nullptr;
    }
    return made;
}

}  // namespace Linux
}  // namespace Platform
}  // namespace Velmora
