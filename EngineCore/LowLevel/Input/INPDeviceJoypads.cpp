// The input device's joypads: the scan of SDL's game controllers, the roles of their axes,
// buttons and hat, the records sampled each frame, and their readers and setters.
#include <cmath>

#include "EngineCore/LowLevel/Core/System/Log.h"
#include "EngineCore/LowLevel/Input/INPDevice.h"

namespace Velmora {
namespace EngineCore {

namespace {

// A button counts as held when its pressure is above this. Sampled pressures are exactly 0 or 1,
// but a pressure set through ExternalSetJoypadButtonPressure may lie anywhere between.
constexpr float kPressedThreshold = 0.000001f;
// This is 1/255, so the stored level 255 reads as about 1.0 and 51 as about 0.2.
constexpr float kBatteryScale = 0.003921569f;
// Buttons 28 to 31 of a pad are recorded but not read: those pressures are the d-pad's.
constexpr u32 kSampledButtonCount = 28;
const char* const kRoleNames[INPDevice::JoypadInputs::kRoleCount] = {"X", "Y", "Z", "Rx", "Ry", "Rz", "Slider"};

// A NaN fails both comparisons and is returned unchanged.
float Clamp(float value) { return value < -1.0f ? -1.0f : value > 1.0f ? 1.0f : value; }

}  // namespace

// Only entries with an open pad have their record reset, so values the host set for an entry
// without a pad survive this call.
void INPDevice::ClearJoypadDevices() {
    for (u32 j = 0; j < kJoypadCount; ++j) {
        JoypadDevice& device = aJoypadDevices[j];
        // A scanned pad's record goes with it: what it held down is let go.
        if (device.oJoystick.IsOpen()) ForgetJoypad(static_cast<u8>(j));
        device.oJoystick.Close();
        device.iAxisCount = 0;
        device.iButtonCount = 0;
        device.bHat = false;
    }
}

// Makes one scan attempt until DisableJoypadHandling clears the flags. A repeated call returns
// true at once, even if the first one found no pad, so the result does not tell whether a pad can
// be read; bJoypadHandled does.
bool INPDevice::EnableJoypadHandling() {
    if (bJoypadHandled || bJoypadsAlreadyScanned) return true;
    bJoypadsAlreadyScanned = true;
    // The started flag outlives DisableJoypadHandling, so a rescan does not start the joypads
    // twice, while a failed start is tried again on the next scan.
    if (!bJoypadsStarted) bJoypadsStarted = Platform::Linux::StartJoypads();
    if (!bJoypadsStarted) return false;
    const int count = Platform::Linux::CountJoysticks();
    Log::MessageF(Log::kCategoryDebug, "INPDevice : %d devices found", count);
    // Entries are numbered by their order among the game controllers, not by SDL's device index.
    // With a plain joystick at 0 and controllers at 1 and 2, entry 0 opens device 1 and entry 1
    // opens device 2.
    int gamepads[kJoypadCount];
    u32 found = 0;
    for (int i = 0; i < count && found < kJoypadCount; ++i)
        if (Platform::Linux::IsGameController(i)) gamepads[found++] = i;
    Log::MessageF(Log::kCategoryDebug, "INPDevice : %d gamepad devices found", static_cast<int>(found));
    if (found == 0) return false;
    for (u32 k = 0; k < found; ++k) {
        JoypadDevice& device = aJoypadDevices[k];
        // One gone since it was listed ends the scan.
        if (!device.oJoystick.Open(gamepads[k])) return false;
        const int axes = device.oJoystick.GetAxisCount();
        const int buttons = device.oJoystick.GetButtonCount();
        const int hats = device.oJoystick.GetHatCount();
        Log::MessageF(Log::kCategoryNone, "INPDevice : --> inputs count : %d", axes + buttons + hats);
        Log::MessageF(Log::kCategoryNone, "INPDevice : --> axis count : %d", axes);
        Log::MessageF(Log::kCategoryNone, "INPDevice : --> button count : %d", buttons);
        Log::Message(Log::kCategoryNone, "INPDevice : --> found GamePad");
        // Axes 0 to 6 take the roles X to Slider in order; further axes have none.
        device.iAxisCount = static_cast<u8>(axes < JoypadInputs::kRoleCount ? axes : JoypadInputs::kRoleCount);
        for (u32 role = 0; role < device.iAxisCount; ++role)
            Log::MessageF(Log::kCategoryNone, "INPDevice : --> found %s (%d to %d)", kRoleNames[role],
                          Platform::Linux::Joystick::kAxisMinimum, Platform::Linux::Joystick::kAxisMaximum);
        // The first hat is the d-pad.
        device.bHat = hats > 0;
        if (device.bHat) Log::Message(Log::kCategoryNone, "INPDevice : --> found Hatswitch");
        // The cap keeps later loops over iButtonCount, and the array in TakeButtonChanges that is
        // indexed by button, within kJoypadButtonCount.
        device.iButtonCount =
            static_cast<u8>(buttons < static_cast<int>(kJoypadButtonCount) ? buttons : kJoypadButtonCount);
    }
    // Reached only when each listed pad opened. After a scan that stopped early, the pads opened
    // before the stop become readable at the next UpdateJoypadPresence, which derives this flag
    // anew from the open pads.
    bJoypadHandled = true;
    return true;
}

// Clearing both flags is what lets the next EnableJoypadHandling scan again instead of returning
// early.
void INPDevice::DisableJoypadHandling() {
    ClearJoypadDevices();
    bJoypadHandled = false;
    bJoypadsAlreadyScanned = false;
}

// The order matters: with either flag still set, EnableJoypadHandling would return without looking
// for devices.
bool INPDevice::ScanDevices() {
    DisableJoypadHandling();
    return EnableJoypadHandling();
}

// Besides resetting the record, this drops the pad's queued button changes; otherwise they would
// be applied to whichever pad is opened in the same entry next.
void INPDevice::ForgetJoypad(u8 joypad) {
    ResetJoypad(joypad, true, true);
    DropButtonChanges(joypad);
}

void INPDevice::UpdateJoypadPresence() {
    // A pad unplugged is closed and its record reset, so that nothing it held stays pressed; the
    // others stay readable while any scanned pad is plugged in. There is no motion remote here,
    // hence no force feedback.
    bool attached = false;
    for (u32 j = 0; j < kJoypadCount; ++j) {
        Platform::Linux::Joystick& joystick = aJoypadDevices[j].oJoystick;
        if (joystick.IsOpen() && !joystick.IsAttached()) {
            ForgetJoypad(static_cast<u8>(j));
            joystick.Close();
        }
        // Tested after the close above, so a pad that has just gone no longer counts.
        attached = attached || joystick.IsOpen();
    }
    // GetReadableJoypad depends on this flag: once the last pad is gone, the readers fall back to
    // their default values.
    bJoypadHandled = attached;
    aJoypads[0].bForceFeedbackSupported = false;
}

void INPDevice::UpdateJoypads() {
    for (u32 j = 0; j < kJoypadCount; ++j) {
        const JoypadDevice& device = aJoypadDevices[j];
        // Entries without a pad (never scanned, or gone and reset) are left to the host.
        if (!device.oJoystick.IsAttached()) continue;
        // Starts with each input marked absent. SampleJoypad leaves the fields of absent inputs as
        // they are, so a pad without a hat does not overwrite its d-pad pressures.
        JoypadInputs inputs = {};
        typedef Platform::Linux::Joystick Joystick;
        // Roles fill from the front: a pad with six axes has X to Rz present and Slider absent.
        for (u32 role = 0; role < device.iAxisCount; ++role) {
            inputs.aRolePresent[role] = true;
            // A plain axis is divided by its maximum, so 32767 gives 1.0 and -32768 gives slightly
            // less than -1.0, which Clamp trims in SampleJoypad.
            const int value = device.oJoystick.GetAxis(static_cast<int>(role));
            // A trigger reads 0 at rest to 1 pulled, as a pad reporting 0..max gives it.
            inputs.aRoleValues[role] =
                device.oJoystick.IsTriggerAxis(static_cast<int>(role))
                    ? (value - Joystick::kAxisMinimum) *
                          (1.0f / (static_cast<float>(Joystick::kAxisMaximum) - Joystick::kAxisMinimum))
                    : value * (1.0f / Joystick::kAxisMaximum);
        }
        // This is the state at this moment; the queued changes taken below may override it for
        // single buttons.
        for (u32 button = 0; button < device.iButtonCount; ++button) {
            inputs.aButtonPresent[button] = true;
            inputs.aButtonDown[button] = device.oJoystick.IsButtonDown(static_cast<int>(button));
        }
        // Presses and releases between two frames, as the mouse's buttons.
        TakeButtonChanges(static_cast<u8>(j), inputs.aButtonDown, device.iButtonCount);
        if (device.bHat) {
            // The hat is a bit mask, so a diagonal sets two directions at once.
            const unsigned hat = device.oJoystick.GetHat(0);
            // This order fixes the pressure slots used by SampleJoypad: up is 28, down 29, left 30
            // and right 31.
            const unsigned bits[JoypadInputs::kDPadCount] = {
                Platform::Linux::Joystick::kHatUp, Platform::Linux::Joystick::kHatDown,
                Platform::Linux::Joystick::kHatLeft, Platform::Linux::Joystick::kHatRight};
            for (u32 d = 0; d < JoypadInputs::kDPadCount; ++d) {
                inputs.aDPadPresent[d] = true;
                inputs.aDPadDown[d] = (hat & bits[d]) != 0;
            }
        }
        SampleJoypad(aJoypads[j], inputs);
    }
}

// Turns the normalised inputs into the record that the readers return. Only fields whose input is
// present are written; the others keep their previous value.
void INPDevice::SampleJoypad(Joypad& joypad, const JoypadInputs& in) {
    typedef JoypadInputs I;
    // A type other than 0 marks the entry as holding a pad, and GetJoypadBatteryLevel reports 0
    // without it.
    joypad.iType = 1;
    const bool* has = in.aRolePresent;
    const float* v = in.aRoleValues;
    if (has[I::kRoleX]) joypad.aSticks[0].x = Clamp(v[I::kRoleX]);
    // SDL counts down as positive on a vertical axis; the sign is turned so that up is positive in
    // the record.
    if (has[I::kRoleY]) joypad.aSticks[0].y = -Clamp(v[I::kRoleY]);
    // Since roles are handed out in order, a pad with six or more axes comes here: Rx and Ry drive
    // stick 1, Z and Rz drive stick 2. The latter two keep their sign, so a trigger on one of them
    // reads 0 to 1.
    if (has[I::kRoleZ] && has[I::kRoleRz] && has[I::kRoleRx] && has[I::kRoleRy]) {
        joypad.aSticks[1] = Vector2(Clamp(v[I::kRoleRx]), -Clamp(v[I::kRoleRy]));
        joypad.aSticks[2] = Vector2(Clamp(v[I::kRoleZ]), Clamp(v[I::kRoleRz]));
    } else if (has[I::kRoleZ] && has[I::kRoleRz]) {
        joypad.aSticks[1] = Vector2(Clamp(v[I::kRoleZ]), -Clamp(v[I::kRoleRz] - 1.0f));
    } else if (has[I::kRoleRz] && has[I::kRoleSlider]) {
        joypad.aSticks[1] = Vector2(Clamp(v[I::kRoleRz]), -Clamp(v[I::kRoleSlider] - 1.0f));
    }
    for (u32 b = 0; b < kSampledButtonCount; ++b)
        if (in.aButtonPresent[b]) joypad.aPressures[b] = in.aButtonDown[b] ? 1.0f : 0.0f;
    for (u32 d = 0; d < I::kDPadCount; ++d)
        if (in.aDPadPresent[d]) joypad.aPressures[kSampledButtonCount + d] = in.aDPadDown[d] ? 1.0f : 0.0f;
}

// The gate shared by the readers: null when no pad is handled or the index is out of range, which
// each reader turns into its neutral value. The flag covers all entries together, so while one pad
// is attached, an entry without a pad is readable too and gives its reset or host-set values.
const INPDevice::Joypad* INPDevice::GetReadableJoypad(u8 joypad) const {
    return bJoypadHandled && joypad < kJoypadCount ? &aJoypads[joypad] : nullptr;
}

// A result of 0 means either an unreadable entry or a record without a type.
u8 INPDevice::GetJoypadType(u8 joypad) const {
    const Joypad* record = GetReadableJoypad(joypad);
    return record ? record->iType : 0;
}

bool INPDevice::IsJoypadExtensionAttached(u8 joypad) const {
    const Joypad* record = GetReadableJoypad(joypad);
    return record && record->bExtensionAttached;
}

// The type is checked because ResetJoypad stores a level of 255, which would otherwise show a full
// battery for an entry without a pad.
float INPDevice::GetJoypadBatteryLevel(u8 joypad) const {
    const Joypad* record = GetReadableJoypad(joypad);
    return record && record->iType != 0 ? record->iBatteryLevel * kBatteryScale : 0.0f;
}

// Goes through the pressure, so an unreadable pad or a button out of range gives 0 and counts as
// up.
bool INPDevice::IsJoypadButtonDown(u8 joypad, u8 button) const {
    return GetJoypadButtonPressure(joypad, button) > kPressedThreshold;
}

float INPDevice::GetJoypadButtonPressure(u8 joypad, u8 button) const {
    const Joypad* record = GetReadableJoypad(joypad);
    return record && button < kJoypadButtonCount ? record->aPressures[button] : 0.0f;
}

Vector2 INPDevice::GetJoypadStickAxis(u8 joypad, u8 stick) const {
    const Joypad* record = GetReadableJoypad(joypad);
    return record && stick < kJoypadStickCount ? record->aSticks[stick] : Vector2(0.0f, 0.0f);
}

// The fallback (0, 0, 1) equals the value ResetJoypad stores, so callers see the same resting axis
// whether the data is unavailable or just reset.
Vector3 INPDevice::GetJoypadAxis(u8 joypad, u8 axis) const {
    const Joypad* record = GetReadableJoypad(joypad);
    if (!record || !record->bAxesAvailable || axis >= kJoypadAxisCount) return Vector3(0.0f, 0.0f, 1.0f);
    return record->aAxes[axis];
}

// Only sensor 0 exists. The fallback with z at -1 is also what ResetJoypad stores for a point.
Vector3 INPDevice::GetJoypadIRPoint(u8 joypad, u8 sensor, u8 point) const {
    const Joypad* record = GetReadableJoypad(joypad);
    if (!record || sensor != 0 || point >= kJoypadIRPointCount) return Vector3(0.0f, 0.0f, -1.0f);
    return record->aIRPoints[point];
}

Vector2 INPDevice::GetJoypadIRPointerPos(u8 joypad, u8 sensor) const {
    const Joypad* record = GetReadableJoypad(joypad);
    return record && sensor == 0 ? record->vIRPointerPos : Vector2(0.0f, 0.0f);
}

// Returns whether the pad supports force feedback, not whether the value changed. The changed flag
// is raised only for a different magnitude, so repeating the same one does not raise it again.
bool INPDevice::SetForceFeedbackMagnitude(u8 joypad, float magnitude) {
    if (joypad >= kJoypadCount || !aJoypads[joypad].bForceFeedbackSupported) return false;
    Joypad& record = aJoypads[joypad];
    if (record.fForceFeedbackMagnitude != magnitude) {
        record.fForceFeedbackMagnitude = magnitude;
        record.bForceFeedbackChanged = true;
    }
    return true;
}

// Motion sensors belong to a motion remote, which no pad here is.
void INPDevice::EnableJoypadMotionSensors(u8, bool) {}

void INPDevice::EnableJoypadIRMotionSensors(u8, bool) {}

// The two flags are independent: type clears only iType, state clears the rest of the record. The
// open device and its queued button changes are not touched; ForgetJoypad handles the latter.
void INPDevice::ResetJoypad(u8 joypad, bool type, bool state) {
    if (joypad >= kJoypadCount) return;
    Joypad& record = aJoypads[joypad];
    if (type) record.iType = 0;
    if (!state) return;
    record.iBatteryLevel = 255;
    record.bExtensionAttached = false;
    for (Vector2& stick : record.aSticks) stick = Vector2(0.0f, 0.0f);
    for (Vector3& axis : record.aAxes) axis = Vector3(0.0f, 0.0f, 1.0f);
    for (float& pressure : record.aPressures) pressure = 0.0f;
    for (Vector3& point : record.aIRPoints) point = Vector3(0.0f, 0.0f, -1.0f);
    record.vIRPointerPos = Vector2(0.0f, 0.0f);
    record.bAxesAvailable = false;
    record.bForceFeedbackSupported = false;
    record.bForceFeedbackChanged = false;
    record.fForceFeedbackMagnitude = 0.0f;
}

void INPDevice::ResetJoypads(bool type, bool state) {
    for (u8 j = 0; j < kJoypadCount; ++j) ResetJoypad(j, type, state);
}

// Like the other external setters, this writes the record without asking whether joypads are
// handled. For an entry with an attached pad, the next UpdateJoypads sets the type back to 1 and
// overwrites the buttons and sticks the pad has.
void INPDevice::ExternalSetJoypadType(u8 joypad, u8 type) {
    if (joypad < kJoypadCount) aJoypads[joypad].iType = type;
}

void INPDevice::ExternalSetJoypadButtonPressure(u8 joypad, u8 button, float pressure) {
    if (joypad < kJoypadCount && button < kJoypadButtonCount) aJoypads[joypad].aPressures[button] = pressure;
}

void INPDevice::ExternalSetJoypadStickAxis(u8 joypad, u8 stick, const Vector2& value) {
    if (joypad < kJoypadCount && stick < kJoypadStickCount) aJoypads[joypad].aSticks[stick] = value;
}

// The x and y parts are turned by the viewport rotation before they are stored, so GetJoypadAxis
// returns the turned value; z is kept.
void INPDevice::ExternalSetJoypadAxis(u8 joypad, u8 axis, const Vector3& value) {
    if (joypad >= kJoypadCount || axis >= kJoypadAxisCount) return;
    const Vector2 rotated = Rotate(Vector2(value.x, value.y), iViewportRotation);
    aJoypads[joypad].aAxes[axis] = Vector3(rotated.x, rotated.y, value.z);
}

}  // namespace EngineCore
}  // namespace Velmora
