// Desktop windows with their OpenGL context through SDL2: the window source of the player on a
// real display (X11 or Wayland), which makes its own windows or draws in one the shell made.
#pragma once

#include <string>

#include "Platform/Linux/LinuxGLContext.h"

struct SDL_Window;

namespace Velmora {
namespace Platform {
namespace Linux {

class SDLWindowSource : public GLWindowSource {
public:
    // Windows made here carry the title given.
    explicit SDLWindowSource(const char* title) : sTitle(title ? title : ""), pShellWindow(nullptr) {}
    // Contexts made here draw in the shell's window, made with the attributes below and kept
    // by the shell; the request's place and size are the window's own.
    explicit SDLWindowSource(SDL_Window* shellWindow) : pShellWindow(shellWindow) {}

    // Starts SDL's video subsystem for the life of the window; fails without a display, without
    // OpenGL in the video driver, or when no visual has the format and multisampling asked for.
    GLWindow* CreateGLWindow(const GLWindowRequest& request, const char** error) override;

private:
    std::string sTitle;
    SDL_Window* pShellWindow;
};

// Sets the GL attributes of SDL's next window: 8-bit RGBA, 24-bit depth, 8-bit stencil, double
// buffered, with samples per pixel (0 for none).
void SetSDLGLWindowAttributes(unsigned samples);

}  // namespace Linux
}  // namespace Platform
}  // namespace Velmora
