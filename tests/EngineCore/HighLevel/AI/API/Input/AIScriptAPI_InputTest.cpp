// The "input" package through both twins on the kernel's input device, with real game pads made
// as SDL virtual joysticks: the package's table against the engine's key numbers, one case table
// of refused users, joypad and button numbers, magnitudes and switches, the rescan that finds a
// pad attached late, the virtual mouse as the HUD sees it, and bindings made for the current
// user whoever asks.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "EngineCore/HighLevel/AI/API/Application/AIScriptAPI_Application.h"
#include "EngineCore/HighLevel/AI/API/Input/AIScriptAPIInput.h"
#include "EngineCore/HighLevel/AI/API/Input/AIScriptAPI_Input.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/HUD/HUDTree.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Input/INPDevice.h"
#include "tests/EngineCore/HighLevel/AI/API/Input/InputDeviceScope.h"
#include "tests/EngineCore/HighLevel/AI/API/PackageShape.h"
#include "tests/support/NativeTwinHarness.h"

using namespace Velmora::EngineCore;
using namespace Velmora::Test;

namespace InputTest {

// The scripts spell these ids out as text, as in "application.getUser ( 5 )" and
// "application.getUser ( 7 )", so a change to either constant must be repeated in those strings.
const u32 kOtherLocalUser = 5;
const u32 kDistantUser = 7;

class AIScriptAPI_InputTest : public NativeTwinHarness {
protected:
    // The base harness comes first, then the packages, the device and the game with its players.
    // The ASSERTs leave only this method when they fail; the fixture's TearDown still runs, so it
    // has to cope with a half-finished setup.
    void SetUp() override {
        NativeTwinHarness::SetUp();
        Expose(AIScriptAPI_Input::oInstance);
        // The scripts need this second package only to get their user handles, through getUser,
        // getCurrentUser and getCurrentUserScene.
        Expose(AIScriptAPI_Application::oInstance);
        pInput.reset(new InputDeviceScope());
        pDevice = pInput->Device();
        ASSERT_NE(pDevice, nullptr);
        pGame = Kernel::GetInstance()->GetCurrentGame();
        ASSERT_NE(pGame, nullptr);
        // The current user 0, a second local user and a distant one.
        for (u32 id : {0u, kOtherLocalUser, kDistantUser})
            ASSERT_NE(pGame->CreatePlayer(id, Object::kRuntimeIDFlag, Object::kRuntimeIDFlag), nullptr);
        // User 0 becomes the one that bindEvent writes to and whose HUD the tests read. User 5 can
        // then prove that a call made with another handle still acts on the current user.
        ASSERT_TRUE(pGame->SetDefaultPlayerID(0));
        pGame->GetPlayer(kDistantUser)->SetLocal(false);
    }
    // Undoes SetUp in reverse where it matters, the base harness last. pGame is still null if
    // SetUp stopped at the device check, hence the test before the players are destroyed.
    void TearDown() override {
        pInput.reset();
        if (pGame) pGame->DestroyAllPlayers();
        NativeTwinHarness::TearDown();
    }

    GamePlayer* User(u32 id) const { return pGame->GetPlayer(id); }
    // Dereferences player 0 and its HUD tree unchecked, so it may be called only while that player
    // exists. The list belongs to the HUD tree, and a Reset of the tree shows through the returned
    // reference.
    const HUDTree::InputEventMappingList& Bindings() const { return User(0)->GetHUDTree()->GetInputEventMappings(); }
    // The device's frame, then the HUD's input update: whether the HUD holds mouse button 0 down.
    bool HUDButtonZeroDown(HUDTree* hud) {
        // The device has to run its frame before the HUD reads it, or the HUD would work from the
        // previous frame's state.
        pInput->Frame();
        hud->UpdateFromInput(false);
        // The HUD keeps its buttons as a bit mask, with button 0 in the lowest bit; the other
        // buttons are masked out.
        return (hud->GetInputState().iMouseButtonsDown & 1) != 0;
    }

