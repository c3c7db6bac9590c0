// The HUD tree: tags and their warnings, destruction of components with their children in every
// order, Reset, z-order placement, the validity check, the viewport's aspect ratio and the frame
// step while the kernel shuts down.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/Graphics/Fonts/GFXFont.h"
#include "EngineCore/HighLevel/HUD/HUDTree.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "tests/EngineCore/HighLevel/HUD/HUDTestSeam.h"
#include "tests/support/KernelTestFixture.h"
#include "tests/support/LogRecorder.h"

namespace Velmora {
namespace EngineCore {
namespace {

// Drives a HUD tree through its public calls and reads the result back from its lists, tags,
// counts and log. Each test makes its own tree with NewTree, and the holder releases it at the end
// of its scope, before the fixture's teardown. HUDTestSeam plants states directly, such as input
// references or stale pointers, so that the tree's cleaning and checking have something to find. A
// LogRecorder gathers the messages logged while it exists, so the place where it is created
// decides which ones a test compares.
struct TreeReleaser {
    void operator()(HUDTree* tree) const { tree->Release(); }
};
// Release instead of delete: the tree is reference counted, and the holder owns the one reference
// its allocation gave.
typedef std::unique_ptr<HUDTree, TreeReleaser> TreeHolder;

// A failed allocation is noted with EXPECT_TRUE because GoogleTest's ASSERT macros cannot be used
// in a function that returns a value. The caller would then get an empty holder.
TreeHolder NewTree() {
    HUDTree* tree = nullptr;
    EXPECT_TRUE(Alloc(tree, true, "tests/HUDTree", __LINE__, Memory::kCategoryHUD));
    return TreeHolder(tree);
}

// The z-orders of a sibling list, in list order.
std::vector<int> ZOrders(const HUDTree::ElementList& list) {
    std::vector<int> out;
    for (const HUDElement* element : list) out.push_back(element->GetZOrder());
    return out;
}

// Adds nothing to the kernel fixture. Trees are locals of the tests, so they are gone by the time
// the kernel is taken down.
class HUDTreeTest : public KernelTestFixture {};

TEST_F(HUDTreeTest, TagsAreUniqueExactBytesAndTheEmptyTagIsOne) {
    // A null pointer stands for a component without a tag, which is different from the empty tag
    // "".
    struct Case {
        const char* pFirst;
        const char* pSecond;
        bool bSecondCreated;
    };
    // Untagged components never clash, so two nulls are both created, while a second "" is refused
    // like a second "hero". "Hero" after "hero" is accepted because the comparison respects case.
    const Case cases[] = {
        {nullptr, nullptr, true}, {"", "", false},   {"", nullptr, true},
        {"hero", "hero", false},  {"hero", "Hero", true}, {"hero", "", true},
    };
    for (const Case& c : cases) {
        // Null is replaced by a text here because building a std::string from a null pointer is
        // undefined.
        SCOPED_TRACE(std::string(c.pFirst ? c.pFirst : "(null)") + " then " + (c.pSecond ? c.pSecond : "(null)"));
        // A new tree and recorder for each case, so neither tags nor messages carry over from the
        // one before.
        TreeHolder tree = NewTree();
        Velmora::Test::LogRecorder log;
        HUDElement* first = tree->CreateElement(HUDElement::kTypeLabel, c.pFirst);
        ASSERT_NE(first, nullptr);
        HUDElement* second = tree->CreateElement(HUDElement::kTypeLabel, c.pSecond);
        EXPECT_EQ(second != nullptr, c.bSecondCreated);
        if (c.pFirst)
            EXPECT_STREQ(tree->GetElementTag(first), c.pFirst);
        else
            EXPECT_EQ(tree->GetElementTag(first), nullptr);
        if (c.bSecondCreated) {
            EXPECT_TRUE(log.Get().empty());
            EXPECT_EQ(tree->GetElementCount(), 2u);
        } else {
            // The whole log is compared, so the refusal must give exactly one message. The second
            // tag can be used as a string here because no refused case has a null one.
            EXPECT_EQ(log.Get(), std::vector<std::string>{"0:Could not create component : tag '" +
                                                          std::string(c.pSecond) + "' already in use"});
            EXPECT_EQ(tree->GetElementCount(), 1u);
            // The refused creation must not have taken the tag away from the component that holds
            // it.
            EXPECT_EQ(tree->GetElement(c.pSecond), first);
        }
    }
}

TEST_F(HUDTreeTest, AComponentThatCannotBeAllocatedIsReported) {
    TreeHolder tree = NewTree();
    Velmora::Test::LogRecorder log;
    // Only requests of exactly a component's size fail; allocations of other sizes go through, so
    // the failure hits the component itself.
    Memory::SetFailureHook([](u32 size) { return size == sizeof(HUDElement); });
    EXPECT_EQ(tree->CreateElement(HUDElement::kTypeButton, "ok"), nullptr);
    // The hook applies to later allocations too and has to be removed before the tree is used
    // again, or the last creation of this test would fail as well.
    Memory::SetFailureHook(nullptr);
    EXPECT_EQ(log.Get(), std::vector<std::string>{"0:Could not create component : no memory left"});
    // The failed creation leaves no tag entry behind, which is why the same tag can be used right
    // afterwards.
    EXPECT_EQ(tree->GetElement("ok"), nullptr);
    EXPECT_NE(tree->CreateElement(HUDElement::kTypeButton, "ok"), nullptr);
}

// A container holding a container and a label, the inner one a button: every way of tearing it
// down leaves no component, tag or input reference behind (and nothing for ASan to find).
TEST_F(HUDTreeTest, DestructionInEveryOrderTakesChildrenAndTagsAlong) {
    // In the same order as the array of components below, so one index names both a component and
    // its tag.
    const char* const tags[] = {"outer", "inner", "label", "button"};
    // Sorted ascending, because next_permutation stops after the last arrangement in sorted order.
    // Starting here runs all 24 orders of the four components.
    std::vector<int> order = {0, 1, 2, 3};
    // In the order 0, 1, 2, 3 the outer container takes the other three with it, and the three
    // calls that follow pass pointers to destroyed components. In the order 3, 2, 1, 0 each call
    // destroys exactly one. Both must end in the same empty tree.
    do {
        SCOPED_TRACE(std::to_string(order[0]) + std::to_string(order[1]) + std::to_string(order[2]) +
                     std::to_string(order[3]));
        TreeHolder tree = NewTree();
        HUDElement* outer = tree->CreateElement(HUDElement::kTypeContainer, tags[0]);
        HUDElement* inner = tree->CreateElement(HUDElement::kTypeContainer, tags[1]);
        HUDElement* label = tree->CreateElement(HUDElement::kTypeLabel, tags[2]);
        HUDElement* button = tree->CreateElement(HUDElement::kTypeButton, tags[3]);
        outer->ContainerAddChild(inner);
        outer->ContainerAddChild(label);
        inner->ContainerAddChild(button);
        HUDElement* elements[] = {outer, inner, label, button};
        // Makes all the input references checked below point at the button, the deepest component,
        // so they must be cleared even when it is destroyed through its containers.
        HUDTestSeam::SetAllInputReferences(*tree, button);
        // Destroyed, the pointers stay as they were: a second destruction is ignored.
        for (int index : order) tree->DestroyElement(elements[index]);
        EXPECT_EQ(tree->GetElementCount(), 0u);
        EXPECT_TRUE(tree->GetTopLevelElements().IsEmpty());
        for (const char* tag : tags) EXPECT_EQ(tree->GetElement(tag), nullptr) << tag;
        const HUDTree::InputState& input = tree->GetInputState();
        EXPECT_EQ(input.pHoveredElement, nullptr);
        EXPECT_EQ(input.pPreviousFocusedElement, nullptr);
        EXPECT_EQ(input.pFocusedElement, nullptr);
        EXPECT_EQ(input.pPressedElement, nullptr);
        EXPECT_EQ(input.pElementUnderCursor, nullptr);
        EXPECT_TRUE(tree->CheckValidity());
    } while (std::next_permutation(order.begin(), order.end()));

    // Destroying a child leaves its container with its other children; the tree's Reset and its
    // release take the rest.
    TreeHolder tree = NewTree();
    HUDElement* outer = tree->CreateElement(HUDElement::kTypeContainer, "outer");
    HUDElement* first = tree->CreateElement(HUDElement::kTypeLabel, "first");
    HUDElement* second = tree->CreateElement(HUDElement::kTypeLabel, "second");
    outer->ContainerAddChild(first);
    outer->ContainerAddChild(second);
    tree->DestroyElement(first);
    ASSERT_EQ(outer->GetChildCount(), 1u);
    EXPECT_EQ(outer->GetChildAt(0), second);
    // Null is ignored, as is the stray pointer that follows.
    tree->DestroyElement(nullptr);
    // The address of a local vector, which can belong to no component. The tree has to recognise
    // that by comparing addresses, since reading a component through it would be invalid.
    HUDElement* stray = reinterpret_cast<HUDElement*>(&order);
    tree->DestroyElement(stray);
    // The container and its second child remain.
    EXPECT_EQ(tree->GetElementCount(), 2u);
    TreeHolder other = NewTree();
    // Left in place on purpose: this tree is released while a container still holds an untagged
    // child.
    other->CreateElement(HUDElement::kTypeContainer, "kept")->ContainerAddChild(
        other->CreateElement(HUDElement::kTypeButton, nullptr));
}

// Top-level components destroyed one after another leave the list in its order, a few of them or
// many, one made afterwards (likely at a destroyed one's address) is in it once, and the set and
// the tags still name each remaining component once.
TEST_F(HUDTreeTest, DestroyedComponentsLeaveTheTopLevelListAndTheSet) {
    // Of 14 components the first run destroys 3 and leaves 11; the second destroys 11 and leaves
    // 2, 3 and 12. The indices are not in ascending order, so gaps open before and after earlier
    // ones.
    const std::vector<std::vector<int>> destructions = {{1, 4, 0}, {1, 4, 0, 5, 6, 7, 8, 9, 10, 11, 13}};
    for (const std::vector<int>& destroyed : destructions) {
        SCOPED_TRACE(destroyed.size());
        TreeHolder tree = NewTree();
        std::vector<HUDElement*> made;
        for (int i = 0; i < 14; ++i)
            made.push_back(tree->CreateElement(HUDElement::kTypeLabel, std::to_string(i).c_str()));
        for (int index : destroyed) tree->DestroyElement(made[index]);
        // Created only after the destructions, so its memory may be that of a destroyed component.
        // A stale entry for that address would then show up as a duplicate.
        HUDElement* again = tree->CreateElement(HUDElement::kTypeButton, "again");
        std::vector<HUDElement*> expected;
        std::vector<std::string> tags;
        for (int i = 0; i < 14; ++i) {
            // What is expected follows from creation order alone: the survivors in ascending
            // index, then the new component.
            if (std::find(destroyed.begin(), destroyed.end(), i) != destroyed.end()) continue;
            expected.push_back(made[i]);
            tags.push_back(std::to_string(i));
        }
        expected.push_back(again);
        tags.push_back("again");
        const HUDTree::ElementList& topLevel = tree->GetTopLevelElements();
        // Order counts here because all have the same z-order, so the list must keep them as they
        // were created.
        EXPECT_EQ(std::vector<HUDElement*>(topLevel.begin(), topLevel.end()), expected);
        std::vector<HUDElement*> set;
        for (u32 i = 0; i < tree->GetElementCount(); ++i) set.push_back(tree->GetElementAt(i));
        // The set promises no order once something has been destroyed, so only its contents are
        // compared. Passing both ends also makes a missing or doubled entry fail.
        EXPECT_TRUE(std::is_permutation(set.begin(), set.end(), expected.begin(), expected.end()));
        for (u32 i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(tree->GetElement(tags[i].c_str()), expected[i]) << tags[i];
            EXPECT_STREQ(tree->GetElementTag(expected[i]), tags[i].c_str());
        }
        // A tag must go with its component; otherwise it would lead to freed memory or to the new
        // component there.
        for (int index : destroyed) EXPECT_EQ(tree->GetElement(std::to_string(index).c_str()), nullptr) << index;
        EXPECT_TRUE(tree->CheckValidity());
    }
}

TEST_F(HUDTreeTest, ComponentsMovedInAndOutOfAContainerKeepTheOrderOfBothLists) {
    TreeHolder tree = NewTree();
    HUDElement* box = tree->CreateElement(HUDElement::kTypeContainer, "box");
    std::vector<HUDElement*> made;
    for (int i = 0; i < 6; ++i) made.push_back(tree->CreateElement(HUDElement::kTypeLabel, nullptr));
    // Copies the list so that it can be compared with a plain vector of pointers.
    const auto list = [](const HUDTree::ElementList& elements) {
        return std::vector<HUDElement*>(elements.begin(), elements.end());
    };
    // Reads the children through the container each time it is called, so the same lambda serves
    // before and after the moves.
    const auto children = [box] {
        std::vector<HUDElement*> out;
        for (u32 i = 0; i < box->GetChildCount(); ++i) out.push_back(box->GetChildAt(i));
        return out;
    };
    // In from the middle, the end and the front of the top level; out from the middle, the front
    // and the end of the children; in again, and to where it already is.
    for (int i : {2, 5, 0, 3}) box->ContainerAddChild(made[i]);
    // Taking out 2, 5, 0 and 3 leaves the box, 1 and 4 in their old order; the children stand in
    // the order in which they were added.
    EXPECT_EQ(list(tree->GetTopLevelElements()), (std::vector<HUDElement*>{box, made[1], made[4]}));
    EXPECT_EQ(children(), (std::vector<HUDElement*>{made[2], made[5], made[0], made[3]}));
    // Leaves 0 as the only child and puts 5, 2 and 3 at the end of the top level in that order.
    // Adding 2 again takes it out from between 5 and 3.
    for (int i : {5, 2, 3}) box->ContainerRemoveChild(made[i]);
    box->ContainerAddChild(made[2]);
    // Already a child of this box, so it keeps its place before 2.
    box->ContainerAddChild(made[0]);
    // This one is not a child of the box, so the call must leave both lists alone.
    box->ContainerRemoveChild(made[1]);
    EXPECT_EQ(list(tree->GetTopLevelElements()), (std::vector<HUDElement*>{box, made[1], made[4], made[5], made[3]}));
    EXPECT_EQ(children(), (std::vector<HUDElement*>{made[0], made[2]}));
    for (HUDElement* element : made)
        EXPECT_EQ(element->GetParent(), element == made[0] || element == made[2] ? box : nullptr);
    EXPECT_TRUE(tree->CheckValidity());
}

TEST_F(HUDTreeTest, ResetLeavesNoComponentFontOrReferenceAndKeepsTheLayout) {
    TreeHolder tree = NewTree();
    GFXFont* font = nullptr;
    ASSERT_TRUE(GFXFont::Create(GFXFont::kFontTypeStatic, &font));
    tree->SetDefaultFont(font);
    // One reference belongs to the test, from Create, and one to the tree.
    EXPECT_EQ(font->GetRefCount(), 2u);
    HUDElement* box = tree->CreateElement(HUDElement::kTypeContainer, "box");
    HUDElement* button = tree->CreateElement(HUDElement::kTypeButton, "button");
    box->ContainerAddChild(button);
    // Gives Reset input references to clear; without them the null checks below would pass on an
    // untouched state.
    HUDTestSeam::SetAllInputReferences(*tree, button);
    GFXViewport viewport;
    // From here to the suspended sorting, values that differ from a new tree's are set, so that a
    // Reset which cleared them would be noticed.
    viewport.width = 0.5f;
    tree->SetViewport(viewport);
    tree->SetDefaultTextShadowColor(GFXColor(0x11223344u));
    tree->SetCursorPosition(Vector2(0.25f, -0.5f));
    tree->EnableSortingByZOrder(false);

    tree->Reset();
    EXPECT_EQ(tree->GetElementCount(), 0u);
    EXPECT_TRUE(tree->GetTopLevelElements().IsEmpty());
    EXPECT_EQ(tree->GetElement("box"), nullptr);
    EXPECT_EQ(tree->GetDefaultFont(), nullptr);
    // The tree gave its reference back, and the test's own is the last one.
    EXPECT_EQ(font->GetRefCount(), 1u);
    EXPECT_EQ(tree->GetInputState().pFocusedElement, nullptr);
    EXPECT_EQ(tree->GetInputState().pElementUnderCursor, nullptr);
    EXPECT_EQ(tree->GetWaveTime(), 0.0f);
    EXPECT_EQ(tree->GetViewport().width, 0.5f);
    EXPECT_EQ(tree->GetDefaultTextShadowColor(), GFXColor(0x11223344u));
    EXPECT_EQ(tree->GetCursorPosition(), Vector2(0.25f, -0.5f));
    // The suspended sorting is the only flag set, and it survives the Reset.
    EXPECT_EQ(tree->GetFlags(), u32(HUDTree::kFlagSortingSuspended));
    // The tags are free again.
    EXPECT_NE(tree->CreateElement(HUDElement::kTypeLabel, "box"), nullptr);
    // Must come after the reference count check, since this drops the last reference.
    font->Release();
}

TEST_F(HUDTreeTest, ComponentsTakeTheirPlaceByZOrderAmongTheirSiblings) {
    TreeHolder tree = NewTree();
    // Created in this order with these z-orders: equal ones stay in creation order.
    HUDElement* a = tree->CreateElement(HUDElement::kTypeLabel, "a");
    HUDElement* b = tree->CreateElement(HUDElement::kTypeLabel, "b");
    HUDElement* c = tree->CreateElement(HUDElement::kTypeLabel, "c");
    // The third component is not given a z-order; the list below shows that a new one starts at
    // 127.
    b->SetZOrder(10);
    c->SetZOrder(200);
    // A reference to the tree's own list, so the checks further down see each move without
    // fetching it again.
    const HUDTree::ElementList& top = tree->GetTopLevelElements();
    EXPECT_EQ(ZOrders(top), (std::vector<int>{10, 127, 200}));
    HUDElement* d = tree->CreateElement(HUDElement::kTypeLabel, "d");
    // The list is now b, a, d, c with 10, 127, 127, 200: the new one passes a, its equal, and
    // stops before c.
    EXPECT_EQ(top[2], d) << "a new component goes after those of its z-order";

    // Moved towards the start of the list, a component stops after those of its z-order; moved
    // towards the end, before them.
    c->SetZOrder(127);
    // Coming from the end with 200, it stops behind a and d, which also have 127.
    EXPECT_EQ(top[3], c);
    b->SetZOrder(127);
    // Coming from the front with 10, it meets its equals at once and stays before them.
    EXPECT_EQ(top[0], b);
    EXPECT_EQ(top[1], a);
    EXPECT_EQ(top[2], d);
    // Going to 0 and back brings it to the very front: at 0 it passes the others, and at 127 it
    // stops before the first equal.
    d->SetZOrder(0);
    d->SetZOrder(127);
    EXPECT_EQ(top[0], d);

    // While sorting is suspended nothing moves, and setting the current z-order does not sort.
    tree->EnableSortingByZOrder(false);
    a->SetZOrder(1);
    // Switching the sorting back on does not itself sort; the component with z-order 1 is still
    // third, after d and b.
    tree->EnableSortingByZOrder(true);
    d->SetZOrder(d->GetZOrder());
    EXPECT_EQ(top[2], a);
    // An explicit sort catches up on what was missed, without going into containers.
    tree->SortElementsByZOrder(false);
    EXPECT_EQ(top[0], a);
    EXPECT_EQ(ZOrders(top), (std::vector<int>{1, 127, 127, 127}));

    // Children are sorted among themselves, recursively on request.
    HUDElement* box = tree->CreateElement(HUDElement::kTypeContainer, "box");
    HUDElement* low = tree->CreateElement(HUDElement::kTypeLabel, nullptr);
    low->SetZOrder(5);
    // Added first with 127, then overtaken by the one with 5, so adding to a container places by
    // z-order as well.
    box->ContainerAddChild(c);
    box->ContainerAddChild(low);
    EXPECT_EQ(box->GetChildAt(0), low);
    tree->EnableSortingByZOrder(false);
    // The children are now out of order, 5 before 0, and stay so through the sort that covers the
    // top level only.
    c->SetZOrder(0);
    tree->EnableSortingByZOrder(true);
    tree->SortElementsByZOrder(false);
    EXPECT_EQ(box->GetChildAt(0), low);
    // The recursive sort reaches the children, so 0 comes before 5.
    tree->SortElementsByZOrder(true);
    EXPECT_EQ(box->GetChildAt(0), c);
}

TEST_F(HUDTreeTest, TheValidityCheckNamesStaleTagsParentsAndChildren) {
    TreeHolder tree = NewTree();
    HUDElement* box = tree->CreateElement(HUDElement::kTypeContainer, "box");
    HUDElement* label = tree->CreateElement(HUDElement::kTypeLabel, "label");
    EXPECT_TRUE(tree->CheckValidity());
    // Addresses no component has: compared, never followed.
    int gone[2];
    // Both pointers are addresses of locals, so they are distinct and cannot equal the address of
    // a component in the tree.
    HUDElement* staleParent = reinterpret_cast<HUDElement*>(&gone[0]);
    HUDElement* staleChild = reinterpret_cast<HUDElement*>(&gone[1]);
    // Three separate faults are planted, one for each message expected below: a tag without a
    // component, a parent that is not in the tree and a child that is not in it.
    HUDTestSeam::TagEntry(*tree, "ghost", staleChild);
    HUDTestSeam::SetParent(*label, staleParent);
    HUDTestSeam::AddChildEntry(*box, staleChild);
    // Positions in the set follow creation while nothing is destroyed.
    const int labelIndex = 1;
    Velmora::Test::LogRecorder log;
    EXPECT_FALSE(tree->CheckValidity());
    // A single check reports all three faults instead of stopping at the first: the tag, then the
    // parent, then the child.
    EXPECT_EQ(log.Get(),
              (std::vector<std::string>{
                  "1:Component with tagged as 'ghost' has been destroyed but is already referenced",
                  "1:Component " + std::to_string(labelIndex) +
                      " has a parent that have been destroyed but that is already referenced",
                  "1:Component " + std::to_string(1 - labelIndex) +
                      " has a child that have been destroyed but that is already referenced"}));
    // The planted entries are taken out again so that the tree is consistent before its release
    // walks through its components. The stale child is the box's only entry, hence the last.
    HUDTestSeam::RemoveTagEntry(*tree, "ghost");
    HUDTestSeam::SetParent(*label, nullptr);
    HUDTestSeam::RemoveLastChildEntry(*box);
    EXPECT_TRUE(tree->CheckValidity());
}

TEST_F(HUDTreeTest, TheAspectRatioFollowsTheMainTargetAndAQuarterTurnCrossesIt) {
    GFXDevice& device = *Kernel::GetInstance()->GetGFXDevice();
    // The main target made here is 32 by 16, which gives the ratio 2.0 of the first case.
    ASSERT_TRUE(device.Init(0, 0, 32, 16, false, true, 0, false, nullptr, false, false, false, true));
    ASSERT_NE(device.GetMainRenderTarget(), nullptr);
    // The tree takes the target from the kernel, not from the device, so it has to be set there
    // too.
    Kernel::GetInstance()->SetMainRenderTarget(device.GetMainRenderTarget());
    struct Case {
        s16 iRotation;
        float fViewportWidth;
        float fViewportHeight;
        float fAspect;
    };
    // The ratio is that of the viewport's part of the target, turned over for a quarter turn. For
    // -90 with half the width it is 16 / 16 = 1.0, which turning over leaves at 1.0; for 90 with
    // the full target 2.0 becomes 0.5. A height of 0 gives 0 instead of a division by zero.
    const Case cases[] = {
        {0, 1.0f, 1.0f, 2.0f},   {180, 1.0f, 1.0f, 2.0f}, {90, 1.0f, 1.0f, 0.5f},
        {-90, 0.5f, 1.0f, 1.0f}, {0, 0.5f, 0.5f, 2.0f},   {0, 1.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.iRotation) + " " + std::to_string(c.fViewportWidth) + "x" +
                     std::to_string(c.fViewportHeight));
        // Set before the tree gets its viewport, so that the ratio is worked out with the rotation
        // in effect.
        device.oInput.iViewportRotation = c.iRotation;
        TreeHolder tree = NewTree();
        GFXViewport viewport;
        viewport.width = c.fViewportWidth;
        viewport.height = c.fViewportHeight;
        tree->SetViewport(viewport);
        EXPECT_FLOAT_EQ(tree->GetAspectRatio(), c.fAspect);
        // The inverse of a zero ratio is defined as 0, not infinity; otherwise it is the plain
        // reciprocal, such as 2.0 for 0.5.
        EXPECT_FLOAT_EQ(tree->GetInverseAspectRatio(), c.fAspect == 0.0f ? 0.0f : 1.0f / c.fAspect);
    }
    // The rotation and the kernel's target are put back, so neither stays set beyond this test.
    device.oInput.iViewportRotation = 0;
    Kernel::GetInstance()->SetMainRenderTarget(nullptr);
}

TEST_F(HUDTreeTest, WithoutAMainTargetOnlyTheViewportIsStored) {
    // The test means something only without a target, so it stops here if one is set.
    ASSERT_EQ(Kernel::GetInstance()->GetMainRenderTarget(), nullptr);
    TreeHolder tree = NewTree();
    GFXViewport viewport;
    viewport.x = 0.5f;
    viewport.width = 0.25f;
    tree->SetViewport(viewport);
    EXPECT_EQ(tree->GetViewport().x, 0.5f);
    EXPECT_EQ(tree->GetViewport().width, 0.25f);
    // Nothing to measure against, so the ratio keeps its starting value even though the viewport's
    // width has changed.
    EXPECT_EQ(tree->GetAspectRatio(), 1.0f);
}

TEST_F(HUDTreeTest, TheFrameStepIsRefusedOnceTheKernelWillShutDown) {
    TreeHolder tree = NewTree();
    // The same step succeeds first, so the refusal below can only come from the kernel's state.
    EXPECT_TRUE(tree->RunOneFrame(1.0f / 60.0f));
    Kernel::GetInstance()->SetWillShutdown();
    EXPECT_FALSE(tree->RunOneFrame(1.0f / 60.0f));
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
