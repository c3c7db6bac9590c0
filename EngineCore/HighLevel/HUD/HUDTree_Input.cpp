// HUD tree: the frame's input update. The focus is checked, the input device's keys, mouse,
// joypads and touches are taken into the tree's input state (what is down, what went down or up,
// what moved), the components react to it (HUDTree_ComponentInput.cpp), the focus-change
// actions run, and the input becomes messages for the user's scripts (HUDTree_Messages.cpp).
#include <cstring>

#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/HUD/HUDTree.h"
#include "EngineCore/HighLevel/Object/Object.h"
#include "EngineCore/HighLevel/Object/ObjectCameraAttributes.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Turns the device's current state into per-update changes by comparing it with what the tree
// stored last time. Each device routine therefore has to read the old state before overwriting it,
// and must run once per update, or presses and releases would be lost. Positions are brought into
// a -1 to 1 space relative to the HUD's viewport, and pointer positions can be extended into a
// world-space ray through the owner's camera. Focus is handled the same way: the current and the
// previously reported component are compared after the components have reacted.
constexpr float kInverseEpsilon = 1e-6f;
constexpr float kPointerRayLength = 100.0f;

// A value near zero yields 0 instead of a huge number, so a viewport without width puts the cursor
// at -1 rather than at infinity.
float GuardedInverse(float value) { return (value > -kInverseEpsilon && value < kInverseEpsilon) ? 0.0f : 1.0f / value; }

float Clamp(float value) { return value < -1.0f ? -1.0f : (value > 1.0f ? 1.0f : value); }

bool IsTouchActive(const INPDevice::Touch* touches) {
    for (u32 i = 0; i < INPDevice::kTouchCount; ++i)
        if (touches[i].iState != 0) return true;
    return false;
}

bool SameTouch(const INPDevice::Touch& a, const INPDevice::Touch& b) {
    return a.iState == b.iState && a.iSecond == b.iSecond && a.vPosition == b.vPosition;
}

// Whether the component, or a container it is in, shows nothing that could hold the focus.
bool IsHiddenUpwards(const HUDElement* element) {
    // One hidden link in the chain is enough: an edit field inside a container of opacity 0 counts
    // as hidden. A size counts as empty only when both dimensions are zero.
    for (; element; element = element->GetParent()) {
        const Vector2& size = element->GetSize();
        if (!element->IsVisible() || !element->IsActive() || (size.x == 0.0f && size.y == 0.0f) ||
            element->GetOpacity() == 0)
            return true;
    }
    return false;
}
}  // namespace

void HUDTree::UpdateFromInput(bool overlayMoviePlaying) {
    Kernel* kernel = Kernel::GetInstance();
    if (kernel->GetWillShutdown()) return;
    INPDevice* device = kernel->GetINPDevice();
    if (!device || !device->IsInitialized()) {
        Log::Warning(Log::kCategoryDebug, "HUDTree::UpdateFromInput ( ) : input device not initialized");
        return;
    }
    ValidateFocus(overlayMoviePlaying);
    // Set back before the components react, so a shape chosen in an earlier update does not
    // linger.
    oInput.iCursorShape = kCursorShapeDefault;
    oInput.bMouseInsideWindow = device->IsMousePosInsideWindow();
    UpdateFromInput_Filters(device);
    UpdateFromInput_Common(overlayMoviePlaying);
    // Comes after the components' reaction so that an update reports only its net change of focus:
    // leaving a component and returning to it within one update runs no action.
    RunFocusChangeActions();
    UpdateFromInput_Mapping();
}

void HUDTree::ValidateFocus(bool overlayMoviePlaying) {
    const HUDElement* focused = oInput.pFocusedElement;
    // The focus is dropped, not remembered, so it does not come back by itself when the movie
    // ends. The previous focus is left in place, which lets RunFocusChangeActions still run the
    // lose-focus action.
    if (overlayMoviePlaying || !focused || !focused->CanTakeFocus() || IsHiddenUpwards(focused))
        SetFocusedElement(nullptr);
}

void HUDTree::UpdateFromInput_Filters(INPDevice* device) {
    UpdateKeyboardFromDevice(device);
    UpdateMouseFromDevice(device);
    UpdateJoypadsFromDevice(device);
    if (device->IsMultiTouchHandled()) {
        oInput.bMultiTouchHandled = true;
        INPDevice::Touch touches[INPDevice::kTouchCount];
        for (u32 i = 0; i < INPDevice::kTouchCount; ++i) touches[i] = *device->GetTouchAt(u8(i));
        UpdateTouches(touches);
    } else {
        // A sequence seen once is not seen again at every later update.
        oInput.bTouchSequenceBegan = oInput.bTouchSequenceChanged = oInput.bTouchSequenceEnded = false;
    }
}

