// HUD templates as resources: creation under free names only, removal of a container with what
// lies below it (loops of parent names included), the references descriptors hold through setters,
// copies and removal, the search for referenced resources, and the factory's type 19.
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

// Exercises a template through its public calls and reads the outcome back from its tables, from
// reference counts or from the lists it fills. Elements are linked only by parent name, so a test
// can lay out trees, loops or orphans in whatever order it likes. Descriptors stay owned by the
// template: pointers to them are used only until the element or the template is removed. Resources
// made by name are released in the fixture's TearDown, while those a test makes or fetches itself
// are released in that test.
class HUDTemplateTest : public HUDTemplateFixture {
protected:
    // Only the parent's name is stored and nothing looks it up here, so a parent may be added
    // later, as in the A and B loop, or be missing. An empty name means no parent.
    HUDTemplate::ElementDesc* Add(const char* name, const char* parent) {
        HUDTemplate::ElementDesc* desc = pTemplate->CreateElement(String(name), HUDElement::kTypeContainer);
        EXPECT_NE(desc, nullptr) << name;
        if (desc) desc->sParentName = String(parent);
        return desc;
    }
    // Names come out in the table's key order, not in the order of creation, so expected lists
    // must be written sorted.
    std::vector<std::string> ElementNames() const {
        std::vector<std::string> names;
        for (const String& key : pTemplate->GetElements().GetKeys()) names.push_back(key.GetText());
        return names;
    }
};

TEST_F(HUDTemplateTest, NamesAreUniqueAndNeverEmptyAndCreationMarksTheTemplateModified) {
    EXPECT_EQ(pTemplate->GetType(), Resource::kTypeHUD);
    EXPECT_TRUE(pTemplate->GetFlags() & Resource::kFlagSavable);
    EXPECT_FALSE(pTemplate->HasBeenModified());

    HUDTemplate::ElementDesc* button = pTemplate->CreateElement(String("Ok"), HUDElement::kTypeButton);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(pTemplate->HasBeenModified());
    EXPECT_EQ(button->iType, HUDElement::kTypeButton);
    EXPECT_EQ(button->fCornerRadius, 0.0f);
    EXPECT_EQ(button->vBackgroundImageUVScale.x, 0.0f);
    EXPECT_EQ(button->oButton.oText.pFont, nullptr);
    // A marker value: if the refused creations below replaced or reset the descriptor, the 9 would
    // be lost.
    button->iOpacity = 9;

    EXPECT_EQ(pTemplate->CreateElement(String("Ok"), HUDElement::kTypeLabel), nullptr);
    EXPECT_EQ(pTemplate->CreateElement(String(""), HUDElement::kTypeLabel), nullptr);
    EXPECT_EQ(pTemplate->GetElement(String("Ok")), button);
    EXPECT_EQ(button->iType, HUDElement::kTypeButton);
    EXPECT_EQ(button->iOpacity, 9);

    HUDTemplate::ActionDesc* action = pTemplate->CreateAction(String("Go"));
    ASSERT_NE(action, nullptr);
    // The single line serves as a marker too; a count of 1 after the refused second "Go" shows
    // that the first action was kept.
    action->aCommandLines.Add(String("line"));
    EXPECT_EQ(pTemplate->CreateAction(String("Go")), nullptr);
    EXPECT_EQ(pTemplate->CreateAction(String()), nullptr);
    EXPECT_EQ(pTemplate->GetAction(String("Go"))->aCommandLines.GetCount(), 1u);

    HUDTemplate::TimerDesc* timer = pTemplate->CreateTimer(String("Tick"));
    ASSERT_NE(timer, nullptr);
    timer->iTickTime = 250;
    EXPECT_EQ(pTemplate->CreateTimer(String("Tick")), nullptr);
    EXPECT_EQ(pTemplate->CreateTimer(String()), nullptr);
    EXPECT_EQ(pTemplate->GetTimer(String("Tick"))->iTickTime, 250u);

    // The tables keep their keys by length, then by bytes.
    for (const char* name : {"bb", "a", "Zz", "c"}) Add(name, "");
    // "Ok" is left from the start of the test. One-letter names come first, then the two-letter
    // ones by first byte: O (0x4F), Z (0x5A), b (0x62).
    EXPECT_EQ(ElementNames(), (std::vector<std::string>{"a", "c", "Ok", "Zz", "bb"}));

    pTemplate->RemoveAction(String("Absent"));
    pTemplate->RemoveAction(String("Go"));
    // "Tick" is the only timer, so it sits at index 0.
    pTemplate->RemoveTimerAt(0);
    EXPECT_EQ(pTemplate->GetActions().GetCount(), 0u);
    EXPECT_EQ(pTemplate->GetTimers().GetCount(), 0u);
}

