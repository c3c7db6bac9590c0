// HUD hit tests and focus: the component under a point (z-order ties, ellipses, containers hit
// beside their children, the parts of lists and sliders, list rows), points carried into nested
// aspect-invariant components, the focus rules and the on-screen keyboard, modal components and
// input bindings.
#include <gtest/gtest.h>

#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GameFactory.h"
#include "EngineCore/HighLevel/HUD/HUDTree.h"
#include "EngineCore/Kernel/Kernel.h"
#include "tests/EngineCore/HighLevel/HUD/HUDTestSeam.h"
#include "tests/support/KernelTestFixture.h"

namespace Velmora {
namespace EngineCore {
namespace {

// Exercises point lookup, focus, modal and input-binding rules on a bare HUD tree that a kernel
// fixture sets up afresh for each test. Tests build components through New, in HUD space running
// from -1 to 1 with y up, then ask the tree which component, part code and list row lie under a
// point. Sizes are full extents, so a size of 1 centred on 0 spans -0.5 to 0.5. Later tests leave
// geometry aside and check how the tree's focus, modal list and bindings change on repeated calls,
// destruction and Reset.
class HUDTreeHitTestTest : public KernelTestFixture {
protected:
    void SetUp() override {
        // The kernel fixture is set up before the tree is allocated, and TearDown undoes the two
        // in the opposite order.
        KernelTestFixture::SetUp();
        ASSERT_TRUE(Alloc(pTree, true, "tests/HUDTreeHitTest", __LINE__, Memory::kCategoryHUD));
    }
    void TearDown() override {
        pTree->Release();
        KernelTestFixture::TearDown();
    }
    // Position and size are read in the parent's space when a parent is given, otherwise in HUD
    // space. Without a parent the component stays at top level, in creation order.
    HUDElement* New(HUDElement::Type type, const Vector2& position, const Vector2& size, HUDElement* parent = nullptr) {
        HUDElement* e = pTree->CreateElement(type, nullptr);
        e->SetPosition(position);
        e->SetSize(size);
        if (parent) parent->ContainerAddChild(e);
        return e;
    }