void HUDTree::UpdateKeyboardFromDevice(INPDevice* device) {
    oInput.bKeyboardHandled = device->IsKeyboardHandled();
    if (!oInput.bKeyboardHandled) return;
    // Emptied even when the device has no event queue, so that old events are not taken for new
    // ones.
    oInput.aKeyboardEvents.RemoveAll();
    if (device->IsKeyboardEventQueueHandled()) {
        // The device hands over at most one event per key and frame: the loop ends.
        while (const INPDevice::KeyboardEvent* event = device->PeekNextKeyboardEvent()) {
            // The character starts at bit 0, the key at bit 16 and the down flag at bit 24:
            // character 0x61 with key 0x1E going down packs to 0x011E0061.
            const u32 packed = u32(event->iCharacter) | (u32(event->iKey) << 16) | (u32(event->iDown) << 24);
            // Without memory the event is lost, the others still come.
            oInput.aKeyboardEvents.Add(packed);
        }
    }
    for (u32 key = 0; key < 256; ++key) {
        // Read before the down bit changes, as it tells a new press from a held key. A key held
        // for two updates is pressed and down in the first, only down in the second, and released
        // in the first update that finds it up.
        const bool wasDown = oInput.oKeysDown.Test(key);
        if (device->IsKeyDown(INPDevice::Key(key))) {
            if (wasDown) oInput.oKeysPressed.Clear(key);
            else oInput.oKeysPressed.Set(key);
            oInput.oKeysDown.Set(key);
            oInput.oKeysReleased.Clear(key);
        } else {
            oInput.oKeysPressed.Clear(key);
            if (wasDown) oInput.oKeysReleased.Set(key);
            else oInput.oKeysReleased.Clear(key);
            oInput.oKeysDown.Clear(key);
        }
    }
}

void HUDTree::UpdateMouseFromDevice(INPDevice* device) {
    oInput.bMouseHandled = device->IsMouseHandled() || device->IsVirtualMouseHandled();
    if (!oInput.bMouseHandled) return;
    oInput.vPreviousCursorPosition = oInput.vCursorPosition;
    const Vector2 mouse = device->GetMousePos();
    // The mouse goes from -1..1 to 0..1, then to its share of the viewport, then back to -1..1.
    // With viewport x 0.5 and width 0.5, a mouse x of 0.5 becomes 0.75, then 0.5 of the viewport,
    // and ends as 0, its middle.
    oInput.vCursorPosition.x = ((mouse.x * 0.5f + 0.5f) - oViewport.x) * GuardedInverse(oViewport.width) * 2.0f - 1.0f;
    oInput.vCursorPosition.y = ((mouse.y * 0.5f + 0.5f) - oViewport.y) * GuardedInverse(oViewport.height) * 2.0f - 1.0f;
    // A jump made by the program is not reported as a user's movement. The flag covers one update
    // only and is cleared right after.
    oInput.bMouseMoved = oInput.vCursorPosition != oInput.vPreviousCursorPosition && !oInput.bCursorMovedByProgram;
    oInput.bCursorMovedByProgram = 0;
    oInput.iMouseWheel = device->IsMouseWheelDown() ? -1 : (device->IsMouseWheelUp() ? 1 : 0);
    u8 pressed = 0;
    u8 released = 0;
    u8 down = 0;
    for (u32 button = 0; button < INPDevice::kMouseButtonCount; ++button) {
        const u8 bit = u8(1u << button);
        const bool wasDown = (oInput.iMouseButtonsDown & bit) != 0;
        // A press outside the window is not the HUD's; a button held while leaving stays down.
        if ((wasDown || oInput.bMouseInsideWindow) && device->IsMouseButtonDown(u8(button))) {
            down |= bit;
            if (!wasDown) {
                pressed |= bit;
                // Kept only at the moment of the press, so it stays the starting point while the
                // button is held.
                oInput.aButtonPressPositions[button] = oInput.vCursorPosition;
            }
        } else if (wasDown) {
            released |= bit;
        }
    }
    oInput.iMouseButtonsDown = down;
    oInput.iMouseButtonsPressed = pressed;
    oInput.iMouseButtonsReleased = released;
}

