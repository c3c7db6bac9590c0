/*
 * Turns the raw bytes of a chunk into a tree of LuaChunkFunction in a single forward pass.
 * ReadHeader must succeed first, because it sets the byte order and the int, size_t and number
 * widths that the later primitives decode with. ReadFunction then takes the fields in stored order
 * and calls itself for nested prototypes. The readers share one cursor, iOffset, which never
 * passes iSize, so the bytes left can be computed without wrapping. A failure returns false up
 * through every caller, and the first reason is the one kept.
 */
#include "EngineCore/HighLevel/Scripting/LuaChunkReader.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "EngineCore/HighLevel/Scripting/LuaChunkFormat.h"

namespace Velmora {
namespace EngineCore {

namespace {
const u8 kSignature[4] = {0x1B, 'L', 'u', 'a'};
constexpr u8 kVersion50 = 0x50;
// Only the integer part is compared, since a 4-byte float of this size has no room for a fraction.
constexpr s64 kTestNumberIntegerPart = 31415926;

// A 4-byte number as the double of its shortest decimal form that reads back as the same float, so
// that a script's 0.1 is 0.1 again and prints as written (the double nearest 0.1f would print as
// 0.10000000149012); infinities and NaN stay as they are. Values computed at run time are doubles
// and print with Lua 5.1's "%.14g".
double WidenFloat(float value) {
    if (!std::isfinite(value)) return value;
    char text[32];
    // to_chars writes no terminating NUL, so the parse below is bounded by written.ptr. If either
    // conversion fails, wide keeps the plain widening.
    const std::to_chars_result written = std::to_chars(text, text + sizeof(text), value);
    double wide = value;
    if (written.ec == std::errc()) std::from_chars(text, written.ptr, wide);
    return wide;
}
}  // namespace

// Null data counts as zero bytes, so Read then fails with "truncated chunk". The widths are
// placeholders until ReadHeader replaces them.
LuaChunkReader::LuaChunkReader(const u8* data, u32 size)
    : pData(data),
      iSize(data ? size : 0),
      iOffset(0),
      bLittleEndian(true),
      iIntSize(4),
      iSizeTSize(4),
      iNumberSize(4) {}

bool LuaChunkReader::Fail(const char* reason) {
    if (sError.empty()) sError = reason;
    return false;
}

bool LuaChunkReader::ReadBytes(u32 count, const u8*& out) {
    // Compared with the bytes left rather than as iOffset + count, a sum that could wrap for a
    // large count.
    if (count > iSize - iOffset) return Fail("truncated chunk");
    // Points into the chunk's own bytes without copying, so the caller's data must outlive the
    // reads.
    out = pData + iOffset;
    iOffset += count;
    return true;
}

bool LuaChunkReader::ReadByte(u8& out) {
    const u8* bytes = nullptr;
    if (!ReadBytes(1, bytes)) return false;
    out = bytes[0];
    return true;
}

bool LuaChunkReader::ReadUnsigned(u32 width, u64& out) {
    const u8* bytes = nullptr;
    if (!ReadBytes(width, bytes)) return false;
    out = 0;
    for (u32 i = 0; i < width; ++i) {
        // Takes the most significant byte first in either order: little-endian 01 02 00 00 is
        // visited at 3, 2, 1, 0 and gives 0x0201.
        const u32 at = bLittleEndian ? width - 1 - i : i;
        out = (out << 8) | bytes[at];
    }
    return true;
}

bool LuaChunkReader::ReadInt(s32& out) {
    u64 raw = 0;
    if (!ReadUnsigned(iIntSize, raw)) return false;
    // Sign-extend from the chunk's int width, then require the value to fit 32 bits.
    const u32 shift = 64 - 8 * iIntSize;
    // For a 4-byte int the shift is 32, so 0xFFFFFFFF moves to the top half and comes back as -1;
    // for 8 bytes it is 0.
    const s64 value = static_cast<s64>(raw << shift) >> shift;
    if (value < INT32_MIN || value > INT32_MAX) return Fail("integer out of range");
    out = static_cast<s32>(value);
    return true;
}

bool LuaChunkReader::ReadCount(u32 itemSize, u32& out) {
    s32 value = 0;
    if (!ReadInt(value)) return false;
    if (value < 0) return Fail("negative count");
    // The 64-bit product cannot wrap, and the check keeps a resize by this count in proportion to
    // the chunk: with 100 bytes left, 26 items of 4 bytes need 104 and are refused.
    if (static_cast<u64>(value) * itemSize > iSize - iOffset) return Fail("count larger than the chunk");
    out = static_cast<u32>(value);
    return true;
}

bool LuaChunkReader::ReadString(bool& present, std::string& out) {
    u64 length = 0;
    if (!ReadUnsigned(iSizeTSize, length)) return false;
    if (length > iSize - iOffset) return Fail("string longer than the chunk");
    // Length 0 means no string at all, while an empty string has length 1, its NUL alone.
    present = length != 0;
    out.clear();
    if (!present) return true;
    const u8* bytes = nullptr;
    // The result can be ignored because the length was checked against the bytes left above, which
    // also makes the narrowing to u32 lossless.
    ReadBytes(static_cast<u32>(length), bytes);
    // The stored length counts a terminating NUL.
    out.assign(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length - 1));
    return true;
}

bool LuaChunkReader::ReadNumber(double& out) {
    u64 raw = 0;
    if (!ReadUnsigned(iNumberSize, raw)) return false;
    if (iNumberSize == 4) {
        const u32 bits = static_cast<u32>(raw);
        float value = 0.0f;
        std::memcpy(&value, &bits, sizeof(value));
        out = WidenFloat(value);
    } else {
        std::memcpy(&out, &raw, sizeof(out));
    }
    return true;
}

bool LuaChunkReader::ReadHeader() {
    const u8* bytes = nullptr;
    // Four signature bytes, version, byte order, three sizes, four field widths and the number
    // size make 14.
    if (!ReadBytes(14, bytes)) return false;
    if (std::memcmp(bytes, kSignature, sizeof(kSignature)) != 0) return Fail("not a precompiled Lua chunk");
    if (bytes[4] != kVersion50) return Fail("not a Lua 5.0 chunk");
    if (bytes[5] > 1) return Fail("bad byte order");
    bLittleEndian = bytes[5] == 1;
    iIntSize = bytes[6];
    iSizeTSize = bytes[7];
    if (iIntSize != 4 && iIntSize != 8) return Fail("unsupported int size");
    if (iSizeTSize != 4 && iSizeTSize != 8) return Fail("unsupported size_t size");
    if (bytes[8] != 4) return Fail("unsupported instruction size");
    // These are the OP, A, B and C widths that the 5.0 field helpers in LuaChunkFormat have built
    // in.
    if (bytes[9] != 6 || bytes[10] != 8 || bytes[11] != 9 || bytes[12] != 9)
        return Fail("unsupported instruction layout");
    iNumberSize = bytes[13];
    if (iNumberSize != 4 && iNumberSize != 8) return Fail("unsupported number size");
    double test = 0.0;
    if (!ReadNumber(test)) return false;
    // The finiteness and magnitude tests come before the cast, which is undefined for a double
    // outside the s64 range.
    if (!std::isfinite(test) || std::fabs(test) > 1e15 || static_cast<s64>(test) != kTestNumberIntegerPart) {
        return Fail("bad number format");
    }
    return true;
}

bool LuaChunkReader::ReadFunction(LuaChunkFunction& function, u32 depth) {
    // Tested before anything is read, this bounds the recursion: the main function is depth 0, so
    // at most 200 levels are entered.
    if (depth > LuaChunkFormat::kMaxNesting) return Fail("functions nested too deeply");
    if (!ReadString(function.bHasSource, function.sSource)) return false;
    if (!ReadInt(function.iLineDefined)) return false;
    const u8* bytes = nullptr;
    if (!ReadBytes(4, bytes)) return false;
    function.iUpvalueCount = bytes[0];
    function.iParameterCount = bytes[1];
    function.iVarargFlags = bytes[2];
    function.iMaxStackSize = bytes[3];

    u32 count = 0;
    if (!ReadCount(iIntSize, count)) return false;
    function.aLines.resize(count);
    for (s32& line : function.aLines) {
        if (!ReadInt(line)) return false;
    }

    // A local takes at least a string length and two ints, 12 bytes when both widths are 4.
    if (!ReadCount(iSizeTSize + 2u * iIntSize, count)) return false;
    function.aLocals.resize(count);
    for (LuaChunkLocal& local : function.aLocals) {
        bool named = false;
        if (!ReadString(named, local.sName) || !ReadInt(local.iStartPC) || !ReadInt(local.iEndPC)) return false;
        if (!named || local.sName.empty()) return Fail("local variable without a name");
    }

    if (!ReadCount(iSizeTSize, count)) return false;
    function.aUpvalueNames.resize(count);
    for (std::string& name : function.aUpvalueNames) {
        bool named = false;
        if (!ReadString(named, name)) return false;
        if (!named || name.empty()) return Fail("upvalue without a name");
    }

    // One byte is the minimum because a nil constant is its type byte alone.
    if (!ReadCount(1, count)) return false;
    function.aConstants.resize(count);
    for (LuaChunkConstant& constant : function.aConstants) {
        if (!ReadByte(constant.iType)) return false;
        bool present = false;
        switch (constant.iType) {
            case LuaChunkConstant::kNil:
                break;
            case LuaChunkConstant::kNumber:
                if (!ReadNumber(constant.fNumber)) return false;
                break;
            case LuaChunkConstant::kString:
                if (!ReadString(present, constant.sString)) return false;
                if (!present) return Fail("missing string constant");
                break;
            default:
                return Fail("bad constant type");
        }
    }

    // The smallest function: source, line, four bytes, five counts.
    if (!ReadCount(iSizeTSize + 4u + 6u * iIntSize, count)) return false;
    function.aFunctions.resize(count);
    for (LuaChunkFunction& nested : function.aFunctions) {
        if (!ReadFunction(nested, depth + 1)) return false;
    }

    if (!ReadCount(4, count)) return false;
    function.aCode.resize(count);
    for (u32& word : function.aCode) {
        u64 raw = 0;
        // Cannot fail, as ReadCount made sure that 4 bytes per instruction are left; going through
        // ReadUnsigned applies the chunk's byte order.
        ReadUnsigned(4, raw);
        word = static_cast<u32>(raw);
    }
    return true;
}

// Resets the cursor and the error, so a repeated call starts again from the header. After a
// failure, main may hold the part read so far.
bool LuaChunkReader::Read(LuaChunkFunction& main) {
    sError.clear();
    iOffset = 0;
    if (!ReadHeader() || !ReadFunction(main, 0)) return false;
    if (iOffset != iSize) return Fail("bytes after the main function");
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
