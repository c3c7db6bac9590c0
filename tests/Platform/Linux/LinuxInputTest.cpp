// SDL's mouse buttons in the engine's order, and its held modifiers as the Option bit.
#include <SDL.h>
#include <gtest/gtest.h>

#include "Platform/Linux/LinuxInput.h"

namespace {

// SDL has the middle button at 0x02 and the right one at 0x04; the engine has them the other way
// round, and the rest keep their bits. Left and right together are 0x05 in SDL and become 0x03.
TEST(LinuxInput, MouseButtonsInTheEnginesOrder) {
    const struct {
        unsigned iSDL;
        unsigned iEngine;
    } cases[] = {
        {SDL_BUTTON_LMASK, 0x01},
        {SDL_BUTTON_MMASK, 0x04},
        {SDL_BUTTON_RMASK, 0x02},
        {SDL_BUTTON_X1MASK, 0x08},
        {SDL_BUTTON_X2MASK, 0x10},
        {SDL_BUTTON_LMASK | SDL_BUTTON_RMASK, 0x03},
        {0, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(Velmora::Platform::Linux::TranslateMouseButtons(c.iSDL), c.iEngine) << c.iSDL;
}

TEST(LinuxInput, AltIsTheOptionModifier) {
    const struct {
        SDL_Keymod iHeld;
        unsigned iModifiers;
    } cases[] = {
        {KMOD_NONE, 0},
        {KMOD_LALT, 0x800},
        {KMOD_RALT, 0x800},
        {KMOD_LCTRL, 0},
        {static_cast<SDL_Keymod>(KMOD_LSHIFT | KMOD_RALT), 0x800},
    };
    Velmora::Platform::Linux::SDLInputSource source(nullptr);
    for (const auto& c : cases) {
        // The source reads SDL's modifier state, so setting it stands in for held keys and no
        // keyboard is needed.
        SDL_SetModState(c.iHeld);
        EXPECT_EQ(source.GetKeyModifiers(), c.iModifiers) << c.iHeld;
    }
    // The state belongs to the whole process and would otherwise reach later tests.
    SDL_SetModState(KMOD_NONE);
}

}  // namespace
