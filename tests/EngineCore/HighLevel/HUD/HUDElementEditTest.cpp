// HUD edit boxes and the other kinds: the cursor and the text edited over ASCII and UTF-8
// characters (invalid and cut sequences included, put in raw as only a fault could), UTF-8 boxes
// keeping their text well-formed and their cursor between characters whatever they are given and
// by whichever setter, the length limit, the nearest character to a point in a real font, the reference setters
// and the slider thumb in its four directions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/HUD/HUDTree.h"
#include "tests/EngineCore/HighLevel/Graphics/Fonts/GFXFontFixture.h"
#include "tests/EngineCore/HighLevel/HUD/HUDTestSeam.h"
#include "tests/support/KernelTestFixture.h"
#include "tests/support/WellFormedUTF8.h"

namespace Velmora {
namespace EngineCore {
namespace {

using Velmora::Test::WellFormedUTF8CharacterStarts;

// The check itself, on text whose verdict the rules give.
TEST(WellFormedUTF8CharacterStartsTest, KnowsWellFormedFromIllFormed) {
    std::vector<size_t> starts;
    EXPECT_TRUE(WellFormedUTF8CharacterStarts("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF", starts));
    EXPECT_EQ(starts, (std::vector<size_t>{0, 1, 3, 6, 10}));
    for (const char* bad : {"\xC3", "a\xE2\x82", "\x80", "\xC0\xAF", "\xE0\x9F\xBF", "\xED\xA0\x80",
                            "\xF4\x90\x80\x80", "\xF8\x88\x80\x80\x80", "\xFF", "\xC3\xA9\xBF"})
        EXPECT_FALSE(WellFormedUTF8CharacterStarts(bad, starts)) << testing::PrintToString(std::string(bad));
}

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
    // A UTF-8 box's text is well-formed and its cursor on a character start or at the end, counted
    // in characters as the characters before it.
    void ExpectWellFormedWithTheCursorBetweenCharacters() const {
        const std::string text = Text();
        std::vector<size_t> starts;
        ASSERT_TRUE(WellFormedUTF8CharacterStarts(text, starts)) << testing::PrintToString(text);
        const u16 cursor = pEdit->EditGetCursorPos(false);
        if (cursor == HUDElement::kEditNoCursor) return;
        starts.push_back(text.size());
        const auto at = std::find(starts.begin(), starts.end(), size_t(cursor));
        ASSERT_TRUE(at != starts.end()) << "cursor " << cursor << " inside a character of "
                                        << testing::PrintToString(text);
        EXPECT_EQ(pEdit->EditGetCursorPos(true), at - starts.begin());
    }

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
            HUDTestSeam::SetRawText(*pEdit, c.text);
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

// A UTF-8 box given text, typed bytes or a switch of encoding keeps well-formed characters as they
// are, reads any other byte as Latin-1 (0x80 as the euro sign, which the keyboard gives so), cuts
// and refuses only whole characters at the length limit, and keeps its cursor between characters.
TEST_F(HUDElementEditTest, UTF8BoxesHoldWellFormedTextWithTheCursorBetweenCharacters) {
    const std::string x1020(1020, 'x');
    enum Op { kSet, kSetAny, kInsert, kSetBytesCursor, kFromASCII };
    const struct {
        const char* name;
        Op op;
        std::string before;  // the text in place first (for kFromASCII: typed in an ASCII box)
        u16 cursor;          // then the byte cursor
        std::string given;   // what the operation is given
        std::string text;    // the text after it
        u16 after;           // the byte cursor after it
    } cases[] = {
        // At the limit of 1024 bytes: a character that no longer fits whole is left out.
        {"ASCII to the limit", kSet, "", 0, std::string(1030, 'y'), std::string(1024, 'y'), 1024},
        {"e acute at the limit", kSet, "", 0, std::string(1022, 'x') + "\xC3\xA9", std::string(1022, 'x') + "\xC3\xA9",
         1024},
        {"e acute one byte over", kSet, "", 0, std::string(1023, 'x') + "\xC3\xA9", std::string(1023, 'x'), 1023},
        {"euro sign two bytes over", kSet, "", 0, std::string(1023, 'x') + "\xE2\x82\xAC", std::string(1023, 'x'),
         1023},
        {"4-byte character at the limit", kSet, "", 0, x1020 + "\xF0\x9F\x98\x80", x1020 + "\xF0\x9F\x98\x80", 1024},
        {"4-byte character three bytes over", kSet, "", 0, x1020 + "a\xF0\x9F\x98\x80", x1020 + "a", 1021},
        {"mixed text", kSet, "", 0, "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", 10},
        // Bytes that start no well-formed character are Latin-1.
        {"Latin-1 text", kSet, "", 0, "caf\xE9", "caf\xC3\xA9", 5},
        {"a lone lead byte at the end", kSet, "", 0, "ab\xC3", "ab\xC3\x83", 4},
        {"a cut 3-byte sequence", kSet, "", 0, "\xE2\x82", "\xC3\xA2\xC2\x82", 4},
        {"an overlong slash", kSet, "", 0, "\xC0\xAF", "\xC3\x80\xC2\xAF", 4},
        {"a surrogate half", kSet, "", 0, "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC", 7},
        {"Latin-1 growing past the limit", kSet, "", 0, std::string(1022, 'x') + "\xE9\xE9",
         std::string(1022, 'x') + "\xC3\xA9", 1024},
        // The setter every component has mends alike, with no length limit; the cursor stays,
        // within the text and at the start of the character it falls in.
        {"Latin-1 by the generic setter", kSetAny, "abcdef", 2, "caf\xE9", "caf\xC3\xA9", 2},
        {"a cut sequence by the generic setter", kSetAny, "abcdef", 6, "\xE2\x82", "\xC3\xA2\xC2\x82", 4},
        {"a lone lead byte by the generic setter", kSetAny, "abc", 3, "a\xC3", "a\xC3\x83", 3},
        {"a cursor falling inside a character", kSetAny, "abc", 2, "a\xC3\xA9", "a\xC3\xA9", 1},
        {"no limit for the generic setter", kSetAny, "", 0, std::string(1030, 'y') + "\xE9",
         std::string(1030, 'y') + "\xC3\xA9", 0},
        // Typed bytes go in as whole characters, the cursor after them.
        {"a typed Latin-1 e acute", kInsert, "ab", 1, "\xE9", "a\xC3\xA9"
                                                            "b",
         3},
        {"a typed lone lead byte", kInsert, "ab", 1, "\xC3", "a\xC3\x83"
                                                           "b",
         3},
        {"the euro key's byte", kInsert, "ab", 2, "\x80", "ab\xE2\x82\xAC", 5},
        {"a whole 4-byte character", kInsert, "ab", 1, "\xF0\x9F\x98\x80", "a\xF0\x9F\x98\x80"
                                                                          "b",
         5},
        {"a 4-byte character with three bytes left", kInsert, std::string(1021, 'x'), 0, "\xF0\x9F\x98\x80",
         std::string(1021, 'x'), 0},
        {"a Latin-1 byte with one byte left", kInsert, std::string(1023, 'x'), 0, "\xE9", std::string(1023, 'x'), 0},
        // A byte cursor inside a character goes back to its start.
        {"a byte cursor inside the euro sign", kSetBytesCursor, "a\xE2\x82\xAC", 0, "", "a\xE2\x82\xAC", 1},
        // Text typed into an ASCII box is mended when the box turns to UTF-8, the cursor staying
        // after the same character.
        {"Latin-1 typed in ASCII", kFromASCII, "\xE8t\xE9", 1, "", "\xC3\xA8t\xC3\xA9", 2},
        {"UTF-8 typed in ASCII", kFromASCII, "\xC3\xA8t", 2, "", "\xC3\xA8t", 2},
        {"a cursor inside a character", kFromASCII, "\xC3\xA8t", 1, "", "\xC3\xA8t", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pEdit->EditSetTextEncoding(c.op == kFromASCII ? HUDElement::kEncodingASCII : HUDElement::kEncodingUTF8);
        pEdit->EditSetText(String(""));
        pEdit->EditSetText(String(c.before.c_str()));
        pEdit->EditSetCursorPos(c.cursor, false);
        switch (c.op) {
            case kSet:
                pEdit->EditSetText(String(c.given.c_str()));
                break;
            case kSetAny:
                EXPECT_TRUE(pEdit->SetText(String(c.given.c_str())));
                break;
            case kInsert:
                pEdit->EditAddCharAfterCursor(c.given.data(), u32(c.given.size()));
                break;
            case kSetBytesCursor:
                pEdit->EditSetCursorPos(3, false);
                break;
            case kFromASCII:
                pEdit->EditSetTextEncoding(HUDElement::kEncodingUTF8);
                break;
        }
        EXPECT_EQ(Text(), c.text);
        EXPECT_EQ(pEdit->EditGetCursorPos(false), c.after);
        ExpectWellFormedWithTheCursorBetweenCharacters();
    }
    // Bytes that mend to the text in place change nothing.
    EXPECT_FALSE(pEdit->SetText(String("\xC3\xA8t")));
    EXPECT_FALSE(pEdit->SetText(String("\xE8t")));
    // An ASCII box keeps the bytes as given, its cursor within them.
    pEdit->EditSetTextEncoding(HUDElement::kEncodingASCII);
    pEdit->EditSetText(String("abcdef"));
    EXPECT_TRUE(pEdit->SetText(String("\xE9")));
    EXPECT_EQ(Text(), "\xE9");
    EXPECT_EQ(pEdit->EditGetCursorPos(false), 1);
}

// Every step over a text given broken stays within its bytes (AddressSanitizer watches the reads),
// keeps the text well-formed and the cursor between characters, and still reaches both ends; the
// same bytes put in raw are stepped over without reading past them either.
TEST_F(HUDElementEditTest, BrokenUTF8NeverReadsPastTheTextNorSticks) {
    const char* const texts[] = {
        "\xC3",        "\xF7\x80", "a\xFD", "\x80\x80\x80", "\xFF\xFE", "\xE2\x82", "\xFC\x80\x80\x80\x80\x80\x80",
        "\xC3\xA9\xBF", "\xED\xBF\xBF", "\xF4\x90\x80\x80"};
    pEdit->EditSetTextEncoding(HUDElement::kEncodingUTF8);
    for (const char* text : texts) {
        for (const bool mended : {true, false}) {
            SCOPED_TRACE(testing::PrintToString(std::string(text)) + (mended ? " given" : " raw"));
            pEdit->EditSetText(String(""));
            if (mended) pEdit->EditSetText(String(text));
            else HUDTestSeam::SetRawText(*pEdit, text);
            const u16 length = u16(pEdit->GetText().GetCharCount());
            auto check = [&] {
                if (mended) ExpectWellFormedWithTheCursorBetweenCharacters();
                EXPECT_LE(pEdit->EditGetCursorPos(false), u16(pEdit->GetText().GetCharCount()));
            };
            check();
            pEdit->EditSetCursorPos(0, false);
            for (u16 step = 0; step < length && pEdit->EditGetCursorPos(false) < length; ++step) {
                pEdit->EditIncreaseCursorPos();
                check();
            }
            EXPECT_EQ(pEdit->EditGetCursorPos(false), length);
            pEdit->EditSetCursorPos(length, true);
            EXPECT_EQ(pEdit->EditGetCursorPos(false), length);
            for (u16 step = 0; step < length && pEdit->EditGetCursorPos(false) > 0; ++step) {
                pEdit->EditDecreaseCursorPos();
                check();
            }
            EXPECT_EQ(pEdit->EditGetCursorPos(false), 0);
            for (u16 step = 0; step < length && !pEdit->GetText().IsEmpty(); ++step) {
                pEdit->EditRemoveCharAfterCursor();
                check();
            }
            EXPECT_TRUE(pEdit->GetText().IsEmpty());
            if (mended) pEdit->EditSetText(String(text));
            else HUDTestSeam::SetRawText(*pEdit, text), pEdit->EditSetCursorPos(length, false);
            for (u16 step = 0; step < length && !pEdit->GetText().IsEmpty(); ++step) {
                pEdit->EditRemoveCharBeforeCursor();
                check();
            }
            EXPECT_TRUE(pEdit->GetText().IsEmpty());
        }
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
