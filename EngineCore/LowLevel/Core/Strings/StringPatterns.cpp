// Pattern search in a String: the pattern language of the Lua 5.1 string library (classes, sets,
// quantifiers, anchors, captures, back-references, %b and %f[set]) with the look-behind item
// %f(sub). A malformed pattern, or a match nested deeper than kMaxMatchDepth, logs one warning and
// ends the search without a match. The pattern is read as [p, pe): nothing past its end is read.
#include <cstring>

#include "EngineCore/LowLevel/Core/Strings/String.h"
#include "EngineCore/LowLevel/Core/Strings/TextSearch.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

namespace {

constexpr s32 kMaxCaptures = 32;
constexpr s32 kCaptureOpen = -1;
constexpr s32 kCapturePosition = -2;
// Nested matching calls allowed in one search (captures, '?', '*', '+', '-', look-behinds).
constexpr s32 kMaxMatchDepth = 200;

struct Capture {
    const char* pStart;
    s32 iLength;
};

struct MatchState {
    // Position 0 of the string, and the end of the searched range.
    const char* pSubjectStart;
    const char* pSubjectEnd;
    s32 iLevel;
    Capture aCaptures[kMaxCaptures];
    s32 iDepthLeft;
    // Set once a warning ended the search.
    bool bAborted;
    // A look-behind's match must end exactly at the end of its range.
    bool bMustReachEnd;
};

inline unsigned char Byte(const char* p) { return static_cast<unsigned char>(*p); }

const char* Abort(MatchState& ms, const char* warning) {
    if (!ms.bAborted) Log::Warning(Log::kCategoryNone, warning);
    ms.bAborted = true;
    return nullptr;
}

bool IsLower(unsigned char c) { return c >= 'a' && c <= 'z'; }
bool IsUpper(unsigned char c) { return c >= 'A' && c <= 'Z'; }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// The '%' class letter cl tested on c; bytes 0x80-0xFF are in no class.
bool match_class(unsigned char c, unsigned char cl) {
    bool result;
    switch (TextSearch::ToLower(cl)) {
        case 'a': result = IsLower(c) || IsUpper(c); break;
        case 'c': result = c < 0x20 || c == 0x7F; break;
        case 'd': result = IsDigit(c); break;
        case 'l': result = IsLower(c); break;
        case 'p': result = c > 0x20 && c < 0x7F && !TextSearch::IsAlnum(c); break;
        case 's': result = c == ' ' || (c >= '\t' && c <= '\r'); break;
        case 'u': result = IsUpper(c); break;
        case 'w': result = TextSearch::IsAlnum(c); break;
        case 'x': result = IsDigit(c) || (TextSearch::ToLower(c) >= 'a' && TextSearch::ToLower(c) <= 'f'); break;
        case 'z': result = c == 0; break;
        default: return cl == c;
    }
    return IsUpper(cl) ? !result : result;
}

// The end of the single class at p (before any quantifier); null after a warning.
const char* ClassEnd(MatchState& ms, const char* p, const char* pe) {
    const char c = *p++;
    if (c == '%') {
        if (p == pe) return Abort(ms, "malformed pattern (ends with `%')");
        return p + 1;
    }
    if (c == '[') {
        if (p < pe && *p == '^') ++p;
        // The first member is taken before looking for ']', so "[]]" holds ']'.
        do {
            if (p == pe) return Abort(ms, "malformed pattern (missing `]')");
            if (*p++ == '%' && p < pe) ++p;
        } while (p == pe || *p != ']');
        return p + 1;
    }
    return p;
}

// Whether c is in the set from the '[' at p to the ']' at setEnd.
bool MatchBracketClass(unsigned char c, const char* p, const char* setEnd) {
    bool inSet = true;
    if (p[1] == '^') {
        inSet = false;
        ++p;
    }
    while (++p < setEnd) {
        if (*p == '%') {
            ++p;
            if (match_class(c, Byte(p))) return inSet;
        } else if (p[1] == '-' && p + 2 < setEnd) {
            p += 2;
            if (Byte(p - 2) <= c && c <= Byte(p)) return inSet;
        } else if (Byte(p) == c) {
            return inSet;
        }
    }
    return !inSet;
}

bool SingleMatch(unsigned char c, const char* p, const char* classEnd) {
    switch (*p) {
        case '.': return true;
        case '%': return match_class(c, Byte(p + 1));
        case '[': return MatchBracketClass(c, p, classEnd - 1);
        default: return Byte(p) == c;
    }
}

const char* match(MatchState& ms, const char* s, const char* p, const char* pe);

const char* max_expand(MatchState& ms, const char* s, const char* p, const char* ep, const char* pe) {
    long count = 0;
    while (s + count < ms.pSubjectEnd && SingleMatch(Byte(s + count), p, ep)) ++count;
    for (; count >= 0; --count) {
        const char* result = match(ms, s + count, ep + 1, pe);
        if (result || ms.bAborted) return result;
    }
    return nullptr;
}

const char* MinExpand(MatchState& ms, const char* s, const char* p, const char* ep, const char* pe) {
    for (;;) {
        const char* result = match(ms, s, ep + 1, pe);
        if (result || ms.bAborted) return result;
        if (s >= ms.pSubjectEnd || !SingleMatch(Byte(s), p, ep)) return nullptr;
        ++s;
    }
}

const char* StartCapture(MatchState& ms, const char* s, const char* p, const char* pe, s32 kind) {
    if (ms.iLevel >= kMaxCaptures) return Abort(ms, "too many captures");
    ms.aCaptures[ms.iLevel].pStart = s;
    ms.aCaptures[ms.iLevel].iLength = kind;
    ++ms.iLevel;
    const char* result = match(ms, s, p, pe);
    if (!result) --ms.iLevel;
    return result;
}

const char* EndCapture(MatchState& ms, const char* s, const char* p, const char* pe) {
    s32 level = ms.iLevel - 1;
    while (level >= 0 && ms.aCaptures[level].iLength != kCaptureOpen) --level;
    if (level < 0) return Abort(ms, "invalid capture index");
    ms.aCaptures[level].iLength = static_cast<s32>(s - ms.aCaptures[level].pStart);
    const char* result = match(ms, s, p, pe);
    if (!result) ms.aCaptures[level].iLength = kCaptureOpen;
    return result;
}

// "%digit": the text of that closed capture again at s (a position capture never matches).
const char* MatchCapture(MatchState& ms, const char* s, char digit) {
    const s32 level = digit - '1';
    if (level < 0 || level >= ms.iLevel || ms.aCaptures[level].iLength == kCaptureOpen) {
        return Abort(ms, "invalid capture index");
    }
    const s32 length = ms.aCaptures[level].iLength;
    if (length < 0 || ms.pSubjectEnd - s < length) return nullptr;
    return std::memcmp(ms.aCaptures[level].pStart, s, static_cast<size_t>(length)) == 0 ? s + length : nullptr;
}

// "%bxy" with p just after "%b".
const char* MatchBalance(MatchState& ms, const char* s, const char* p, const char* pe) {
    if (pe - p < 2) return Abort(ms, "unbalanced pattern");
    if (s >= ms.pSubjectEnd || *s != *p) return nullptr;
    const char open = p[0], close = p[1];
    int depth = 1;
    while (++s < ms.pSubjectEnd) {
        if (*s == close) {
            if (--depth == 0) return s + 1;
        } else if (*s == open) {
            ++depth;
        }
    }
    return nullptr;
}

// The ')' that closes the look-behind whose text starts at p; null when there is none.
const char* LookBehindEnd(const char* p, const char* pe) {
    int depth = 1;
    for (; p < pe; ++p) {
        if (*p == '%') {
            if (pe - p < 2) return nullptr;
            ++p;
        } else if (*p == '(') {
            ++depth;
        } else if (*p == ')' && --depth == 0) {
            return p;
        }
    }
    return nullptr;
}

// Whether the pattern [sub, subEnd) matches a text that ends exactly at s.
bool LookBehind(MatchState& ms, const char* s, const char* sub, const char* subEnd) {
    if (sub == subEnd) return false;
    MatchState inner;
    inner.pSubjectStart = ms.pSubjectStart;
    inner.pSubjectEnd = s;
    inner.iDepthLeft = ms.iDepthLeft;
    inner.bAborted = false;
    inner.bMustReachEnd = true;
    // A '^' of the sub is an ordinary character: only the whole pattern has an anchor.
    bool found = false;
    for (const char* t = ms.pSubjectStart; t <= s && !found && !inner.bAborted; ++t) {
        inner.iLevel = 0;
        found = match(inner, t, sub, subEnd) != nullptr;
    }
    if (inner.bAborted) ms.bAborted = true;
    return found;
}

// "%f[set]" or "%f(sub)" with p just after "%f": the end of the item when it holds at s, else null.
const char* MatchFrontier(MatchState& ms, const char* s, const char* p, const char* pe) {
    if (p < pe && *p == '[') {
        const char* ep = ClassEnd(ms, p, pe);
        if (!ep) return nullptr;
        const unsigned char previous = s == ms.pSubjectStart ? 0 : Byte(s - 1);
        if (MatchBracketClass(previous, p, ep - 1) || !MatchBracketClass(Byte(s), p, ep - 1)) return nullptr;
        return ep;
    }
    if (p < pe && *p == '(') {
        const char* subEnd = LookBehindEnd(p + 1, pe);
        if (!subEnd) return Abort(ms, "malformed pattern (missing `)')");
        return LookBehind(ms, s, p + 1, subEnd) ? subEnd + 1 : nullptr;
    }
    return Abort(ms, "missing `[' or `(' after `%f' in pattern");
}

// Matches the pattern items one after the other; recursion only where backtracking needs it.
const char* MatchItems(MatchState& ms, const char* s, const char* p, const char* pe) {
    for (;;) {
        if (p == pe) return !ms.bMustReachEnd || s == ms.pSubjectEnd ? s : nullptr;
        switch (*p) {
            case '(':
                if (pe - p > 1 && p[1] == ')') return StartCapture(ms, s, p + 2, pe, kCapturePosition);
                return StartCapture(ms, s, p + 1, pe, kCaptureOpen);
            case ')': return EndCapture(ms, s, p + 1, pe);
            case '$':
                if (pe - p == 1) return s == ms.pSubjectEnd ? s : nullptr;
                break;
            case '%':
                if (pe - p < 2) break;
                if (p[1] == 'b') {
                    s = MatchBalance(ms, s, p + 2, pe);
                    if (!s) return nullptr;
                    p += 4;
                    continue;
                }
                if (p[1] == 'f') {
                    p = MatchFrontier(ms, s, p + 2, pe);
                    if (!p) return nullptr;
                    continue;
                }
                if (IsDigit(Byte(p + 1))) {
                    s = MatchCapture(ms, s, p[1]);
                    if (!s) return nullptr;
                    p += 2;
                    continue;
                }
                break;
            default: break;
        }
        const char* ep = ClassEnd(ms, p, pe);
        if (!ep) return nullptr;
        const bool matches = s < ms.pSubjectEnd && SingleMatch(Byte(s), p, ep);
        switch (ep < pe ? *ep : 0) {
            case '?':
                if (matches) {
                    const char* result = match(ms, s + 1, ep + 1, pe);
                    if (result || ms.bAborted) return result;
                }
                p = ep + 1;
                continue;
            case '*': return max_expand(ms, s, p, ep, pe);
            case '+': return matches ? max_expand(ms, s + 1, p, ep, pe) : nullptr;
            case '-': return MinExpand(ms, s, p, ep, pe);
            default:
                if (!matches) return nullptr;
                ++s;
                p = ep;
        }
    }
}

// Where the pattern [p, pe) matching from s ends, or null.
const char* match(MatchState& ms, const char* s, const char* p, const char* pe) {
    if (ms.bAborted) return nullptr;
    if (ms.iDepthLeft == 0) return Abort(ms, "pattern too complex");
    --ms.iDepthLeft;
    const char* result = MatchItems(ms, s, p, pe);
    ++ms.iDepthLeft;
    return result;
}

}  // namespace

bool String::FindFirstMatching(const char* pattern, int& matchStart, int& matchEnd, unsigned from,
                               unsigned to) const {
    const u32 chars = GetCharCount();
    if (!pattern || !*pattern || chars == 0 || from >= chars) return false;
    if (to > chars) to = chars;
    if (to < from) return false;
    const char* p = pattern;
    const char* pe = pattern + std::strlen(pattern);
    const bool anchored = *p == '^';
    if (anchored) ++p;
    MatchState ms;
    ms.pSubjectStart = pBuffer;
    ms.pSubjectEnd = pBuffer + to;
    ms.iDepthLeft = kMaxMatchDepth;
    ms.bAborted = false;
    ms.bMustReachEnd = false;
    for (u32 start = from; start <= to; ++start) {
        ms.iLevel = 0;
        const char* end = match(ms, pBuffer + start, p, pe);
        if (end) {
            matchStart = static_cast<int>(start);
            matchEnd = static_cast<int>(end - pBuffer);
            return true;
        }
        if (anchored || ms.bAborted) return false;
    }
    return false;
}

}  // namespace EngineCore
}  // namespace Velmora
