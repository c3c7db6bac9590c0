// Writing QMBIN frame fields, finding frame tags and reading received payloads.
#include "ClientCore/Network/QMBIN/QMBINFrame.h"

#include <cstring>

namespace Velmora {
namespace ClientCore {
namespace QMBINFrame {

bool AppendU32(Buffer* out, u32 value) {
    u8 bytes[4];
    StoreU32(bytes, value);
    return out->AddDataGeometric(4, bytes);
}

// "abc" becomes 04 00 00 00 61 62 63 00. The && stops at the first failed append, and what was
// appended before it stays in the buffer.
bool AppendText(Buffer* out, const String& text) {
    const u32 size = text.GetCharCount() + 1;
    return AppendU32(out, size) && out->AddDataGeometric(size - 1, text.GetText()) && out->AddDataGeometric(1, "");
}

bool AppendHeader(Buffer* out, const String& tag, u8 kind, u32 length, u32 user, u32 target) {
    u8 header[kHeaderSize] = {'Q', 'M', 'S', '3'};
    // A tag of any other length is ignored, and the header keeps "QMS3".
    if (tag.GetCharCount() == kTagSize) std::memcpy(header, tag.GetText(), kTagSize);
    header[kKindOffset] = kind;
    StoreU32(header + kLengthOffset, length);
    StoreU32(header + kUserOffset, user);
    StoreU32(header + kTargetOffset, target);
    return out->AddDataGeometric(kHeaderSize, header);
}

u32 FindTag(const u8* data, u32 size, u32 from, const String& ownTag) {
    // The size is tested first because size - kTagSize would wrap below four bytes. With 20 bytes,
    // from may be at most 16.
    if (!data || size < kTagSize || from > size - kTagSize) return 0xFFFFFFFFu;
    const u8* own = reinterpret_cast<const u8*>(ownTag.GetText());
    const bool hasOwn = ownTag.GetCharCount() == kTagSize;
    // Every tag starts with 'Q' unless the own one does not: then each byte is a candidate.
    const bool skipToQ = !hasOwn || own[0] == 'Q';
    const u8* last = data + size - kTagSize;
    for (const u8* at = data + from; at <= last;) {
        // The range ends at the last offset where a whole tag still fits, so the reads of at[1] to
        // at[3] stay inside the data.
        if (skipToQ) at = static_cast<const u8*>(std::memchr(at, 'Q', static_cast<size_t>(last + 1 - at)));
        if (!at) break;
        if ((at[0] == 'Q' && at[1] == 'M' && (at[2] == 'S' || at[2] == 'N') && at[3] == '3') ||
            (hasOwn && std::memcmp(at, own, kTagSize) == 0))
            return static_cast<u32>(at - data);
        ++at;
    }
    return 0xFFFFFFFFu;
}

bool PayloadReader::PeekU8(u8& value) const {
    if (GetRemaining() < 1) return false;
    value = pData[iAt];
    return true;
}

bool PayloadReader::ReadU8(u8& value) {
    if (!PeekU8(value)) return false;
    ++iAt;
    return true;
}

bool PayloadReader::ReadU32(u32& value) {
    if (GetRemaining() < 4) return false;
    value = LoadU32(pData + iAt);
    iAt += 4;
    return true;
}

bool PayloadReader::Skip(u32 count) {
    if (GetRemaining() < count) return false;
    iAt += count;
    return true;
}

bool PayloadReader::ReadText(String& text) {
    if (GetRemaining() < 4) return false;
    const u32 count = LoadU32(pData + iAt);
    // The subtraction cannot wrap, as four bytes are known to remain. The closing NUL is required
    // because the assignment below reads up to a NUL.
    if (count < 1 || count > GetRemaining() - 4 || pData[iAt + 4 + count - 1] != 0) return false;
    const char* chars = reinterpret_cast<const char*>(pData + iAt + 4);
    // A NUL inside the field ends the text there.
    text = chars;
    // Moves past the whole announced field, even if its text ended early. For 03 00 00 00 'h' 'i'
    // 00 the reader advances 7 bytes.
    iAt += 4 + count;
    return true;
}

}  // namespace QMBINFrame
}  // namespace ClientCore
}  // namespace Velmora
