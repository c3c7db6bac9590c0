// A user's input through the player's loop run in the test's process, headless on the demo game:
// keys, mouse motion and buttons pushed as SDL events and a virtual SDL joystick's buttons and
// stick become the messages the demo game's "Listener" model logs, handler by handler.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <sstream>
#include <string>
#include <vector>

#include "ClientCore/API/KVEClient.h"
#include "ClientCore/API/KVEClientInstance.h"
#include "ClientCore/Engine/ClientEngine.h"
#include "EngineCore/HighLevel/AI/AIController.h"
#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Input/INPDevice.h"
#include "Player/Linux/PlayerLoop.h"
#include "tests/Player/Linux/PlayerTestEvents.h"
#include "tests/support/LogRecorder.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TemporaryFolder.h"

using namespace Velmora::Player::Linux;
using namespace Velmora::EngineCore;
using Velmora::Test::ButtonEvent;
using Velmora::Test::KeyEvent;
using Velmora::Test::LogRecorder;
using Velmora::Test::MotionEvent;
using Velmora::Test::PushEvent;
using Velmora::Test::ScopedEnvironment;
using Velmora::Test::TemporaryFolder;

namespace {

// One logged handler call: its name and numbers.
struct Call {
    // The first word after the prefix; the tests compare it with the handler they expect.
    std::string sName;
    std::vector<double> aNumbers;
};

// The calls "Listener" logged, in order, then forgotten.
std::vector<Call> TakeCalls(LogRecorder& recorder) {
    // A line that does not begin with exactly this text is skipped, which keeps what other models
    // log out of the result.
    static const std::string kPrefix = "5:Listener: ";
    std::vector<Call> calls;
    for (const std::string& line : recorder.Get()) {
        if (line.compare(0, kPrefix.size(), kPrefix) != 0) continue;
        // What follows the prefix is split at blanks: "onJoypadButtonDown 0 1" gives the name
        // "onJoypadButtonDown" and the numbers 0 and 1.
        std::istringstream words(line.substr(kPrefix.size()));
        Call call;
        words >> call.sName;
        // Reading stops at the end of the line or at the first word that is not a number, and what
        // follows is dropped. The tests' checks on the count of numbers would show such a line.
        for (double number = 0; words >> number;) call.aNumbers.push_back(number);
        calls.push_back(call);
    }
    // Forgetting the lines here makes the next call return just what was logged since this one.
    recorder.Clear();
    return calls;
}

// Comparing the whole list of names fails on a missing, extra or misplaced call, and proves that
// calls[0] exists before a test reads its numbers.
std::vector<std::string> Names(const std::vector<Call>& calls) {
    std::vector<std::string> names;
    for (const Call& call : calls) names.push_back(call.sName);
    return names;
}

class PlayerHUDInput : public ::testing::Test {
protected:
    void SetUp() override {
        // The pad is there before the pack starts the engine's joypads, as one plugged in is.
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
        // Two axes, four buttons and no hats, so the tests can use axes 0 and 1 and buttons 0 to
        // 3. The result is the device's index, or negative on failure.
        const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 4, 0);
        ASSERT_GE(index, 0) << SDL_GetError();
        pPad = SDL_JoystickOpen(index);
        ASSERT_NE(pPad, nullptr) << SDL_GetError();
        ASSERT_TRUE(KVEClient_Init((oFolder / "work").c_str()));
        ASSERT_TRUE(oLoop.OpenHeadless(320, 200));
        KVEClient_SetClientType(1);
        KVEClient_LoadPack("", VELMORA_DEMO_GAME_PACK, nullptr);
        KVEClient_SetFullscreen(false);
        // The pack is loaded while the loop ticks, so the engine, game and default player looked
        // up below are there only after some frames.
        Ticks(20);
        // The default user runs "Listener" after the game's own models.
        Kernel* kernel = Velmora::ClientCore::KVEClientInstance::GetInitializedKernel();
        ASSERT_NE(kernel, nullptr);
        ASSERT_NE(Velmora::ClientCore::KVEClientInstance::GetEngine(), nullptr);
        Game* game = Velmora::ClientCore::KVEClientInstance::GetEngine()->GetGame();
        ASSERT_NE(game, nullptr);
        GamePlayer* user = game->GetPlayer(game->GetDefaultPlayerID());
        ASSERT_NE(user, nullptr);
        Resource* model = kernel->GetResourceFactory()->GetResource(
            Resource::kTypeAIModel, String("Listener"), String(), false);
        ASSERT_NE(model, nullptr);
        // The lookup returns a plain Resource, and the static_cast below checks nothing, so the
        // type is proved first.
        ASSERT_EQ(model->GetType(), Resource::kTypeAIModel);
        user->GetAIController()->AddAIInstance(static_cast<AIModel*>(model));
        // The lookup's reference is given back after the controller has been handed the model, not
        // before.
        model->Release();
        // The new instance gets its first frames here, and whatever was logged up to then is
        // thrown away, so a test's first Frame() holds the calls of its own input.
        Ticks(2);
        oRecorder.Clear();
    }
    // GoogleTest runs this even when an assertion in SetUp failed, so the pad may still be null.
    // The client shuts down before the pad it was using is closed and detached.
    void TearDown() override {
        KVEClient_Shutdown();
        if (pPad) SDL_JoystickClose(pPad);
        // Detaching device 0 moves the next one to index 0. A device that cannot be detached, such
        // as a real pad, ends the loop instead of repeating it forever.
        while (SDL_NumJoysticks() > 0 && SDL_JoystickDetachVirtual(0) == 0) {
        }
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
    // ASSERT_TRUE needs a function that returns void, so Frame(), which returns the calls, ticks
    // through this one.
    void Ticks(int count) {
        for (int i = 0; i < count; ++i) ASSERT_TRUE(oLoop.Tick());
    }
    // Two ticks: the events are taken, then the frame runs on them.
    std::vector<Call> Frame() {
        Ticks(2);
        return TakeCalls(oRecorder);
    }

    TemporaryFolder oFolder;
    // The initializer reads oFolder, so oFolder must be declared first. Destruction runs the other
    // way: the variable is restored before the folder goes.
    ScopedEnvironment oDataHome{"XDG_DATA_HOME", oFolder.GetPath().c_str()};
    PlayerLoop oLoop;
    LogRecorder oRecorder;
    SDL_Joystick* pPad = nullptr;
};

TEST_F(PlayerHUDInput, KeysAndTheMouseReachTheUsersModel) {
    using Names_ = std::vector<std::string>;
    PushEvent(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_SPACE, SDLK_SPACE));
    std::vector<Call> calls = Frame();
    ASSERT_EQ(Names(calls), Names_{"onKeyboardKeyDown"});
    // The number is the engine's own key code, not SDL's scancode or keycode.
    EXPECT_EQ(calls[0].aNumbers, std::vector<double>{INPDevice::kKeySpace});
    EXPECT_EQ(Names(Frame()), Names_{}) << "a held key is pressed once";
    PushEvent(KeyEvent(SDL_KEYUP, SDL_SCANCODE_SPACE, SDLK_SPACE));
    calls = Frame();
    ASSERT_EQ(Names(calls), Names_{"onKeyboardKeyUp"});
    EXPECT_EQ(calls[0].aNumbers, std::vector<double>{INPDevice::kKeySpace});

