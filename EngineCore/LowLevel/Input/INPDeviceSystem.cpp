// The input device's platform side: the events the shell hands over (keys, wheel steps, and the
// mouse's and joypads' button changes), the pointer, window and keyboard sampled each frame, and
// the pointer moved on request.
#include <cmath>

#include "EngineCore/LowLevel/Input/INPDevice.h"

namespace Velmora {
namespace EngineCore {

namespace {

// A size of 0 gives 0 instead of a division by zero, so a pointer over an empty window maps to the
// fixed position (-1, 1).
float InverseOrZero(int size) { return std::fabs(static_cast<float>(size)) < 0.000001f ? 0.0f : 1.0f / size; }

}  // namespace

// Passes the event reader's callbacks on to the device's own handlers. It holds only a reference
// and is created on the stack for a single call, so it must not be kept after that call returns.
class INPDevice::EventListener : public Platform::Linux::InputEventListener {
public:
    explicit EventListener(INPDevice& device) : oDevice(device) {}
    void OnKeyStroke(const Platform::Linux::KeyStroke& stroke) override { oDevice.OnKeyStroke(stroke); }
    void OnWheel(int steps) override { oDevice.OnWheel(steps); }
    void OnMouseButton(unsigned button, bool down) override { oDevice.OnMouseButton(button, down); }
    void OnJoypadButton(int joystickID, int button, bool down) override {
        oDevice.OnJoypadButton(joystickID, button, down);
    }

private:
    INPDevice& oDevice;
};

void INPDevice::HandleEvent(const SDL_Event& event) {
    // Without a window nothing reaches the device.
    if (!pSource) return;
    EventListener listener(*this);
    oEventReader.HandleEvent(event, listener);
}

// Unlike HandleEvent, this does not ask for a window first.
void INPDevice::FlushEvents() {
    EventListener listener(*this);
    oEventReader.Flush(listener);
}

void INPDevice::OnKeyStroke(const Platform::Linux::KeyStroke& stroke) {
    // Shift, Control and GUI change their keys at once, with or without focus.
    if (stroke.bDirect) {
        __SetKeyState(stroke.iNamedKey, stroke.bDown);
        return;
    }
    // The focus is the one found by the last Update_SystemSpecific, not the one at the time of the
    // stroke.
    if (!bFocus) return;
    KeyboardEvent event;
    event.iCharacter = stroke.iCharacter;
    // A named key wins over the character. Only a stroke without one is looked up by its character
    // code, so 'a' and 'A' both give kKeyA.
    event.iKey = stroke.iNamedKey != kKeyNone ? stroke.iNamedKey : GetKeyOfEventCharacter(stroke.iCharacterCode);
    event.iDown = stroke.bDown ? 1 : 0;
    // A full queue loses the event.
    PushKeyboardEvent(&event);
}

// Only the sign counts, and the last call before the update wins: 3 steps up followed by 1 down
// leaves only the down flag. Update_SystemSpecific hands the flags over and clears them.
void INPDevice::OnWheel(int steps) {
    bWheelEventUp = steps > 0;
    bWheelEventDown = steps < 0;
}

// The button argument is a mask, so a value of 5 queues changes for bits 0 and 2.
void INPDevice::OnMouseButton(unsigned button, bool down) {
    for (u8 bit = 0; bit < kMouseButtonCount; ++bit)
        if (button & (1u << bit)) QueueButtonChange(kMouseButtons, bit, down);
}

void INPDevice::OnJoypadButton(int joystickID, int button, bool down) {
    // Checked before the cast to u8, which would wrap a larger number onto a valid button.
    if (button < 0 || button >= static_cast<int>(kJoypadButtonCount)) return;
    for (u8 joypad = 0; joypad < kJoypadCount; ++joypad) {
        const Platform::Linux::Joystick& joystick = aJoypadDevices[joypad].oJoystick;
        // Events name a pad by SDL's instance ID, which differs from the entry's index, so the
        // open pads are searched for it.
        if (joystick.IsOpen() && joystick.GetInstanceID() == joystickID)
            QueueButtonChange(joypad, static_cast<u8>(button), down);
    }
}

void INPDevice::QueueButtonChange(u8 source, u8 button, bool down) {
    // A full list loses the change; the sampled state still holds the button's end state.
    if (iButtonChangeCount < kButtonChangeCapacity) aButtonChanges[iButtonChangeCount++] = {source, button, down};
}

// Applies at most one queued change per button to the sampled states and keeps the rest, in order,
// for later frames. If button 3 is pressed and released between two frames, it is sampled as up;
// this frame takes the press and reports down, the next takes the release and reports up. The
// count must not exceed kJoypadButtonCount, the size of the array of taken buttons.
void INPDevice::TakeButtonChanges(u8 source, bool* down, u32 count) {
    bool taken[kJoypadButtonCount] = {};
    u8 kept = 0;
    for (u8 i = 0; i < iButtonChangeCount; ++i) {
        const ButtonChange change = aButtonChanges[i];
        if (change.iSource != source || change.iButton >= count || taken[change.iButton]) {
            // The list is compacted in place. The write position never passes the read position,
            // so no unread change is overwritten.
            aButtonChanges[kept++] = change;
            continue;
        }
        taken[change.iButton] = true;
        down[change.iButton] = change.bDown;
    }
    iButtonChangeCount = kept;
}

void INPDevice::DropButtonChanges(u8 source) {
    u8 kept = 0;
    for (u8 i = 0; i < iButtonChangeCount; ++i)
        if (aButtonChanges[i].iSource != source) aButtonChanges[kept++] = aButtonChanges[i];
    iButtonChangeCount = kept;
}

void INPDevice::Update_SystemSpecific() {
    // Without a window these defaults stand, so the pointer counts as outside and the device has
    // no focus.
    bool fullScreen = false;
    int pointerX = 0, pointerY = 0, width = 0, height = 0;
    unsigned buttons = 0;
    bool active = false;
    if (pSource) {
        fullScreen = pSource->IsFullScreen();
        pSource->GetPointer(pointerX, pointerY, buttons);
        // The size comes from the display in full screen, else from the window rectangle if one
        // was set, else from the window itself.
        if (fullScreen) {
            pSource->GetDisplaySize(width, height);
        } else if (iWindowRectSX != 0 && iWindowRectSY != 0) {
            width = iWindowRectSX;
            height = iWindowRectSY;
        } else {
            pSource->GetWindowSize(width, height);
        }
        active = pSource->IsActive();
    }
    const int dx = pointerX - iWindowRectX;
    const int dy = pointerY - iWindowRectY;
    const bool inside = pSource && dx >= 0 && dx <= width && dy >= 0 && dy <= height;
    // Maps the window to -1 to 1 with y pointing up. In an 800 by 600 window, an offset of (200,
    // 150) gives (-0.5, 0.5).
    vRealMousePos = Vector2(2.0f * dx * InverseOrZero(width) - 1.0f, 1.0f - 2.0f * dy * InverseOrZero(height));
    bMouseInsideWindow = inside || fullScreen;
    // Runs before the focus test, so an unplugged pad is let go even while the window is in the
    // background.
    UpdateJoypadPresence();
    bFocus = fullScreen || (iWindowRectSX >= 2 && iWindowRectSY >= 2 && active);
    if (bFocus) {
        // The keyboard is polled only while the event queue is not in use.
        if (bKeyboardHandled && !bKeyboardEventQueueHandled) UpdateKeyboardStateFromSystem();
        if (bMouseHandled) {
            // Every press and release between two frames is seen, one per button and frame: a
            // click within one frame is down in it and up in the next.
            iMouseButtons = 0;
            if (inside) {
                bool down[kMouseButtonCount];
                for (u32 bit = 0; bit < kMouseButtonCount; ++bit) down[bit] = (buttons >> bit) & 1u;
                TakeButtonChanges(kMouseButtons, down, kMouseButtonCount);
                for (u32 bit = 0; bit < kMouseButtonCount; ++bit)
                    if (down[bit]) iMouseButtons = static_cast<u8>(iMouseButtons | (1u << bit));
            } else {
                // Changes made outside the window are discarded, so that they do not show up as
                // clicks once the pointer returns.
                DropButtonChanges(kMouseButtons);
            }
            bMouseWheelUp = bWheelEventUp;
            bMouseWheelDown = bWheelEventDown;
            vMousePos = vRealMousePos;
        }
        UpdateJoypads();
    } else {
        bMouseWheelUp = false;
        bMouseWheelDown = false;
        iMouseButtons = 0;
        // Drops the changes of the mouse and of all pads, so that presses made without focus are
        // not replayed when it returns. The last mouse position and the pads' records stay as they
        // were.
        iButtonChangeCount = 0;
    }
    // A wheel step is seen in one frame only.
    bWheelEventUp = false;
    bWheelEventDown = false;
}

void INPDevice::UpdateKeyboardStateFromSystem() {
    if (!pSource) return;
    Platform::Linux::KeyStroke held[256];
    const int count = pSource->GetHeldKeys(held, 256);
    // Characters count only without Alt or GUI, as they would type something else.
    bool altOrGUI = false;
    // The whole list is searched first, because Alt may stand behind the characters it affects.
    for (int i = 0; i < count; ++i) altOrGUI |= held[i].iNamedKey == kKeyLAlt || held[i].iNamedKey == kKeyRAlt;
    BitField256 down;
    for (int i = 0; i < count; ++i) {
        const Key named = held[i].iNamedKey;
        if (named != kKeyNone)
            down.Set(named);
        else if (!altOrGUI)
            down.Set(GetKeyOfPolledCharacter(held[i].iCharacterCode));
    }
    // Both held and released keys are written, which is how a key comes up again. Keys outside
    // IsPolledKey keep their state; key 42, for one, is reached by events but not by polling.
    for (u32 key = 0; key < 256; ++key) {
        if (!IsPolledKey(static_cast<Key>(key))) continue;
        __SetKeyState(static_cast<Key>(key), down.Test(key));
    }
}

void INPDevice::SetMousePos(const Vector2& position) {
    if (!bFocus) return;
    if (pSource) {
        int left = 0, top = 0, right = 0, bottom = 0;
        if (pSource->IsFullScreen()) {
            pSource->GetDisplaySize(right, bottom);
        } else {
            pSource->GetWindowSize(right, bottom);
            if (iWindowRectSX != 0 && iWindowRectSY != 0) {
                left += iWindowRectX;
                top += iWindowRectY;
                right = left + iWindowRectSX;
                bottom = top + iWindowRectSY;
            }
        }
        // Reverses the mapping of Update_SystemSpecific: with left at 100 and right at 900, an x
        // of 0 gives 500 and -1 gives 100. For y, 1 is the top edge.
        const float x = left + (right - left) * (1.0f + position.x) * 0.5f;
        const float y = top + (bottom - top) * (1.0f - position.y) * 0.5f;
        pSource->WarpPointer(static_cast<int>(x), static_cast<int>(y));
    }
    // Only the three plain angles turn the position here.
    switch (iViewportRotation) {
        case -90:
        case 90:
        case 180:
            // Only the stored position is turned; the pointer itself was moved to the unturned
            // one. With the mouse handled, the next focused update replaces the stored position
            // with the sampled pointer.
            vMousePos = Rotate(position, iViewportRotation);
            break;
        default:
            vMousePos = position;
    }
}

}  // namespace EngineCore
}  // namespace Velmora
