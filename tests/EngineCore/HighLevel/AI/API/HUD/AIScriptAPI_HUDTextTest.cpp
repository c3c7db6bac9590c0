// The "hud" package's text rows and the rows of labels, edit boxes, check boxes and buttons
// through both twins: one table of cases (defaults, percent and byte conversions, display ranges,
// texts and their conversions, the edit box's length limit and cursor in UTF-8 and ASCII, the
// shared text row mending a UTF-8 edit box's text, fonts, check icons and state, antialiasing,
// action slots, rows of one kind on another, container children), then what the tree keeps once
// an action in a slot is destroyed.
#include <gtest/gtest.h>

#include <string>

#include "EngineCore/HighLevel/HUD/HUDAction.h"
#include "tests/EngineCore/HighLevel/AI/API/HUD/HUDPackageFixture.h"

namespace HUDPackageTest {

namespace {
// R rounds to hundredths, P joins two results, L gives a text's length.
const char* const kTextHelpers =
    "local function R ( v ) local s = v * 100 + 0.5 return ( s - s % 1 ) / 100 end "
    "local function P ( a, b ) return tostring ( a ) .. ',' .. tostring ( b ) end "
    "local function L ( s ) return #s end ";
}  // namespace

TEST_F(AIScriptAPI_HUDTest, TextEdgeCasesThroughBothTwins) {
    const Case cases[] = {
        // A new label's text properties, then a bad handle's defaults.
        {"local l = H.newComponent ( u, hud.kComponentTypeLabel ) "
         "trace = '[' .. H.getLabelText ( l ) .. '] ' .. R ( H.getLabelTextHeight ( l ) ) .. ' ' .. "
         "R ( H.getLabelTextLetterSpacing ( l ) ) .. ' ' .. R ( H.getLabelTextLineSpacing ( l ) ) .. ' ' .. "
         "P ( H.getLabelTextAlignment ( l ) ) .. ' ' .. H.getLabelTextCase ( l ) .. H.getLabelTextEncoding ( l ) .. "
         "H.getLabelTextDirection ( l ) .. ' ' .. P ( H.getLabelTextDisplayRange ( l ) ) .. ' [' .. "
         "H.getLabelFontName ( l ) .. '] ' .. tostring ( H.isLabelTextAntialiasingEnabled ( l ) ) .. ' ' .. "
         "H.getLabelTextTotalLineCount ( l ) .. ' ' .. H.getEditTextMaxLength ( H.newComponent ( u, 6 ) ) "
         "local c = H.newTimer ( u ) "
         "trace = trace .. ' | [' .. H.getEditText ( c ) .. '] ' .. H.getCheckTextHeight ( c ) .. ' ' .. "
         "P ( H.getButtonTextAlignment ( c ) ) .. ' ' .. P ( H.getEditTextDisplayRange ( nil ) ) .. ' ' .. "
         "tostring ( H.setLabelFont ( c, '' ) ) .. ' ' .. tostring ( H.isEditSecure ( c ) ) .. ' ' .. "
         "H.getEditTextMaxLength ( c ) .. ' ' .. tostring ( H.getButtonOnClickAction ( c ) ) .. ' ' .. "
         "tostring ( H.getCheckState ( nil ) ) .. ' ' .. H.getButtonTextTotalLineCount ( c ) .. ' [' .. "
         "H.getEditTextBeforeCursor ( c ) .. ']'",
         "[] 50 5 5 0,0 000 0,65535 [] false 0 1024 | [] 0 0,0 0,65535 false false 0 nil false 0 []"},
        // Percent round trips, bytes and display ranges keep their low bits.
        {"local l = H.newComponent ( u, 4 ) H.setLabelTextHeight ( l, 12.5 ) H.setLabelTextLetterSpacing ( l, 33 ) "
         "H.setLabelTextLineSpacing ( l, -10 ) H.setLabelTextAlignment ( l, 257, -1 ) H.setLabelTextCase ( l, 300 ) "
         "H.setLabelTextEncoding ( l, hud.kEncodingUTF8 ) H.setLabelTextDirection ( l, 1.9 ) "
         "trace = R ( H.getLabelTextHeight ( l ) ) .. ' ' .. R ( H.getLabelTextLetterSpacing ( l ) ) .. ' ' .. "
         "R ( H.getLabelTextLineSpacing ( l ) ) .. ' ' .. P ( H.getLabelTextAlignment ( l ) ) .. ' ' .. "
         "H.getLabelTextCase ( l ) .. ' ' .. H.getLabelTextEncoding ( l ) .. ' ' .. H.getLabelTextDirection ( l ) "
         "H.setLabelTextDisplayRange ( l, -1, 70000 ) trace = trace .. ' ' .. P ( H.getLabelTextDisplayRange ( l ) ) "
         "H.setEditTextDisplayRange ( l, 0, -1 ) trace = trace .. ' ' .. P ( H.getLabelTextDisplayRange ( l ) ) "
         "H.setLabelTextAlignment ( l, hud.kAlignLeft, hud.kAlignTop ) "
         "trace = trace .. ' ' .. P ( H.getLabelTextAlignment ( l ) )",
         "12.5 33 -10 1,255 44 1 1 65535,4464 0,65535 1,4"},
        // Texts: a number through its text, nil and other values as the empty text, a label's text
        // whole, an edit box's cut to its maximum length with the cursor after it.
        {"local l = H.newComponent ( u, 4 ) local e = H.newComponent ( u, 6 ) local s = '' "
         "for i = 1, 200 do s = s .. '0123456789' end "
         "H.setLabelText ( l, 3.5 ) trace = H.getLabelText ( l ) H.setLabelText ( l, nil ) "
         "trace = trace .. ' [' .. H.getLabelText ( l ) .. '] ' H.setLabelText ( l, s ) H.setEditText ( e, s ) "
         "H.setCheckText ( l, { } ) trace = trace .. '[' .. H.getButtonText ( l ) .. '] ' H.setLabelText ( l, s ) "
         "trace = trace .. L ( H.getLabelText ( l ) ) .. ' ' .. L ( H.getEditText ( e ) ) .. ' ' .. "
         "H.getEditCursorPosition ( e )",
         "3.5 [] [] 2000 1024 1024"},
        // A text is stored whole and read back as far as its first NUL byte.
        {"local l = H.newComponent ( u, 4 ) H.setLabelText ( l, 'ab\\0cd' ) "
         "trace = L ( H.getLabelText ( l ) ) .. ' ' .. H.getButtonText ( l ) .. ' ' .. "
         "H.getLabelTextTotalLineCount ( l )",
         "2 ab 0"},
        // A new maximum does not cut the text; the next text is cut to it.
        {"local e = H.newComponent ( u, 6 ) H.setEditText ( e, 'abcdef' ) H.setEditTextMaxLength ( e, 4 ) "
         "trace = H.getEditText ( e ) .. ' ' .. H.getEditTextMaxLength ( e ) H.setEditText ( e, 'uvwxyz' ) "
         "trace = trace .. ' ' .. H.getEditText ( e ) .. ' ' .. H.getEditCursorPosition ( e ) "
         "H.setEditTextMaxLength ( e, 65540 ) trace = trace .. ' ' .. H.getEditTextMaxLength ( e )",
         "abcdef 4 uvwx 4 4"},
        // The cursor counts characters in UTF-8 and bytes in ASCII; it stops at the end.
        {"local e = H.newComponent ( u, 6 ) H.setEditTextEncoding ( e, hud.kEncodingUTF8 ) "
         "H.setEditText ( e, 'h\\195\\169llo' ) H.setEditCursorPosition ( e, 2 ) "
         "trace = H.getEditCursorPosition ( e ) .. ' ' .. L ( H.getEditTextBeforeCursor ( e ) ) .. ' ' .. "
         "H.getEditTextAfterCursor ( e ) H.setEditTextEncoding ( e, hud.kEncodingASCII ) "
         "H.setEditCursorPosition ( e, 2 ) trace = trace .. ' ' .. H.getEditCursorPosition ( e ) .. ' ' .. "
         "L ( H.getEditTextBeforeCursor ( e ) ) H.setEditText ( e, 'hello' ) H.setEditCursorPosition ( e, 100 ) "
         "trace = trace .. ' ' .. H.getEditCursorPosition ( e ) .. ' ' .. H.getEditTextBeforeCursor ( e ) .. ' [' "
         ".. H.getEditTextAfterCursor ( e ) .. '] ' H.setEditCursorPosition ( e, 1 ) "
         "trace = trace .. H.getEditTextBeforeCursor ( e ) .. ' ' .. H.getEditTextAfterCursor ( e )",
         "2 3 llo 2 2 5 hello [] h ello"},
        // The text row every kind shares reaches an edit box too: a UTF-8 one mends what it is
        // given (a byte that starts no character reads as Latin-1), keeps it whole and keeps its
        // cursor within it.
        {"local e = H.newComponent ( u, 6 ) H.setEditTextEncoding ( e, hud.kEncodingUTF8 ) "
         "H.setEditText ( e, 'abcdef' ) H.setLabelText ( e, 'a\\255\\195' ) "
         "trace = H.getEditText ( e ) .. ' ' .. L ( H.getEditText ( e ) ) .. ' ' .. H.getEditCursorPosition ( e ) "
         "H.setButtonText ( e, '\\226\\130' ) "
         "trace = trace .. ' ' .. L ( H.getEditText ( e ) ) .. ' ' .. H.getEditCursorPosition ( e )",
         "a\xC3\xBF\xC3\x83 5 3 4 2"},
        // The cursor rows act on edit boxes alone.
        {"local l = H.newComponent ( u, 4 ) H.setLabelText ( l, 'hello' ) H.setEditCursorPosition ( l, 2 ) "
         "trace = H.getEditCursorPosition ( l ) .. ' [' .. H.getEditTextBeforeCursor ( l ) .. '] [' .. "
         "H.getEditTextAfterCursor ( l ) .. ']'",
         "0 [] []"},
        // Fonts: a known name attaches, one that loads nothing keeps it, no name removes it.
        {"local l = H.newComponent ( u, 4 ) "
         "trace = tostring ( H.setLabelFont ( l, 'Sans' ) ) .. ' ' .. H.getLabelFontName ( l ) .. ' ' .. "
         "tostring ( H.setLabelFont ( l, '../Up' ) ) .. ' ' .. H.getLabelFontName ( l ) .. ' ' .. "
         "tostring ( H.setEditFont ( l, '' ) ) .. ' [' .. H.getCheckFontName ( l ) .. '] ' .. "
         "tostring ( H.setButtonFont ( l, 'Sans' ) ) .. ' ' .. tostring ( H.setLabelFont ( l, nil ) ) .. ' [' .. "
         "H.getButtonFontName ( l ) .. ']'",
         "true Sans false Sans true [] true true []"},
        // Check icons: true when a named icon was found; the state shares the secure bit and runs
        // no action.
        {"local c = H.newComponent ( u, hud.kComponentTypeCheck ) "
         "trace = tostring ( H.setCheckIcons ( c, '', nil ) ) .. ' ' .. "
         "tostring ( H.setCheckIcons ( c, 'Wall', '../Up' ) ) .. ' ' .. "
         "tostring ( H.setCheckIcons ( c, '../Up', '../Up' ) ) "
         "H.setCheckOnCheckedAction ( c, H.newAction ( u ) ) H.setCheckState ( c, true ) "
         "trace = trace .. ' ' .. tostring ( H.getCheckState ( c ) ) .. ' ' .. tostring ( H.isEditSecure ( c ) ) "
         "H.setEditSecure ( c, false ) trace = trace .. ' ' .. tostring ( H.getCheckState ( c ) )",
         "false true false true true false"},
        // Antialiasing follows the truth of its argument; 0 is true.
        {"local l = H.newComponent ( u, 4 ) H.enableLabelTextAntialiasing ( l, 0 ) "
         "trace = tostring ( H.isLabelTextAntialiasingEnabled ( l ) ) .. ' ' .. "
         "tostring ( H.isButtonTextAntialiasingEnabled ( l ) ) H.enableEditTextAntialiasing ( l, nil ) "
         "trace = trace .. ' ' .. tostring ( H.isCheckTextAntialiasingEnabled ( l ) )",
         "true true false"},
        // Action slots: nil keeps the action; rows of one kind fill the same slot of another.
        {"local b = H.newComponent ( u, 2 ) local c = H.newComponent ( u, 15 ) local a = H.newAction ( u, 'A' ) "
         "local z = H.newAction ( u, 'Z' ) trace = tostring ( H.getButtonOnClickAction ( b ) ) "
         "H.setButtonOnClickAction ( b, a ) H.setButtonOnClickAction ( b, nil ) H.setButtonOnClickedAction ( b, z ) "
         "H.setButtonOnClickAction ( c, z ) H.setEditOnChangedAction ( c, a ) "
         "trace = trace .. ' ' .. H.getActionTag ( H.getButtonOnClickAction ( b ) ) .. ' ' .. "
         "H.getActionTag ( H.getButtonOnClickedAction ( b ) ) .. ' ' .. "
         "H.getActionTag ( H.getButtonOnClickAction ( c ) ) .. ' ' .. H.getActionTag ( H.getButtonOnClickedAction ( c "
         ") )",
         "nil A Z Z A"},
        // Rows of one kind read and write the same property of another.
        {"local l = H.newComponent ( u, 4 ) H.setButtonTextHeight ( l, 20 ) H.setCheckText ( l, 'x' ) "
         "trace = R ( H.getLabelTextHeight ( l ) ) .. ' ' .. H.getLabelText ( l ) .. ' ' .. "
         "R ( H.getEditTextHeight ( l ) )",
         "20 x 20"},
        // Container children in ascending z-order; the clip bit is the secure bit.
        {"local p = H.newComponent ( u, 1 ) local a = H.newComponent ( u, 2, 'a' ) "
         "local b = H.newComponent ( u, 2, 'b' ) H.setComponentZOrder ( a, 200 ) H.setComponentZOrder ( b, 10 ) "
         "H.setComponentContainer ( a, p ) H.setComponentContainer ( b, p ) H.setEditSecure ( p, true ) "
         "trace = H.getContainerChildCount ( p ) .. ' ' .. H.getComponentTag ( H.getContainerChildAt ( p, 0 ) ) .. "
         "' ' .. tostring ( H.getContainerChildAt ( p, 2 ) ) .. ' ' .. tostring ( H.getContainerClipChildren ( p ) )",
         "2 b nil true"},
    };
    for (const Case& c : cases) {
        for (const char* twins : PackageTwins::kTwins) {
            MakeUsers();
            EXPECT_EQ(RunThrough(twins, std::string(kTextHelpers) + c.szStatements), c.szTrace)
                << twins << ": " << c.szStatements;
            EXPECT_TRUE(CurrentTree().CheckValidity()) << twins << ": " << c.szStatements;
        }
    }
}

// A destroyed action leaves no slot, timer or default holding it: the button's getters give nil
// and nothing is left for a click to run. Setting a check box's state runs none of its actions.
TEST_F(AIScriptAPI_HUDTest, DestroyingAnActionEmptiesTheSlotsHoldingIt) {
    for (const char* twins : PackageTwins::kTwins) {
        MakeUsers();
        EXPECT_EQ(RunThrough(twins,
                             "local b = H.newComponent ( u, 2, 'B' ) local a = H.newAction ( u, 'A' ) "
                             "H.setButtonOnClickAction ( b, a ) H.setButtonOnClickedAction ( b, a ) "
                             "H.addComponentEventHandler ( b, hud.kEventTypeMouseEnter, a ) "
                             "H.destroyAction ( a ) trace = tostring ( H.getButtonOnClickAction ( b ) ) .. ' ' .. "
                             "tostring ( H.getButtonOnClickedAction ( b ) )"),
                  "nil nil")
            << twins;
        const HUDElement* button = CurrentTree().GetElement("B");
        ASSERT_NE(button, nullptr) << twins;
        EXPECT_EQ(button->GetFirstAction(), nullptr) << twins;
        EXPECT_EQ(button->GetSecondAction(), nullptr) << twins;
        EXPECT_EQ(button->GetEventAction(HUDElement::kEventTypeMouseEnter), nullptr) << twins;
        EXPECT_TRUE(CurrentTree().CheckValidity()) << twins;
        // The label icon's row, which native code does not reach: no name removes the icon.
        if (std::string(twins) == "scriptTwins")
            EXPECT_EQ(RunThrough(twins,
                                 "trace = tostring ( H.setLabelIcon ( H.newComponent ( u, 4 ), nil ) ) .. ' ' .. "
                                 "tostring ( H.setLabelIcon ( H.newComponent ( u, 4 ), '../Up' ) )"),
                      "true false");
        // Checking a box from a script runs neither of its actions.
        RunThrough(twins,
                   "local c = H.newComponent ( u, 15 ) H.setCheckOnCheckedAction ( c, H.newAction ( u ) ) "
                   "H.setCheckOnUncheckedAction ( c, H.newAction ( u ) ) H.setCheckState ( c, true ) "
                   "H.setCheckState ( c, false )");
        EXPECT_EQ(CurrentTree().GetRunningActions().GetCount(), 0u) << twins;
    }
}

// Bad input: a text of 1 MiB, invalid and cut UTF-8 (taken as Latin-1 by a UTF-8 edit box, which
// keeps its text well-formed), display ranges past the text and fonts that load nothing: no crash,
// no read past the text, the tree stays sound.
TEST_F(AIScriptAPI_HUDTest, TextRowsTakeBadInput) {
    for (const char* twins : PackageTwins::kTwins) {
        MakeUsers();
        EXPECT_EQ(
            RunThrough(twins,
                       "local s = 'x' for i = 1, 20 do s = s .. s end "
                       "local l = H.newComponent ( u, 4, 'L' ) local e = H.newComponent ( u, 6 ) "
                       "H.setLabelFont ( l, 'Sans' ) H.setLabelText ( l, s ) H.setEditText ( e, s ) "
                       "H.setLabelTextDisplayRange ( l, 5000000, 3 ) "
                       "local n = H.getLabelTextTotalLineCount ( l ) "
                       "trace = #H.getEditText ( e ) .. ' ' .. type ( n ) .. ' ' "
                       ".. tostring ( H.setEditFont ( e, '../../x' ) ) .. ' [' .. H.getEditFontName ( e ) .. '] ' "
                       "H.setEditTextEncoding ( e, hud.kEncodingUTF8 ) H.setEditText ( e, 'a\\255b' ) "
                       "H.setEditCursorPosition ( e, 3 ) trace = trace .. H.getEditCursorPosition ( e ) .. ' ' "
                       ".. #H.getEditTextBeforeCursor ( e ) .. ' ' H.setEditText ( e, 'a\\248' ) "
                       "H.setEditCursorPosition ( e, 9 ) "
                       "trace = trace .. #H.getEditTextBeforeCursor ( e ) .. ' ' .. "
                       "H.getEditCursorPosition ( e ) H.setEditText ( e, '\\195' ) "
                       "H.setEditCursorPosition ( e, 1 ) trace = trace .. ' ' .. #H.getEditTextAfterCursor ( e )"),
            "1024 number false [] 3 4 3 2 0")
            << twins;
        // The whole text reached the label (natives pass strings through their pool).
        const HUDElement* label = CurrentTree().GetElement("L");
        ASSERT_NE(label, nullptr) << twins;
        if (std::string(twins) == "scriptTwins") EXPECT_EQ(label->GetText().GetLength(), 1048577u);
        EXPECT_TRUE(CurrentTree().CheckValidity()) << twins;
    }
}

}  // namespace HUDPackageTest
