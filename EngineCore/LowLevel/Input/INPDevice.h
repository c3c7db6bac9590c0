// The input device: keyboard, mouse, joypads and touches turned into plain state that the engine
// polls once per frame (key states with an ordered keyboard queue, a normalised mouse with its
// buttons and wheel, a virtual mouse for scripts, touch and joypad records). The pointer, window
// and keyboard come from SDL through Platform's input source and event reader.
#pragma once

#include "EngineCore/LowLevel/Core/Containers/BitField.h"
#include "EngineCore/LowLevel/Core/Containers/Queue.h"
#include "EngineCore/LowLevel/Core/Math/Vector.h"
#include "EngineCore/LowLevel/Core/Types.h"
#include "Platform/Linux/LinuxInput.h"
#include "Platform/Linux/LinuxJoypads.h"

namespace Velmora {
namespace EngineCore {

class INPDevice {
public:
    // The engine's key numbers (the scripts' key constants); 0 to 25 are the letters A to Z,
    // 44 to 55 F1 to F12, 56 to 65 the digits, 66 to 75 the keypad digits, 77 to 114 symbols.
    typedef u8 Key;
    enum : u8 {
        kKeyA = 0,
        kKeyLControl = 26,
        kKeyRControl = 27,
        kKeyLShift = 28,
        kKeyRShift = 29,
        kKeyUp = 30,
        kKeyDown = 31,
        kKeyRight = 32,
        kKeyLeft = 33,
        kKeyEscape = 34,
        kKeyReturn = 35,
        kKeySpace = 36,
        kKeyDelete = 42,
        kKeyF1 = 44,
        kKey0 = 56,
        kKeyKeypad0 = 66,
        kKeyBackspace = 76,
        kKeyLAlt = 112,
        kKeyRAlt = 113,
        kKeyMenu = 115,
        kKeyNone = 255
    };

    static constexpr u32 kQueueCapacity = 64;
    static constexpr u32 kMouseButtonCount = 8;
    static constexpr u32 kTouchCount = 8;
    static constexpr u32 kJoypadCount = 8;
    static constexpr u32 kJoypadButtonCount = 32;
    static constexpr u32 kJoypadStickCount = 4;
    static constexpr u32 kJoypadAxisCount = 4;
    static constexpr u32 kJoypadIRPointCount = 4;

    struct KeyboardEvent {
        // First UTF-16 unit of the key's text; 0 when the text is longer than two units.
        u16 iCharacter;
        Key iKey;
        u8 iDown;
    };

    struct MouseEvent {
        enum Kind : u8 { kKindMove = 0, kKindButtonDown = 1, kKindButtonUp = 2, kKindWheel = 3 };
        u8 iKind;
        u8 iButton;
        float fValue0;
        float fValue1;
    };

    struct Touch {
        // 0 when nothing touches.
        u8 iState;
        u8 iSecond;
        Vector2 vPosition;
    };

    struct Joypad {
        // 0 none, 1 standard pad, 2 motion remote; hosts may set further values.
        u8 iType;
        // 0-255, read divided by 255.
        u8 iBatteryLevel;
        bool bExtensionAttached;
        Vector2 aSticks[kJoypadStickCount];
        Vector3 aAxes[kJoypadAxisCount];
        float aPressures[kJoypadButtonCount];
        Vector3 aIRPoints[kJoypadIRPointCount];
        Vector2 vIRPointerPos;
        bool bAxesAvailable;
        bool bForceFeedbackSupported;
        bool bForceFeedbackChanged;
        float fForceFeedbackMagnitude;
    };

