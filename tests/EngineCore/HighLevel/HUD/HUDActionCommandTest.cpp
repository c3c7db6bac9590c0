// HUD action commands on components: instant properties with their number conversions, texts,
// background images, movies, modal state, matching, the cursor, registers, interpolations frame by
// frame, and commands naming components that are gone or carrying numbers no byte can hold.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/HUD/HUDAction.h"
#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/HighLevel/HUD/HUDTree.h"
#include "EngineCore/HighLevel/Movie/MOVMovie.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"
#include "tests/EngineCore/HighLevel/HUD/HUDTestSeam.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/KernelTestFixture.h"
#include "tests/support/TemporaryFolder.h"

namespace Velmora {
namespace EngineCore {
namespace {

// Commands are built on pAction with begin, push and end calls, then carried out by RunOneFrame.
// The tree creates the actions and the tests never free them; pAction only points to the one being
// built.
class HUDActionCommandTest : public KernelTestFixture {
protected:
    void SetUp() override {
        KernelTestFixture::SetUp();
        pTree = NewHUDTree();
        ASSERT_NE(pTree, nullptr);
        pAction = pTree->CreateAction(nullptr);
    }
    // One command on a component with number arguments.
    void Command(HUDAction::CommandType type, const HUDElement* element, std::initializer_list<float> numbers) {
        // The component is pushed first and the numbers follow in the order given, because a
        // command tells its arguments apart by position.
        pAction->BeginCommand(type);
        pAction->PushCommandArgument(element);
        for (float number : numbers) pAction->PushCommandArgument(number);
        pAction->EndCommand();
    }
    // The text may be null; the check box case below relies on that and ends up with an empty
    // text.
    void TextCommand(HUDAction::CommandType type, const HUDElement* element, const char* text) {
        pAction->BeginCommand(type);
        pAction->PushCommandArgument(element);
        pAction->PushCommandArgument(text);
        pAction->EndCommand();
    }
    // Runs what was built in one frame and starts a new action for the next commands.
    void RunAll() {
        // A frame of no length is enough for instant commands, and true means the action has
        // finished. On failure the assertion returns from this helper only, so pAction stays on
        // the old action while the test goes on.
        ASSERT_TRUE(pAction->RunOneFrame(0.0f));
        pAction = pTree->CreateAction(nullptr);
    }