    // Allocated in SetUp and released in TearDown; the components made through it are not released
    // one by one.
    HUDTree* pTree = nullptr;
};

// The first picture spans x -0.5 to 0.5 and the second -0.3 to 0.7, so x 0.1 lies in both, -0.4 in
// the first alone and 0.8 in neither.
TEST_F(HUDTreeHitTestTest, TheHighestZOrderWinsAndTheLaterOneOnATie) {
    EXPECT_EQ(pTree->FindUnderCoordElement(Vector2(0.0f, 0.0f)), nullptr);
    HUDElement* first = New(HUDElement::kTypePicture, Vector2(0.0f, 0.0f), Vector2(1.0f, 1.0f));
    HUDElement* second = New(HUDElement::kTypePicture, Vector2(0.2f, 0.0f), Vector2(1.0f, 1.0f));
    // Pins the order behind the tie rule: with equal z-order, the component further along this
    // list wins.
    ASSERT_EQ(pTree->GetTopLevelElements()[1], second);
    EXPECT_EQ(pTree->FindUnderCoordElement(Vector2(0.1f, 0.0f)), second);
    EXPECT_EQ(pTree->FindUnderCoordElement(Vector2(-0.4f, 0.0f)), first);
    EXPECT_EQ(pTree->FindUnderCoordElement(Vector2(0.8f, 0.8f)), nullptr);
    // Raising the z-order reverses the tie, so list order counts between equals only.
    first->SetZOrder(200);
    EXPECT_EQ(pTree->FindUnderCoordElement(Vector2(0.1f, 0.0f)), first);
    // Hidden, ignored or transparent components are passed over.
    first->SetIgnoredByMouse(true);
    EXPECT_EQ(pTree->FindUnderCoordElement(Vector2(0.1f, 0.0f)), second);
    // With the first still ignored and the second fully transparent, no candidate is left although
    // both cover the point.
    second->SetOpacity(0);
    EXPECT_EQ(pTree->FindUnderCoordElement(Vector2(0.1f, 0.0f)), nullptr);
}

// The half axes are 0.5 and 0.25. At (0.45, 0) the ellipse sum is 0.9 squared, 0.81, which is
// inside; at (0.45, 0.2) it is 0.81 + 0.64 = 1.45, outside, so the lookup falls through to the
// lower picture.
TEST_F(HUDTreeHitTestTest, AnEllipseIsHitOnlyInsideItsCurve) {
    HUDElement* below = New(HUDElement::kTypePicture, Vector2(0.0f, 0.0f), Vector2(1.0f, 1.0f));
    HUDElement* ellipse = New(HUDElement::kTypePicture, Vector2(0.0f, 0.0f), Vector2(1.0f, 0.5f));
    ellipse->SetZOrder(200);
    ellipse->SetShapeType(2);
    EXPECT_EQ(pTree->FindUnderCoordElement(Vector2(0.0f, 0.0f)), ellipse);
    EXPECT_EQ(pTree->FindUnderCoordElement(Vector2(0.45f, 0.0f)), ellipse);
    EXPECT_EQ(pTree->FindUnderCoordElement(Vector2(0.45f, 0.2f)), below);  // in the box, out of the curve
}

// Each level halves the scale: outer spans -0.5 to 0.5, inner is centred at 0.25 and spans 0 to
// 0.5, and the button is a quarter unit wide around 0.25.
TEST_F(HUDTreeHitTestTest, ContainersAreDescendedAndHitBesideTheirChildren) {
    HUDElement* outer = New(HUDElement::kTypeContainer, Vector2(0.0f, 0.0f), Vector2(1.0f, 1.0f));
    HUDElement* inner = New(HUDElement::kTypeContainer, Vector2(0.5f, 0.5f), Vector2(1.0f, 1.0f), outer);
    HUDElement* button = New(HUDElement::kTypeButton, Vector2(0.0f, 0.0f), Vector2(1.0f, 1.0f), inner);
    // The button covers HUD x and y 0.125 to 0.375.
    u8 sub = 77;
    s32 item = 55;
    EXPECT_EQ(pTree->FindUnderCursorElement(Vector2(0.25f, 0.25f), sub, item), button);
    EXPECT_EQ(sub, 0);
    EXPECT_EQ(item, -1);
    // Both outputs are refilled with marker values, because a hit on a container itself leaves
    // them unwritten, unlike the hit on the button above.
    sub = 77, item = 55;
    EXPECT_EQ(pTree->FindUnderCursorElement(Vector2(0.45f, 0.45f), sub, item), inner);
    EXPECT_EQ(pTree->FindUnderCursorElement(Vector2(-0.4f, -0.4f), sub, item), outer);
    EXPECT_EQ(sub, 77);
    EXPECT_EQ(item, 55);
    // A child without width is no candidate.
    button->SetSize(Vector2(0.0f, 1.0f));
    // The point is still inside inner, so the lookup ends there and not at outer.
    EXPECT_EQ(pTree->FindUnderCoordElement(Vector2(0.25f, 0.25f)), inner);
}

// Eight of the sixteen rows show, each 0.125 of the height, counted from the top. For v 0.70 the
// depth is 0.30, and 0.30 / 0.125 = 2.4 gives row 2. A scroll of 0.09375 is 1.5 rows of 16, so v
// 0.90 gives 0.8 + 1.5 = 2.3, again row 2.
TEST_F(HUDTreeHitTestTest, AListsPartsAndRowsLieWhereTheyAreDrawn) {
    // A list over the whole of HUD space: its box spans 0 to 1 as HUD -1 to 1.
    HUDElement* list = New(HUDElement::kTypeList, Vector2(0.0f, 0.0f), Vector2(2.0f, 2.0f));
    // The bar takes u 0.9 to 1 and its arrows the top and bottom tenth. The track between is 0.8
    // high, and with half the rows showing the thumb covers 0.4 of it: v 0.5 to 0.9 at scroll 0, v
    // 0.1 to 0.5 at scroll 0.5.
    list->ListSetVScrollBarWidth(0.1f);
    list->ListSetVScrollBarArrowsHeight(0.1f);
    for (int i = 0; i < 16; ++i) list->ListAddItem(String("row"), nullptr);
    auto at = [](float u, float v) { return Vector2(2.0f * u - 1.0f, 2.0f * v - 1.0f); };
    const struct {
        const char* name;
        float scroll;
        float u, v;
        // Part code: 1 for a row, 2 for the thumb, 3 and 4 for the top and bottom arrow, 0 for
        // none of these. Only a row comes with an item index; the others give -1.
        u8 sub;
        s32 item;
    } cases[] = {
        {"first row", 0.0f, 0.5f, 0.99f, 1, 0},
        {"third row", 0.0f, 0.5f, 0.70f, 1, 2},
        {"last shown row", 0.0f, 0.5f, 0.01f, 1, 7},
        {"third row one row down", 0.0625f, 0.5f, 0.70f, 1, 3},
        {"half a row down", 0.09375f, 0.5f, 0.99f, 1, 1},
        {"half a row down, below the half row", 0.09375f, 0.5f, 0.90f, 1, 2},
        {"top arrow", 0.0f, 0.95f, 0.95f, 3, -1},
        {"bottom arrow", 0.0f, 0.95f, 0.05f, 4, -1},
        {"thumb at the top", 0.0f, 0.95f, 0.8f, 2, -1},
        {"track below the thumb", 0.0f, 0.95f, 0.3f, 0, -1},
        {"track above the thumb", 0.5f, 0.95f, 0.8f, 0, -1},
        {"thumb at the bottom", 0.5f, 0.95f, 0.3f, 2, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        list->ListSetVScrollPos(c.scroll);
        // Values that no case expects, so a lookup that left the outputs unwritten would fail.
        u8 sub = 99;
        s32 item = 99;
        EXPECT_EQ(pTree->FindUnderCursorElement(at(c.u, c.v), sub, item), list);
        EXPECT_EQ(sub, c.sub);
        EXPECT_EQ(item, c.item);
    }
    // Without selection or finger scrolling the rows are no part to hit.
    list->ListSetVScrollPos(0.0f);
    list->ListEnableSelection(false);
    u8 sub = 99;
    s32 item = 99;
    pTree->FindUnderCursorElement(at(0.5f, 0.7f), sub, item);
    EXPECT_EQ(sub, 0);
    EXPECT_EQ(item, -1);
    // Finger scrolling alone is enough to bring the rows back, with selection still off.
    list->ListEnableFingerScrolling(true);
    pTree->FindUnderCursorElement(at(0.5f, 0.7f), sub, item);
    EXPECT_EQ(sub, 1);
    EXPECT_EQ(item, 2);
}

// The slider spans x -0.5 to 0.5, and its thumb of 0.25 travels the remaining 0.75. At value 0 the
// thumb covers -0.5 to -0.25, at 50 it covers -0.125 to 0.125 and at 100 it covers 0.25 to 0.5.
TEST_F(HUDTreeHitTestTest, ASlidersThumbIsHitWhereItStands) {
    // 1 wide and 0.25 high in a square viewport: the thumb is a quarter of the width.
    HUDElement* slider = New(HUDElement::kTypeSlider, Vector2(0.0f, 0.0f), Vector2(1.0f, 0.25f));
    slider->SliderSetRange(0, 100);
    const struct {
        s16 value;
        float x;
        u8 sub;
    } cases[] = {{0, -0.45f, 5}, {0, -0.2f, 0}, {100, 0.45f, 5}, {100, -0.45f, 0}, {50, 0.0f, 5}, {50, 0.2f, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " " << c.x);
        slider->SliderSetValue(c.value);
        u8 sub = 99;
        s32 item = 99;
        EXPECT_EQ(pTree->FindUnderCursorElement(Vector2(c.x, 0.0f), sub, item), slider);
        EXPECT_EQ(sub, c.sub);
    }
    // A slider without size has no thumb.
    slider->SetSize(Vector2(0.0f, 0.0f));
    // The part and row lookups are called directly here, as a component without size is not found
    // by a lookup from the tree.
    EXPECT_EQ(pTree->FindUnderCursorSubElement(Vector2(0.0f, 0.0f), slider, 1.0f), 0);
    EXPECT_EQ(pTree->FindUnderCursorListItem(Vector2(0.0f, 0.0f), slider), -1);
}

// A round trip: a point in inner's space goes out through LocalToGlobal and must come back from
// FindElementSpaceMousePos, with both boxes correcting for a 16:9 viewport.
TEST_F(HUDTreeHitTestTest, ElementSpacePointsUndoLocalToGlobalThroughNestedAspectInvariantBoxes) {
    HUDTestSeam::SetAspectRatio(*pTree, 16.0f / 9.0f);
    HUDElement* outer = New(HUDElement::kTypeContainer, Vector2(0.2f, 0.1f), Vector2(1.0f, 0.8f));
    outer->SetAspectInvariant(true);
    HUDElement* inner = New(HUDElement::kTypeContainer, Vector2(0.3f, -0.2f), Vector2(0.5f, 0.6f), outer);
    inner->SetAspectInvariant(true);
    // Moves the anchor off the centre, so the way back has to undo the origin offset as well as
    // position and size.
    inner->SetOrigin(HUDElement::kOriginTopLeft);
    const float inverse = pTree->GetInverseAspectRatio();
    const Vector2 points[] = {{0.0f, 0.0f}, {1.0f, 1.0f}, {-1.0f, 0.5f}, {0.3f, -0.7f}};
    for (const Vector2& q : points) {
        SCOPED_TRACE(testing::Message() << q.x << " " << q.y);
        const Vector2 global = inner->LocalToGlobal(q, inverse);
        float scale = 1.0f;
        const Vector2 back = pTree->FindElementSpaceMousePos(global, inner, scale);
        EXPECT_NEAR(back.x, q.x, 1e-5f);
        EXPECT_NEAR(back.y, q.y, 1e-5f);
        float ratio = 1.0f;
        inner->GlobalToLocal(global, inverse, ratio);
        // The scale handed back must agree with the ratio GlobalToLocal computes on its own for
        // the same point.
        EXPECT_NEAR(scale, ratio, 1e-6f);
    }
    float scale = 1.0f;
    // A zero width has no inverse; the result is the zero point and not a division by zero.
    inner->SetSize(Vector2(0.0f, 0.6f));
    EXPECT_EQ(pTree->FindElementSpaceMousePos(Vector2(0.0f, 0.0f), inner, scale), Vector2(0.0f, 0.0f));
}

TEST_F(HUDTreeHitTestTest, OnlyVisibleActiveComponentsOfFocusableKindsTakeTheFocus) {
    HUDElement* button = New(HUDElement::kTypeButton, Vector2(0.0f, 0.0f), Vector2(1.0f, 1.0f));
    HUDElement* label = New(HUDElement::kTypeLabel, Vector2(0.0f, 0.0f), Vector2(1.0f, 1.0f));
    // Made active so that its kind is the one reason left for the refusal.
    label->SetActive(true);
    HUDElement* hidden = New(HUDElement::kTypeEdit, Vector2(0.0f, 0.0f), Vector2(1.0f, 1.0f));
    hidden->SetVisible(false);
    HUDElement* inactive = New(HUDElement::kTypeCheck, Vector2(0.0f, 0.0f), Vector2(1.0f, 1.0f));
    inactive->SetActive(false);
    ASSERT_TRUE(pTree->SetFocusedElement(button));
    EXPECT_EQ(pTree->GetFocusedElement(), button);
    // A refused request returns false and leaves the focus where it was.
    for (HUDElement* refused : {label, hidden, inactive}) {
        EXPECT_FALSE(pTree->SetFocusedElement(refused));
        EXPECT_EQ(pTree->GetFocusedElement(), button);
    }
    for (const HUDElement::Type type :
         {HUDElement::kTypeList, HUDElement::kTypeEdit, HUDElement::kTypeSlider, HUDElement::kTypeCheck}) {
        HUDElement* e = New(type, Vector2(0.0f, 0.0f), Vector2(1.0f, 1.0f));
        EXPECT_TRUE(pTree->SetFocusedElement(e));
        EXPECT_EQ(pTree->GetFocusedElement(), e);
    }
    HUDElement* doomed = New(HUDElement::kTypeButton, Vector2(0.0f, 0.0f), Vector2(1.0f, 1.0f));
    pTree->DestroyElement(doomed);
    // A destroyed component is handled like null: the call succeeds and clears the focus, where an
    // unfocusable one would be refused.
    EXPECT_TRUE(pTree->SetFocusedElement(doomed));
    EXPECT_EQ(pTree->GetFocusedElement(), nullptr);
    ASSERT_TRUE(pTree->SetFocusedElement(button));
    EXPECT_TRUE(pTree->SetFocusedElement(nullptr));
    EXPECT_EQ(pTree->GetFocusedElement(), nullptr);
}

// The answer is true only when an edit has the focus and a game exists with the option set. Each
// condition is added or taken away in turn.
TEST_F(HUDTreeHitTestTest, TheOnScreenKeyboardFollowsAFocusedEditAndTheFirstGamesOption) {
    HUDElement* edit = New(HUDElement::kTypeEdit, Vector2(0.0f, 0.0f), Vector2(1.0f, 1.0f));
    HUDElement* button = New(HUDElement::kTypeButton, Vector2(0.0f, 0.0f), Vector2(1.0f, 1.0f));
    ASSERT_TRUE(pTree->SetFocusedElement(edit));
    GameFactory* games = Kernel::GetInstance()->GetGameFactory();
    ASSERT_NE(games, nullptr);
    ASSERT_EQ(games->GetGameCount(), 0u);
    EXPECT_FALSE(pTree->IsVirtualKeyboardNeeded());
    Game* game = games->CreateEmptyGame();
    ASSERT_NE(game, nullptr);
    EXPECT_FALSE(pTree->IsVirtualKeyboardNeeded());
    game->SetOption(Game::kOptionAutomaticVirtualKeyboard, 1, false);
    EXPECT_TRUE(pTree->IsVirtualKeyboardNeeded());
    pTree->SetFocusedElement(button);
    EXPECT_FALSE(pTree->IsVirtualKeyboardNeeded());
    // The factory belongs to the kernel, and this test itself demands an empty one at its start.
    games->RemoveAllGames();
}

// A candidate must lie strictly further along the asked direction; among those the nearest wins.
// Going right from the centre gives the one at (0.1, 0.5), since 0.1 is already further right,
// while left, at the same height, is no answer for down.
TEST_F(HUDTreeHitTestTest, FocusMovesToTheNearestComponentThatWay) {
    HUDElement* centre = New(HUDElement::kTypeButton, Vector2(0.0f, 0.0f), Vector2(0.1f, 0.1f));
    HUDElement* up = New(HUDElement::kTypeButton, Vector2(0.1f, 0.5f), Vector2(0.1f, 0.1f));
    HUDElement* farUp = New(HUDElement::kTypeButton, Vector2(0.0f, 0.9f), Vector2(0.1f, 0.1f));
    HUDElement* left = New(HUDElement::kTypeButton, Vector2(-0.6f, 0.0f), Vector2(0.1f, 0.1f));
    EXPECT_EQ(pTree->FindNextFocusableElement(centre, HUDTree::kDirectionUp), up);
    EXPECT_EQ(pTree->FindNextFocusableElement(up, HUDTree::kDirectionUp), farUp);
    EXPECT_EQ(pTree->FindNextFocusableElement(farUp, HUDTree::kDirectionUp), nullptr);
    EXPECT_EQ(pTree->FindNextFocusableElement(centre, HUDTree::kDirectionLeft), left);
    EXPECT_EQ(pTree->FindNextFocusableElement(centre, HUDTree::kDirectionDown), nullptr);
    EXPECT_EQ(pTree->FindNextFocusableElement(centre, HUDTree::kDirectionRight), up);
    // Without a component the search starts from a corner: (-1, 1) going down.
    EXPECT_EQ(pTree->FindNextFocusableElement(nullptr, HUDTree::kDirectionDown), farUp);
    // The distances in the note below are squared: from (-1, 1), farUp was nearest with 1 + 0.01 =
    // 1.01, and left has 0.16 + 1 = 1.16.
    farUp->SetVisible(false);
    EXPECT_EQ(pTree->FindNextFocusableElement(nullptr, HUDTree::kDirectionDown),
              left);  // 1.16 away, the one at (0.1, 0.5) 1.46
}

// Entering fails for null, for a component already listed and for a destroyed one. Leaving
// succeeds even when the component is no longer listed.
TEST_F(HUDTreeHitTestTest, ModalComponentsAreListedOnceAndForgottenWithTheirComponent) {
    HUDElement* a = New(HUDElement::kTypeContainer, Vector2(0.0f, 0.0f), Vector2(1.0f, 1.0f));
    HUDElement* b = New(HUDElement::kTypeContainer, Vector2(0.0f, 0.0f), Vector2(1.0f, 1.0f));
    EXPECT_FALSE(pTree->EnterModalLoop(nullptr));
    EXPECT_TRUE(pTree->EnterModalLoop(a));
    EXPECT_FALSE(pTree->EnterModalLoop(a));
    EXPECT_TRUE(pTree->EnterModalLoop(b));
    ASSERT_EQ(pTree->GetModalElements().GetCount(), 2u);
    EXPECT_EQ(pTree->GetModalElements()[1], b);
    EXPECT_TRUE(pTree->LeaveModalLoop(a));
    EXPECT_TRUE(pTree->LeaveModalLoop(a));
    EXPECT_EQ(pTree->GetModalElements().GetCount(), 1u);
    // Destroying a listed component takes it off the modal list, so no LeaveModalLoop is needed
    // first.
    pTree->DestroyElement(b);
    EXPECT_EQ(pTree->GetModalElements().GetCount(), 0u);
    EXPECT_FALSE(pTree->EnterModalLoop(b));
    EXPECT_TRUE(pTree->EnterModalLoop(a));
    pTree->Reset();
    EXPECT_EQ(pTree->GetModalElements().GetCount(), 0u);
}

// A mapping packs the event type into the top 8 bits and the code into the lower 24: type 4 and
// key 65 (0x41) give 0x04000041.
TEST_F(HUDTreeHitTestTest, InputBindingsAreKeptAsDeclaredDuplicatesIncluded) {
    for (int i = 0; i < 2; ++i)
        pTree->ForwardInputEvent(HUDTree::kEventTypeOnKeyboardKeyDown, 65, HUDTree::kCurrentUser, String("Player"));
    // Bit 24 of this filter lies outside the code field. Left in, it would spill into the type
    // byte and turn 6 into 7.
    pTree->ForwardInputEvent(HUDTree::kEventTypeOnJoypadStickMove, 0x01000002u, HUDTree::kCurrentUserMainObject,
                             String(""));
    const HUDTree::InputEventMappingList& mappings = pTree->GetInputEventMappings();
    ASSERT_EQ(mappings.GetCount(), 3u);
    for (u32 i = 0; i < 2; ++i) {
        EXPECT_EQ(mappings[i].iEvent, 0x04000041u);
        EXPECT_EQ(mappings[i].iDestination, 255u);
        EXPECT_STREQ(mappings[i].sAIModel.GetText(), "Player");
    }
    // The filter keeps to its 24 bits.
    EXPECT_EQ(mappings[2].iEvent, 0x06000002u);
    pTree->Reset();
    EXPECT_EQ(pTree->GetInputEventMappings().GetCount(), 0u);
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
