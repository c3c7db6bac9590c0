// Byte layout of .ypk packs: header and directory record fields, format-version rules, the
// scrambling phases and the directory check. Shared by the pack reader and the pack tool's writer.
#pragma once

#include <cstring>

#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {
namespace PakFormat {

// Header: byte 0 version (bits 0-3) and compression code (bits 4-5), u32 8, 8 unexamined bytes,
// the 4-byte key, u32 entry count, u32 data start (from the pack's base offset).
constexpr u32 kHeaderSize = 25;
constexpr u32 kHeaderFieldLength = 8;
constexpr u32 kHeaderFieldLengthOffset = 1;
constexpr u32 kKeyOffset = 13;
constexpr u32 kEntryCountOffset = 17;
constexpr u32 kDataStartOffset = 21;
constexpr u32 kKeyLength = 4;

// Record: u32 name length L, L name bytes, u32 data offset, u32 stored size, u32 size, u32 CRC,
// u16 flags.
constexpr u32 kRecordFixedSize = 22;

// A raw entry is scrambled over this many leading bytes only.
constexpr u32 kRawScrambledBytes = 4096;

// Added to the directory CRC of a pack opened as a variant pack.
constexpr u32 kVariantOffset = 0x3C6EF372u;

constexpr u16 kFlagContentIdentity = 0x0004;
constexpr u16 kFlagInMemory = 0x0010;

// Compression codes of version 3 and above; versions 0 to 2 always use UCL NRV2B.
enum Compression : u8 { kCompressionZLIB = 0, kCompressionLZMA = 1 };

constexpr u32 kLastVersionWithUCL = 2;
constexpr u32 kFirstVersionWithDirectoryCheck = 2;
constexpr u32 kFirstVersionWithSeparateEntries = 4;  // each entry scrambled on its own; raw entries
constexpr u32 kFirstVersionWithRanges = 5;
constexpr u32 kFirstVersionWithStoredIdentity = 6;
constexpr u32 kHighestVersion = 15;

inline u32 GetVersion(u8 byte0) { return byte0 & 0x0Fu; }
inline u32 GetCompressionCode(u8 byte0) { return (byte0 >> 4) & 0x03u; }

inline u32 ReadU32(const u8* bytes) {
    return static_cast<u32>(bytes[0]) | static_cast<u32>(bytes[1]) << 8 | static_cast<u32>(bytes[2]) << 16 |
           static_cast<u32>(bytes[3]) << 24;
}
inline u16 ReadU16(const u8* bytes) { return static_cast<u16>(bytes[0] | bytes[1] << 8); }
inline void WriteU32(u8* bytes, u32 value) {
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<u8>(value >> (8 * i));
}
inline void WriteU16(u8* bytes, u16 value) {
    bytes[0] = static_cast<u8>(value);
    bytes[1] = static_cast<u8>(value >> 8);
}

// The key a directory with this CRC must carry.
inline u32 DirectoryKey(u32 directoryCRC, bool variant) { return variant ? directoryCRC + kVariantOffset : directoryCRC; }

// Key phase of the first stored byte of an entry. Versions 0 to 3 continue the directory's stream;
// later versions start every entry at phase 0.
inline u32 EntryPhase(u32 version, u32 dataStart, u32 dataOffset) {
    if (version >= kFirstVersionWithSeparateEntries) return 0;
    return (dataStart + dataOffset - kHeaderSize) % kKeyLength;
}

struct Header {
    u32 iVersion;
    u8 iCompression;  // byte 0 with the version bits cleared
    u8 aKey[kKeyLength];
    u32 iEntryCount;
    u32 iDataStart;
};

// False when the length field does not hold 8; the data start is checked by the callers, who
// know the pack's size.
inline bool ParseHeader(const u8* bytes, Header& out) {
    if (ReadU32(bytes + kHeaderFieldLengthOffset) != kHeaderFieldLength) return false;
    out.iVersion = GetVersion(bytes[0]);
    out.iCompression = static_cast<u8>(bytes[0] & 0xF0u);
    std::memcpy(out.aKey, bytes + kKeyOffset, kKeyLength);
    out.iEntryCount = ReadU32(bytes + kEntryCountOffset);
    out.iDataStart = ReadU32(bytes + kDataStartOffset);
    return true;
}

struct Record {
    const u8* pName;  // iNameLength bytes inside the parsed directory, not terminated
    u32 iNameLength;
    u32 iDataOffset;
    u32 iStoredSize;
    u32 iSize;
    u32 iCRC;
    u16 iFlags;
    u32 iRecordSize;  // 22 + name length
};

// Parses the record at bytes when it lies whole inside the available bytes.
inline bool ParseRecord(const u8* bytes, u64 available, Record& out) {
    if (available < 4) return false;
    const u64 nameLength = ReadU32(bytes);
    if (kRecordFixedSize + nameLength > available) return false;
    const u8* fields = bytes + 4 + nameLength;
    out.pName = bytes + 4;
    out.iNameLength = static_cast<u32>(nameLength);
    out.iDataOffset = ReadU32(fields);
    out.iStoredSize = ReadU32(fields + 4);
    out.iSize = ReadU32(fields + 8);
    out.iCRC = ReadU32(fields + 12);
    out.iFlags = ReadU16(fields + 16);
    out.iRecordSize = static_cast<u32>(kRecordFixedSize + nameLength);
    return true;
}

// Whether the record's stored bytes lie inside a pack of packSize bytes counted from its base.
inline bool IsRecordInside(const Record& record, u32 dataStart, u64 packSize) {
    return static_cast<u64>(dataStart) + record.iDataOffset + record.iStoredSize <= packSize;
}

// Bytes of the name up to its first zero byte: the part the name key is computed over.
inline u32 KeyedNameLength(const u8* name, u32 length) {
    const void* zero = std::memchr(name, 0, length);
    return zero ? static_cast<u32>(static_cast<const u8*>(zero) - name) : length;
}

}  // namespace PakFormat
}  // namespace EngineCore
}  // namespace Velmora
