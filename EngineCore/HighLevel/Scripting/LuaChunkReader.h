// Reads the bytes of a Lua 5.0 precompiled chunk (either byte order, 4- or 8-byte numbers, with or
// without debug information) into function prototypes, checking the header and every count against
// the bytes left. The instructions themselves are checked by LuaChunkValidator.
#pragma once

#include <string>

#include "EngineCore/HighLevel/Scripting/LuaChunkFunction.h"

namespace Velmora {
namespace EngineCore {

class LuaChunkReader {
public:
    LuaChunkReader(const u8* data, u32 size);

    // The main function of the chunk; false with GetError() set when the bytes are not a complete
    // Lua 5.0 chunk (trailing bytes included).
    bool Read(LuaChunkFunction& main);
    const std::string& GetError() const { return sError; }

private:
    bool ReadHeader();
    bool ReadFunction(LuaChunkFunction& function, u32 depth);
    bool ReadBytes(u32 count, const u8*& out);
    bool ReadByte(u8& out);
    bool ReadUnsigned(u32 width, u64& out);
    bool ReadInt(s32& out);
    // A count of items that take at least itemSize bytes each.
    bool ReadCount(u32 itemSize, u32& out);
    bool ReadString(bool& present, std::string& out);
    bool ReadNumber(double& out);
    bool Fail(const char* reason);

    const u8* pData;
    u32 iSize;
    u32 iOffset;
    bool bLittleEndian;
    u8 iIntSize;
    u8 iSizeTSize;
    u8 iNumberSize;
    std::string sError;
};

}  // namespace EngineCore
}  // namespace Velmora
