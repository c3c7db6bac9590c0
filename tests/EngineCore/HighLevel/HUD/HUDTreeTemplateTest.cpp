// Template instances in a user's HUD tree: tags "<instance>.<name>", parents, timers, actions and
// their command lines compiled (compared with the same commands built directly), a second
// instancing, the initial action, destruction by prefix; and the offscreen outputs a top-level
// component is routed into and back.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/Graphics/Textures/GFXRenderMap.h"
#include "EngineCore/HighLevel/HUD/HUDAction.h"
#include "EngineCore/HighLevel/HUD/HUDActionText.h"
#include "EngineCore/HighLevel/HUD/HUDOutput.h"
#include "EngineCore/HighLevel/HUD/HUDTimer.h"
#include "EngineCore/HighLevel/HUD/HUDTree.h"
#include "tests/EngineCore/HighLevel/HUD/HUDTemplateFixture.h"

namespace Velmora {
namespace EngineCore {
namespace {

// Checks how a HUD tree turns a template into live objects, how one text line becomes a command
// stream, and how components move between the tree's top-level list and offscreen outputs. The
// fixture gives each of its tests a fresh tree, released before the base fixture's teardown. Line
// checks compile text in one action, build the expected commands in a second and compare the two
// streams byte for byte. The instancing test fills pTemplate completely first, since the tree
// reads it at the moment of instancing. The final test needs no tree and works on made-up
// pointers.
struct InstanceTreeReleaser {
    void operator()(HUDTree* tree) const { tree->Release(); }
};
// The tree is given back with Release, not delete, so the holder drops one reference and leaves
// the destruction to the tree's own counting.
typedef std::unique_ptr<HUDTree, InstanceTreeReleaser> InstanceTreeHolder;

// Copies the bytes out, so the result can still be compared after the action has been compiled
// into again or destroyed.
std::vector<u8> CompiledStream(const HUDAction& action) {
    const CommandBuffer& stream = action.GetCommandStream();
    return std::vector<u8>(stream.GetData(), stream.GetData() + stream.GetSize());
}

class HUDTreeTemplateTest : public HUDTemplateFixture {
protected:
    // The base set-up runs first because the tree is allocated through the engine. The raw pointer
    // goes into the holder at once, so a later failure cannot leak it.
    void SetUp() override {
        HUDTemplateFixture::SetUp();
        HUDTree* tree = nullptr;
        ASSERT_TRUE(Alloc(tree, true, "tests/HUDTreeTemplate", __LINE__, Memory::kCategoryHUD));
        oTree.reset(tree);
    }
    // The tree must go before the base teardown. Left to the member's destructor, it would be
    // released only after that teardown had run.
    void TearDown() override {
        oTree.reset();
        HUDTemplateFixture::TearDown();
    }
    // The line compiled in a fresh action of the tree under instance "a", against the commands
    // the expectation builds in another.
    void ExpectCompiles(const std::string& line, const std::function<void(HUDAction&)>& expected) {
        // Some lines hold 1500 or 2000 characters of filler; the first 60 are enough to tell which
        // case failed.
        SCOPED_TRACE(line.substr(0, 60));
        // Both actions are untagged, so the two can exist side by side and be made anew for each
        // case.
        HUDAction* compiled = oTree->CreateAction(nullptr);
        HUDAction* built = oTree->CreateAction(nullptr);
        // A block of exactly the line's size, so that a read past it is caught.
        std::unique_ptr<char[]> bytes(new char[line.size()]);
        std::memcpy(bytes.get(), line.data(), line.size());
        // The instance name is passed apart from the line: a token "button" under instance "a"
        // finds the component tagged "a.button". The result is true for malformed lines too, so
        // the streams, not the return value, show what was understood.
        EXPECT_TRUE(HUDActionText::CompileLine(*oTree, *compiled, "a", bytes.get(), u32(line.size())));
        expected(*built);
        EXPECT_EQ(CompiledStream(*compiled), CompiledStream(*built));
        // Both actions are removed so that the next case starts with only the objects the test
        // itself created.
        oTree->DestroyAction(compiled);
        oTree->DestroyAction(built);
    }
    InstanceTreeHolder oTree;
};

TEST_F(HUDTreeTemplateTest, CommandLinesCompileToTheCommandsOfTheirTokens) {
    // These three must exist before a line is compiled, because the tokens are looked up by tag
    // during compilation and the expected streams hold their pointers.
    HUDElement* button = oTree->CreateElement(HUDElement::kTypeButton, "a.button");
    HUDTimer* timer = oTree->CreateTimer("a.t");
    HUDAction* go = oTree->CreateAction("a.go");
    // Longer than the longest text argument: of these 1500 characters the compiled command keeps
    // the first 1023.
    const std::string longText(1500, 'x');
    // A tag of this length finds no component, so the argument becomes a null component while the
    // command itself stays.
    const std::string tooLongTag(2000, 'b');
    typedef HUDAction H;
    struct Case {
        std::string sLine;
        std::function<void(HUDAction&)> fExpected;
    };
    // A line is "<command>" followed by "<type,length>value" tokens, the length counting the
    // value's characters. In "<4><4,6>button<3,1>1" command 4 gets a type 4 argument, the 6
    // characters "button", then a type 3 argument, the 1 character "1", read as true. A token of
    // unknown type, such as "<99,3>zzz", is passed over with its value. A length beyond the end of
    // the line, as in "<3,5>1", ends the command but keeps the arguments read before it.
    const Case cases[] = {
        {"<4><4,6>button<3,1>1", [&](H& h) { h.BeginCommand(H::kCommandTypeSetVisible), h.PushCommandArgument(button), h.PushCommandArgument(true), h.EndCommand(); }},
        {"<7><1,7>12.5xyz<7,4>-2e1", [&](H& h) { h.BeginCommand(H::kCommandTypeSetPosition), h.PushCommandArgument(12.5f), h.PushCommandArgument(-20.0f), h.EndCommand(); }},
        // The lenient parser reads 0 from a value without digits; an empty value it refuses pushes nothing.
        {"<9><1,3>abc<1,0>", [&](H& h) { h.BeginCommand(H::kCommandTypeSetOpacity), h.PushCommandArgument(0.0f), h.EndCommand(); }},
        {"<23><2,1500>" + longText, [&](H& h) { h.BeginCommand(H::kCommandTypeSendEventToUser), h.PushCommandArgument(std::string(1023, 'x').c_str()), h.EndCommand(); }},
        {"<4><4,7>missing<3,2>00", [&](H& h) { h.BeginCommand(H::kCommandTypeSetVisible), h.PushCommandArgument(static_cast<const HUDElement*>(nullptr)), h.PushCommandArgument(false), h.EndCommand(); }},
        {"<15><5,1>t<6,2>go<8,2>13<99,3>zzz", [&](H& h) { h.BeginCommand(H::kCommandTypeStartTimer), h.PushCommandArgument(timer), h.PushCommandArgument(static_cast<const HUDAction*>(go)), h.PushCommandRuntimeArgument(H::kRuntimeValueCurrentUser), h.EndCommand(); }},
        // Skipped characters inside the brackets.
        {"<2 call><6 kind,2 long>go", [&](H& h) { h.BeginCommand(H::kCommandTypeCallAction), h.PushCommandArgument(static_cast<const HUDAction*>(go)), h.EndCommand(); }},
        {"no bracket", [&](H& h) { h.BeginCommand(static_cast<H::CommandType>(0)), h.EndCommand(); }},
        // Malformed tokens end the command where they start.
        {"<4><4,6>button<3,5>1", [&](H& h) { h.BeginCommand(H::kCommandTypeSetVisible), h.PushCommandArgument(button), h.EndCommand(); }},
        {"<4><4,6>button<3", [&](H& h) { h.BeginCommand(H::kCommandTypeSetVisible), h.PushCommandArgument(button), h.EndCommand(); }},
        {"<4><4,6>button<3,1", [&](H& h) { h.BeginCommand(H::kCommandTypeSetVisible), h.PushCommandArgument(button), h.EndCommand(); }},
        {"<4><4,6>button text<3,1>1", [&](H& h) { h.BeginCommand(H::kCommandTypeSetVisible), h.PushCommandArgument(button), h.EndCommand(); }},
        {"<4", [&](H& h) { h.BeginCommand(H::kCommandTypeSetVisible), h.EndCommand(); }},
        {"<4><4,99999999999>button", [&](H& h) { h.BeginCommand(H::kCommandTypeSetVisible), h.EndCommand(); }},
        {"<4><4,2000>" + tooLongTag, [&](H& h) { h.BeginCommand(H::kCommandTypeSetVisible), h.PushCommandArgument(static_cast<const HUDElement*>(nullptr)), h.EndCommand(); }},
    };
    for (const Case& c : cases) ExpectCompiles(c.sLine, c.fExpected);

    // Every prefix of a well-formed line compiles without reading past its end.
    const std::string line = "<15><5,1>t<1,4>0.25<2,3>abc<8,2>13";
    // The bounds include 0, the empty line, and line.size(), the whole one. Cuts fall inside
    // brackets, between tokens and within values, and each still has to report success.
    for (size_t cut = 0; cut <= line.size(); ++cut) {
        HUDAction* action = oTree->CreateAction(nullptr);
        // With a cut of 0 this is a valid pointer to no characters, so reading even one byte is
        // already past the block.
        std::unique_ptr<char[]> bytes(new char[cut]);
        std::memcpy(bytes.get(), line.data(), cut);
        EXPECT_TRUE(HUDActionText::CompileLine(*oTree, *action, "a", bytes.get(), u32(cut)));
        oTree->DestroyAction(action);
    }
}

TEST_F(HUDTreeTemplateTest, InstancingCreatesTaggedObjectsAndDestroyingRemovesThem) {
    // Names in the template carry no instance prefix. Instancing "a" turns "box" into "a.box", and
    // the references between descriptions are resolved under the same prefix.
    HUDTemplate::ElementDesc* box = pTemplate->CreateElement(String("box"), HUDElement::kTypeContainer);
    HUDTemplate::ElementDesc* label = pTemplate->CreateElement(String("label"), HUDElement::kTypeLabel);
    ASSERT_TRUE(box && label);
    box->iFlags = HUDElement::kFlagVisible;
    // More than a full turn on purpose: the live component holds the angle less one turn, 7.0 -
    // 6.2832 = 0.7168.
    box->fRotation = 7.0f;
    label->sParentName = String("box");
    label->oLabel.sText = String("Hello");
    // The action "go" is described only further down. A reference is just a name at this point, so
    // the order of the descriptions does not matter.
    label->sOnMouseEnterAction = String("go");
    HUDTemplate::TimerDesc* t = pTemplate->CreateTimer(String("t"));
    // The description counts in milliseconds and the live timer in seconds, so 500 is read back as
    // 0.5.
    t->iTickTime = 500;
    t->sOnTickAction = String("go");
    HUDTemplate::ActionDesc* go = pTemplate->CreateAction(String("go"));
    // The target is written "label", without the instance, and must reach "a.label" once compiled.
    go->aCommandLines.Add(String("<4><4,5>label<3,1>1"));
    HUDTemplate::ActionDesc* init = pTemplate->CreateAction(String("init"));
    init->aCommandLines.Add(String("<13><1,3>100"));
    pTemplate->SetInitialAction(String("init"));
    // Shares the first letter with instance "a" but not the prefix "a.", so it shows that
    // destroying the instance matches the dot as well.
    HUDElement* other = oTree->CreateElement(HUDElement::kTypeContainer, "ab.box");

    // A missing template or a missing instance name is refused before the valid call, which then
    // starts from a tree holding only "ab.box".
    EXPECT_FALSE(oTree->InstanciateTemplate(nullptr, "a"));
    EXPECT_FALSE(oTree->InstanciateTemplate(pTemplate, nullptr));
    ASSERT_TRUE(oTree->InstanciateTemplate(pTemplate, "a"));
    HUDElement* aBox = oTree->GetElement("a.box");
    HUDElement* aLabel = oTree->GetElement("a.label");
    ASSERT_TRUE(aBox && aLabel);
    EXPECT_EQ(aLabel->GetParent(), aBox);
    EXPECT_EQ(aBox->GetParent(), nullptr);
    EXPECT_NEAR(aBox->GetRotation(), 7.0f - 6.28318531f, 1e-5f);
    EXPECT_STREQ(aLabel->GetText().GetText(), "Hello");
    HUDAction* aGo = oTree->GetAction("a.go");
    ASSERT_NE(aGo, nullptr);
    EXPECT_EQ(aLabel->GetEventAction(HUDElement::kEventTypeMouseEnter), aGo);
    HUDTimer* aT = oTree->GetTimer("a.t");
    ASSERT_NE(aT, nullptr);
    EXPECT_FLOAT_EQ(aT->GetTickTime(), 0.5f);
    // Instancing sets the timer up with its tick time and action but does not start it.
    EXPECT_FALSE(aT->IsRunning());
    EXPECT_EQ(aT->GetOnTickAction(), aGo);
    // The compiled line shows the label when the action runs; the initial action is running.
    EXPECT_TRUE(oTree->GetAction("a.init")->IsRunning());
    // Hidden first, so that the label being visible afterwards can only come from the action's
    // command. CallAction is followed by a frame of zero length, which is enough to carry the
    // command out.
    aLabel->SetVisible(false);
    oTree->CallAction(aGo);
    oTree->RunOneFrame(0.0f);
    EXPECT_TRUE(aLabel->IsVisible());

    // A second instancing creates nothing and leaves the commands as they were.
    const std::vector<u8> commands = CompiledStream(*aGo);
    const u32 elements = oTree->GetElementCount(), actions = oTree->GetActionCount(), timers = oTree->GetTimerCount();
    EXPECT_TRUE(oTree->InstanciateTemplate(pTemplate, "a"));
    EXPECT_EQ(oTree->GetElementCount(), elements);
    EXPECT_EQ(oTree->GetActionCount(), actions);
    EXPECT_EQ(oTree->GetTimerCount(), timers);
    EXPECT_EQ(CompiledStream(*aGo), commands);

    // Actions and timers go with the components, including "a.init", which was started by the
    // instancing.
    oTree->DestroyTemplateInstance("a");
    EXPECT_EQ(oTree->GetElement("a.box"), nullptr);
    EXPECT_EQ(oTree->GetElement("a.label"), nullptr);
    EXPECT_EQ(oTree->GetTimer("a.t"), nullptr);
    EXPECT_EQ(oTree->GetAction("a.go"), nullptr);
    EXPECT_EQ(oTree->GetAction("a.init"), nullptr);
    EXPECT_EQ(oTree->GetElement("ab.box"), other);
    // The one component left is "ab.box".
    EXPECT_EQ(oTree->GetElementCount(), 1u);
    EXPECT_TRUE(oTree->CheckValidity());
}

TEST_F(HUDTreeTemplateTest, ComponentsAreRoutedIntoOffscreenOutputsAndBack) {
    GFXRenderMap* screen = Named<GFXRenderMap>(Resource::kTypeRenderMap, "Screen");
    // Its pointer is not needed, but the map must exist under this name for the later move from
    // "Screen" to "Other".
    Named<GFXRenderMap>(Resource::kTypeRenderMap, "Other");
    ASSERT_NE(screen, nullptr);
    HUDElement* first = oTree->CreateElement(HUDElement::kTypeLabel, "first");
    HUDElement* second = oTree->CreateElement(HUDElement::kTypeLabel, "second");
    HUDElement* box = oTree->CreateElement(HUDElement::kTypeContainer, "box");
    HUDElement* child = oTree->CreateElement(HUDElement::kTypeLabel, "child");
    box->ContainerAddChild(child);
    // The baseline for the checks below: an output holds one reference to its map, however many
    // components are routed into it.
    const u32 references = screen->GetRefCount();

    EXPECT_TRUE(oTree->SetElementOffscreenOutput(first, String("Screen")));
    EXPECT_TRUE(oTree->IsOffscreenOutputEnabled(String("Screen")));
    EXPECT_EQ(screen->GetRefCount(), references + 1);
    EXPECT_TRUE(oTree->SetElementOffscreenOutput(second, String("Screen")));
    // The second component joins the output the first one created, so there is still one output
    // and one extra reference.
    EXPECT_EQ(oTree->GetOffscreenOutputCount(), 1u);
    HUDOutput* output = oTree->GetOffscreenOutput(String("Screen"));
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(output->GetTopLevelElements().GetCount(), 2u);
    // A routed component is in its output's list and no longer in the tree's, so it has one place
    // at a time.
    EXPECT_EQ(oTree->GetTopLevelElements().Find(first), kInvalidIndex);
    // Refused because it is already there; the child in the next check is refused because it sits
    // in a container and is not top-level.
    EXPECT_FALSE(oTree->SetElementOffscreenOutput(first, String("Screen")));
    EXPECT_FALSE(oTree->SetElementOffscreenOutput(child, String("Screen")));
    // Unknown and unsafe render map names leave the component on the screen.
    for (const char* name : {"Nowhere", "../x", "/etc/x", "a\\b"}) {
        EXPECT_FALSE(oTree->SetElementOffscreenOutput(box, String(name))) << name;
        EXPECT_NE(oTree->GetTopLevelElements().Find(box), kInvalidIndex) << name;
    }
    // The box was never routed, so there is nothing to bring back and the call reports false.
    EXPECT_FALSE(oTree->SetElementOffscreenOutput(box, String()));
    // Disabling keeps the output and its components; only the enabled state changes.
    EXPECT_TRUE(oTree->EnableOffscreenOutput(String("Screen"), false));
    EXPECT_FALSE(oTree->IsOffscreenOutputEnabled(String("Screen")));
    EXPECT_FALSE(oTree->EnableOffscreenOutput(String("Nowhere"), true));

    // Moved to another output: it leaves the first.
    EXPECT_TRUE(oTree->SetElementOffscreenOutput(second, String("Other")));
    // The first component still keeps this output alive, so the pointer taken earlier may be used
    // here. It must not be used after the next step destroys the output.
    EXPECT_EQ(output->GetTopLevelElements().GetCount(), 1u);
    // Returning the last component destroys its output and releases the map once.
    EXPECT_TRUE(oTree->SetElementOffscreenOutput(first, String()));
    EXPECT_EQ(oTree->GetOffscreenOutput(String("Screen")), nullptr);
    EXPECT_FALSE(oTree->IsOffscreenOutputEnabled(String("Screen")));
    EXPECT_EQ(screen->GetRefCount(), references);
    // A returning component is placed after the box, which never left and has the same z-order.
    EXPECT_EQ(oTree->GetTopLevelElements()[oTree->GetTopLevelElements().GetCount() - 1], first);

    // Destroying a routed component takes it out of its output, which goes with it.
    oTree->DestroyElement(second);
    // The output of "Other" held only this component, so no output is left.
    EXPECT_EQ(oTree->GetOffscreenOutputCount(), 0u);
    // Reset brings routed components back and destroys them with the rest.
    EXPECT_TRUE(oTree->SetElementOffscreenOutput(first, String("Screen")));
    oTree->Reset();
    EXPECT_EQ(oTree->GetOffscreenOutputCount(), 0u);
    EXPECT_EQ(oTree->GetElementCount(), 0u);
    // Back at the baseline, so Reset gave up the reference of the output it removed.
    EXPECT_EQ(screen->GetRefCount(), references);
}

TEST(HUDOutputTest, KeepsEachComponentOnceInOrder) {
    HUDOutput output;
    // Made-up addresses suffice because the output only stores and compares these pointers.
    // Following one would crash.
    HUDElement* e[3] = {reinterpret_cast<HUDElement*>(0x10), reinterpret_cast<HUDElement*>(0x20),
                        reinterpret_cast<HUDElement*>(0x30)};
    for (HUDElement* element : e) EXPECT_TRUE(output.AddTopLevelElement(element));
    EXPECT_FALSE(output.AddTopLevelElement(e[0]));
    // With three entries the last index is 2, so 3 is out of range and must change nothing.
    output.RemoveTopLevelElementAt(3);
    // Removing the middle entry closes the gap without reordering: the first and third stay in
    // that order.
    output.RemoveTopLevelElement(e[1]);
    ASSERT_EQ(output.GetTopLevelElements().GetCount(), 2u);
    EXPECT_EQ(output.GetTopLevelElements()[0], e[0]);
    EXPECT_EQ(output.GetTopLevelElements()[1], e[2]);
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
