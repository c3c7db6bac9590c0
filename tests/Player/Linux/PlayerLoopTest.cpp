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
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TemporaryFolder.h"

using namespace Velmora::Player::Linux;
using Velmora::ClientCore::KVEClientInstance;
using Velmora::EngineCore::INPDevice;
using Velmora::Test::ScopedEnvironment;
using Velmora::Test::TemporaryFolder;

namespace {

INPDevice* Input() {
    const Velmora::EngineCore::Kernel* kernel = KVEClientInstance::GetInitializedKernel();
    return kernel ? kernel->GetINPDevice() : nullptr;
}

void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1); }

// Without SDL's video there is no keyboard map: the event carries its key code, as a real one does.
SDL_Event Key(Uint32 type, SDL_Scancode scancode, SDL_Keycode keycode) {
    SDL_Event event = {};
    event.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = keycode;
    return event;
}

SDL_Event Button(Uint32 type, int x, int y) {
    SDL_Event event = {};
    event.type = type;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.button.x = x;
    event.button.y = y;
    return event;
}

SDL_Event Motion(int x, int y) {
    SDL_Event event = {};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    return event;
}

}  // namespace

TEST(PlayerLoop, PushedEventsReachTheInputDeviceAndQuitEndsTheLoop) {
    TemporaryFolder folder;
    ScopedEnvironment dataHome("XDG_DATA_HOME", folder.GetPath().c_str());
    ASSERT_TRUE(KVEClient_Init((folder / "work").c_str()));
    {
        PlayerLoop loop;
        ASSERT_TRUE(loop.OpenHeadless(320, 200));
        KVEClient_SetClientType(1);
        KVEClient_LoadPack("", VELMORA_DEMO_GAME_PACK, nullptr);
        KVEClient_SetFullscreen(false);
        for (int i = 0; i < 20; ++i) ASSERT_TRUE(loop.Tick());
        ASSERT_NE(Input(), nullptr);
        ASSERT_FALSE(loop.IsStopping()) << "the demo game stopped by itself";

        Push(Key(SDL_KEYDOWN, SDL_SCANCODE_SPACE, SDLK_SPACE));
        Push(Motion(10, 20));
        Push(Button(SDL_MOUSEBUTTONDOWN, 10, 20));
        ASSERT_TRUE(loop.Tick());
        ASSERT_TRUE(loop.Tick());
        // Keys wait in the device's queue until the game takes them, as a user's do.
        const INPDevice::KeyboardEvent* press = Input()->PeekNextKeyboardEvent();
        ASSERT_NE(press, nullptr);
        EXPECT_EQ(press->iKey, INPDevice::kKeySpace);
        EXPECT_TRUE(Input()->IsKeyDown(INPDevice::kKeySpace));
        EXPECT_TRUE(Input()->IsMouseButtonDown(0));
        const float leftX = Input()->GetMousePos().x;

        Push(Key(SDL_KEYUP, SDL_SCANCODE_SPACE, SDLK_SPACE));
        Push(Motion(300, 180));
        Push(Button(SDL_MOUSEBUTTONUP, 300, 180));
        ASSERT_TRUE(loop.Tick());
        ASSERT_TRUE(loop.Tick());
        const INPDevice::KeyboardEvent* release = Input()->PeekNextKeyboardEvent();
        ASSERT_NE(release, nullptr);
        EXPECT_EQ(release->iKey, INPDevice::kKeySpace);
        EXPECT_FALSE(Input()->IsKeyDown(INPDevice::kKeySpace));
        EXPECT_FALSE(Input()->IsMouseButtonDown(0));
        EXPECT_GT(Input()->GetMousePos().x, leftX);

        SDL_Event quit = {};
        quit.type = SDL_QUIT;
        Push(quit);
        const unsigned framesBefore = loop.GetFramesRun();
        EXPECT_TRUE(loop.Tick());
        EXPECT_FALSE(loop.Tick());
        EXPECT_EQ(loop.GetFramesRun(), framesBefore);
        KVEClient_Shutdown();
    }
    EXPECT_EQ(KVEClientInstance::GetEngine(), nullptr);
}

TEST(PlayerLoop, AWindowOfNoSizeTakesTheMiddleHalf) {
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
