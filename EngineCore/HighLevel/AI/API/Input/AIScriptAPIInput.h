// The operations of the "input" package, free of Lua so that its native bindings call them too:
// joypad queries, vibration and motion sensors, multi-touch and the virtual mouse on the kernel's
// one input device, a rescan of the game pads, and input events bound to AI models in the current
// user's HUD. Every device operation acts only for a local user and acts on the device whichever
// local user is named; a null or distant user, or no device, changes nothing and gives 0 or false.
#pragma once

#include "EngineCore/LowLevel/Core/Strings/StringView.h"
#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

class GamePlayer;

class AIScriptAPIInput {
public:
    // The filter's bits in a binding's packed word, below the event type's 8.
    static constexpr u32 kEventFilterMask = 0x00FFFFFFu;

    // A joypad or button number as the device reads it: its low 8 bits (256 is joypad 0; 8 to
    // 255 name no joypad, which the device answers with its defaults).
    static u8 DeviceNumber(u32 number) { return static_cast<u8>(number); }
    // A vibration magnitude held to -1..1; NaN gives -1.
    static float ClampMagnitude(float magnitude);

    static void SetJoypadVibrationsMagnitude(GamePlayer* user, u32 joypad, float magnitude);
    static u32 GetJoypadType(GamePlayer* user, u32 joypad);
    static bool IsJoypadExtensionAttached(GamePlayer* user, u32 joypad);
    // The pad's battery byte divided by 255.
    static float GetJoypadBatteryLevel(GamePlayer* user, u32 joypad);
    static void EnableJoypadMotionSensors(GamePlayer* user, u32 joypad, bool enable);
    static void EnableJoypadIRMotionSensors(GamePlayer* user, u32 joypad, bool enable);
    // Enabling gives the device's answer (no touch screen here: false); disabling gives true.
    static bool EnableMultiTouch(GamePlayer* user, bool enable);
    static bool EnableVirtualMouse(GamePlayer* user, bool enable);
    // In the mouse's convention: -1 to 1, y up.
    static void SetVirtualMousePosition(GamePlayer* user, float x, float y);
    static void SetVirtualMouseButtonDown(GamePlayer* user, u32 button, bool down);
    // Forgets the game pads and finds them again.
    static void ScanDevices();
    // Appends a binding of the event type and filter to the destination's model in the HUD of the
    // game's current user, whoever asks; nothing without a current user or HUD. The type takes
    // the packed word's top 8 bits and the filter its low 24, a wider filter overlapping the type.
    static void BindEvent(u32 type, u32 filter, u32 destination, StringView model);
};

}  // namespace EngineCore
}  // namespace Velmora