void HUDTree::UpdateJoypadsFromDevice(INPDevice* device) {
    oInput.bJoypadHandled = device->IsJoypadHandled();
    if (!oInput.bJoypadHandled) return;
    for (u32 i = 0; i < INPDevice::kJoypadCount; ++i) {
        JoypadState& pad = oInput.aJoypads[i];
        const u8 joypad = u8(i);
        // The old values are saved before the device is read; done later, the comparisons below
        // would find no movement at all.
        std::memcpy(pad.aPreviousSticks, pad.aSticks, sizeof(pad.aSticks));
        std::memcpy(pad.aPreviousAxes, pad.aAxes, sizeof(pad.aAxes));
        std::memcpy(pad.aPreviousIRPoints, pad.aIRPoints, sizeof(pad.aIRPoints));
        std::memcpy(pad.aPreviousPressures, pad.aPressures, sizeof(pad.aPressures));
        pad.vPreviousIRPointer = pad.vIRPointer;
        pad.iPreviousButtons = pad.iButtons;

        for (u32 s = 0; s < kInputStickCount; ++s) pad.aSticks[s] = device->GetJoypadStickAxis(joypad, u8(s));
        for (u32 a = 0; a < kInputAxisCount; ++a) pad.aAxes[a] = device->GetJoypadAxis(joypad, u8(a));
        pad.vIRPointer = device->GetJoypadIRPointerPos(joypad, 0);
        for (u32 p = 0; p < INPDevice::kJoypadIRPointCount; ++p)
            pad.aIRPoints[p] = device->GetJoypadIRPoint(joypad, 0, u8(p));
        u32 buttons = 0;
        for (u32 j = 0; j < INPDevice::kJoypadButtonCount; ++j) {
            // One bit per button, so the button count must not exceed the 32 bits of the mask.
            if (device->IsJoypadButtonDown(joypad, u8(j))) buttons |= 1u << j;
            pad.aPressures[j] = device->GetJoypadButtonPressure(joypad, u8(j));
        }
        pad.iButtons = buttons;

        // The comparison is exact and has no dead zone here: the smallest change in a value counts
        // as movement.
        for (u32 s = 0; s < kInputStickCount; ++s) pad.aStickMoved[s] = pad.aSticks[s] != pad.aPreviousSticks[s];
        for (u32 a = 0; a < kInputAxisCount; ++a) pad.aAxisMoved[a] = pad.aAxes[a] != pad.aPreviousAxes[a];
        pad.bIRPointsChanged = std::memcmp(pad.aIRPoints, pad.aPreviousIRPoints, sizeof(pad.aIRPoints)) != 0;
        pad.bIRPointerMoved = pad.vIRPointer != pad.vPreviousIRPointer;
        if (pad.bIRPointerMoved) ComputePointerRay(pad.vIRPointer, pad.vIRPointerRayOrigin, pad.vIRPointerRayEnd);
    }
}

// A sequence runs from the first finger down to the last one up. A second finger joining sets only
// the changed flag, since a touch was already active; began needs no active touch before, and
// ended none now.
void HUDTree::UpdateTouches(const INPDevice::Touch* touches) {
    const bool before = IsTouchActive(oInput.aPreviousTouches);
    const bool now = IsTouchActive(touches);
    bool changed = false;
    for (u32 i = 0; i < INPDevice::kTouchCount; ++i) {
        changed = changed || !SameTouch(touches[i], oInput.aPreviousTouches[i]);
        oInput.aTouches[i] = touches[i];
    }
    oInput.bTouchSequenceBegan = !before && now;
    oInput.bTouchSequenceEnded = before && !now;
    oInput.bTouchSequenceChanged = changed;
    // Stored last, because the began, changed and ended flags all depend on the touches of the
    // previous update.
    std::memcpy(oInput.aPreviousTouches, oInput.aTouches, sizeof(oInput.aTouches));
}

void HUDTree::RunFocusChangeActions() {
    HUDElement* focused = oInput.pFocusedElement;
    HUDElement* previous = oInput.pPreviousFocusedElement;
    if (focused == previous) return;
    // The component losing the focus is told before the one gaining it; either may be null, when
    // focus comes from or goes to nothing.
    if (previous) CallAction(previous->GetEventAction(HUDElement::kEventTypeLooseFocus));
    if (focused) CallAction(focused->GetEventAction(HUDElement::kEventTypeGainFocus));
    // Stores the component whose action ran, not the current focus. If an action moves the focus
    // again, the difference remains and is reported at the next update.
    oInput.pPreviousFocusedElement = focused;
}

// Uses the owner's active camera, or its main one if none is active. Without a camera or its
// attributes it returns false and leaves both ends untouched.
bool HUDTree::ComputePointerRay(const Vector2& point, Vector3& origin, Vector3& end) const {
    const Object* camera = pOwner ? pOwner->GetActiveCamera() : nullptr;
    if (!camera && pOwner) camera = pOwner->GetMainCamera();
    const ObjectCameraAttributes* attributes =
        camera ? static_cast<const ObjectCameraAttributes*>(camera->GetAttributes(Object::kTypeCamera)) : nullptr;
    if (!attributes) return false;
    // A point outside the viewport is pulled to its edge, so the ray stays within the camera's
    // view.
    const float x = Clamp(point.x);
    const float y = Clamp(point.y);
    const GFXDevice* device = Kernel::GetInstance()->GetGFXDevice();
    Vector3 view(x, y, -attributes->GetNearDistance());
    // The point is turned to match a rotated viewport before it is unprojected: at -90 the point
    // (1, 0) becomes (0, 1), at 90 it becomes (0, -1). Without a device no rotation is applied.
    switch (device ? device->oInput.iViewportRotation : 0) {
        case -90:
            view.x = -y;
            view.y = x;
            break;
        case 180:
            view.x = -x;
            view.y = -y;
            break;
        case 90:
            view.x = y;
            view.y = -x;
            break;
        default:
            break;
    }
    const Vector3 world = attributes->GetInverseViewProjection().TransformVector44(view);
    const Vector3 eye = camera->GetTransform().ComputeGlobalTranslation();
    // Normalized so that the near distance and the ray length below are true distances along the
    // ray. The origin lies the near distance from the eye, and the end 100 units beyond the
    // origin.
    const Vector3 direction = (world - eye).GetNormalized();
    origin = eye + direction * attributes->GetNearDistance();
    end = origin + direction * kPointerRayLength;
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