    // Owns the device scope. pDevice and pGame below are borrowed pointers that this fixture never
    // deletes, and pDevice comes from the scope, so it must not be used once the scope is reset.
    std::unique_ptr<InputDeviceScope> pInput;
    INPDevice* pDevice = nullptr;
    Game* pGame = nullptr;
};

// "h" in the prelude is the user the case names.
std::string UserPrelude(const char* user) { return std::string("local h = ") + user; }

// Builds the full list of expected constants in the package's order, then has it compared with the
// package together with the function rows. The third number of a constant is its hidden flag:
// kJoypadTypeIPhone and kJoypadTypePhone share the value 3, and only the first has the flag set.
TEST_F(AIScriptAPI_InputTest, TheTableHoldsTwelveRowsAndTheEnginesNumbers) {
    std::vector<ShapeConstant> constants = {{"kJoypadTypeNone", 0, 0},    {"kJoypadTypeStandard", 1, 0},
                                            {"kJoypadTypeWiimote", 2, 0}, {"kJoypadTypeIPhone", 3, 1},
                                            {"kJoypadTypePhone", 3, 0},   {"kJoypadTypePSP", 4, 0},
                                            {"kJoypadTypePS3", 5, 0},     {"kJoypadTypeXbox360", 6, 0}};
    // Each full name is the prefix plus the short name, so "kJoypadButtonPSP" and "Cross" give
    // kJoypadButtonPSPCross. The numbers are written out because they are not a plain count: the
    // PSP, PS3 and Xbox 360 lists go from 4 to 6, while the Wiimote uses 5 for Home.
    const struct {
        const char* szPrefix;
        std::vector<std::pair<const char*, float>> aButtons;
    } families[] = {
        {"kJoypadButtonWiimote",
         {{"A", 0},
          {"B", 1},
          {"One", 2},
          {"Two", 3},
          {"Minus", 4},
          {"Home", 5},
          {"Plus", 6},
          {"Up", 7},
          {"Down", 8},
          {"Left", 9},
          {"Right", 10},
          {"Z", 11},
          {"C", 12}}},
        {"kJoypadButtonPSP",
         {{"Cross", 0},
          {"Circle", 1},
          {"Triangle", 2},
          {"Square", 3},
          {"L", 4},
          {"R", 6},
          {"Up", 7},
          {"Down", 8},
          {"Left", 9},
          {"Right", 10},
          {"Select", 11},
          {"Start", 12}}},
        {"kJoypadButtonPS3",
         {{"Cross", 0},
          {"Circle", 1},
          {"Triangle", 2},
          {"Square", 3},
          {"L1", 4},
          {"R1", 6},
          {"Up", 7},
          {"Down", 8},
          {"Left", 9},
          {"Right", 10},
          {"Select", 11},
          {"Start", 12},
          {"L2", 13},
          {"R2", 14},
          {"L3", 15},
          {"R3", 16}}},
        {"kJoypadButtonXbox360",
         {{"A", 0},
          {"B", 1},
          {"Y", 2},
          {"X", 3},
          {"LShoulder", 4},
          {"RShoulder", 6},
          {"Up", 7},
          {"Down", 8},
          {"Left", 9},
          {"Right", 10},
          {"Back", 11},
          {"Start", 12},
          {"LTrigger", 13},
          {"RTrigger", 14},
          {"LThumb", 15},
          {"RThumb", 16}}},
    };
    // The built names, never moved: the rows point at them.
    std::vector<std::string> names;
    // A growing vector would move its strings, and a short string keeps its characters inside the
    // object, so the pointers already taken by the rows would dangle. 138 names go in here, the 8
    // joypad types being literals, so 146 is room enough; raise it if the table outgrows it.
    names.reserve(146);
    // The name is stored before the row is made, because the row keeps only the pointer into the
    // stored copy and not the temporary passed in.
    auto add = [&](const std::string& name, float value, u32 hidden) {
        names.push_back(name);
        constants.push_back({names.back().c_str(), value, hidden});
    };
    for (const auto& family : families)
        for (const auto& button : family.aButtons) add(std::string(family.szPrefix) + button.first, button.second, 0);
    // All of these carry the hidden flag. The event numbers skip 3, and the last three rows are
    // destinations for a binding, not events, which is why 0 and 1 turn up again.
    const std::pair<const char*, float> events[] = {{"kEventTypeOnMouseMove", 0},
                                                    {"kEventTypeOnMouseButtonDown", 1},
                                                    {"kEventTypeOnMouseButtonUp", 2},
                                                    {"kEventTypeOnKeyboardKeyDown", 4},
                                                    {"kEventTypeOnKeyboardKeyUp", 5},
                                                    {"kEventTypeOnJoypadStickMove", 6},
                                                    {"kEventTypeOnJoypadButtonDown", 7},
                                                    {"kEventTypeOnJoypadButtonUp", 8},
                                                    {"kCurrentUserMainCamera", 0},
                                                    {"kCurrentUserMainObject", 1},
                                                    {"kCurrentUser", 255}};
    for (const auto& e : events) add(e.first, e.second, 1);
    // Keys written as plain numbers pin the value itself; the others follow the engine's constant
    // of that name.
    const std::pair<const char*, float> keys[] = {{"Up", INPDevice::kKeyUp},
                                                  {"Down", INPDevice::kKeyDown},
                                                  {"Right", INPDevice::kKeyRight},
                                                  {"Left", INPDevice::kKeyLeft},
                                                  {"Space", INPDevice::kKeySpace},
                                                  {"Return", INPDevice::kKeyReturn},
                                                  {"Escape", INPDevice::kKeyEscape},
                                                  {"Tab", 43},
                                                  {"LControl", INPDevice::kKeyLControl},
                                                  {"RControl", INPDevice::kKeyRControl},
                                                  {"LShift", INPDevice::kKeyLShift},
                                                  {"RShift", INPDevice::kKeyRShift},
                                                  {"LAlt", INPDevice::kKeyLAlt},
                                                  {"RAlt", INPDevice::kKeyRAlt},
                                                  {"PageUp", 37},
                                                  {"PageDown", 38},
                                                  {"Home", 39},
                                                  {"End", 40},
                                                  {"Insert", 41},
                                                  {"Delete", INPDevice::kKeyDelete},
                                                  {"Backspace", INPDevice::kKeyBackspace}};
    for (const auto& k : keys) add(std::string("kKey") + k.first, k.second, 0);
    // Letters and digits are the keys their characters type.
    for (char c = 'A'; c <= 'Z'; ++c)
        add(std::string("kKey") + c, INPDevice::GetKeyOfEventCharacter(static_cast<u8>(c - 'A' + 'a')), 0);
    // Relies on the twelve function keys being consecutive: f = 1 gives kKeyF1 and f = 12 gives
    // kKeyF1 + 11.
    for (int f = 1; f <= 12; ++f) add("kKeyF" + std::to_string(f), INPDevice::kKeyF1 + f - 1, 0);
    for (char c = '0'; c <= '9'; ++c)
        add(std::string("kKey") + c, INPDevice::GetKeyOfEventCharacter(static_cast<u8>(c)), 0);
    add("kKeyMenu", INPDevice::kKeyMenu, 0);
    // The sum is 8 joypad types, 57 buttons (13 + 12 + 16 + 16), 11 events and destinations, 21
    // named keys, 26 letters, 12 function keys, 10 digits and the menu key. An ASSERT, since a
    // list of the wrong length would make the comparison below useless.
    ASSERT_EQ(constants.size(), 146u);
    // The letter and digit rows above take their values from the engine, so they would follow it
    // if its numbers shifted. These two fixed values catch such a shift.
    EXPECT_EQ(INPDevice::kKeyA, 0);
    EXPECT_EQ(INPDevice::kKey0, 56);

    ExpectPackageShape(AIScriptAPI_Input::oInstance, "input",
                       {{"setJoypadVibrationsMagnitude", "", "hUser, nJoypad, nMagnitude", 0},
                        {"getJoypadType", "kType", "hUser, nJoypad", 0},
                        {"isJoypadExtensionAttached", "bYes", "hUser, nJoypad", 0},
                        {"getJoypadBatteryLevel", "nLevel", "hUser, nJoypad", 0},
                        {"enableJoypadMotionSensors", "", "hUser, nJoypad, bEnable", 0},
                        {"enableJoypadIRMotionSensors", "", "hUser, nJoypad, bEnable", 0},
                        {"enableMultiTouch", "bOK", "hUser, bEnable", 0},
                        {"enableVirtualMouse", "bOK", "hUser, bEnable", 0},
                        {"setVirtualMousePosition", "", "hUser, x, y", 0},
                        {"setVirtualMouseButtonDown", "", "hUser, nButton, bDown", 0},
                        {"scanDevices", "", "", 0},
                        {"bindEvent", "", "hUser, kEventType, kEventFilter, kDstObjectOrUser, sDstAIModel", 1}},
                       constants);
    // Every row but bindEvent has its native slot.
    for (u32 i = 0; i < AIScriptAPI_Input::oInstance.GetFunctionsCount(); ++i) {
        const std::string name = AIScriptAPI_Input::oInstance.GetFunctionAt(i)->szName;
        // Compares two truths, so it fails both when a function lacks its slot and when bindEvent
        // gains one.
        EXPECT_EQ(FindNative("input." + name) != nullptr, name != "bindEvent") << name;
    }
}

TEST_F(AIScriptAPI_InputTest, MagnitudesAreHeldToMinusOneToOne) {
    const struct {
        float fIn, fOut;
    } cases[] = {{5.0f, 1.0f}, {3.0f, 1.0f}, {-3.0f, -1.0f}, {NAN, -1.0f}, {0.25f, 0.25f}, {-1.0f, -1.0f}};
    // Exact comparison works even for the NaN row, because the result expected there is -1 and not
    // NaN, which would never equal itself.
    for (const auto& c : cases) EXPECT_EQ(AIScriptAPIInput::ClampMagnitude(c.fIn), c.fOut) << c.fIn;
}

TEST_F(AIScriptAPI_InputTest, EdgeCasesThroughBothTwins) {
    // The device already exists when the pad is attached, so it takes a rescan and then a frame
    // before the pad can be read.
    pInput->AttachPad();
    ASSERT_TRUE(pDevice->ScanDevices());
    pInput->Frame();
    // These are script expressions, not handles: each is evaluated afresh in a case's prelude,
    // where it becomes the local h that the arguments name.
    const char* const local = "application.getUser ( 5 )";
    const char* const current = "application.getCurrentUser ( )";
    const char* const distant = "application.getUser ( 7 )";
    // szResults is the number of returned values, a colon, then each value with its type. "1:
    // number=0" is one zero, while "0:" means that nothing came back at all.
    const struct {
        const char* szUser;
        const char* szFunction;
        const char* szArguments;
        const char* szResults;
    } cases[] = {
        // Pad 0 is a standard pad, whichever local user asks; 256 is pad 0, 8 to 255 none, 10^9
        // keeps its low byte 0 and -1 is 255.
        {local, "getJoypadType", "h, 0", "1: number=1"},
        {current, "getJoypadType", "h, 0", "1: number=1"},
        {local, "getJoypadType", "h, 256", "1: number=1"},
        {local, "getJoypadType", "h, 8", "1: number=0"},
        {local, "getJoypadType", "h, 1000000000", "1: number=1"},
        {local, "getJoypadType", "h, -1", "1: number=0"},
        {local, "getJoypadType", "h, 1", "1: number=0"},
        // A distant user, no user and a table as the user get the defaults, the pad there.
        {distant, "getJoypadType", "h, 0", "1: number=0"},
        {"nil", "getJoypadType", "h, 0", "1: number=0"},
        {"{ }", "getJoypadType", "h, 0", "1: number=0"},
        {"application.getCurrentUserScene ( )", "getJoypadType", "h, 0", "1: number=0"},
        // The battery byte over 255; nothing of a distant user.
        {local, "getJoypadBatteryLevel", "h, 0", "1: number=1"},
        {local, "getJoypadBatteryLevel", "h, 8", "1: number=0"},
        {distant, "getJoypadBatteryLevel", "h, 0", "1: number=0"},
        {local, "isJoypadExtensionAttached", "h, 0", "1: boolean=false"},
        {distant, "isJoypadExtensionAttached", "h, 0", "1: boolean=false"},
        // No touch screen: enabling fails, disabling succeeds; refused users get false.
        {local, "enableMultiTouch", "h, true", "1: boolean=false"},
        {local, "enableMultiTouch", "h, false", "1: boolean=true"},
        {distant, "enableMultiTouch", "h, false", "1: boolean=false"},
        {distant, "enableVirtualMouse", "h, true", "1: boolean=false"},
        {"nil", "enableVirtualMouse", "h, true", "1: boolean=false"},
        // Setters give nothing back, whatever the numbers.
        {local, "setJoypadVibrationsMagnitude", "h, 0, 5", "0:"},
        {local, "setJoypadVibrationsMagnitude", "h, 0, 0 / 0", "0:"},
        {local, "setJoypadVibrationsMagnitude", "h, 1000000000, -3", "0:"},
        {local, "enableJoypadMotionSensors", "h, 0, true", "0:"},
        {local, "enableJoypadIRMotionSensors", "h, -1, true", "0:"},
        {local, "setVirtualMouseButtonDown", "h, -1, true", "0:"},
        {distant, "setVirtualMouseButtonDown", "h, 0, true", "0:"},
        {local, "setVirtualMousePosition", "h, 0.5, -0.25", "0:"},
    };
    // The cases share one device and run in order, so what a setter leaves behind stays for later
    // cases and for the checks after the loop.
    for (const auto& c : cases) {
        EXPECT_EQ(RunTwins(std::string("input.") + c.szFunction, c.szArguments, UserPrelude(c.szUser)).sResults,
                  c.szResults)
            << c.szUser << ": " << c.szFunction << " ( " << c.szArguments << " )";
    }
    // None of those turned the virtual mouse on or pressed one of its buttons.
    EXPECT_FALSE(pDevice->IsVirtualMouseHandled());
    // Switched on only now, so that the queries below answer from the virtual mouse. Button 0 must
    // still be up, since one case pressed button -1 and the other came from a distant user.
    pDevice->EnableVirtualMouseHandling();
    EXPECT_FALSE(pDevice->IsMouseButtonDown(0));
    // Left by the last case, which shows that a position is kept even while the virtual mouse is
    // off. Both numbers are exact in binary, so plain equality holds.
    EXPECT_EQ(pDevice->GetMousePos().x, 0.5f);
    EXPECT_EQ(pDevice->GetMousePos().y, -0.25f);
}

TEST_F(AIScriptAPI_InputTest, APadAttachedLateAppearsAfterARescan) {
    for (const char* twin : {"script", "native"}) {
        // Handling is restarted before the pad is attached, so each twin begins with a device that
        // has not found it yet.
        pDevice->DisableJoypadHandling();
        pDevice->EnableJoypadHandling();
        pInput->AttachPad();
        // A frame alone must not make the pad appear; the type read below is still "0", none.
        pInput->Frame();
        const std::string type = std::string(twin) == "script" ? "trace = input.getJoypadType ( h, 0 )"
                                                               : "trace = native ( 'input.getJoypadType', h, 0 )";
        const std::string scan =
            std::string(twin) == "script" ? "input.scanDevices ( )" : "native ( 'input.scanDevices' )";
        EXPECT_EQ(Run("local h = application.getCurrentUser ( ) " + type), "0") << twin;
        Run(scan);
        // The scan's findings are read after another frame, when the type becomes "1", a standard
        // pad.
        pInput->Frame();
        EXPECT_EQ(Run("local h = application.getCurrentUser ( ) " + type), "1") << twin;
        // Takes the pad away again, or the second twin would start with one already attached and
        // prove nothing.
        pInput->DetachPads();
    }
}

TEST_F(AIScriptAPI_InputTest, TheHUDSeesTheVirtualMousesButton) {
    HUDTree* hud = User(0)->GetHUDTree();
    ASSERT_NE(hud, nullptr);
    // One round for each twin, both statements in a single run. The first letter of the text, i or
    // n, later tells which twin has to switch the mouse off.
    for (const char* call : {"input.enableVirtualMouse ( h, true ) input.setVirtualMouseButtonDown ( h, 0, true )",
                             "native ( 'input.enableVirtualMouse', h, true ) "
                             "native ( 'input.setVirtualMouseButtonDown', h, 0, true )"}) {
        pDevice->DisableVirtualMouseHandling();
        // The scripts never release the button, so without this the first round's press would
        // still be held when the second round enables the virtual mouse.
        pDevice->SetVirtualMouseButtonState(0, false);
        EXPECT_FALSE(HUDButtonZeroDown(hud)) << call;
        // User 5 makes the call while the HUD being read is user 0's: the mouse belongs to the
        // device, not to the user who asks.
        Run(std::string("local h = application.getUser ( 5 ) ") + call);
        EXPECT_TRUE(pDevice->IsVirtualMouseHandled()) << call;
        EXPECT_TRUE(HUDButtonZeroDown(hud)) << call << ": the real mouse is up";
        // Turned off, the real mouse counts again.
        Run(std::string("local h = application.getUser ( 5 ) ") +
            (call[0] == 'i' ? "input.enableVirtualMouse ( h, false )"
                            : "native ( 'input.enableVirtualMouse', h, false )"));
        EXPECT_FALSE(HUDButtonZeroDown(hud)) << call;
    }
}

TEST_F(AIScriptAPI_InputTest, BindingsGoToTheCurrentUserWhoeverAsks) {
    using Mapping = HUDTree::InputEventMapping;
    // Returns the bindings as text and then resets the HUD, so each call reports only what was
    // bound since the last one. An event packs its type in the top 8 bits and its filter in the
    // low 24: type 4 with filter 36 is 0x04000024 and reads "4/36". The strings are built before
    // the Reset and stay valid after it.
    auto bindings = [this] {
        std::vector<std::string> found;
        for (const Mapping& m : Bindings())
            found.push_back(std::to_string(m.iEvent >> 24) + "/" + std::to_string(m.iEvent & 0xFFFFFFu) + "/" +
                            std::to_string(m.iDestination) + "/" + m.sAIModel.GetText());
        User(0)->GetHUDTree()->Reset();
        return found;
    };
    // The last two cases show the packing overflow. Filter 2^24 + 36 sets bit 24, which turns type
    // 4 into 5. For type 1000000000 the low byte is 0, but filter -1 fills all 32 bits, so the
    // event reads 255/16777215, and destination -1 becomes 4294967295.
    const struct {
        const char* szArguments;
        std::vector<std::string> aBindings;
    } cases[] = {
        {"nil, input.kEventTypeOnKeyboardKeyDown, input.kKeySpace, input.kCurrentUser, 'Pilot'", {"4/36/255/Pilot"}},
        // Another user's handle, a distant one, a table: still the current user.
        {"application.getUser ( 5 ), 7, 1, 1, 'Pad'", {"7/1/1/Pad"}},
        {"application.getUser ( 7 ), 5, 0, 0, 'Up'", {"5/0/0/Up"}},
        {"{ }, 0, 0, 255, 12", {"0/0/255/12"}},
        // No name is the empty one; a filter of 2^24 or more runs into the type.
        {"nil, 4, 36, 255", {"4/36/255/"}},
        {"nil, 4, 16777216 + 36, 255, 'M'", {"5/36/255/M"}},
        {"nil, 1000000000, -1, -1, 'M'", {"255/16777215/4294967295/M"}},
    };
    for (const auto& c : cases) {
        Run(std::string("input.bindEvent ( ") + c.szArguments + " )");
        EXPECT_EQ(bindings(), c.aBindings) << c.szArguments;
    }
    // The native twin, reached by no slot, does the same.
    KVEX::AIVariable args[5];
    // Handle 0 stands where the scripts passed nil: the user argument has no say in where the
    // binding goes.
    args[0].SetHandleValue(0);
    args[1].SetNumberValue(HUDTree::kEventTypeOnKeyboardKeyDown);
    args[2].SetNumberValue(INPDevice::kKeySpace);
    args[3].SetNumberValue(HUDTree::kCurrentUser);
    args[4].SetNilValue();
    // Tag and pointer are set by hand, with a literal that outlives the calls, so there is no text
    // to free afterwards.
    args[4].iTag = KVEX::AIVariable::kTagString;
    args[4].szString = "Pilot";
    KVEX::AIVariable results[1];
    // A marker value: if the function wrote a result, the -1 would be gone. Its return value of 0
    // says the same, that there are no results.
    results[0].SetNumberValue(-1.0f);
    EXPECT_EQ(KVEX_AIScriptAPI_input_bindEvent(5, args, results), 0);
    EXPECT_EQ(results[0].fNumber, -1.0f) << "nothing written";
    // With three arguments the destination and the name are missing, and the binding is still
    // made, with destination 0 and an empty name: "4/36/0/".
    EXPECT_EQ(KVEX_AIScriptAPI_input_bindEvent(3, args, results), 0);
    // Both native calls are read at once, so this checks their order as well.
    EXPECT_EQ(bindings(), (std::vector<std::string>{"4/36/255/Pilot", "4/36/0/"}));

    // Many calls: all kept; none without a current user.
    Run("for i = 1, 10000 do input.bindEvent ( nil, i, i, i, 'M' ) end");
    // Only the count is checked, since types above 255 no longer fit their 8 bits.
    EXPECT_EQ(Bindings().GetCount(), 10000u);
    User(0)->GetHUDTree()->Reset();
    // From here on User(0) has no player, so neither Bindings() nor the bindings lambda may be
    // used.
    pGame->DestroyPlayer(0);
    Run("input.bindEvent ( nil, 4, 36, 255, 'Pilot' )");
    // The arguments are still the full five from above, so the only thing lacking is a current
    // user.
    EXPECT_EQ(KVEX_AIScriptAPI_input_bindEvent(5, args, results), 0);
    // The binding must be dropped, not handed to the other local user who is still there.
    EXPECT_EQ(User(kOtherLocalUser)->GetHUDTree()->GetInputEventMappings().GetCount(), 0u);
}

}  // namespace InputTest
