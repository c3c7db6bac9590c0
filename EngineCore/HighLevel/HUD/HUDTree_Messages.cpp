// HUD tree: the frame's input turned into messages for the user's scripts. With input bindings
// only the bound events go, each to its model on the user, its main object or its main camera;
// without any, every event of the frame goes to each AI instance of the user whose model has an
// enabled handler of the event's name. Messages are queued in the current game's message manager,
// which delivers them right after the HUD input update.
#include "EngineCore/HighLevel/AI/AIController.h"
#include "EngineCore/HighLevel/AI/AIInstance.h"
#include "EngineCore/HighLevel/AI/AIModel.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/Game/MessageManager.h"
#include "EngineCore/HighLevel/HUD/HUDTree.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/Kernel/Kernel.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Buttons 0 to 4 are tested, each as the bit of its own number in the pressed and released masks.
constexpr u32 kAutoMappedMouseButtons = 5;
// Highest type accepted in the top byte of a binding's event; a binding above it is skipped before
// any message is built.
constexpr u32 kLastBoundEventType = 8;

// Searches the model's handler table by name. A null model, a name that is not found and an entry
// with the custom flag set all give false.
bool HasEnabledHandler(const AIModel* model, const char* handler) {
    u32 index = 0;
    return model && model->GetHandlers().SearchIndex(String(handler), index) &&
           (model->GetHandlers().GetValueAt(index).iFlags & AIHandler::kFlagCustom) == 0;
}

// The instance of the model named exactly so, null when there is none.
const AIInstance* FindInstanceOfModel(const AIController* controller, const String& name) {
    // A null controller is an ordinary case: the caller leaves it null when the target object has
    // no AI controller.
    if (!controller) return nullptr;
    for (u32 i = 0; i < controller->GetAIInstanceCount(); ++i) {
        const AIInstance* instance = controller->GetAIInstanceAt(i);
        const AIModel* model = instance ? instance->GetModel() : nullptr;
        // The first match wins, so with two instances of one model only the earlier one is
        // returned.
        if (model && model->GetName() == name) return instance;
    }
    return nullptr;
}
}  // namespace

// Chooses between the two ways of sending. A single binding is enough to turn the automatic
// messages off entirely, even for events that no binding names. Otherwise each binding is resolved
// to a target, a controller and an AI instance, and SendBoundMessage decides whether its event
// happened in this frame.
void HUDTree::UpdateFromInput_Mapping() {
    if (aInputEventMappings.GetCount() == 0) {
        UpdateFromInput_AutoMapping();
        return;
    }
    Game* game = Kernel::GetInstance()->GetCurrentGame();
    MessageManager* manager = game ? game->GetMessageManager() : nullptr;
    if (!manager || !pOwner) return;
    for (const InputEventMapping& mapping : aInputEventMappings) {
        // Both stay null for a destination that matches none of the cases below, and the test
        // after the lookup then drops the binding.
        const void* target = nullptr;
        const AIController* controller = nullptr;
        // Kept beyond the choice of target, because it also decides whether the message is sent as
        // a user event or as an object event.
        const bool toUser = mapping.iDestination == kCurrentUser;
        if (toUser) {
            target = pOwner;
            controller = pOwner->GetAIController();
        } else if (mapping.iDestination == kCurrentUserMainObject || mapping.iDestination == kCurrentUserMainCamera) {
            const Object* object = mapping.iDestination == kCurrentUserMainObject ? pOwner->GetMainObject()
                                                                                  : pOwner->GetMainCamera();
            target = object;
            // The flag is tested before the controller is asked for, so an object without one
            // leaves the controller null and the instance lookup finds nothing.
            if (object && (object->GetFlags() & Object::kFlagHasAIController)) controller = object->GetAIController();
        }
        const AIInstance* instance = FindInstanceOfModel(controller, mapping.sAIModel);
        // The event is packed with its type in the top byte and a key, stick or button code in the
        // low 24 bits. For example 0x02000041 holds type 2 and code 0x41.
        if (!target || !instance || (mapping.iEvent >> 24) > kLastBoundEventType) continue;
        SendBoundMessage(manager, mapping, target, toUser, instance);
    }
}

