// The "input" package's operations on the kernel's INPDevice and the current user's HUD tree.
#include "EngineCore/HighLevel/AI/API/Input/AIScriptAPIInput.h"

#include <cmath>

#include "EngineCore/HighLevel/AI/API/Application/AIScriptAPIApplication.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/HighLevel/HUD/HUDTree.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"
#include "EngineCore/LowLevel/Input/INPDevice.h"

namespace Velmora {
namespace EngineCore {

namespace {
// The device, for a local user only.
INPDevice* DeviceFor(const GamePlayer* user) {
    // The null test guards the IsLocal call. The user decides only whether the device is given
    // out, not which one, so two local users share its state.
    return user && user->IsLocal() ? Kernel::GetInstance()->GetINPDevice() : nullptr;
}
}  // namespace

// fmax returns its other operand when one is NaN, so NaN becomes -1 in the inner call; swapping in
// std::max could lose that. For example, 2.5 passes the inner call and is cut to 1 by the outer
// one.
float AIScriptAPIInput::ClampMagnitude(float magnitude) { return std::fmin(std::fmax(magnitude, -1.0f), 1.0f); }

void AIScriptAPIInput::SetJoypadVibrationsMagnitude(GamePlayer* user, u32 joypad, float magnitude) {
    // Both numbers are reduced before the device sees them: joypad 257 with magnitude -3 arrives
    // as joypad 1 with -1.
    if (INPDevice* device = DeviceFor(user))
        device->SetForceFeedbackMagnitude(DeviceNumber(joypad), ClampMagnitude(magnitude));
}

u32 AIScriptAPIInput::GetJoypadType(GamePlayer* user, u32 joypad) {
    const INPDevice* device = DeviceFor(user);
    // The 0 for a refused user is chosen here, not by the device.
    return device ? device->GetJoypadType(DeviceNumber(joypad)) : 0;
}

bool AIScriptAPIInput::IsJoypadExtensionAttached(GamePlayer* user, u32 joypad) {
    const INPDevice* device = DeviceFor(user);
    return device && device->IsJoypadExtensionAttached(DeviceNumber(joypad));
}

float AIScriptAPIInput::GetJoypadBatteryLevel(GamePlayer* user, u32 joypad) {
    const INPDevice* device = DeviceFor(user);
    return device ? device->GetJoypadBatteryLevel(DeviceNumber(joypad)) : 0.0f;
}

void AIScriptAPIInput::EnableJoypadMotionSensors(GamePlayer* user, u32 joypad, bool enable) {
    if (INPDevice* device = DeviceFor(user)) device->EnableJoypadMotionSensors(DeviceNumber(joypad), enable);
}

void AIScriptAPIInput::EnableJoypadIRMotionSensors(GamePlayer* user, u32 joypad, bool enable) {
    if (INPDevice* device = DeviceFor(user)) device->EnableJoypadIRMotionSensors(DeviceNumber(joypad), enable);
}

bool AIScriptAPIInput::EnableMultiTouch(GamePlayer* user, bool enable) {
    INPDevice* device = DeviceFor(user);
    if (!device) return false;
    // Only enabling can be refused by the device. Disabling has no answer to pass on, so it
    // reports true once a device was reached, and false means there was no local user or no
    // device.
    if (enable) return device->EnableMultiTouchHandling();
    device->DisableMultiTouchHandling();
    return true;
}

bool AIScriptAPIInput::EnableVirtualMouse(GamePlayer* user, bool enable) {
    INPDevice* device = DeviceFor(user);
    if (!device) return false;
    // Same contract as EnableMultiTouch: the device's answer when enabling, true after disabling.
    if (enable) return device->EnableVirtualMouseHandling();
    device->DisableVirtualMouseHandling();
    return true;
}

void AIScriptAPIInput::SetVirtualMousePosition(GamePlayer* user, float x, float y) {
    if (INPDevice* device = DeviceFor(user)) device->SetVirtualMousePos(Vector2(x, y));
}

void AIScriptAPIInput::SetVirtualMouseButtonDown(GamePlayer* user, u32 button, bool down) {
    if (INPDevice* device = DeviceFor(user)) device->SetVirtualMouseButtonState(DeviceNumber(button), down);
}

void AIScriptAPIInput::ScanDevices() {
    // No user is involved, so this bypasses DeviceFor and works even when no local user exists.
    if (INPDevice* device = Kernel::GetInstance()->GetINPDevice()) device->ScanDevices();
}

void AIScriptAPIInput::BindEvent(u32 type, u32 filter, u32 destination, StringView model) {
    const GamePlayer* user = AIScriptAPIApplication::GetCurrentUser();
    HUDTree* hud = user ? user->GetHUDTree() : nullptr;
    if (!hud) return;
    // Type 2 with filter 5 packs to 0x02000005 and splits back unchanged. Filter 0x01000005
    // reaches into the type's bits, giving 0x03000005, which is read as type 3 with filter 5. Type
    // bits above the low 8 are shifted out.
    const u32 event = (type << 24) | filter;
    hud->ForwardInputEvent(static_cast<HUDTree::InputEventType>(event >> 24), event & kEventFilterMask, destination,
                           String(model.GetText()));
}

}  // namespace EngineCore
}  // namespace Velmora
