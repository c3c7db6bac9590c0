// Substring search over raw text.
#include "EngineCore/LowLevel/Core/Strings/TextSearch.h"

#include <cstring>

namespace Velmora {
namespace EngineCore {
namespace TextSearch {

namespace {
// Finds a pattern in raw text by trying each start position in turn, forwards or backwards. Both
// searches first check the arguments and the range, then pass every candidate to MatchesAt and,
// for whole words, to IsWholeWord. The range check comes first because MatchesAt reads the full
// pattern length without looking for a terminator.
bool MatchesAt(const char* text, const char* pattern, u32 length, bool caseSensitive) {
    if (caseSensitive) return std::memcmp(text, pattern, length) == 0;
    for (u32 k = 0; k < length; ++k) {
        if (ToUpper(static_cast<unsigned char>(text[k])) != ToUpper(static_cast<unsigned char>(pattern[k])))
            return false;
    }
    return true;
}

// Whether the occurrence of n characters at i stands between non-alphanumeric characters (the
// range's end counts as one).
bool IsWholeWord(const char* text, u32 i, u32 n, u32 end) {
    // The character before the match is tested even when it lies before the search range; only the
    // range's end acts as a boundary. '_' is not alphanumeric, so "a" counts as a whole word in
    // "a_b".
    if (i > 0 && IsAlnum(static_cast<unsigned char>(text[i - 1]))) return false;
    return i + n >= end || !IsAlnum(static_cast<unsigned char>(text[i + n]));
}
}  // namespace

u32 FindFirst(const char* text, u32 length, const char* pattern, u32 start, u32 end, bool caseSensitive,
              bool wholeWord) {
    if (!text || !pattern || !*pattern || length <= 1) return kInvalidIndex;
    if (end == kInvalidIndex) end = length - 1;
    if (end >= length || start >= length || end < start) return kInvalidIndex;
    const size_t patternLength = std::strlen(pattern);
    // Compared as size_t before the length is narrowed to u32, so an overlong pattern is rejected
    // rather than cut.
    if (end - start < patternLength) return kInvalidIndex;
    const u32 n = static_cast<u32>(patternLength);
    for (u32 i = start; i + n <= end; ++i) {
        if (!MatchesAt(text + i, pattern, n, caseSensitive)) continue;
        if (wholeWord && !IsWholeWord(text, i, n, end)) continue;
        return i;
    }
    return kInvalidIndex;
}

u32 FindLast(const char* text, u32 length, const char* pattern, u32 start, u32 end, bool caseSensitive,
             bool wholeWord) {
    if (!text || !pattern || !*pattern || length <= 1) return kInvalidIndex;
    if (end >= length) end = length - 1;
    if (start >= length || end < start) return kInvalidIndex;
    const size_t patternLength = std::strlen(pattern);
    if (end - start < patternLength) return kInvalidIndex;
    const u32 n = static_cast<u32>(patternLength);
    // The first index tried is end - n, the last place the pattern fits: "abc" in "abcabc" with
    // end 6 starts at 3. The range check above keeps end - n from wrapping.
    for (u32 i = end - n + 1; i-- > start;) {
        if (!MatchesAt(text + i, pattern, n, caseSensitive)) continue;
        if (wholeWord && !IsWholeWord(text, i, n, end)) continue;
        return i;
    }
    return kInvalidIndex;
}

}  // namespace TextSearch
}  // namespace EngineCore
}  // namespace Velmora
