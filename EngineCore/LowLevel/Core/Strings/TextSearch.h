// Substring search over raw text, shared by String and StaticString.
#pragma once

#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {
namespace TextSearch {

// Index of the first occurrence of pattern that starts at or after start and ends at or before
// end, in a text whose length counts its terminating zero (0 or 1: empty). end 0xFFFFFFFF means
// the end of the text. A null or empty pattern, an empty text, start or end at or beyond length,
// end < start, or a range shorter than the pattern give 0xFFFFFFFF. Without caseSensitive both
// sides go through toupper (ASCII); with wholeWord a match counts only between non-alphanumeric
// characters (or the range's end).
u32 FindFirst(const char* text, u32 length, const char* pattern, u32 start, u32 end, bool caseSensitive,
              bool wholeWord);

// Index of the last such occurrence. Unlike FindFirst, an end at or beyond length is taken as the
// end of the text.
u32 FindLast(const char* text, u32 length, const char* pattern, u32 start, u32 end, bool caseSensitive,
             bool wholeWord);

// ASCII classes and case mapping, whatever the process locale is.
inline bool IsAlnum(unsigned char c) { return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z'); }
inline unsigned char ToUpper(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }
inline unsigned char ToLower(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }

}  // namespace TextSearch
}  // namespace EngineCore
}  // namespace Velmora
