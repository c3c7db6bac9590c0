// Desktop windows with their OpenGL context through SDL2: the window source of the player on a
// real display (X11 or Wayland).
#pragma once

#include <string>

#include "Platform/Linux/LinuxGLContext.h"

namespace Velmora {
namespace Platform {
namespace Linux {

class SDLWindowSource : public GLWindowSource {
public:
    // Windows made here carry the title given.
    explicit SDLWindowSource(const char* title) : sTitle(title ? title : "") {}

    // Starts SDL's video subsystem for the life of the window; fails without a display, without
    // OpenGL in the video driver, or when no visual has the format and multisampling asked for.
    GLWindow* CreateGLWindow(const GLWindowRequest& request, const char** error) override;

private:
    std::string sTitle;
};

}  // namespace Linux
}  // namespace Platform
}  // namespace Velmora
