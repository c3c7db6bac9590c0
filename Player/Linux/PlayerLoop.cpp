// The player's window or headless surface and its event loop.
#include "Player/Linux/PlayerLoop.h"

#include <cstdlib>

#include "ClientCore/API/KVEClient.h"

namespace Velmora {
namespace Player {
namespace Linux {

namespace {

const int kHeadlessWidth = 640;
const int kHeadlessHeight = 480;
// A hidden or minimised window's ticks sleep this long, unless the client is full screen.
const int kHiddenSleepMicroseconds = 100000;

// How often SDL's video is started before a display whose modes it could not read is taken.
const int kVideoStarts = 5;

bool HasEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// Whether SDL read the first display's modes: at least one, each of some size.
bool DisplayModesRead() {
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(0, i, &mode) != 0 || mode.w <= 0 || mode.h <= 0) return false;
    }
    return count > 0;
}

// Starts SDL's video. SDL 2 on X11 now and then starts with a display whose modes it could not
// read (a single mode of no size, the closest to any size asked being that size, and a desktop of
// 1024 x 768 whatever the screen): it is started again, a few times, until it reads them.
bool StartVideoWithDisplayModes() {
    for (int start = 1; start < kVideoStarts; ++start) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
        if (DisplayModesRead()) return true;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

}  // namespace

bool ChooseHeadless(int asked, std::FILE* out) {
    if (asked >= 0) return asked > 0;
    if (!HasEnvironment("DISPLAY") && !HasEnvironment("WAYLAND_DISPLAY")) {
        std::fputs("KVEEngine: no display (neither DISPLAY nor WAYLAND_DISPLAY is set), running headless\n", out);
        return true;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(out, "KVEEngine: no SDL video (%s), running headless\n", SDL_GetError());
        return true;
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
}

SDL_Rect PlaceWindow(int width, int height, const SDL_Rect& available) {
    // Placed from the display's origin: the usable area's own origin is not added.
    if (width > 0 && height > 0) return {(available.w - width) / 2, (available.h - height) / 2, width, height};
    return {available.w / 4, available.h / 4, available.w / 2, available.h / 2};
}

bool PlayerLoop::OpenWindow(int width, int height, bool resizable, bool show) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    iSubsystems = SDL_INIT_VIDEO;
    SDL_Rect available = {0, 0, 0, 0};
    SDL_GetDisplayUsableBounds(0, &available);
    const SDL_Rect place = PlaceWindow(width, height, available);
    Platform::Linux::SetSDLGLWindowAttributes(0);
    Uint32 flags = SDL_WINDOW_OPENGL;
    if (resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (!show) flags |= SDL_WINDOW_HIDDEN;
    pWindow = SDL_CreateWindow("KVEEngine", place.x, place.y, place.w, place.h, flags);
    if (!pWindow) return false;
    if (show) SDL_RaiseWindow(pWindow);
    SDL_StartTextInput();
    pWindowSource.reset(new Platform::Linux::SDLWindowSource(pWindow));
    pWindowInput.reset(new Platform::Linux::SDLInputSource(pWindow));
    int contentWidth = 0, contentHeight = 0;
    SDL_GetWindowSize(pWindow, &contentWidth, &contentHeight);
    SetContainers(contentWidth, contentHeight);
    return true;
}

bool PlayerLoop::OpenFullScreenWindow(int width, int height) {
    if (!StartVideoWithDisplayModes()) return false;
    // The display mode the client's switch will go to: the closest to the asked size, or the
    // desktop's. A display without a window manager never resizes the window to it.
    const SDL_DisplayMode wanted = {0, width, height, 0, nullptr};
    SDL_DisplayMode mode;
    const bool found = width > 0 && height > 0 ? SDL_GetClosestDisplayMode(0, &wanted, &mode) != nullptr
                                               : SDL_GetDesktopDisplayMode(0, &mode) == 0;
    if (found) {
        width = mode.w;
        height = mode.h;
    }
    // The window's own start keeps the video, and the modes read, for the client's switch.
    const bool opened = OpenWindow(width, height, true, false);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return opened;
}

bool PlayerLoop::OpenHeadless(int width, int height) {
    if (width <= 0 || height <= 0) {
        width = kHeadlessWidth;
        height = kHeadlessHeight;
    }
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) return false;
    iSubsystems = SDL_INIT_EVENTS;
    pHeadlessInput.reset(new EventInputSource(width, height));
    KVEClient_SetInputContainer(pHeadlessInput.get(), 0, 0, width, height);
    KVEClient_SetGraphicContainer(nullptr, 0, 0, width, height);
    return true;
}

void PlayerLoop::Close() {
    if (pWindow) {
        SDL_StopTextInput();
        SDL_DestroyWindow(pWindow);
        pWindow = nullptr;
    }
    if (iSubsystems) SDL_QuitSubSystem(iSubsystems);
    iSubsystems = 0;
}

void PlayerLoop::SetContainers(int width, int height) {
    if (pWindow) {
        KVEClient_SetInputContainer(pWindowInput.get(), 0, 0, width, height);
        KVEClient_SetGraphicContainer(pWindowSource.get(), 0, 0, width, height);
    }
}

void PlayerLoop::HandleEvent(const SDL_Event& event) {
    KVEClient_Linux_OnEvent(&event);
    if (pHeadlessInput) pHeadlessInput->HandleEvent(event);
    if (event.type == SDL_QUIT) {
        bWantStop = true;
        return;
    }
    if (event.type != SDL_WINDOWEVENT || !pWindow || event.window.windowID != SDL_GetWindowID(pWindow)) return;
    int width = 0, height = 0;
    SDL_GetWindowSize(pWindow, &width, &height);
    switch (event.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            SetContainers(width, height);
            break;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
            SetContainers(width, height);
            iSleepTime = 0;
            break;
        case SDL_WINDOWEVENT_HIDDEN:
        case SDL_WINDOWEVENT_MINIMIZED:
            SetContainers(0, 0);
            if (!KVEClient_IsFullScreen()) iSleepTime = kHiddenSleepMicroseconds;
            break;
        case SDL_WINDOWEVENT_CLOSE:
            bWantStop = true;
            break;
        default:
            break;
    }
}

bool PlayerLoop::Tick() {
    // A stop seen on one tick ends the loop on the next.
    if (bWantStop) return false;
    SDL_Event event;
    while (SDL_PollEvent(&event)) HandleEvent(event);
    if (bWantStop) return true;
    // At most one frame per millisecond.
    if (SDL_GetTicks64() == iLastFrameTicks) SDL_Delay(1);
    iLastFrameTicks = SDL_GetTicks64();
    // A game ran when its frame counter moved (a new game's counts from 0).
    const unsigned gameFrame = KVEClient_GetCurrentFrame();
    KVEClient_RunOneFrame();
    ++iFramesRun;
    if (KVEClient_GetCurrentFrame() != gameFrame) ++iGameFramesRun;
    if (KVEClient_Stopped() || (iFrameLimit && iGameFramesRun >= iFrameLimit)) bWantStop = true;
    if (iSleepTime > 0) {
        if (KVEClient_IsFullScreen())
            iSleepTime = 0;
        else
            SDL_Delay(static_cast<Uint32>(iSleepTime / 1000));
    }
    return true;
}

void PlayerLoop::Run(unsigned frames) {
    iFrameLimit = frames;
    while (Tick()) {
    }
}

}  // namespace Linux
}  // namespace Player
}  // namespace Velmora
