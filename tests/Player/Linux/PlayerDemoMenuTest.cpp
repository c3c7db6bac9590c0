// The demo game's menu under the player's loop, in the test's process, headless on the demo pack:
// SDL events pushed into the loop click the template's button and a list row, click in the edit box
// and type a name, press a key, and the model "Menu" logs what its components sent, in order. The
// places come from the template's layout (DemoMenu.h).
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <string>
#include <vector>

#include "ClientCore/API/KVEClient.h"
#include "ClientCore/API/KVEClientInstance.h"
#include "ClientCore/Engine/ClientEngine.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/HUD/HUDTree.h"
#include "EngineCore/LowLevel/Input/INPDevice.h"
#include "Player/Linux/PlayerLoop.h"
#include "tests/Player/Linux/PlayerTestEvents.h"
#include "tests/data/DemoGame/DemoMenu.h"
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
using Velmora::Test::TextEvent;
namespace DemoMenu = Velmora::Test::DemoMenu;

namespace {

typedef std::vector<std::string> Lines;

constexpr int kMenuWidth = 320;
constexpr int kMenuHeight = 200;

struct WindowPoint {
    int x;
    int y;
};

// A HUD point (-1 to 1, y up) in the window's pixels.
WindowPoint ToWindow(Vector2 hud) {
    return {static_cast<int>((hud.x + 1.0f) * 0.5f * kMenuWidth), static_cast<int>((1.0f - hud.y) * 0.5f * kMenuHeight)};
}

WindowPoint Centre(const DemoMenu::Part& part) { return ToWindow(DemoMenu::InHUD(part, Vector2(0.0f, 0.0f))); }

class PlayerDemoMenu : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(KVEClient_Init((oFolder / "work").c_str()));
        ASSERT_TRUE(oLoop.OpenHeadless(kMenuWidth, kMenuHeight));
        KVEClient_SetClientType(1);
        KVEClient_LoadPack("", VELMORA_DEMO_GAME_PACK, nullptr);
        KVEClient_SetFullscreen(false);
    }
    void TearDown() override { KVEClient_Shutdown(); }
    // The first frames: the pack loads and the model instances the menu.
    void Start() {
        Ticks(5);
        Game* game = Velmora::ClientCore::KVEClientInstance::GetEngine()->GetGame();
        ASSERT_NE(game, nullptr);
        GamePlayer* user = game->GetPlayer(game->GetDefaultPlayerID());
        ASSERT_NE(user, nullptr);
        pTree = user->GetHUDTree();
        pPanel = pTree->GetElement("menu.Panel");
        ASSERT_NE(pPanel, nullptr) << "the model instanced the template";
    }
    void Ticks(int count) {
        for (int i = 0; i < count; ++i) ASSERT_TRUE(oLoop.Tick());
    }
    // Until the initial action has faded the panel in; false when it never does.
    bool AwaitFadeIn() {
        for (int i = 0; i < 5000 && pPanel->GetOpacity() != 255; ++i) {
            if (!oLoop.Tick()) return false;
            SDL_Delay(1);
        }
        return pPanel->GetOpacity() == 255;
    }
    // The events, then the frame runs on them: the lines "Menu" logged meanwhile, then forgotten.
    Lines Frame() {
        Ticks(2);
        static const std::string kPrefix = "5:Menu: ";
        Lines lines;
        for (const std::string& line : oRecorder.Get())
            if (line.compare(0, kPrefix.size(), kPrefix) == 0) lines.push_back(line.substr(kPrefix.size()));
        oRecorder.Clear();
        return lines;
    }
    Lines Click(WindowPoint p) {
        PushEvent(MotionEvent(p.x, p.y));
        PushEvent(ButtonEvent(SDL_MOUSEBUTTONDOWN, p.x, p.y));
        Lines lines = Frame();
        PushEvent(MotionEvent(p.x, p.y, SDL_BUTTON_LMASK));
        PushEvent(ButtonEvent(SDL_MOUSEBUTTONUP, p.x, p.y));
        for (const std::string& line : Frame()) lines.push_back(line);
        return lines;
    }
    // A key struck with the text it types (none for a named key), then let go.
    Lines Type(SDL_Scancode scancode, SDL_Keycode keycode, const char* text) {
        PushEvent(KeyEvent(SDL_KEYDOWN, scancode, keycode));
        if (text) PushEvent(TextEvent(text));
        Lines lines = Frame();
        PushEvent(KeyEvent(SDL_KEYUP, scancode, keycode));
        for (const std::string& line : Frame()) lines.push_back(line);
        return lines;
    }

    TemporaryFolder oFolder;
    ScopedEnvironment oDataHome{"XDG_DATA_HOME", oFolder.GetPath().c_str()};
    PlayerLoop oLoop;
    LogRecorder oRecorder;
    HUDTree* pTree = nullptr;
    HUDElement* pPanel = nullptr;
};

