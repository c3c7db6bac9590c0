// The user's HUD components under the player's loop run in the test's process, headless on the
// demo game: SDL key, text, motion and button events pushed into the loop click buttons, toggle
// check boxes, type into edit boxes, drag sliders and scroll lists of a HUD the test builds. Each
// action the components run sleeps, so the actions still running after a frame are those it ran.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ClientCore/API/KVEClient.h"
#include "ClientCore/API/KVEClientInstance.h"
#include "ClientCore/Engine/ClientEngine.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/HUD/HUDAction.h"
#include "EngineCore/HighLevel/HUD/HUDTree.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Input/INPDevice.h"
#include "Player/Linux/PlayerLoop.h"
#include "tests/EngineCore/HighLevel/HUD/HUDTestSeam.h"
#include "tests/Player/Linux/PlayerTestEvents.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TemporaryFolder.h"

using namespace Velmora::Player::Linux;
using namespace Velmora::EngineCore;
using Velmora::Test::ButtonEvent;
using Velmora::Test::KeyEvent;
using Velmora::Test::MotionEvent;
using Velmora::Test::PushEvent;
using Velmora::Test::ScopedEnvironment;
using Velmora::Test::TemporaryFolder;
using Velmora::Test::TextEvent;
using Velmora::Test::WheelEvent;

