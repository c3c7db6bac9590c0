// HUD lists: rows and cells (out-of-range indices, cell components moved to the top level or
// destroyed with their row), the selection rules, the scroll range, steps and smoothing, the
// visible rows, the scroll-bar corners and the place of a cell's component on screen.
#include <gtest/gtest.h>

#include <vector>

#include "EngineCore/HighLevel/HUD/HUDTree.h"
#include "tests/support/KernelTestFixture.h"

namespace Velmora {
namespace EngineCore {
namespace {

// Drives one HUD list through its own calls and reads the result back. Each test starts with a
// fresh tree holding a single empty list, fills it with AddRows and then changes cells, selection
// or scrolling. Rows must exist before a call names them or scrolls over them, since indices past
// the end are ignored and positions are held within a range that depends on the row count. Scroll
// positions are fractions of the content height, and a row is by default an eighth of the list's
// height, so eight rows just fill it. Where a table of cases needs different rows, its loop
// empties the list first.
class HUDElementListTest : public KernelTestFixture {
protected:
    void SetUp() override {
        KernelTestFixture::SetUp();
        ASSERT_TRUE(Alloc(pTree, true, "tests/HUDElementList", __LINE__, Memory::kCategoryHUD));
        pList = pTree->CreateElement(HUDElement::kTypeList, "list");
        ASSERT_NE(pList, nullptr);
    }
    // Undoes SetUp in reverse order: the tree was allocated after the base fixture was set up, so
    // it goes before the base is torn down. Only the tree is touched, because a test may already
    // have destroyed the list.
    void TearDown() override {
        pTree->Release();
        KernelTestFixture::TearDown();
    }
    // Appends rows and checks that each one lands at the end. A failed ASSERT here leaves only
    // this helper, and the calling test runs on.
    void AddRows(u32 count) {
        for (u32 i = 0; i < count; ++i) {
            // The row first: the count is read after it is added, whatever order the compiler
            // evaluates arguments in.
            const u32 row = pList->ListAddItem(String("row"), nullptr);
            ASSERT_EQ(row, pList->ListGetItemCount() - 1);
        }
    }
    // One flag per row, in row order, so that a whole state compares with a literal such as {1, 0,
    // 1}. It asks each row directly and so does not depend on ListGetSelectedItemAt, which has
    // tests of its own.
    std::vector<bool> Selection() const {
        std::vector<bool> selected;
        for (u32 i = 0; i < pList->ListGetItemCount(); ++i) selected.push_back(pList->ListIsItemSelectedAt(i));
        return selected;
    }

