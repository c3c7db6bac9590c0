// Reading fixed-size integers of either byte order from unaligned bytes (file headers and blocks).
#pragma once

#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

class ByteOrder {
public:
    static u16 ReadLE16(const u8* p) { return static_cast<u16>(p[0] | (p[1] << 8)); }
    static u32 ReadLE32(const u8* p) { return u32(p[0]) | (u32(p[1]) << 8) | (u32(p[2]) << 16) | (u32(p[3]) << 24); }
    static u32 ReadBE32(const u8* p) { return (u32(p[0]) << 24) | (u32(p[1]) << 16) | (u32(p[2]) << 8) | u32(p[3]); }
};

}  // namespace EngineCore
}  // namespace Velmora
