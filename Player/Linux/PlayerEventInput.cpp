// The headless run's input source, fed by SDL events.
#include "Player/Linux/PlayerEventInput.h"

namespace Velmora {
namespace Player {
namespace Linux {

using Platform::Linux::KeyStroke;

// Builds the pointer, button, key, modifier and focus state from SDL events and answers the input
// queries from it. Events overwrite the state in order, so a query sees their result: a key
// pressed and released between two queries goes unnoticed. Nothing here locks, so events and
// queries belong on one thread.
void EventInputSource::HandleEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_MOUSEMOTION:
            iPointerX = event.motion.x;
            iPointerY = event.motion.y;
            // Motion carries the full button state, so it replaces the stored one.
            iButtons = Platform::Linux::TranslateMouseButtons(event.motion.state);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            iPointerX = event.button.x;
            iPointerY = event.button.y;
            // SDL_BUTTON turns button 3 into mask 4, the form motion.state has, so one translation
            // serves both.
            const unsigned engineBit = Platform::Linux::TranslateMouseButtons(SDL_BUTTON(event.button.button));
            if (event.type == SDL_MOUSEBUTTONDOWN)
                iButtons |= engineBit;
            else
                iButtons &= ~engineBit;
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (event.type == SDL_KEYDOWN)
                oHeldKeys[event.key.keysym.scancode] = event.key.keysym.sym;
            else
                oHeldKeys.erase(event.key.keysym.scancode);
            // Taken from presses and releases alike; either Alt key sets it.
            iModifiers = (event.key.keysym.mod & KMOD_ALT) ? 0x800u : 0u;
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) bActive = true;
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) bActive = false;
            break;
        default:
            break;
    }
}

void EventInputSource::GetDisplaySize(int& width, int& height) {
    width = iWidth;
    height = iHeight;
}

void EventInputSource::GetWindowSize(int& width, int& height) {
    width = iWidth;
    height = iHeight;
}

void EventInputSource::GetPointer(int& x, int& y, unsigned& buttons) {
    x = iPointerX;
    y = iPointerY;
    buttons = iButtons;
}

void EventInputSource::WarpPointer(int x, int y) {
    // Holds until the next mouse event brings its own position.
    iPointerX = x;
    iPointerY = y;
}

int EventInputSource::GetHeldKeys(KeyStroke* keys, int max) {
    int held = 0;
    for (const auto& key : oHeldKeys) {
        // Keys come in scan code order: with 4, 7 and 26 held and max 2, 26 is left out.
        if (held >= max) break;
        keys[held++] = Platform::Linux::TranslateKey(key.first, key.second, true);
    }
    return held;
}

unsigned EventInputSource::GetKeyModifiers() { return iModifiers; }

}  // namespace Linux
}  // namespace Player
}  // namespace Velmora
