// The model "Pilot" (tests/data/lua50/input) run by a game as its default user's AI, on the
// kernel's input device with a real game pad (an SDL virtual joystick) and keys fed into the
// device's keyboard handler as SDL events, one change a frame: its compiled chunks read the pad,
// bind two keys, a pad button and the mouse's button 0 to the model, press the virtual mouse's
// button when Space goes down (the real mouse stays up), and log the bound events that reach them;
// what they log in the scripting category is input.expected, line for line.
#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "EngineCore/LowLevel/Input/INPDevice.h"
#include "tests/EngineCore/HighLevel/AI/API/Input/InputDeviceScope.h"
#include "tests/EngineCore/HighLevel/Game/GameLifecycleTestSupport.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace {

const std::string kPilotFolder = std::string(VELMORA_TEST_DATA_DIR) + "/lua50/input/";

std::vector<std::string> gPilotLines;

void KeepPilotLine(const char* mark, int category, const char* text) {
    if (category == Log::kCategoryScripting) gPilotLines.push_back(std::string(mark) + " " + text);
}

class PilotModelTest : public GameFrameFixture {
protected:
    void SetUp() override {
        GameFrameFixture::SetUp();
        pInput.reset(new InputDeviceScope());
        // The pad is there before the game starts, as one plugged in is.
        pPad = pInput->AttachPad();
        pDevice = pInput->Device();
        ASSERT_TRUE(pPad && pDevice);
        pDevice->EnableKeyboardHandling();
        pDevice->EnableKeyboardEventQueueHandling();
        ASSERT_TRUE(pDevice->ScanDevices());
        pInput->Frame();
    }
    void TearDown() override {
        pInput.reset();
        GameFrameFixture::TearDown();
    }
    // A key pressed or released, with the text a printable key types.
    void Key(bool down, SDL_Scancode scancode, SDL_Keycode keycode, const char* text = nullptr) {
        pDevice->HandleEvent(KeyEvent(down, scancode, keycode));
        if (down && text) pDevice->HandleEvent(TextEvent(text));
    }
    void Buttons(Uint8 state) {
        ASSERT_EQ(SDL_JoystickSetVirtualButton(pPad, 0, state), 0) << SDL_GetError();
        ASSERT_EQ(SDL_JoystickSetVirtualButton(pPad, 1, state), 0) << SDL_GetError();
    }

    std::unique_ptr<InputDeviceScope> pInput;
    SDL_Joystick* pPad = nullptr;
    INPDevice* pDevice = nullptr;
};

TEST_F(PilotModelTest, LogsItsExpectedLines) {
    AimModel aim;
    const char* const handlers[] = {"onInit", "onKeyboardKeyDown", "onKeyboardKeyUp", "onJoypadButtonDown",
                                    "onMouseButtonDown"};
    for (const char* handler : handlers) {
        aim.aHandlers.push_back({handler, 0});
        const std::string chunk = std::string("Pilot_Handler_") + handler + ".lub";
        oFolder.WriteFile("Resources/Scripts/" + chunk, TemporaryFolder::ReadFile(kPilotFolder + chunk));
    }
    oFolder.WriteFile("Resources/AIModels/Pilot.aim", AsString(AimFile(aim, 10)));
    AIModel* pilot = static_cast<AIModel*>(Kernel::GetInstance()->GetResourceFactory()->GetResource(
        Resource::kTypeAIModel, String("Pilot"), String(), true));
    ASSERT_NE(pilot, nullptr);
    ASSERT_TRUE(pGame->AddDefaultPlayerAIModel(pilot));

    // What each frame is given before it runs: the first initialises, the others change one key
    // or the pad's buttons 0 and 1.
    const std::function<void()> frames[] = {
        [] {},
        [this] { Key(true, SDL_SCANCODE_SPACE, SDLK_SPACE, " "); },
        [this] { Key(false, SDL_SCANCODE_SPACE, SDLK_SPACE); },
        [this] { Key(true, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE); },
        [this] { Key(true, SDL_SCANCODE_A, SDLK_a, "a"); },
        [this] { Key(false, SDL_SCANCODE_A, SDLK_a); },
        [this] { Buttons(SDL_PRESSED); },
        [this] { Buttons(SDL_RELEASED); },
    };
    gPilotLines.clear();
    Log::SetMessageCallback([](int category, const char* text) { KeepPilotLine("...", category, text); });
    Log::SetWarningCallback([](int category, const char* text) { KeepPilotLine("!!!", category, text); });
    Log::SetErrorCallback([](int category, const char* text) { KeepPilotLine("XXX", category, text); });
    EXPECT_TRUE(pGame->Run());
    for (const auto& feed : frames) {
        feed();
        pInput->Frame();
        EXPECT_TRUE(pGame->RunOneFrame());
    }
    Log::SetMessageCallback(nullptr);
    Log::SetWarningCallback(nullptr);
    Log::SetErrorCallback(nullptr);
    pGame->Stop();
    pilot->Release();

    std::vector<std::string> expected;
    std::istringstream in(TemporaryFolder::ReadFile(kPilotFolder + "input.expected"));
    for (std::string line; std::getline(in, line);) expected.push_back(line);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(gPilotLines, expected);
}

}  // namespace
