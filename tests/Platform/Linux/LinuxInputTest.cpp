// SDL's mouse buttons in the engine's order.
#include <SDL.h>
#include <gtest/gtest.h>

#include "Platform/Linux/LinuxInput.h"

namespace {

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

}  // namespace