namespace {

typedef std::vector<std::string> Tags;

// Window pixels of the 320 x 200 window: HUD x = px / 160 - 1, y = 1 - py / 100.
struct Pixel {
    int x;
    int y;
};
const Pixel kEmpty = {160, 100};
const Pixel kButton = {80, 50};
const Pixel kCheck = {240, 50};
const Pixel kEdit = {32, 150};

class PlayerHUDComponentInput : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(KVEClient_Init((oFolder / "work").c_str()));
        ASSERT_TRUE(oLoop.OpenHeadless(320, 200));
        KVEClient_SetClientType(1);
        KVEClient_LoadPack("", VELMORA_DEMO_GAME_PACK, nullptr);
        KVEClient_SetFullscreen(false);
        Ticks(20);
        ASSERT_NE(Velmora::ClientCore::KVEClientInstance::GetEngine(), nullptr);
        Game* game = Velmora::ClientCore::KVEClientInstance::GetEngine()->GetGame();
        ASSERT_NE(game, nullptr);
        GamePlayer* user = game->GetPlayer(game->GetDefaultPlayerID());
        ASSERT_NE(user, nullptr);
        pTree = user->GetHUDTree();
        ASSERT_NE(pTree, nullptr);
        pTree->Reset();
        pTree->SetDefaultOnClickAction(Action("defaultClick"));
        pTree->SetDefaultOnClickedAction(Action("defaultClicked"));
    }
    void TearDown() override { KVEClient_Shutdown(); }
    void Ticks(int count) {
        for (int i = 0; i < count; ++i) ASSERT_TRUE(oLoop.Tick());
    }
    // An action that sleeps long: it is still running when the test looks.
    HUDAction* Action(const char* tag) {
        HUDAction* action = pTree->CreateAction(tag);
        EXPECT_NE(action, nullptr);
        action->BeginCommand(HUDAction::kCommandTypeSleep);
        action->PushCommandArgument(1000.0f);
        action->EndCommand();
        return action;
    }
    HUDElement* Element(HUDElement::Type type, const char* tag, Vector2 position, Vector2 size) {
        HUDElement* element = pTree->CreateElement(type, tag);
        EXPECT_NE(element, nullptr);
        element->SetPosition(position);
        element->SetSize(size);
        return element;
    }
    // A button and a check box above, an edit box below on the left; each with its actions.
    void BuildControls() {
        pButton = Element(HUDElement::kTypeButton, "button", Vector2(-0.5f, 0.5f), Vector2(0.4f, 0.4f));
        pButton->SetFirstAction(Action("click"));
        pButton->SetSecondAction(Action("clicked"));
        pButton->SetEventAction(HUDElement::kEventTypeMouseEnter, Action("enterButton"));
        pButton->SetEventAction(HUDElement::kEventTypeMouseLeave, Action("leaveButton"));
        pCheck = Element(HUDElement::kTypeCheck, "check", Vector2(0.5f, 0.5f), Vector2(0.4f, 0.4f));
        pCheck->SetFirstAction(Action("checked"));
        pCheck->SetSecondAction(Action("unchecked"));
        pCheck->SetEventAction(HUDElement::kEventTypeMouseEnter, Action("enterCheck"));
        pEdit = Element(HUDElement::kTypeEdit, "edit", Vector2(-0.8f, -0.5f), Vector2(0.3f, 0.4f));
        pEdit->SetSecondAction(Action("changed"));
    }
    // The events, then the frame runs on them: the tags of the actions it started, in order, which
    // are then stopped.
    Tags Frame() {
        Ticks(2);
        Tags tags;
        for (HUDAction* action : pTree->GetRunningActions()) tags.push_back(pTree->GetActionTag(action));
        pTree->StopAllActions(false);
        return tags;
    }
    Tags MoveTo(Pixel p) {
        PushEvent(MotionEvent(p.x, p.y, iHeld));
        return Frame();
    }
    Tags Press(Pixel p) {
        PushEvent(MotionEvent(p.x, p.y));
        PushEvent(ButtonEvent(SDL_MOUSEBUTTONDOWN, p.x, p.y));
        iHeld = SDL_BUTTON_LMASK;
        return Frame();
    }
    Tags Release(Pixel p) {
        PushEvent(MotionEvent(p.x, p.y, iHeld));
        iHeld = 0;
        PushEvent(ButtonEvent(SDL_MOUSEBUTTONUP, p.x, p.y));
        return Frame();
    }
    // A key struck with the text it types, then let go in the next frame.
    void Strike(SDL_Scancode scancode, SDL_Keycode keycode, const char* text) {
        PushEvent(KeyEvent(SDL_KEYDOWN, scancode, keycode));
        if (text) PushEvent(TextEvent(text));
    }
    void LetGo(SDL_Scancode scancode, SDL_Keycode keycode) { PushEvent(KeyEvent(SDL_KEYUP, scancode, keycode)); }

    TemporaryFolder oFolder;
    ScopedEnvironment oDataHome{"XDG_DATA_HOME", oFolder.GetPath().c_str()};
    PlayerLoop oLoop;
    HUDTree* pTree = nullptr;
    Uint32 iHeld = 0;
    HUDElement* pButton = nullptr;
    HUDElement* pCheck = nullptr;
    HUDElement* pEdit = nullptr;
};

TEST_F(PlayerHUDComponentInput, ClicksOnEmptySpaceButtonsAndCheckBoxes) {
    BuildControls();
    ASSERT_TRUE(pTree->SetFocusedElement(pButton));
    EXPECT_EQ(MoveTo(kEmpty), Tags{});
    EXPECT_EQ(Press(kEmpty), Tags{"defaultClick"});
    EXPECT_EQ(pTree->GetFocusedElement(), nullptr) << "a click on nothing takes the focus away";
    EXPECT_EQ(Release(kEmpty), Tags{"defaultClicked"});

    EXPECT_EQ(MoveTo(kButton), Tags{"enterButton"});
    EXPECT_EQ(Press(kButton), Tags{"click"});
    EXPECT_EQ(pTree->GetFocusedElement(), pButton);
    EXPECT_EQ(Release(kButton), Tags{"clicked"}) << "no default runs for a button";

    // Dragged off the button and released over the check box: no on-clicked, no toggle, and the
    // check box is entered only once the button is up.
    EXPECT_EQ(Press(kButton), Tags{"click"});
    EXPECT_EQ(MoveTo(kCheck), Tags{"leaveButton"});
    EXPECT_EQ(Release(kCheck), Tags{"enterCheck"});
    EXPECT_FALSE(pCheck->CheckIsChecked());

    EXPECT_EQ(Press(kCheck), Tags{});
    EXPECT_FALSE(pCheck->CheckIsChecked()) << "a check box toggles on release";
    EXPECT_EQ(Release(kCheck), Tags{"checked"});
    EXPECT_TRUE(pCheck->CheckIsChecked());
    Press(kCheck);
    EXPECT_EQ(Release(kCheck), Tags{"unchecked"});
    EXPECT_FALSE(pCheck->CheckIsChecked());

    // Return in the focused button runs its on-clicked.
    ASSERT_TRUE(pTree->SetFocusedElement(pButton));
    Strike(SDL_SCANCODE_RETURN, SDLK_RETURN, nullptr);
    EXPECT_EQ(Frame(), Tags{"clicked"});
    LetGo(SDL_SCANCODE_RETURN, SDLK_RETURN);
    Frame();
}

