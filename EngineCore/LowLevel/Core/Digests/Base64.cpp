// Base64 encoding.
#include "EngineCore/LowLevel/Core/Digests/Base64.h"

#include "EngineCore/LowLevel/Core/Memory/Memory.h"

namespace Velmora {
namespace EngineCore {

// Encodes bytes as Base64 in a temporary array, three bytes to four characters, and hands the text
// to the result before freeing the array.
const char Base64::valcar[65] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

String Base64::Encode(unsigned int count, const void* bytes) {
    String result;
    // The 64-bit sum keeps count + 2 from wrapping, and rounding up gives a partial group its four
    // characters: 4 bytes give 6 / 3 * 4 = 8.
    const u64 length = (static_cast<u64>(count) + 2) / 3 * 4;
    if (count == 0 || !bytes || length >= 0xFFFFFFFFu) return result;
    char* text;
    if (!AllocArray(text, static_cast<u32>(length), false, __FILE__, __LINE__, Memory::kCategoryStrings)) return result;
    const unsigned char* in = static_cast<const unsigned char*>(bytes);
    char* out = text;
    u32 i = 0;
    for (; count - i >= 3; i += 3) {
        const u32 group = static_cast<u32>(in[i]) << 16 | static_cast<u32>(in[i + 1]) << 8 | in[i + 2];
        *out++ = valcar[group >> 18];
        *out++ = valcar[(group >> 12) & 0x3F];
        *out++ = valcar[(group >> 6) & 0x3F];
        *out++ = valcar[group & 0x3F];
    }
    if (i < count) {
        const bool two = count - i == 2;
        // Missing bytes count as zero bits: a lone 0x4D gives group 0x4D0000, indices 19 and 16,
        // hence "TQ==".
        const u32 group = static_cast<u32>(in[i]) << 16 | (two ? static_cast<u32>(in[i + 1]) << 8 : 0);
        *out++ = valcar[group >> 18];
        *out++ = valcar[(group >> 12) & 0x3F];
        *out++ = two ? valcar[(group >> 6) & 0x3F] : '=';
        *out++ = '=';
    }
    result.AddData(static_cast<u32>(length), text);
    FreeArray(text, false);
    return result;
}

}  // namespace EngineCore
}  // namespace Velmora
