// ShowName: a strict UTF-8 reading (no overlong forms, no surrogates, nothing above U+10FFFF).
#include "tools/ypktool/EntryNames.h"

#include "EngineCore/LowLevel/Core/Strings/Unicode.h"

namespace Velmora {
namespace Tools {

using EngineCore::String;
using EngineCore::u32;
using EngineCore::u8;

namespace {

// The length of the UTF-8 character at text[0], 0 when there is none or it is a control
// character; count bytes are readable.
u32 CharacterLength(const u8* text, u32 count) {
    const u32 length = EngineCore::Unicode::WellFormedUTF8Length(text, count);
    // U+0080 to U+009F are control characters too.
    return length == 2 && text[0] == 0xC2 && text[1] < 0xA0 ? 0 : length;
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
