// ShowName: a strict UTF-8 reading (no overlong forms, no surrogates, nothing above U+10FFFF).
#include "tools/ypktool/EntryNames.h"

namespace Velmora {
namespace Tools {

using EngineCore::String;
using EngineCore::u32;
using EngineCore::u8;

namespace {

// The length of the UTF-8 character at text[0], 0 when there is none; count bytes are readable.
u32 CharacterLength(const u8* text, u32 count) {
    const u8 lead = text[0];
    u32 length = 0;
    u8 low = 0x80, high = 0xBF;  // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (length > count || text[1] < low || text[1] > high) return 0;
    for (u32 i = 2; i < length; ++i) {
        if (text[i] < 0x80 || text[i] > 0xBF) return 0;
    }
    // U+0080 to U+009F are control characters too.
    if (lead == 0xC2 && text[1] < 0xA0) return 0;
    return length;
}

}  // namespace

String ShowName(const char* bytes, u32 length) {
    const u8* text = reinterpret_cast<const u8*>(bytes);
    String shown;
    for (u32 i = 0; i < length;) {
        if (text[i] >= 0x20 && text[i] < 0x7F) {
            shown += static_cast<char>(text[i++]);
            continue;
        }
        const u32 character = text[i] >= 0x80 ? CharacterLength(text + i, length - i) : 0;
        if (character == 0) {
            shown += '?';
            ++i;
            continue;
        }
        shown.AddData(character, bytes + i);
        i += character;
    }
    return shown;
}

}  // namespace Tools
}  // namespace Velmora
