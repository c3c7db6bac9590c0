// HUD components: the record's defaults, the kinds' flags, focus loss, children moved between
// containers and the top-level list (cycles and other trees' components refused), origins and
// the transforms between local and HUD space, screen-space matching, the text line count with a
// real font, and the video capture a capture view holds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineCore/HighLevel/Graphics/Fonts/GFXFont.h"
#include "EngineCore/HighLevel/HUD/HUDTree.h"
#include "EngineCore/HighLevel/Video/VIDDevice.h"
#include "tests/EngineCore/HighLevel/Graphics/Fonts/GFXFontFixture.h"
#include "tests/EngineCore/HighLevel/HUD/HUDTestSeam.h"
#include "tests/support/FakeVideoSource.h"
#include "tests/support/KernelTestFixture.h"
#include "tests/support/LogRecorder.h"

namespace Velmora {
namespace EngineCore {
namespace {

// Creates HUD components in a tree that the fixture allocates before a test and releases after it,
// changes them through their setters, and reads the effect back from the component, its parent or
// the tree. The tree owns what New returns, so tests hold plain pointers that go stale once the
// element is destroyed or the tree is reset. Tests that need a second tree allocate and release it
// themselves. The text test runs on the font fixture instead and so makes its own tree.
class HUDElementTest : public KernelTestFixture {
protected:
    void SetUp() override {
        KernelTestFixture::SetUp();
        // The kernel fixture has to be up first. A failed ASSERT here makes GoogleTest skip the
        // test body, so the tests use pTree without checking it.
        ASSERT_TRUE(Alloc(pTree, true, "tests/HUDElement", __LINE__, Memory::kCategoryHUD));
    }
    void TearDown() override {
        pTree->Release();
        KernelTestFixture::TearDown();
    }
    HUDElement* New(HUDElement::Type type, const char* tag = nullptr) { return pTree->CreateElement(type, tag); }