// Turns one binding into at most one message. The switch checks that the bound event took place in
// this frame, returning at once if not, and gathers the handler name and its numbers; the common
// end then pushes and sends them. Joypad events are read from joypad 0 only, so no joypad number
// is passed, unlike in the automatic messages.
void HUDTree::SendBoundMessage(MessageManager* manager, const InputEventMapping& mapping, const void* target,
                               bool toUser, const AIInstance* instance) {
    const u32 code = mapping.iEvent & 0x00FFFFFFu;
    const JoypadState& pad = oInput.aJoypads[0];
    // Ten is the longest list, that of the mouse move: two for the cursor, two for its change and
    // six for the pointer ray. A longer event needs a larger array.
    float values[10];
    u32 count = 0;
    const char* handler = nullptr;
    switch (mapping.iEvent >> 24) {
        case kEventTypeOnMouseMove:
            if (!oInput.bMouseMoved) return;
            handler = "onMouseMove";
            values[count++] = oInput.vCursorPosition.x;
            values[count++] = oInput.vCursorPosition.y;
            values[count++] = oInput.vCursorPosition.x - oInput.vPreviousCursorPosition.x;
            values[count++] = oInput.vCursorPosition.y - oInput.vPreviousCursorPosition.y;
            GetPointerRayNumbers(values + count);
            // The ray helper writes six floats but does not know the count, so it is advanced by
            // hand; without this the ray would not be sent.
            count += 6;
            break;
        case kEventTypeOnMouseButtonDown:
        case kEventTypeOnMouseButtonUp: {
            const bool down = (mapping.iEvent >> 24) == kEventTypeOnMouseButtonDown;
            // Only bit 0 of the mask is looked at, and the handler gets no button number: eight
            // numbers here against nine in the automatic message.
            if (!((down ? oInput.iMouseButtonsPressed : oInput.iMouseButtonsReleased) & 1u)) return;
            handler = down ? "onMouseButtonDown" : "onMouseButtonUp";
            values[count++] = oInput.vCursorPosition.x;
            values[count++] = oInput.vCursorPosition.y;
            GetPointerRayNumbers(values + count);
            count += 6;
            break;
        }
        case kEventTypeOnKeyboardKeyDown:
            // The code can be any 24-bit number, so it is limited to the 256 keys before it is
            // used as an index into the key set.
            if (code > 255 || !oInput.oKeysPressed.Test(code)) return;
            handler = "onKeyboardKeyDown";
            values[count++] = float(code);
            break;
        case kEventTypeOnKeyboardKeyUp:
            if (code > 255 || !oInput.oKeysReleased.Test(code)) return;
            handler = "onKeyboardKeyUp";
            values[count++] = float(code);
            break;
        case kEventTypeOnJoypadStickMove:
            // Codes 0 and 1 name the two sticks that can be bound; the range is tested first
            // because the code indexes the arrays.
            if (code > 1 || !pad.aStickMoved[code]) return;
            handler = "onJoypadStickMove";
            values[count++] = float(code);
            values[count++] = pad.aSticks[code].x;
            values[count++] = pad.aSticks[code].y;
            break;
        case kEventTypeOnJoypadButtonDown:
        case kEventTypeOnJoypadButtonUp: {
            // Keeps the shifts below within the button mask.
            if (code >= INPDevice::kJoypadButtonCount) return;
            const bool now = (pad.iButtons >> code) & 1u;
            const bool before = (pad.iPreviousButtons >> code) & 1u;
            const bool down = (mapping.iEvent >> 24) == kEventTypeOnJoypadButtonDown;
            // Only a change between the previous and the current mask counts. A held button has
            // now and before both set, so it sends neither a down nor an up.
            if (down ? !(now && !before) : !(before && !now)) return;
            handler = down ? "onJoypadButtonDown" : "onJoypadButtonUp";
            values[count++] = float(code);
            break;
        }
        default:
            return;
    }
    const AIModel* model = instance->GetModel();
    // Tested before the first push, so an event the model does not handle leaves no arguments
    // behind in the manager.
    if (!HasEnabledHandler(model, handler)) return;
    // The handler name has to go first, followed by the numbers in the order the switch stored
    // them, since that is the order the script's handler gets them in.
    manager->PushMessageArgument(handler);
    for (u32 i = 0; i < count; ++i) manager->PushMessageArgument(values[i]);
    // Addressed to the bound model by name, so other models on the same target are not named by
    // this message.
    manager->SendAIMessage(target, mapping.sAIModel.GetText(),
                           toUser ? MessageManager::UserEvent : MessageManager::ObjectEvent);
}

