// A window, pointer and keyboard the tests set by hand, and SDL events made up as SDL makes them.
#pragma once

#include <SDL.h>

#include <cstring>
#include <vector>

#include "Platform/Linux/LinuxInput.h"

namespace Velmora {
namespace Test {

// Stands in for the real window, pointer and keyboard, and builds SDL events for tests to hand to
// the input code. Tests write the public fields, and the overrides return them unchanged at the
// next query. Calls going the other way are recorded: warps are kept in order and cursor requests
// are counted, but a warp does not move the stored pointer. The event builders are independent of
// this state, so a key event does not alter the held keys.
class FakeInputSource : public Platform::Linux::InputSource {
public:
    bool bFullScreen = false;
    int iDisplayWidth = 1920, iDisplayHeight = 1080;
    int iWindowWidth = 640, iWindowHeight = 480;
    int iPointerX = 0, iPointerY = 0;
    unsigned iButtons = 0;
    bool bActive = true;
    std::vector<Platform::Linux::KeyStroke> aHeldKeys;
    std::vector<std::pair<int, int>> aWarps;
    int iShowCursorCalls = 0;

    bool IsFullScreen() override { return bFullScreen; }
    void GetDisplaySize(int& width, int& height) override {
        width = iDisplayWidth;
        height = iDisplayHeight;
    }
    void GetWindowSize(int& width, int& height) override {
        width = iWindowWidth;
        height = iWindowHeight;
    }
    void GetPointer(int& x, int& y, unsigned& buttons) override {
        x = iPointerX;
        y = iPointerY;
        buttons = iButtons;
    }
    bool IsActive() override { return bActive; }
    void WarpPointer(int x, int y) override { aWarps.emplace_back(x, y); }
    void ShowCursor() override { ++iShowCursorCalls; }
    // Keys beyond max are dropped: with three held and max 2, the first two are written and 2 is
    // returned.
    int GetHeldKeys(Platform::Linux::KeyStroke* keys, int max) override {
        int count = 0;
        for (const auto& key : aHeldKeys)
            if (count < max) keys[count++] = key;
        return count;
    }
};

inline SDL_Event KeyEvent(bool down, SDL_Scancode scancode, SDL_Keycode keycode, bool repeat = false) {
    SDL_Event event;
    std::memset(&event, 0, sizeof(event));
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat ? 1 : 0;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = keycode;
    return event;
}

inline SDL_Event TextEvent(const char* text) {
    SDL_Event event;
    // The zeroed buffer supplies the terminator, as strncpy adds none when the text fills its
    // limit. Longer text is cut.
    std::memset(&event, 0, sizeof(event));
    event.type = SDL_TEXTINPUT;
    std::strncpy(event.text.text, text, sizeof(event.text.text) - 1);
    return event;
}

// button: SDL's number of the button.
inline SDL_Event ButtonEvent(bool down, Uint8 button) {
    SDL_Event event;
    std::memset(&event, 0, sizeof(event));
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.button = button;
    return event;
}

inline SDL_Event WheelEvent(int x, int y, bool flipped = false) {
    SDL_Event event;
    std::memset(&event, 0, sizeof(event));
    event.type = SDL_MOUSEWHEEL;
    event.wheel.x = x;
    event.wheel.y = y;
    // Flipping sets the direction alone; x and y keep the signs the caller gave.
    event.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
    return event;
}

}  // namespace Test
}  // namespace Velmora
