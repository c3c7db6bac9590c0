// HUD edit boxes and the other kinds: the cursor and the text edited over ASCII and UTF-8
// characters (invalid and cut sequences included), the length limit, the nearest character to a
// point in a real font, the reference setters and the slider thumb in its four directions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineCore/HighLevel/HUD/HUDTree.h"
#include "tests/EngineCore/HighLevel/Graphics/Fonts/GFXFontFixture.h"
#include "tests/support/KernelTestFixture.h"

namespace Velmora {
namespace EngineCore {
namespace {

class HUDElementEditTest : public KernelTestFixture {
protected:
    void SetUp() override {
        KernelTestFixture::SetUp();
        ASSERT_TRUE(Alloc(pTree, true, "tests/HUDElementEdit", __LINE__, Memory::kCategoryHUD));
        pEdit = pTree->CreateElement(HUDElement::kTypeEdit, "edit");
        ASSERT_NE(pEdit, nullptr);
    }
    void TearDown() override {
        pTree->Release();
        KernelTestFixture::TearDown();
    }
    std::string Text() const { return pEdit->GetText().GetText(); }

    HUDTree* pTree = nullptr;
    HUDElement* pEdit = nullptr;
};

// "a", e acute (2 bytes), the euro sign (3 bytes), "b".
const char* const kMixed =
    "a\xC3\xA9\xE2\x82\xAC"
    "b";

TEST_F(HUDElementEditTest, EditingMovesOverWholeCharactersInUTF8AndBytesInASCII) {
    enum Op { kIncrease, kDecrease, kRemoveBefore, kRemoveAfter, kInsert, kSetInCharacters };
    const struct {
        const char* name;
        const char* text;
        u16 cursor;
        Op op;
        const char* insert;
        u16 position;
        const char* utf8Text;
        u16 utf8Cursor;
        const char* asciiText;
        u16 asciiCursor;
    } cases[] = {
        {"forward onto e acute", kMixed, 1, kIncrease, nullptr, 0, kMixed, 3, kMixed, 2},
        {"forward over e acute", kMixed, 3, kIncrease, nullptr, 0, kMixed, 6, kMixed, 4},
        {"back over the euro sign", kMixed, 6, kDecrease, nullptr, 0, kMixed, 3, kMixed, 5},
        {"back over e acute", kMixed, 3, kDecrease, nullptr, 0, kMixed, 1, kMixed, 2},
        {"backspace after e acute", kMixed, 3, kRemoveBefore, nullptr, 0,
         "a\xE2\x82\xAC"
         "b",
         1,
         "a\xC3\xE2\x82\xAC"
         "b",
         2},
        {"delete the euro sign", kMixed, 3, kRemoveAfter, nullptr, 0,
         "a\xC3\xA9"
         "b",
         3,
         "a\xC3\xA9\x82\xAC"
         "b",
         3},
        {"backspace at the start", kMixed, 0, kRemoveBefore, nullptr, 0, kMixed, 0, kMixed, 0},
        {"delete at the end", kMixed, 7, kRemoveAfter, nullptr, 0, kMixed, 7, kMixed, 7},
        {"insert e acute", kMixed, 1, kInsert, "\xC3\xA9", 0,
         "a\xC3\xA9\xC3\xA9\xE2\x82\xAC"
         "b",
         3,
         "a\xC3\xA9\xC3\xA9\xE2\x82\xAC"
         "b",
         2},
        {"insert the euro sign at the end", "ab", 2, kInsert, "\xE2\x82\xAC", 0, "ab\xE2\x82\xAC", 5, "ab\xE2\x82\xAC",
         3},
        {"insert into nothing", "", 0, kInsert, "x", 0, "x", 1, "x", 1},
        {"two characters in", kMixed, 0, kSetInCharacters, nullptr, 2, kMixed, 3, kMixed, 2},
        {"characters past the end", kMixed, 0, kSetInCharacters, nullptr, 40, kMixed, 7, kMixed, 7},
        {"a stray continuation byte is passed",
         "\xA9"
         "ab",
         0, kIncrease, nullptr, 0,
         "\xA9"
         "ab",
         1,
         "\xA9"
         "ab",
         1},
        {"a stray continuation byte is removed",
         "\xA9"
         "ab",
         0, kRemoveAfter, nullptr, 0, "ab", 0, "ab", 0},
        {"a cut sequence counts the bytes left", "ab\xE2\x82", 2, kIncrease, nullptr, 0, "ab\xE2\x82", 4, "ab\xE2\x82",
         3},
        {"a cut sequence is removed whole", "ab\xF0\x9F", 2, kRemoveAfter, nullptr, 0, "ab", 2, "ab\x9F", 2},
    };
    for (const u8 encoding : {HUDElement::kEncodingUTF8, HUDElement::kEncodingASCII}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << (encoding == HUDElement::kEncodingUTF8 ? " utf-8" : " ascii"));
            pEdit->EditSetTextEncoding(encoding);
            pEdit->EditSetText(String(""));
            pEdit->EditSetText(String(c.text));
            pEdit->EditSetCursorPos(c.cursor, false);
            ASSERT_EQ(pEdit->EditGetCursorPos(false), c.cursor);
            switch (c.op) {
                case kIncrease:
                    pEdit->EditIncreaseCursorPos();
                    break;
                case kDecrease:
                    pEdit->EditDecreaseCursorPos();
                    break;
                case kRemoveBefore:
                    pEdit->EditRemoveCharBeforeCursor();
                    break;
                case kRemoveAfter:
                    pEdit->EditRemoveCharAfterCursor();
                    break;
                case kInsert:
                    pEdit->EditAddCharAfterCursor(c.insert, u32(strlen(c.insert)));
                    break;
                case kSetInCharacters:
                    pEdit->EditSetCursorPos(c.position, true);
                    break;
            }
            const bool utf8 = encoding == HUDElement::kEncodingUTF8;
            EXPECT_EQ(Text(), utf8 ? c.utf8Text : c.asciiText);
            EXPECT_EQ(pEdit->EditGetCursorPos(false), utf8 ? c.utf8Cursor : c.asciiCursor);
        }
    }
}

TEST_F(HUDElementEditTest, TheCursorIsReadInCharactersOrBytes) {
    pEdit->EditSetText(String(kMixed));
    const struct {
        u16 bytes;
        u16 utf8Characters;
    } cases[] = {{0, 0}, {1, 1}, {3, 2}, {6, 3}, {7, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        pEdit->EditSetTextEncoding(HUDElement::kEncodingUTF8);
        pEdit->EditSetCursorPos(c.bytes, false);
        EXPECT_EQ(pEdit->EditGetCursorPos(true), c.utf8Characters);
        EXPECT_EQ(pEdit->EditGetCursorPos(false), c.bytes);
        pEdit->EditSetTextEncoding(HUDElement::kEncodingASCII);
        EXPECT_EQ(pEdit->EditGetCursorPos(true), c.bytes);
    }
    pEdit->EditSetText(String("abc"));
    EXPECT_STREQ(pEdit->EditGetTextBeforeCursor().GetText(), "abc");
    EXPECT_TRUE(pEdit->EditGetTextAfterCursor().IsEmpty());
    pEdit->EditSetCursorPos(1, false);
    EXPECT_STREQ(pEdit->EditGetTextBeforeCursor().GetText(), "a");
    EXPECT_STREQ(pEdit->EditGetTextAfterCursor().GetText(), "bc");
    pEdit->EditSetSelectionStart(40);
    EXPECT_EQ(pEdit->EditGetSelectionStart(), 4);
    EXPECT_EQ(pEdit->EditGetSelectionEnd(), HUDElement::kEditNoSelection);
}

TEST_F(HUDElementEditTest, TheLengthLimitCutsTextsAndRefusesWholeSequences) {
    pEdit->EditSetTextEncoding(HUDElement::kEncodingUTF8);
    pEdit->EditSetText(String(std::string(2000, 'x').c_str()));
    EXPECT_EQ(pEdit->GetText().GetCharCount(), 1024u);
    EXPECT_EQ(pEdit->EditGetCursorPos(false), 1024);
    pEdit->EditAddCharAfterCursor('y');
    EXPECT_EQ(pEdit->GetText().GetCharCount(), 1024u);

    // Two bytes left: a 3-byte character is refused whole, a 2-byte one fits.
    pEdit->EditSetText(String(std::string(1022, 'x').c_str()));
    pEdit->EditSetCursorPos(0, false);
    pEdit->EditAddCharAfterCursor("\xE2\x82\xAC", 3);
    EXPECT_EQ(pEdit->GetText().GetCharCount(), 1022u);
    EXPECT_EQ(pEdit->EditGetCursorPos(false), 0);
    pEdit->EditAddCharAfterCursor("\xC3\xA9", 2);
    EXPECT_EQ(pEdit->GetText().GetCharCount(), 1024u);
    EXPECT_EQ(pEdit->EditGetCursorPos(false), 2);
    EXPECT_EQ(Text().substr(0, 3), "\xC3\xA9x");
}

// Every step over a broken text stays within its bytes (AddressSanitizer watches the reads) and
// still reaches both ends.
TEST_F(HUDElementEditTest, BrokenUTF8NeverReadsPastTheTextNorSticks) {
    const char* const texts[] = {
        "\xC3",        "\xF7\x80", "a\xFD", "\x80\x80\x80", "\xFF\xFE", "\xE2\x82", "\xFC\x80\x80\x80\x80\x80\x80",
        "\xC3\xA9\xBF"};
    pEdit->EditSetTextEncoding(HUDElement::kEncodingUTF8);
    for (const char* text : texts) {
        SCOPED_TRACE(testing::PrintToString(std::string(text)));
        const u16 length = u16(strlen(text));
        pEdit->EditSetText(String(text));
        pEdit->EditSetCursorPos(0, false);
        for (u16 step = 0; step < length && pEdit->EditGetCursorPos(false) < length; ++step)
            pEdit->EditIncreaseCursorPos();
        EXPECT_EQ(pEdit->EditGetCursorPos(false), length);
        EXPECT_LE(pEdit->EditGetCursorPos(true), length);
        pEdit->EditSetCursorPos(length, true);
        EXPECT_EQ(pEdit->EditGetCursorPos(false), length);
        for (u16 step = 0; step < length && pEdit->EditGetCursorPos(false) > 0; ++step) pEdit->EditDecreaseCursorPos();
        EXPECT_EQ(pEdit->EditGetCursorPos(false), 0);
        for (u16 step = 0; step < length && !pEdit->GetText().IsEmpty(); ++step) pEdit->EditRemoveCharAfterCursor();
        EXPECT_TRUE(pEdit->GetText().IsEmpty());
        pEdit->EditSetText(String(text));
        for (u16 step = 0; step < length && !pEdit->GetText().IsEmpty(); ++step) pEdit->EditRemoveCharBeforeCursor();
        EXPECT_TRUE(pEdit->GetText().IsEmpty());
    }
}

TEST_F(HUDElementEditTest, TheSliderThumbIsASquareAtTheValuesPlace) {
    HUDElement* slider = pTree->CreateElement(HUDElement::kTypeSlider, nullptr);
    const struct {
        u8 direction;
        s16 minimum, maximum, value;
        float ratio;
        Vector2 low, high;
    } cases[] = {
        {0, 0, 255, 0, 0.25f, {0.0f, 0.0f}, {0.25f, 1.0f}},
        {0, 0, 255, 255, 0.25f, {0.75f, 0.0f}, {1.0f, 1.0f}},
        {0, -10, 10, 0, 0.5f, {0.25f, 0.0f}, {0.75f, 1.0f}},
        {1, 0, 255, 0, 0.25f, {0.75f, 0.0f}, {1.0f, 1.0f}},
        {1, 0, 255, 255, 0.25f, {0.0f, 0.0f}, {0.25f, 1.0f}},
        {2, 0, 100, 0, 4.0f, {0.0f, 0.0f}, {1.0f, 0.25f}},
        {2, 0, 100, 100, 4.0f, {0.0f, 0.75f}, {1.0f, 1.0f}},
        {3, 0, 100, 0, 4.0f, {0.0f, 0.75f}, {1.0f, 1.0f}},
        {3, 0, 100, 100, 4.0f, {0.0f, 0.0f}, {1.0f, 0.25f}},
        {0, 7, 7, 7, 0.25f, {0.0f, 0.0f}, {0.25f, 1.0f}},  // an empty range: the start
        {9, 0, 255, 100, 0.25f, {0.0f, 0.0f}, {1.0f, 1.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.direction) << " " << c.value);
        slider->SetDirection(c.direction);
        slider->SliderSetRange(c.minimum, c.maximum);
        slider->SliderSetValue(c.value);
        const Vector2 low = slider->SliderGetThumbMin(c.ratio);
        const Vector2 high = slider->SliderGetThumbMax(c.ratio);
        EXPECT_NEAR(low.x, c.low.x, 1e-6f);
        EXPECT_NEAR(low.y, c.low.y, 1e-6f);
        EXPECT_NEAR(high.x, c.high.x, 1e-6f);
        EXPECT_NEAR(high.y, c.high.y, 1e-6f);
    }
    slider->SliderSetRange(0, 10);
    slider->SliderSetValue(40);
    EXPECT_EQ(slider->SliderGetValue(), 10);
}

TEST_F(HUDElementEditTest, CheckBoxesAndImageSettersKeepTheirOwnState) {
    HUDElement* check = pTree->CreateElement(HUDElement::kTypeCheck, nullptr);
    EXPECT_FALSE(check->CheckIsChecked());
    check->CheckSetChecked(true);
    EXPECT_TRUE(check->CheckIsChecked());
    check->CheckSetChecked(false);
    EXPECT_FALSE(check->CheckIsChecked());
    pEdit->EditSetSecure(true);
    EXPECT_TRUE(pEdit->EditIsSecure());
}

class HUDElementEditFontTest : public GFXFontFixture {};

TEST_F(HUDElementEditFontTest, TheNearestCursorPositionFollowsThePointAlongTheText) {
    HUDTree* tree = nullptr;
    ASSERT_TRUE(Alloc(tree, true, "tests/HUDElementEdit", __LINE__, Memory::kCategoryHUD));
    FontHolder font = NewDynamicFont(kDejaVuSansPath, 256);
    HUDElement* edit = tree->CreateElement(HUDElement::kTypeEdit, nullptr);
    edit->SetSize(Vector2(1.6f, 0.2f));
    edit->EditSetFont(font.get());
    edit->EditSetText(String("Hello"));
    for (const u8 alignment : {HUDElement::kAlignLeft, HUDElement::kAlignCenter, HUDElement::kAlignRight}) {
        SCOPED_TRACE(int(alignment));
        edit->SetTextAlignment(alignment, HUDElement::kAlignCenter);
        EXPECT_EQ(edit->EditFindNearestCursorPos(Vector2(-0.95f, 0.0f)), 0);
        EXPECT_EQ(edit->EditFindNearestCursorPos(Vector2(0.95f, 0.0f)), 5);
        // Across the box the position never goes back and takes every value in between.
        std::vector<bool> seen(6, false);
        u16 previous = 0;
        for (int i = 0; i <= 400; ++i) {
            const u16 at = edit->EditFindNearestCursorPos(Vector2(-0.8f + 1.6f * float(i) / 400.0f, 0.0f));
            ASSERT_LE(at, 5);
            EXPECT_GE(at, previous);
            previous = at;
            seen[at] = true;
        }
        EXPECT_EQ(seen, std::vector<bool>(6, true));
    }
    // Without text the cursor stays.
    edit->EditSetText(String(""));
    EXPECT_EQ(edit->EditFindNearestCursorPos(Vector2(0.5f, 0.0f)), 0);
    tree->Release();
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
