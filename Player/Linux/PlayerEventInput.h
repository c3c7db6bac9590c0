// The input source of a headless run: no window to sample, so the pointer, its buttons, the focus,
// the keys held and the modifiers are what the SDL events handed to it said, and events pushed
// with SDL_PushEvent drive a game as a user would.
#pragma once

#include <SDL2/SDL.h>

#include <map>

#include "Platform/Linux/LinuxInput.h"

namespace Velmora {
namespace Player {
namespace Linux {

class EventInputSource : public Platform::Linux::InputSource {
public:
    EventInputSource(int width, int height) : iWidth(width), iHeight(height) {}

    void HandleEvent(const SDL_Event& event);

    bool IsFullScreen() override { return false; }
    void GetDisplaySize(int& width, int& height) override;
    void GetWindowSize(int& width, int& height) override;
    void GetPointer(int& x, int& y, unsigned& buttons) override;
    bool IsActive() override { return bActive; }
    void WarpPointer(int x, int y) override;
    void ShowCursor() override {}
    int GetHeldKeys(Platform::Linux::KeyStroke* keys, int max) override;
    unsigned GetKeyModifiers() override;

private:
    int iWidth;
    int iHeight;
    int iPointerX = 0;
    int iPointerY = 0;
    unsigned iButtons = 0;
    bool bActive = true;
    unsigned iModifiers = 0;
    // Key code of each scan code held.
    std::map<int, int> oHeldKeys;
};

}  // namespace Linux
}  // namespace Player
}  // namespace Velmora
