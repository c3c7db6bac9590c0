// The input device's frame: the keyboard queue, the mouse from the window and from a host, the
// wheel, focus, the virtual mouse, rotations and moving the pointer.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "EngineCore/LowLevel/Input/INPDevice.h"
#include "tests/EngineCore/LowLevel/Input/FakeInputSource.h"

namespace Velmora {
namespace EngineCore {
namespace {

using Test::ButtonEvent;
using Test::FakeInputSource;
using Test::KeyEvent;
using Test::TextEvent;
using Test::WheelEvent;
typedef std::vector<std::pair<int, int>> KeyChanges;

class INPDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        oDevice.SetWindow(&oSource);
        oDevice.SetWindowRect(0, 0, 640, 480);
        oDevice.EnableKeyboardHandling();
        oDevice.EnableMouseHandling();
    }

    // One engine frame as the HUD sees it: the device's update, then the queue drained.
    KeyChanges Frame() {
        oDevice.Update();
        KeyChanges changes;
        while (INPDevice::KeyboardEvent* event = oDevice.PeekNextKeyboardEvent())
            changes.emplace_back(event->iKey, event->iDown);
        return changes;
    }
    void Type(SDL_Scancode scancode, SDL_Keycode keycode, const char* text, bool down) {
        oDevice.HandleEvent(KeyEvent(down, scancode, keycode));
        if (down && text) oDevice.HandleEvent(TextEvent(text));
    }

