// How the full-screen effects turn their float parameters into the colours and integers the
// device's passes take.
#pragma once

#include "EngineCore/LowLevel/Core/Math/GFXColor.h"
#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {
namespace FSFXValues {

// A channel of 0 to 1 as a byte: times 255 and truncated, negative (or not a number) giving 0 and
// anything above 255 giving 255.
inline u8 Channel(float value) {
    const float scaled = value * 255.0f;
    if (!(scaled > 0.0f)) return 0;
    return scaled >= 255.0f ? u8(255) : u8(scaled);
}

// An opaque colour of three channels.
inline GFXColor PackColor(float red, float green, float blue) {
    return GFXColor(Channel(red), Channel(green), Channel(blue), 255);
}

// A parameter truncated to an integer, then narrowed; values beyond what an integer holds (or
// not a number) give 0.
inline s64 Truncated(float value) {
    if (!(value > -9.2e18f && value < 9.2e18f)) return 0;
    return s64(value);
}
inline u8 Byte(float value) { return u8(Truncated(value)); }
inline u32 Unsigned(float value) { return u32(Truncated(value)); }

}  // namespace FSFXValues
}  // namespace EngineCore
}  // namespace Velmora
