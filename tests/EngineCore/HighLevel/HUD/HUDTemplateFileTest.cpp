// The hud file: the fields each version carries and the values older files get, the version 12
// round trip, names repeated or empty, empty command lines, resources that cannot be had, the
// 16-bit counts on saving, Reload, and damaged files (counts and lengths past the end, loops of
// parent names, every cut of a whole file).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineCore/HighLevel/Graphics/PixelMaps/GFXPixelMap.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXRenderMap.h"
#include "EngineCore/HighLevel/Movie/MOVMovie.h"
#include "tests/EngineCore/HighLevel/HUD/HUDTemplateFixture.h"

namespace Velmora {
namespace EngineCore {
namespace {

using Velmora::Test::HUDActionRecord;
using Velmora::Test::HUDElementRecord;
using Velmora::Test::HUDTemplateFileWriter;
using Velmora::Test::HUDTemplateRecords;
using Velmora::Test::HUDTimerRecord;
using Velmora::Test::RecordBytes;

// Turns records into file bytes with HUDTemplateFileWriter, stores them as the Menu file, loads
// that into the fixture's template and looks the results up by name. ElementOf makes a bare
// element record, and EveryKind a full set that several tests share. The one template lives
// through a whole test, so a test clears it with Empty or RemoveAllElements, or lets Reload
// replace its contents, before it checks another file. Warnings also pile up until a test clears
// them.
HUDElementRecord ElementOf(const std::string& name, u8 type) {
    HUDElementRecord e;
    e.sName = name;
    e.iType = type;
    return e;
}

class HUDTemplateFileTest : public HUDTemplateFixture {
protected:
    // Creates the resources under the names the records use, before anything is loaded. A load
    // then finds these very objects, which is why the tests can compare pointers.
    void SetUp() override {
        HUDTemplateFixture::SetUp();
        pTexture = Texture("Tex");
        pFont = Font("Font");
        pMovie = Named<MOVMovie>(Resource::kTypeMovie, "Intro");
        pRenderMap = Named<GFXRenderMap>(Resource::kTypeRenderMap, "Mirror");
        pPixelMap = Named<GFXPixelMap>(Resource::kTypePixelMap, "Canvas");
    }

    // One element of every type, named in table order ("E1" to "E9", then "E10" on), pointing to
    // the fixture's resources; two actions and a timer.
    HUDTemplateRecords EveryKind() const {
        HUDTemplateRecords r;
        r.sInitialAction = "Init";
        // The order fixes the names other tests look up: type 11 is ninth and becomes E9, type 15
        // is twelfth and becomes E12. Type 1 comes first and is the parent of the rest.
        const u8 types[] = {1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 14, 15, 9};
        for (u8 type : types) {
            HUDElementRecord e = ElementOf("E" + std::to_string(r.aElements.size() + 1), type);
            e.sBackgroundImage = "Tex";
            e.oText.sFont = "Font";
            for (std::string& resource : e.aResources) resource = "Tex";
            if (type == 7) e.aResources[0] = "Intro";
            if (type == 12) e.aResources[0] = "Mirror";
            if (type == 14) e.aResources[0] = "Canvas";
            if (type != 1) e.sParent = "E1";
            r.aElements.push_back(e);
        }
        r.aActions.push_back({"Init", {"hud.setText ( a, b )", "user.sendEvent ( c )"}, "-- end"});
        r.aActions.push_back({"Quit", {"application.quit ( )"}, ""});
        r.aTimers.push_back({"Blink", 500, "Init"});
        return r;
    }

