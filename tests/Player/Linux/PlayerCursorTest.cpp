// The system cursor and the context menu under the player's loop, in the test's process, headless
// on the demo game: the cursor, which only records without a window, takes the shape the hovered
// component asks for, hides where the HUD hides it and comes back as the arrow outside the window;
// mouse button 1 opens the context menu only as client type 0.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "ClientCore/API/KVEClient.h"
#include "ClientCore/API/KVEClientInstance.h"
#include "ClientCore/Engine/ClientEngine.h"
#include "ClientCore/Engine/OptionsManager.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/HUD/HUDTree.h"
#include "tests/Player/Linux/PlayerDemoSession.h"
#include "tests/Player/Linux/PlayerTestEvents.h"

using namespace Velmora::EngineCore;
using Velmora::ClientCore::ClientEngine;
using Velmora::Platform::Linux::SystemCursor;
using Velmora::Test::MotionEvent;
using Velmora::Test::PushEvent;

namespace {

// Window pixels of the 320 x 200 window: HUD x = px / 160 - 1, y = 1 - py / 100.
struct Spot {
    int x;
    int y;
};
const Spot kSpotEmpty = {160, 100};
const Spot kSpotButton = {80, 50};
const Spot kSpotEdit = {32, 150};
const Spot kSpotOutside = {-40, -40};

class PlayerCursor : public Velmora::Test::PlayerDemoSession {
protected:
    void SetUp() override {
        OpenDemo(320, 200);
        Ticks(20);
        pEngine = Velmora::ClientCore::KVEClientInstance::GetEngine();
        ASSERT_NE(pEngine, nullptr);
        pGame = pEngine->GetGame();
        ASSERT_NE(pGame, nullptr);
        GamePlayer* user = pGame->GetPlayer(pGame->GetDefaultPlayerID());
        ASSERT_NE(user, nullptr);
        pTree = user->GetHUDTree();
        ASSERT_NE(pTree, nullptr);
        pTree->Reset();
        Element(HUDElement::kTypeButton, "button", Vector2(-0.5f, 0.5f), Vector2(0.4f, 0.4f));
        Element(HUDElement::kTypeEdit, "edit", Vector2(-0.8f, -0.5f), Vector2(0.3f, 0.4f));
    }
    void Element(HUDElement::Type type, const char* tag, Vector2 position, Vector2 size) {
        HUDElement* element = pTree->CreateElement(type, tag);
        ASSERT_NE(element, nullptr);
        element->SetPosition(position);
        element->SetSize(size);
    }
    // The HUD sees the pointer in one frame, the cursor follows at the start of the next.
    const SystemCursor& MoveTo(Spot p) {
        PushEvent(MotionEvent(p.x, p.y));
        Ticks(2);
        return pEngine->GetSystemCursor();
    }
    void Button1(Uint32 type, Spot p) {
        PushEvent(Velmora::Test::ButtonEvent(type, p.x, p.y, SDL_BUTTON_RIGHT));
        Ticks(2);
    }

    ClientEngine* pEngine = nullptr;
    Game* pGame = nullptr;
    HUDTree* pTree = nullptr;
};

TEST_F(PlayerCursor, TheCursorTakesTheHoveredShapeHidesWithTheHUDAndComesBackOutside) {
    EXPECT_FALSE(pEngine->GetSystemCursor().DrivesDesktop()) << "headless: recorded only";
    struct Step {
        const char* sName;
        Spot oAt;
        bool bHUDShowsCursor;
        bool bShown;
        SystemCursor::Shape eShape;
    };
    const Step steps[] = {
        {"edit box", kSpotEdit, true, true, SystemCursor::kIBeam},
        {"button", kSpotButton, true, true, SystemCursor::kPointingHand},
        {"empty space", kSpotEmpty, true, true, SystemCursor::kArrow},
        {"hidden by the HUD", kSpotButton, false, false, SystemCursor::kArrow},
        {"outside the window", kSpotOutside, false, true, SystemCursor::kArrow},
        {"back in, hidden", kSpotEdit, false, false, SystemCursor::kArrow},
        {"shown again", kSpotButton, true, true, SystemCursor::kPointingHand},
        {"out again", kSpotOutside, true, true, SystemCursor::kArrow},
        // The same shape as before leaving: the hand comes back, not the arrow left outside.
        {"back on the button", kSpotButton, true, true, SystemCursor::kPointingHand},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.sName);
        pTree->SetCursorVisible(s.bHUDShowsCursor);
        const SystemCursor& cursor = MoveTo(s.oAt);
        EXPECT_EQ(cursor.IsShown(), s.bShown);
        EXPECT_EQ(cursor.GetShape(), s.eShape);
    }
}

