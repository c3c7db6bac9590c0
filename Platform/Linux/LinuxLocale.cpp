// The user's language on Linux, from the locale variables.
#include "Platform/Linux/LinuxLocale.h"

#include <cstdlib>
#include <cstring>

namespace Velmora {
namespace Platform {
namespace Linux {

std::string GetLocaleLanguageCode(const char* locale) {
    if (!locale) return std::string();
    const std::string code(locale, std::strcspn(locale, ".@"));
    if (code == "C" || code == "POSIX") return std::string();
    return code;
}

std::string GetUserLanguageCode() {
    static const char* const kVariables[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    for (const char* variable : kVariables) {
        const char* value = std::getenv(variable);
        if (value && value[0]) return GetLocaleLanguageCode(value);
    }
    return std::string();
}

}  // namespace Linux
}  // namespace Platform
}  // namespace Velmora
