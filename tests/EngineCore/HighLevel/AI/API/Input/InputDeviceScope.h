// The kernel's input device as a full-screen window leaves it (focus: key events taken, game pads
// sampled, the real mouse up), with SDL's game controllers started for virtual pads the test
// attaches. On destruction the device's switches, virtual mouse and keys are set back, its window
// detached and the pads detached.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Input/INPDevice.h"
#include "tests/EngineCore/LowLevel/Input/FakeInputSource.h"

namespace Velmora {
namespace Test {

class InputDeviceScope {
public:
    InputDeviceScope() {
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
            ADD_FAILURE() << SDL_GetError();
            return;
        }
        pDevice = EngineCore::Kernel::GetInstance()->GetINPDevice();
        if (!pDevice) return;
        oSource.bFullScreen = true;
        pDevice->SetWindow(&oSource);
        pDevice->EnableMouseHandling();
    }
    ~InputDeviceScope() {
        if (pDevice) {
            pDevice->DisableJoypadHandling();
            pDevice->DisableVirtualMouseHandling();
            pDevice->SetVirtualMouseButtonState(0, false);
            pDevice->SetVirtualMousePos(EngineCore::Vector2(0.0f, 0.0f));
            pDevice->DisableKeyboardEventQueueHandling();
            pDevice->DisableKeyboardHandling();
            pDevice->DisableMouseHandling();
            pDevice->Reset();
            pDevice->SetWindow(nullptr);
        }
        DetachPads();
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
    InputDeviceScope(const InputDeviceScope&) = delete;
    InputDeviceScope& operator=(const InputDeviceScope&) = delete;

    // Null when the kernel has none or SDL's controllers did not start.
    EngineCore::INPDevice* Device() const { return pDevice; }
    // A standard pad with 2 axes and 4 buttons, opened on the test's side to press its buttons.
    SDL_Joystick* AttachPad() {
        const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 4, 0);
        EXPECT_GE(index, 0) << SDL_GetError();
        SDL_Joystick* pad = SDL_JoystickOpen(index);
        EXPECT_NE(pad, nullptr) << SDL_GetError();
        if (pad) aPads.push_back(pad);
        return pad;
    }
    void DetachPads() {
        for (SDL_Joystick* pad : aPads) SDL_JoystickClose(pad);
        aPads.clear();
        while (SDL_NumJoysticks() > 0 && SDL_JoystickDetachVirtual(0) == 0) {
        }
    }
    // What the shell's loop does for SDL, then the device's frame.
    void Frame() {
        SDL_JoystickUpdate();
        pDevice->Update();
    }

private:
    FakeInputSource oSource;
    EngineCore::INPDevice* pDevice = nullptr;
    std::vector<SDL_Joystick*> aPads;
};

}  // namespace Test
}  // namespace Velmora
