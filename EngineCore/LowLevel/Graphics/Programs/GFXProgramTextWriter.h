// Writes the lines of a generated program text: each call formats one line and appends it with its
// newline to the text, which the writer empties first.
#pragma once

#include <cstdarg>
#include <cstdio>

#include "EngineCore/LowLevel/Core/Strings/String.h"

namespace Velmora {
namespace EngineCore {

class GFXProgramTextWriter {
public:
    explicit GFXProgramTextWriter(String& text) : rText(text) { rText.Empty(); }

    void operator()(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        char line[160];
        va_list arguments;
        va_start(arguments, format);
        std::vsnprintf(line, sizeof(line), format, arguments);
        va_end(arguments);
        rText += line;
        rText += '\n';
    }

private:
    String& rText;
};

}  // namespace EngineCore
}  // namespace Velmora