TEST_F(HUDTemplateTest, RemovingAContainerByNameTakesWhatLiesBelowItAndByIndexItAlone) {
    Add("Root", "");
    Add("Panel", "Root");
    Add("Button", "Panel");
    Add("Label", "Root");
    Add("Other", "");
    Add("Child", "Other");
    pTemplate->RemoveElement(String("Absent"));
    // Root and Other have an empty parent name. If an empty name were taken as a container, this
    // call would sweep them away with their children, so the count must stay 6.
    pTemplate->RemoveElement(String(""));
    EXPECT_EQ(pTemplate->GetElements().GetCount(), 6u);

    // Panel and Label name Root directly and Button is reached through Panel, so removal has to go
    // down more than one level.
    pTemplate->RemoveElement(String("Root"));
    EXPECT_EQ(ElementNames(), (std::vector<std::string>{"Child", "Other"}));

    // RemoveElementAt takes a position in key order, which changes as elements come and go, so the
    // index is looked up just before use.
    u32 index = 0;
    ASSERT_TRUE(pTemplate->GetElements().SearchIndex(String("Other"), index));
    pTemplate->RemoveElementAt(index);
    EXPECT_EQ(ElementNames(), (std::vector<std::string>{"Child"}));
    // The orphan keeps the name of its removed parent; removal by index does not rewrite the
    // children.
    EXPECT_STREQ(Element("Child")->sParentName.GetText(), "Other");

    // Parent names that go round: each element is removed once, and removal ends.
    Add("A", "B");
    Add("B", "A");
    Add("Self", "Self");
    Add("Below", "Self");
    // A's child is B and B's child is A again, so the descent comes back to its start. Self and
    // Below form a separate loop and must survive this call.
    pTemplate->RemoveElement(String("A"));
    EXPECT_EQ(ElementNames(), (std::vector<std::string>{"Self", "Below", "Child"}));
    pTemplate->RemoveElement(String("Self"));
    EXPECT_EQ(ElementNames(), (std::vector<std::string>{"Child"}));
    Add("A", "B");
    Add("B", "A");
    pTemplate->RemoveAllElements();
    EXPECT_EQ(pTemplate->GetElements().GetCount(), 0u);
}

TEST_F(HUDTemplateTest, DescriptorsHoldOneReferenceOnEachResourceTheyPointTo) {
    GFXTexture* texture = Texture("Tex");
    GFXFont* font = Font("Font");
    ASSERT_NE(texture, nullptr);
    ASSERT_NE(font, nullptr);
    // The fixture holds a reference to each resource, so the checks compare against these starting
    // counts, not against fixed numbers.
    const u32 textureRefs = texture->GetRefCount();
    const u32 fontRefs = font->GetRefCount();

    HUDTemplate::ElementDesc* first = Add("First", "");
    HUDTemplate::ElementDesc* second = Add("Second", "");
    first->SetBackgroundImage(texture);
    first->SetBackgroundImage(texture);  // the same pointer again changes nothing
    second->SetListScrollBarForegroundMiddleImage(texture);
    first->SetButtonFont(font);
    // First's background and Second's scroll bar image make two texture references; the repeated
    // setter call adds none. Only First holds the font.
    EXPECT_EQ(texture->GetRefCount(), textureRefs + 2);
    EXPECT_EQ(font->GetRefCount(), fontRefs + 1);

    // A copy takes every field and a reference of its own on each resource.
    first->oButton.oText.sText = String("Press");
    first->oSlider.iRangeMin = -3;
    first->oList.cScrollBarArrows = GFXColor(0x12345678u);
    first->sOnMouseLeaveAction = String("Out");
    // Second gives up its scroll bar image, since First has none there, and gains the background:
    // 2 - 1 + 1 leaves the texture at two. The font rises from one to two.
    second->Copy(first);
    EXPECT_STREQ(second->oButton.oText.sText.GetText(), "Press");
    EXPECT_EQ(second->oSlider.iRangeMin, -3);
    EXPECT_EQ(second->oList.cScrollBarArrows.iRGBA, 0x12345678u);
    EXPECT_STREQ(second->sOnMouseLeaveAction.GetText(), "Out");
    EXPECT_EQ(second->pBackgroundImage, texture);
    EXPECT_EQ(second->oList.pScrollBarForegroundMiddle, nullptr);
    EXPECT_EQ(texture->GetRefCount(), textureRefs + 2);
    EXPECT_EQ(font->GetRefCount(), fontRefs + 2);
    // Copying onto itself must leave the references balanced, neither dropping nor adding one.
    second->Copy(second);
    EXPECT_EQ(texture->GetRefCount(), textureRefs + 2);

    pTemplate->RemoveElement(String("First"));
    EXPECT_EQ(texture->GetRefCount(), textureRefs + 1);
    EXPECT_EQ(font->GetRefCount(), fontRefs + 1);
    second->SetButtonFont(nullptr);
    EXPECT_EQ(font->GetRefCount(), fontRefs);

    // The template gives back what its descriptors held when it goes.
    pTemplate->Release();
    // Cleared so that TearDown does not release the template a second time.
    pTemplate = nullptr;
    EXPECT_EQ(texture->GetRefCount(), textureRefs);
}

