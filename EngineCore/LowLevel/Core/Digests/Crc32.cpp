// CRC-32 through zlib, whose checksum is the same standard CRC and whose table is built once.
#include "EngineCore/LowLevel/Core/Digests/Crc32.h"

#include <zlib.h>

#include <cstring>

namespace Velmora {
namespace EngineCore {

void Crc32::Init() { get_crc_table(); }

u32 Crc32::Compute(u32 length, const void* data, u32 seed) {
    if (length == 0 || !data) return seed;
    return static_cast<u32>(crc32_z(seed, static_cast<const Bytef*>(data), length));
}

u32 Crc32::Compute(const char* text, u32 seed) {
    if (!text) return seed;
    return Compute(static_cast<u32>(std::strlen(text)), text, seed);
}

u32 Crc32::GetTableEntry(u32 index) { return static_cast<u32>(get_crc_table()[index & 0xFF]); }

}  // namespace EngineCore
}  // namespace Velmora
