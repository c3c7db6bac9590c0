// The TGA header as the texture loader reads it, and the decoder of its true-colour pixels (raw
// or run-length) into R, G, B(, A) rows with the bottom row of the picture first.
#pragma once

#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

struct GFXTexture_TGAHeader {
    u8 iIDLength;
    u8 iColorMapType;
    u8 iImageType;
    u8 aColorMapInfo[5];
    u16 iXOrigin;
    u16 iYOrigin;
    s16 iWidth;
    s16 iHeight;
    u8 iPixelDepth;
    u8 iImageDescriptor;
};

// Decodes size bytes of pixel data into output, which holds width x height x (4 for 32-bit
// pixels, else 3) bytes. Decoding stops at the end of the data or of the output, whichever comes
// first; rows that the data does not reach are left as they were. False for a header without a
// positive size or with a pixel depth other than 24 or 32, or an image type other than 2 or 10.
bool GFXTexture_DecodeTGA(const u8* data, u32 size, u8* output, const GFXTexture_TGAHeader& header);

}  // namespace EngineCore
}  // namespace Velmora