    // What one game pad shows in a frame, by role, values normalised by the element's maximum
    // (not clamped yet); the sampling rules read only the elements present.
    struct JoypadInputs {
        enum Role { kRoleX, kRoleY, kRoleZ, kRoleRx, kRoleRy, kRoleRz, kRoleSlider, kRoleCount };
        enum DPad { kDPadUp, kDPadDown, kDPadLeft, kDPadRight, kDPadCount };
        bool aRolePresent[kRoleCount];
        float aRoleValues[kRoleCount];
        bool aButtonPresent[kJoypadButtonCount];
        bool aButtonDown[kJoypadButtonCount];
        bool aDPadPresent[kDPadCount];
        bool aDPadDown[kDPadCount];
    };

    typedef void (*HomeButtonCallback)(void* userData);

    INPDevice();
    ~INPDevice();
    INPDevice(const INPDevice&) = delete;
    INPDevice& operator=(const INPDevice&) = delete;

    const INPDevice& GetCaps() const { return *this; }
    bool Init();
    bool IsInitialized() const { return bInitialized; }
    // Shows the cursor, lets the game pads go and detaches the source.
    bool Shutdown();
    // Clears the mouse buttons and the keys, and empties the keyboard queue.
    bool Reset();
    void Update();

    // The window's pointer, keyboard and activity (never deleted here); null detaches.
    void SetWindow(Platform::Linux::InputSource* source);
    Platform::Linux::InputSource* GetWindow() const { return pSource; }
    // The part of the window the engine draws into, in window coordinates.
    void SetWindowRect(u16 x, u16 y, u16 width, u16 height);
    void GetWindowRect(u16& x, u16& y, u16& width, u16& height) const {
        x = iWindowRectX;
        y = iWindowRectY;
        width = iWindowRectSX;
        height = iWindowRectSY;
    }
    void SetFocus(bool focus);
    bool HasFocus() const { return bFocus; }

    // An event the shell's event loop polled: key presses and releases, text, the wheel.
    void HandleEvent(const SDL_Event& event);

    bool EnableKeyboardHandling();
    void DisableKeyboardHandling();
    void EnableKeyboardEventQueueHandling() { bKeyboardEventQueueHandled = true; }
    void DisableKeyboardEventQueueHandling() { bKeyboardEventQueueHandled = false; }
    bool IsKeyboardEventQueueHandled() const { return bKeyboardEventQueueHandled; }
    bool EnableMouseHandling();
    void DisableMouseHandling();
    bool EnableVirtualMouseHandling();
    void DisableVirtualMouseHandling() { bVirtualMouseHandled = false; }
    // Touch screens do not exist here.
    bool EnableMultiTouchHandling() { return false; }
    void DisableMultiTouchHandling() {}
    bool IsMouseHandled() const { return bMouseHandled; }
    bool IsKeyboardHandled() const { return bKeyboardHandled; }
    bool IsJoypadHandled() const { return bJoypadHandled; }
    bool IsMultiTouchHandled() const { return bMultiTouchHandled; }
    bool IsVirtualMouseHandled() const { return bVirtualMouseHandled; }

    bool IsKeyDown(Key key) const { return bKeyboardHandled && oKeys.Test(key); }
    Vector2 GetMousePos() const { return bVirtualMouseHandled ? vVirtualMousePos : vMousePos; }
    // Buttons 0 to 7; false for others.
    bool IsMouseButtonDown(u8 button) const;
    bool IsMousePosInsideWindow() const { return bVirtualMouseHandled || bMouseInsideWindow; }
    bool IsMouseWheelUp() const { return bMouseWheelHandled && bMouseWheelUp; }
    bool IsMouseWheelDown() const { return bMouseWheelHandled && bMouseWheelDown; }
    // Touches 0 to 7; null for others.
    const Touch* GetTouchAt(u8 index) const { return index < kTouchCount ? &aTouches[index] : nullptr; }
    bool DidReceiveQuitEvent() const { return bQuitReceived; }
    bool DidReceiveDrawEvent() const { return bDrawReceived; }
    bool DidReceiveMovieStopEvent() const { return bMovieStopReceived; }
    bool DidReceiveMoviePlayEvent() const { return bMoviePlayReceived; }

