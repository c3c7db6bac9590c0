// SDL events as a user's keyboard and mouse give them, for the tests that push them into the
// player's loop.
#pragma once

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

namespace Velmora {
namespace Test {

inline void PushEvent(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1); }

// Without SDL's video there is no keyboard map: the event carries its key code, as a real one does.
inline SDL_Event KeyEvent(Uint32 type, SDL_Scancode scancode, SDL_Keycode keycode) {
    SDL_Event event = {};
    event.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = keycode;
    return event;
}

// button: SDL's number of the button, the left one unless given.
inline SDL_Event ButtonEvent(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event event = {};
    event.type = type;
    event.button.button = button;
    event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.button.x = x;
    event.button.y = y;
    return event;
}

// The text a key press types, which follows its key event.
inline SDL_Event TextEvent(const char* text) {
    SDL_Event event = {};
    event.type = SDL_TEXTINPUT;
    SDL_strlcpy(event.text.text, text, sizeof(event.text.text));
    return event;
}

// heldButtons: the SDL_BUTTON masks of the buttons held during the motion.
inline SDL_Event MotionEvent(int x, int y, Uint32 heldButtons = 0) {
    SDL_Event event = {};
    event.type = SDL_MOUSEMOTION;
    event.motion.state = heldButtons;
    event.motion.x = x;
    event.motion.y = y;
    return event;
}

// steps: up (positive) or down (negative) as SDL counts them.
inline SDL_Event WheelEvent(int steps) {
    SDL_Event event = {};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.y = steps;
    event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    return event;
}

}  // namespace Test
}  // namespace Velmora
