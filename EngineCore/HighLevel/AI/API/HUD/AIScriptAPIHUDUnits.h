// The units of the "hud" package, one place for both twins and every row: scripts give positions
// and sizes in percent of the parent (0 the left or bottom edge, 100 the right or top edge),
// angles in degrees, text heights and spacings in percent, bytes and colours as numbers, volumes
// 0 to 255 and fades in milliseconds; the HUD keeps its -1 to 1 space, radians, fractions, bytes,
// packed colours, volumes 0 to 1 and seconds.
#pragma once

#include "EngineCore/LowLevel/Core/Math/GFXColor.h"
#include "EngineCore/LowLevel/Core/Math/Vector.h"
#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

namespace AIScriptAPIHUDUnits {

// A position on one axis: 50 % is the parent's centre, 0 in HUD space.
constexpr float PositionToHUD(float percent) { return percent * 0.02f - 1.0f; }
constexpr float PositionFromHUD(float hud) { return hud * 50.0f + 50.0f; }
inline Vector2 PointToHUD(float x, float y) { return Vector2(PositionToHUD(x), PositionToHUD(y)); }
// A width or height: 100 % is the parent's whole extent, 2 in HUD space.
constexpr float SizeToHUD(float percent) { return percent * 0.02f; }
constexpr float SizeFromHUD(float hud) { return hud * 50.0f; }
// Angles, with the factors the stored data was written with.
constexpr float DegreesToRadians(float degrees) { return degrees * 0.0174532924f; }
constexpr float RadiansToDegrees(float radians) { return radians * 57.2957802f; }
// Text heights, spacings and corner radii.
constexpr float PercentToFraction(float percent) { return percent * 0.01f; }
constexpr float FractionToPercent(float fraction) { return fraction * 100.0f; }
// A sound volume: scripts give 0 to 255, the HUD takes 0 to 1 (clamped, NaN as 0).
inline float VolumeToHUD(float volume) {
    const float fraction = volume * 0.003921569f;
    return !(fraction > 0.0f) ? 0.0f : (fraction > 1.0f ? 1.0f : fraction);
}
// Fade times: milliseconds to seconds.
constexpr float MillisecondsToSeconds(float milliseconds) { return milliseconds * 0.001f; }
// A byte-sized value from a truncated integer: its low 8 bits, no clamping (300 is 44, -1 255).
constexpr u8 Byte(u32 truncated) { return static_cast<u8>(truncated & 0xFFu); }
// Four truncated integers as one colour, red in the top byte, alpha in the low one.
inline GFXColor PackColor(u32 red, u32 green, u32 blue, u32 alpha) {
    return GFXColor(Byte(red), Byte(green), Byte(blue), Byte(alpha));
}

}  // namespace AIScriptAPIHUDUnits

}  // namespace EngineCore
}  // namespace Velmora