    void SetVirtualMousePos(const Vector2& position) { vVirtualMousePos = position; }
    // Buttons 0 to 7; others are ignored.
    void SetVirtualMouseButtonState(u8 button, bool down);
    // Moves the pointer there (with focus only).
    void SetMousePos(const Vector2& position);
    void SetViewportRotation(s16 degrees) { iViewportRotation = degrees; }
    s16 GetViewportRotation() const { return iViewportRotation; }
    void SetMaxAllowedJoypads(u8 count) { iMaxAllowedJoypads = count > kJoypadCount ? kJoypadCount : count; }
    u8 GetMaxAllowedJoypads() const { return iMaxAllowedJoypads; }
    void SetHomeButtonCallback(HomeButtonCallback callback, void* userData) {
        pHomeButtonCallback = callback;
        pHomeButtonUserData = userData;
    }
    void EnableHomeButtonCallback(bool enable) { bHomeButtonCallbackEnabled = enable; }
    bool IsHomeButtonCallbackEnabled() const { return bHomeButtonCallbackEnabled; }

    // False for a null event or a full queue.
    bool PushKeyboardEvent(const KeyboardEvent* event);
    // The next event that may change its key this frame, applied to the key states; null when
    // none may.
    KeyboardEvent* PeekNextKeyboardEvent();
    void ClearKeyboardEventQueue() { oKeyboardEvents.RemoveAll(); }
    void __SetKeyState(Key key, bool down);

    void ExternalSetMousePos(const Vector2& position);
    void ExternalSetMouseButtonState(u8 button, bool down);
    void ExternalSetMouseWheelDelta(float first, float second);
    void ExternalSetMouseInsideWindow(bool inside) { bMouseInsideWindow = inside; }
    void ExternalSetTouchState(u8 touch, u8 second, u8 state, const Vector2& position);
    void ExternalSetKeyState(u16, const char*, bool) {}

    // The key of a character a key event typed (Latin-1, 0x80 the euro sign); 255 for none.
    static Key GetKeyOfEventCharacter(u8 character);
    // The key a polled character counts for; 255 for none.
    static Key GetKeyOfPolledCharacter(u8 character);
    // The keys a polled keyboard writes (letters, digits, symbols and the named keys but
    // Delete, Alt and the keypad).
    static bool IsPolledKey(Key key);
    // A position turned by a viewport rotation in degrees.
    static Vector2 Rotate(const Vector2& position, s16 degrees);

    // Joypads.
    bool EnableJoypadHandling();
    void DisableJoypadHandling();
    bool ScanDevices();
    u8 GetJoypadType(u8 joypad) const;
    bool IsJoypadExtensionAttached(u8 joypad) const;
    float GetJoypadBatteryLevel(u8 joypad) const;
    bool IsJoypadButtonDown(u8 joypad, u8 button) const;
    float GetJoypadButtonPressure(u8 joypad, u8 button) const;
    Vector2 GetJoypadStickAxis(u8 joypad, u8 stick) const;
    Vector3 GetJoypadAxis(u8 joypad, u8 axis) const;
    Vector3 GetJoypadIRPoint(u8 joypad, u8 sensor, u8 point) const;
    Vector2 GetJoypadIRPointerPos(u8 joypad, u8 sensor) const;
    bool SetForceFeedbackMagnitude(u8 joypad, float magnitude);
    void EnableJoypadMotionSensors(u8 joypad, bool enable);
    void EnableJoypadIRMotionSensors(u8 joypad, bool enable);
    void ResetJoypad(u8 joypad, bool type, bool state);
    void ResetJoypads(bool type, bool state);
    void ExternalSetJoypadType(u8 joypad, u8 type);
    void ExternalSetJoypadButtonPressure(u8 joypad, u8 button, float pressure);
    void ExternalSetJoypadStickAxis(u8 joypad, u8 stick, const Vector2& value);
    void ExternalSetJoypadAxis(u8 joypad, u8 axis, const Vector3& value);
    // One frame of a standard pad's record from what the pad shows.
    static void SampleJoypad(Joypad& joypad, const JoypadInputs& inputs);

private:
    class EventListener;
    // A game pad found by the scan, with the roles of its elements.
    struct JoypadDevice {
        Platform::Linux::Joystick oJoystick;
        u8 iAxisCount;
        u8 iButtonCount;
        bool bHat;
    };

