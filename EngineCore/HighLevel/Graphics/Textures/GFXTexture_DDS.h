// The image description shared by the DDS and DDZ texture loaders: the top level's size, the
// recognised pixel layout, the level count and the pixel data (top level first).
#pragma once

#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

struct GFXTexture_DDSHeader {
    enum Layout : u32 {
        kLayoutNone = 0,
        kLayoutDXT1 = 1,
        kLayoutDXT3 = 3,
        kLayoutDXT5 = 5,
        kLayoutR8G8B8 = 6,
        kLayoutA8R8G8B8 = 7,
        kLayoutR5G6B5 = 8,
        kLayoutA4R4G4B4 = 9
    };

    u16 iWidth;
    u16 iHeight;
    u32 eLayout;
    u8 iLevelCount;
    u8* pData;
};

}  // namespace EngineCore
}  // namespace Velmora
