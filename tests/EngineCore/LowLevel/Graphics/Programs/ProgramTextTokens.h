// Program texts compared as token streams: whitespace removed, so operand spacing and line
// breaks do not matter.
#pragma once

#include <string>

namespace Velmora {
namespace EngineCore {

inline std::string Tokens(const std::string& text) {
    std::string tokens;
    for (const char c : text) {
        if (c != ' ' && c != '\n' && c != '\t') tokens += c;
    }
    return tokens;
}

// True when text holds lines, token for token.
inline bool HasTokens(const std::string& text, const std::string& lines) {
    return Tokens(text).find(Tokens(lines)) != std::string::npos;
}

}  // namespace EngineCore
}  // namespace Velmora