TEST_F(PlayerHUDComponentInput, TypedTextGoesIntoTheFocusedEditBox) {
    BuildControls();
    pEdit->EditSetTextEncoding(HUDElement::kEncodingUTF8);
    Press(kEdit);
    Release(kEdit);
    ASSERT_EQ(pTree->GetFocusedElement(), pEdit);

    // With the device's event queue the key's own text goes in, in UTF-8.
    Strike(SDL_SCANCODE_2, 0xE9, "\xC3\xA9");
    Frame();
    LetGo(SDL_SCANCODE_2, 0xE9);
    Frame();
    EXPECT_EQ(std::string(pEdit->GetText().GetText()), "\xC3\xA9");
    Strike(SDL_SCANCODE_RETURN, SDLK_RETURN, nullptr);
    EXPECT_EQ(Frame(), Tags{"changed"});
    LetGo(SDL_SCANCODE_RETURN, SDLK_RETURN);
    Frame();

    // An ASCII edit box takes the queued keys in the order they were struck, each as its key's
    // character, not as the text it typed: the euro sign's key 98 is the byte 0x80.
    pEdit->EditSetTextEncoding(HUDElement::kEncodingASCII);
    pEdit->EditSetText(String(""));
    Strike(SDL_SCANCODE_B, SDLK_b, "b");
    Strike(SDL_SCANCODE_A, SDLK_a, "a");
    Strike(SDL_SCANCODE_E, 0x20AC, "\xE2\x82\xAC");
    Frame();
    LetGo(SDL_SCANCODE_B, SDLK_b);
    LetGo(SDL_SCANCODE_A, SDLK_a);
    LetGo(SDL_SCANCODE_E, 0x20AC);
    Frame();
    EXPECT_EQ(std::string(pEdit->GetText().GetText()), "ba\x80");

    // Without a queue: the keys pressed in the update in a fixed order, whatever the order they
    // were struck in; the Latin-1 bytes of the key table go into a UTF-8 edit box as UTF-8, key
    // 98's byte 0x80 as the euro sign.
    Kernel::GetInstance()->GetINPDevice()->DisableKeyboardEventQueueHandling();
    pEdit->EditSetTextEncoding(HUDElement::kEncodingUTF8);
    pEdit->EditSetText(String(""));
    Strike(SDL_SCANCODE_B, SDLK_b, "b");
    Strike(SDL_SCANCODE_A, SDLK_a, "a");
    Frame();
    LetGo(SDL_SCANCODE_B, SDLK_b);
    LetGo(SDL_SCANCODE_A, SDLK_a);
    Frame();
    EXPECT_EQ(std::string(pEdit->GetText().GetText()), "ab");
    Strike(SDL_SCANCODE_4, 0xA4, "\xC2\xA4");
    Frame();
    LetGo(SDL_SCANCODE_4, 0xA4);
    Frame();
    EXPECT_EQ(std::string(pEdit->GetText().GetText()), "ab\xE2\x82\xAC");
    // Backspace takes the whole character back.
    Strike(SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, nullptr);
    Frame();
    LetGo(SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE);
    Frame();
    EXPECT_EQ(std::string(pEdit->GetText().GetText()), "ab");
    Strike(SDL_SCANCODE_0, 0xE0, "\xC3\xA0");
    Frame();
    LetGo(SDL_SCANCODE_0, 0xE0);
    Frame();
    EXPECT_EQ(std::string(pEdit->GetText().GetText()), "ab\xC3\xA0");
    EXPECT_EQ(pEdit->EditGetCursorPos(false), 4);
}

