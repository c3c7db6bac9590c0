// Reads at the cursor of a command buffer.
#include "EngineCore/LowLevel/Core/Memory/CommandBuffer.h"

#include <cstring>

namespace Velmora {
namespace EngineCore {

// Copies values out at a cursor that the typed reads share through ReadData. They ignore its
// result, so a read past the end simply returns zero.
bool CommandBuffer::ReadData(u32 n, void* out) {
    const bool inside = n <= GetUnreadSize();
    if (inside) {
        if (n) std::memcpy(out, GetData() + iReadOffset, n);
    } else {
        std::memset(out, 0, n);
    }
    // The cursor advances even on failure, and sticks at the maximum instead of wrapping back into
    // the data.
    iReadOffset = n > 0xFFFFFFFFu - iReadOffset ? 0xFFFFFFFFu : iReadOffset + n;
    return inside;
}

u8 CommandBuffer::ReadU8() {
    u8 value;
    ReadData(sizeof(value), &value);
    return value;
}

u32 CommandBuffer::ReadU32() {
    u32 value;
    ReadData(sizeof(value), &value);
    return value;
}

float CommandBuffer::ReadFloat() {
    float value;
    ReadData(sizeof(value), &value);
    return value;
}

}  // namespace EngineCore
}  // namespace Velmora
