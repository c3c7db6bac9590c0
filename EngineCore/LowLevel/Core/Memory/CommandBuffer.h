// Byte buffer with a read cursor, for streams of encoded commands and message records.
#pragma once

#include "EngineCore/LowLevel/Core/Memory/Buffer.h"

namespace Velmora {
namespace EngineCore {

class CommandBuffer : public Buffer {
public:
    CommandBuffer() : iReadOffset(0) {}

    u32 GetReadOffset() const { return iReadOffset; }
    void SetReadOffset(u32 offset) { iReadOffset = offset; }
    // Bytes between the read position and the end of the data.
    u32 GetUnreadSize() const { return iReadOffset < GetSize() ? GetSize() - iReadOffset : 0; }

    // Typed reads at the read position (host byte order), which they advance. A read that does not
    // lie wholly inside the data yields zero bytes and touches nothing outside the data.
    bool ReadData(u32 n, void* out);
    u8 ReadU8();
    u32 ReadU32();
    float ReadFloat();

private:
    u32 iReadOffset;
};

}  // namespace EngineCore
}  // namespace Velmora
