// Joypads from SDL's virtual joysticks: the scan and its log, the sticks, buttons and hat of
// each frame, triggers, presence, unplugged pads, rescans and the readers' defaults.
#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "EngineCore/LowLevel/Input/INPDevice.h"
#include "tests/EngineCore/LowLevel/Input/FakeInputSource.h"
#include "tests/support/LogRecorder.h"

namespace Velmora {
namespace EngineCore {
namespace {

using Velmora::Test::FakeInputSource;
using Velmora::Test::LogRecorder;

class INPDeviceJoypadsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
        pDevice = new INPDevice();
        // Full screen: the device has focus and samples the pads.
        oSource.bFullScreen = true;
        pDevice->SetWindow(&oSource);
    }
    void TearDown() override {
        delete pDevice;
        for (SDL_Joystick* joystick : aOpened) SDL_JoystickClose(joystick);
        while (SDL_NumJoysticks() > 0 && SDL_JoystickDetachVirtual(0) == 0) {
        }
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
    // A virtual pad, opened on the test's side to move its controls, that has reported its
    // controls at rest: SDL rests a virtual game controller's axes 4 and 5, its triggers, at their
    // minimum and the others at 0.
    SDL_Joystick* Attach(int axes, int buttons, int hats) {
        const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, axes, buttons, hats);
        EXPECT_GE(index, 0) << SDL_GetError();
        SDL_Joystick* joystick = SDL_JoystickOpen(index);
        aOpened.push_back(joystick);
        SDL_JoystickUpdate();
        return joystick;
    }
    // What the shell's event loop does for SDL, then the device's frame.
    void Frame() {
        SDL_JoystickUpdate();
        pDevice->Update();
    }

    FakeInputSource oSource;
    INPDevice* pDevice = nullptr;
    std::vector<SDL_Joystick*> aOpened;
};

void ExpectVector(const Vector2& v, float x, float y, const char* what) {
    EXPECT_NEAR(v.x, x, 1e-4f) << what;
    EXPECT_NEAR(v.y, y, 1e-4f) << what;
}

TEST_F(INPDeviceJoypadsTest, ScanLogsWhatItFinds) {
    LogRecorder recorder;
    Attach(6, 40, 1);
    SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 2, 0);  // not a game controller
    EXPECT_TRUE(pDevice->EnableJoypadHandling());
    EXPECT_TRUE(pDevice->IsJoypadHandled());
    EXPECT_EQ(recorder.Get(), (std::vector<std::string>{
                                  "1:INPDevice : 2 devices found",
                                  "1:INPDevice : 1 gamepad devices found",
                                  "0:INPDevice : --> inputs count : 47",
                                  "0:INPDevice : --> axis count : 6",
                                  "0:INPDevice : --> button count : 40",
                                  "0:INPDevice : --> found GamePad",
                                  "0:INPDevice : --> found X (-32768 to 32767)",
                                  "0:INPDevice : --> found Y (-32768 to 32767)",
                                  "0:INPDevice : --> found Z (-32768 to 32767)",
                                  "0:INPDevice : --> found Rx (-32768 to 32767)",
                                  "0:INPDevice : --> found Ry (-32768 to 32767)",
                                  "0:INPDevice : --> found Rz (-32768 to 32767)",
                                  "0:INPDevice : --> found Hatswitch",
                              }));
    Frame();
    EXPECT_EQ(pDevice->GetJoypadType(0), 1);
    EXPECT_FLOAT_EQ(pDevice->GetJoypadBatteryLevel(0), 1.0f);
    EXPECT_EQ(pDevice->GetJoypadType(1), 0);
    EXPECT_FLOAT_EQ(pDevice->GetJoypadBatteryLevel(1), 0.0f);
}

TEST_F(INPDeviceJoypadsTest, NoGamePadLeavesHandlingOffUntilARescan) {
    LogRecorder recorder;
    EXPECT_FALSE(pDevice->EnableJoypadHandling());
    EXPECT_TRUE(recorder.Has("1:INPDevice : 0 gamepad devices found"));
    EXPECT_FALSE(pDevice->IsJoypadHandled());
    // The scan is not repeated until the table is cleared.
    Attach(2, 4, 0);
    recorder.Clear();
    EXPECT_TRUE(pDevice->EnableJoypadHandling());
    EXPECT_TRUE(recorder.Get().empty());
    EXPECT_FALSE(pDevice->IsJoypadHandled());
    EXPECT_TRUE(pDevice->ScanDevices());
    Frame();
    EXPECT_TRUE(pDevice->IsJoypadHandled());
    EXPECT_EQ(pDevice->GetJoypadType(0), 1);
}

