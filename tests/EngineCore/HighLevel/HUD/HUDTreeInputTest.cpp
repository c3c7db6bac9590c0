// A user's HUD input update in a running game: the input device's keys and mouse (set as the
// player's event loop sets them) taken by HUDTree::UpdateFromInput, and the messages it queues
// delivered to AI models written in Lua that record each call's name and numbers. Joypads and
// touches, which no device of this platform fills here, go through the tree's input state.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>
#include <vector>

#include "EngineCore/HighLevel/AI/AIStack.h"
#include "EngineCore/HighLevel/HUD/HUDTree.h"
#include "EngineCore/HighLevel/Object/ObjectCameraAttributes.h"
#include "EngineCore/LowLevel/Input/INPDevice.h"
#include "tests/EngineCore/HighLevel/Game/MessageManagerTestSupport.h"
#include "tests/EngineCore/HighLevel/HUD/HUDTestSeam.h"

namespace Velmora {
namespace EngineCore {
namespace {

using Test::AICode;
using Test::AimModel;

// One handler call: "Model.handler" and its numbers.
struct Call {
    // Copied out of Lua, so it outlives the Lua string it came from.
    std::string sName;
    // In argument order, without the name. Lua numbers are doubles, so float inputs that are not
    // exact in binary need a tolerance when compared.
    std::vector<double> aNumbers;
};

// These strings become the Lua function names and the handler names of the models, so they must
// match the engine's spelling exactly.
const char* const kEvents[] = {"onKeyboardKeyDown", "onKeyboardKeyUp",  "onMouseMove",       "onMouseButtonDown",
                               "onMouseButtonUp",   "onMouseWheel",     "onJoypadButtonDown", "onJoypadButtonUp",
                               "onJoypadStickMove", "onTouchSequenceBegin", "onTouchSequenceChange",
                               "onTouchSequenceEnd"};

// Joins the three stages an input passes through: the device state a test sets, the tree's update
// that queues messages, and the flush that runs the Lua handlers. The handlers append to the Lua
// global named calls, which Deliver reads back and empties, so each step of a test sees just its
// own calls.
class HUDTreeInputTest : public Test::MessageManagerFixture {
protected:
    void SetUp() override {
        MessageManagerFixture::SetUp();
        // The recorders append to this table, so it must exist before the first handler runs.
        ASSERT_TRUE(Run("calls = { }"));
        pDevice = Kernel::GetInstance()->GetINPDevice();
        ASSERT_NE(pDevice, nullptr);
        ASSERT_TRUE(pDevice->Init());
        pDevice->EnableKeyboardHandling();
        // Key states as a polled keyboard gives them; the queue's events are a case of their own.
        pDevice->DisableKeyboardEventQueueHandling();
        // Keyboard and mouse handling are both switched on here, since the tests feed the device
        // by hand and expect the tree to read it.
        pDevice->EnableMouseHandling();
    }

    // A model whose handlers of these names (all of kEvents when empty) record their calls; the
    // disabled ones carry the flag that keeps the engine's events away.
    AIModel* MakeRecorder(const std::string& name, std::vector<std::string> handlers = {},
                          const std::vector<std::string>& disabled = {}) {
        // An empty list stands for every event, so a model without handlers cannot be made this
        // way.
        if (handlers.empty()) handlers.assign(std::begin(kEvents), std::end(kEvents));
        AimModel aim;
        std::vector<AICode> code;
        for (const std::string& handler : handlers) {
            bool off = false;
            for (const std::string& d : disabled) off = off || d == handler;
            // The handler is still declared and its code still written when disabled; 2 is the
            // flag that holds the engine's messages back.
            aim.aHandlers.push_back({handler, u8(off ? 2 : 0)});
            // The function takes any number of arguments, so one body serves all events. It stores
            // the name at index 1 and argument i at i + 1; a key press thus leaves {
            // 'First.onKeyboardKeyDown', key }.
            code.push_back({"Handler_" + handler, "function " + name + "." + handler +
                                                      " ( ... )\n local c = { '" + name + "." + handler +
                                                      "' }\n for i = 1, select ( '#', ... ) do c[i + 1] = select ( "
                                                      "i, ... ) end\n calls[#calls + 1] = c\nend"});
        }
        return MakeModel(name, aim, code);
    }