TEST_F(HUDTemplateTest, ReferencedResourcesAreListedOnceAndFontsAreAskedForTheirOwn) {
    // These textures are made directly, not through Named, so the fixture does not track them and
    // the test releases them at its end.
    FlaggedTexture* modified = FlaggedTexture::Make("Modified", true);
    FlaggedTexture* plain = FlaggedTexture::Make("Plain", false);
    FlaggedTexture* glyphs = FlaggedTexture::Make("Glyphs", true);
    GFXFont* font = Font("Font");
    MOVMovie* movie = Named<MOVMovie>(Resource::kTypeMovie, "Intro");
    GFXRenderMap* renderMap = Named<GFXRenderMap>(Resource::kTypeRenderMap, "Mirror");
    GFXPixelMap* pixelMap = Named<GFXPixelMap>(Resource::kTypePixelMap, "Canvas");
    ASSERT_TRUE(modified && plain && glyphs && font && movie && renderMap && pixelMap);
    font->StaticFontSetTexture(glyphs);

    // Plain, Modified and the font are set on both elements, in different fields, so a search that
    // did not drop duplicates would list them twice.
    HUDTemplate::ElementDesc* a = Add("A", "");
    HUDTemplate::ElementDesc* b = Add("B", "");
    a->SetBackgroundImage(plain);
    a->SetCheckCheckedIcon(modified);
    a->SetLabelFont(font);
    b->SetSliderThumbImage(plain);
    b->SetListItemsBackgroundImage(modified);
    b->SetMovieClip(movie);
    b->SetRenderMap(renderMap);
    b->SetPixelMap(pixelMap);
    b->SetEditFont(font);

    const auto names = [](const ResourceRefList& list) {
        std::vector<std::string> out;
        for (const ResourceRef& ref : list) out.push_back(std::to_string(ref.iType) + ":" + ref.sName.GetText());
        return out;
    };
    // Entries read type:name, in the order of the search and not of the setter calls: Modified was
    // set before the font yet follows it. Glyphs is reached only through the font, and appears
    // even when the font itself is filtered out by type or by the modified flag.
    const struct {
        Resource::Type eType;
        bool bModifiedOnly;
        std::vector<std::string> aExpected;
    } cases[] = {
        {Resource::kTypeTexture, false, {"1:Plain", "1:Glyphs", "1:Modified"}},
        {Resource::kTypeAll,
         false,
         {"1:Plain", "4:Font", "1:Glyphs", "1:Modified", "16:Intro", "22:Mirror", "24:Canvas"}},
        {Resource::kTypeAll, true, {"1:Glyphs", "1:Modified"}},
        {Resource::kTypeFont, false, {"4:Font"}},
        {Resource::kTypeMaterial, false, {}},
    };
    for (const auto& c : cases) {
        ResourceRefList list;
        // The result tells whether something was found: the material case expects false and an
        // empty list.
        EXPECT_EQ(pTemplate->SearchReferencedResources(c.eType, list, c.bModifiedOnly, false), !c.aExpected.empty());
        EXPECT_EQ(names(list), c.aExpected) << c.eType << " " << c.bModifiedOnly;
    }

    pTemplate->Release();
    pTemplate = nullptr;
    // The font lives on until TearDown, so it must let go of Glyphs before the loop expects the
    // creator's reference to be the only one left.
    font->StaticFontSetTexture(nullptr);
    for (FlaggedTexture* texture : {modified, plain, glyphs}) {
        EXPECT_EQ(texture->GetRefCount(), 1u);
        texture->Release();
    }
}

TEST_F(HUDTemplateTest, TheFactoryMakesAndLoadsTemplatesOfType19) {
    Velmora::Test::HUDTemplateRecords records;
    records.sInitialAction = "Start";
    records.aElements.push_back({});
    records.aElements.back().sName = "Panel";
    // The file goes under the work path set by the fixture, where the factory finds it by the name
    // "Title"; the fixture's own "Menu" is not involved.
    WriteHUD("Title", Velmora::Test::HUDTemplateFileWriter(12).Write(records));
    Resource* loaded = pFactory->GetResource(Resource::kTypeHUD, String("Title"), String(), false);
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->GetType(), Resource::kTypeHUD);
    HUDTemplate* hud = static_cast<HUDTemplate*>(loaded);
    EXPECT_STREQ(hud->GetInitialAction().GetText(), "Start");
    EXPECT_NE(hud->GetElement(String("Panel")), nullptr);
    // Creating an element marks a template modified, yet one just loaded with an element must
    // report itself unmodified.
    EXPECT_FALSE(hud->HasBeenModified());
    loaded->Release();
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
