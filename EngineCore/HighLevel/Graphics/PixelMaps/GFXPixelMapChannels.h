// Channel arithmetic on canvas entries of the pixel map: a u32 holding red in the lowest byte and
// alpha in the highest, which lies in memory as R, G, B, A on this little-endian platform.
#pragma once

#include "EngineCore/LowLevel/Core/Math/GFXColor.h"
#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {
namespace GFXPixelMapChannels {

// 1/255 in single precision, as the blend and filter formulas use it.
constexpr float kUnit = 0.003921569f;

inline u32 Channel(u32 entry, u32 channel) { return (entry >> (channel * 8)) & 0xFFu; }
inline u32 WithChannel(u32 entry, u32 channel, u32 value) {
    return (entry & ~(0xFFu << (channel * 8))) | (value << (channel * 8));
}
inline u32 Pack(u32 r, u32 g, u32 b, u32 a) { return r | (g << 8) | (b << 16) | (a << 24); }

// A colour (red in the top byte) in canvas byte order.
inline u32 ToCanvas(GFXColor colour) { return __builtin_bswap32(colour.iRGBA); }

// trunc(t x k x c x k x 255) in single precision, at most 255.
inline u32 ModulateChannel(u32 t, u32 c) {
    const float value = static_cast<float>(t) * kUnit * static_cast<float>(c) * kUnit * 255.0f;
    return value >= 255.0f ? 255u : static_cast<u32>(value);
}

// Every channel of entry modulated by the matching channel of colour (both in canvas order).
inline u32 Modulate(u32 entry, u32 colour) {
    return Pack(ModulateChannel(Channel(entry, 0), Channel(colour, 0)),
                ModulateChannel(Channel(entry, 1), Channel(colour, 1)),
                ModulateChannel(Channel(entry, 2), Channel(colour, 2)),
                ModulateChannel(Channel(entry, 3), Channel(colour, 3)));
}

}  // namespace GFXPixelMapChannels
}  // namespace EngineCore
}  // namespace Velmora