TEST_F(INPDeviceJoypadsTest, SticksByAxisCount) {
    struct Case {
        int iAxes;
        Vector2 aSticks[3];
    };
    // Axis values in role order X, Y, Z, Rx, Ry, Rz, Slider.
    const Sint16 values[] = {32767, -32768, 16384, -16384, 8192, 0, 32767};
    const Case cases[] = {
        {2, {{1, 1}, {0, 0}, {0, 0}}},
        {4, {{1, 1}, {0, 0}, {0, 0}}},  // Z and Rx alone make no second stick
        // Ry and Rz are the triggers, read 0..1.
        {6, {{1, 1}, {-0.5f, -40960.0f / 65535.0f}, {0.5f, 32768.0f / 65535.0f}}},
        {7, {{1, 1}, {-0.5f, -40960.0f / 65535.0f}, {0.5f, 32768.0f / 65535.0f}}},
    };
    for (const Case& c : cases) {
        SDL_Joystick* joystick = Attach(c.iAxes, 2, 0);
        for (int axis = 0; axis < c.iAxes; ++axis) SDL_JoystickSetVirtualAxis(joystick, axis, values[axis]);
        ASSERT_TRUE(pDevice->ScanDevices());
        Frame();
        for (u8 stick = 0; stick < 3; ++stick)
            ExpectVector(pDevice->GetJoypadStickAxis(0, stick), c.aSticks[stick].x, c.aSticks[stick].y,
                         (std::to_string(c.iAxes) + " axes, stick " + std::to_string(stick)).c_str());
        pDevice->ResetJoypads(true, true);
        pDevice->DisableJoypadHandling();
        SDL_JoystickClose(joystick);
        aOpened.clear();
        SDL_JoystickDetachVirtual(0);
    }
}

TEST_F(INPDeviceJoypadsTest, LayoutsOfTheSecondStick) {
    typedef INPDevice::JoypadInputs I;
    struct Case {
        std::vector<int> aRoles;
        Vector2 vStick1, vStick2;
    };
    // Normalised role values: X 0.5, Y -0.5, Z 0.25, Rx -0.75, Ry 2 (beyond the maximum), Rz 0.5,
    // Slider 0.
    const float values[I::kRoleCount] = {0.5f, -0.5f, 0.25f, -0.75f, 2.0f, 0.5f, 0.0f};
    const Case cases[] = {
        {{I::kRoleX, I::kRoleY, I::kRoleZ, I::kRoleRx, I::kRoleRy, I::kRoleRz}, {-0.75f, -1.0f}, {0.25f, 0.5f}},
        {{I::kRoleX, I::kRoleY, I::kRoleZ, I::kRoleRz}, {0.25f, 0.5f}, {9, 9}},
        {{I::kRoleX, I::kRoleY, I::kRoleRz, I::kRoleSlider}, {0.5f, 1.0f}, {9, 9}},
        {{I::kRoleX, I::kRoleY, I::kRoleZ, I::kRoleSlider}, {9, 9}, {9, 9}},
    };
    for (const Case& c : cases) {
        INPDevice::Joypad joypad = {};
        joypad.aSticks[1] = joypad.aSticks[2] = Vector2(9, 9);  // untouched sticks keep these
        I inputs = {};
        for (int role : c.aRoles) {
            inputs.aRolePresent[role] = true;
            inputs.aRoleValues[role] = values[role];
        }
        INPDevice::SampleJoypad(joypad, inputs);
        EXPECT_EQ(joypad.iType, 1);
        ExpectVector(joypad.aSticks[0], 0.5f, 0.5f, "stick 0");
        ExpectVector(joypad.aSticks[1], c.vStick1.x, c.vStick1.y, "stick 1");
        ExpectVector(joypad.aSticks[2], c.vStick2.x, c.vStick2.y, "stick 2");
    }
}

