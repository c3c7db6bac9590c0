// The settings file's lines and pairs.
#include "Platform/Linux/LinuxSettingsFile.h"

#include <cstring>

namespace Velmora {
namespace Platform {
namespace Linux {

namespace {

bool IsSettingsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The bytes of begin..end without the blanks around them.
std::string TrimmedSettingsText(const char* begin, const char* end) {
    while (begin < end && IsSettingsBlank(*begin)) ++begin;
    while (end > begin && IsSettingsBlank(end[-1])) --end;
    return std::string(begin, end);
}

}  // namespace

std::vector<SettingsPair> ReadSettingsPairs(const char* bytes, size_t size) {
    std::vector<SettingsPair> pairs;
    // The bytes need no terminating null: each search is bounded by end or lineEnd, and a size of
    // 0 gives no pairs.
    const char* const end = bytes + size;
    for (const char* line = bytes; line < end;) {
        const char* feed = static_cast<const char*>(std::memchr(line, '\n', static_cast<size_t>(end - line)));
        const char* lineEnd = feed ? feed : end;
        // Only lineEnd moves back; feed keeps the true end of the line, from which the next one
        // starts.
        if (lineEnd > line && lineEnd[-1] == '\r') --lineEnd;
        if (lineEnd > line && line[0] != '[') {
            const char* equals = static_cast<const char*>(std::memchr(line, '=', static_cast<size_t>(lineEnd - line)));
            // Only the first '=' divides the line: "a = b=c" gives the key "a" and the value
            // "b=c". A repeated key gives a pair each time, and the caller decides which one
            // counts.
            if (equals) pairs.emplace_back(TrimmedSettingsText(line, equals), TrimmedSettingsText(equals + 1, lineEnd));
        }
        line = feed ? feed + 1 : end;
    }
    return pairs;
}

}  // namespace Linux
}  // namespace Platform
}  // namespace Velmora
