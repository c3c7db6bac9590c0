// Colour of four 8-bit channels packed into one 32-bit value: red in the top byte, alpha in the
// low byte.
#pragma once

#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

struct GFXColor {
    u32 iRGBA;

    GFXColor() : iRGBA(0) {}
    explicit GFXColor(u32 rgba) : iRGBA(rgba) {}
    GFXColor(u8 r, u8 g, u8 b, u8 a) : iRGBA((u32(r) << 24) | (u32(g) << 16) | (u32(b) << 8) | a) {}

    u8 GetRed() const { return u8(iRGBA >> 24); }
    u8 GetGreen() const { return u8(iRGBA >> 16); }
    u8 GetBlue() const { return u8(iRGBA >> 8); }
    u8 GetAlpha() const { return u8(iRGBA); }
    bool operator==(const GFXColor& other) const { return iRGBA == other.iRGBA; }
    bool operator!=(const GFXColor& other) const { return iRGBA != other.iRGBA; }
};

}  // namespace EngineCore
}  // namespace Velmora