    // The user's HUD tree, with the user's AI instances of the models in order.
    HUDTree* MakeUser(const std::vector<AIModel*>& models) {
        // Gives null when the user or its tree cannot be made, which the tests assert on before
        // going further.
        GamePlayer* user = NewUser(1, nullptr);
        if (!user || !user->CreateHUDTree()) return nullptr;
        // The order of the models here becomes the order in which an unbound event reaches the
        // instances.
        for (AIModel* model : models) user->GetAIController()->AddAIInstance(model);
        // Kept so that a test can later give this user a main camera or main object.
        pUser = user;
        return user->GetHUDTree();
    }

    // One frame's input step and message delivery; the calls the handlers recorded.
    std::vector<Call> Update(HUDTree* tree, bool overlay = false) {
        // This only queues the messages; no handler has run until Deliver flushes them.
        tree->UpdateFromInput(overlay);
        return Deliver();
    }
    // Can be called without Update when a test sends the messages through the seam. Each push on
    // the Lua stack has its pop, so the stack is as high on return as it was on entry.
    std::vector<Call> Deliver() {
        pMessages->FlushAIMessages();
        std::vector<Call> calls;
        lua_State* state = Stack()->GetLuaState();
        lua_getglobal(state, "calls");
        // The length is read at the top of the stack on each pass, so the loop body must leave the
        // calls table there again.
        for (int i = 1; i <= int(lua_objlen(state, -1)); ++i) {
            lua_rawgeti(state, -1, i);
            Call call;
            lua_rawgeti(state, -1, 1);
            // The text is copied before the pop, because Lua guarantees the pointer only while the
            // string is still on the stack.
            call.sName = lua_tostring(state, -1);
            lua_pop(state, 1);
            // Index 1 holds the name, so the numbers start at 2.
            for (int j = 2; j <= int(lua_objlen(state, -1)); ++j) {
                lua_rawgeti(state, -1, j);
                call.aNumbers.push_back(lua_tonumber(state, -1));
                lua_pop(state, 1);
            }
            lua_pop(state, 1);
            calls.push_back(call);
        }
        lua_pop(state, 1);
        // A fresh table, so that the next delivery returns new calls only.
        Run("calls = { }");
        return calls;
    }
    // Drops the numbers, for tests that care just which handlers ran and in what order.
    static std::vector<std::string> Names(const std::vector<Call>& calls) {
        std::vector<std::string> names;
        for (const Call& call : calls) names.push_back(call.sName);
        return names;
    }

    // The device's pointer at (x, y) of the window (-1 to 1, y up), button 0 as given; inside
    // the window or not.
    void Mouse(float x, float y, bool button, bool inside = true) {
        // Position and button go in before the device's update and the inside flag after it, so
        // that flag is the one standing when the tree next reads the device.
        pDevice->ExternalSetMousePos(Vector2(x, y));
        pDevice->ExternalSetMouseButtonState(0, button);
        pDevice->Update();
        pDevice->ExternalSetMouseInsideWindow(inside);
    }

    // A camera object of its own model, running the model when one is given.
    Object* NewCamera(AIModel* model = nullptr) {
        ObjectModel* cameraModel = ObjectModel::GetFactory()->CreateObjectModel(Object::kTypeCamera);
        if (!cameraModel) return nullptr;
        Object* camera = pGame->CreateRuntimeObject(cameraModel, Object::kRuntimeIDFlag);
        // The reference from creating the model is given up before the null check, so it is
        // dropped even when no object was made.
        cameraModel->Release();
        if (camera && model) {
            camera->CreateAIController();
            camera->GetAIController()->AddAIInstance(model);
            // The active bit is added to the state and the other bits are kept.
            camera->SetState(camera->GetState() | Object::kStateActive);
        }
        return camera;
    }

    // An action that sleeps long: still running when the test looks.
    static HUDAction* SleepingAction(HUDTree* tree, const char* tag) {
        HUDAction* action = tree->CreateAction(tag);
        if (!action) return nullptr;
        // Begin, arguments and end belong together in this order; the argument counts for the
        // command opened before it.
        action->BeginCommand(HUDAction::kCommandTypeSleep);
        action->PushCommandArgument(1000.0f);
        action->EndCommand();
        return action;
    }
    // The tags of the running actions, which are then stopped.
    static std::vector<std::string> TakeRunning(HUDTree* tree) {
        // The tags are gathered before StopAllActions empties the list. Stopping them means that
        // the next call reports only actions started since.
        std::vector<std::string> tags;
        for (HUDAction* action : tree->GetRunningActions()) tags.push_back(tree->GetActionTag(action));
        tree->StopAllActions(false);
        return tags;
    }

