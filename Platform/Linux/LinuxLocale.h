// The user's language on Linux, from the locale variables.
#pragma once

#include <string>

namespace Velmora {
namespace Platform {
namespace Linux {

// The language and territory of a locale name, without its codeset and modifier
// ("pt_BR.UTF-8" and "sr_RS@latin" give "pt_BR" and "sr_RS"); empty for no locale, "C" and
// "POSIX", which name no language.
std::string GetLocaleLanguageCode(const char* locale);
// The code of the locale that messages are shown in: the first of LC_ALL, LC_MESSAGES and LANG
// that is set and not empty.
std::string GetUserLanguageCode();

}  // namespace Linux
}  // namespace Platform
}  // namespace Velmora