    HUDTree* pTree = nullptr;
    // Belongs to the tree and is never released by the tests. It dangles once DestroyElement has
    // been called on it.
    HUDElement* pList = nullptr;
};

TEST_F(HUDElementListTest, ANewListHasOneColumnAndCellSettersIgnoreWhatIsNotThere) {
    EXPECT_EQ(pList->ListGetColumnCount(), 1u);
    EXPECT_TRUE(pList->CanTakeFocus());
    // The call returns the index of the new column, so the second column answers 1.
    EXPECT_EQ(pList->ListAddColumn(), 1u);
    EXPECT_FLOAT_EQ(pList->ListGetColumnAt(1)->fWidth, 1.0f);
    AddRows(1);
    // Rows past the end and columns from 256 up change nothing; a column inside grows the cells.
    pList->ListSetItemTextAt(1, 0, String("x"));
    // kListMaxColumns is itself the first index refused; the last one allowed is one less.
    pList->ListSetItemTextAt(0, HUDElement::kListMaxColumns, String("x"));
    // At the largest u32, index + 1 wraps to 0, so a size worked out before the limit is checked
    // would come out too small.
    pList->ListSetItemIconAt(0, 0xFFFFFFFFu, nullptr);
    pList->ListSetItemChildAt(5, 0, nullptr);
    pList->ListSetColumnWidth(9, 0.5f);
    // The list has two columns by now, yet the row still holds one text and one icon: a row's
    // cells grow when they are written, not when a column is added.
    EXPECT_EQ(pList->ListGetItemAt(0)->aTexts.GetCount(), 1u);
    EXPECT_EQ(pList->ListGetItemAt(0)->aIcons.GetCount(), 1u);
    // Writing cell 3 makes four texts, with the skipped ones left empty, although the list itself
    // has only two columns.
    pList->ListSetItemTextAt(0, 3, String("d"));
    ASSERT_EQ(pList->ListGetItemAt(0)->aTexts.GetCount(), 4u);
    EXPECT_TRUE(pList->ListGetItemAt(0)->aTexts[2].IsEmpty());
    EXPECT_STREQ(pList->ListGetItemAt(0)->aTexts[3].GetText(), "d");
    pList->ListRemoveItemAt(1);
    EXPECT_EQ(pList->ListGetItemCount(), 1u);
}

TEST_F(HUDElementListTest, ACellsComponentGoesToTheTopLevelWhenReplacedAndDiesWithItsRow) {
    AddRows(2);
    HUDElement* first = pTree->CreateElement(HUDElement::kTypeLabel, "first");
    HUDElement* second = pTree->CreateElement(HUDElement::kTypeLabel, "second");
    pList->ListSetItemChildAt(1, 1, first);
    EXPECT_EQ(first->GetParent(), pList);
    EXPECT_EQ(pTree->GetTopLevelElements().Find(first), kInvalidIndex);
    // Replacing a cell's component does not destroy the old one. It loses its parent, returns to
    // the top level and stays registered, so the pointer can be used again further down.
    pList->ListSetItemChildAt(1, 1, second);
    EXPECT_EQ(first->GetParent(), nullptr);
    EXPECT_NE(pTree->GetTopLevelElements().Find(first), kInvalidIndex);
    EXPECT_TRUE(pTree->IsElementRegistered(first));
    EXPECT_EQ(pList->ListGetItemAt(1)->aChildren[1], second);

    // Unlike replacing, removing the row destroys the component in it, so second must not be used
    // after this line.
    pList->ListRemoveItemAt(1);
    EXPECT_FALSE(pTree->IsElementRegistered(second));
    EXPECT_EQ(pList->GetChildCount(), 0u);
    // Destroying a cell's component clears its cell.
    pList->ListSetItemChildAt(0, 0, first);
    pTree->DestroyElement(first);
    EXPECT_EQ(pList->ListGetItemAt(0)->aChildren[0], nullptr);
    EXPECT_TRUE(pTree->CheckValidity());
}

TEST_F(HUDElementListTest, DestroyingTheListDestroysTheComponentsOfItsCells) {
    AddRows(3);
    for (u32 row = 0; row < 3; ++row)
        pList->ListSetItemChildAt(row, 0, pTree->CreateElement(HUDElement::kTypeButton, nullptr));
    // The count must reach 0, which covers the list as well as its three buttons. TearDown still
    // works because it goes through the tree.
    pTree->DestroyElement(pList);
    EXPECT_EQ(pTree->GetElementCount(), 0u);
}

TEST_F(HUDElementListTest, SelectionFollowsTheListsRules) {
    enum Op { kSelect, kDeselect, kToggle, kSelectAll, kDeselectAll };
    struct Step {
        Op op;
        u32 row;
        // What the single-row calls return. The steps for all rows read no result and hold false
        // even where rows change. False does not prove that the selection stayed: selecting a
        // disabled row in a single list returns false but clears the row selected before.
        bool changed;
        std::vector<bool> after;
    };
    struct Case {
        const char* name;
        bool single, noToggling;
        u32 disabledRow;
        std::vector<Step> steps;
    };
    // Past the three rows of each case, so disabling it has no effect and every row stays
    // selectable.
    const u32 none = 99;
    // Steps build on each other within a case. In the single list with row 1 disabled, selecting
    // row 0 gives {1, 0, 0}, selecting row 1 gives {0, 0, 0}, since the old row is let go though
    // the new one is refused, and row 0 can then be selected again.
    const Case cases[] = {
        {"multi",
         false,
         false,
         none,
         {{kSelect, 0, true, {1, 0, 0}},
          {kToggle, 2, true, {1, 0, 1}},
          {kSelect, 0, false, {1, 0, 1}},
          {kToggle, 0, true, {0, 0, 1}},
          {kSelectAll, 0, false, {1, 1, 1}},
          {kDeselectAll, 0, false, {0, 0, 0}},
          {kSelect, 7, false, {0, 0, 0}}}},
        {"single without toggling keeps its row",
         true,
         true,
         none,
         {{kSelect, 0, true, {1, 0, 0}},
          {kToggle, 0, false, {1, 0, 0}},
          {kDeselect, 0, false, {1, 0, 0}},
          {kToggle, 2, true, {0, 0, 1}},
          {kDeselectAll, 0, false, {0, 0, 1}},
          {kSelectAll, 0, false, {0, 0, 1}}}},
        {"single with toggling lets go",
         true,
         false,
         none,
         {{kSelect, 1, true, {0, 1, 0}},
          {kToggle, 1, true, {0, 0, 0}},
          {kSelect, 2, true, {0, 0, 1}},
          {kDeselect, 2, true, {0, 0, 0}},
          {kSelectAll, 0, false, {0, 0, 1}}}},
        {"a disabled row in a single list",
         true,
         false,
         1,
         {{kSelect, 0, true, {1, 0, 0}},
          {kSelect, 1, false, {0, 0, 0}},
          {kSelect, 0, true, {1, 0, 0}},
          {kToggle, 1, false, {0, 0, 0}},
          {kSelectAll, 0, false, {0, 0, 1}}}},
        {"selecting all in a single list whose last row is disabled",
         true,
         false,
         2,
         {{kSelect, 0, true, {1, 0, 0}}, {kSelectAll, 0, false, {0, 0, 0}}}},
        {"a disabled row in a multi list",
         false,
         false,
         2,
         {{kSelectAll, 0, false, {1, 1, 0}}, {kToggle, 2, false, {1, 1, 0}}, {kSelect, 2, false, {1, 1, 0}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // New rows drop the selection and the disabled row of the previous case. The two list-wide
        // settings outlive the rows, so they are set again for each case.
        pList->ListRemoveAllItems();
        AddRows(3);
        pList->ListEnableSingleSelection(c.single);
        pList->ListEnableSingleSelectionToggling(!c.noToggling);
        pList->ListSetItemSelectionDisabledAt(c.disabledRow, true);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE(i);
            const Step& s = c.steps[i];
            bool changed = false;
            switch (s.op) {
                case kSelect:
                    changed = pList->ListSelectItemAt(s.row, true);
                    break;
                case kDeselect:
                    changed = pList->ListSelectItemAt(s.row, false);
                    break;
                case kToggle:
                    changed = pList->ListToggleSelectItemAt(s.row);
                    break;
                case kSelectAll:
                    // A single list ends up as if each row had been selected in turn: the last row
                    // wins, and if that one is disabled nothing stays selected.
                    pList->ListSelectAllItems(true);
                    break;
                case kDeselectAll:
                    pList->ListSelectAllItems(false);
                    break;
            }
            EXPECT_EQ(changed, s.changed);
            EXPECT_EQ(Selection(), s.after);
        }
    }
}

// The selection survives only when the list is single and toggling is off, the mode that never
// lets its row go. Turning toggling off in a multi list makes no difference, as the second case
// shows.
TEST_F(HUDElementListTest, DisablingSelectionClearsItUnlessASingleListHoldsOnToIt) {
    const struct {
        bool single, noToggling, kept;
    } cases[] = {{false, false, false}, {false, true, false}, {true, false, false}, {true, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.single << c.noToggling);
        pList->ListRemoveAllItems();
        AddRows(2);
        // The previous case left selection disabled, and the row could not be selected below
        // without this.
        pList->ListEnableSelection(true);
        pList->ListEnableSingleSelection(c.single);
        pList->ListEnableSingleSelectionToggling(!c.noToggling);
        ASSERT_TRUE(pList->ListSelectItemAt(1, true));
        pList->ListEnableSelection(false);
        EXPECT_TRUE(pList->GetTypeFlags() & HUDElement::kListFlagSelectionDisabled);
        EXPECT_EQ(pList->ListGetSelectedItemCount(), c.kept ? 1u : 0u);
        // The 1 here is the index of the selected row, not a count; -1 means there is no such
        // selected row.
        EXPECT_EQ(pList->ListGetSelectedItemAt(0), c.kept ? 1 : -1);
        // Disabling the row itself follows the same rule.
        pList->ListSelectItemAt(1, true);
        pList->ListSetItemSelectionDisabledAt(1, true);
        EXPECT_EQ(pList->ListIsItemSelectedAt(1), c.kept);
    }
}

TEST_F(HUDElementListTest, SelectedItemsAreCountedInRowOrder) {
    EXPECT_EQ(pList->ListGetSelectedItemAt(0), -1);
    AddRows(5);
    EXPECT_EQ(pList->ListGetSelectedItemAt(0), -1);
    // Row 3 is selected before row 1 so that the order of selecting differs from the order of
    // rows; the answers below must be 1, then 3.
    pList->ListSelectItemAt(3, true);
    pList->ListSelectItemAt(1, true);
    EXPECT_EQ(pList->ListGetSelectedItemCount(), 2u);
    EXPECT_EQ(pList->ListGetSelectedItemAt(0), 1);
    EXPECT_EQ(pList->ListGetSelectedItemAt(1), 3);
    EXPECT_EQ(pList->ListGetSelectedItemAt(2), -1);
    EXPECT_EQ(pList->ListGetSelectedItemAt(0xFFFFFFFFu), -1);
}

// ListGetSelectedItemAt must stay right when rows or selection change between two calls, so
// nothing it might keep from an earlier answer may go stale. Starting from {1, 3, 4, 7},
// deselecting row 3 leaves {1, 4, 7}, and removing row 0 shifts that to {0, 3, 6}, so entry 2 goes
// from 7 to 6.
TEST_F(HUDElementListTest, AWalkOfTheSelectionSeesEveryChangeOfRowsAndSelection) {
    AddRows(10);
    for (u32 row : {1u, 3u, 4u, 7u}) pList->ListSelectItemAt(row, true);
    const auto walk = [this] {
        std::vector<s32> rows;
        for (u32 n = 0; n < pList->ListGetSelectedItemCount(); ++n) rows.push_back(pList->ListGetSelectedItemAt(n));
        return rows;
    };
    EXPECT_EQ(walk(), (std::vector<s32>{1, 3, 4, 7}));
    // Asked again, backwards and past the end.
    EXPECT_EQ(pList->ListGetSelectedItemAt(2), 4);
    EXPECT_EQ(pList->ListGetSelectedItemAt(1), 3);
    EXPECT_EQ(pList->ListGetSelectedItemAt(4), -1);
    EXPECT_EQ(pList->ListGetSelectedItemAt(3), 7);
    // Each change after an answer: a row deselected before it, a row removed before it, one
    // selected, one toggled, all selected, rows added.
    pList->ListSelectItemAt(3, false);
    EXPECT_EQ(pList->ListGetSelectedItemAt(2), 7);
    pList->ListRemoveItemAt(0);
    EXPECT_EQ(pList->ListGetSelectedItemAt(2), 6);
    pList->ListSelectItemAt(1, true);
    EXPECT_EQ(walk(), (std::vector<s32>{0, 1, 3, 6}));
    pList->ListToggleSelectItemAt(0);
    EXPECT_EQ(pList->ListGetSelectedItemAt(0), 1);
    // Nine rows remain, so selecting all but row 2 gives eight entries. The two rows added next
    // are 9 and 10, and row 10 becomes entry 8.
    pList->ListSetItemSelectionDisabledAt(2, true);
    pList->ListSelectAllItems(true);
    EXPECT_EQ(walk(), (std::vector<s32>{0, 1, 3, 4, 5, 6, 7, 8}));
    AddRows(2);
    pList->ListSelectItemAt(10, true);
    EXPECT_EQ(pList->ListGetSelectedItemAt(8), 10);
    pList->ListSelectAllItems(false);
    EXPECT_EQ(pList->ListGetSelectedItemAt(0), -1);
}

TEST_F(HUDElementListTest, TheScrollRangeStepsAndLimitsFollowTheContentHeight) {
    // The range is 1 - 1 / content height in list heights, and a step is one row over that content
    // height. Sixteen rows are 2 list heights: range 0.5, step 0.125 / 2 = 0.0625. Nine rows are
    // 1.125 high, so one step already reaches the end.
    const struct {
        u32 rows;
        float range, afterDown, afterSetOne, afterUp;
    } cases[] = {
        {0, 0.0f, 0.0f, 0.0f, 0.0f},
        {8, 0.0f, 0.0f, 0.0f, 0.0f},
        {16, 0.5f, 0.0625f, 0.5f, 0.4375f},
        {9, 1.0f - 1.0f / 1.125f, 0.125f / 1.125f, 1.0f - 1.0f / 1.125f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows);
        pList->ListRemoveAllItems();
        AddRows(c.rows);
        EXPECT_FLOAT_EQ(pList->ListGetVScrollRange(), c.range);
        pList->ListScrollDown();
        EXPECT_FLOAT_EQ(pList->ListGetVScrollTargetPos(), c.afterDown);
        EXPECT_FLOAT_EQ(pList->ListGetVScrollPos(), c.afterDown);
        pList->ListSetVScrollPos(1.0f);
        EXPECT_FLOAT_EQ(pList->ListGetVScrollPos(), c.afterSetOne);
        pList->ListScrollUp();
        EXPECT_NEAR(pList->ListGetVScrollPos(), c.afterUp, 1e-6f);
        pList->ListSetVScrollPos(-3.0f);
        EXPECT_EQ(pList->ListGetVScrollPos(), 0.0f);
    }
    // The nine rows of the last case are still there, so this is held at their range of about
    // 0.111. That is enough to show that removing all rows resets position, target and velocity.
    pList->ListSetVScrollPos(0.5f);
    pList->ListSetVScrollVelocity(0.1f);
    pList->ListRemoveAllItems();
    EXPECT_EQ(pList->ListGetVScrollPos(), 0.0f);
    EXPECT_EQ(pList->ListGetVScrollTargetPos(), 0.0f);
    EXPECT_EQ(pList->ListGetVScrollVelocity(), 0.0f);
}

TEST_F(HUDElementListTest, SmoothScrollingClosesFiveTimesDtOfTheDistance) {
    AddRows(16);
    pList->ListEnableSmoothScrolling(true);
    // With smooth scrolling only the target moves; the position waits for ListAdvanceVScrollPos.
    // The first step then covers 5 x 0.02 = 0.1 of the distance 0.5, which is 0.05.
    pList->ListSetVScrollPos(0.5f);
    EXPECT_EQ(pList->ListGetVScrollPos(), 0.0f);
    EXPECT_EQ(pList->ListGetVScrollTargetPos(), 0.5f);
    pList->ListAdvanceVScrollPos(0.02f);
    EXPECT_FLOAT_EQ(pList->ListGetVScrollPos(), 0.05f);
    pList->ListAdvanceVScrollPos(0.02f);
    EXPECT_FLOAT_EQ(pList->ListGetVScrollPos(), 0.05f + 0.45f * 0.1f);
    // A long frame counts as 0.1 s.
    pList->ListAdvanceVScrollPos(3.0f);
    EXPECT_FLOAT_EQ(pList->ListGetVScrollPos(), 0.095f + 0.405f * 0.5f);

    // A fling moves the target once per step; without inertia it stops at once, with it it slows.
    pList->ListEnableSmoothScrolling(false);
    pList->ListSetVScrollPos(0.0f);
    // The velocity is added whole, not scaled by the time step: 0.1 moves the target by 0.1
    // although the step is 0.05 s.
    pList->ListSetVScrollVelocity(0.1f);
    pList->ListAdvanceVScrollPos(0.05f);
    EXPECT_FLOAT_EQ(pList->ListGetVScrollTargetPos(), 0.1f);
    EXPECT_EQ(pList->ListGetVScrollVelocity(), 0.0f);
    pList->ListSetFingerScrollingInertia(0.5f);
    // Set again because the step without inertia zeroed it. The expected 0.09 equals 0.1 x (1 -
    // 0.05 / 0.5), with the step of 0.05 and the inertia of 0.5.
    pList->ListSetVScrollVelocity(0.1f);
    pList->ListAdvanceVScrollPos(0.05f);
    EXPECT_FLOAT_EQ(pList->ListGetVScrollTargetPos(), 0.2f);
    EXPECT_FLOAT_EQ(pList->ListGetVScrollVelocity(), 0.09f);
    // A fling past the end stops at the range, 0.5 for sixteen rows.
    pList->ListSetVScrollVelocity(5.0f);
    pList->ListAdvanceVScrollPos(0.05f);
    EXPECT_FLOAT_EQ(pList->ListGetVScrollTargetPos(), 0.5f);
    pList->ListSetFingerScrollingInertia(1e6f);
    EXPECT_EQ(pList->ListGetFingerScrollingInertia(), 9999.0f);
}

TEST_F(HUDElementListTest, VisibleRowsFollowTheScrollPosition) {
    float offset = 1.0f;
    EXPECT_EQ(pList->ListGetFirstVisibleItem(offset), -1);
    EXPECT_EQ(pList->ListGetLastVisibleItem(offset), -1);
    AddRows(16);
    // The offsets are the hidden parts of the first and last row, as fractions of a row. At
    // 0.09375 the top edge is at 0.09375 x 16 = 1.5 rows and the bottom edge at 9.5, so half of
    // row 1 and half of row 9 are hidden. At the end the bottom edge is at 16, and the answer
    // stays on row 15 with nothing hidden.
    const struct {
        float position;
        s32 first;
        float firstOffset;
        s32 last;
        float lastOffset;
    } cases[] = {
        {0.0f, 0, 0.0f, 8, 1.0f},      // rows 0 to 7 fill the list, the count stops on row 8
        {0.0625f, 1, 0.0f, 9, 1.0f},   // one row down
        {0.09375f, 1, 0.5f, 9, 0.5f},  // one and a half rows down
        {0.5f, 8, 0.0f, 15, 0.0f},     // at the end
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        pList->ListSetVScrollPos(c.position);
        EXPECT_EQ(pList->ListGetFirstVisibleItem(offset), c.first);
        EXPECT_NEAR(offset, c.firstOffset, 1e-4f);
        EXPECT_EQ(pList->ListGetLastVisibleItem(offset), c.last);
        EXPECT_NEAR(offset, c.lastOffset, 1e-4f);
    }
}

TEST_F(HUDElementListTest, TheScrollBarsCornersFollowRangeAndPosition) {
    pList->ListSetVScrollBarWidth(0.1f);
    pList->ListSetVScrollBarArrowsHeight(0.1f);
    // Corners are fractions of the list with y pointing up, and the arrows leave a track from 0.1
    // to 0.9. With 32 rows a quarter is shown, so the thumb is 0.8 / 4 = 0.2 high, and its top
    // lies at 0.9 - 0.8 x 0.375 = 0.6.
    const struct {
        u32 rows;
        float position;
        float thumbMinY, thumbMaxY;
    } cases[] = {
        {8, 0.0f, 0.1f, 0.9f},     // range 0: the thumb fills the track
        {16, 0.0f, 0.5f, 0.9f},    // half the content shown, at the top
        {16, 0.5f, 0.1f, 0.5f},    // at the bottom
        {32, 0.375f, 0.4f, 0.6f},  // a quarter shown, half way
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rows << " " << c.position);
        pList->ListRemoveAllItems();
        AddRows(c.rows);
        pList->ListSetVScrollPos(c.position);
        EXPECT_NEAR(pList->ListGetVScrollBarForegroundMin().x, 0.9f, 1e-6f);
        EXPECT_NEAR(pList->ListGetVScrollBarForegroundMin().y, c.thumbMinY, 1e-5f);
        EXPECT_EQ(pList->ListGetVScrollBarForegroundMax().x, 1.0f);
        EXPECT_NEAR(pList->ListGetVScrollBarForegroundMax().y, c.thumbMaxY, 1e-5f);
    }
    // The rows end where the scroll bar begins.
    EXPECT_NEAR(pList->ListGetItemsMax().x, 0.9f, 1e-6f);
    EXPECT_NEAR(pList->ListGetVScrollBarBackgroundMin().y, 0.1f, 1e-6f);
    EXPECT_NEAR(pList->ListGetVScrollBarBackgroundMax().y, 0.9f, 1e-6f);
    EXPECT_NEAR(pList->ListGetVScrollBarTopArrowMin().y, 0.9f, 1e-6f);
    EXPECT_NEAR(pList->ListGetVScrollBarBottomArrowMax().y, 0.1f, 1e-6f);
}

TEST_F(HUDElementListTest, ACellsComponentIsPlacedInItsColumnAndScrolledRow) {
    // A 2 x 2 list at the centre of HUD space, two columns of 0.25 and 0.75, rows of 0.25.
    pList->SetSize(Vector2(2.0f, 2.0f));
    pList->ListSetVScrollBarWidth(0.2f);
    pList->ListSetItemsHeight(0.25f);
    pList->ListAddColumn();
    pList->ListSetColumnWidth(0, 0.25f);
    pList->ListSetColumnWidth(1, 0.75f);
    AddRows(8);
    HUDElement* cell = pTree->CreateElement(HUDElement::kTypeLabel, nullptr);
    // A size of 2 x 2 fills the cell, so the component's local corners at -1 and 1 land on the
    // cell's own corners.
    cell->SetSize(Vector2(2.0f, 2.0f));
    pList->ListSetItemChildAt(1, 1, cell);
    const float inverse = pTree->GetInverseAspectRatio();
    // Column 1 spans x 0.4 x 2 - 1 = -0.6 to 0.6; row 1 spans y 0.5 down to 0.
    Vector2 low = cell->LocalToGlobal(Vector2(-1.0f, -1.0f), inverse);
    Vector2 high = cell->LocalToGlobal(Vector2(1.0f, 1.0f), inverse);
    EXPECT_NEAR(low.x, -0.6f, 1e-5f);
    EXPECT_NEAR(high.x, 1.0f - 0.4f, 1e-5f);
    EXPECT_NEAR(low.y, 0.0f, 1e-5f);
    EXPECT_NEAR(high.y, 0.5f, 1e-5f);
    // One row down the row is at the top.
    pList->ListScrollDown();
    high = cell->LocalToGlobal(Vector2(1.0f, 1.0f), inverse);
    EXPECT_NEAR(high.y, 1.0f, 1e-5f);
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
