// Standard CRC-32 (reflected, polynomial 0x04C11DB7): data checks and the 32-bit name keys.
#pragma once

#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

class Crc32 {
public:
    // Prepares the table; the kernel calls it once at start-up.
    static void Init();
    // CRC of length bytes; passing a previous result as seed continues it over more data.
    static u32 Compute(u32 length, const void* data, u32 seed = 0);
    // CRC of a zero-terminated text without its terminating zero; a null text returns seed.
    static u32 Compute(const char* text, u32 seed = 0);
    static u32 GetTableEntry(u32 index);
};

}  // namespace EngineCore
}  // namespace Velmora
