// Turns a decoded Y'CbCr frame into the bytes of a colour texture, bottom row first, in fixed
// point, and sets the alpha bytes of a colour key; the movie's conversion and its benchmark share it.
#pragma once

#include "EngineCore/LowLevel/Core/Math/GFXColor.h"
#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

class MOVFrameConverter {
public:
    // The picture's three planes, each pointer at the picture's top-left sample; strides may be
    // negative (decoders keep their frames bottom-up). A chroma shift of 1 halves that direction.
    struct Planes {
        const u8* pY;
        const u8* pCb;
        const u8* pCr;
        s32 iYStride;
        s32 iCStride;
        u8 iChromaShiftX;
        u8 iChromaShiftY;
    };
    // Where a texel keeps its components; the alpha byte is left alone by the conversion.
    struct Layout {
        u8 iR, iG, iB, iA;
        u8 iTexelSize;
    };

    // The byte order of a texture pixel format code with texel size bytes per texel.
    static Layout GetLayout(u8 format, u32 texelSize);
    // Converts height rows of 2 x (width / 2) pixels: output row r takes source row height - 1 - r.
    // An odd last column is left as it is.
    static void Convert(const Planes& planes, u32 width, u32 height, u8* out, u32 pitch, const Layout& layout);
    // Alpha 0 where every component lies within the key's alpha of the key's component, else 255,
    // over height rows of width texels (4-byte texels only).
    static void ApplyColorKey(u8* out, u32 width, u32 height, u32 pitch, const Layout& layout, const GFXColor& key);
    // Alpha 255 over every texel of the buffer (4-byte texels only).
    static void FillAlpha(u8* out, u32 texelCount, const Layout& layout);
};

}  // namespace EngineCore
}  // namespace Velmora