TEST_F(PlayerHUDComponentInput, ASliderJumpsToThePressAndFollowsTheDrag) {
    // 0 to 10, x -0.5 to 0.5 and y -0.625 to -0.375: the thumb is a quarter of its length, so the
    // value is 10 x (t - 1/8) / (3/4) for t, the cursor's 0 to 1 across the slider.
    HUDElement* slider = Element(HUDElement::kTypeSlider, "slider", Vector2(0.0f, -0.5f), Vector2(1.0f, 0.25f));
    slider->SliderSetRange(0, 10);
    slider->SetSecondAction(Action("changed"));
    // Pixel 153 is t = 0.45625, v = 4.42: the value below.
    EXPECT_EQ(Press({153, 150}), Tags{"changed"});
    EXPECT_EQ(slider->SliderGetValue(), 4);
    EXPECT_EQ(MoveTo({155, 150}), Tags{"changed"});
    EXPECT_EQ(slider->SliderGetValue(), 5);
    EXPECT_EQ(MoveTo({155, 100}), Tags{}) << "the same value off the slider";
    EXPECT_EQ(MoveTo({319, 100}), Tags{"changed"}) << "the drag goes on off the slider";
    EXPECT_EQ(slider->SliderGetValue(), 10);
    Release({319, 100});
    EXPECT_EQ(MoveTo({30, 150}), Tags{});
    EXPECT_EQ(slider->SliderGetValue(), 10) << "no drag without the button";
}

TEST_F(PlayerHUDComponentInput, AFingerScrolledListTapsDragsFlingsAndStops) {
    // Twenty rows of a quarter of the list: the content is five list heights.
    HUDElement* list = Element(HUDElement::kTypeList, "list", Vector2(0.0f, 0.0f), Vector2(1.6f, 1.6f));
    for (int i = 0; i < 20; ++i) list->ListAddItem(String("row"), nullptr);
    list->ListSetItemsHeight(0.25f);
    list->ListEnableFingerScrolling(true);
    // Each drawn frame slows a fling by its inertia: without one it stops at the next frame.
    list->ListSetFingerScrollingInertia(10.0f);
    list->SetFirstAction(Action("selection"));
    const Pixel row = {100, 40}, low = {100, 150};

    Press(row);
    Frame();
    EXPECT_EQ(Release(row), Tags{"selection"}) << "a tap toggles the row";
    EXPECT_TRUE(list->ListIsItemSelectedAt(0));

    // Dragged up from a lower row: the list scrolls down.
    Press(low);
    for (int y = 125; y >= 40; y -= 25) MoveTo({low.x, y});
    Release({low.x, 40});
    EXPECT_GT(list->ListGetVScrollTargetPos(), 0.0f);
    EXPECT_GT(list->ListGetVScrollVelocity(), 0.0f) << "the list keeps moving";
    EXPECT_TRUE(list->ListIsItemSelectedAt(0)) << "a drag toggles nothing";

    // A press on the moving list stops it, and its release selects nothing.
    const u32 selected = list->ListGetSelectedItemCount();
    Press(low);
    EXPECT_EQ(list->ListGetVScrollVelocity(), 0.0f);
    Frame();
    EXPECT_EQ(Release(low), Tags{});
    EXPECT_EQ(list->ListGetSelectedItemCount(), selected);
}

