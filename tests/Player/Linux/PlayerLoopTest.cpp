// The player's loop run in the test's process, headless on the demo game: events pushed as SDL
// events reach the input device as a user's would, and a quit request ends the loop within two
// ticks, after which the client shuts down.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "ClientCore/API/KVEClient.h"
#include "ClientCore/API/KVEClientInstance.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Input/INPDevice.h"
#include "Player/Linux/PlayerLoop.h"
#include "tests/Player/Linux/PlayerTestEvents.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TemporaryFolder.h"

using namespace Velmora::Player::Linux;
using Velmora::ClientCore::KVEClientInstance;
using Velmora::EngineCore::INPDevice;
using Velmora::Test::ButtonEvent;
using Velmora::Test::KeyEvent;
using Velmora::Test::MotionEvent;
using Velmora::Test::PushEvent;
using Velmora::Test::ScopedEnvironment;
using Velmora::Test::TemporaryFolder;

namespace {

// The loop headless at 320 x 200, the demo pack asked for as the play client's data pack.
void OpenDemo(PlayerLoop& loop) {
    // A failed ASSERT leaves this helper but not the test, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(loop.OpenHeadless(320, 200));
    KVEClient_SetClientType(1);
    KVEClient_LoadPack("", VELMORA_DEMO_GAME_PACK, nullptr);
}

// Null as long as there is no initialized kernel. The device is looked up anew at each use, so no
// pointer to it outlives the client.
INPDevice* Input() {
    const Velmora::EngineCore::Kernel* kernel = KVEClientInstance::GetInitializedKernel();
    return kernel ? kernel->GetINPDevice() : nullptr;
}

}  // namespace

TEST(PlayerLoop, PushedEventsReachTheInputDeviceAndQuitEndsTheLoop) {
    TemporaryFolder folder;
    // Set before the client starts, so that a data folder looked up from then on lies in the
    // temporary folder.
    ScopedEnvironment dataHome("XDG_DATA_HOME", folder.GetPath().c_str());
    ASSERT_TRUE(KVEClient_Init((folder / "work").c_str()));
    {
        // The inner block destroys the loop after the client's shutdown and before the last check,
        // while the folder and the environment variable are still in place.
        PlayerLoop loop;
        ASSERT_NO_FATAL_FAILURE(OpenDemo(loop));
        KVEClient_SetFullscreen(false);
        for (int i = 0; i < 20; ++i) ASSERT_TRUE(loop.Tick());
        // Proved once here, as the checks below use the device without testing for null.
        ASSERT_NE(Input(), nullptr);
        ASSERT_FALSE(loop.IsStopping()) << "the demo game stopped by itself";

        PushEvent(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_SPACE, SDLK_SPACE));
        PushEvent(MotionEvent(10, 20));
        PushEvent(ButtonEvent(SDL_MOUSEBUTTONDOWN, 10, 20));
        // The first tick takes the events and the second runs a frame on them.
        ASSERT_TRUE(loop.Tick());
        ASSERT_TRUE(loop.Tick());
        // The game's frame took the key from the device's queue.
        EXPECT_EQ(Input()->PeekNextKeyboardEvent(), nullptr);
        // The queue and the key's state are separate: the press has been consumed, yet the key
        // counts as down until its release arrives.
        EXPECT_TRUE(Input()->IsKeyDown(INPDevice::kKeySpace));
        EXPECT_TRUE(Input()->IsMouseButtonDown(0));
        // Kept to compare with the position after the move from x = 10 to x = 300, so the check
        // does not depend on the scale of GetMousePos.
        const float leftX = Input()->GetMousePos().x;

        PushEvent(KeyEvent(SDL_KEYUP, SDL_SCANCODE_SPACE, SDLK_SPACE));
        PushEvent(MotionEvent(300, 180));
        PushEvent(ButtonEvent(SDL_MOUSEBUTTONUP, 300, 180));
        ASSERT_TRUE(loop.Tick());
        ASSERT_TRUE(loop.Tick());
        EXPECT_EQ(Input()->PeekNextKeyboardEvent(), nullptr);
        EXPECT_FALSE(Input()->IsKeyDown(INPDevice::kKeySpace));
        EXPECT_FALSE(Input()->IsMouseButtonDown(0));
        EXPECT_GT(Input()->GetMousePos().x, leftX);

        SDL_Event quit = {};
        quit.type = SDL_QUIT;
        PushEvent(quit);
        // The tick that takes the quit still returns true and the next one returns false. The
        // unchanged count shows that neither ran a frame.
        const unsigned framesBefore = loop.GetFramesRun();
        EXPECT_TRUE(loop.Tick());
        EXPECT_FALSE(loop.Tick());
        EXPECT_EQ(loop.GetFramesRun(), framesBefore);
        KVEClient_Shutdown();
    }
    EXPECT_EQ(KVEClientInstance::GetEngine(), nullptr);
}

TEST(PlayerLoop, AFrameLimitCountsTheGamesFramesOnly) {
    TemporaryFolder folder;
    ScopedEnvironment dataHome("XDG_DATA_HOME", folder.GetPath().c_str());
    ASSERT_TRUE(KVEClient_Init((folder / "work").c_str()));
    {
        PlayerLoop loop;
        ASSERT_NO_FATAL_FAILURE(OpenDemo(loop));
        // The limit counts frames of the game, so the loop runs one frame more than asked: 5 with
        // the game and 1 before it.
        loop.Run(5);
        EXPECT_EQ(KVEClient_GetCurrentFrame(), 5u);
        EXPECT_EQ(loop.GetGameFramesRun(), 5u);
        // The first frame asks for the pack and runs no game.
        EXPECT_EQ(loop.GetFramesRun(), 6u);
        KVEClient_Shutdown();
    }
}

TEST(PlayerLoop, AWindowOfNoSizeTakesTheMiddleHalf) {
    // The odd sizes show the rounding: half of 1921 x 1081 is 960 x 540, and the margins 961 and
    // 541 halve to 480 and 270. One zero is enough to drop both sizes, so 800 x 0 gives the same
    // place. A window larger than the screen is centred and not shrunk: (1921 - 2000) / 2 is -39,
    // rounded toward zero.
    const SDL_Rect available = {0, 0, 1921, 1081};
    const struct {
        int width, height;
        SDL_Rect place;
    } kCases[] = {
        {0, 0, {480, 270, 960, 540}},
        {800, 0, {480, 270, 960, 540}},
        {800, 600, {560, 240, 800, 600}},
        {2000, 1200, {-39, -59, 2000, 1200}},
    };
    for (const auto& c : kCases) {
        const SDL_Rect place = PlaceWindow(c.width, c.height, available);
        EXPECT_EQ(place.x, c.place.x) << c.width << "x" << c.height;
        EXPECT_EQ(place.y, c.place.y) << c.width << "x" << c.height;
        EXPECT_EQ(place.w, c.place.w) << c.width << "x" << c.height;
        EXPECT_EQ(place.h, c.place.h) << c.width << "x" << c.height;
    }
}