// Walks the whole input state of the frame and sends one message for each change through the
// SendMessage methods. The order is mouse, joypads, keyboard, touches, and scripts get their
// events in that order whatever the real order between devices was.
void HUDTree::UpdateFromInput_AutoMapping() {
    Game* game = Kernel::GetInstance()->GetCurrentGame();
    MessageManager* manager = game ? game->GetMessageManager() : nullptr;
    GamePlayer* user = pOwner;
    if (!manager || !user) return;
    // Only what the device delivered in this update: a device that stopped delivering sends no
    // stale change again.
    if (oInput.bMouseHandled) {
        if (oInput.bMouseMoved) SendMessage_onMouseMove(manager, user);
        // Down is sent before up for each button, so a click that begins and ends within one frame
        // still reaches the scripts as a press followed by a release.
        for (u32 button = 0; button < kAutoMappedMouseButtons; ++button) {
            if (oInput.iMouseButtonsPressed & (1u << button)) SendMessage_onMouseButtonDown(manager, user, button);
            if (oInput.iMouseButtonsReleased & (1u << button)) SendMessage_onMouseButtonUp(manager, user, button);
        }
        if (oInput.iMouseWheel != 0) SendMessage_onMouseWheel(manager, user, float(oInput.iMouseWheel));
    }
    // The handled flag is part of the loop condition, so no joypad is visited when the device
    // delivered nothing.
    for (u32 i = 0; oInput.bJoypadHandled && i < INPDevice::kJoypadCount; ++i) {
        const JoypadState& pad = oInput.aJoypads[i];
        for (u32 s = 0; s < kInputStickCount; ++s)
            if (pad.aStickMoved[s]) SendMessage_onJoypadStickMove(manager, user, i, s);
        for (u32 a = 0; a < kInputAxisCount; ++a)
            if (pad.aAxisMoved[a]) SendMessage_onJoypadMove(manager, user, i, a);
        if (pad.bIRPointsChanged) SendMessage_onJoypadIRMove(manager, user, i, 0);
        if (pad.bIRPointerMoved) SendMessage_onJoypadIRPointerMove(manager, user, i, 0);
        for (u32 j = 0; j < INPDevice::kJoypadButtonCount; ++j) {
            // Presses and releases are found by comparing this update's mask with the previous
            // one; a button held through both sends nothing.
            const bool now = (pad.iButtons >> j) & 1u;
            const bool before = (pad.iPreviousButtons >> j) & 1u;
            if (now && !before) SendMessage_onJoypadButtonDown(manager, user, i, j);
            if (before && !now) SendMessage_onJoypadButtonUp(manager, user, i, j);
            // The difference is taken as previous minus current, but only its size matters. Going
            // from 0.5 to 0.75 gives -0.25, which passes the second test, and the message carries
            // the new pressure, 0.75. Smaller changes than a millionth are dropped as rounding
            // noise.
            const float change = pad.aPreviousPressures[j] - pad.aPressures[j];
            if (change >= 1e-6f || change <= -1e-6f)
                SendMessage_onJoypadButtonPressureChange(manager, user, i, j, pad.aPressures[j]);
        }
    }
    if (oInput.bKeyboardHandled) {
        const INPDevice* device = Kernel::GetInstance()->GetINPDevice();
        // With an event queue the messages follow the order in which the keys were struck. Without
        // it only the two key sets are left, and the keys go out by ascending number.
        if (device && device->IsKeyboardEventQueueHandled()) {
            for (const u32 event : oInput.aKeyboardEvents) {
                // Bits 16 to 23 hold the key and a top byte other than zero means down: 0x01410000
                // is key 0x41 pressed, 0x00410000 the same key released.
                const u32 key = (event >> 16) & 0xFFu;
                const bool down = (event >> 24) != 0;
                // A queued event is passed on only if the frame's key sets agree with it, so a
                // down event for a key that is not newly pressed sends nothing.
                if (down && oInput.oKeysPressed.Test(key))
                    SendMessage_onKeyboardKeyDown(manager, user, key);
                else if (!down && oInput.oKeysReleased.Test(key))
                    SendMessage_onKeyboardKeyUp(manager, user, key);
            }
        } else {
            for (u32 key = 0; key < 256; ++key) {
                if (oInput.oKeysPressed.Test(key)) SendMessage_onKeyboardKeyDown(manager, user, key);
                if (oInput.oKeysReleased.Test(key)) SendMessage_onKeyboardKeyUp(manager, user, key);
            }
        }
    }
    // The branches exclude each other and the end is tested first. The positions go out before the
    // end message, so a script has the last state when the sequence closes, while a beginning is
    // announced before its first positions.
    if (oInput.bTouchSequenceEnded) {
        SendMessage_onTouchSequenceChange(manager, user);
        SendMessage_onTouchSequenceEnd(manager, user);
    } else if (oInput.bTouchSequenceBegan) {
        SendMessage_onTouchSequenceBegin(manager, user);
        SendMessage_onTouchSequenceChange(manager, user);
    } else if (oInput.bTouchSequenceChanged) {
        SendMessage_onTouchSequenceChange(manager, user);
    }
}