TEST_F(PlayerHUDComponentInput, AListsScrollBarArrowsAndThumbMoveIt) {
    // Pixels 32 to 288 across, 20 to 180 down: the scroll bar is the last twentieth (from pixel
    // 276), its arrows the top and bottom twentieths (to pixel 28, from pixel 172); the thumb, a
    // fifth of the bar, starts at the top.
    HUDElement* list = Element(HUDElement::kTypeList, "list", Vector2(0.0f, 0.0f), Vector2(1.6f, 1.6f));
    for (int i = 0; i < 20; ++i) list->ListAddItem(String("row"), nullptr);
    list->ListSetItemsHeight(0.25f);
    const float range = list->ListGetVScrollRange();
    Press({282, 176});
    Release({282, 176});
    EXPECT_FLOAT_EQ(list->ListGetVScrollTargetPos(), 0.25f / 5.0f) << "one row down";
    Press({282, 24});
    Release({282, 24});
    EXPECT_NEAR(list->ListGetVScrollTargetPos(), 0.0f, 1e-6f) << "one row up";

    // The thumb at the top, grabbed and taken to the bottom of the bar: the end of the range.
    ASSERT_GT(range, 0.0f);
    Press({282, 40});
    MoveTo({282, 199});
    EXPECT_FLOAT_EQ(list->ListGetVScrollTargetPos(), range);
    MoveTo({282, 0});
    EXPECT_FLOAT_EQ(list->ListGetVScrollTargetPos(), 0.0f);
    Release({282, 0});

    // The wheel scrolls the focused list by a row, only with wheel scrolling on.
    ASSERT_EQ(pTree->GetFocusedElement(), list);
    struct Case {
        const char* sName;
        bool bWheelScrolling;
        int iSteps;
        float fTarget;
    };
    const Case cases[] = {
        {"down", true, -1, 0.25f / 5.0f},
        {"up", true, 1, 0.0f},
        {"off", false, -1, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sName);
        list->ListEnableMouseScrollWheel(c.bWheelScrolling);
        PushEvent(WheelEvent(c.iSteps));
        Frame();
        EXPECT_NEAR(list->ListGetVScrollTargetPos(), c.fTarget, 1e-6f);
    }
}