    HUDTreeHolder pTree;
    HUDAction* pAction = nullptr;
};

TEST_F(HUDActionCommandTest, NumberConversionsWrapAndSaturate) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float fValue;
        u8 iByte;
        // Small numbers lose their fraction and wrap: 300 - 256 is 44, and -2.9 becomes -2, which
        // is 0xFFFFFFFE or 254 as a byte. Numbers far outside the range saturate instead, so -1e30
        // gives 0 although -1 gives 255. NaN gives 0. In every row the byte is the low byte of the
        // unsigned result.
        u32 iUnsigned;
    } cases[] = {{300.0f, 44, 300},     {-1.0f, 255, 0xFFFFFFFFu}, {256.0f, 0, 256}, {2.9f, 2, 2},
                 {-2.9f, 254, 0xFFFFFFFEu}, {nan, 0, 0},            {1e30f, 255, 0xFFFFFFFFu},
                 {-1e30f, 0, 0},        {inf, 255, 0xFFFFFFFFu}};
    for (const Case& c : cases) {
        EXPECT_EQ(HUDAction::NumberToByte(c.fValue), c.iByte) << c.fValue;
        EXPECT_EQ(HUDAction::NumberToUnsigned(c.fValue), c.iUnsigned) << c.fValue;
    }
}

TEST_F(HUDActionCommandTest, InstantPropertiesTakeTheirConvertedValues) {
    HUDElement* label = pTree->CreateElement(HUDElement::kTypeLabel, "label");
    const float halfPi = 1.5707964f;
    struct Case {
        HUDAction::CommandType eType;
        std::initializer_list<float> aNumbers;
        // Positions and sizes are given in percent and kept on a scale where the screen runs from
        // -1 to 1. A position p becomes p / 50 - 1, so 0 gives -1, 50 gives 0 and 100 gives 1. A
        // size p becomes p / 50, so 25 gives 0.5 and 200 gives 4.
        Vector2 vPosition, vSize;
        u8 iOpacity;
        // Angles go in as degrees and come back as radians without whole turns: 450 is 360 + 90,
        // which leaves half of pi, and -450 keeps its sign.
        float fRotation;
    } cases[] = {
        {HUDAction::kCommandTypeSetPosition, {50, 50}, Vector2(0, 0), Vector2(1, 1), 255, 0},
        {HUDAction::kCommandTypeSetPosition, {0, 100}, Vector2(-1, 1), Vector2(1, 1), 255, 0},
        {HUDAction::kCommandTypeSetSize, {25, 200}, Vector2(0, 0), Vector2(0.5f, 4), 255, 0},
        {HUDAction::kCommandTypeSetWidth, {50}, Vector2(0, 0), Vector2(1, 1), 255, 0},
        {HUDAction::kCommandTypeSetHeight, {150}, Vector2(0, 0), Vector2(1, 3), 255, 0},
        {HUDAction::kCommandTypeSetOpacity, {300}, Vector2(0, 0), Vector2(1, 1), 44, 0},
        {HUDAction::kCommandTypeSetOpacity, {-1}, Vector2(0, 0), Vector2(1, 1), 255, 0},
        {HUDAction::kCommandTypeSetOpacity, {std::numeric_limits<float>::quiet_NaN()}, Vector2(0, 0), Vector2(1, 1), 0, 0},
        {HUDAction::kCommandTypeSetOpacity, {1e30f}, Vector2(0, 0), Vector2(1, 1), 255, 0},
        {HUDAction::kCommandTypeSetRotation, {450}, Vector2(0, 0), Vector2(1, 1), 255, halfPi},
        {HUDAction::kCommandTypeSetRotation, {-450}, Vector2(0, 0), Vector2(1, 1), 255, -halfPi},
        {HUDAction::kCommandTypeRotate, {90}, Vector2(0, 0), Vector2(1, 1), 255, halfPi},
    };
    for (const Case& c : cases) {
        // The component is put back before every case, since one row must not build on another. It
        // also shows that a width command leaves the height at 1, and it gives the relative Rotate
        // command a start of 0.
        label->SetPosition(Vector2(0, 0));
        label->SetSize(Vector2(1, 1));
        label->SetOpacity(255);
        label->SetRotation(0);
        Command(c.eType, label, c.aNumbers);
        RunAll();
        const std::string at = "type " + std::to_string(c.eType) + " first " + std::to_string(*c.aNumbers.begin());
        EXPECT_FLOAT_EQ(label->GetPosition().x, c.vPosition.x) << at;
        EXPECT_FLOAT_EQ(label->GetPosition().y, c.vPosition.y) << at;
        EXPECT_FLOAT_EQ(label->GetSize().x, c.vSize.x) << at;
        EXPECT_FLOAT_EQ(label->GetSize().y, c.vSize.y) << at;
        EXPECT_EQ(label->GetOpacity(), c.iOpacity) << at;
        EXPECT_NEAR(label->GetRotation(), c.fRotation, 1e-5f) << at;
    }

    // Each channel goes through the byte conversion and is packed with the first one highest: 255
    // is FF, 128 is 80, -1 wraps to FF and 300 wraps to 2C.
    Command(HUDAction::kCommandTypeSetBackgroundColor, label, {255, 128, -1, 300});
    // Without the extra flag the offset is replaced, so two commands of 0.1 leave 0.1. The third
    // one passes true and adds to it, giving 0.2. If the plain form added as well, the result
    // would be 0.3. This also depends on the commands running in the order they were built.
    Command(HUDAction::kCommandTypeSetBackgroundImageUVOffset, label, {0.1f, 0});
    Command(HUDAction::kCommandTypeSetBackgroundImageUVOffset, label, {0.1f, 0});
    // Built by hand because Command pushes only floats after the component, and the last argument
    // here is a boolean.
    pAction->BeginCommand(HUDAction::kCommandTypeSetBackgroundImageUVOffset);
    pAction->PushCommandArgument(static_cast<const HUDElement*>(label));
    pAction->PushCommandArgument(0.1f);
    pAction->PushCommandArgument(0.0f);
    pAction->PushCommandArgument(true);
    pAction->EndCommand();
    // A number serves as a boolean here, with 0 meaning hidden.
    Command(HUDAction::kCommandTypeSetVisible, label, {0});
    RunAll();
    EXPECT_EQ(label->GetBackgroundColor().iRGBA, 0xFF80FF2Cu);
    EXPECT_FLOAT_EQ(label->GetBackgroundImageUVOffset().x, 0.2f);
    EXPECT_FLOAT_EQ(label->GetBackgroundImageUVOffset().y, 0.0f);
    EXPECT_FALSE(label->IsVisible());
}

TEST_F(HUDActionCommandTest, TextsChangeOnlyOnTheirKindAndOnlyWhenDifferent) {
    HUDElement* label = pTree->CreateElement(HUDElement::kTypeLabel, "label");
    HUDElement* button = pTree->CreateElement(HUDElement::kTypeButton, "button");
    HUDElement* edit = pTree->CreateElement(HUDElement::kTypeEdit, "edit");
    HUDElement* check = pTree->CreateElement(HUDElement::kTypeCheck, "check");
    button->SetText(String("Play"));
    // The buffer's address is remembered because the text alone could not show whether an equal
    // string had been assigned again.
    const char* kept = button->GetText().GetBuffer();
    // The command names the kind of component it is for, so a label text sent to a button is
    // dropped and the button still reads Play.
    TextCommand(HUDAction::kCommandTypeSetLabelText, button, "Label on a button");
    TextCommand(HUDAction::kCommandTypeSetButtonText, button, "Play");
    TextCommand(HUDAction::kCommandTypeSetLabelText, label, "Score");
    TextCommand(HUDAction::kCommandTypeSetCheckText, check, nullptr);
    TextCommand(HUDAction::kCommandTypeSetEditText, edit, "name");
    // This runs after the label has been given Score, so if the edit command acted on a label, the
    // final text would show it.
    TextCommand(HUDAction::kCommandTypeSetEditText, label, "not an edit box");
    pAction->BeginCommand(HUDAction::kCommandTypeSetCheckState);
    pAction->PushCommandArgument(static_cast<const HUDElement*>(check));
    pAction->PushCommandArgument(true);
    pAction->EndCommand();
    RunAll();
    EXPECT_STREQ(button->GetText().GetText(), "Play");
    // The same text is not replaced: what was laid out for it stays.
    EXPECT_EQ(button->GetText().GetBuffer(), kept);
    EXPECT_STREQ(label->GetText().GetText(), "Score");
    EXPECT_STREQ(check->GetText().GetText(), "");
    EXPECT_STREQ(edit->GetText().GetText(), "name");
    EXPECT_TRUE(check->CheckIsChecked());
    EXPECT_TRUE(check->CheckIsChecked());
}

// Background images by name below the pack, on the null device with a TGA file ImageMagick wrote.
TEST_F(HUDActionCommandTest, BackgroundImagesByNameChangeOnlyForAnImageFound) {
    Velmora::Test::TemporaryFolder folder;
    Kernel* kernel = Kernel::GetInstance();
    kernel->SetWorkPath(String((folder.GetPath() + "/").c_str()));
    // The device is initialised before any image is asked for, because loading the texture below
    // depends on it.
    ASSERT_TRUE(kernel->GetGFXDevice()->Init(0, 0, 16, 16, false, true, 0, false, nullptr, false, false, false, true));
    std::vector<unsigned char> tga;
    // The image is made by an external tool, so the test fails here when that tool cannot be run.
    // The width of 8 later identifies the loaded texture as this file.
    ASSERT_TRUE(Velmora::Test::RunTool("convert -size 8x4 xc:red -depth 8 tga:-", {}, tga));
    folder.WriteFile("Resources/Textures/Known.tga", std::string(tga.begin(), tga.end()));
    HUDElement* label = pTree->CreateElement(HUDElement::kTypeLabel, "label");

    // The command takes the bare name: Known leads to Resources/Textures/Known.tga below the work
    // path.
    TextCommand(HUDAction::kCommandTypeSetBackgroundImage, label, "Known");
    RunAll();
    const GFXTexture* known = label->GetBackgroundImage();
    ASSERT_NE(known, nullptr);
    EXPECT_EQ(known->GetWidth(), 8);
    // No such image, a name leaving the resource folders: the image stays.
    for (const char* name : {"Unknown", "../../outside"}) {
        TextCommand(HUDAction::kCommandTypeSetBackgroundImage, label, name);
        RunAll();
        EXPECT_EQ(label->GetBackgroundImage(), known) << name;
    }
    // An empty name is a request to remove the image, unlike a name that cannot be found, which
    // leaves the old image in place.
    TextCommand(HUDAction::kCommandTypeSetBackgroundImage, label, "");
    RunAll();
    EXPECT_EQ(label->GetBackgroundImage(), nullptr);
    // The tree and its textures go before the device does.
    pTree.reset();
    kernel->SetWorkPath(String(""));
}

// Movies, modal state and matching through commands, each on a live component and on one that is
// gone; the cursor commands take the cursor's own coordinates.
TEST_F(HUDActionCommandTest, MovieModalMatchingAndCursorCommandsActOnLiveComponentsOnly) {
    HUDElement* screen = pTree->CreateElement(HUDElement::kTypeMovie, "screen");
    HUDElement* gone = pTree->CreateElement(HUDElement::kTypeMovie, "gone");
    HUDElement* label = pTree->CreateElement(HUDElement::kTypeLabel, "label");
    // Made before gone goes, so that none of them takes its address.
    HUDElement* target = pTree->CreateElement(HUDElement::kTypeLabel, "target");
    HUDElement* twin = pTree->CreateElement(HUDElement::kTypeLabel, "twin");
    MOVMovie* movie = nullptr;
    ASSERT_TRUE(MOVMovie::Create(&movie));
    screen->MovieSetClip(movie);
    gone->MovieSetClip(movie);
    // From here on the test only borrows the movie. The clip set on the screen component keeps it
    // alive for the flag checks below.
    movie->Release();
    // The pointer to gone is kept after this only as a value to compare and to pass to commands.
    // The test must not read through it.
    pTree->DestroyElement(gone);
    const u32 mask = MOVMovie::kFlagPaused | MOVMovie::kFlagStopRequested | MOVMovie::kFlagStartOnFirstUse;
    const struct {
        HUDAction::CommandType eType;
        const HUDElement* pElement;
        // The rows build on each other because they all share one movie. Commands on the destroyed
        // component or on the label leave the flags as the previous row had them: playing gone
        // does not lift the pause, and stopping the screen adds its request on top of it.
        u32 iFlags;
    } movieCases[] = {
        {HUDAction::kCommandTypePlayMovie, screen, 0},
        {HUDAction::kCommandTypePauseMovie, gone, 0},
        {HUDAction::kCommandTypeStopMovie, label, 0},
        {HUDAction::kCommandTypePauseMovie, screen, MOVMovie::kFlagPaused},
        {HUDAction::kCommandTypePlayMovie, gone, MOVMovie::kFlagPaused},
        {HUDAction::kCommandTypeStopMovie, screen, MOVMovie::kFlagPaused | MOVMovie::kFlagStopRequested},
    };
    for (const auto& c : movieCases) {
        Command(c.eType, c.pElement, {});
        RunAll();
        EXPECT_EQ(movie->GetFlags() & mask, c.iFlags) << "type " << int(c.eType) << (c.pElement == gone ? " gone" : "");
    }

    const struct {
        HUDAction::CommandType eType;
        const HUDElement* pElement;
        // These rows are cumulative too. Entering with the same component twice still counts one
        // entry, and leaving with a component that is gone does not remove the label's entry.
        u32 iModalCount;
    } modalCases[] = {
        {HUDAction::kCommandTypeEnterModalMode, gone, 0},  {HUDAction::kCommandTypeEnterModalMode, label, 1},
        {HUDAction::kCommandTypeEnterModalMode, label, 1}, {HUDAction::kCommandTypeLeaveModalMode, gone, 1},
        {HUDAction::kCommandTypeLeaveModalMode, label, 0},
    };
    for (const auto& c : modalCases) {
        Command(c.eType, c.pElement, {});
        RunAll();
        EXPECT_EQ(pTree->GetModalElements().GetCount(), c.iModalCount) << "type " << int(c.eType);
    }

    // Each matching command does what its own function does on a twin of the component.
    target->SetPosition(Vector2(0.5f, 0.5f));
    target->SetSize(Vector2(0.4f, 0.2f));
    typedef void (HUDElement::*Match)(const HUDElement*);
    const struct {
        HUDAction::CommandType eType;
        Match pMatch;
    } matchCases[] = {
        {HUDAction::kCommandTypeMatchScreenSpaceCenter, &HUDElement::MatchElementScreenSpaceCenter},
        {HUDAction::kCommandTypeMatchScreenSpaceBottomLeftCorner, &HUDElement::MatchElementScreenSpaceBottomLeftCorner},
        {HUDAction::kCommandTypeMatchScreenSpaceTopLeftCorner, &HUDElement::MatchElementScreenSpaceTopLeftCorner},
        {HUDAction::kCommandTypeMatchScreenSpaceBottomRightCorner, &HUDElement::MatchElementScreenSpaceBottomRightCorner},
        {HUDAction::kCommandTypeMatchScreenSpaceTopRightCorner, &HUDElement::MatchElementScreenSpaceTopRightCorner},
        {HUDAction::kCommandTypeMatchScreenSpaceWidth, &HUDElement::MatchElementScreenSpaceWidth},
        {HUDAction::kCommandTypeMatchScreenSpaceHeight, &HUDElement::MatchElementScreenSpaceHeight},
    };
    for (const auto& c : matchCases) {
        // Both components start from the same place and size, so any difference afterwards comes
        // from the command and not from the starting point.
        for (HUDElement* element : {label, twin}) {
            element->SetPosition(Vector2(-0.2f, 0.1f));
            element->SetSize(Vector2(0.5f, 0.3f));
        }
        // A reference that is gone leaves the component where it was.
        for (const HUDElement* reference : {gone, target}) {
            // Matching takes two components: the one to change comes first, the reference second.
            // The destroyed reference is tried before the live one, while the label is still at
            // its starting position.
            pAction->BeginCommand(c.eType);
            pAction->PushCommandArgument(static_cast<const HUDElement*>(label));
            pAction->PushCommandArgument(reference);
            pAction->EndCommand();
            RunAll();
            if (reference == gone) EXPECT_FLOAT_EQ(label->GetPosition().x, -0.2f) << "type " << int(c.eType);
        }
        (twin->*c.pMatch)(target);
        const std::string at = "type " + std::to_string(c.eType);
        EXPECT_FLOAT_EQ(label->GetPosition().x, twin->GetPosition().x) << at;
        EXPECT_FLOAT_EQ(label->GetPosition().y, twin->GetPosition().y) << at;
        EXPECT_FLOAT_EQ(label->GetSize().x, twin->GetSize().x) << at;
        EXPECT_FLOAT_EQ(label->GetSize().y, twin->GetSize().y) << at;
    }

    // The cursor belongs to the tree, so these commands carry no component and their values start
    // at the first argument.
    pAction->BeginCommand(HUDAction::kCommandTypeSetCursorVisible);
    pAction->PushCommandArgument(false);
    pAction->EndCommand();
    pAction->BeginCommand(HUDAction::kCommandTypeSetCursorPosition);
    pAction->PushCommandArgument(0.5f);
    pAction->PushCommandArgument(-0.25f);
    pAction->EndCommand();
    RunAll();
    EXPECT_FALSE(pTree->IsCursorVisible());
    // The value is stored unconverted. A component's position command would treat 0.5 as half a
    // percent and give -0.99.
    EXPECT_EQ(pTree->GetCursorPosition().x, 0.5f);
    EXPECT_EQ(pTree->GetCursorPosition().y, -0.25f);
}

TEST_F(HUDActionCommandTest, CopiesFillRegistersOrTheirFallback) {
    HUDElement* list = pTree->CreateElement(HUDElement::kTypeList, "list");
    HUDElement* empty = pTree->CreateElement(HUDElement::kTypeList, "empty");
    // Created without a tag, so that copying its tag has to give an empty string.
    HUDElement* label = pTree->CreateElement(HUDElement::kTypeLabel, nullptr);
    HUDElement* slider = pTree->CreateElement(HUDElement::kTypeSlider, "slider");
    HUDElement* progress = pTree->CreateElement(HUDElement::kTypeProgress, "progress");
    for (int i = 0; i < 6; ++i) list->ListAddItem(String(("row" + std::to_string(i)).c_str()), nullptr);
    // Rows 1 and 4 are both selected, and the copy command is expected to give 4. The other list
    // has a row but no selection, which gives -1.
    list->ListSelectItemAt(1, true);
    list->ListSelectItemAt(4, true);
    empty->ListAddItem(String("row"), nullptr);
    slider->SliderSetRange(-100, 100);
    slider->SliderSetValue(-42);
    progress->ProgressSetValue(77);
    struct Case {
        HUDAction::CommandType eType;
        const HUDElement* pElement;
        // A component of the wrong kind still fills the register, with the command's own type and
        // a fallback: -1 for a selection, 0 for a progress value, an empty string for a text and a
        // boolean for a check state.
        u8 iType;
        float fNumber;
        const char* szText;
    } cases[] = {
        {HUDAction::kCommandTypeCopyListLastSelectedItemToRegister, list, HUDAction::kArgumentTypeNumber, 4, nullptr},
        {HUDAction::kCommandTypeCopyListLastSelectedItemToRegister, empty, HUDAction::kArgumentTypeNumber, -1, nullptr},
        {HUDAction::kCommandTypeCopyListLastSelectedItemToRegister, label, HUDAction::kArgumentTypeNumber, -1, nullptr},
        {HUDAction::kCommandTypeCopyTagToRegister, label, HUDAction::kArgumentTypeString, 0, ""},
        {HUDAction::kCommandTypeCopyTagToRegister, slider, HUDAction::kArgumentTypeString, 0, "slider"},
        {HUDAction::kCommandTypeCopySliderValueToRegister, slider, HUDAction::kArgumentTypeNumber, -42, nullptr},
        {HUDAction::kCommandTypeCopyProgressValueToRegister, progress, HUDAction::kArgumentTypeNumber, 77, nullptr},
        {HUDAction::kCommandTypeCopyProgressValueToRegister, slider, HUDAction::kArgumentTypeNumber, 0, nullptr},
        {HUDAction::kCommandTypeCopyEditTextToRegister, label, HUDAction::kArgumentTypeString, 0, ""},
        {HUDAction::kCommandTypeCopyCheckStateToRegister, label, HUDAction::kArgumentTypeBoolean, 0, nullptr},
    };
    for (const Case& c : cases) {
        Command(c.eType, c.pElement, {2});
        // A register beyond the four leaves them as they are.
        Command(c.eType, c.pElement, {9});
        HUDAction* action = pAction;
        // The register starts with a number no case expects, so a command that left it untouched
        // would be noticed, either by its value or, for strings and booleans, by its type.
        action->SetRegister(2, 1234.0f);
        // RunAll is not used here because it moves on to a new action, while the registers have to
        // be read from the one that ran.
        ASSERT_TRUE(action->RunOneFrame(0.0f));
        // The slots hold the call arguments first and the registers after them, so register 2 lies
        // two places past the last call argument.
        const u32 slot = HUDAction::kCallArgumentCount + 2;
        const std::string at = "type " + std::to_string(c.eType);
        ASSERT_EQ(action->GetSlotType(slot), c.iType) << at;
        if (c.szText)
            EXPECT_STREQ(action->GetSlotString(slot), c.szText) << at;
        else if (c.iType == HUDAction::kArgumentTypeNumber)
            EXPECT_EQ(action->GetSlotNumber(slot), c.fNumber) << at;
        pAction = pTree->CreateAction(nullptr);
    }

    pAction->BeginCommand(HUDAction::kCommandTypeCopyListItemTextToRegister);
    pAction->PushCommandArgument(static_cast<const HUDElement*>(list));
    // Rows are counted from 0, so 3 picks the text row3, which arrives in register 0.
    pAction->PushCommandArgument(3.0f);
    pAction->PushCommandArgument(0.0f);
    pAction->PushCommandArgument(0.0f);
    pAction->EndCommand();
    ASSERT_TRUE(pAction->RunOneFrame(0.0f));
    EXPECT_STREQ(pAction->GetSlotString(HUDAction::kCallArgumentCount), "row3");
}

TEST_F(HUDActionCommandTest, AnOpacityInterpolationFollowsItsCurveThenLandsExactly) {
    HUDElement* label = pTree->CreateElement(HUDElement::kTypeLabel, "label");
    label->SetOpacity(10);
    const float dt = 0.25f;
    // The arguments are the target opacity, the curve and the duration in milliseconds, so 1000
    // spans four frames of 0.25 seconds.
    Command(HUDAction::kCommandTypeInterpolateOpacity, label, {0, HUDAction::kInterpolatorTypeLinear, 1000});
    // The expected steps: truncated moves by the delta factor of each quarter.
    float expected = 10.0f;
    for (int frame = 0; frame < 4; ++frame) {
        // The factor is applied to the distance left from the current value, not from the opening
        // opacity of 10. Because the opacity is a whole number, each frame's cut carries over into
        // the next one, and the loop has to repeat that rounding step by step.
        const float factor = pAction->ComputeDeltaFactor(HUDAction::kInterpolatorTypeLinear, frame * dt,
                                                         (frame + 1) * dt, 1.0f);
        expected = std::trunc(expected + (0.0f - expected) * factor);
        EXPECT_FALSE(pAction->RunOneFrame(dt)) << frame;
        EXPECT_EQ(label->GetOpacity(), static_cast<u8>(expected)) << frame;
    }
    // The fourth frame already reaches the full duration but still returns false. The next call
    // sets the exact target, so no rounding is left over, and reports the end.
    EXPECT_TRUE(pAction->RunOneFrame(dt));
    EXPECT_EQ(label->GetOpacity(), 0);
    // The elapsed time is back at 0, so the same action can take the size command below. The
    // finished opacity command no longer holds it up: the new one ends on its third call, after
    // its own 500 milliseconds.
    EXPECT_EQ(pAction->GetElapsed(), 0.0f);

    // A size towards (50, 50) percent: half way with the linear curve, then exactly.
    label->SetSize(Vector2(0, 0));
    Command(HUDAction::kCommandTypeInterpolateSize, label, {50, 50, HUDAction::kInterpolatorTypeLinear, 500});
    EXPECT_FALSE(pAction->RunOneFrame(dt));
    EXPECT_FLOAT_EQ(label->GetSize().x, 0.5f);
    EXPECT_FALSE(pAction->RunOneFrame(dt));
    EXPECT_TRUE(pAction->RunOneFrame(dt));
    EXPECT_EQ(label->GetSize().x, 1.0f);
    EXPECT_EQ(label->GetSize().y, 1.0f);
}

TEST_F(HUDActionCommandTest, DestroyedComponentsAndWildNumbersChangeNothing) {
    HUDElement* label = pTree->CreateElement(HUDElement::kTypeLabel, "label");
    HUDElement* gone = pTree->CreateElement(HUDElement::kTypeLabel, "gone");
    // The focus is placed on a live component first, because otherwise the cleared focus at the
    // end would prove nothing.
    pTree->SetFocusedElement(label);
    Command(HUDAction::kCommandTypeSetOpacity, gone, {12});
    // This would normally take a second, yet the action below finishes in a single frame of 0.1
    // seconds: an interpolation whose component is gone counts as done.
    Command(HUDAction::kCommandTypeInterpolateOpacity, gone, {0, 1, 1000});
    Command(HUDAction::kCommandTypeSetFocus, gone, {});
    Command(HUDAction::kCommandTypeSetPosition, label, {std::numeric_limits<float>::quiet_NaN(), 1e30f});
    Command(HUDAction::kCommandTypeSetOpacity, label, {-1e30f});
    // The component goes after its commands were built and before they run, so a command has to
    // find out at run time whether its component still exists.
    pTree->DestroyElement(gone);
    EXPECT_TRUE(pAction->RunOneFrame(0.1f));
    // The focus command with a component that is gone clears the focus.
    EXPECT_EQ(pTree->GetFocusedElement(), nullptr);
    // -1e30 saturates to 0 instead of wrapping, so the label ends fully transparent.
    EXPECT_EQ(label->GetOpacity(), 0);
    // Positions are floats and skip the byte conversion that turns NaN into 0, so NaN passes
    // through the percent formula and is stored.
    EXPECT_TRUE(std::isnan(label->GetPosition().x));
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