    // Delivers a key press still waiting for its text.
    void FlushEvents();
    void Update_SystemSpecific();
    void UpdateKeyboardStateFromSystem();
    void UpdateJoypadPresence();
    void UpdateJoypads();
    // Closes the scanned pads, resetting their records.
    void ClearJoypadDevices();
    // The record of a pad that went: reset, its button changes still waiting dropped.
    void ForgetJoypad(u8 joypad);
    void OnKeyStroke(const Platform::Linux::KeyStroke& stroke);
    void OnWheel(int steps);
    void OnMouseButton(unsigned button, bool down);
    void OnJoypadButton(int joystickID, int button, bool down);
    void QueueButtonChange(u8 source, u8 button, bool down);
    // This frame's buttons of a source (the mouse, or a joypad by its number): each button with a
    // change waiting takes its first change, which leaves the list; the others keep their state
    // sampled in down.
    void TakeButtonChanges(u8 source, bool* down, u32 count);
    void DropButtonChanges(u8 source);
    const Joypad* GetReadableJoypad(u8 joypad) const;

    bool bInitialized;
    bool bQuitReceived, bDrawReceived, bMovieStopReceived, bMoviePlayReceived;
    bool bMouseHandled;
    bool bKeyboardHandled;
    bool bKeyboardEventQueueHandled;
    bool bJoypadHandled;
    bool bMultiTouchHandled;
    bool bVirtualMouseHandled;
    bool bMouseInsideWindow;
    bool bFocus;
    bool bMouseWheelHandled;
    bool bMouseWheelUp, bMouseWheelDown;
    u8 iMaxAllowedJoypads;
    Touch aTouches[kTouchCount];
    Joypad aJoypads[kJoypadCount];
    BitField256 oKeys;
    BitField256 oKeysChangedThisFrame;
    KeyboardEvent oCurrentKeyboardEvent;
    s16 iViewportRotation;
    Vector2 vMousePos;
    Vector2 vVirtualMousePos;
    u8 iMouseButtons;
    u8 iVirtualMouseButtons;
    Queue<MouseEvent, 0> oMouseEvents;
    Queue<KeyboardEvent, 0> oKeyboardEvents;
    HomeButtonCallback pHomeButtonCallback;
    void* pHomeButtonUserData;
    bool bHomeButtonCallbackEnabled;

    // The platform's side: the window's source, the event reader and what the events latched
    // between two frames, the input rectangle and the game pads found.
    Platform::Linux::InputSource* pSource;
    Platform::Linux::SDLInputEventReader oEventReader;
    bool bWheelEventUp, bWheelEventDown;
    // The presses and releases of the mouse's and the joypads' buttons from the events, oldest
    // first, not yet seen by a frame; a frame takes at most one change of each button.
    struct ButtonChange {
        u8 iSource;  // kMouseButtons, or the joypad's number
        u8 iButton;
        bool bDown;
    };
    static constexpr u8 kMouseButtons = 0xFF;
    static constexpr u8 kButtonChangeCapacity = 64;
    ButtonChange aButtonChanges[kButtonChangeCapacity];
    u8 iButtonChangeCount;
    Vector2 vRealMousePos;
    u16 iWindowRectX, iWindowRectY, iWindowRectSX, iWindowRectSY;
    JoypadDevice aJoypadDevices[kJoypadCount];
    bool bJoypadsStarted;
    bool bJoypadsAlreadyScanned;
};

}  // namespace EngineCore
}  // namespace Velmora