    GFXTexture* pTexture = nullptr;
    GFXFont* pFont = nullptr;
    MOVMovie* pMovie = nullptr;
    GFXRenderMap* pRenderMap = nullptr;
    GFXPixelMap* pPixelMap = nullptr;
};

void ExpectVector(const Vector2& v, float x, float y, const std::string& what) {
    EXPECT_EQ(v.x, x) << what;
    EXPECT_EQ(v.y, y) << what;
}

TEST_F(HUDTemplateFileTest, EachVersionReadsItsFieldsAndOlderFilesGetTheirValues) {
    // Between them these versions cross the thresholds tested below: 5 is the first here to have
    // what came in 2 to 5, 9 what came in 6 to 9, and 12 what came in 10 to 12.
    for (const u8 version : {0, 1, 5, 9, 12, 13}) {
        SCOPED_TRACE("version " + std::to_string(version));
        const HUDTemplateRecords records = EveryKind();
        Warnings().clear();
        Empty();
        ASSERT_TRUE(LoadMenu(version, records));
        const auto has = [version](u8 since) { return version >= since; };
        // One record stands for the others in the common fields, since EveryKind varies just the
        // name, type, parent and resource slots from element to element.
        const HUDElementRecord& r = records.aElements[0];

        EXPECT_STREQ(pTemplate->GetInitialAction().GetText(), "Init");
        ASSERT_EQ(pTemplate->GetElements().GetCount(), records.aElements.size());
        for (const HUDElementRecord& record : records.aElements) {
            const HUDTemplate::ElementDesc* d = Element(record.sName.c_str());
            ASSERT_NE(d, nullptr) << record.sName;
            EXPECT_EQ(d->iType, record.iType);
            EXPECT_STREQ(d->sParentName.GetText(), record.sParent.c_str());
            EXPECT_EQ(d->iFlags, r.iFlags);
            EXPECT_EQ(d->iOrigin, has(5) ? r.iOrigin : 0);
            ExpectVector(d->vPosition, r.aPosition[0], r.aPosition[1], "position");
            ExpectVector(d->vSize, r.aSize[0], r.aSize[1], "size");
            EXPECT_EQ(d->fRotation, r.fRotation);
            EXPECT_EQ(d->iOpacity, r.iOpacity);
            EXPECT_EQ(d->iFillMode, r.iFillMode);
            EXPECT_EQ(d->iBlendMode, has(7) ? r.iBlendMode : 0);
            EXPECT_EQ(d->iShapeType, r.iShapeType);
            EXPECT_EQ(d->iZOrder, r.iZOrder);
            EXPECT_EQ(d->fCornerRadius, has(4) ? r.fCornerRadius : 0.05f);
            EXPECT_EQ(d->cBorderColor.iRGBA, r.aColors[2]);
            EXPECT_EQ(d->pBackgroundImage, pTexture);
            // For files older than version 11 the expected offset 0, scale 1 and addressing mode 1
            // equal the defaults of a new HUD component, so an old file looks as if nothing had
            // been set.
            ExpectVector(d->vBackgroundImageUVOffset, has(11) ? 0.5f : 0.0f, has(11) ? 0.25f : 0.0f, "UV offset");
            ExpectVector(d->vBackgroundImageUVScale, has(11) ? 2.0f : 1.0f, has(11) ? 3.0f : 1.0f, "UV scale");
            EXPECT_EQ(d->iBackgroundImageAddressingModeU, has(11) ? 0 : 1);
            EXPECT_EQ(d->iBackgroundImageAddressingModeV, has(11) ? 0 : 1);
            EXPECT_STREQ(d->sOnGainFocusAction.GetText(), has(2) ? "Gain" : "");
            EXPECT_STREQ(d->sOnMouseLeaveAction.GetText(), has(2) ? "Leave" : "");
        }

        // The text groups: line spacing, encoding and direction by version; the label, edit and
        // button fonts and actions from version 1, the check box's font in every version.
        const HUDTemplate::ElementDesc* button = Element("E2");
        const HUDTemplate::ElementDesc* list = Element("E3");
        const HUDTemplate::ElementDesc* label = Element("E4");
        const HUDTemplate::ElementDesc* edit = Element("E6");
        const HUDTemplate::ElementDesc* check = Element("E12");
        // The same expectations run over the text groups of five kinds. For version 9, say, the
        // line spacing is the written 0.75, while encoding and direction fall back to 0.
        for (const HUDTemplate::TextDesc* t :
             {&button->oButton.oText, &label->oLabel, &edit->oEdit.oText, &check->oCheck.oText, &list->oList.oText}) {
            EXPECT_EQ(t->fHeight, 0.5f);
            EXPECT_EQ(t->fLineSpacing, has(8) ? 0.75f : 0.05f);
            EXPECT_EQ(t->iCase, 1);
            EXPECT_EQ(t->iEncoding, has(11) ? 1 : 0);
            EXPECT_EQ(t->iDirection, has(12) ? 1 : 0);
        }
        EXPECT_STREQ(label->oLabel.sText.GetText(), "Hello");
        EXPECT_EQ(label->oLabel.iVerticalAlignment, 4);
        EXPECT_EQ(list->oList.oText.iVerticalAlignment, 0);
        // Version 0 gives the label, edit and button no font even though the record names one; the
        // check box and the list have theirs in that version too.
        EXPECT_EQ(label->oLabel.pFont, has(1) ? pFont : nullptr);
        EXPECT_EQ(edit->oEdit.oText.pFont, has(1) ? pFont : nullptr);
        EXPECT_EQ(button->oButton.oText.pFont, has(1) ? pFont : nullptr);
        EXPECT_EQ(check->oCheck.oText.pFont, pFont);
        EXPECT_EQ(list->oList.oText.pFont, pFont);
        EXPECT_STREQ(button->oButton.sOnClickAction.GetText(), has(3) ? "First" : "");
        EXPECT_STREQ(button->oButton.sOnClickedAction.GetText(), has(1) ? "Second" : "");
        EXPECT_STREQ(edit->oEdit.sOnChangedAction.GetText(), has(1) ? "First" : "");
        EXPECT_EQ(edit->oEdit.iFlags, has(12) ? 1 : 0);
        EXPECT_EQ(check->oCheck.iOption, has(12) ? 1 : 0);
        EXPECT_STREQ(check->oCheck.sOnUncheckedAction.GetText(), "Second");
        EXPECT_EQ(check->oCheck.pUncheckedIcon, pTexture);

        // The list: images and colours from version 6, the scroll-bar sizes from version 10.
        const HUDTemplate::ElementDesc::List& l = list->oList;
        EXPECT_EQ(l.iFlags, 1);
        EXPECT_EQ(l.fRightMargin, 0.02f);
        EXPECT_STREQ(l.sOnSelectionChangedAction.GetText(), "First");
        EXPECT_EQ(l.fItemsHeight, 0.03f);
        EXPECT_EQ(l.pItemsBackgroundImage, has(6) ? pTexture : nullptr);
        EXPECT_EQ(l.pScrollBarForegroundBottom, has(6) ? pTexture : nullptr);
        const u32 oldColors[] = {0x444444CC, 0x444444CC, 0x444444FF, 0xFFFF00FF, 0x000000FF, 0x666666FF, 0x555555FF};
        const GFXColor* colors[] = {&l.cItemsBackgroundOdd,     &l.cItemsBackgroundEven, &l.cSelectedItemBackground,
                                    &l.cSelectedItemForeground, &l.cScrollBarBackground, &l.cScrollBarForeground,
                                    &l.cScrollBarArrows};
        // The records hold 1 to 7 as the seven colours, so a swapped pair shows up. The fourth
        // colour, for example, is 4 in version 9 and 0xFFFF00FF in version 5.
        for (u32 i = 0; i < 7; ++i) EXPECT_EQ(colors[i]->iRGBA, has(6) ? i + 1 : oldColors[i]) << "colour " << i;
        EXPECT_EQ(l.fScrollBarWidth, has(10) ? 0.04f : 0.05f);
        EXPECT_EQ(l.fScrollBarArrowsHeight, has(10) ? 0.06f : 0.05f);

        // The other blocks read alike in every version.
        EXPECT_EQ(Element("E7")->pMovie, pMovie);
        EXPECT_EQ(Element("E8")->oProgress.iType, 2);
        const HUDTemplate::ElementDesc::Slider& slider = Element("E9")->oSlider;
        EXPECT_EQ(slider.iRangeMin, -5);
        EXPECT_EQ(slider.iValue, 20);
        EXPECT_EQ(slider.pThumbImage, pTexture);
        EXPECT_EQ(Element("E10")->pRenderMap, pRenderMap);
        EXPECT_EQ(Element("E11")->pPixelMap, pPixelMap);

        const HUDTemplate::ActionDesc* init = pTemplate->GetAction(String("Init"));
        ASSERT_NE(init, nullptr);
        ASSERT_EQ(init->aCommandLines.GetCount(), 2u);
        EXPECT_STREQ(init->aCommandLines[1].GetText(), "user.sendEvent ( c )");
        EXPECT_STREQ(init->sTrailingText.GetText(), has(9) ? "-- end" : "");
        ASSERT_NE(pTemplate->GetAction(String("Quit")), nullptr);
        const HUDTemplate::TimerDesc* timer = pTemplate->GetTimer(String("Blink"));
        ASSERT_NE(timer, nullptr);
        EXPECT_EQ(timer->iTickTime, 500u);
        EXPECT_STREQ(timer->sOnTickAction.GetText(), "Init");
        EXPECT_FALSE(pTemplate->HasBeenModified());
        // Warnings appear just when the version is above 12. The version 13 file still loads and
        // passes the checks above as if it were version 12.
        EXPECT_EQ(Warnings().empty(), version <= 12);
    }
}

TEST_F(HUDTemplateFileTest, AVersion12FileSavesAgainByteForByte) {
    HUDTemplateRecords records = EveryKind();
    // The length of 10 is given because the text holds a zero byte: without it the string would
    // end after the five letters of Bytes, and the test would not show that what follows the zero
    // survives.
    records.aElements[3].oText.sText = std::string("Bytes\0kept", 10);
    const RecordBytes written = HUDTemplateFileWriter(12).Write(records);
    WriteHUD("Menu", written);
    ASSERT_TRUE(pTemplate->Load());
    ASSERT_TRUE(pTemplate->Save(String()));
    EXPECT_EQ(ReadHUD("Menu"), std::string(written.Get().begin(), written.Get().end()));

    // A parent name that names no element is saved empty, and cleared in the template.
    pTemplate->GetElement(String("E5"))->sParentName = String("Ghost");
    ASSERT_TRUE(pTemplate->Save(String()));
    EXPECT_STREQ(Element("E5")->sParentName.GetText(), "");
    records.aElements[4].sParent.clear();
    const RecordBytes cleared = HUDTemplateFileWriter(12).Write(records);
    EXPECT_EQ(ReadHUD("Menu"), std::string(cleared.Get().begin(), cleared.Get().end()));
}

TEST_F(HUDTemplateFileTest, RepeatedAndEmptyNamesAndEmptyLines) {
    HUDTemplateRecords r;
    for (const char* name : {"X0", "Dup", "Dup", "", "Dup", "X", "X", ""})
        r.aElements.push_back(ElementOf(name, HUDElement::kTypeLabel));
    r.aElements[2].oText.sText = "second";
    // An action whose name is empty or already used is dropped, and the first one wins. The reader
    // still has to pass over the dropped one's lines and trailing text, or Next would be read from
    // the wrong place.
    r.aActions = {{"", {"dropped"}, "gone"},
                  {"Go", {"first", "", "second", ""}, "kept"},
                  {"Go", {"taken"}, "gone too"},
                  {"Next", {"n"}, "read right"}};
    r.aTimers = {{"", 1, "a"}, {"T", 2, "b"}, {"T", 3, "c"}, {"U", 4, "d"}};
    ASSERT_TRUE(LoadMenu(9, r));

    // A name that is empty or taken gets zeros added until it is free, in file order: the second
    // Dup becomes Dup0, the third finds Dup0 taken and becomes Dup00, the second X finds X0 taken
    // and becomes X00, and the empty names become 0 and 00. The keys come sorted by length first
    // and by character within a length, which is why X comes before 00.
    const std::vector<std::string> names = {"0", "X", "00", "X0", "Dup", "X00", "Dup0", "Dup00"};
    std::vector<std::string> loaded;
    for (const String& key : pTemplate->GetElements().GetKeys()) loaded.push_back(key.GetText());
    EXPECT_EQ(loaded, names);
    EXPECT_STREQ(Element("Dup0")->oLabel.sText.GetText(), "second");

    const auto expectActions = [this] {
        ASSERT_EQ(pTemplate->GetActions().GetCount(), 2u);
        const HUDTemplate::ActionDesc* go = pTemplate->GetAction(String("Go"));
        ASSERT_NE(go, nullptr);
        ASSERT_EQ(go->aCommandLines.GetCount(), 2u);
        EXPECT_STREQ(go->aCommandLines[1].GetText(), "second");
        EXPECT_STREQ(go->sTrailingText.GetText(), "kept");
        EXPECT_STREQ(pTemplate->GetAction(String("Next"))->sTrailingText.GetText(), "read right");
        ASSERT_EQ(pTemplate->GetTimers().GetCount(), 2u);
        EXPECT_EQ(pTemplate->GetTimer(String("T"))->iTickTime, 2u);
        EXPECT_STREQ(pTemplate->GetTimer(String("U"))->sOnTickAction.GetText(), "d");
    };
    expectActions();

    // The saved line count is the lines kept: the file reads back the same.
    ASSERT_TRUE(pTemplate->Save(String()));
    ASSERT_TRUE(pTemplate->Reload());
    expectActions();
    EXPECT_EQ(pTemplate->GetElements().GetCount(), names.size());
}

TEST_F(HUDTemplateFileTest, ResourcesThatCannotBeHadAreLeftOutWithTwoWarnings) {
    ASSERT_TRUE(pFactory->SetCreateFunction(Resource::kTypeTexture, UnloadableTexture::Create));
    HUDTemplateRecords r;
    r.aElements.push_back(ElementOf("Label", HUDElement::kTypeLabel));
    r.aElements[0].sBackgroundImage = "Missing";
    r.aElements[0].oText.sFont = "Font";
    ASSERT_TRUE(LoadMenu(12, r));
    EXPECT_TRUE(HasWarning("Could not load resource 'Missing'"));
    EXPECT_TRUE(HasWarning("Could not load texture : 'Missing'"));
    // A resource that fails leaves its pointer null and the load goes on: the font and the
    // rotation of the same element are still there.
    EXPECT_EQ(Element("Label")->pBackgroundImage, nullptr);
    EXPECT_EQ(Element("Label")->oLabel.pFont, pFont);
    EXPECT_EQ(Element("Label")->fRotation, 0.5f);

    // Names that would leave the resource folders are refused by the factory, whatever the kind.
    const struct {
        u8 iType;
        const char* szWarning;
    } kinds[] = {{HUDElement::kTypeSlider, "Could not load texture : '../x'"},
                 {HUDElement::kTypeLabel, "Could not load font : '../x'"},
                 {HUDElement::kTypeMovie, "Could not load movie : '../x'"},
                 {HUDElement::kTypeRenderMap, "Could not load rendermap : '../x'"},
                 {HUDElement::kTypePixelMap, "Could not load pixelmap : '../x'"}};
    for (const auto& kind : kinds) {
        Warnings().clear();
        HUDTemplateRecords bad;
        bad.aElements.push_back(ElementOf("Bad", kind.iType));
        // Both names are set whatever the kind: the label row fails on its font and the other rows
        // on resource slot 0, so one record shape serves the whole table.
        bad.aElements[0].oText.sFont = "../x";
        bad.aElements[0].aResources[0] = "../x";
        Empty();
        ASSERT_TRUE(LoadMenu(12, bad));
        EXPECT_TRUE(HasWarning(kind.szWarning)) << kind.szWarning;
        EXPECT_TRUE(HasWarning("Bad resource file name"));
    }

    // Names are read below the current pack.
    Texture("Pack/Tex");
    r.aElements[0].sBackgroundImage = "Tex";
    // The pack name is put in front of the name in the file: Pack/ and Tex give Pack/Tex, not the
    // plain Tex made in SetUp.
    Kernel::GetInstance()->PushPackName(String("Pack/"));
    pTemplate->RemoveAllElements();
    // EXPECT rather than ASSERT matters here, because a failed ASSERT would leave the test before
    // the pack name is popped.
    EXPECT_TRUE(LoadMenu(12, r));
    Kernel::GetInstance()->PopPackName();
    ASSERT_NE(Element("Label")->pBackgroundImage, nullptr);
    EXPECT_STREQ(Element("Label")->pBackgroundImage->GetName().GetText(), "Pack/Tex");
}

TEST_F(HUDTemplateFileTest, MoreLinesThanTheFileCanCountAreCutAndSaveSaysSo) {
    ASSERT_TRUE(LoadMenu(12, HUDTemplateRecords()));
    HUDTemplate::ActionDesc* action = pTemplate->CreateAction(String("Long"));
    ASSERT_NE(action, nullptr);
    // 0x10000 is 65536, one more line than a 16-bit count can state; simply cast down, the count
    // would be 0.
    for (u32 i = 0; i < 0x10000; ++i) action->aCommandLines.Add(String("x"));
    Warnings().clear();
    // Save reports failure but still writes the file, with the lines cut to 65535, as the reload
    // below shows. After that the action fits, and the last Save succeeds.
    EXPECT_FALSE(pTemplate->Save(String()));
    EXPECT_FALSE(Warnings().empty());
    ASSERT_TRUE(pTemplate->Reload());
    ASSERT_NE(pTemplate->GetAction(String("Long")), nullptr);
    EXPECT_EQ(pTemplate->GetAction(String("Long"))->aCommandLines.GetCount(), 0xFFFFu);
    EXPECT_TRUE(pTemplate->Save(String()));
}

TEST_F(HUDTemplateFileTest, DamagedFilesReadWhatTheyHoldAndNoMore) {
    // Counts past the file's end.
    HUDTemplateRecords r;
    r.aElements.push_back(ElementOf("A", HUDElement::kTypeContainer));
    RecordBytes counts;
    counts.Str("WbX").U8(12).Section(RecordBytes().Str("Init"));
    // Announces 4294967295 elements with one behind the count. The reader has to stop at the end
    // of the section, not at the count.
    counts.Begin().U32(0xFFFFFFFFu);
    HUDTemplateFileWriter(12).Element(counts, r.aElements[0]);
    counts.End();
    // Claims 65535 actions, and 65535 lines for the first, but holds one name and one line. The
    // line read before the data runs out is kept, and so is the action.
    counts.Begin().U16(0xFFFF).Str("Lies").U16(0xFFFF).Str("one").End();
    counts.Begin().U16(0xFFFF).Str("T").U32(1).Str("a").End();
    WriteHUD("Menu", counts);
    ASSERT_TRUE(pTemplate->Load());
    EXPECT_EQ(pTemplate->GetElements().GetCount(), 1u);
    ASSERT_NE(pTemplate->GetAction(String("Lies")), nullptr);
    EXPECT_EQ(pTemplate->GetAction(String("Lies"))->aCommandLines.GetCount(), 1u);
    EXPECT_NE(pTemplate->GetTimer(String("T")), nullptr);

    // A length past its section, and a section past the file.
    RecordBytes lengths;
    lengths.Str("WbX").U8(12).Section(RecordBytes().U32(0x7FFFFFFF).Str("x"));
    // The element has a name and nothing after it, and the next section claims more bytes than the
    // file has. The element is not kept, so the count below is 0.
    lengths.Begin().U32(1).Str("Name").End().U32(0xFFFFFF00u);
    WriteHUD("Menu", lengths);
    ASSERT_TRUE(pTemplate->Reload());
    EXPECT_EQ(pTemplate->GetElements().GetCount(), 0u);
    // The string with the impossible length is not taken, so the value from the load before stays.
    EXPECT_STREQ(pTemplate->GetInitialAction().GetText(), "Init");

    // Parent names that go round, then the template goes.
    r.aElements = {ElementOf("A", 1), ElementOf("B", 1), ElementOf("C", 1)};
    // A and B name each other and C names itself, so a walk up the parents that relies on reaching
    // a root would not finish.
    r.aElements[0].sParent = "B";
    r.aElements[1].sParent = "A";
    r.aElements[2].sParent = "C";
    Empty();
    ASSERT_TRUE(LoadMenu(12, r));
    EXPECT_EQ(pTemplate->GetElements().GetCount(), 3u);
    ASSERT_TRUE(pTemplate->Reload());
    pTemplate->RemoveElement(String("C"));
    // Removing B takes A with it, since A names B as its parent; this one call gets from two
    // elements to none and must not follow the loop back to B.
    pTemplate->RemoveElement(String("B"));
    EXPECT_EQ(pTemplate->GetElements().GetCount(), 0u);

    // Every cut of a whole file.
    const std::vector<u8> whole = HUDTemplateFileWriter(12).Write(EveryKind()).Get();
    // Tries the lengths 0, 3, 6 and so on, short of the full size, so a cut can fall inside a
    // field as well as between two.
    for (size_t length = 0; length < whole.size(); length += 3) {
        oFolder.WriteFile("Resources/HUD/Menu.hud", std::string(whole.begin(), whole.begin() + length));
        // The result is ignored: a cut file may load in part or fail, and what counts is that the
        // call returns.
        pTemplate->Reload();
    }
    // After the partial loads the same template must still take the whole file, with its 13
    // elements and nothing left over.
    WriteHUD("Menu", HUDTemplateFileWriter(12).Write(EveryKind()));
    ASSERT_TRUE(pTemplate->Reload());
    EXPECT_EQ(pTemplate->GetElements().GetCount(), EveryKind().aElements.size());
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