// Common exit of all the automatic messages. The count must match the array given, and null is
// passed for the values only together with a count of zero.
void HUDTree::SendUserMessage(MessageManager* manager, GamePlayer* user, const char* handler, const float* values,
                              u32 count) {
    // The numbers are pushed anew for each instance.
    manager->SendUserEventToHandlers(user, handler, values, count, 1, -1.0f);
}

// Writes exactly six floats: the ray's origin, then its direction scaled to length one. The caller
// must have room for them. An origin of (0, 0, 0) and an end of (0, 0, 10) give 0, 0, 0, 0, 0, 1.
void HUDTree::GetPointerRayNumbers(float* out) const {
    const Vector3& origin = oInput.vPointerRayOrigin;
    const Vector3 direction = (oInput.vPointerRayEnd - origin).GetNormalized();
    const float numbers[6] = {origin.x, origin.y, origin.z, direction.x, direction.y, direction.z};
    for (u32 i = 0; i < 6; ++i) out[i] = numbers[i];
}

void HUDTree::SendMessage_onMouseMove(MessageManager* manager, GamePlayer* user) {
    const Vector2& cursor = oInput.vCursorPosition;
    const Vector2& previous = oInput.vPreviousCursorPosition;
    // The four listed numbers fill the front and the rest start as zero; the ray then takes places
    // 4 to 9.
    float values[10] = {cursor.x, cursor.y, cursor.x - previous.x, cursor.y - previous.y};
    GetPointerRayNumbers(values + 4);
    SendUserMessage(manager, user, "onMouseMove", values, 10);
}

void HUDTree::SendMessage_onMouseButtonDown(MessageManager* manager, GamePlayer* user, u32 button) {
    // The button number comes first here, which moves the cursor to places 1 and 2 and the ray to
    // 3 to 8.
    float values[9] = {float(button), oInput.vCursorPosition.x, oInput.vCursorPosition.y};
    GetPointerRayNumbers(values + 3);
    SendUserMessage(manager, user, "onMouseButtonDown", values, 9);
}

void HUDTree::SendMessage_onMouseButtonUp(MessageManager* manager, GamePlayer* user, u32 button) {
    // Same layout as for the press, so a script can read both events alike.
    float values[9] = {float(button), oInput.vCursorPosition.x, oInput.vCursorPosition.y};
    GetPointerRayNumbers(values + 3);
    SendUserMessage(manager, user, "onMouseButtonUp", values, 9);
}

void HUDTree::SendMessage_onMouseWheel(MessageManager* manager, GamePlayer* user, float delta) {
    // The parameter itself serves as an array of one number.
    SendUserMessage(manager, user, "onMouseWheel", &delta, 1);
}

void HUDTree::SendMessage_onKeyboardKeyDown(MessageManager* manager, GamePlayer* user, u32 key) {
    // Script numbers travel as floats; key numbers up to 255 are held exactly.
    const float value = float(key);
    SendUserMessage(manager, user, "onKeyboardKeyDown", &value, 1);
}

void HUDTree::SendMessage_onKeyboardKeyUp(MessageManager* manager, GamePlayer* user, u32 key) {
    const float value = float(key);
    SendUserMessage(manager, user, "onKeyboardKeyUp", &value, 1);
}

void HUDTree::SendMessage_onJoypadStickMove(MessageManager* manager, GamePlayer* user, u32 joypad, u32 stick) {
    const Vector2& value = oInput.aJoypads[joypad].aSticks[stick];
    // The joypad number leads, so the stick is the second number here but the first in the bound
    // form of the event.
    const float values[4] = {float(joypad), float(stick), value.x, value.y};
    SendUserMessage(manager, user, "onJoypadStickMove", values, 4);
}

