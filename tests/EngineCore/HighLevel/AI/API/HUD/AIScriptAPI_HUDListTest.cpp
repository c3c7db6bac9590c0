// The "hud" package's list rows through both twins: one table of cases (defaults and a bad
// handle, items and cells, icons, images and colours, the list's text, columns, scrolling, both
// selection modes, the selection action), then what the tree holds afterwards: cells, column
// bytes, scroll-bar images, the smooth scroll's later frames, the components a removed row
// destroys, and bad input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "tests/EngineCore/HighLevel/AI/API/HUD/HUDPackageFixture.h"

namespace HUDPackageTest {

namespace {
// R rounds to hundredths, C joins a colour's four numbers.
const char* const kListHelpers =
    "local function R ( v ) local s = v * 100 + 0.5 return ( s - s % 1 ) / 100 end "
    "local C = showAll ";

// An empty slot and a missing texture both give an empty string, so a check can compare a slot
// with "Wall" or "" without testing the pointer first.
std::string TextureName(const GFXTexture* texture) { return texture ? texture->GetName().GetText() : ""; }
}  // namespace

// Adds to the shared fixture what the list rows need: natives that the package's table does not
// name, the result counts the harness should expect, and a lookup from a tag to the tree's own
// element. The tests write through the script rows and use that lookup to read the values that no
// row gives back.
class AIScriptAPI_HUDList : public AIScriptAPI_HUDTest {
protected:
    // Runs before each test of this fixture, so the additions below hold for both twins and need
    // no repeating inside a test.
    void SetUp() override {
        // The override hides the base version, so it has to be called by name. It comes first, so
        // that the additions are made on a fixture that is already set up.
        AIScriptAPI_HUDTest::SetUp();
        // The natives with no entry in the table, reached by the harness all the same.
        AddUnlistedNative("hud.getListItemIconAt", KVEX_AIScriptAPI_hud_getListItemIconAt);
        // The items case counts this row's results with select ( '#', ... ) and expects 0, which
        // is why the same name is also given a result count of 0 below.
        AddUnlistedNative("hud.getListItemChildAt", KVEX_AIScriptAPI_hud_getListItemChildAt);
        // No row in these tests reads this height back. TheListHoldsWhatTheRowsSet writes 40 and
        // checks the element itself for 0.4.
        AddUnlistedNative("hud.setListIconsHeight", KVEX_AIScriptAPI_hud_setListIconsHeight);
        // TheListHoldsWhatTheRowsSet calls this once on a list and once on nil, then expects the
        // column count unchanged and a single logged message.
        AddUnlistedNative("hud.removeListColumnAt", KVEX_AIScriptAPI_hud_removeListColumnAt);
        // Rows documented with a result they never give.
        for (const char* key :
             {"hud.getListItemChildAt", "hud.setListItemsBackgroundImage", "hud.setListItemsBackgroundImageSelected"})
            ExpectResultCount(key, 0);
    }
    // The current user's component of that tag, a list.
    HUDElement* List(const char* tag) const {
        // The lookup goes through the current user's tree at the time of the call, so use it after
        // the script that creates the component, and again after each MakeUsers instead of keeping
        // the pointer.
        HUDElement* list = CurrentTree().GetElement(tag);
        // An ASSERT macro returns without a value and so does not compile in a function that
        // returns a pointer. This check only records the failure, and callers repeat it with
        // ASSERT_NE before they use the pointer.
        EXPECT_NE(list, nullptr) << tag;
        // May be null when the tag is unknown, once the failure above has been recorded.
        return list;
    }
};

// Runs each script of the table once per twin and compares the text it leaves in trace with the
// expected one. A difference between the twins shows up as a failure that names only one of them.
TEST_F(AIScriptAPI_HUDList, ListEdgeCasesThroughBothTwins) {
    // Each entry is a Lua script and its expected trace. Adjacent literals are joined with nothing
    // between them, so each piece needs its own blank before the next statement. Bytes wrap: an
    // alpha of 260 reads back as 260 - 256 = 4, and a red of -1 as 255. In the scrolling case 16
    // rows of 12.5 percent make a content twice the list's height, so half of it can scroll and
    // 150 percent is clamped to 100.
    const Case cases[] = {
        // A new list, then a bad handle's defaults.
        {"local l = H.newComponent ( u, hud.kComponentTypeList ) "
         "trace = H.getListItemCount ( l ) .. ' ' .. H.getListColumnCount ( l ) .. ' ' .. "
         "R ( H.getListItemsHeight ( l ) ) .. ' ' .. H.getListColumnWidthAt ( l, 0 ) .. ' ' .. "
         "H.getListColumnWidthAt ( l, 5 ) .. ' ' .. C ( H.getListItemsBackgroundColorOdd ( l ) ) .. ' ' .. "
         "C ( H.getListItemsBackgroundColorEven ( l ) ) .. ' ' .. C ( H.getListItemsBackgroundColorSelected ( l ) ) "
         ".. ' ' .. C ( H.getListItemsForegroundColorSelected ( l ) ) .. ' ' .. H.getListTextLeftMargin ( l ) .. "
         "' ' .. H.getListVerticalScrollPos ( l ) .. ' ' .. H.getListFingerScrollingInertia ( l ) .. ' ' .. "
         "H.getListSelectedItemAt ( l, 0 ) .. ' [' .. H.getListItemsBackgroundImageName ( l ) .. '] ' .. "
         "H.addListColumn ( l ) "
         "local c = H.newTimer ( u ) "
         "trace = trace .. ' | ' .. H.getListItemCount ( c ) .. ' ' .. tostring ( H.addListItem ( c, 'x' ) ) .. ' ' "
         ".. H.addListColumn ( c ) .. ' ' .. C ( H.getListItemsBackgroundColorOdd ( c ) ) .. ' ' .. "
         "H.getListSelectedItemAt ( c, 0 ) .. ' ' .. tostring ( H.setListItemIconAt ( c, 0, 0, 'Wall' ) ) .. ' ' .. "
         "tostring ( H.setListItemChildAt ( nil, 0, 0, nil ) ) .. ' ' .. "
         "tostring ( H.setListScrollBarArrowImages ( c, '', '' ) ) .. ' [' .. H.getListItemTextAt ( c, 0, 0 ) .. "
         "H.getListItemIconAt ( c, 0, 0 ) .. '] ' .. H.getListVerticalScrollPos ( c )",
         "0 1 12.5 100 0 68,68,68,204 68,68,68,204 68,68,68,255 255,255,0,255 0 0 0 -1 [] 1 | "
         "0 nil 4294967296 0,0,0,0 0 false false false [] 0"},
        // Items and cells: indices from 0, cells grown up to the column written, rows at the count
        // and at -1 ignored, numbers as texts.
        {"local l = H.newComponent ( u, 3 ) "
         "trace = H.addListItem ( l, 'a' ) .. ' ' .. H.addListItem ( l, nil ) .. ' ' .. H.getListItemTextAt ( l, 0, 0 "
         ") "
         ".. ' [' .. H.getListItemTextAt ( l, 0, 1 ) .. H.getListItemTextAt ( l, 1, 0 ) .. '] ' "
         "H.setListItemTextAt ( l, 0, 3, 'd' ) "
         "trace = trace .. '[' .. H.getListItemTextAt ( l, 0, 1 ) .. H.getListItemTextAt ( l, 0, 2 ) .. '] ' .. "
         "H.getListItemTextAt ( l, 0, 3 ) H.setListItemTextAt ( l, 2, 0, 'x' ) H.setListItemTextAt ( l, -1, 0, 'y' ) "
         "trace = trace .. ' ' .. H.getListItemCount ( l ) .. ' ' .. "
         "tostring ( H.setListItemChildAt ( l, 2, 0, H.newComponent ( u, 2 ) ) ) .. ' ' .. "
         "tostring ( H.setListItemChildAt ( l, -1, 0, nil ) ) .. ' ' .. tostring ( H.setListItemChildAt ( l, 1, 0, nil "
         ") ) "
         ".. ' [' .. H.getListItemTextAt ( l, -1, 0 ) .. '] ' .. select ( '#', H.getListItemChildAt ( l, 0, 0 ) ) "
         "H.setListItemTextAt ( l, 1, 0, 7.5 ) trace = trace .. ' ' .. H.getListItemTextAt ( l, 1, 0 )",
         "0 1 a [] [] d 2 false false true [] 0 7.5"},
        // Icons: true only for a name found; no name removes the icon and still gives false.
        {"local l = H.newComponent ( u, 3 ) H.addListItem ( l, 'a' ) "
         "trace = tostring ( H.setListItemIconAt ( l, 0, 1, 'Wall' ) ) .. ' ' .. H.getListItemIconAt ( l, 0, 1 ) .. ' "
         "' "
         ".. tostring ( H.setListItemIconAt ( l, 0, 1, '../Up' ) ) .. ' ' .. H.getListItemIconAt ( l, 0, 1 ) .. ' ' .. "
         "tostring ( H.setListItemIconAt ( l, 0, 1, '' ) ) .. ' [' .. H.getListItemIconAt ( l, 0, 1 ) .. '] ' .. "
         "tostring ( H.setListItemIconAt ( l, 1, 0, 'Wall' ) ) .. ' ' .. "
         "tostring ( H.setListItemIconAt ( l, 0, 256, 'Wall' ) ) .. ' ' .. "
         "tostring ( H.setListItemIconAt ( l, 0, 255, 'Wall' ) ) .. ' ' .. H.getListItemIconAt ( l, 0, 255 )",
         "true Wall false Wall false [] false false true Wall"},
        // Images give no result; colours keep their low bytes, sizes are percent.
        {"local l = H.newComponent ( u, 3 ) "
         "trace = select ( '#', H.setListItemsBackgroundImage ( l, 'Wall' ) ) .. ' ' .. "
         "H.getListItemsBackgroundImageName ( l ) H.setListItemsBackgroundImage ( l, '../Up' ) "
         "trace = trace .. ' ' .. H.getListItemsBackgroundImageName ( l ) H.setListItemsBackgroundImage ( l, nil ) "
         "trace = trace .. ' [' .. H.getListItemsBackgroundImageName ( l ) .. '] ' .. "
         "select ( '#', H.setListItemsBackgroundImageSelected ( l, 'Wall' ) ) "
         "H.setListItemsBackgroundColor ( l, 1, 2, 3, 260 ) H.setListItemsBackgroundColorEven ( l, 9, 8, 7, 6 ) "
         "H.setListItemsBackgroundColorSelected ( l, 10, 20, 30, 40 ) "
         "H.setListItemsForegroundColorSelected ( l, -1, 0, 0, 255 ) H.setListTextLeftMargin ( l, 2.5 ) "
         "H.setListTextRightMargin ( l, 150 ) H.setListItemsHeight ( l, 20 ) "
         "trace = trace .. ' ' .. H.getListItemsBackgroundImageSelectedName ( l ) .. ' ' .. "
         "C ( H.getListItemsBackgroundColorOdd ( l ) ) .. ' ' .. C ( H.getListItemsBackgroundColorEven ( l ) ) .. ' ' "
         ".. C ( H.getListItemsBackgroundColorSelected ( l ) ) .. ' ' .. "
         "C ( H.getListItemsForegroundColorSelected ( l ) ) .. ' ' .. R ( H.getListTextLeftMargin ( l ) ) .. ' ' .. "
         "R ( H.getListTextRightMargin ( l ) ) .. ' ' .. R ( H.getListItemsHeight ( l ) )",
         "0 Wall Wall [] 0 Wall 1,2,3,4 9,8,7,6 10,20,30,40 255,0,0,255 2.5 150 20"},
        // The list's text rows, and a list row on a label reading and writing the label's text.
        {"local l = H.newComponent ( u, 3 ) H.setListTextHeight ( l, 12.5 ) H.setListTextLetterSpacing ( l, 33 ) "
         "H.setListTextLineSpacing ( l, -10 ) H.setListTextCase ( l, 257 ) "
         "H.setListTextEncoding ( l, hud.kEncodingUTF8 ) H.setListTextDirection ( l, -1 ) "
         "H.enableListTextAntialiasing ( l, 0 ) "
         "trace = R ( H.getListTextHeight ( l ) ) .. ' ' .. R ( H.getListTextLetterSpacing ( l ) ) .. ' ' .. "
         "R ( H.getListTextLineSpacing ( l ) ) .. ' ' .. H.getListTextCase ( l ) .. ' ' .. H.getListTextEncoding ( l ) "
         ".. ' ' .. H.getListTextDirection ( l ) .. ' ' .. tostring ( H.isListTextAntialiasingEnabled ( l ) ) .. ' ' "
         ".. tostring ( H.setListTextFont ( l, 'Sans' ) ) .. ' ' .. H.getListTextFontName ( l ) .. ' ' .. "
         "tostring ( H.setListTextFont ( l, '../Up' ) ) .. ' ' .. H.getListTextFontName ( l ) .. ' ' .. "
         "tostring ( H.setListTextFont ( l, '' ) ) .. ' [' .. H.getListTextFontName ( l ) .. '] ' "
         "local b = H.newComponent ( u, 4 ) H.setLabelTextHeight ( b, 30 ) "
         "trace = trace .. R ( H.getListTextHeight ( b ) ) H.setListTextHeight ( b, 40 ) "
         "trace = trace .. ' ' .. R ( H.getLabelTextHeight ( b ) )",
         "12.5 33 -10 1 1 255 true true Sans false Sans true [] 30 40"},
        // Columns: a new list's one column, out-of-range columns ignored and read as 0.
        {"local l = H.newComponent ( u, 3 ) "
         "trace = H.getListColumnWidthAt ( l, 0 ) .. ' ' .. H.addListColumn ( l ) .. ' ' .. H.getListColumnCount ( l ) "
         ".. ' ' .. H.getListColumnWidthAt ( l, 5 ) H.setListColumnWidthAt ( l, 1, 30 ) "
         "H.setListColumnWidthAt ( l, 5, 30 ) "
         "trace = trace .. ' ' .. R ( H.getListColumnWidthAt ( l, 1 ) ) .. ' ' .. H.getListColumnWidthAt ( l, 5 ) .. "
         "' ' .. H.getListColumnCount ( l )",
         "100 1 2 0 30 0 2"},
        // Scrolling: 4 rows of 12.5 fit (range 0), 16 scroll half a content; positions in percent of
        // the range, clamped; smooth scrolling leaves the position for later frames; inertia clamped.
        {"local l = H.newComponent ( u, 3 ) for i = 1, 4 do H.addListItem ( l, 'r' ) end "
         "H.setListVerticalScrollPos ( l, 50 ) trace = H.getListVerticalScrollPos ( l ) "
         "for i = 5, 16 do H.addListItem ( l, 'r' ) end "
         "for _, p in ipairs ( { 50, 100, 150, -20 } ) do H.setListVerticalScrollPos ( l, p ) "
         "trace = trace .. ' ' .. H.getListVerticalScrollPos ( l ) end "
         "H.enableListSmoothScrolling ( l, true ) H.setListVerticalScrollPos ( l, 50 ) "
         "trace = trace .. ' ' .. H.getListVerticalScrollPos ( l ) "
         "for _, i in ipairs ( { -3, 20000, 2.5 } ) do H.setListFingerScrollingInertia ( l, i ) "
         "trace = trace .. ' ' .. H.getListFingerScrollingInertia ( l ) end "
         "H.enableListSmoothScrolling ( l, false ) H.setListVerticalScrollPos ( l, 100 ) H.removeListAllItems ( l ) "
         "trace = trace .. ' ' .. H.getListItemCount ( l ) .. ' ' .. H.getListVerticalScrollPos ( l )",
         "0 50 100 100 0 0 0 9999 2.5 0 0"},
        // Multiple selection: disabled rows stay out; the n-th selected row, -1 past them; negative
        // rows, -0.5 as -1, select nothing; disabling a row or the list deselects.
        {"local l = H.newComponent ( u, 3 ) for i = 1, 4 do H.addListItem ( l, 'r' ) end "
         "H.enableListItemSelectionAt ( l, 1, false ) H.selectListAllItems ( l, true ) "
         "trace = H.getListSelectedItemCount ( l ) .. ' ' .. H.getListSelectedItemAt ( l, 0 ) .. ' ' .. "
         "H.getListSelectedItemAt ( l, 1 ) .. ' ' .. H.getListSelectedItemAt ( l, 3 ) .. ' ' .. "
         "H.getListSelectedItemAt ( l, 4 ) H.selectListItemAt ( l, 1, true ) H.selectListItemAt ( l, 0, false ) "
         "trace = trace .. ' ' .. H.getListSelectedItemCount ( l ) .. ' ' .. H.getListSelectedItemAt ( l, 0 ) "
         "H.selectListAllItems ( l, false ) trace = trace .. ' ' .. H.getListSelectedItemCount ( l ) "
         "H.selectListItemAt ( l, -0.5, true ) trace = trace .. ' ' .. H.getListSelectedItemAt ( l, 0 ) "
         "H.selectListItemAt ( l, -1, false ) H.selectListItemAt ( l, 4, true ) "
         "trace = trace .. ' ' .. H.getListSelectedItemCount ( l ) H.enableListItemSelectionAt ( l, 0, false ) "
         "trace = trace .. ' ' .. H.getListSelectedItemCount ( l ) H.enableListItemSelectionAt ( l, 1, true ) "
         "H.selectListItemAt ( l, 1, true ) H.selectListItemAt ( l, 2, true ) H.enableListSelection ( l, false ) "
         "trace = trace .. ' ' .. H.getListSelectedItemCount ( l ) H.selectListItemAt ( l, 3, true ) "
         "trace = trace .. ' ' .. H.getListSelectedItemAt ( l, 0 )",
         "3 0 2 -1 -1 2 2 0 -1 0 0 0 3"},
        // Single selection without toggling: the selected row stays through every deselection.
        {"local l = H.newComponent ( u, 3 ) for i = 1, 4 do H.addListItem ( l, 'r' ) end "
         "H.enableListSingleSelection ( l, true ) H.enableListSingleSelectionToggling ( l, false ) "
         "H.selectListItemAt ( l, 2, true ) "
         "trace = H.getListSelectedItemCount ( l ) .. ' ' .. H.getListSelectedItemAt ( l, 0 ) "
         "H.selectListItemAt ( l, 2, false ) H.selectListAllItems ( l, false ) H.enableListSelection ( l, false ) "
         "H.enableListItemSelectionAt ( l, 2, false ) "
         "trace = trace .. ' ' .. H.getListSelectedItemCount ( l ) .. ' ' .. H.getListSelectedItemAt ( l, 0 ) "
         "H.selectListItemAt ( l, 1, true ) "
         "trace = trace .. ' ' .. H.getListSelectedItemCount ( l ) .. ' ' .. H.getListSelectedItemAt ( l, 0 )",
         "1 2 1 2 1 1"},
        // Single selection with toggling: selecting all leaves the last row alone, or none when
        // the last row's selection is disabled.
        {"local l = H.newComponent ( u, 3 ) for i = 1, 4 do H.addListItem ( l, 'r' ) end "
         "H.enableListSingleSelection ( l, true ) H.selectListItemAt ( l, 0, true ) H.selectListItemAt ( l, 3, true ) "
         "trace = H.getListSelectedItemCount ( l ) .. ' ' .. H.getListSelectedItemAt ( l, 0 ) "
         "H.selectListItemAt ( l, 3, false ) trace = trace .. ' ' .. H.getListSelectedItemCount ( l ) "
         "H.selectListAllItems ( l, true ) "
         "trace = trace .. ' ' .. H.getListSelectedItemCount ( l ) .. ' ' .. H.getListSelectedItemAt ( l, 0 ) "
         "H.enableListItemSelectionAt ( l, 3, false ) H.selectListItemAt ( l, 0, true ) "
         "H.selectListAllItems ( l, true ) trace = trace .. ' ' .. H.getListSelectedItemCount ( l ) "
         "H.selectListItemAt ( l, 1, true ) H.selectListItemAt ( l, 3, true ) "
         "trace = trace .. ' ' .. H.getListSelectedItemCount ( l )",
         "1 3 0 1 3 0 0"},
        // The selection action: nil or an invalid handle removes it, destroying it empties it.
        {"local l = H.newComponent ( u, 3 ) local a = H.newAction ( u, 'A' ) "
         "H.setListOnSelectionChangedAction ( l, a ) trace = H.getActionTag ( H.getButtonOnClickAction ( l ) ) "
         "H.setListOnSelectionChangedAction ( l, nil ) "
         "trace = trace .. ' ' .. tostring ( H.getButtonOnClickAction ( l ) ) "
         "H.setListOnSelectionChangedAction ( l, a ) H.setListOnSelectionChangedAction ( l, l ) "
         "trace = trace .. ' ' .. tostring ( H.getButtonOnClickAction ( l ) ) "
         "H.setListOnSelectionChangedAction ( l, a ) H.destroyAction ( a ) "
         "trace = trace .. ' ' .. tostring ( H.getButtonOnClickAction ( l ) )",
         "A nil nil nil"},
        // Scroll-bar images: false only when every name was given and none was found.
        {"local l = H.newComponent ( u, 3 ) "
         "trace = tostring ( H.setListScrollBarArrowImages ( l, 'Wall', 'Wall' ) ) .. ' ' .. "
         "tostring ( H.setListScrollBarArrowImages ( l, '', '../Up' ) ) .. ' ' .. "
         "tostring ( H.setListScrollBarArrowImages ( l, '../Up', '../Up' ) ) .. ' ' .. "
         "tostring ( H.setListScrollBarBackgroundImages ( l, '../Up', '../Up', 'Wall' ) ) .. ' ' .. "
         "tostring ( H.setListScrollBarForegroundImages ( l, '../Up', '../Up', '../Up' ) ) .. ' ' .. "
         "tostring ( H.setListScrollBarForegroundImages ( l, 'Wall', nil, '../Up' ) )",
         "true true false true false true"},
    };
    // The checks inside are not fatal, so one failing case does not hide the results of those
    // after it.
    for (const Case& c : cases) {
        // The twin is the inner loop, so both run the same statements one after the other and
        // their failures appear side by side in the log.
        for (const char* twins : PackageTwins::kTwins) {
            // Gives each run its own empty users. Components, actions and selections left by the
            // previous script would otherwise change the counts that the next one reads.
            MakeUsers();
            // The helpers are put in front of the statements because R and C are Lua locals and
            // exist only within the chunk that declares them. R hides float noise: a percentage
            // kept as a fraction may come back slightly off, and rounding to hundredths makes it
            // print as 33 again.
            EXPECT_EQ(RunThrough(twins, std::string(kListHelpers) + c.szStatements), c.szTrace)
                << twins << ": " << c.szStatements;
            // The trace shows only what the rows report. This checks the tree's own structure
            // after each script, where a badly linked child or a stale pointer might not alter the
            // text.
            EXPECT_TRUE(CurrentTree().CheckValidity()) << twins << ": " << c.szStatements;
            // None of the scripts should start an action. The selection-action case sets, reads,
            // removes and destroys one but selects no row, so a non-zero count means that merely
            // assigning it has queued it.
            EXPECT_EQ(CurrentTree().GetRunningActions().GetCount(), 0u) << twins << ": " << c.szStatements;
        }
    }
}

// What the rows leave in the list: cells grown to the column written, column bytes, the hidden
// icons height, scroll-bar images, the column removal that only logs, and a smooth scroll that
// reaches its target in later frames.
TEST_F(AIScriptAPI_HUDList, TheListHoldsWhatTheRowsSet) {
    // Collects the messages logged while the scripts run. It lives on this test's stack, so the
    // callback must not outlive it.
    std::vector<std::string> errors;
    // The lambda below captures nothing, which lets it convert to a plain function pointer. It can
    // still name a variable of static duration, so the vector is reached through this pointer.
    static std::vector<std::string>* sErrors = nullptr;
    // Assigned apart from the declaration because a static is initialised only once, while the
    // vector is a new object each time the test runs.
    sErrors = &errors;
    Log::SetErrorCallback(
        [](int category, const char* text) { sErrors->push_back(std::to_string(category) + ":" + text); });
    // Both twins must leave the same state in the element, so the checks below make no distinction
    // between them.
    for (const char* twins : PackageTwins::kTwins) {
        // Adds the twin's name to any failure in this pass, since most checks below carry no
        // message of their own.
        SCOPED_TRACE(twins);
        MakeUsers();
        // Cleared after MakeUsers, so that neither messages from setting up the users nor those of
        // the previous twin count towards this script.
        errors.clear();
        // The order matters in places. The arrow images are first both set and then changed, to
        // show what the second call leaves alone. The 15 extra rows come before the scroll
        // position, because a list whose rows all fit has no range to scroll. Smooth scrolling is
        // enabled before the position is set, or the list would jump there at once. The trace of 2
        // shows that removing column 0 took no column away.
        EXPECT_EQ(RunThrough(twins,
                             "local l = H.newComponent ( u, 3, 'L' ) H.addListItem ( l, 'a' ) H.addListColumn ( l ) "
                             "H.setListItemTextAt ( l, 0, 3, 'd' ) H.setListColumnTextAlignmentAt ( l, 1, 257, -1 ) "
                             "H.setListColumnTextAlignmentAt ( l, 2, 3, 3 ) H.setListIconsHeight ( l, 40 ) "
                             "H.setListVerticalScrollBarWidth ( l, 10 ) H.setListVerticalScrollBarArrowHeight ( l, 7 ) "
                             "H.setListScrollBarArrowImages ( l, 'Wall', 'Wall' ) "
                             "H.setListScrollBarArrowImages ( l, '', '../Up' ) "
                             "H.setListScrollBarBackgroundImages ( l, '../Up', nil, 'Wall' ) "
                             "H.setListScrollBarForegroundColor ( l, 1, 2, 3, 4 ) H.removeListColumnAt ( l, 0 ) "
                             "H.removeListColumnAt ( nil, 0 ) "
                             "for i = 1, 15 do H.addListItem ( l, 'r' ) end H.enableListSmoothScrolling ( l, true ) "
                             "H.setListVerticalScrollPos ( l, 50 ) trace = H.getListColumnCount ( l )"),
                  "2");
        // From here on the element is read directly, because several of these values have no row
        // that returns them.
        HUDElement* list = List("L");
        ASSERT_NE(list, nullptr);
        // Row 0 is the one added with the text 'a' and later given 'd' at column 3.
        const HUDElement::ListItem* item = list->ListGetItemAt(0);
        ASSERT_NE(item, nullptr);
        // The list has only two columns at this point, so a row's cells are not limited by the
        // list's column count.
        EXPECT_EQ(item->aTexts.GetCount(), 4u) << "a text at column 3 gives four cells";
        // Texts and icons are separate arrays that grow on their own: writing a text at column 3
        // leaves the icons at the one they had.
        EXPECT_EQ(item->aIcons.GetCount(), 1u);
        // The alignment is kept in a byte, so 257 wraps to 257 - 256 = 1.
        EXPECT_EQ(list->ListGetColumnAt(1)->iTextHorizontalAlignment, 1);
        // The same wrap from below: -1 becomes 255.
        EXPECT_EQ(list->ListGetColumnAt(1)->iTextVerticalAlignment, 255);
        // With two columns the last index is 1. Setting an alignment at column 2 is ignored and
        // does not create the column, and asking for it gives null.
        EXPECT_EQ(list->ListGetColumnAt(2), nullptr);
        // Scripts give sizes in percent and the element keeps fractions, so 40 is stored as 0.4.
        // The two scroll-bar sizes below follow the same rule.
        EXPECT_FLOAT_EQ(list->ListGetIconsHeight(), 0.4f);
        EXPECT_FLOAT_EQ(list->ListGetVScrollBarWidth(), 0.1f);
        EXPECT_FLOAT_EQ(list->ListGetVScrollBarArrowsHeight(), 0.07f);
        // Red is the highest byte and alpha the lowest, so 1, 2, 3, 4 packs to 0x01020304.
        EXPECT_EQ(list->ListGetScrollBarForegroundColor().iRGBA, 0x01020304u);
        // The second arrow call passed an empty name for the top image, which removes the 'Wall'
        // set by the first call.
        EXPECT_EQ(TextureName(list->ListGetScrollBarImage(HUDElement::kListImageArrowTop)), "");
        // That same call passed an unknown name for the bottom image. A name that is not found
        // leaves the earlier image in place, unlike an empty one.
        EXPECT_EQ(TextureName(list->ListGetScrollBarImage(HUDElement::kListImageArrowBottom)), "Wall");
        // The middle name was nil and nothing had been set there before, so the slot stays empty.
        EXPECT_EQ(TextureName(list->ListGetScrollBarImage(HUDElement::kListImageBackgroundMiddle)), "");
        // The one name found is still applied although the first name of the same call was not.
        EXPECT_EQ(TextureName(list->ListGetScrollBarImage(HUDElement::kListImageBackgroundBottom)), "Wall");
        // Compares the whole vector, so it also shows that the unknown image names and the
        // out-of-range column logged nothing.
        EXPECT_EQ(errors, std::vector<std::string>{"5:TODO"}) << "one log for a component, none without";
        // The target moved at once; the position follows it frame after frame.
        EXPECT_FLOAT_EQ(list->ListGetVScrollTargetPos(), 0.25f);
        // The 16 rows, each an eighth of the list's height, make a content of two heights. One
        // height is visible, so the range is 0.5 of the content and 50 percent of it gives the
        // target 0.25. The position itself is untouched until the first advance, hence the exact
        // comparison with 0.
        EXPECT_EQ(list->ListGetVScrollPos(), 0.0f);
        // Starts at the position just checked, so the first step already has to move the list.
        float previous = 0.0f;
        // The number of steps is a balance: enough to come within 0.1 percent of the target, yet
        // few enough that each step still moves the position by an amount a float can show.
        for (int frame = 0; frame < 30; ++frame) {
            list->ListAdvanceVScrollPos(0.05f);
            // Strictly greater, so a step that stalls or goes back fails. With many more steps the
            // position could settle on its target and this check would fail for that reason alone.
            EXPECT_GT(list->ListGetVScrollPos(), previous);
            previous = list->ListGetVScrollPos();
        }
        // Reads the position back as a script sees it, in percent of the range: 0.25 of 0.5 is 50.
        // The upper bound rejects an overshoot, and the lower one allows for the small distance
        // still left.
        EXPECT_EQ(RunThrough(twins,
                             "local p = H.getListVerticalScrollPos ( H.getComponent ( u, 'L' ) ) "
                             "trace = tostring ( p > 49.9 and p <= 50 )"),
                  "true");
    }
    // Unhooks the callback while the vector still exists. A message logged after the test has
    // returned would otherwise be written through the static pointer into a destroyed object.
    Log::SetErrorCallback(nullptr);
}

// A removed row's components are destroyed with what they contain, the handles on them read as
// invalid in the same call, and the other rows' components stay.
TEST_F(AIScriptAPI_HUDList, RemovingARowDestroysItsComponents) {
    for (const char* twins : PackageTwins::kTwins) {
        SCOPED_TRACE(twins);
        MakeUsers();
        // Five components exist: l, p, q, b and c. The list has three children, p, c and b, since
        // q sits inside p. Removing row 1 destroys p with q, and c, which leaves l and b: two
        // components and one child. The position set on c afterwards goes through a dead handle
        // and must do nothing. Removing the remaining row destroys b, so only the list is left.
        EXPECT_EQ(
            RunThrough(
                twins,
                "local l = H.newComponent ( u, 3 ) H.addListItem ( l, 'a' ) H.addListItem ( l, 'b' ) "
                "local p = H.newComponent ( u, 1 ) local q = H.newComponent ( u, 2 ) "
                "H.setComponentContainer ( q, p ) local b = H.newComponent ( u, 2, 'Keep' ) "
                "local c = H.newComponent ( u, 4 ) "
                "trace = tostring ( H.setListItemChildAt ( l, 1, 0, p ) ) .. ' ' .. "
                "tostring ( H.setListItemChildAt ( l, 1, 2, c ) ) .. ' ' .. "
                "tostring ( H.setListItemChildAt ( l, 0, 1, b ) ) .. ' ' .. "
                "H.getContainerChildCount ( l ) .. ' ' .. H.getComponentCount ( u ) "
                "H.removeListItemAt ( l, 1 ) "
                "trace = trace .. ' ' .. H.getComponentCount ( u ) .. ' ' .. H.getContainerChildCount ( l ) "
                ".. ' ' .. tostring ( H.getComponentType ( p ) ) .. ' ' .. tostring ( H.getComponentType ( q ) ) "
                ".. ' ' .. tostring ( H.getComponentType ( c ) ) .. ' ' .. H.getComponentType ( b ) "
                "H.setComponentPosition ( c, 10, 10 ) H.removeListAllItems ( l ) "
                "trace = trace .. ' ' .. H.getComponentCount ( u ) .. ' ' .. tostring ( H.getComponentType ( b ) )"),
            "true true true 3 5 2 1 nil nil nil 2 1 nil");
        // Looks the component up by its tag as well, because a handle reading nil does not by
        // itself prove that the element has left the tree.
        EXPECT_EQ(CurrentTree().GetElement("Keep"), nullptr);
        // Destroying a nested component unlinks it from its parent and from the tree. This looks
        // for links left behind by either removal.
        EXPECT_TRUE(CurrentTree().CheckValidity());
    }
}

// A list cannot hold itself, one of its containers or another user's component in a cell: the
// cell stays empty and removing its row destroys nothing else. A component taken out of the list
// leaves its cell.
TEST_F(AIScriptAPI_HUDList, ACellHoldsOnlyAComponentTheListCanContain) {
    for (const char* twins : PackageTwins::kTwins) {
        SCOPED_TRACE(twins);
        MakeUsers();
        // The three refused cells still answer true: the result tells that the row and column
        // could be used, not that the component was taken, and the child count of 0 shows the
        // refusal. Then b goes into row 1 and is taken out again before the rows are removed, so
        // it survives with p and l, which makes 3 for this user. The other user keeps its 1.
        EXPECT_EQ(
            RunThrough(twins,
                       "local p = H.newComponent ( u, 1, 'P' ) local l = H.newComponent ( u, 3, 'L' ) "
                       "H.setComponentContainer ( l, p ) H.addListItem ( l, 'a' ) H.addListItem ( l, 'b' ) "
                       "local other = H.newComponent ( o, 2 ) local b = H.newComponent ( u, 2, 'B' ) "
                       "trace = tostring ( H.setListItemChildAt ( l, 0, 0, l ) ) .. ' ' .. "
                       "tostring ( H.setListItemChildAt ( l, 0, 1, p ) ) .. ' ' .. "
                       "tostring ( H.setListItemChildAt ( l, 0, 2, other ) ) .. ' ' .. "
                       "H.getContainerChildCount ( l ) H.setListItemChildAt ( l, 1, 0, b ) "
                       "H.setComponentContainer ( b, nil ) H.removeListAllItems ( l ) "
                       "trace = trace .. ' ' .. H.getComponentCount ( u ) .. ' ' .. H.getComponentCount ( o ) .. ' ' "
                       ".. H.getComponentTag ( b )"),
            "true true true 0 3 1 B");
        // Finds the button by tag after its former row has gone, to check the element behind the
        // handle that the script still used.
        HUDElement* button = CurrentTree().GetElement("B");
        // Fatal, because the next check dereferences the pointer.
        ASSERT_NE(button, nullptr);
        // Taking the button out with a nil container leaves it without a parent, and removing the
        // rows must not attach it anywhere else.
        EXPECT_EQ(button->GetParent(), nullptr);
        EXPECT_TRUE(CurrentTree().CheckValidity());
        // The other user's tree is checked too, since one of its components was offered to this
        // list and must not have been linked to it.
        EXPECT_TRUE(Tree(kOtherLocalUser).CheckValidity());
    }
}

// Bad input: a column of 10^9 is refused without growing the cells, 100,000 rows come and go
// (through the script twin; the native twin's harness looks each row up by name, so it takes
// 2,000), and a row removed while its component's handle is held leaves that handle harmless.
TEST_F(AIScriptAPI_HUDList, ListRowsTakeBadInput) {
    // The two passes differ only in the number of rows; the expected trace is the same because the
    // script compares its results with N instead of printing them.
    for (const char* twins : PackageTwins::kTwins) {
        SCOPED_TRACE(twins);
        MakeUsers();
        // Builds a std::string so that the name is compared by its characters and not by its
        // address. The count is text because it is pasted into the script as the value of N.
        const std::string rows = std::string(twins) == "scriptTwins" ? "100000" : "2000";
        // The first row plus N more gives N + 1 rows, the last at index N. With single selection,
        // selecting all rows ends with only that last one selected. The lone 0 in the trace is an
        // empty text followed by the width of a missing column. At the end the dead handle b is
        // offered twice, first to a list with no rows and then to a new row, and neither call may
        // add a child.
        EXPECT_EQ(RunThrough(twins,
                             "local N = " + rows +
                                 " local l = H.newComponent ( u, 3, 'L' ) H.addListItem ( l, 'a' ) "
                                 "H.setListItemTextAt ( l, 0, 1000000000, 'x' ) "
                                 "trace = tostring ( H.setListItemIconAt ( l, 0, 1000000000, 'Wall' ) ) .. ' ' .. "
                                 "tostring ( H.setListItemChildAt ( l, 0, 1000000000, H.newComponent ( u, 2 ) ) ) "
                                 ".. ' ' .. H.getListItemTextAt ( l, 0, 1000000000 ) .. "
                                 "H.getListColumnWidthAt ( l, 1000000000 ) H.setListColumnWidthAt ( l, 1000000000, 5 ) "
                                 "H.setListColumnTextAlignmentAt ( l, -1, 1, 1 ) "
                                 "for i = 1, N do H.addListItem ( l, 'r' .. i ) end "
                                 "H.enableListSingleSelection ( l, true ) H.selectListAllItems ( l, true ) "
                                 "trace = trace .. ' ' .. tostring ( H.getListItemCount ( l ) == N + 1 ) .. ' ' .. "
                                 "tostring ( H.getListSelectedItemAt ( l, 0 ) == N ) .. ' ' .. "
                                 "tostring ( H.getListItemTextAt ( l, N, 0 ) == 'r' .. N ) H.removeListAllItems ( l ) "
                                 "local b = H.newComponent ( u, 2 ) H.addListItem ( l, 'a' ) "
                                 "H.setListItemChildAt ( l, 0, 0, b ) H.removeListItemAt ( l, 0 ) "
                                 "H.setComponentPosition ( b, 1, 1 ) H.setListItemChildAt ( l, 0, 0, b ) "
                                 "H.addListItem ( l, 'b' ) H.setListItemChildAt ( l, 0, 0, b ) "
                                 "trace = trace .. ' ' .. H.getListItemCount ( l ) .. ' ' .. "
                                 "tostring ( H.getComponentType ( b ) ) .. ' ' .. H.getContainerChildCount ( l )"),
                  "false false 0 true true true 1 nil 0");
        // The list itself has outlived the removal of its rows, so its tag still finds it.
        HUDElement* list = List("L");
        ASSERT_NE(list, nullptr);
        // Row 0 is now the one added with the text 'b', after the earlier rows were removed.
        ASSERT_NE(list->ListGetItemAt(0), nullptr);
        // Offering the dead handle to column 0 leaves the single cell the row has there and adds
        // no other.
        EXPECT_EQ(list->ListGetItemAt(0)->aChildren.GetCount(), 1u);
        // The dead handle is stored as an empty cell and not as a pointer to the destroyed button,
        // which a later removal of the row would try to destroy again.
        EXPECT_EQ(list->ListGetItemAt(0)->aChildren[0], nullptr);
        // Runs last, so it covers the refused columns, the mass removal and the dead handle
        // together.
        EXPECT_TRUE(CurrentTree().CheckValidity());
    }
}

}  // namespace HUDPackageTest