TEST_F(PlayerHUDComponentInput, AComponentThatStopsTakingThePointerIsLeft) {
    BuildControls();
    HUDElement* dialog = Element(HUDElement::kTypeContainer, "dialog", Vector2(0.5f, -0.5f), Vector2(0.4f, 0.4f));
    struct Case {
        const char* sName;
        void (*fTake)(HUDElement* button, HUDElement* dialog);
        void (*fGive)(HUDElement* button, HUDElement* dialog);
    };
    const Case cases[] = {
        {"deactivated", [](HUDElement* b, HUDElement*) { b->SetActive(false); },
         [](HUDElement* b, HUDElement*) { b->SetActive(true); }},
        {"outside the modal component",
         [](HUDElement* b, HUDElement* d) { b->GetTree()->EnterModalLoop(d); },
         [](HUDElement* b, HUDElement* d) { b->GetTree()->LeaveModalLoop(d); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sName);
        MoveTo(kEmpty);
        EXPECT_EQ(MoveTo(kButton), Tags{"enterButton"});
        c.fTake(pButton, dialog);
        EXPECT_EQ(Frame(), Tags{"leaveButton"});
        // Clicks run the defaults only (a component left but still active outside the modal
        // one is given its mouse-leave again at each update with the button up).
        const Tags press = Press(kButton), release = Release(kButton);
        EXPECT_EQ(press, Tags{"defaultClick"});
        ASSERT_FALSE(release.empty());
        EXPECT_EQ(release[0], "defaultClicked");
        EXPECT_EQ(std::count(release.begin(), release.end(), "clicked"), 0);
        c.fGive(pButton, dialog);
    }
}

TEST_F(PlayerHUDComponentInput, TheCursorShapeFollowsThePressedOrHoveredComponent) {
    BuildControls();
    HUDElement* slider = Element(HUDElement::kTypeSlider, "slider", Vector2(0.0f, -0.5f), Vector2(1.0f, 0.25f));
    slider->SliderSetRange(0, 10);
    HUDElement* list = Element(HUDElement::kTypeList, "list", Vector2(0.5f, -0.1f), Vector2(0.5f, 0.4f));
    list->ListAddItem(String("row"), nullptr);
    const Pixel listRow = {230, 92}, listBelowRows = {230, 125}, sliderThumb = {100, 150}, sliderBar = {200, 150};
    struct Case {
        const char* sName;
        Pixel oAt;
        bool bPressed;
        u8 iForced;
        u8 iShape;
    };
    const Case cases[] = {
        {"empty space", kEmpty, false, HUDTree::kCursorShapeNone, HUDTree::kCursorShapeDefault},
        {"forced", kEmpty, false, HUDTree::kCursorShapeWaiting, HUDTree::kCursorShapeWaiting},
        {"button", kButton, false, HUDTree::kCursorShapeNone, HUDTree::kCursorShapeHandPointing},
        {"check box", kCheck, false, HUDTree::kCursorShapeNone, HUDTree::kCursorShapeHandPointing},
        {"edit box", kEdit, false, HUDTree::kCursorShapeNone, HUDTree::kCursorShapeIBeam},
        {"pressed edit box", kEdit, true, HUDTree::kCursorShapeNone, HUDTree::kCursorShapeIBeam},
        {"slider thumb", sliderThumb, false, HUDTree::kCursorShapeNone, HUDTree::kCursorShapeHandPointing},
        {"slider beside the thumb", sliderBar, false, HUDTree::kCursorShapeNone, HUDTree::kCursorShapeDefault},
        // The press brings the thumb: the pressed part is the thumb.
        {"pressed slider", sliderBar, true, HUDTree::kCursorShapeNone, HUDTree::kCursorShapeHandPointing},
        {"list row", listRow, false, HUDTree::kCursorShapeNone, HUDTree::kCursorShapeHandPointing},
        {"list below its rows", listBelowRows, false, HUDTree::kCursorShapeNone, HUDTree::kCursorShapeDefault},
        {"pressed list row", listRow, true, HUDTree::kCursorShapeNone, HUDTree::kCursorShapeHandPointing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sName);
        pTree->ForceCursorShape(c.iForced);
        MoveTo(c.oAt);
        if (c.bPressed) {
            Press(c.oAt);
            // The shape of a held press is the pressed component's.
            MoveTo(c.oAt);
        }
        EXPECT_EQ(pTree->GetInputState().iCursorShape, c.iShape);
        if (c.bPressed) Release(c.oAt);
    }
    pTree->ForceCursorShape(HUDTree::kCursorShapeNone);
}

TEST_F(PlayerHUDComponentInput, DestroyedActionsAndComponentsAndFarPointersAreIgnored) {
    BuildControls();
    // The button's actions destroyed while it still names them.
    pTree->DestroyAction(pButton->GetFirstAction());
    pTree->DestroyAction(pButton->GetSecondAction());
    EXPECT_EQ(Press(kButton), Tags{});
    EXPECT_EQ(Release(kButton), Tags{});
    // The pressed and hovered component destroyed during the press.
    Press(kButton);
    pTree->DestroyElement(pButton);
    EXPECT_EQ(Release(kButton), Tags{"defaultClicked"});
    EXPECT_EQ(pTree->GetInputState().pPressedElement, nullptr);
    // Far outside the window nothing is hit.
    for (const Pixel far : {Pixel{-5000, -5000}, Pixel{100000, 100000}}) {
        MoveTo(far);
        EXPECT_EQ(pTree->GetInputState().pElementUnderCursor, nullptr);
    }
}

}  // namespace
