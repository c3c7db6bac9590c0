// The input device's life cycle, switches, readers, writers, queues and frame.
#include "EngineCore/LowLevel/Input/INPDevice.h"

#include <cmath>

namespace Velmora {
namespace EngineCore {

// Collects input between frames and releases it as state that holds still during a frame. The
// External setters turn positions by the viewport rotation; mouse changes wait in a queue that
// Update drains up to the first button change, while touches are written at once. Keyboard events
// have their own queue, which the caller drains through PeekNextKeyboardEvent, and that call also
// updates the key states. Update ends by clearing the set of changed keys, which lets held-back
// key events through in the next frame.
INPDevice::INPDevice()
    : bInitialized(false),
      bQuitReceived(false),
      bDrawReceived(false),
      bMovieStopReceived(false),
      bMoviePlayReceived(false),
      bMouseHandled(false),
      bKeyboardHandled(false),
      bKeyboardEventQueueHandled(false),
      bJoypadHandled(false),
      bMultiTouchHandled(false),
      bVirtualMouseHandled(false),
      bMouseInsideWindow(false),
      bFocus(true),
      bMouseWheelHandled(false),
      bMouseWheelUp(false),
      bMouseWheelDown(false),
      iMaxAllowedJoypads(kJoypadCount),
      aTouches(),
      oCurrentKeyboardEvent(),
      iViewportRotation(0),
      iMouseButtons(0),
      iVirtualMouseButtons(0),
      oMouseEvents(kQueueCapacity),
      oKeyboardEvents(kQueueCapacity),
      pHomeButtonCallback(nullptr),
      pHomeButtonUserData(nullptr),
      bHomeButtonCallbackEnabled(false),
      pSource(nullptr),
      bWheelEventUp(false),
      bWheelEventDown(false),
      aButtonChanges(),
      iButtonChangeCount(0),
      iWindowRectX(0),
      iWindowRectY(0),
      iWindowRectSX(0),
      iWindowRectSY(0),
      aJoypadDevices(),
      bJoypadsStarted(false),
      bJoypadsAlreadyScanned(false) {
    ResetJoypads(true, true);
    Init();
}

INPDevice::~INPDevice() {
    if (bInitialized) Shutdown();
}

bool INPDevice::Init() {
    bInitialized = true;
    ClearJoypadDevices();
    return true;
}

bool INPDevice::Shutdown() {
    // The cursor is shown while pSource is still set, since SetWindow(nullptr) below drops it.
    if (pSource) pSource->ShowCursor();
    ClearJoypadDevices();
    if (bJoypadsStarted) Platform::Linux::StopJoypads();
    bJoypadsStarted = false;
    SetWindow(nullptr);
    return true;
}

bool INPDevice::Reset() {
    iMouseButtons = 0;
    iButtonChangeCount = 0;
    oKeys.ClearAll();
    oKeyboardEvents.RemoveAll();
    return true;
}

void INPDevice::SetWindow(Platform::Linux::InputSource* source) {
    pSource = source;
    // Events seen before belong to no window.
    oEventReader.Reset();
    iButtonChangeCount = 0;
}

void INPDevice::SetWindowRect(u16 x, u16 y, u16 width, u16 height) {
    iWindowRectX = x;
    iWindowRectY = y;
    iWindowRectSX = width;
    iWindowRectSY = height;
}

void INPDevice::SetFocus(bool focus) { bFocus = focus; }

bool INPDevice::EnableKeyboardHandling() {
    bKeyboardHandled = true;
    // Only the player has the queue; there is no embedding host here.
    bKeyboardEventQueueHandled = true;
    return true;
}

void INPDevice::DisableKeyboardHandling() {
    bKeyboardHandled = false;
    bKeyboardEventQueueHandled = false;
}

bool INPDevice::EnableMouseHandling() {
    bMouseHandled = true;
    bMouseWheelHandled = true;
    return true;
}

void INPDevice::DisableMouseHandling() {
    bMouseHandled = false;
    bMouseWheelHandled = false;
}

bool INPDevice::EnableVirtualMouseHandling() {
    bVirtualMouseHandled = true;
    return true;
}

bool INPDevice::IsMouseButtonDown(u8 button) const {
    if (button >= kMouseButtonCount) return false;
    // The virtual mouse replaces the real buttons rather than adding to them; a real button held
    // down doesn't show while it is on.
    const u8 buttons = bVirtualMouseHandled ? iVirtualMouseButtons : iMouseButtons;
    return (buttons >> button) & 1u;
}

void INPDevice::SetVirtualMouseButtonState(u8 button, bool down) {
    if (button >= kMouseButtonCount) return;
    if (down)
        iVirtualMouseButtons |= static_cast<u8>(1u << button);
    else
        iVirtualMouseButtons &= static_cast<u8>(~(1u << button));
}

bool INPDevice::PushKeyboardEvent(const KeyboardEvent* event) {
    if (!event) return false;
    return oKeyboardEvents.Push(*event);
}

INPDevice::KeyboardEvent* INPDevice::PeekNextKeyboardEvent() {
    if (!bKeyboardEventQueueHandled) return nullptr;
    const KeyboardEvent* head = oKeyboardEvents.ItemAt(0);
    // A key changes at most once a frame: its next change, and all behind it, wait.
    if (!head || oKeysChangedThisFrame.Test(head->iKey)) return nullptr;
    // With A down, A up and B down queued, the first call applies A down and the second returns
    // null. After the next Update, A up and then B down come through.
    __SetKeyState(head->iKey, head->iDown != 0);
    oKeysChangedThisFrame.Set(head->iKey);
    // The event is copied before Pop takes it off the queue. The returned pointer refers to this
    // one member, so the next successful call overwrites it.
    oCurrentKeyboardEvent = *head;
    oKeyboardEvents.Pop();
    return &oCurrentKeyboardEvent;
}

void INPDevice::__SetKeyState(Key key, bool down) {
    if (down)
        oKeys.Set(key);
    else
        oKeys.Clear(key);
}

// Positive angles turn from the x axis towards the y axis: (1, 0) by 90 gives (0, 1), and by 270
// gives (0, -1), the same as by -90. Angles such as 0 and 360 return the point unchanged.
Vector2 INPDevice::Rotate(const Vector2& p, s16 degrees) {
    switch (degrees) {
        case -450:
        case -90:
        case 270:
            return Vector2(p.y, -p.x);
        case -270:
        case 90:
        case 450:
            return Vector2(-p.y, p.x);
        case -180:
        case 180:
        case 540:
            return Vector2(-p.x, -p.y);
        default:
            return p;
    }
}

void INPDevice::ExternalSetMousePos(const Vector2& position) {
    // Checked first so that a move the queue can't take leaves the inside-window flag alone too.
    if (oMouseEvents.IsFull()) return;
    const Vector2 rotated = Rotate(position, iViewportRotation);
    // The flag changes at once, whereas the position waits for Update. The edges count as inside:
    // (1, -0.2) is in, (1.01, 0) is out.
    bMouseInsideWindow = std::fabs(rotated.x) <= 1.0f && std::fabs(rotated.y) <= 1.0f;
    oMouseEvents.Push(MouseEvent{MouseEvent::kKindMove, 0, rotated.x, rotated.y});
}

void INPDevice::ExternalSetMouseButtonState(u8 button, bool down) {
    if (button >= kMouseButtonCount) return;
    oMouseEvents.Push(MouseEvent{static_cast<u8>(down ? MouseEvent::kKindButtonDown : MouseEvent::kKindButtonUp),
                                 button, 0.0f, 0.0f});
}

void INPDevice::ExternalSetMouseWheelDelta(float first, float second) {
    oMouseEvents.Push(MouseEvent{MouseEvent::kKindWheel, 0, first, second});
}

void INPDevice::ExternalSetTouchState(u8 touch, u8 second, u8 state, const Vector2& position) {
    if (touch >= kTouchCount) return;
    aTouches[touch].iState = state;
    aTouches[touch].iSecond = second;
    aTouches[touch].vPosition = Rotate(position, iViewportRotation);
}

void INPDevice::Update() {
    // Wheel flags last a single frame, so they are cleared before new steps are read.
    bMouseWheelUp = false;
    bMouseWheelDown = false;
    FlushEvents();
    Update_SystemSpecific();
    // Moves and wheel steps are applied as they come; a button change ends the frame's share.
    while (const MouseEvent* event = oMouseEvents.ItemAt(0)) {
        // Copied before Pop because event points into the queue.
        const MouseEvent copy = *event;
        oMouseEvents.Pop();
        if (copy.iKind == MouseEvent::kKindMove) {
            vMousePos = Vector2(copy.fValue0, copy.fValue1);
            continue;
        }
        if (copy.iKind == MouseEvent::kKindWheel) {
            // Each step overwrites the one before, so an up step followed by a down step in the
            // same frame leaves only down set.
            bMouseWheelUp = copy.fValue1 > 0.0f;
            bMouseWheelDown = copy.fValue1 < 0.0f;
            continue;
        }
        if (copy.iKind == MouseEvent::kKindButtonDown) iMouseButtons |= static_cast<u8>(1u << (copy.iButton & 7));
        if (copy.iKind == MouseEvent::kKindButtonUp) iMouseButtons &= static_cast<u8>(~(1u << (copy.iButton & 7)));
        // For a queued move, press, move and release, this frame applies the first move and the
        // press, the next frame the rest. A quick click is thus seen as down for a frame.
        break;
    }
    oKeysChangedThisFrame.ClearAll();
}

}  // namespace EngineCore
}  // namespace Velmora