    HUDTree* pTree = nullptr;
};

void ExpectNear(const Vector2& actual, const Vector2& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
}

TEST_F(HUDElementTest, ANewComponentHasTheRecordsDefaults) {
    const HUDElement& e = *New(HUDElement::kTypePicture);
    EXPECT_EQ(e.GetFlags(), u32(HUDElement::kFlagVisible));
    EXPECT_EQ(e.GetPosition(), Vector2(0.0f, 0.0f));
    EXPECT_EQ(e.GetSize(), Vector2(0.0f, 0.0f));
    EXPECT_EQ(e.GetRotation(), 0.0f);
    EXPECT_EQ(e.GetOrigin(), HUDElement::kOriginCenter);
    EXPECT_EQ(e.GetOpacity(), 255);
    EXPECT_EQ(e.GetFillMode(), 0);
    EXPECT_EQ(e.GetBlendMode(), 0);
    EXPECT_EQ(e.GetShapeType(), 0);
    EXPECT_FLOAT_EQ(e.GetCornerRadius(), 0.05f);
    EXPECT_EQ(e.GetEllipseMinAngle(), 0.0f);
    EXPECT_EQ(e.GetEllipseMaxAngle(), 6.2831855f);
    EXPECT_TRUE(e.GetText().IsEmpty());
    EXPECT_EQ(e.GetBackgroundImage(), nullptr);
    EXPECT_EQ(e.GetParent(), nullptr);
    EXPECT_EQ(e.GetTree(), pTree);
    EXPECT_EQ(e.GetChildCount(), 0u);
    EXPECT_EQ(e.GetBackgroundColor(), GFXColor(0x444444CCu));
    EXPECT_EQ(e.GetForegroundColor(), GFXColor(0xFFFFFFFFu));
    EXPECT_EQ(e.GetBorderColor(), GFXColor(0x000000FFu));
    EXPECT_EQ(e.GetBackgroundImageUVOffset(), Vector2(0.0f, 0.0f));
    EXPECT_EQ(e.GetBackgroundImageUVScale(), Vector2(1.0f, 1.0f));
    EXPECT_EQ(e.GetBackgroundImageAddressingModeU(), 1);
    EXPECT_EQ(e.GetBackgroundImageAddressingModeV(), 1);
    EXPECT_EQ(e.GetBackgroundImageFilteringMode(), 4);
    EXPECT_EQ(e.GetTextHorizontalAlignment(), HUDElement::kAlignCenter);
    EXPECT_EQ(e.GetTextVerticalAlignment(), HUDElement::kAlignCenter);
    EXPECT_FLOAT_EQ(e.GetTextHeight(), 0.5f);
    EXPECT_FLOAT_EQ(e.GetTextLetterSpacing(), 0.05f);
    EXPECT_FLOAT_EQ(e.GetTextLineSpacing(), 0.05f);
    EXPECT_EQ(e.GetTextDisplayRangeStart(), 0);
    EXPECT_EQ(e.GetTextDisplayRangeCount(), 0xFFFF);
    EXPECT_EQ(e.GetTextCase(), HUDElement::kCaseVariable);
    EXPECT_EQ(e.GetTextEncoding(), HUDElement::kEncodingASCII);
    EXPECT_EQ(e.GetTextDirection(), HUDElement::kDirectionLeftToRight);
    EXPECT_EQ(e.GetZOrder(), 127);
    EXPECT_EQ(e.GetFont(), nullptr);
    EXPECT_FALSE(e.ContainerGetClipChildren());
    EXPECT_EQ(e.GetFirstAction(), nullptr);
    EXPECT_EQ(e.GetSecondAction(), nullptr);
    for (u8 event = 0; event <= 9; ++event) EXPECT_EQ(e.GetEventAction(event), nullptr) << int(event);
    for (u8 slot = 0; slot < HUDElement::kWaveCount; ++slot)
        EXPECT_EQ(e.GetWave(static_cast<HUDElement::WaveSlot>(slot)), nullptr);
}

TEST_F(HUDElementTest, EachKindSetsItsActivityAndFocus) {
    struct Case {
        HUDElement::Type iType;
        bool bActive;
        bool bCanTakeFocus;
    };
    // The container is the one row whose two values differ: it is active but cannot take the
    // focus.
    const Case cases[] = {
        {HUDElement::kTypeContainer, true, false}, {HUDElement::kTypeButton, true, true},
        {HUDElement::kTypeLabel, false, false},    {HUDElement::kTypePicture, false, false},
        {HUDElement::kTypeEdit, true, true},       {HUDElement::kTypeMovie, false, false},
        {HUDElement::kTypeProgress, false, false}, {HUDElement::kTypeSlider, true, true},
        {HUDElement::kTypeRenderMap, false, false}, {HUDElement::kTypePixelMap, false, false},
        {HUDElement::kTypeCheck, true, true},
    };
    for (const Case& c : cases) {
        const HUDElement* e = New(c.iType);
        EXPECT_EQ(e->GetType(), c.iType);
        EXPECT_TRUE(e->IsVisible()) << int(c.iType);
        EXPECT_EQ(e->IsActive(), c.bActive) << int(c.iType);
        EXPECT_EQ(e->CanTakeFocus(), c.bCanTakeFocus) << int(c.iType);
    }
}

TEST_F(HUDElementTest, OpacityZeroHidingDeactivatingAndNoSizeDropOnlyTheirOwnFocus) {
    struct Case {
        const char* pName;
        void (*pChange)(HUDElement&);
    };
    const Case cases[] = {
        {"opacity 0", [](HUDElement& e) { e.SetOpacity(0); }},
        {"hidden", [](HUDElement& e) { e.SetVisible(false); }},
        {"deactivated", [](HUDElement& e) { e.SetActive(false); }},
        {"size (0, 0)", [](HUDElement& e) { e.SetSize(Vector2(0.0f, 0.0f)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        HUDElement* focused = New(HUDElement::kTypeButton);
        HUDElement* other = New(HUDElement::kTypeButton);
        // A new component has size (0, 0). Without a real size first, the last case would set the
        // size the button already has and test no change.
        focused->SetSize(Vector2(1.0f, 1.0f));
        other->SetSize(Vector2(1.0f, 1.0f));
        HUDTestSeam::SetFocusedElement(*pTree, focused);
        // The unfocused button changes first, while there is a focus to lose. The other way round
        // the focus would already be null, and the check on the bystander would prove nothing.
        c.pChange(*other);
        EXPECT_EQ(pTree->GetInputState().pFocusedElement, focused);
        c.pChange(*focused);
        EXPECT_EQ(pTree->GetInputState().pFocusedElement, nullptr);
    }
    // Other changes keep it.
    HUDElement* button = New(HUDElement::kTypeButton);
    HUDTestSeam::SetFocusedElement(*pTree, button);
    button->SetOpacity(1);
    // One zero side is not enough: (0, 1) keeps the focus where (0, 0) in the table above loses
    // it.
    button->SetSize(Vector2(0.0f, 1.0f));
    button->SetVisible(true);
    EXPECT_EQ(pTree->GetInputState().pFocusedElement, button);
}

TEST_F(HUDElementTest, ChildrenMoveBetweenContainersAndTheTopLevelList) {
    HUDElement* left = New(HUDElement::kTypeContainer, "left");
    HUDElement* right = New(HUDElement::kTypeContainer, "right");
    HUDElement* label = New(HUDElement::kTypeLabel, "label");
    const HUDTree::ElementList& top = pTree->GetTopLevelElements();
    ASSERT_EQ(top.GetCount(), 3u);

    left->ContainerAddChild(label);
    EXPECT_EQ(label->GetParent(), left);
    // A component is either in a container or in the top-level list, not in both; adding it to a
    // container takes it out of the list.
    EXPECT_EQ(top.Find(label), kInvalidIndex);
    // Again: nothing changes.
    left->ContainerAddChild(label);
    EXPECT_EQ(left->GetChildCount(), 1u);
    // From one container to the other.
    right->ContainerAddChild(label);
    EXPECT_EQ(left->GetChildCount(), 0u);
    EXPECT_EQ(right->GetChildCount(), 1u);
    EXPECT_EQ(label->GetParent(), right);
    EXPECT_EQ(top.Find(label), kInvalidIndex);
    // Out again: a top-level component of the same tree, in its z-order place.
    label->SetZOrder(0);
    // The containers keep the default z-order 127, so the label with 0 has to come back at index
    // 0. Appended at the end, it would be at index 2.
    right->ContainerRemoveChild(label);
    EXPECT_EQ(label->GetParent(), nullptr);
    EXPECT_EQ(top[0], label);
    EXPECT_EQ(top.GetCount(), 3u);
    // The label is no longer a child here. A second removal must not put it into the top-level
    // list again, which would make the count 4.
    right->ContainerRemoveChild(label);
    EXPECT_EQ(top.GetCount(), 3u);
}

TEST_F(HUDElementTest, CyclesForeignComponentsAndNonContainersAreRefused) {
    HUDElement* outer = New(HUDElement::kTypeContainer);
    HUDElement* middle = New(HUDElement::kTypeContainer);
    HUDElement* inner = New(HUDElement::kTypeList);
    HUDElement* label = New(HUDElement::kTypeLabel);
    outer->ContainerAddChild(middle);
    middle->ContainerAddChild(inner);
    HUDTree* other = nullptr;
    ASSERT_TRUE(Alloc(other, true, "tests/HUDElement", __LINE__, Memory::kCategoryHUD));
    HUDElement* foreign = other->CreateElement(HUDElement::kTypeButton, nullptr);

    const std::string notContainer = "0:Trying to add a child to an element that is not a container";
    const std::string cycle = "0:Trying to add an element to itself or to one of its children";
    const std::string elsewhere = "0:Trying to add a child that is not a component of the same HUD";
    struct Case {
        HUDElement* pParent;
        HUDElement* pChild;
        std::string sWarning;
    };
    // Read as parent, child, warning. With outer holding middle and middle holding inner, the
    // first four rows try an element in itself, an ancestor two levels up, and a direct parent
    // twice. The label row is neither a cycle nor foreign, so the kind of the parent is what
    // refuses it.
    const Case cases[] = {
        {outer, outer, cycle},         {inner, outer, cycle},         {inner, middle, cycle},
        {middle, outer, cycle},        {outer, foreign, elsewhere},   {label, outer, notContainer},
    };
    for (const Case& c : cases) {
        Velmora::Test::LogRecorder log;
        c.pParent->ContainerAddChild(c.pChild);
        EXPECT_EQ(log.Get(), std::vector<std::string>{c.sWarning});
    }
    Velmora::Test::LogRecorder log;
    label->ContainerRemoveChild(outer);
    EXPECT_EQ(log.Get(), std::vector<std::string>{"0:Trying to remove a child from an element that is not a container"});
    // Nothing moved.
    EXPECT_EQ(outer->GetParent(), nullptr);
    EXPECT_EQ(middle->GetParent(), outer);
    EXPECT_EQ(inner->GetParent(), middle);
    EXPECT_EQ(inner->GetChildCount(), 0u);
    EXPECT_EQ(foreign->GetParent(), nullptr);
    EXPECT_EQ(other->GetTopLevelElements().GetCount(), 1u);
    EXPECT_TRUE(pTree->CheckValidity());
    other->Release();
}

TEST_F(HUDElementTest, TheOriginNamesAPointOfTheBox) {
    // Indexed by the origin number. Entries 0 and 9 are both (0, 0), so origin 9 gives the same
    // offset as origin 0.
    const Vector2 offsets[] = {{0, 0}, {1, 0}, {-1, 0}, {0, -1}, {0, 1}, {1, -1}, {-1, -1}, {1, 1}, {-1, 1}, {0, 0}};
    HUDElement* e = New(HUDElement::kTypePicture);
    for (u8 origin = 0; origin < 10; ++origin) {
        e->SetOrigin(origin);
        EXPECT_EQ(e->GetPositionOffsetDependingOfOrigin(), offsets[origin]) << int(origin);
    }
    e->SetOrigin(200);
    EXPECT_EQ(e->GetPositionOffsetDependingOfOrigin(), Vector2(0.0f, 0.0f));

    // Top-left at (-1, 1), size (1, 1): the corner is there and the centre at (-0.5, 0.5).
    e->SetOrigin(HUDElement::kOriginTopLeft);
    e->SetPosition(Vector2(-1.0f, 1.0f));
    e->SetSize(Vector2(1.0f, 1.0f));
    // Local space runs from -1 to 1 across the box with y pointing up, so a local unit is half the
    // size: from the corner to the centre is (1, -1) locally and (0.5, -0.5) in the HUD.
    ExpectNear(e->LocalToGlobal(Vector2(-1.0f, 1.0f), 1.0f), Vector2(-1.0f, 1.0f));
    ExpectNear(e->LocalToGlobal(Vector2(0.0f, 0.0f), 1.0f), Vector2(-0.5f, 0.5f));
    float ratio = 1.0f;
    ExpectNear(e->GlobalToLocal(Vector2(-0.5f, 0.5f), 1.0f, ratio), Vector2(0.0f, 0.0f));
}

TEST_F(HUDElementTest, NestedAndAspectInvariantBoxesMapBothWays) {
    HUDElement* box = New(HUDElement::kTypeContainer);
    box->SetOrigin(HUDElement::kOriginBottomRight);
    box->SetPosition(Vector2(1.0f, -1.0f));
    // The bottom-right corner is at (1, -1), so the box reaches 1 to the left and 0.5 up, which
    // puts its centre at (0.5, -0.75) and makes its half size (0.5, 0.25).
    box->SetSize(Vector2(1.0f, 0.5f));
    HUDElement* square = New(HUDElement::kTypePicture);
    square->SetAspectInvariant(true);
    square->SetPosition(Vector2(0.5f, 0.0f));
    square->SetSize(Vector2(0.5f, 1.0f));
    // The numbers set above now count in the box's space. The square's right edge, 0.5625 there,
    // becomes 0.5 + 0.5625 x 0.5 = 0.78125 in the HUD; its top edge, 0.5 there, becomes -0.75 +
    // 0.5 x 0.25 = -0.625.
    box->ContainerAddChild(square);
    // The box spans (0 .. 1, -1 .. -0.5).
    ExpectNear(box->LocalToGlobal(Vector2(-1.0f, -1.0f), 0.5f), Vector2(0.0f, -1.0f));
    // With an inverse aspect ratio of 0.5 and the box's own ratio (0.5 / 1), the square's
    // width is 0.5 x 0.5 x 0.5 of the box's: its right edge is at 0.5625 in the box.
    ExpectNear(square->LocalToGlobal(Vector2(1.0f, 1.0f), 0.5f), Vector2(0.78125f, -0.625f));
    const Vector2 points[] = {{0, 0}, {1, 1}, {-1, 0.5f}, {0.25f, -0.75f}};
    for (const Vector2& point : points) {
        float ratio = 1.0f;
        // The way back needs the same inverse aspect ratio as the way out, since the square's
        // width depends on it.
        ExpectNear(square->GlobalToLocal(square->LocalToGlobal(point, 0.5f), 0.5f, ratio), point);
    }
}

TEST_F(HUDElementTest, MatchingPutsTheComponentsPositionOnTheOthersPoint) {
    HUDElement* target = New(HUDElement::kTypePicture);
    target->SetPosition(Vector2(0.5f, 0.5f));
    target->SetSize(Vector2(0.4f, 0.2f));
    HUDElement* box = New(HUDElement::kTypeContainer);
    box->SetPosition(Vector2(-0.5f, 0.0f));
    box->SetSize(Vector2(1.0f, 1.0f));
    HUDElement* mover = New(HUDElement::kTypeLabel);
    box->ContainerAddChild(mover);
    mover->SetSize(Vector2(0.5f, 0.5f));

    // Its origin is the centre: the centre goes to the corner (0.3, 0.6), in the box's space.
    mover->MatchElementScreenSpaceTopLeftCorner(target);
    // The box has its centre at (-0.5, 0) and a half size of 0.5, so the point (0.3, 0.6) becomes
    // (0.8 / 0.5, 0.6 / 0.5). The result may lie outside -1 to 1, as a child need not stay within
    // its container.
    ExpectNear(mover->GetPosition(), Vector2(1.6f, 1.2f));
    ExpectNear(mover->LocalToGlobal(Vector2(0.0f, 0.0f), 1.0f), Vector2(0.3f, 0.6f));
    mover->MatchElementScreenSpaceCenter(target);
    ExpectNear(mover->LocalToGlobal(Vector2(0.0f, 0.0f), 1.0f), Vector2(0.5f, 0.5f));
    mover->MatchElementScreenSpaceBottomRightCorner(target);
    ExpectNear(mover->LocalToGlobal(Vector2(0.0f, 0.0f), 1.0f), Vector2(0.7f, 0.4f));
    mover->MatchElementScreenSpaceWidth(target);
    // A width of 0.4 in the HUD is 0.8 in the box, whose scale is 0.5. The height keeps its old
    // value until the next call, which turns 0.2 into 0.4.
    ExpectNear(mover->GetSize(), Vector2(0.8f, 0.5f));
    mover->MatchElementScreenSpaceHeight(target);
    ExpectNear(mover->GetSize(), Vector2(0.8f, 0.4f));

    // A component of another tree (or none) is ignored.
    HUDTree* other = nullptr;
    ASSERT_TRUE(Alloc(other, true, "tests/HUDElement", __LINE__, Memory::kCategoryHUD));
    // The foreign label sits at (0, 0), so a match carried out by mistake would move the mover
    // away from (0.7, 0.4).
    mover->MatchElementScreenSpaceCenter(other->CreateElement(HUDElement::kTypeLabel, nullptr));
    mover->MatchElementScreenSpaceWidth(nullptr);
    ExpectNear(mover->GetSize(), Vector2(0.8f, 0.4f));
    ExpectNear(mover->LocalToGlobal(Vector2(0.0f, 0.0f), 1.0f), Vector2(0.7f, 0.4f));
    other->Release();
}

// The kernel's video device over the test camera: a capture view keeps the capture (and its
// texture) running from its creation to its destruction.
TEST_F(HUDElementTest, ACaptureViewHoldsTheCaptureUntilDestroyed) {
    Velmora::Test::FakeVideoSource camera;
    VIDDevice& video = *Kernel::GetInstance()->GetVIDDevice();
    HUDElement* first = New(HUDElement::kTypeVideoCapture);
    HUDElement* second = New(HUDElement::kTypeVideoCapture);
    EXPECT_EQ(video.GetTextureUserCount(), 2u);
    EXPECT_TRUE(camera.IsRunning());
    pTree->DestroyElement(first);
    EXPECT_EQ(video.GetTextureUserCount(), 1u);
    EXPECT_TRUE(camera.IsRunning());
    // Destroys the second view with the rest of the tree, so its pointer must not be used after
    // this line.
    pTree->Reset();
    EXPECT_EQ(video.GetTextureUserCount(), 0u);
    EXPECT_FALSE(camera.IsRunning());
    (void)second;

    // Without a camera nothing is held, and nothing is given back.
    camera.bPresent = false;
    New(HUDElement::kTypeVideoCapture);
    EXPECT_EQ(video.GetTextureUserCount(), 0u);
    // The count is checked again after this: a view that got no capture must not lower it when it
    // goes.
    pTree->Reset();
    EXPECT_EQ(video.GetTextureUserCount(), 0u);
}

class HUDElementTextTest : public GFXFontFixture {};

TEST_F(HUDElementTextTest, TheLineCountGrowsAsTheBoxNarrows) {
    HUDTree* tree = nullptr;
    ASSERT_TRUE(Alloc(tree, true, "tests/HUDElement", __LINE__, Memory::kCategoryHUD));
    // The holder keeps one reference. The label adds its own on SetFont and gives it back when the
    // tree is released, which is why the count goes from 1 to 2 and back to 1.
    FontHolder font = NewDynamicFont(kDejaVuSansPath, 256);
    HUDElement* label = tree->CreateElement(HUDElement::kTypeLabel, nullptr);
    label->SetSize(Vector2(2.0f, 0.05f));
    // The count needs both a font and a text; with either missing it is 0, not 1.
    EXPECT_EQ(label->ComputeTextTotalLineCount(), 0u) << "no font";
    label->SetFont(font.get());
    EXPECT_EQ(font->GetRefCount(), 2u);
    EXPECT_EQ(label->ComputeTextTotalLineCount(), 0u) << "no text";
    label->SetText(String("the quick brown fox jumps over the lazy dog"));
    u32 previous = label->ComputeTextTotalLineCount();
    EXPECT_EQ(previous, 1u);
    u32 narrowest = previous;
    // The widths shrink from step to step, so the count may stay or rise but not fall. Equality is
    // allowed because a narrower box can still break the text at the same words.
    for (float width : {1.0f, 0.5f, 0.25f, 0.1f}) {
        label->SetSize(Vector2(width, 0.05f));
        const u32 lines = label->ComputeTextTotalLineCount();
        EXPECT_GE(lines, previous) << width;
        previous = narrowest = lines;
    }
    // Without this check, a count stuck at 1 would pass the comparisons in the loop.
    EXPECT_GT(narrowest, 2u);
    tree->Release();
    EXPECT_EQ(font->GetRefCount(), 1u);
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
