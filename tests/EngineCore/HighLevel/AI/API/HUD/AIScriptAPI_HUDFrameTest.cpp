// What a script's component rows show: the current user's HUD, built through either twin, drawn
// by the HUD pass over a 640 x 480 view on Mesa's llvmpipe and read back at its edges; the line
// counts of labels against a dynamic font's advances; clicks on a drawn list and a drawn button
// through the input device.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "EngineCore/HighLevel/Graphics/Fonts/GFXFont.h"
#include "tests/EngineCore/HighLevel/AI/API/HUD/HUDFrameFixture.h"

namespace HUDPackageTest {

TEST_F(AIScriptAPI_HUDFrame, AComponentAtTheTopLeftCoversTheTopLeftQuarter) {
    // Red at alpha 255 faded by opacity 128: the HUD doubles red, green and blue (255 stays 255)
    // and blends the result over black at 255 x 128 / 255.
    const float faded = 255.0f * (128.0f / 255.0f);
    const u32 fadedRed = u32(std::lround(std::fmin(255.0f, 2.0f * 255.0f) * faded / 255.0f)) << 16;
    for (const char* twins : PackageTwins::kTwins) {
        SCOPED_TRACE(twins);
        MakeUsers();
        EXPECT_EQ(RunThrough(twins,
                             "local c = H.newComponent ( u, hud.kComponentTypePicture, 'Red' ) "
                             "H.setComponentPosition ( c, 0, 100 ) H.setComponentOrigin ( c, hud.kOriginTopLeft ) "
                             "H.setComponentSize ( c, 50, 50 ) H.setComponentBackgroundColor ( c, 255, 0, 0, 255 ) "
                             "H.setComponentBorderColor ( c, 0, 0, 0, 0 ) trace = H.getComponentCount ( u )"),
                  "1");
        DrawFrame();
        // Inside at its four inner corners and its centre; outside just past its right and lower
        // edges.
        const int inside[][2] = {{0, 479}, {319, 479}, {0, 240}, {319, 240}, {160, 360}};
        for (const auto& p : inside) EXPECT_EQ(FramePixel(p[0], p[1]), 0xFF0000u) << p[0] << ", " << p[1];
        const int outside[][2] = {{320, 479}, {320, 240}, {0, 239}, {319, 239}, {639, 0}};
        for (const auto& p : outside) EXPECT_EQ(FramePixel(p[0], p[1]), 0u) << p[0] << ", " << p[1];

        // Turned a quarter about its centre and half transparent: 240 wide and 320 high on
        // screen, centred where it was.
        RunThrough(twins,
                   "local c = H.getComponent ( u, 'Red' ) H.setComponentRotation ( c, 90 ) "
                   "H.setComponentOpacity ( c, 128 )");
        DrawFrame();
        const int turned[][2] = {{160, 360}, {45, 360}, {275, 360}, {160, 205}, {160, 479}};
        for (const auto& p : turned)
            EXPECT_TRUE(NearColor(FramePixel(p[0], p[1]), fadedRed))
                << p[0] << ", " << p[1] << ": " << std::hex << FramePixel(p[0], p[1]);
        const int uncovered[][2] = {{35, 360}, {285, 360}, {160, 195}, {320, 479}};
        for (const auto& p : uncovered) EXPECT_EQ(FramePixel(p[0], p[1]), 0u) << p[0] << ", " << p[1];
    }
}

// A press of the first button on the third row of a drawn list toggles that row and queues the
// list's selection action once; with finger scrolling the toggle waits for the release. The
// pointer is in window space, y up: the list fills the view and its rows are an eighth of it.
TEST_F(AIScriptAPI_HUDFrame, AClickOnTheThirdRowOfADrawnListTogglesIt) {
    ASSERT_TRUE(StartInput());
    for (const bool finger : {false, true}) {
        for (const char* twins : PackageTwins::kTwins) {
            SCOPED_TRACE(std::string(twins) + (finger ? " finger" : " click"));
            MakeUsers();
            HUDAction* selected = SleepingAction("Selected");
            ASSERT_NE(selected, nullptr);
            EXPECT_EQ(RunThrough(twins, std::string("local l = H.newComponent ( u, hud.kComponentTypeList, 'L' ) "
                                                    "H.setComponentPosition ( l, 50, 50 ) "
                                                    "H.setComponentSize ( l, 100, 100 ) "
                                                    "for i = 1, 5 do H.addListItem ( l, 'row' .. i ) end "
                                                    "H.enableListFingerScrolling ( l, ") +
                                            (finger ? "true" : "false") +
                                            " ) H.setListOnSelectionChangedAction ( l, H.getAction ( u, 'Selected' ) ) "
                                            "trace = H.getListSelectedItemCount ( l )"),
                      "0");
            const HUDElement* list = CurrentTree().GetElement("L");
            ASSERT_NE(list, nullptr);
            DrawFrame();
            Click(-0.5f, 0.375f, true);
            EXPECT_EQ(list->ListIsItemSelectedAt(2), !finger) << "on the press";
            EXPECT_EQ(CurrentTree().GetRunningActions().GetCount(), finger ? 0u : 1u);
            for (int held = 0; held < 2; ++held) Click(-0.5f, 0.375f, true);
            Click(-0.5f, 0.375f, false);
            EXPECT_TRUE(list->ListIsItemSelectedAt(2));
            EXPECT_EQ(list->ListGetSelectedItemCount(), 1u);
            ASSERT_EQ(CurrentTree().GetRunningActions().GetCount(), 1u) << "queued once";
            EXPECT_EQ(CurrentTree().GetRunningActions()[0], selected);
            CurrentTree().StopAllActions(false);
        }
    }
}

// A click on a drawn button runs the action in its slot; once that action is destroyed from a
// script, the slot reads nil and a click runs nothing.
TEST_F(AIScriptAPI_HUDFrame, AClickRunsNoDestroyedActionOfAButton) {
    ASSERT_TRUE(StartInput());
    for (const char* twins : PackageTwins::kTwins) {
        SCOPED_TRACE(twins);
        MakeUsers();
        ASSERT_NE(SleepingAction("Live"), nullptr);
        ASSERT_NE(SleepingAction("Gone"), nullptr);
        EXPECT_EQ(RunThrough(twins,
                             "local b = H.newComponent ( u, hud.kComponentTypeButton, 'B' ) "
                             "H.setComponentPosition ( b, 50, 50 ) H.setComponentSize ( b, 100, 100 ) "
                             "H.setButtonOnClickAction ( b, H.getAction ( u, 'Live' ) ) "
                             "trace = H.getActionTag ( H.getButtonOnClickAction ( b ) )"),
                  "Live");
        DrawFrame();
        Click(0.0f, 0.0f, true);
        Click(0.0f, 0.0f, false);
        ASSERT_EQ(CurrentTree().GetRunningActions().GetCount(), 1u) << "the click reaches the button";
        CurrentTree().StopAllActions(false);
        EXPECT_EQ(RunThrough(twins,
                             "local b = H.getComponent ( u, 'B' ) local a = H.getAction ( u, 'Gone' ) "
                             "H.setButtonOnClickAction ( b, a ) H.setButtonOnClickedAction ( b, a ) "
                             "H.destroyAction ( a ) trace = tostring ( H.getButtonOnClickAction ( b ) ) .. ' ' .. "
                             "tostring ( H.getButtonOnClickedAction ( b ) )"),
                  "nil nil");
        DrawFrame();
        Click(0.0f, 0.0f, true);
        Click(0.0f, 0.0f, false);
        EXPECT_EQ(CurrentTree().GetRunningActions().GetCount(), 0u);
    }
}

// The lines of a long text in labels of three widths, as the rows count them, against the text
// broken here word by word with the dynamic font's own advances: a word stays on its line while
// its last glyph ends before the label's width (text heights and letter spacing as set), and
// moves to the next line otherwise.
TEST_F(AIScriptAPI_HUDFrame, LineCountsFollowTheFontsAdvancesAtThreeWidths) {
    const std::string text =
        "the quick brown fox jumps over the lazy dog while seven wizards hex every vexed "
        "jockey and a big fjord quiz makes my lawn sway under the moon";
    GFXFont* font = static_cast<GFXFont*>(pFont);
    font->SetType(GFXFont::kFontTypeDynamic);
    ASSERT_TRUE(font->DynamicFontImportData(String("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")));
    const float widths[] = {90.0f, 45.0f, 20.0f};
    const float height = 10.0f, textHeight = 0.5f, letterSpacing = 0.05f;
    for (const char* twins : PackageTwins::kTwins) {
        SCOPED_TRACE(twins);
        MakeUsers();
        // The whole view, as a game frame gives it: the HUD's aspect is the view's, 4 / 3.
        CurrentTree().SetViewport(GFXViewport());
        std::string statements =
            "for _, w in ipairs ( { 90, 45, 20 } ) do "
            "local l = H.newComponent ( u, hud.kComponentTypeLabel, 'W' .. w ) "
            "H.setComponentSize ( l, w, 10 ) H.setLabelTextHeight ( l, 50 ) "
            "H.setLabelTextLetterSpacing ( l, 5 ) H.setLabelText ( l, '" +
            text + "' ) H.setLabelFont ( l, 'Sans' ) end";
        RunThrough(twins, statements);
        const std::string counted =
            RunThrough(twins,
                       "trace = '' for _, w in ipairs ( { 90, 45, 20 } ) do "
                       "trace = trace .. H.getLabelTextTotalLineCount ( H.getComponent ( u, 'W' .. w ) ) .. ' ' end");
        std::ostringstream expected;
        for (const float width : widths) {
            // The label's width in its text heights: its width over its height on screen.
            const float box = (width * 640.0f) / (height * 480.0f) / textHeight;
            const auto advance = [font](char c) {
                const u16 glyph = font->GetGlyphIndexFromCharCode(u8(c));
                return font->GetGlyphScale() * (font->GetGlyphWidth(glyph) + font->GetGlyphXOffset(glyph));
            };
            u32 lines = 1;
            float x = 0.0f;
            std::istringstream words(text);
            for (std::string word; words >> word;) {
                // The glyphs it adds, the blank before it first unless it starts the line.
                float end = x;
                if (x > 0.0f) end += advance(' ') + letterSpacing;
                for (size_t i = 0; i + 1 < word.size(); ++i) end += advance(word[i]) + letterSpacing;
                end += advance(word.back());
                if (x > 0.0f && end >= box) {
                    ++lines;
                    end = 0.0f;
                    for (size_t i = 0; i + 1 < word.size(); ++i) end += advance(word[i]) + letterSpacing;
                    end += advance(word.back());
                }
                ASSERT_LT(end, box) << "every word fits a line: " << word;
                x = end + letterSpacing;
            }
            expected << lines << ' ';
        }
        EXPECT_EQ(counted, expected.str());
        EXPECT_NE(counted, "1 1 1 ") << "the widths break the text";
    }
}

}  // namespace HUDPackageTest
