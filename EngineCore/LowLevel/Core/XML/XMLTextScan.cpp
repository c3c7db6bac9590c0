// Scanning helpers of the XML parser.
#include "EngineCore/LowLevel/Core/XML/XMLTextScan.h"

#include <cstring>

#include "EngineCore/LowLevel/Core/Strings/TextSearch.h"

namespace Velmora {
namespace EngineCore {

const char* _tcsskip(const char* p) {
    while (IsXMLBlank(*p)) ++p;
    return p;
}

// Plain loops rather than strcspn: the scans stop early in long documents, and a library call
// may measure the whole rest of the text each time.
const char* _tcsechr(const char* p, char c, char escape) {
    for (;;) {
        while (*p && *p != c && (!escape || *p != escape)) ++p;
        if (*p == 0 || *p == c) return p;
        // An escape character: the one after it is ordinary.
        if (*++p == 0) return p;
        ++p;
    }
}

const char* _tcsepbrk(const char* p, const char* set, char escape) {
    for (; *p; ++p) {
        if ((!escape || *p != escape) && std::strchr(set, *p)) return p;
    }
    return p;
}

const char* XMLMatchEnd(const char* p, const char* pattern, u32 n, char escape) {
    for (u32 i = 0; i < n; ++i) {
        if (escape && *p == escape) {
            // A lone escape character is skipped; a doubled one stands for itself.
            ++p;
        }
        if (*p == 0) return nullptr;
        if (TextSearch::ToLower(static_cast<unsigned char>(*p)) !=
            TextSearch::ToLower(static_cast<unsigned char>(pattern[i])))
            return nullptr;
        ++p;
    }
    return p;
}

int _tcsenicmp(const char* p, const char* pattern, u32 n, char escape) {
    return XMLMatchEnd(p, pattern, n, escape) ? 0 : 1;
}

const char* _tcsenistr(const char* p, const char* pattern, u32 n, char escape) {
    for (; *p; ++p) {
        if (escape && *p == escape) continue;
        if (_tcsenicmp(p, pattern, n, escape) == 0) return p;
    }
    return p;
}

void TrimXMLRange(const char*& begin, const char*& end, bool trim) {
    if (end <= begin) {
        end = begin;
        return;
    }
    while (begin < end && (*begin == '\t' || *begin == '\r' || *begin == '\n')) ++begin;
    while (end > begin && (end[-1] == '\t' || end[-1] == '\r' || end[-1] == '\n')) --end;
    const char* firstNonSpace = begin;
    while (firstNonSpace < end && *firstNonSpace == ' ') ++firstNonSpace;
    if (firstNonSpace == end) {
        end = begin;
        return;
    }
    if (!trim) return;
    begin = firstNonSpace;
    while (end[-1] == ' ') --end;
}

void AssignXMLRange(String& out, const char* text, u32 count) {
    out.Empty();
    if (count) out.AddData(count, text);
}

void SetXMLString(const char* begin, const char* end, String& out, bool trim) {
    TrimXMLRange(begin, end, trim);
    AssignXMLRange(out, begin, static_cast<u32>(end - begin));
}

}  // namespace EngineCore
}  // namespace Velmora