TEST_F(INPDeviceJoypadsTest, FortyButtonsAndTheHat) {
    SDL_Joystick* joystick = Attach(2, 40, 1);
    ASSERT_TRUE(pDevice->EnableJoypadHandling());
    for (int button : {0, 27, 28, 31, 35}) SDL_JoystickSetVirtualButton(joystick, button, SDL_PRESSED);
    Frame();
    std::vector<int> down;
    for (u8 button = 0; button < 40; ++button)
        if (pDevice->IsJoypadButtonDown(0, button)) down.push_back(button);
    EXPECT_EQ(down, (std::vector<int>{0, 27}));  // buttons from 28 on are not read
    struct Case {
        Uint8 iHat;
        std::vector<int> aDown;
    };
    const Case cases[] = {{SDL_HAT_UP, {28}},    {SDL_HAT_DOWN, {29}},         {SDL_HAT_LEFT, {30}},
                          {SDL_HAT_RIGHT, {31}}, {SDL_HAT_LEFTDOWN, {29, 30}}, {SDL_HAT_RIGHTUP, {28, 31}},
                          {SDL_HAT_CENTERED, {}}};
    for (const Case& c : cases) {
        SDL_JoystickSetVirtualHat(joystick, 0, c.iHat);
        Frame();
        std::vector<int> pressed;
        for (u8 button = 28; button < 32; ++button)
            if (pDevice->GetJoypadButtonPressure(0, button) == 1.0f) pressed.push_back(button);
        EXPECT_EQ(pressed, c.aDown) << int(c.iHat);
    }
    SDL_JoystickSetVirtualButton(joystick, 0, SDL_RELEASED);
    Frame();
    EXPECT_FALSE(pDevice->IsJoypadButtonDown(0, 0));
}

// A button pressed and let go between two frames: the pad's state says up by the frame, its
// events say both, and the frames see the press and then the release.
TEST_F(INPDeviceJoypadsTest, APressAndAReleaseBetweenTwoFramesAreBothSeen) {
    SDL_Joystick* joystick = Attach(2, 4, 0);
    ASSERT_TRUE(pDevice->EnableJoypadHandling());
    Frame();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    for (int press = 0; press < 2; ++press) {
        SDL_JoystickSetVirtualButton(joystick, 1, SDL_PRESSED);
        SDL_JoystickUpdate();
        SDL_JoystickSetVirtualButton(joystick, 1, SDL_RELEASED);
        SDL_JoystickUpdate();
    }
    // What the shell's event loop hands over.
    SDL_Event event;
    while (SDL_PollEvent(&event)) pDevice->HandleEvent(event);
    std::vector<bool> seen;
    for (int frame = 0; frame < 5; ++frame) {
        Frame();
        seen.push_back(pDevice->IsJoypadButtonDown(0, 1));
    }
    EXPECT_EQ(seen, (std::vector<bool>{true, false, true, false, false}));
    EXPECT_FALSE(pDevice->IsJoypadButtonDown(0, 0));
}

// A pad unplugged while pressed reads released at once; the other pads stay readable; a rescan
// renumbers the pads and resets the records it no longer fills.
TEST_F(INPDeviceJoypadsTest, AnUnpluggedPadReadsReleasedAndTheOthersStayReadable) {
    SDL_Joystick* first = Attach(2, 4, 0);
    SDL_Joystick* second = Attach(2, 4, 0);
    ASSERT_TRUE(pDevice->EnableJoypadHandling());
    SDL_JoystickSetVirtualAxis(first, 0, 32767);
    SDL_JoystickSetVirtualButton(first, 1, SDL_PRESSED);
    SDL_JoystickSetVirtualAxis(second, 0, -32768);
    SDL_JoystickSetVirtualButton(second, 2, SDL_PRESSED);
    Frame();
    EXPECT_TRUE(pDevice->IsJoypadHandled());
    EXPECT_TRUE(pDevice->IsJoypadButtonDown(0, 1));
    EXPECT_FLOAT_EQ(pDevice->GetJoypadStickAxis(0, 0).x, 1.0f);
    EXPECT_FLOAT_EQ(pDevice->GetJoypadStickAxis(1, 0).x, -1.0f);

    // A pad plugged in after the scan is not seen until a rescan.
    SDL_Joystick* third = Attach(2, 4, 0);
    SDL_JoystickSetVirtualAxis(third, 0, 16384);
    Frame();
    EXPECT_EQ(pDevice->GetJoypadType(2), 0);

    SDL_JoystickDetachVirtual(0);
    Frame();
    EXPECT_TRUE(pDevice->IsJoypadHandled());
    EXPECT_EQ(pDevice->GetJoypadType(0), 0);
    EXPECT_FALSE(pDevice->IsJoypadButtonDown(0, 1));
    ExpectVector(pDevice->GetJoypadStickAxis(0, 0), 0, 0, "the unplugged pad's stick");
    EXPECT_EQ(pDevice->GetJoypadType(1), 1);
    EXPECT_TRUE(pDevice->IsJoypadButtonDown(1, 2));
    EXPECT_FLOAT_EQ(pDevice->GetJoypadStickAxis(1, 0).x, -1.0f);

    EXPECT_TRUE(pDevice->ScanDevices());
    Frame();
    EXPECT_TRUE(pDevice->IsJoypadHandled());
    EXPECT_FLOAT_EQ(pDevice->GetJoypadStickAxis(0, 0).x, -1.0f);  // the second pad is now the first
    EXPECT_TRUE(pDevice->IsJoypadButtonDown(0, 2));
    EXPECT_NEAR(pDevice->GetJoypadStickAxis(1, 0).x, 0.5f, 1e-4f);  // and the third the second
    EXPECT_FALSE(pDevice->IsJoypadButtonDown(1, 2));

    // With every pad gone, nothing reads pressed and joypad handling is off.
    while (SDL_NumJoysticks() > 0) SDL_JoystickDetachVirtual(0);
    Frame();
    EXPECT_FALSE(pDevice->IsJoypadHandled());
    pDevice->DisableJoypadHandling();
    for (u8 joypad = 0; joypad < 3; ++joypad) EXPECT_EQ(pDevice->GetJoypadType(joypad), 0);
}

