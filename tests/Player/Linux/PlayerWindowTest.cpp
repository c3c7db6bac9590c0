// The player's window on a real X display (run under xvfb-run by its own ctest entry, disabled
// elsewhere): placed in the middle half of the usable area when no size is given, drawn into,
// sleeping while minimised only when windowed, and closed by a close request.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "ClientCore/API/KVEClient.h"
#include "Player/Linux/PlayerLoop.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TemporaryFolder.h"

using namespace Velmora::Player::Linux;
using Velmora::Test::ScopedEnvironment;
using Velmora::Test::TemporaryFolder;

namespace {

// Builds an event addressed to the given window by its SDL ID, as SDL itself would send it. The
// tests either hand it straight to HandleEvent or push it into SDL's queue.
SDL_Event WindowEvent(SDL_Window* window, Uint8 what) {
    SDL_Event event = {};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = SDL_GetWindowID(window);
    event.window.event = what;
    return event;
}

}  // namespace

// The DISABLED_ prefix makes googletest skip the test unless it is told to run disabled ones as
// well.
TEST(PlayerWindow, DISABLED_OpensInTheMiddleHalfDrawsSleepsMinimisedAndCloses) {
    TemporaryFolder folder;
    ScopedEnvironment dataHome("XDG_DATA_HOME", folder.GetPath().c_str());
    ASSERT_TRUE(KVEClient_Init((folder / "work").c_str()));
    {
        PlayerLoop loop;
        ASSERT_TRUE(loop.OpenWindow(0, 0, true, true)) << SDL_GetError();
        SDL_Rect usable = {0, 0, 0, 0};
        // Asked after the window is opened, because SDL can only answer while its video is
        // running. PlaceWindow then gets the same area, and its result is compared with where the
        // window really is.
        ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0);
        const SDL_Rect expected = PlaceWindow(0, 0, usable);
        int x = 0, y = 0, width = 0, height = 0;
        SDL_GetWindowPosition(loop.GetWindow(), &x, &y);
        SDL_GetWindowSize(loop.GetWindow(), &width, &height);
        EXPECT_EQ(x, expected.x);
        EXPECT_EQ(y, expected.y);
        EXPECT_EQ(width, expected.w);
        EXPECT_EQ(height, expected.h);

        KVEClient_SetClientType(1);
        KVEClient_LoadPack("", VELMORA_DEMO_GAME_PACK, nullptr);
        // Minimising only causes sleep in a windowed player, so this has to come before the
        // minimise event below.
        KVEClient_SetFullscreen(false);
        for (int i = 0; i < 30; ++i) ASSERT_TRUE(loop.Tick());
        const std::string picture = folder / "window.png";
        ASSERT_TRUE(KVEClient_Linux_SaveScreenshot(picture.c_str()));
        std::string size;
        // ImageMagick prints the picture's width and height with one space between, the same form
        // as the text built from the window's size. The path is quoted for the shell.
        ASSERT_TRUE(Velmora::Test::RunToolText("identify -format '%w %h' '" + picture + "'", size));
        EXPECT_EQ(size, std::to_string(width) + " " + std::to_string(height));

        loop.HandleEvent(WindowEvent(loop.GetWindow(), SDL_WINDOWEVENT_MINIMIZED));
        // The time is in microseconds: 100000 is the 100 ms that the next Tick must take at least,
        // as measured with SDL's millisecond clock.
        EXPECT_EQ(loop.GetSleepTime(), 100000);
        const Uint64 before = SDL_GetTicks64();
        ASSERT_TRUE(loop.Tick());
        EXPECT_GE(SDL_GetTicks64() - before, 100u);
        loop.HandleEvent(WindowEvent(loop.GetWindow(), SDL_WINDOWEVENT_RESTORED));
        EXPECT_EQ(loop.GetSleepTime(), 0);

        SDL_Event close = WindowEvent(loop.GetWindow(), SDL_WINDOWEVENT_CLOSE);
        // Goes through SDL's queue rather than HandleEvent, so Tick has to fetch it. The tick that
        // meets the close request still returns true; the one after it returns false, which ends
        // the loop.
        ASSERT_EQ(SDL_PushEvent(&close), 1);
        EXPECT_TRUE(loop.Tick());
        EXPECT_FALSE(loop.Tick());
        // Called inside the block, while the loop still exists; the loop is destroyed only at the
        // closing brace.
        KVEClient_Shutdown();
    }
}

TEST(PlayerWindow, AHeadlessRunNeverSleeps) {
    TemporaryFolder folder;
    ScopedEnvironment dataHome("XDG_DATA_HOME", folder.GetPath().c_str());
    ASSERT_TRUE(KVEClient_Init((folder / "work").c_str()));
    {
        PlayerLoop loop;
        ASSERT_TRUE(loop.OpenHeadless(0, 0));
        // A headless run has no window, so the event is built by hand and its window ID stays 0.
        // The same event kind makes the windowed player above sleep 100000 microseconds; here the
        // time must stay 0.
        SDL_Event minimised = {};
        minimised.type = SDL_WINDOWEVENT;
        minimised.window.event = SDL_WINDOWEVENT_MINIMIZED;
        loop.HandleEvent(minimised);
        EXPECT_EQ(loop.GetSleepTime(), 0);
        KVEClient_Shutdown();
    }
}
