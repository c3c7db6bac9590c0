// Display modes through SDL's video subsystem.
#include "Platform/Linux/LinuxDisplay.h"

#include <SDL2/SDL.h>

namespace Velmora {
namespace Platform {
namespace Linux {

namespace {

bool IsDisplayVariableSet(const char* name) {
    const char* value = SDL_getenv(name);
    return value && *value;
}

// Starts the video subsystem for the life of a query; SDL counts the starts of each subsystem.
// Without a display named (nor a video driver) there is none to ask: SDL would try each of its
// drivers, and Wayland's prints an error when XDG_RUNTIME_DIR is not set.
class VideoSession {
public:
    VideoSession()
        : bStarted((IsDisplayVariableSet("DISPLAY") || IsDisplayVariableSet("WAYLAND_DISPLAY") ||
                    IsDisplayVariableSet("SDL_VIDEODRIVER")) &&
                   SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {}
    ~VideoSession() {
        if (bStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    bool IsStarted() const { return bStarted; }

private:
    bool bStarted;
};

// SDL lists only the modes its display driver can set, none of them stretched.
DisplayMode FromSDL(const SDL_DisplayMode& mode) {
    return {static_cast<unsigned>(mode.w),
            static_cast<unsigned>(mode.h),
            SDL_BITSPERPIXEL(mode.format),
            mode.refresh_rate > 0 ? static_cast<unsigned>(mode.refresh_rate) : 0u,
            true,
            false};
}

class MainDisplayModeSource : public DisplayModeSource {
public:
    bool GetCurrentDisplayMode(DisplayMode& mode) override { return Linux::GetCurrentDisplayMode(mode); }
    std::vector<DisplayMode> GetDisplayModes() override { return Linux::GetDisplayModes(); }
};

}  // namespace

bool GetCurrentDisplayMode(DisplayMode& mode) {
    VideoSession session;
    SDL_DisplayMode current;
    if (!session.IsStarted() || SDL_GetCurrentDisplayMode(0, &current) != 0) return false;
    if (current.w <= 0 || current.h <= 0) return false;
    mode = FromSDL(current);
    return true;
}

std::vector<DisplayMode> GetDisplayModes() {
    std::vector<DisplayMode> modes;
    VideoSession session;
    if (!session.IsStarted()) return modes;
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(0, i, &mode) == 0 && mode.w > 0 && mode.h > 0) modes.push_back(FromSDL(mode));
    }
    return modes;
}

DisplayModeSource& GetMainDisplayModeSource() {
    static MainDisplayModeSource source;
    return source;
}

}  // namespace Linux
}  // namespace Platform
}  // namespace Velmora
