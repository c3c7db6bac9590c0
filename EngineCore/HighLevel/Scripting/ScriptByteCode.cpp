// Script: searches in the compiled chunk (a text at an offset, and the words of its
// zero-terminated runs, which in a Lua chunk are its string constants).
#include <cstring>

#include "EngineCore/HighLevel/Scripting/Script.h"

namespace Velmora {
namespace EngineCore {

namespace {
// The most characters a word keeps, whatever maximum is asked for.
constexpr u32 kMaxWordLength = 510;

bool IsLetterOrDigit(u8 c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
}  // namespace

s32 Script::FindTextInByteCode(const String& text, u32 start, s32 count) const {
    const u32 size = oByteCode.GetSize();
    if (start >= size) return -1;
    const u32 left = size - start;
    const u32 window = count >= 0 && static_cast<u32>(count) < left ? static_cast<u32>(count) : left;
    const u32 length = text.GetCharCount();
    if (length > window) return -1;
    const u8* data = oByteCode.GetData() + start;
    for (u32 at = 0; at + length <= window; ++at) {
        if (std::memcmp(data + at, text.GetText(), length) == 0) return static_cast<s32>(at);
    }
    return -1;
}

u32 Script::FindStringsInByteCode(u32 minimum, u32 maximum, WordTable& words) const {
    const u32 limit = maximum < kMaxWordLength ? maximum : kMaxWordLength;
    char word[kMaxWordLength];
    u32 kept = 0;
    const u8* data = oByteCode.GetData();
    const u32 size = oByteCode.GetSize();
    for (u32 i = 0; i < size; ++i) {
        const u8 c = data[i];
        if (c != 0) {
            if (kept < limit && IsLetterOrDigit(c)) word[kept++] = static_cast<char>(c);
            continue;
        }
        if (kept >= minimum) {
            String key;
            key.AddData(kept, word);
            words.Add(key, 0);
        }
        kept = 0;
    }
    return words.GetCount();
}

}  // namespace EngineCore
}  // namespace Velmora