TEST_F(PlayerDemoMenu, ClicksAndTypingReachTheMenuModelInOrder) {
    Start();
    EXPECT_EQ(Frame(), Lines{"made true, items 3"});
    ASSERT_TRUE(AwaitFadeIn());
    oRecorder.Clear();
    Lines log;
    auto keep = [&log](const Lines& lines) { log.insert(log.end(), lines.begin(), lines.end()); };
    keep(Click(Centre(DemoMenu::OkButton())));
    const DemoMenu::Part choices = DemoMenu::Choices();
    const Vector2 secondRow = DemoMenu::ChoiceRowCentre(1);
    keep(Click(ToWindow(DemoMenu::InHUD(choices, secondRow))));
    keep(Click(Centre(DemoMenu::NameEdit())));
    ASSERT_EQ(pTree->GetFocusedElement(), pTree->GetElement("menu.Name"));
    // The keys typed into the edit box reach the user's model too; the name is sent on Return.
    keep(Type(SDL_SCANCODE_A, SDLK_a, "A"));
    keep(Type(SDL_SCANCODE_D, SDLK_d, "d"));
    keep(Type(SDL_SCANCODE_A, SDLK_a, "a"));
    keep(Type(SDL_SCANCODE_RETURN, SDLK_RETURN, nullptr));
    // Off the menu, where nothing has the focus.
    keep(Click(ToWindow(Vector2(0.5f, 0.0f))));
    keep(Type(SDL_SCANCODE_SPACE, SDLK_SPACE, " "));
    // Letters are numbered from A.
    auto key = [](int code) { return "onKeyboardKeyDown " + std::to_string(code); };
    const int a = INPDevice::kKeyA, d = INPDevice::kKeyA + 3;
    EXPECT_EQ(log, (Lines{"onOk", "onPick 1", key(a), key(d), key(a),
                          key(INPDevice::kKeyReturn), "onName Ada", key(INPDevice::kKeySpace)}));
}

TEST_F(PlayerDemoMenu, ClicksAndKeysWhileLoadingOrOutsideTheWindowChangeNothing) {
    // Pushed before the first frame: the pack is not loaded yet when the loop takes them.
    const WindowPoint ok = Centre(DemoMenu::OkButton());
    PushEvent(MotionEvent(ok.x, ok.y));
    PushEvent(ButtonEvent(SDL_MOUSEBUTTONDOWN, ok.x, ok.y));
    PushEvent(ButtonEvent(SDL_MOUSEBUTTONUP, ok.x, ok.y));
    PushEvent(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_SPACE, SDLK_SPACE));
    PushEvent(KeyEvent(SDL_KEYUP, SDL_SCANCODE_SPACE, SDLK_SPACE));
    Start();
    EXPECT_EQ(Frame(), Lines{"made true, items 3"});
    ASSERT_TRUE(AwaitFadeIn());
    EXPECT_EQ(Frame(), Lines{});
    const HUDElement* focused = pTree->GetFocusedElement();

    // Off the window on every side, and far off.
    for (const WindowPoint outside : {WindowPoint{-1, ok.y}, WindowPoint{ok.x, -1}, WindowPoint{kMenuWidth + 1, ok.y},
                                      WindowPoint{ok.x, kMenuHeight + 1}, WindowPoint{-100000, 100000}}) {
        EXPECT_EQ(Click(outside), Lines{}) << outside.x << ", " << outside.y;
    }
    HUDElement* choices = pTree->GetElement("menu.Choices");
    ASSERT_NE(choices, nullptr);
    EXPECT_EQ(choices->ListGetSelectedItemCount(), 0u);
    EXPECT_EQ(pTree->GetFocusedElement(), focused);
    // The menu still answers.
    EXPECT_EQ(Click(ok), Lines{"onOk"});
}

}  // namespace