    FakeInputSource oSource;
    INPDevice oDevice;
};

TEST_F(INPDeviceTest, QueueChangesEachKeyOncePerFrame) {
    // A press and release between two frames: down in one frame, up in the next.
    Type(SDL_SCANCODE_A, SDLK_a, "a", true);
    Type(SDL_SCANCODE_A, SDLK_a, nullptr, false);
    EXPECT_EQ(Frame(), (KeyChanges{{0, 1}}));
    EXPECT_TRUE(oDevice.IsKeyDown(0));
    EXPECT_EQ(Frame(), (KeyChanges{{0, 0}}));
    EXPECT_FALSE(oDevice.IsKeyDown(0));

    // A down, A up, B down: frame 1 stops at A up, frame 2 takes A up and B down.
    Type(SDL_SCANCODE_A, SDLK_a, "a", true);
    Type(SDL_SCANCODE_A, SDLK_a, nullptr, false);
    Type(SDL_SCANCODE_B, SDLK_b, "b", true);
    EXPECT_EQ(Frame(), (KeyChanges{{0, 1}}));
    EXPECT_EQ(Frame(), (KeyChanges{{0, 0}, {1, 1}}));
    EXPECT_EQ(Frame(), KeyChanges{});
    EXPECT_TRUE(oDevice.IsKeyDown(1));

    // Keyboard handling off hides the keys, not the queue.
    oDevice.DisableKeyboardHandling();
    EXPECT_FALSE(oDevice.IsKeyDown(1));
}

TEST_F(INPDeviceTest, QueueHoldsSixtyFourEventsAndDropsTheRest) {
    oDevice.DisableKeyboardEventQueueHandling();
    INPDevice::KeyboardEvent event = {'a', 0, 1};
    for (int i = 0; i < 64; ++i) EXPECT_TRUE(oDevice.PushKeyboardEvent(&event)) << i;
    EXPECT_FALSE(oDevice.PushKeyboardEvent(&event));
    EXPECT_FALSE(oDevice.PushKeyboardEvent(nullptr));
    // Without queue handling the events stay; the handler still fills the queue meanwhile.
    EXPECT_EQ(oDevice.PeekNextKeyboardEvent(), nullptr);
    oDevice.ClearKeyboardEventQueue();
    for (int i = 0; i < 65; ++i) Type(i % 2 ? SDL_SCANCODE_B : SDL_SCANCODE_A, i % 2 ? SDLK_b : SDLK_a, nullptr, true);
    oDevice.EnableKeyboardEventQueueHandling();
    size_t seen = 0;
    for (int frame = 0; frame < 40; ++frame) seen += Frame().size();
    EXPECT_EQ(seen, 64u);
}

TEST_F(INPDeviceTest, HostMouseQueueAppliesOneButtonChangePerFrame) {
    oDevice.SetWindow(nullptr);
    oDevice.ExternalSetMousePos(Vector2(0.1f, 0.2f));
    oDevice.ExternalSetMouseButtonState(0, true);
    oDevice.ExternalSetMousePos(Vector2(0.3f, 0.4f));
    oDevice.ExternalSetMouseButtonState(0, false);
    oDevice.ExternalSetMouseButtonState(8, true);  // no such button: not queued
    oDevice.Update();
    EXPECT_FLOAT_EQ(oDevice.GetMousePos().x, 0.1f);
    EXPECT_TRUE(oDevice.IsMouseButtonDown(0));
    oDevice.Update();
    EXPECT_FLOAT_EQ(oDevice.GetMousePos().y, 0.4f);
    EXPECT_FALSE(oDevice.IsMouseButtonDown(0));
    EXPECT_FALSE(oDevice.IsMouseButtonDown(8));

    // A full host queue takes nothing more.
    for (int i = 0; i < 64; ++i) oDevice.ExternalSetMouseWheelDelta(0.0f, 1.0f);
    EXPECT_FALSE(oDevice.IsMousePosInsideWindow());
    oDevice.ExternalSetMousePos(Vector2(0.0f, 0.0f));
    EXPECT_FALSE(oDevice.IsMousePosInsideWindow());
}

// The window's sampled buttons say only how the buttons are now; the events say every press and
// release between two frames, and each frame takes the next one of each button.
TEST_F(INPDeviceTest, EveryButtonEventBetweenTwoFramesIsSeenInOrder) {
    oSource.iPointerX = 100;
    oSource.iPointerY = 100;
    typedef std::vector<unsigned> States;
    auto frames = [this](int count) {
        States states;
        for (int i = 0; i < count; ++i) {
            oDevice.Update();
            states.push_back(oDevice.IsMouseButtonDown(0) | oDevice.IsMouseButtonDown(1) << 1);
        }
        return states;
    };
    // A click within one frame: down in it, up in the next, while the window says up throughout.
    oDevice.HandleEvent(ButtonEvent(true, SDL_BUTTON_LEFT));
    oDevice.HandleEvent(ButtonEvent(false, SDL_BUTTON_LEFT));
    EXPECT_EQ(frames(3), (States{1, 0, 0}));
    // Two clicks of the left button and one of the right: each button has its own order.
    for (Uint8 button : {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_LEFT}) {
        oDevice.HandleEvent(ButtonEvent(true, button));
        oDevice.HandleEvent(ButtonEvent(false, button));
    }
    EXPECT_EQ(frames(5), (States{3, 0, 1, 0, 0}));
    // Held, let go and pressed again within one frame: up in one frame, down again in the next.
    oSource.iButtons = 1;
    oDevice.HandleEvent(ButtonEvent(true, SDL_BUTTON_LEFT));
    EXPECT_EQ(frames(2), (States{1, 1}));
    oDevice.HandleEvent(ButtonEvent(false, SDL_BUTTON_LEFT));
    oDevice.HandleEvent(ButtonEvent(true, SDL_BUTTON_LEFT));
    EXPECT_EQ(frames(3), (States{0, 1, 1}));
    oSource.iButtons = 0;
    // Outside the window, or without the focus, a click is nobody's and is forgotten.
    oSource.iPointerX = -5;
    oDevice.HandleEvent(ButtonEvent(true, SDL_BUTTON_LEFT));
    oDevice.HandleEvent(ButtonEvent(false, SDL_BUTTON_LEFT));
    EXPECT_EQ(frames(1), (States{0}));
    oSource.iPointerX = 100;
    oSource.bActive = false;
    oDevice.HandleEvent(ButtonEvent(true, SDL_BUTTON_LEFT));
    EXPECT_EQ(frames(1), (States{0}));
    oSource.bActive = true;
    EXPECT_EQ(frames(1), (States{0}));
    // Buttons SDL numbers beyond the side ones, and no button at all, change nothing.
    oDevice.HandleEvent(ButtonEvent(true, 0));
    oDevice.HandleEvent(ButtonEvent(true, 9));
    EXPECT_EQ(frames(1), (States{0}));
}

TEST_F(INPDeviceTest, PointerIsNormalisedOverTheInputRectangle) {
    oDevice.SetWindowRect(40, 20, 200, 100);
    oSource.iButtons = 0x05;  // left and middle
    struct Case {
        int x, y;
        float fX, fY;
        bool bInside;
    };
    const Case cases[] = {
        {40, 20, -1.0f, 1.0f, true},      // top left
        {240, 120, 1.0f, -1.0f, true},    // bottom right
        {140, 70, 0.0f, 0.0f, true},      // centre
        {39, 70, -1.01f, 0.0f, false},    // just left of it
        {140, 121, 0.0f, -1.02f, false},  // just below
    };
    for (const Case& c : cases) {
        oSource.iPointerX = c.x;
        oSource.iPointerY = c.y;
        oDevice.Update();
        EXPECT_NEAR(oDevice.GetMousePos().x, c.fX, 1e-5f) << c.x << "," << c.y;
        EXPECT_NEAR(oDevice.GetMousePos().y, c.fY, 1e-5f) << c.x << "," << c.y;
        EXPECT_EQ(oDevice.IsMousePosInsideWindow(), c.bInside) << c.x << "," << c.y;
        // Buttons count only inside.
        EXPECT_EQ(oDevice.IsMouseButtonDown(0), c.bInside);
        EXPECT_EQ(oDevice.IsMouseButtonDown(2), c.bInside);
        EXPECT_FALSE(oDevice.IsMouseButtonDown(1));
    }
    // Full screen counts as inside everywhere, over the display's size.
    oSource.bFullScreen = true;
    oSource.iDisplayWidth = 1000;
    oSource.iDisplayHeight = 500;
    oSource.iPointerX = 1040;
    oSource.iPointerY = 270;
    oDevice.Update();
    EXPECT_TRUE(oDevice.IsMousePosInsideWindow());
    EXPECT_NEAR(oDevice.GetMousePos().x, 1.0f, 1e-5f);
    EXPECT_NEAR(oDevice.GetMousePos().y, 0.0f, 1e-5f);
    // A zero-sized area gives the factor 0: the top left corner.
    oSource.iDisplayWidth = 0;
    oSource.iDisplayHeight = 0;
    oDevice.Update();
    EXPECT_FLOAT_EQ(oDevice.GetMousePos().x, -1.0f);
    EXPECT_FLOAT_EQ(oDevice.GetMousePos().y, 1.0f);
}

TEST_F(INPDeviceTest, WheelStepIsSeenForOneFrame) {
    struct Case {
        int x, y;
        bool bFlipped, bUp, bDown;
    };
    const Case cases[] = {
        {0, 1, false, true, false},
        {0, -2, false, false, true},
        {0, 1, true, false, true},
        {3, 0, false, false, false},  // horizontal: nothing
    };
    for (const Case& c : cases) {
        oDevice.HandleEvent(WheelEvent(c.x, c.y, c.bFlipped));
        oDevice.Update();
        EXPECT_EQ(oDevice.IsMouseWheelUp(), c.bUp) << c.y;
        EXPECT_EQ(oDevice.IsMouseWheelDown(), c.bDown) << c.y;
        oDevice.Update();
        EXPECT_FALSE(oDevice.IsMouseWheelUp());
        EXPECT_FALSE(oDevice.IsMouseWheelDown());
    }
    oDevice.HandleEvent(WheelEvent(0, 1));
    oDevice.DisableMouseHandling();
    oDevice.Update();
    EXPECT_FALSE(oDevice.IsMouseWheelUp());
}

TEST_F(INPDeviceTest, FocusComesFromTheWindowEveryFrame) {
    oSource.iButtons = 1;
    oSource.iPointerX = 10;
    oSource.iPointerY = 10;
    oDevice.HandleEvent(WheelEvent(0, 1));
    oSource.bActive = false;
    oDevice.SetFocus(true);
    EXPECT_TRUE(oDevice.HasFocus());
    oDevice.Update();
    EXPECT_FALSE(oDevice.HasFocus());  // the inactive window wins
    EXPECT_FALSE(oDevice.IsMouseButtonDown(0));
    EXPECT_FALSE(oDevice.IsMouseWheelUp());
    // Without focus keys are not queued, but Shift, Control and GUI still change.
    Type(SDL_SCANCODE_A, SDLK_a, "a", true);
    Type(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, nullptr, true);
    Type(SDL_SCANCODE_RGUI, SDLK_RGUI, nullptr, true);
    EXPECT_EQ(Frame(), KeyChanges{});
    EXPECT_TRUE(oDevice.IsKeyDown(INPDevice::kKeyLShift));
    EXPECT_TRUE(oDevice.IsKeyDown(INPDevice::kKeyLAlt));
    // A window whose input rectangle is under 2 x 2 never has focus.
    oSource.bActive = true;
    oDevice.SetWindowRect(0, 0, 1, 480);
    oDevice.Update();
    EXPECT_FALSE(oDevice.HasFocus());
    oDevice.SetWindowRect(0, 0, 2, 2);
    oSource.iPointerX = 1;
    oSource.iPointerY = 2;
    oDevice.Update();
    EXPECT_TRUE(oDevice.HasFocus());
    EXPECT_TRUE(oDevice.IsMouseButtonDown(0));
    // Full screen always has it.
    oSource.bActive = false;
    oSource.bFullScreen = true;
    oDevice.Update();
    EXPECT_TRUE(oDevice.HasFocus());
}

TEST_F(INPDeviceTest, VirtualMouseStandsInForTheRealOne) {
    oSource.iPointerX = 700;  // outside
    oDevice.EnableVirtualMouseHandling();
    oDevice.SetVirtualMousePos(Vector2(0.5f, -0.5f));
    oDevice.SetVirtualMouseButtonState(3, true);
    oDevice.SetVirtualMouseButtonState(9, true);
    oDevice.Update();
    EXPECT_TRUE(oDevice.IsMousePosInsideWindow());
    EXPECT_FLOAT_EQ(oDevice.GetMousePos().x, 0.5f);
    EXPECT_TRUE(oDevice.IsMouseButtonDown(3));
    EXPECT_FALSE(oDevice.IsMouseButtonDown(9));
    // The real values went on underneath.
    oDevice.DisableVirtualMouseHandling();
    EXPECT_FALSE(oDevice.IsMousePosInsideWindow());
    EXPECT_GT(oDevice.GetMousePos().x, 1.0f);
    EXPECT_FALSE(oDevice.IsMouseButtonDown(3));
}

TEST_F(INPDeviceTest, HostPositionsFollowTheViewportRotation) {
    oDevice.SetWindow(nullptr);
    struct Case {
        s16 iDegrees;
        float fX, fY;
    };
    const Case cases[] = {{-450, 0.25f, -0.5f}, {-90, 0.25f, -0.5f}, {270, 0.25f, -0.5f},   {-270, -0.25f, 0.5f},
                          {90, -0.25f, 0.5f},   {450, -0.25f, 0.5f}, {-180, -0.5f, -0.25f}, {180, -0.5f, -0.25f},
                          {540, -0.5f, -0.25f}, {0, 0.5f, 0.25f},    {45, 0.5f, 0.25f}};
    for (const Case& c : cases) {
        oDevice.SetViewportRotation(c.iDegrees);
        oDevice.ExternalSetMousePos(Vector2(0.5f, 0.25f));
        oDevice.ExternalSetTouchState(2, 7, 1, Vector2(0.5f, 0.25f));
        oDevice.ExternalSetJoypadAxis(1, 0, Vector3(0.5f, 0.25f, 3.0f));
        oDevice.Update();
        EXPECT_FLOAT_EQ(oDevice.GetMousePos().x, c.fX) << c.iDegrees;
        EXPECT_FLOAT_EQ(oDevice.GetMousePos().y, c.fY) << c.iDegrees;
        EXPECT_FLOAT_EQ(oDevice.GetTouchAt(2)->vPosition.x, c.fX) << c.iDegrees;
        EXPECT_FLOAT_EQ(oDevice.GetTouchAt(2)->vPosition.y, c.fY) << c.iDegrees;
    }
    EXPECT_EQ(oDevice.GetTouchAt(2)->iState, 1);
    EXPECT_EQ(oDevice.GetTouchAt(8), nullptr);
    oDevice.ExternalSetTouchState(8, 1, 1, Vector2());  // ignored
    EXPECT_FALSE(oDevice.EnableMultiTouchHandling());
    EXPECT_FALSE(oDevice.IsMultiTouchHandled());
}

TEST_F(INPDeviceTest, SetMousePosWarpsThePointer) {
    oDevice.SetWindowRect(40, 20, 200, 100);
    oDevice.Update();
    oDevice.SetViewportRotation(270);
    oDevice.SetMousePos(Vector2(0.5f, 0.25f));
    ASSERT_EQ(oSource.aWarps.size(), 1u);
    EXPECT_EQ(oSource.aWarps[0], std::make_pair(40 + 150, 20 + 37));
    // Only -90, 90 and 180 turn the stored position.
    EXPECT_FLOAT_EQ(oDevice.GetMousePos().x, 0.5f);
    oDevice.SetViewportRotation(-90);
    oDevice.SetMousePos(Vector2(0.5f, 0.25f));
    EXPECT_FLOAT_EQ(oDevice.GetMousePos().x, 0.25f);
    EXPECT_FLOAT_EQ(oDevice.GetMousePos().y, -0.5f);
    // Over the whole window when no rectangle is set, over the display in full screen.
    oDevice.SetWindowRect(0, 0, 0, 0);
    oDevice.SetMousePos(Vector2(-1.0f, 1.0f));
    oSource.bFullScreen = true;
    oDevice.SetMousePos(Vector2(1.0f, -1.0f));
    EXPECT_EQ(oSource.aWarps[2], std::make_pair(0, 0));
    EXPECT_EQ(oSource.aWarps[3], std::make_pair(1920, 1080));
    // Not without focus.
    oSource.bFullScreen = false;
    oSource.bActive = false;
    oDevice.SetWindowRect(0, 0, 640, 480);
    oDevice.Update();
    oDevice.SetMousePos(Vector2());
    EXPECT_EQ(oSource.aWarps.size(), 4u);
}

TEST_F(INPDeviceTest, ResetAndShutdown) {
    Type(SDL_SCANCODE_A, SDLK_a, "a", true);
    oSource.iButtons = 1;
    Frame();
    Type(SDL_SCANCODE_B, SDLK_b, "b", true);
    oDevice.HandleEvent(KeyEvent(true, SDL_SCANCODE_C, SDLK_c));
    EXPECT_TRUE(oDevice.Reset());
    EXPECT_FALSE(oDevice.IsKeyDown(0));
    EXPECT_FALSE(oDevice.IsMouseButtonDown(0));
    oDevice.DisableMouseHandling();
    oDevice.Update();
    // The queue was emptied; the press still waiting for its text comes after the reset.
    KeyChanges changes;
    while (INPDevice::KeyboardEvent* event = oDevice.PeekNextKeyboardEvent())
        changes.emplace_back(event->iKey, event->iDown);
    EXPECT_EQ(changes, (KeyChanges{{2, 1}}));
    EXPECT_TRUE(oDevice.Shutdown());
    EXPECT_EQ(oSource.iShowCursorCalls, 1);
    EXPECT_TRUE(oDevice.IsInitialized());
    // Detached: events reach nothing.
    Type(SDL_SCANCODE_A, SDLK_a, "a", true);
    EXPECT_EQ(Frame(), KeyChanges{});
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