    // The window's pixels to the cursor's -1 to 1, y up; no camera: the ray is all 0.
    PushEvent(MotionEvent(240, 50));
    calls = Frame();
    ASSERT_EQ(Names(calls), Names_{"onMouseMove"});
    ASSERT_EQ(calls[0].aNumbers.size(), 10u);
    // In the 320 x 200 window, x is 2 * 240 / 320 - 1 = 0.5 and y is 1 - 2 * 50 / 200 = 0.5. The
    // tolerance is about one pixel.
    EXPECT_NEAR(calls[0].aNumbers[0], 0.5, 0.01);
    EXPECT_NEAR(calls[0].aNumbers[1], 0.5, 0.01);
    PushEvent(MotionEvent(80, 150));
    calls = Frame();
    ASSERT_EQ(Names(calls), Names_{"onMouseMove"});
    // The pointer is now at -0.5, -0.5, since 80 / 320 and 150 / 200 are 0.25 and 0.75; from 0.5,
    // 0.5 that is a change of -1 on both axes.
    EXPECT_NEAR(calls[0].aNumbers[2], -1.0, 0.01) << "x change";
    EXPECT_NEAR(calls[0].aNumbers[3], -1.0, 0.01) << "y change";

    PushEvent(ButtonEvent(SDL_MOUSEBUTTONDOWN, 80, 150));
    calls = Frame();
    ASSERT_EQ(Names(calls), Names_{"onMouseButtonDown"});
    ASSERT_EQ(calls[0].aNumbers.size(), 9u);
    // The button's number comes first, so the position sits one place later than in onMouseMove.
    EXPECT_EQ(calls[0].aNumbers[0], 0) << "button";
    EXPECT_NEAR(calls[0].aNumbers[1], -0.5, 0.01);
    EXPECT_NEAR(calls[0].aNumbers[2], -0.5, 0.01);
    EXPECT_EQ(Names(Frame()), Names_{});
    PushEvent(ButtonEvent(SDL_MOUSEBUTTONUP, 80, 150));
    EXPECT_EQ(Names(Frame()), Names_{"onMouseButtonUp"});
}

TEST_F(PlayerHUDInput, AVirtualPadsButtonsAndStickReachTheUsersModel) {
    using Names_ = std::vector<std::string>;
    // No event is pushed here: the pad's state is set, and the loop's next ticks have to notice
    // the change.
    ASSERT_EQ(SDL_JoystickSetVirtualButton(pPad, 1, SDL_PRESSED), 0) << SDL_GetError();
    std::vector<Call> calls = Frame();
    ASSERT_EQ(Names(calls), Names_{"onJoypadButtonDown"});
    // Joypad 0, button 1: as the two differ, swapped numbers would fail.
    EXPECT_EQ(calls[0].aNumbers, (std::vector<double>{0, 1}));
    EXPECT_EQ(Names(Frame()), Names_{}) << "a held button is pressed once";
    ASSERT_EQ(SDL_JoystickSetVirtualButton(pPad, 1, SDL_RELEASED), 0);
    calls = Frame();
    ASSERT_EQ(Names(calls), Names_{"onJoypadButtonUp"});
    EXPECT_EQ(calls[0].aNumbers, (std::vector<double>{0, 1}));

    // 32767 is the largest value an SDL axis takes. The tolerance of 1e-4 below accepts a division
    // by 32768 too, which gives 0.99997.
    ASSERT_EQ(SDL_JoystickSetVirtualAxis(pPad, 0, 32767), 0);
    calls = Frame();
    ASSERT_EQ(Names(calls), Names_{"onJoypadStickMove"});
    ASSERT_EQ(calls[0].aNumbers.size(), 4u);
    EXPECT_EQ(calls[0].aNumbers[0], 0) << "joypad";
    EXPECT_EQ(calls[0].aNumbers[1], 0) << "stick";
    EXPECT_NEAR(calls[0].aNumbers[2], 1.0, 1e-4);
}

}  // namespace