// Triggers, which SDL spreads over the whole axis range, read 0 at rest and 1 pulled fully, as a
// pad reporting 0..max gives them; the sticks' axes keep -1..1.
TEST_F(INPDeviceJoypadsTest, TriggersReadZeroAtRest) {
    // Ry (axis 4) and Rz (axis 5) are the triggers: stick 1 is (Rx, -Ry), stick 2 (Z, Rz).
    SDL_Joystick* joystick = Attach(6, 4, 0);
    ASSERT_TRUE(pDevice->EnableJoypadHandling());
    struct Case {
        Sint16 iZ, iRy, iRz;
        Vector2 vStick1, vStick2;
    };
    const Case cases[] = {
        {0, -32768, -32768, {0, 0}, {0, 0}},
        {-32768, 32767, 32767, {0, -1}, {-1, 1}},
        {32767, -32768, 0, {0, 0}, {1, 32768.0f / 65535.0f}},
    };
    for (const Case& c : cases) {
        SDL_JoystickSetVirtualAxis(joystick, 2, c.iZ);
        SDL_JoystickSetVirtualAxis(joystick, 4, c.iRy);
        SDL_JoystickSetVirtualAxis(joystick, 5, c.iRz);
        Frame();
        ExpectVector(pDevice->GetJoypadStickAxis(0, 1), c.vStick1.x, c.vStick1.y, "stick 1");
        ExpectVector(pDevice->GetJoypadStickAxis(0, 2), c.vStick2.x, c.vStick2.y, "stick 2");
    }
}

TEST_F(INPDeviceJoypadsTest, ReadersAndSettersOutsideTheRecords) {
    Attach(2, 4, 0);
    ASSERT_TRUE(pDevice->EnableJoypadHandling());
    Frame();
    pDevice->ExternalSetJoypadButtonPressure(0, 32, 1.0f);
    pDevice->ExternalSetJoypadButtonPressure(8, 0, 1.0f);
    pDevice->ExternalSetJoypadStickAxis(0, 4, Vector2(1, 1));
    pDevice->ExternalSetJoypadType(8, 3);
    EXPECT_EQ(pDevice->GetJoypadType(8), 0);
    EXPECT_FALSE(pDevice->IsJoypadButtonDown(0, 32));
    EXPECT_FLOAT_EQ(pDevice->GetJoypadButtonPressure(0, 200), 0.0f);
    ExpectVector(pDevice->GetJoypadStickAxis(0, 4), 0, 0, "stick 4");
    const Vector3 axis = pDevice->GetJoypadAxis(0, 0);
    EXPECT_EQ(axis.z, 1.0f);
    EXPECT_EQ(pDevice->GetJoypadIRPoint(0, 0, 4).z, -1.0f);
    EXPECT_EQ(pDevice->GetJoypadIRPoint(0, 1, 0).z, -1.0f);
    EXPECT_FALSE(pDevice->IsJoypadExtensionAttached(0));
    for (u8 joypad : {0, 1, 8}) EXPECT_FALSE(pDevice->SetForceFeedbackMagnitude(joypad, 1.0f));
    pDevice->ExternalSetJoypadStickAxis(0, 3, Vector2(0.5f, 0.5f));
    ExpectVector(pDevice->GetJoypadStickAxis(0, 3), 0.5f, 0.5f, "stick 3");
    // A reset gives the record back its defaults.
    pDevice->ResetJoypad(0, false, true);
    ExpectVector(pDevice->GetJoypadStickAxis(0, 3), 0, 0, "stick 3 after reset");
    EXPECT_EQ(pDevice->GetJoypadType(0), 1);
    pDevice->ResetJoypad(0, true, false);
    EXPECT_EQ(pDevice->GetJoypadType(0), 0);
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
