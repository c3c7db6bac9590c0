// String search, replacement, trimming, path splitting and wildcard matching.
#include <cstring>

#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"
#include "EngineCore/LowLevel/Core/Strings/TextSearch.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Searches, rewrites, trims, splits and wildcard-matches the text held by a String. The searches
// return an index or kInvalidIndex, and the trimming and path methods turn such a position into a
// piece cut with Left or Mid. Character sets and Match compare through SameCharacter, while
// pattern searches are handed on to TextSearch. iLength counts the terminating zero and
// GetCharCount does not, so loops run on the character count and new buffers are sized by the
// length.
bool SameCharacter(char a, char b, bool caseSensitive) {
    if (caseSensitive) return a == b;
    return TextSearch::ToUpper(static_cast<unsigned char>(a)) == TextSearch::ToUpper(static_cast<unsigned char>(b));
}

// Whether c is one of the characters of the C text set (the terminator never is).
bool InSet(const char* set, char c, bool caseSensitive) {
    for (const char* s = set; *s; ++s) {
        if (SameCharacter(*s, c, caseSensitive)) return true;
    }
    return false;
}
}  // namespace

u32 String::FindFirstOf(const char* set, u32 start, u32 end, bool caseSensitive) const {
    if (!set || !*set || IsEmpty() || start >= iLength) return kInvalidIndex;
    const u32 chars = GetCharCount();
    // Here end is exclusive: with 5 characters, an end of 9 becomes 5 and the last index tested is
    // 4.
    if (end > chars) end = chars;
    for (u32 p = start; p < end; ++p) {
        if (InSet(set, pBuffer[p], caseSensitive)) return p;
    }
    return kInvalidIndex;
}

u32 String::FindLastOf(const char* set, u32 start, u32 end, bool caseSensitive) const {
    if (!set || !*set || IsEmpty() || start >= iLength) return kInvalidIndex;
    const u32 chars = GetCharCount();
    // Here end is inclusive, unlike in FindFirstOf: with 5 characters, an end of 9 becomes 4. The
    // empty string has already returned, so chars - 1 does not wrap.
    if (end >= chars) end = chars - 1;
    if (end < start) return kInvalidIndex;
    // The test compares before it decrements, so p runs from end down to start and the loop also
    // stops when start is 0.
    for (u32 p = end + 1; p-- > start;) {
        if (InSet(set, pBuffer[p], caseSensitive)) return p;
    }
    return kInvalidIndex;
}

u32 String::FindFirst(const char* pattern, u32 start, u32 end, bool caseSensitive, bool wholeWord) const {
    return TextSearch::FindFirst(pBuffer, iLength, pattern, start, end, caseSensitive, wholeWord);
}

u32 String::FindLast(const char* pattern, u32 start, u32 end, bool caseSensitive, bool wholeWord) const {
    return TextSearch::FindLast(pBuffer, iLength, pattern, start, end, caseSensitive, wholeWord);
}

String& String::Replace(char what, char with) {
    const u32 chars = GetCharCount();
    for (u32 i = 0; i < chars; ++i) {
        if (pBuffer[i] == what) pBuffer[i] = with;
    }
    return *this;
}

// Works in two passes: collect the hits, then build the result in one buffer of the exact size.
// The early returns before Adopt leave the text as it was, except that an empty result goes
// through Empty.
String& String::Replace(const String& what, const String& with, bool wholeWord, const String& wordCharacters) {
    const u32 chars = GetCharCount();
    const u32 n = what.GetCharCount();
    if (n == 0 || n > chars) return *this;
    // A count of 0, from wholeWord being false or from an empty wordCharacters, switches the
    // neighbour test off.
    const u32 wordCount = wholeWord ? wordCharacters.GetCharCount() : 0;
    const auto inWord = [&](char c) { return c != 0 && std::memchr(wordCharacters.pBuffer, c, wordCount); };

    Array<u32, Memory::kCategoryStrings> hits;
    for (u32 p = 0; p + n <= chars;) {
        // When the hit ends the text, pBuffer[p + n] is the terminator, which inWord never counts
        // as a word character.
        if (std::memcmp(pBuffer + p, what.pBuffer, n) != 0 ||
            (wordCount != 0 && ((p > 0 && inWord(pBuffer[p - 1])) || inWord(pBuffer[p + n])))) {
            ++p;
            continue;
        }
        if (hits.Add(p) == kInvalidIndex) return *this;
        // Hits never overlap: replacing "aa" in "aaa" finds only index 0. The size calculation
        // below relies on this.
        p += n;
    }
    if (hits.IsEmpty()) return *this;

    const u32 withCount = with.GetCharCount();
    // "a-b-c" with "-" replaced by "::" gives 5 - 2 * 1 + 2 * 2 = 7. The sum is 64-bit because a
    // longer replacement can push it past 32 bits.
    const u64 resultChars = static_cast<u64>(chars) - static_cast<u64>(hits.GetCount()) * n +
                            static_cast<u64>(hits.GetCount()) * withCount;
    if (resultChars == 0) {
        Empty();
        return *this;
    }
    // One more is added for the terminator, so 0xFFFFFFFF characters would wrap the length to 0.
    if (resultChars >= 0xFFFFFFFFull) return *this;
    const u32 length = static_cast<u32>(resultChars) + 1;
    char* buffer = TakeBuffer(length);
    if (!buffer) return *this;
    // what and with may be this string: everything is read before the old buffer goes back.
    u32 tail = 0;
    u32 out = 0;
    for (const u32 p : hits) {
        std::memcpy(buffer + out, pBuffer + tail, p - tail);
        out += p - tail;
        if (withCount) std::memcpy(buffer + out, with.pBuffer, withCount);
        out += withCount;
        tail = p + n;
    }
    // iLength includes the terminator, so this copy also ends the new text.
    std::memcpy(buffer + out, pBuffer + tail, iLength - tail);
    Adopt(buffer, length);
    return *this;
}

