/*
 * Serialises a function tree into one string of bytes and copies it to the caller's Buffer. Write
 * puts down a 12-byte header describing the platform's number formats, then ChunkBytes::Function
 * appends the main function and, by recursion, the nested ones. The format has no field tags, so
 * the order of the calls is the format itself.
 */
#include "EngineCore/HighLevel/Scripting/LuaChunkWriter.h"

#include <cstring>
#include <string>

namespace Velmora {
namespace EngineCore {

namespace {

class ChunkBytes {
public:
    void Byte(u8 value) { sBytes.push_back(static_cast<char>(value)); }
    // Copies the value's bytes as they lie in memory, so T alone fixes the width and must match
    // what the header announces.
    template <typename T>
    void Native(T value) {
        char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        sBytes.append(bytes, sizeof(T));
    }
    void Int(s32 value) { Native(static_cast<int>(value)); }
    void Count(size_t value) { Int(static_cast<s32>(value)); }
    // A length counting the terminating NUL, then the bytes and the NUL; 0 alone for no string.
    void String(bool present, const std::string& text) {
        if (!present) {
            Native(static_cast<size_t>(0));
            return;
        }
        // The text "ab" is written as length 3, the two letters and a NUL. A present but empty
        // string has length 1, which keeps it apart from an absent one.
        Native(text.size() + 1);
        sBytes.append(text);
        sBytes.push_back('\0');
    }
    void Function(const LuaChunkFunction& f);
    const std::string& Get() const { return sBytes; }

private:
    std::string sBytes;
};

void ChunkBytes::Function(const LuaChunkFunction& f) {
    // A function written without a source takes its parent's name when Lua 5.1 loads it.
    String(f.bHasSource, f.sSource);
    Int(f.iLineDefined);
    Int(0);  // last line defined: unknown in 5.0 chunks
    Byte(f.iUpvalueCount);
    Byte(f.iParameterCount);
    Byte(f.iVarargFlags);
    Byte(f.iMaxStackSize);
    Count(f.aCode.size());
    for (const u32 word : f.aCode) Native(word);
    Count(f.aConstants.size());
    for (const LuaChunkConstant& constant : f.aConstants) {
        // The type byte tells the loader what payload follows, so it has to come first.
        Byte(constant.iType);
        if (constant.iType == LuaChunkConstant::kNumber) Native(constant.fNumber);
        if (constant.iType == LuaChunkConstant::kString) String(true, constant.sString);
    }
    Count(f.aFunctions.size());
    for (const LuaChunkFunction& nested : f.aFunctions) Function(nested);
    Count(f.aLines.size());
    for (const s32 line : f.aLines) Int(line);
    Count(f.aLocals.size());
    for (const LuaChunkLocal& local : f.aLocals) {
        String(true, local.sName);
        Int(local.iStartPC);
        Int(local.iEndPC);
    }
    Count(f.aUpvalueNames.size());
    for (const std::string& name : f.aUpvalueNames) String(true, name);
}

bool IsLittleEndian() {
    const u16 probe = 1;
    u8 first = 0;
    std::memcpy(&first, &probe, 1);
    return first == 1;
}

}  // namespace

bool LuaChunkWriter::Write(const LuaChunkFunction& main, Buffer& out) {
    ChunkBytes bytes;
    // Lua 5.1 compares these 12 bytes with its own and refuses the chunk on any difference, be it
    // version, byte order or type sizes.
    const u8 header[12] = {0x1B,
                           'L',
                           'u',
                           'a',
                           0x51,
                           0,
                           static_cast<u8>(IsLittleEndian() ? 1 : 0),
                           static_cast<u8>(sizeof(int)),
                           static_cast<u8>(sizeof(size_t)),
                           4,
                           static_cast<u8>(sizeof(double)),
                           0};
    for (const u8 value : header) bytes.Byte(value);
    bytes.Function(main);
    const std::string& data = bytes.Get();
    // AddData takes a 32-bit size, which a larger chunk would wrap. Testing before SetDataSize
    // leaves out untouched in that case.
    if (data.size() > 0xFFFFFFFFu) return false;
    out.SetDataSize(0);
    return out.AddData(static_cast<u32>(data.size()), data.data());
}

}  // namespace EngineCore
}  // namespace Velmora