TEST_F(PlayerCursor, AnEarlierUsersShapeIsNotUndoneByALatersDefault) {
    // A second local user, whose HUD has nothing under the pointer and asks for the default shape.
    const u32 other = pGame->GetDefaultPlayerID() + 7;
    ASSERT_NE(pGame->CreatePlayer(other, 0, 0), nullptr);
    ASSERT_EQ(pGame->GetLocalPlayerCount(), 2u);
    EXPECT_EQ(MoveTo(kSpotButton).GetShape(), SystemCursor::kPointingHand);
    EXPECT_EQ(pGame->GetPlayer(other)->GetHUDTree()->GetInputState().iCursorShape, HUDTree::kCursorShapeDefault);
    // The other user's HUD hiding the cursor does not hide it while the first shows it.
    pGame->GetPlayer(other)->GetHUDTree()->SetCursorVisible(false);
    const SystemCursor& cursor = MoveTo(kSpotEdit);
    EXPECT_TRUE(cursor.IsShown());
    EXPECT_EQ(cursor.GetShape(), SystemCursor::kIBeam);
}

TEST_F(PlayerCursor, MouseButton1OpensTheContextMenuOnlyAsClientType0) {
    // The play client never shows it.
    MoveTo(kSpotEmpty);
    Button1(SDL_MOUSEBUTTONDOWN, kSpotEmpty);
    Button1(SDL_MOUSEBUTTONUP, kSpotEmpty);
    EXPECT_FALSE(pEngine->GetMenuContext().IsMenuMade());

    pEngine->SetClientType(ClientEngine::kClientTypeNone);
    // Disabled, or outside the window: no menu.
    pEngine->EnableContextMenu(false);
    Button1(SDL_MOUSEBUTTONDOWN, kSpotEmpty);
    Button1(SDL_MOUSEBUTTONUP, kSpotEmpty);
    pEngine->EnableContextMenu(true);
    MoveTo(kSpotOutside);
    Button1(SDL_MOUSEBUTTONDOWN, kSpotOutside);
    Button1(SDL_MOUSEBUTTONUP, kSpotOutside);
    EXPECT_FALSE(pEngine->GetMenuContext().IsMenuMade());

    // In full screen the frame that sees the press leaves it, without a menu.
    Velmora::ClientCore::OptionsManager* options = pEngine->GetOptionsManager();
    options->SetAllowFullScreen(true);
    options->SetFullScreenState(true);
    ASSERT_TRUE(options->GetFullScreenState());
    PushEvent(Velmora::Test::ButtonEvent(SDL_MOUSEBUTTONDOWN, kSpotEmpty.x, kSpotEmpty.y, SDL_BUTTON_RIGHT));
    Ticks(1);
    EXPECT_FALSE(options->GetFullScreenState());
    EXPECT_FALSE(pEngine->GetMenuContext().IsMenuMade());
    Button1(SDL_MOUSEBUTTONUP, kSpotEmpty);

    Button1(SDL_MOUSEBUTTONDOWN, kSpotEmpty);
    EXPECT_TRUE(pEngine->GetMenuContext().IsMenuMade());
    Button1(SDL_MOUSEBUTTONUP, kSpotEmpty);
    pEngine->SetClientType(ClientEngine::kClientTypePlay);
}

}  // namespace
