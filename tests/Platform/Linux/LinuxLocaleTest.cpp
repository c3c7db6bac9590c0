// Language codes from locale names and the order of the locale variables.
#include <gtest/gtest.h>

#include "Platform/Linux/LinuxLocale.h"
#include "tests/support/ScopedEnvironment.h"

using namespace Velmora::Platform::Linux;
using Velmora::Test::ScopedEnvironment;

TEST(LinuxLocale, LanguageCodeOfLocaleNames) {
    // The code ends at the first "." or "@", whichever comes first: "de_DE.ISO-8859-15@euro" is
    // cut at the dot. "C" and "POSIX" name no language and give an empty code, with or without an
    // encoding.
    const struct {
        const char* szLocale;
        const char* szCode;
    } cases[] = {
        {"pt_BR.UTF-8", "pt_BR"},
        {"sr_RS@latin", "sr_RS"},
        {"de_DE.ISO-8859-15@euro", "de_DE"},
        {"en_US", "en_US"},
        {"fr", "fr"},
        {"C", ""},
        {"C.UTF-8", ""},
        {"POSIX", ""},
        {"", ""},
        {nullptr, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szLocale ? c.szLocale : "(null)");
        EXPECT_EQ(GetLocaleLanguageCode(c.szLocale), c.szCode);
    }
}

TEST(LinuxLocale, MessagesLocaleFollowsTheVariablesPrecedence) {
    // All three are cleared first, then set from the weakest to the strongest, so each step shows
    // the new variable overruling those before it.
    ScopedEnvironment all("LC_ALL", nullptr);
    ScopedEnvironment messages("LC_MESSAGES", nullptr);
    ScopedEnvironment lang("LANG", nullptr);
    EXPECT_EQ(GetUserLanguageCode(), "");
    lang.Set("fr_FR.UTF-8");
    EXPECT_EQ(GetUserLanguageCode(), "fr_FR");
    messages.Set("de_AT");
    EXPECT_EQ(GetUserLanguageCode(), "de_AT");
    // An empty LC_ALL counts as unset, so LC_MESSAGES still decides.
    all.Set("");
    EXPECT_EQ(GetUserLanguageCode(), "de_AT");
    // A set LC_ALL decides, also when it names no language.
    all.Set("C");
    EXPECT_EQ(GetUserLanguageCode(), "");
    all.Set("ja_JP.eucJP");
    EXPECT_EQ(GetUserLanguageCode(), "ja_JP");
}
