// The QMBIN frame: its 17-byte header (tag, kind, payload length, user, target), the frame kinds,
// the limits a receiver applies, the little-endian field access and tag search that builders and
// the splitter share, and the bounded reader of received payloads.
#pragma once

#include "EngineCore/LowLevel/Core/Memory/Buffer.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"

namespace Velmora {
namespace ClientCore {
namespace QMBINFrame {

using EngineCore::Buffer;
using EngineCore::String;
using EngineCore::u32;
using EngineCore::u8;

constexpr u32 kHeaderSize = 17;
constexpr u32 kTagSize = 4;
constexpr u32 kKindOffset = 4;
constexpr u32 kLengthOffset = 5;
constexpr u32 kUserOffset = 9;
constexpr u32 kTargetOffset = 13;
// A frame announcing a longer payload drops the connection it came on.
constexpr u32 kMaxPayloadSize = 1u << 20;
// The user field of commands about every local user.
constexpr u32 kAllLocalUsers = 0xFFFFFFFFu;

enum Kind : u8 {
    kKindUserMessage = 'M',
    kKindSceneBroadcast = 'B',
    kKindSessionBroadcast = 'C',
    kKindAudio = 'N',
    kKindSystem = 'S',
    kKindSystemToServer = 'T',
    kKindSystemToClient = 'Y',
};

inline bool IsSystemKind(u8 kind) {
    return kind == kKindSystem || kind == kKindSystemToServer || kind == kKindSystemToClient;
}

inline u32 LoadU32(const u8* at) {
    return static_cast<u32>(at[0]) | (static_cast<u32>(at[1]) << 8) | (static_cast<u32>(at[2]) << 16) |
           (static_cast<u32>(at[3]) << 24);
}

inline void StoreU32(u8* at, u32 value) {
    for (u32 i = 0; i < 4; ++i) at[i] = static_cast<u8>(value >> (8 * i));
}

// Appends a u32 in wire order.
bool AppendU32(Buffer* out, u32 value);
// Appends a text field: the byte count with the NUL, then the bytes and the NUL.
bool AppendText(Buffer* out, const String& text);
// Appends a header; tag must hold four bytes.
bool AppendHeader(Buffer* out, const String& tag, u8 kind, u32 length, u32 user, u32 target);

// The offset of the first tag at or after from: ownTag, "QMS3" or "QMN3", whichever comes first;
// 0xFFFFFFFF when there is none.
u32 FindTag(const u8* data, u32 size, u32 from, const String& ownTag);

// Reads the fields of one received payload in order. A field that does not lie wholly inside the
// payload is not read: the call answers false and the reader stays where it was.
class PayloadReader {
public:
    PayloadReader(const u8* data, u32 size) : pData(data), iSize(size), iAt(0) {}

    u32 GetRemaining() const { return iSize - iAt; }
    bool PeekU8(u8& value) const;
    bool ReadU8(u8& value);
    bool ReadU32(u32& value);
    bool Skip(u32 count);
    // A text field: its count includes the NUL, which must be its last byte.
    bool ReadText(String& text);

private:
    const u8* pData;
    u32 iSize;
    u32 iAt;
};

}  // namespace QMBINFrame
}  // namespace ClientCore
}  // namespace Velmora