    // Fetched from the kernel in SetUp and not released here.
    INPDevice* pDevice = nullptr;
    // Null until MakeUser succeeds, then the user it made last.
    GamePlayer* pUser = nullptr;
};

// Of the four models, Silent has the handler disabled and Deaf lacks it, so a press reaches First
// and Second in that order. Only First handles the release.
TEST_F(HUDTreeInputTest, WithoutBindingsAKeyReachesEveryEnabledHandlerInInstanceOrder) {
    HUDTree* tree = MakeUser({MakeRecorder("First"), MakeRecorder("Silent", {"onKeyboardKeyDown"}, {"onKeyboardKeyDown"}),
                              MakeRecorder("Deaf", {"onMouseWheel"}), MakeRecorder("Second", {"onKeyboardKeyDown"})});
    ASSERT_NE(tree, nullptr);
    const struct {
        bool bDown;
        std::vector<std::string> aNames;
    } kFrames[] = {
        {true, {"First.onKeyboardKeyDown", "Second.onKeyboardKeyDown"}},
        // Held: pressed once only.
        {true, {}},
        {false, {"First.onKeyboardKeyUp"}},
        {false, {}},
    };
    for (const auto& frame : kFrames) {
        // Set directly, without a device update: the tree compares this state with the one it saw
        // in its previous update.
        pDevice->__SetKeyState(INPDevice::kKeySpace, frame.bDown);
        const std::vector<Call> calls = Update(tree);
        EXPECT_EQ(Names(calls), frame.aNames) << "down " << frame.bDown;
        // A key message carries a single number, the key code.
        for (const Call& call : calls) EXPECT_EQ(call.aNumbers, std::vector<double>{INPDevice::kKeySpace});
    }
    // With the device's event queue, the events of the update decide.
    pDevice->EnableKeyboardEventQueueHandling();
    const INPDevice::KeyboardEvent down = {' ', INPDevice::kKeySpace, 1};
    const INPDevice::KeyboardEvent up = {' ', INPDevice::kKeySpace, 0};
    ASSERT_TRUE(pDevice->PushKeyboardEvent(&down));
    // The device's update turns the pushed event into this frame's events. The next update, with
    // nothing pushed, yields no event, so the held key is not sent twice.
    pDevice->Update();
    EXPECT_EQ(Names(Update(tree)), (std::vector<std::string>{"First.onKeyboardKeyDown", "Second.onKeyboardKeyDown"}));
    pDevice->Update();
    EXPECT_EQ(Names(Update(tree)), std::vector<std::string>{});
    ASSERT_TRUE(pDevice->PushKeyboardEvent(&up));
    pDevice->Update();
    EXPECT_EQ(Names(Update(tree)), std::vector<std::string>{"First.onKeyboardKeyUp"});
}

// Once a binding exists, events are no longer broadcast: First handles every event, yet the
// unbound key A and the unbound releases never reach it.
TEST_F(HUDTreeInputTest, BoundEventsAloneAreDeliveredToTheirTargets) {
    AIModel* first = MakeRecorder("First");
    HUDTree* tree = MakeUser({first, MakeRecorder("Second")});
    ASSERT_NE(tree, nullptr);
    // The main camera runs a model of its own.
    Object* body = NewCamera(MakeRecorder("Body"));
    ASSERT_NE(body, nullptr);
    const struct {
        const char* szName;
        HUDTree::InputEventType eType;
        u32 iCode;
        // Says whose AI gets the message: the user's own, that of the main object or that of the
        // main camera. The value 7 is none of these and delivers nothing.
        u32 iTarget;
        const char* szModel;
        std::vector<std::string> aNames;
    } kCases[] = {
        // Only the bound key, only to the bound model.
        {"bound key", HUDTree::kEventTypeOnKeyboardKeyDown, INPDevice::kKeySpace, HUDTree::kCurrentUser, "First",
         {"First.onKeyboardKeyDown"}},
        {"other key", HUDTree::kEventTypeOnKeyboardKeyDown, INPDevice::kKeyEscape, HUDTree::kCurrentUser, "First", {}},
        {"wide code", HUDTree::kEventTypeOnKeyboardKeyDown, 256 + INPDevice::kKeySpace, HUDTree::kCurrentUser, "First",
         {}},
        {"no such model", HUDTree::kEventTypeOnKeyboardKeyDown, INPDevice::kKeySpace, HUDTree::kCurrentUser, "Third",
         {}},
        {"main object without AI", HUDTree::kEventTypeOnKeyboardKeyDown, INPDevice::kKeySpace,
         HUDTree::kCurrentUserMainObject, "First", {}},
        {"main camera running it", HUDTree::kEventTypeOnKeyboardKeyDown, INPDevice::kKeySpace,
         HUDTree::kCurrentUserMainCamera, "Body", {"Body.onKeyboardKeyDown"}},
        {"unknown target", HUDTree::kEventTypeOnKeyboardKeyDown, INPDevice::kKeySpace, 7, "First", {}},
    };
    for (const auto& c : kCases) {
        // Bindings pile up, duplicates included, so the one from the previous case has to be
        // cleared first.
        tree->Reset();
        tree->ForwardInputEvent(c.eType, c.iCode, c.iTarget, String(c.szModel));
        // The old main object is taken away before a new plain one is made and set for this case.
        pUser->SetMainObject(nullptr);
        pUser->SetMainCamera(body);
        // The main object is a plain object, without AI.
        Object* plain = pGame->CreateRuntimeObject(pPlain, Object::kRuntimeIDFlag);
        pUser->SetMainObject(plain);
        pDevice->__SetKeyState(INPDevice::kKeySpace, true);
        // Key A goes down in every case as the control: no case binds it, so any message for it
        // would show up as an extra name.
        pDevice->__SetKeyState(INPDevice::kKeyA, true);
        EXPECT_EQ(Names(Update(tree)), c.aNames) << c.szName;
        // Besides checking the release, this update lets the tree see both keys up, so the next
        // case starts with a real press.
        pDevice->__SetKeyState(INPDevice::kKeySpace, false);
        pDevice->__SetKeyState(INPDevice::kKeyA, false);
        EXPECT_EQ(Names(Update(tree)), std::vector<std::string>{}) << c.szName << ": the release is not bound";
    }
}

// The 3 in the binding does not pick a button: button 1 sends nothing, button 0 fires, and the
// message holds eight numbers with no button among them.
TEST_F(HUDTreeInputTest, ABoundButtonMessageHasNoButtonNumberAndOnlyButtonZeroFires) {
    HUDTree* tree = MakeUser({MakeRecorder("First")});
    ASSERT_NE(tree, nullptr);
    tree->ForwardInputEvent(HUDTree::kEventTypeOnMouseButtonDown, 3, HUDTree::kCurrentUser, String("First"));
    // Brings the cursor to its place with no button down, so the later updates differ from this
    // one in the buttons alone.
    Mouse(0.5f, 0.25f, false);
    Update(tree);
    pDevice->ExternalSetMouseButtonState(1, true);
    pDevice->Update();
    pDevice->ExternalSetMouseInsideWindow(true);
    EXPECT_EQ(Names(Update(tree)), std::vector<std::string>{}) << "button 1";
    // Button 1 is still held at this point; the press of button 0 is what sends the one message.
    Mouse(0.5f, 0.25f, true);
    const std::vector<Call> calls = Update(tree);
    ASSERT_EQ(Names(calls), std::vector<std::string>{"First.onMouseButtonDown"});
    // Cursor x and y, then the ray: without a camera, all 0.
    EXPECT_EQ(calls[0].aNumbers, (std::vector<double>{0.5, 0.25, 0, 0, 0, 0, 0, 0}));
}

// A press counts only if it happens inside the window, but a button already down is followed until
// its release, wherever that is. Otherwise leaving the window during a drag would lose the
// release.
TEST_F(HUDTreeInputTest, MouseButtonsCountInsideTheWindowOnly) {
    HUDTree* tree = MakeUser({MakeRecorder("First", {"onMouseButtonDown", "onMouseButtonUp"})});
    ASSERT_NE(tree, nullptr);
    const struct {
        bool bButton, bInside;
        std::vector<std::string> aNames;
        bool bDown;
    } kFrames[] = {
        // Pressed and released outside: never down.
        {true, false, {}, false},
        {false, false, {}, false},
        // Held while leaving: stays down, and its release is seen outside.
        {true, true, {"First.onMouseButtonDown"}, true},
        {true, false, {}, true},
        {false, false, {"First.onMouseButtonUp"}, false},
    };
    int frame = 0;
    for (const auto& f : kFrames) {
        // The position stays the same in all frames, so button and window flag are the only things
        // that change.
        Mouse(0.0f, 0.0f, f.bButton, f.bInside);
        EXPECT_EQ(Names(Update(tree)), f.aNames) << "frame " << frame;
        // Bit 0 of the mask stands for button 0.
        EXPECT_EQ((tree->GetInputState().iMouseButtonsDown & 1) != 0, f.bDown) << "frame " << frame;
        ++frame;
    }
}

// The window position is turned into a 0 to 1 share, taken relative to the viewport, and stretched
// back to -1 to 1. For the quarter viewport, mouse 0 gives 0.5, then (0.5 - 0.5) / 0.5 = 0, then
// -1.
TEST_F(HUDTreeInputTest, TheCursorFollowsTheViewportAndAProgramMoveIsNoMouseMove) {
    HUDTree* tree = MakeUser({MakeRecorder("First", {"onMouseMove"})});
    ASSERT_NE(tree, nullptr);
    const struct {
        GFXViewport oViewport;
        Vector2 vMouse;
        Vector2 vCursor;
    } kCases[] = {
        {{0.5f, 0.5f, 0.5f, 0.5f}, {1.0f, 1.0f}, {1.0f, 1.0f}},
        {{0.5f, 0.5f, 0.5f, 0.5f}, {0.0f, 0.0f}, {-1.0f, -1.0f}},
        {{0.0f, 0.0f, 0.0f, 1.0f}, {0.7f, 0.5f}, {-1.0f, 0.5f}},
        {{0.0f, 0.0f, 0.0f, 1.0f}, {-0.3f, 0.5f}, {-1.0f, 0.5f}},
    };
    for (const auto& c : kCases) {
        tree->SetViewport(c.oViewport);
        Mouse(c.vMouse.x, c.vMouse.y, false);
        Update(tree);
        EXPECT_FLOAT_EQ(tree->GetCursorPosition().x, c.vCursor.x) << c.vMouse.x << ", " << c.vMouse.y;
        EXPECT_FLOAT_EQ(tree->GetCursorPosition().y, c.vCursor.y) << c.vMouse.x << ", " << c.vMouse.y;
    }
    // Back to the full window, where mouse and cursor coordinates are the same.
    tree->SetViewport(GFXViewport{0.0f, 0.0f, 1.0f, 1.0f});
    Mouse(0.2f, 0.2f, false);
    Update(tree);
    // The tree takes the set position as its last known one. When the device then reports the same
    // place there is no difference, so no move is sent.
    tree->SetCursorPosition(Vector2(-0.6f, 0.6f));
    Mouse(-0.6f, 0.6f, false);
    EXPECT_EQ(Names(Update(tree)), std::vector<std::string>{}) << "the program's move";
    Mouse(-0.5f, 0.6f, false);
    const std::vector<Call> calls = Update(tree);
    ASSERT_EQ(Names(calls), std::vector<std::string>{"First.onMouseMove"});
    // Number 2 is the change in x: from -0.6, where the program put the cursor, to -0.5.
    EXPECT_NEAR(calls[0].aNumbers[2], 0.1, 1e-6) << "x change";
}

// A move message has ten numbers: cursor x and y, their change, the ray's origin and its
// direction. The expected ray is worked out here from the camera's own matrices.
TEST_F(HUDTreeInputTest, MouseMoveCarriesTheCameraRay) {
    HUDTree* tree = MakeUser({MakeRecorder("First", {"onMouseMove"})});
    ASSERT_NE(tree, nullptr);
    Object* camera = NewCamera();
    ASSERT_NE(camera, nullptr);
    camera->GetTransform().SetTranslation(Vector3(1.0f, 2.0f, 10.0f), kGlobalSpace);
    auto* attributes = static_cast<ObjectCameraAttributes*>(camera->GetAttributes(Object::kTypeCamera));
    ASSERT_NE(attributes, nullptr);
    attributes->SetNearDistance(0.5f);
    // Comes after the translation and near distance are set, so the matrices read below are
    // computed with both in place.
    attributes->ComputeMatrices(0.75f, 0);
    pUser->SetMainCamera(camera);

    // Puts the cursor at the centre first, which makes the change in the next update equal to the
    // new position, 0.4 and -0.3.
    Mouse(0.0f, 0.0f, false);
    Update(tree);
    Mouse(0.4f, -0.3f, false);
    const std::vector<Call> calls = Update(tree);
    ASSERT_EQ(calls.size(), 1u);
    const std::vector<double>& n = calls[0].aNumbers;
    ASSERT_EQ(n.size(), 10u);
    // The point (x, y, -near) unprojected, seen from the camera's place.
    const Vector3 point = attributes->GetInverseViewProjection().TransformVector44(Vector3(0.4f, -0.3f, -0.5f));
    const Vector3 eye(1.0f, 2.0f, 10.0f);
    const Vector3 direction = (point - eye).GetNormalized();
    // The ray starts one near distance, 0.5, from the eye along its direction, and not at the eye
    // itself.
    const Vector3 origin = eye + direction * 0.5f;
    const double expected[10] = {0.4, -0.3, 0.4, -0.3, origin.x, origin.y, origin.z, direction.x, direction.y, direction.z};
    for (int i = 0; i < 10; ++i) EXPECT_NEAR(n[i], expected[i], 1e-5) << "number " << i;
    // The camera looks down -z: the ray goes forward, to the right and down.
    EXPECT_LT(direction.z, -0.5f);
    EXPECT_GT(direction.x, 0.0f);
    EXPECT_LT(direction.y, 0.0f);
}

// Focus is checked again at each update, so hiding a parent or starting the movie clears it
// without a call to SetFocusedElement.
TEST_F(HUDTreeInputTest, TheFocusGoesWithAHiddenContainerOrTheOverlayMovie) {
    HUDTree* tree = MakeUser({});
    ASSERT_NE(tree, nullptr);
    HUDElement* box = tree->CreateElement(HUDElement::kTypeContainer, "box");
    HUDElement* button = tree->CreateElement(HUDElement::kTypeButton, "button");
    ASSERT_TRUE(box && button);
    box->ContainerAddChild(button);
    box->SetSize(Vector2(1.0f, 1.0f));
    button->SetSize(Vector2(1.0f, 1.0f));
    HUDAction* lose = SleepingAction(tree, "lose");
    ASSERT_NE(lose, nullptr);
    // Lets the test see that clearing the focus this way still fires the component's event.
    button->SetEventAction(HUDElement::kEventTypeLooseFocus, lose);

    ASSERT_TRUE(tree->SetFocusedElement(button));
    Mouse(0.0f, 0.0f, false);
    Update(tree);
    EXPECT_EQ(tree->GetFocusedElement(), button);
    EXPECT_EQ(tree->GetInputState().pElementUnderCursor, button);
    // Only the box is hidden; the button's own flag is unchanged, so the update has to look at the
    // parents too.
    box->SetVisible(false);
    Update(tree);
    EXPECT_EQ(tree->GetFocusedElement(), nullptr);
    EXPECT_NE(tree->GetRunningActions().Find(lose), kInvalidIndex) << "the lose-focus action runs";

    // The first loss has cleared the focus, so it must be set again before the overlay case.
    box->SetVisible(true);
    ASSERT_TRUE(tree->SetFocusedElement(button));
    Update(tree, true);
    EXPECT_EQ(tree->GetFocusedElement(), nullptr);
    EXPECT_EQ(tree->GetInputState().pElementUnderCursor, nullptr);
}

// Each action is tagged and sleeps, so the running list after an update names exactly the events
// that fired. The button has both its own click actions and the tree's defaults to compete with.
TEST_F(HUDTreeInputTest, WhileTheOverlayMoviePlaysClicksRunOnlyTheDefaults) {
    HUDTree* tree = MakeUser({});
    ASSERT_NE(tree, nullptr);
    HUDElement* button = tree->CreateElement(HUDElement::kTypeButton, "button");
    ASSERT_NE(button, nullptr);
    button->SetSize(Vector2(1.0f, 1.0f));
    button->SetEventAction(HUDElement::kEventTypeMouseEnter, SleepingAction(tree, "enter"));
    button->SetEventAction(HUDElement::kEventTypeMouseLeave, SleepingAction(tree, "leave"));
    // The first action belongs to the press and the second to the release, in step with the tree's
    // on-click and on-clicked defaults.
    button->SetFirstAction(SleepingAction(tree, "click"));
    button->SetSecondAction(SleepingAction(tree, "clicked"));
    tree->SetDefaultOnClickAction(SleepingAction(tree, "defaultClick"));
    tree->SetDefaultOnClickedAction(SleepingAction(tree, "defaultClicked"));
    typedef std::vector<std::string> Tags;

    // The hover without the movie comes first, because the leave event below needs a component
    // that was entered.
    Mouse(0.0f, 0.0f, false);
    Update(tree);
    EXPECT_EQ(TakeRunning(tree), Tags{"enter"});
    // The movie starts over the hovered button: it is left, and nothing is under the cursor.
    Update(tree, true);
    EXPECT_EQ(TakeRunning(tree), Tags{"leave"});
    // The press is over the button, yet its own actions stay silent: with nothing under the cursor
    // the press goes to the default.
    Mouse(0.0f, 0.0f, true);
    Update(tree, true);
    EXPECT_EQ(TakeRunning(tree), Tags{"defaultClick"});
    Mouse(0.0f, 0.0f, false);
    Update(tree, true);
    EXPECT_EQ(TakeRunning(tree), Tags{"defaultClicked"});
    EXPECT_EQ(tree->GetInputState().pElementUnderCursor, nullptr);
    // Once it stops the button is entered again.
    Update(tree);
    EXPECT_EQ(TakeRunning(tree), Tags{"enter"});
}

// At x 0.15625 t is 0.65625, and 16 t - 4 = 6.5 gives 6. A further 1/1024 adds 16/1024 = 0.015625,
// and 6.515625 gives 7. So exact halves go down and anything above goes up.
TEST_F(HUDTreeInputTest, ASliderCursorHalfWayBetweenTwoValuesTakesTheLowerOne) {
    HUDTree* tree = MakeUser({});
    ASSERT_NE(tree, nullptr);
    // 0 to 8 across x -0.5 to 0.5, half as thick as long: the thumb is half the slider, so the
    // value is 16 t - 4 for t, the cursor's 0 to 1 across it (every case below exact in floats).
    HUDElement* slider = tree->CreateElement(HUDElement::kTypeSlider, "slider");
    ASSERT_NE(slider, nullptr);
    slider->SetSize(Vector2(1.0f, 0.5f));
    // The thumb's centre travels from t 1/4 to 3/4, half the slider, for 8 steps of value; that is
    // where the factor 16 and the offset 4 come from.
    slider->SliderSetRange(0, 8);
    struct Case {
        const char* sName;
        float fX;
        s16 iValue;
    };
    // In the order of a drag started beside the thumb (at 0, over t 0 to 1/2).
    const Case cases[] = {
        {"press half way between 6 and 7", 0.15625f, 6},
        {"a hair past half way", 0.15625f + 1.0f / 1024.0f, 7},
        {"half way between 2 and 3", -0.09375f, 2},
        {"a hair past", -0.09375f + 1.0f / 1024.0f, 3},
        {"half way between 7 and 8", 0.21875f, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sName);
        // The button stays down from case to case, so the first is a press and the rest are moves
        // of the same drag. Reordering the cases would change where the drag begins.
        Mouse(c.fX, 0.0f, true);
        Update(tree);
        EXPECT_EQ(slider->SliderGetValue(), c.iValue);
    }
    // Ends the drag with an update that sees the button up.
    Mouse(0.0f, 0.0f, false);
    Update(tree);
}

// Joypad and touch state is written through the seam and the messages are sent directly, so no
// device update comes between and overwrites it.
TEST_F(HUDTreeInputTest, JoypadButtonsAndTouchesGoToEachInstance) {
    HUDTree* tree = MakeUser({MakeRecorder("First"), MakeRecorder("Off", {"onJoypadButtonDown"}, {"onJoypadButtonDown"}),
                              MakeRecorder("Second", {"onJoypadButtonDown", "onTouchSequenceChange"})});
    ASSERT_NE(tree, nullptr);
    // Marks joypads as handled before messages are sent, as no device here does it.
    HUDTestSeam::SetJoypadHandled(*tree);
    // A reference into the tree's own state, so writing to it is enough. The 7 comes back as the
    // first number of each joypad message.
    HUDTree::JoypadState& pad = HUDTestSeam::Joypad(*tree, 7);
    const struct {
        u32 iPrevious, iNow;
        std::vector<std::string> aNames;
    } kFrames[] = {
        {0, 1u << 31, {"First.onJoypadButtonDown", "Second.onJoypadButtonDown"}},
        {1u << 31, 1u << 31, {}},
        {1u << 31, 0, {"First.onJoypadButtonUp"}},
        // Pressed and released between two updates: nothing.
        {0, 0, {}},
    };
    for (const auto& f : kFrames) {
        // A message comes from the difference between the two masks; equal masks, held or idle,
        // send nothing.
        pad.iPreviousButtons = f.iPrevious;
        pad.iButtons = f.iNow;
        HUDTestSeam::SendInputMessages(*tree);
        const std::vector<Call> calls = Deliver();
        EXPECT_EQ(Names(calls), f.aNames) << f.iPrevious << " to " << f.iNow;
        for (const Call& call : calls) EXPECT_EQ(call.aNumbers, (std::vector<double>{7, 31}));
    }
    // Clears both masks, so that the touch messages below are the only ones sent.
    pad.iPreviousButtons = pad.iButtons = 0;

    INPDevice::Touch touches[INPDevice::kTouchCount] = {};
    // Slot 0 is left empty on purpose, to show that a touch keeps its slot in the message.
    touches[1].iState = 1;
    touches[1].vPosition = Vector2(0.25f, -0.5f);
    HUDTestSeam::UpdateTouches(*tree, touches);
    HUDTestSeam::SendInputMessages(*tree);
    std::vector<Call> calls = Deliver();
    EXPECT_EQ(Names(calls), (std::vector<std::string>{"First.onTouchSequenceBegin", "First.onTouchSequenceChange",
                                                      "Second.onTouchSequenceChange"}));
    ASSERT_EQ(calls.size(), 3u);
    // Three numbers for each of five slots, state, x and y. The touch in slot 1 therefore fills
    // numbers 3 to 5 and the empty slots are all 0.
    EXPECT_EQ(calls[1].aNumbers, (std::vector<double>{0, 0, 0, 1, 0.25, -0.5, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    // Lifting the last touch sends the change to each instance first and the end after it, so a
    // handler sees the cleared slots before the sequence closes.
    touches[1].iState = 0;
    HUDTestSeam::UpdateTouches(*tree, touches);
    HUDTestSeam::SendInputMessages(*tree);
    EXPECT_EQ(Names(Deliver()), (std::vector<std::string>{"First.onTouchSequenceChange", "Second.onTouchSequenceChange",
                                                          "First.onTouchSequenceEnd"}));
}

// Sending needs a current game, but reading the device does not: the key still lands in the tree's
// state.
TEST_F(HUDTreeInputTest, WithoutACurrentGameNothingIsSent) {
    HUDTree* tree = MakeUser({MakeRecorder("First")});
    ASSERT_NE(tree, nullptr);
    // The extra reference keeps the game alive while the kernel does not have it as its current
    // one; it is given back once the game is set again.
    pGame->AddRef();
    Kernel::GetInstance()->SetCurrentGame(nullptr);
    pDevice->__SetKeyState(INPDevice::kKeySpace, true);
    // Called directly and not through Update, so that delivery waits until the game is current
    // again. An empty result then means that nothing was queued.
    tree->UpdateFromInput(false);
    Kernel::GetInstance()->SetCurrentGame(pGame);
    pGame->Release();
    EXPECT_EQ(Names(Deliver()), std::vector<std::string>{});
    EXPECT_TRUE(tree->GetInputState().oKeysPressed.Test(INPDevice::kKeySpace)) << "the snapshot is taken";
}

}  // namespace
}  // namespace EngineCore
}  // namespace Velmora