void HUDTree::SendMessage_onJoypadMove(MessageManager* manager, GamePlayer* user, u32 joypad, u32 axis) {
    const Vector3& value = oInput.aJoypads[joypad].aAxes[axis];
    const float values[5] = {float(joypad), float(axis), value.x, value.y, value.z};
    SendUserMessage(manager, user, "onJoypadMove", values, 5);
}

void HUDTree::SendMessage_onJoypadIRMove(MessageManager* manager, GamePlayer* user, u32 joypad, u32 index) {
    // Two leading numbers and three for each point. Point p starts at place 2 + 3p, so point 1
    // fills places 5, 6 and 7.
    float values[2 + 3 * INPDevice::kJoypadIRPointCount] = {float(joypad), float(index)};
    for (u32 p = 0; p < INPDevice::kJoypadIRPointCount; ++p) {
        const Vector3& point = oInput.aJoypads[joypad].aIRPoints[p];
        values[2 + 3 * p] = point.x;
        values[3 + 3 * p] = point.y;
        values[4 + 3 * p] = point.z;
    }
    SendUserMessage(manager, user, "onJoypadIRMove", values, 2 + 3 * INPDevice::kJoypadIRPointCount);
}

void HUDTree::SendMessage_onJoypadIRPointerMove(MessageManager* manager, GamePlayer* user, u32 joypad, u32 index) {
    const JoypadState& pad = oInput.aJoypads[joypad];
    // The ray is stored as two end points but sent as an origin and a unit direction, as for the
    // mouse pointer.
    const Vector3 direction = (pad.vIRPointerRayEnd - pad.vIRPointerRayOrigin).GetNormalized();
    // The order is joypad, index, pointer position, change since the previous position, ray origin
    // and ray direction, twelve numbers together.
    const float values[12] = {float(joypad),
                              float(index),
                              pad.vIRPointer.x,
                              pad.vIRPointer.y,
                              pad.vIRPointer.x - pad.vPreviousIRPointer.x,
                              pad.vIRPointer.y - pad.vPreviousIRPointer.y,
                              pad.vIRPointerRayOrigin.x,
                              pad.vIRPointerRayOrigin.y,
                              pad.vIRPointerRayOrigin.z,
                              direction.x,
                              direction.y,
                              direction.z};
    SendUserMessage(manager, user, "onJoypadIRPointerMove", values, 12);
}

void HUDTree::SendMessage_onJoypadButtonDown(MessageManager* manager, GamePlayer* user, u32 joypad, u32 button) {
    const float values[2] = {float(joypad), float(button)};
    SendUserMessage(manager, user, "onJoypadButtonDown", values, 2);
}

void HUDTree::SendMessage_onJoypadButtonUp(MessageManager* manager, GamePlayer* user, u32 joypad, u32 button) {
    const float values[2] = {float(joypad), float(button)};
    SendUserMessage(manager, user, "onJoypadButtonUp", values, 2);
}

void HUDTree::SendMessage_onJoypadButtonPressureChange(MessageManager* manager, GamePlayer* user, u32 joypad,
                                                       u32 button, float pressure) {
    // Carries the new pressure itself and not the change that caused the message.
    const float values[3] = {float(joypad), float(button), pressure};
    SendUserMessage(manager, user, "onJoypadButtonPressureChange", values, 3);
}

void HUDTree::SendMessage_onTouchSequenceBegin(MessageManager* manager, GamePlayer* user) {
    // The event has no numbers; the positions follow in the change message sent right after it.
    SendUserMessage(manager, user, "onTouchSequenceBegin", nullptr, 0);
}

void HUDTree::SendMessage_onTouchSequenceChange(MessageManager* manager, GamePlayer* user) {
    // The first five touches, down or not, as their records hold them.
    float values[15];
    for (u32 i = 0; i < 5; ++i) {
        // Each touch takes three places, its state turned into a float and then x and y, so touch
        // 2 fills places 6, 7 and 8. The script has to read the state to know whether the position
        // counts.
        values[3 * i] = float(oInput.aTouches[i].iState);
        values[3 * i + 1] = oInput.aTouches[i].vPosition.x;
        values[3 * i + 2] = oInput.aTouches[i].vPosition.y;
    }
    SendUserMessage(manager, user, "onTouchSequenceChange", values, 15);
}

void HUDTree::SendMessage_onTouchSequenceEnd(MessageManager* manager, GamePlayer* user) {
    // Sent without numbers, since the change message just before it has already given the last
    // positions.
    SendUserMessage(manager, user, "onTouchSequenceEnd", nullptr, 0);
}

}  // namespace EngineCore
}  // namespace Velmora
