// Scanning helpers of the XML parser: blank skipping, searches for delimiters that honour an
// escape character, case-insensitive pattern matching, and the trimming of names and texts.
#pragma once

#include "EngineCore/LowLevel/Core/Strings/String.h"

namespace Velmora {
namespace EngineCore {

// Blank: space or a character 9 to 13.
inline bool IsXMLBlank(char c) { return c == ' ' || (c >= 9 && c <= 13); }

// First character at or after p that is not blank.
const char* _tcsskip(const char* p);
// First c at or after p, or the terminating zero; with a non-zero escape, the character right
// after an escape character is never taken as c.
const char* _tcsechr(const char* p, char c, char escape);
// First character at or after p that belongs to set, or the terminating zero; with a non-zero
// escape, the escape character itself is never taken (the character after it is tested as usual).
const char* _tcsepbrk(const char* p, const char* set, char escape);
// 0 when the next n characters match pattern, both in lower case; with an escape, a single escape
// character in the text is skipped over (two in a row stand for one). Non-zero otherwise.
int _tcsenicmp(const char* p, const char* pattern, u32 n, char escape);
// The position right after the text that matches as _tcsenicmp does (escape characters it skipped
// included), or null when it does not match.
const char* XMLMatchEnd(const char* p, const char* pattern, u32 n, char escape);
// First position at or after p where _tcsenicmp gives 0, or the terminating zero; no match is
// tried at the position of an escape character.
const char* _tcsenistr(const char* p, const char* pattern, u32 n, char escape);

// Sets out to the characters from begin up to end (empty when end is not after begin) less the
// tabs, CRs and LFs at both ends; a result made only of spaces becomes empty, and with trim the
// spaces at both ends go too. Escape characters stay in the text.
void SetXMLString(const char* begin, const char* end, String& out, bool trim);
// The range SetXMLString would keep, as [begin, end); empty when begin == end on return.
void TrimXMLRange(const char*& begin, const char*& end, bool trim);
// Sets out to exactly count bytes of text (empty for count 0).
void AssignXMLRange(String& out, const char* text, u32 count);

}  // namespace EngineCore
}  // namespace Velmora
