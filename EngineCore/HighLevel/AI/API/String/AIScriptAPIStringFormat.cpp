// The "string" package's format.
#include "EngineCore/HighLevel/AI/API/String/AIScriptAPIStringFormat.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "EngineCore/LowLevel/Core/Strings/ScopedCLocale.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Long enough for every directive that fits: two width and two precision digits.
constexpr int kPrintBytes = 512;
// A text this long is appended whole when no precision limits it.
constexpr size_t kLongText = 100;

typedef Array<char, Memory::kCategoryStrings> Output;

// The items pointer is taken only after AddEmpty, as growing the array may move its items. When
// AddEmpty gives kInvalidIndex the bytes are dropped and the output stays as it was.
void Append(Output& output, const char* bytes, size_t count) {
    const u32 first = output.AddEmpty(static_cast<u32>(count), false);
    if (first != kInvalidIndex && count > 0) std::memcpy(output.GetItems() + first, bytes, count);
}

// isdigit is undefined for a negative char, hence the cast.
bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// The conversion's printing; the directive is fixed by Format, so it is no outside format.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
template <typename T>
void Print(Output& output, const char* directive, T value) {
    char bytes[kPrintBytes];
    // snprintf returns the length the whole text would have had, so 512 or more is cut to the 511
    // bytes really in the buffer, and a negative result appends nothing. Using this count rather
    // than strlen keeps a NUL printed by %c.
    const int written = snprintf(bytes, sizeof(bytes), directive, value);
    if (written > 0) Append(output, bytes, written < kPrintBytes ? static_cast<size_t>(written) : kPrintBytes - 1);
}
#pragma GCC diagnostic pop
}  // namespace

void AIScriptAPIStringFormat::Format(const char* format, const Arguments& arguments, Output& result) {
    // Numbers print with '.' whatever the process locale.
    const ScopedCLocale locale;
    u32 argument = 0;
    const char* p = format ? format : "";
    while (*p) {
        if (*p != '%') {
            Append(result, p++, 1);
            continue;
        }
        // Only two adjacent percent signs print one and take no argument; "%5%" goes on as a
        // conversion and ends in the default case.
        if (p[1] == '%') {
            Append(result, p, 1);
            p += 2;
            continue;
        }
        const u32 index = argument++;
        const char* first = ++p;
        while (*p && std::strchr("-+ #0", *p)) ++p;
        if (IsDigit(*p)) ++p;
        if (IsDigit(*p)) ++p;
        bool precision = false;
        if (*p == '.') {
            precision = true;
            ++p;
            if (IsDigit(*p)) ++p;
            if (IsDigit(*p)) ++p;
        }
        // A third digit is taken as the conversion letter, which no conversion has.
        if (IsDigit(*p)) Log::Warning(Log::kCategoryScripting, "invalid format (width or precision too long)");
        const char letter = *p;
        // The 2 counts the percent sign and the letter: in "%-08.3f" five characters lie between
        // them, which gives 7.
        const size_t length = static_cast<size_t>(p - first) + 2;
        if (letter) ++p;
        // Flags may repeat without limit, so this test must come before the copy into the fixed
        // array.
        if (length > kMaxDirective) {
            Log::Warning(Log::kCategoryScripting, "invalid format (too long)");
            continue;
        }
        char directive[kMaxDirective + 1];
        directive[0] = '%';
        std::memcpy(directive + 1, first, length - 1);
        directive[length] = 0;
        switch (letter) {
            case 'c':
            case 'd':
            case 'i':
                // The cast brings back the sign: -1 arrives as 4294967295 and prints as -1.
                Print(result, directive, static_cast<int>(arguments.GetInteger(index)));
                break;
            case 'o':
            case 'u':
            case 'x':
            case 'X':
                Print(result, directive, static_cast<unsigned int>(arguments.GetInteger(index)));
                break;
            case 'e':
            case 'E':
            case 'f':
            case 'g':
            case 'G':
                Print(result, directive, static_cast<double>(arguments.GetNumber(index)));
                break;
            case 's': {
                char buffer[32];
                const char* text = arguments.GetText(index, buffer);
                if (!text) break;
                // Width is at most 99, so a text of 100 bytes or more needs no padding and can
                // skip the print buffer. Shorter texts, and those cut by a precision of at most
                // 99, fit in it.
                if (!precision && std::strlen(text) >= kLongText)
                    Append(result, text, std::strlen(text));
                else
                    Print(result, directive, text);
                break;
            }
            // A format ending inside a directive comes here with a zero letter. "%123d" comes here
            // with '3', and its "d" is then printed as plain text.
            default:
                Log::Warning(Log::kCategoryScripting, "invalid option to `format'");
                break;
        }
    }
}

}  // namespace EngineCore
}  // namespace Velmora