String& String::TrimLeft(const char* set) {
    if (!set || !*set || IsEmpty()) return *this;
    const u32 chars = GetCharCount();
    u32 first = 0;
    while (first < chars && InSet(set, pBuffer[first], true)) ++first;
    // Text made up wholly of set characters ends up empty; text with nothing to trim is not
    // reassigned.
    if (first == chars) Empty();
    else if (first != 0) *this = Mid(first, chars - first);
    return *this;
}

String& String::TrimRight(const char* set) {
    if (!set || !*set || IsEmpty()) return *this;
    const u32 chars = GetCharCount();
    u32 kept = chars;
    while (kept > 0 && InSet(set, pBuffer[kept - 1], true)) --kept;
    if (kept == 0) Empty();
    else if (kept != chars) *this = Left(kept);
    return *this;
}

// For "a/b/c.txt" the slash is at 3: folder becomes "a/b/", or "a/b" with dropSlash, and file
// "c.txt". Without a slash both outputs stay untouched.
bool String::SplitAfterLastSlash(String& folder, String& file, bool dropSlash) const {
    const u32 slash = FindLastOf("/");
    if (slash == kInvalidIndex) return false;
    // Both parts are made before either output is written: an output may be this string.
    String folderPart = Left(dropSlash ? slash : slash + 1);
    String filePart = Mid(slash + 1, GetCharCount());
    folder = static_cast<String&&>(folderPart);
    file = static_cast<String&&>(filePart);
    return true;
}

String String::TrimAfterLastSlash(bool dropSlash, bool emptyIfNoSlash) const {
    const u32 slash = FindLastOf("/");
    if (slash == kInvalidIndex) return emptyIfNoSlash ? String() : *this;
    return Left(dropSlash ? slash : slash + 1);
}

String String::TrimBeforeLastSlash(bool, bool emptyIfNoSlash) const {
    const u32 slash = FindLastOf("/");
    if (slash == kInvalidIndex) return emptyIfNoSlash ? String() : *this;
    return Mid(slash + 1, GetCharCount());
}

// The pattern must cover the text from start to its end, not just a part of it. Only '*' is
// special and stands for any run of characters, also an empty one. Empty text matches nothing, not
// even "*".
bool String::Match(const char* pattern, u32 start, bool caseSensitive) const {
    if (!pattern || !*pattern || IsEmpty()) return false;
    const u32 chars = GetCharCount();
    u32 t = start < chars ? start : chars;
    const char* p = pattern;
    // Where to resume after a mismatch: the pattern after the last '*' run, and the text position
    // that run covers up to.
    const char* resumePattern = nullptr;
    u32 resumeText = 0;
    while (t < chars) {
        if (*p == '*') {
            while (*p == '*') ++p;
            // A closing '*' takes whatever text is left.
            if (!*p) return true;
            resumePattern = p;
            resumeText = t;
        } else if (*p && SameCharacter(*p, pBuffer[t], caseSensitive)) {
            ++p;
            ++t;
        } else if (resumePattern) {
            // Lets the last '*' swallow one more character and tries again. For "aab" and "*ab",
            // 'b' fails at index 1, so the match restarts there and succeeds. Earlier '*' runs
            // need no retry, since a later one can absorb the difference.
            p = resumePattern;
            t = ++resumeText;
        } else {
            return false;
        }
    }
    while (*p == '*') ++p;
    // The text is used up, so what remains of the pattern may only be '*'.
    return *p == 0;
}

}  // namespace EngineCore
}  // namespace Velmora
