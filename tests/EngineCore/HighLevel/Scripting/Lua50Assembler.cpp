/*
 * Turns function prototypes held in memory into the bytes of a Lua 5.0 chunk. The instruction
 * helpers pack operands into words and the constant helpers build table entries, which a caller
 * puts into a prototype. The assembler then writes header, test number and main function through
 * one writer, which appends to a single string in call order. Nothing checks the prototype, so
 * inconsistent counts or code pass straight into the output.
 */
#include "tests/EngineCore/HighLevel/Scripting/Lua50Assembler.h"

#include <cstring>

namespace Velmora {
namespace Test {

using EngineCore::LuaChunkConstant;
using EngineCore::LuaChunkFunction;
using EngineCore::s32;
using EngineCore::u32;
using EngineCore::u64;
using EngineCore::u8;

// Operands are not masked: b and c must stay below 512 and a below 256, or their bits spill into
// the neighbouring field or are lost.
u32 Ins50(u32 op, u32 a, u32 b, u32 c) { return op | (c << 6) | (b << 15) | (a << 24); }
u32 Ins50Bx(u32 op, u32 a, u32 bx) { return op | (bx << 6) | (a << 24); }
// The signed offset is stored with a bias of 131071 to fit the unsigned 18-bit field, so -1
// becomes 131070 and 0 becomes 131071.
u32 Ins50Jump(u32 op, u32 a, s32 offset) { return Ins50Bx(op, a, static_cast<u32>(offset + 131071)); }

LuaChunkConstant NumberConstant(double value) {
    LuaChunkConstant constant;
    constant.iType = LuaChunkConstant::kNumber;
    constant.fNumber = value;
    return constant;
}

LuaChunkConstant StringConstant(const std::string& text) {
    LuaChunkConstant constant;
    constant.iType = LuaChunkConstant::kString;
    constant.sString = text;
    return constant;
}

namespace {

class Writer {
public:
    explicit Writer(const Lua50Layout& layout) : oLayout(layout) {}
    void Byte(u8 value) { sBytes.push_back(static_cast<char>(value)); }
    void Unsigned(u64 value, u32 width) {
        for (u32 i = 0; i < width; ++i) {
            // For 0x01020304 in 4 bytes, big-endian shifts run 24, 16, 8, 0 and write 01 first;
            // little-endian writes 04 first. Width must not exceed 8, the size of the value.
            const u32 shift = 8 * (oLayout.bBigEndian ? width - 1 - i : i);
            Byte(static_cast<u8>(value >> shift));
        }
    }
    // Widening through a signed type keeps negatives intact when the int size is 8: -1 becomes
    // eight FF bytes.
    void Int(s32 value) { Unsigned(static_cast<u64>(static_cast<int64_t>(value)), oLayout.iIntSize); }
    void Number(double value) {
        if (oLayout.iNumberSize == 4) {
            const float single = static_cast<float>(value);
            uint32_t bits = 0;
            std::memcpy(&bits, &single, 4);
            Unsigned(bits, 4);
        } else {
            u64 bits = 0;
            std::memcpy(&bits, &value, 8);
            Unsigned(bits, 8);
        }
    }
    void String(bool present, const std::string& text) {
        // The stored size counts the closing zero, so "abc" gives 4, an empty string 1, and an
        // absent one 0 with no bytes after it.
        Unsigned(present ? text.size() + 1 : 0, oLayout.iSizeTSize);
        if (!present) return;
        sBytes += text;
        Byte(0);
    }
    void Function(const LuaChunkFunction& f) {
        String(f.bHasSource, f.sSource);
        Int(f.iLineDefined);
        Byte(f.iUpvalueCount);
        Byte(f.iParameterCount);
        Byte(f.iVarargFlags);
        Byte(f.iMaxStackSize);
        Int(static_cast<s32>(f.aLines.size()));
        for (const s32 line : f.aLines) Int(line);
        Int(static_cast<s32>(f.aLocals.size()));
        for (const auto& local : f.aLocals) {
            String(true, local.sName);
            Int(local.iStartPC);
            Int(local.iEndPC);
        }
        Int(static_cast<s32>(f.aUpvalueNames.size()));
        for (const std::string& name : f.aUpvalueNames) String(true, name);
        Int(static_cast<s32>(f.aConstants.size()));
        for (const LuaChunkConstant& constant : f.aConstants) {
            // A constant that is neither number nor string is its type byte alone.
            Byte(constant.iType);
            if (constant.iType == LuaChunkConstant::kNumber) Number(constant.fNumber);
            if (constant.iType == LuaChunkConstant::kString) String(true, constant.sString);
        }
        Int(static_cast<s32>(f.aFunctions.size()));
        for (const LuaChunkFunction& nested : f.aFunctions) Function(nested);
        Int(static_cast<s32>(f.aCode.size()));
        // Instructions stay 4 bytes wide whatever the int size, but follow the chosen byte order.
        for (const u32 word : f.aCode) Unsigned(word, 4);
    }
    std::string sBytes;

private:
    Lua50Layout oLayout;
};

}  // namespace

std::string AssembleLua50(const LuaChunkFunction& main, const Lua50Layout& layout) {
    Writer writer(layout);
    const u8 header[] = {0x1B,
                         'L',
                         'u',
                         'a',
                         0x50,
                         static_cast<u8>(layout.bBigEndian ? 0 : 1),
                         layout.iIntSize,
                         layout.iSizeTSize,
                         4,
                         6,
                         8,
                         9,
                         9,
                         layout.iNumberSize};
    for (const u8 value : header) writer.Byte(value);
    writer.Number(31415926.535897932);
    writer.Function(main);
    return writer.sBytes;
}

}  // namespace Test
}  // namespace Velmora
