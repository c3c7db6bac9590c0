// System services: language codes and locales, folders and the cache folder, font lookup, the
// system's version and build texts, the device identifier and names, and URL opening.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "EngineCore/LowLevel/Core/System/SystemUtils.h"
#include "Platform/Linux/LinuxSystemInfo.h"
#include "Platform/Linux/LinuxURL.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TemporaryFolder.h"

using namespace Velmora::EngineCore;
using Velmora::Test::RunToolText;
using Velmora::Test::ScopedEnvironment;
using Velmora::Test::TemporaryFolder;

namespace {

// The std::string is built before the temporary String from the trim is destroyed, so the returned
// text does not dangle.
std::string FileNameOf(const String& path) { return path.TrimBeforeLastSlash(true, false).GetText(); }

// The length must match exactly, and capital letters are refused: "AB" fails where "ab" passes.
bool IsLowerHex(const char* text, size_t count) {
    if (std::strlen(text) != count) return false;
    for (size_t i = 0; i < count; ++i) {
        if (!((text[i] >= '0' && text[i] <= '9') || (text[i] >= 'a' && text[i] <= 'f'))) return false;
    }
    return true;
}

}  // namespace

TEST(SystemUtils, LanguageFromCodes) {
    // Unknown codes leave the language to be detected: from a locale that names none.
    ScopedEnvironment all("LC_ALL", "C");
    // Case does not matter, and '-' and '_' separate alike. For Chinese the script or the region
    // decides: "zh-Hant-TW" and "zh_tw" both give Traditional. Albanian goes by "al" here, while
    // "sq" is unknown.
    const struct {
        const char* szCode;
        SystemUtils::Language eLanguage;
    } cases[] = {
        {"EN_GB", SystemUtils::kLanguageBritishEnglish},
        {"en-US", SystemUtils::kLanguageEnglish},
        {"english", SystemUtils::kLanguageEnglish},
        {"pt_BR", SystemUtils::kLanguageBrazilianPortuguese},
        {"pt-PT", SystemUtils::kLanguagePortuguese},
        {"zh-Hant-TW", SystemUtils::kLanguageTraditionalChinese},
        {"zh_tw", SystemUtils::kLanguageTraditionalChinese},
        {"zh-Hans", SystemUtils::kLanguageSimplifiedChinese},
        {"zh_CN", SystemUtils::kLanguageSimplifiedChinese},
        {"al", SystemUtils::kLanguageAlbanian},
        {"fr_CA", SystemUtils::kLanguageFrench},
        {"DE", SystemUtils::kLanguageGerman},
        {"ur", SystemUtils::kLanguageUrdu},
        {"sh", SystemUtils::kLanguageSerboCroatian},
        {"sr", SystemUtils::kLanguageUnknown},
        {"sq", SystemUtils::kLanguageUnknown},
        {"e", SystemUtils::kLanguageUnknown},
        {"", SystemUtils::kLanguageUnknown},
        {nullptr, SystemUtils::kLanguageUnknown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szCode ? c.szCode : "(null)");
        // Each code replaces what was set before, an unknown one included.
        SystemUtils::SetLanguage(SystemUtils::kLanguageJapanese);
        SystemUtils::SetLanguage(c.szCode);
        // With the language unknown, GetLanguage turns to the locale; LC_ALL is "C", so the answer
        // stays unknown.
        EXPECT_EQ(SystemUtils::GetLanguage(), c.eLanguage);
    }
}

TEST(SystemUtils, LanguageFromTheLocale) {
    // LC_ALL outranks LC_MESSAGES, which outranks LANG. The first two have to be unset for the
    // LANG values below to count.
    ScopedEnvironment all("LC_ALL", nullptr);
    ScopedEnvironment messages("LC_MESSAGES", nullptr);
    ScopedEnvironment lang("LANG", nullptr);
    // The locale path has its own rules: "en_GB.UTF-8" gives plain English here, whereas the code
    // "EN_GB" passed to SetLanguage gives British English. Encoding and modifier, as in
    // "de_AT.UTF-8@euro", do not disturb the match.
    const struct {
        const char* szLocale;
        SystemUtils::Language eLanguage;
    } cases[] = {
        {"PT_BR", SystemUtils::kLanguageBrazilianPortuguese},
        {"pt_BR.UTF-8", SystemUtils::kLanguageBrazilianPortuguese},
        {"pt_PT.UTF-8", SystemUtils::kLanguagePortuguese},
        {"en", SystemUtils::kLanguageEnglish},
        {"en_GB.UTF-8", SystemUtils::kLanguageEnglish},
        {"en_US.UTF-8", SystemUtils::kLanguageEnglish},
        {"de_AT.UTF-8@euro", SystemUtils::kLanguageGerman},
        {"fr_FR", SystemUtils::kLanguageFrench},
        {"zh_TW.UTF-8", SystemUtils::kLanguageTraditionalChinese},
        {"zh_CN.GB2312", SystemUtils::kLanguageSimplifiedChinese},
        {"ja_JP.eucJP", SystemUtils::kLanguageJapanese},
        {"nb_NO.UTF-8", SystemUtils::kLanguageNorwegian},
        {"nn_NO", SystemUtils::kLanguageNorwegian},
        {"sr_RS@latin", SystemUtils::kLanguageUnknown},
        {"sq_AL.UTF-8", SystemUtils::kLanguageUnknown},
        {"C.UTF-8", SystemUtils::kLanguageUnknown},
        {"POSIX", SystemUtils::kLanguageUnknown},
        {nullptr, SystemUtils::kLanguageUnknown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szLocale ? c.szLocale : "(unset)");
        // A detected language is kept, so it has to be set back to unknown or the next row would
        // see the result of the previous one.
        SystemUtils::SetLanguage(SystemUtils::kLanguageUnknown);
        lang.Set(c.szLocale);
        EXPECT_EQ(SystemUtils::GetLanguage(), c.eLanguage);
    }
}

TEST(SystemUtils, DetectedLanguageIsKeptAndUnknownIsDetectedAgain) {
    ScopedEnvironment all("LC_ALL", "C");
    // Needs the language to be unknown on entry; the locale test above ends with an unset LANG,
    // which leaves it so.
    EXPECT_EQ(SystemUtils::GetLanguage(), SystemUtils::kLanguageUnknown);
    all.Set("it_IT.UTF-8");
    EXPECT_EQ(SystemUtils::GetLanguage(), SystemUtils::kLanguageItalian);
    all.Set("ko_KR.UTF-8");
    // Italian was detected and stored by the call before, so the change to Korean goes unnoticed.
    // An explicit SetLanguage still replaces it.
    EXPECT_EQ(SystemUtils::GetLanguage(), SystemUtils::kLanguageItalian);
    SystemUtils::SetLanguage(SystemUtils::kLanguageBritishEnglish);
    EXPECT_EQ(SystemUtils::GetLanguage(), SystemUtils::kLanguageBritishEnglish);
}

TEST(SystemUtils, HomeAndTemporaryFoldersAreReadOnce) {
    // The home and temporary folders are stored at the first request in the process. No earlier
    // test may ask for them, or the values set here would come too late.
    ScopedEnvironment home("HOME", "/home/player");
    ScopedEnvironment tmpdir("TMPDIR", "/var/tmp/player/");
    String path;
    EXPECT_TRUE(SystemUtils::GetCurrentUserHomeDirectory(path));
    EXPECT_STREQ(path.GetText(), "/home/player");
    EXPECT_TRUE(SystemUtils::GetCurrentUserTemporaryDirectory(path));
    // The slash at the end of TMPDIR is dropped.
    EXPECT_STREQ(path.GetText(), "/var/tmp/player");
    EXPECT_TRUE(SystemUtils::GetCurrentUserDocumentsDirectory(path));
    EXPECT_STREQ(path.GetText(), "/home/player/Documents");

    // Both variables change after the first read, yet the two getters must go on giving the stored
    // folders.
    home.Set("/home/other");
    tmpdir.Set(nullptr);
    EXPECT_TRUE(SystemUtils::GetCurrentUserHomeDirectory(path));
    EXPECT_STREQ(path.GetText(), "/home/player");
    EXPECT_TRUE(SystemUtils::GetCurrentUserTemporaryDirectory(path));
    EXPECT_STREQ(path.GetText(), "/var/tmp/player");
    // The other folders follow the environment as it is now.
    EXPECT_TRUE(SystemUtils::GetCurrentUserPicturesDirectory(path));
    EXPECT_STREQ(path.GetText(), "/home/other/Pictures");
}

TEST(SystemUtils, XdgFolders) {
    ScopedEnvironment home("HOME", "/home/player");
    // An unset XDG_DATA_HOME falls back to .local/share under HOME, while a set XDG_CONFIG_HOME is
    // taken as it stands. The user's fonts folder lies under the data folder.
    ScopedEnvironment data("XDG_DATA_HOME", nullptr);
    ScopedEnvironment config("XDG_CONFIG_HOME", "/etc/xdg-player");
    String path;
    EXPECT_TRUE(SystemUtils::GetCurrentUserApplicationDataDirectory(path));
    EXPECT_STREQ(path.GetText(), "/home/player/.local/share");
    EXPECT_TRUE(SystemUtils::GetCurrentUserPreferencesDirectory(path));
    EXPECT_STREQ(path.GetText(), "/etc/xdg-player");
    EXPECT_TRUE(SystemUtils::GetCurrentUserFontsDirectory(path));
    EXPECT_STREQ(path.GetText(), "/home/player/.local/share/fonts");
    EXPECT_TRUE(SystemUtils::GetSystemFontsDirectory(path));
    EXPECT_STREQ(path.GetText(), "/usr/share/fonts");
}

// The home folder is read once per process, so the check runs in a process of its own (a fresh
// run of this test program) whatever the tests before it have read.
TEST(SystemUtilsDeathTest, TooLongHomeIsNotCut) {
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    // The home path is 512 characters long ("/" and 511 letters). The child process exits with 0
    // only if the getter refused it and left path as it was; a shortened path would give 1.
    EXPECT_EXIT(
        {
            const std::string longHome = "/" + std::string(511, 'h');
            ScopedEnvironment home("HOME", longHome.c_str());
            String path("unchanged");
            const bool given = SystemUtils::GetCurrentUserHomeDirectory(path);
            std::exit(!given && std::string(path.GetText()) == "unchanged" ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(SystemUtils, CacheFolder) {
    String path("unchanged");
    // Before a cache folder is set there is none, and the getter leaves its argument alone. This
    // holds only while no earlier test in the process has set one.
    EXPECT_FALSE(SystemUtils::GetCurrentUserCacheDirectory(path));
    EXPECT_STREQ(path.GetText(), "unchanged");
    // One closing slash or backslash is removed, not more: "game//" keeps one. "/" becomes empty,
    // which counts as no folder; an empty szGot therefore means that the getter answers false.
    const struct {
        const char* szSet;
        const char* szGot;
    } cases[] = {
        {"/home/player/.cache/game/", "/home/player/.cache/game"},
        {"/home/player/.cache/game//", "/home/player/.cache/game/"},
        {"/home/player/.cache/game", "/home/player/.cache/game"},
        {"C:\\cache\\", "C:\\cache"},
        {"/", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szSet);
        SystemUtils::SetCurrentUserCacheDirectory(c.szSet);
        // Set again for each row, so that a refused call can be told from one that wrote the
        // previous row's folder.
        path = "unchanged";
        EXPECT_EQ(SystemUtils::GetCurrentUserCacheDirectory(path), c.szGot[0] != 0);
        EXPECT_STREQ(path.GetText(), c.szGot[0] ? c.szGot : "unchanged");
    }
    // This path has 511 characters. With a slash added it has 512, but the slash is removed and
    // the rest fits.
    const std::string longest = "/" + std::string(510, 'c');
    SystemUtils::SetCurrentUserCacheDirectory((longest + "/").c_str());
    EXPECT_TRUE(SystemUtils::GetCurrentUserCacheDirectory(path));
    EXPECT_EQ(std::string(path.GetText()), longest);
    // Here all 512 characters belong to the path, so it is refused whole. The folder set before is
    // dropped as well, since the getter now answers false.
    SystemUtils::SetCurrentUserCacheDirectory((longest + "c").c_str());
    EXPECT_FALSE(SystemUtils::GetCurrentUserCacheDirectory(path));
}

TEST(SystemUtils, FontsInTheUserFolder) {
    TemporaryFolder temp;
    ScopedEnvironment home("HOME", temp.GetPath().c_str());
    ScopedEnvironment data("XDG_DATA_HOME", nullptr);
    // The files hold no real font data, so the lookup has to go by name. It must enter subfolders,
    // ignore case, and accept .TTF as well as .ttc, in both user folders.
    const std::string mine = temp.WriteFile(".local/share/fonts/Game/MyFont.TTF", "font");
    const std::string collection = temp.WriteFile(".fonts/Family.ttc", "font");
    String path;
    EXPECT_TRUE(SystemUtils::GetSystemFontFilePath(path, "myfont"));
    EXPECT_STREQ(path.GetText(), mine.c_str());
    EXPECT_TRUE(SystemUtils::GetSystemFontFilePath(path, "FAMILY"));
    EXPECT_STREQ(path.GetText(), collection.c_str());
    path = "unchanged";
    EXPECT_FALSE(SystemUtils::GetSystemFontFilePath(path, "Velmora No Such Font"));
    // An empty name must not match the first font that comes along.
    EXPECT_FALSE(SystemUtils::GetSystemFontFilePath(path, ""));
    EXPECT_STREQ(path.GetText(), "unchanged");
}

TEST(SystemUtils, DefaultFontAlwaysFindsASansSerifFont) {
    TemporaryFolder temp;
    // The home folder is still empty here, so the first lookup can be answered only from the fonts
    // installed on the system.
    ScopedEnvironment home("HOME", temp.GetPath().c_str());
    ScopedEnvironment data("XDG_DATA_HOME", nullptr);
    EXPECT_STREQ(SystemUtils::GetDefaultSystemFontName(), "Arial");
    String path;
    ASSERT_TRUE(SystemUtils::GetSystemFontFilePath(path, SystemUtils::GetDefaultSystemFontName()));
    const std::string name = FileNameOf(path);
    EXPECT_TRUE(name == "DejaVuSans.ttf" || name == "LiberationSans-Regular.ttf" ||
                String(name.c_str()).Compare("arial.ttf", false) == 0)
        << name;
    // A Liberation Sans file of the user comes before DejaVu Sans, not before the system's own.
    temp.WriteFile(".fonts/LiberationSans-Regular.ttf", "font");
    ASSERT_TRUE(SystemUtils::GetSystemFontFilePath(path, "arial"));
    // DejaVuSans.ttf is no longer accepted: the user's Liberation Sans now goes ahead of it.
    EXPECT_TRUE(FileNameOf(path) == "LiberationSans-Regular.ttf" ||
                String(FileNameOf(path).c_str()).Compare("arial.ttf", false) == 0)
        << path.GetText();
    // Other fonts have no stand-in.
    path = "unchanged";
    EXPECT_FALSE(SystemUtils::GetSystemFontFilePath(path, "Helvetica Velmora"));
    EXPECT_STREQ(path.GetText(), "unchanged");
}

// With Liberation Sans installed (fonts-liberation2) the default font is it; a family name that no
// file is called is found through fontconfig.
TEST(SystemUtils, FontsOfThisMachineByName) {
    String path;
    ASSERT_TRUE(SystemUtils::GetSystemFontFilePath(path, String("Arial")));
    EXPECT_EQ(FileNameOf(path), "LiberationSans-Regular.ttf");
    ASSERT_TRUE(SystemUtils::GetSystemFontFilePath(path, String("Liberation Mono")));
    EXPECT_EQ(FileNameOf(path), "LiberationMono-Regular.ttf");
    // fontconfig normally answers an unknown family with the closest font it has. Such a
    // substitute must not be reported as the font asked for.
    EXPECT_FALSE(SystemUtils::GetSystemFontFilePath(path, String("Helvetica Velmora")));
}

TEST(SystemUtils, OperatingSystem) {
    EXPECT_EQ(SystemUtils::GetType(), 4u);
    std::string expected;
    // awk splits the release at dots and dashes, and + 0 turns a missing or non-numeric part into
    // 0: "6.8.0-45-generic" becomes "6 8 0".
    ASSERT_TRUE(RunToolText("uname -r | awk -F'[.-]' '{ print $1 + 0, $2 + 0, $3 + 0 }'", expected));
    u32 numbers[3] = {0, 0, 0};
    ASSERT_TRUE(SystemUtils::GetVersion(numbers[0], numbers[1], numbers[2]));
    EXPECT_EQ(std::to_string(numbers[0]) + " " + std::to_string(numbers[1]) + " " + std::to_string(numbers[2]),
              expected);

    std::string name;
    // The shell reads os-release as a script, which resolves the quotes around the value.
    ASSERT_TRUE(RunToolText(". /etc/os-release && printf '%s' \"$PRETTY_NAME\"", name));
    const char* text = SystemUtils::GetVersionString();
    EXPECT_STREQ(text, name.c_str());
    SystemUtils::SetVersionString("Other");
    // EXPECT_EQ on two char pointers compares addresses, not text: SetVersionString must not make
    // the getter return another string.
    EXPECT_EQ(SystemUtils::GetVersionString(), text);
}

TEST(SystemUtils, BuildStringFormat) {
    // The dates have the form of the compiler's __DATE__, which pads a one-digit day with a space:
    // "Jan  4 2027" has to give 20270104 with a zero in its place.
    const struct {
        const char* szDate;
        const char* szTime;
        const char* szBuild;
    } cases[] = {
        {"Dec 14 2026", "05:57:04", "20261214.055704"}, {"Jan  4 2027", "23:09:59", "20270104.230959"},
        {"Sep 30 1999", "00:00:00", "19990930.000000"}, {"Feb 29 2028", "12:00:01", "20280229.120001"},
        {"Oct  1 2030", "09:10:11", "20301001.091011"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szDate);
        // 8 digits, a dot, 6 digits and the terminator fill the 16 bytes exactly.
        char text[16];
        SystemUtils::FormatBuildString(c.szDate, c.szTime, text);
        EXPECT_STREQ(text, c.szBuild);
    }
    // The value changes with the build, so only its form is checked: 15 characters, a dot at index
    // 8, digits elsewhere, and a plausible month and day.
    const std::string build = SystemUtils::GetEngineBuildString();
    ASSERT_EQ(build.size(), 15u);
    EXPECT_EQ(build[8], '.');
    for (size_t i = 0; i < build.size(); ++i) {
        if (i == 8) continue;
        EXPECT_TRUE(build[i] >= '0' && build[i] <= '9') << build;
    }
    const int month = std::stoi(build.substr(4, 2));
    const int day = std::stoi(build.substr(6, 2));
    EXPECT_TRUE(month >= 1 && month <= 12 && day >= 1 && day <= 31) << build;
    // Dates written year first with leading zeros sort as text in the order of time, so this says
    // that the build is not dated after today.
    EXPECT_LE(build.substr(0, 8), [] {
        char today[16];
        const std::time_t now = std::time(nullptr);
        std::strftime(today, sizeof(today), "%Y%m%d", std::localtime(&now));
        return std::string(today);
    }());
}

TEST(SystemUtils, DeviceIdentifierIsTheSaltedDigestOfTheMachineId) {
    const std::string machine = Velmora::Platform::Linux::GetMachineId();
    // An empty machine id would make the find below succeed at position 0.
    ASSERT_FALSE(machine.empty());
    const std::string id = SystemUtils::GetDeviceUniqueIdentifier();
    EXPECT_TRUE(IsLowerHex(id.c_str(), 32)) << id;
    EXPECT_EQ(id.find(machine), std::string::npos);
    // Two char pointers are compared by address here, so repeated calls must return the same
    // buffer; the next line checks that its text has not changed either.
    EXPECT_EQ(SystemUtils::GetDeviceUniqueIdentifier(), SystemUtils::GetDeviceUniqueIdentifier());
    EXPECT_EQ(std::string(SystemUtils::GetDeviceUniqueIdentifier()), id);

    // Another process, or a later engine version, computes the same identifier from the same machine: the
    // digest and its salt never change.
    std::string expected;
    // printf adds no line end, which md5sum would otherwise digest too; cut drops the file name
    // that md5sum prints after the digest.
    ASSERT_TRUE(RunToolText("printf '%s' 'vLm0r" + machine + "' | md5sum | cut -d' ' -f1", expected));
    EXPECT_EQ(id, expected);
    std::string unsalted;
    ASSERT_TRUE(RunToolText("printf '%s' '" + machine + "' | md5sum | cut -d' ' -f1", unsalted));
    EXPECT_NE(id, unsalted);
}

TEST(SystemUtils, DeviceIdentifierSetByTheHost) {
    // The host's text takes the place of the machine id and is salted and digested in the same
    // way. It stays in force for the process, so the test of the machine's own identifier has to
    // run before this one.
    SystemUtils::SetDeviceUniqueIdentifier("C02XK0ABJG5H");
    std::string expected;
    ASSERT_TRUE(RunToolText("printf '%s' 'vLm0rC02XK0ABJG5H' | md5sum | cut -d' ' -f1", expected));
    EXPECT_STREQ(SystemUtils::GetDeviceUniqueIdentifier(), expected.c_str());
    // Empty and null texts are ignored, and the identifier set before remains.
    SystemUtils::SetDeviceUniqueIdentifier("");
    SystemUtils::SetDeviceUniqueIdentifier(nullptr);
    EXPECT_STREQ(SystemUtils::GetDeviceUniqueIdentifier(), expected.c_str());
}

TEST(SystemUtils, DeviceNameModelAndProcessors) {
    std::string host;
    // The names read here are the system's own, so they must be read before the setters below
    // replace them.
    ASSERT_TRUE(RunToolText("uname -n", host));
    EXPECT_STREQ(SystemUtils::GetDeviceName(), host.c_str());
    EXPECT_STRNE(SystemUtils::GetDeviceModel(), "");
    EXPECT_GE(SystemUtils::GetDeviceProcessorCount(), 1u);

    SystemUtils::SetDeviceName("Living room");
    SystemUtils::SetDeviceModel("Box 2");
    // A null name is ignored, but an empty text is a valid value, as the model shows below.
    SystemUtils::SetDeviceName(nullptr);
    EXPECT_STREQ(SystemUtils::GetDeviceName(), "Living room");
    EXPECT_STREQ(SystemUtils::GetDeviceModel(), "Box 2");
    SystemUtils::SetDeviceModel("");
    EXPECT_STREQ(SystemUtils::GetDeviceModel(), "");

    // Names longer than 254 bytes are cut before the first character that does not fit whole.
    const std::string ascii(300, 'n');
    SystemUtils::SetDeviceName(ascii.c_str());
    EXPECT_EQ(std::string(SystemUtils::GetDeviceName()), ascii.substr(0, 254));
    // 253 letters and the two bytes of the accented one make 255, one too many. That letter is
    // dropped whole, and the "x" after it must not move up into the free byte.
    const std::string accented = std::string(253, 'n') + "\xC3\xA9" + "x";
    SystemUtils::SetDeviceName(accented.c_str());
    EXPECT_EQ(std::string(SystemUtils::GetDeviceName()), std::string(253, 'n'));
    // 252 + 2 bytes fill the 254 exactly, so the accented letter stays and only the "x" is cut.
    const std::string fits = std::string(252, 'n') + "\xC3\xA9" + "x";
    SystemUtils::SetDeviceName(fits.c_str());
    EXPECT_EQ(std::string(SystemUtils::GetDeviceName()), fits.substr(0, 254));
}

TEST(SystemUtils, TimeAndNeutralAnswers) {
    // Taken before the calls and compared with a second reading after them, so the time stamp is
    // bracketed without assuming how long the calls take.
    const std::time_t before = std::time(nullptr);
    SystemUtils::LocalTime local;
    ASSERT_TRUE(SystemUtils::GetLocalTime(local));
    const s64 stamp = SystemUtils::GetTimestamp();
    EXPECT_GE(stamp, static_cast<s64>(before));
    EXPECT_LE(stamp, static_cast<s64>(std::time(nullptr)));
    struct tm expected;
    localtime_r(&before, &expected);
    EXPECT_EQ(local.iYearsSince1900, expected.tm_year);
    // Months count from 0 to 11 and weekdays from 0 to 6, but days of the month start at 1.
    EXPECT_LE(local.iMonth, 11);
    EXPECT_LE(local.iDayOfWeek, 6);
    EXPECT_GE(local.iDayOfMonth, 1);
    EXPECT_EQ(local.iMilliseconds, 0);

    EXPECT_TRUE(SystemUtils::Init());
    // A second Init without a Shutdown in between must succeed too.
    EXPECT_TRUE(SystemUtils::Init());
    // The wake lock is on until it is switched off.
    EXPECT_TRUE(SystemUtils::GetWakeLock());
    SystemUtils::SetWakeLock(false);
    EXPECT_FALSE(SystemUtils::GetWakeLock());
    EXPECT_EQ(SystemUtils::GetJavaVM(), nullptr);
    // The address of a local variable serves as an opaque handle; the getter must return the same
    // pointer.
    int handle = 0;
    SystemUtils::SetJavaVM(&handle);
    EXPECT_EQ(SystemUtils::GetJavaVM(), &handle);
    // Services of other platforms answer with null, an empty text or 0 here.
    EXPECT_EQ(SystemUtils::GetNaClModuleInstance(), nullptr);
    EXPECT_EQ(SystemUtils::GetSPURSInstance(), nullptr);
    EXPECT_STREQ(SystemUtils::GetBlackBerryWindowGroupID(), "");
    EXPECT_EQ(SystemUtils::GetDeviceVideoMemorySize(), 0u);
    EXPECT_STREQ(SystemUtils::GetDeviceVideoDriverVersionString(), "");
    String clipboard("unchanged");
    // Setting the clipboard is accepted but keeps nothing: reading it back fails and leaves the
    // argument untouched.
    SystemUtils::SetClipboardText("text");
    EXPECT_FALSE(SystemUtils::GetClipboardText(clipboard));
    EXPECT_STREQ(clipboard.GetText(), "unchanged");
    SystemUtils::Shutdown();
}

TEST(SystemUtils, OpenURIOpensOnlyWebAndMailAddresses) {
    std::vector<std::string> launched;
    // With this launcher in place no real program starts. A lambda that captures nothing converts
    // to a plain function pointer, so the list of calls has to travel through userData.
    Velmora::Platform::Linux::SetProgramLauncher(
        [](const char* const* argv, void* userData) {
            std::vector<std::string>* calls = static_cast<std::vector<std::string>*>(userData);
            // argv ends with a null pointer, like the argument list of main.
            for (; *argv; ++argv) calls->push_back(*argv);
            return true;
        },
        &launched);
    // Other schemes are refused, and so are an empty address and an http one with a line break in
    // it. None of them may reach the launcher.
    for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "", "ftp://example.com", "http://a\nb"}) {
        SCOPED_TRACE(url);
        EXPECT_FALSE(SystemUtils::OpenURI(url, "_blank"));
    }
    EXPECT_TRUE(launched.empty());
    EXPECT_TRUE(SystemUtils::OpenURI("https://example.com/?q='a b'", "_self"));
    // The address arrives as one argument with its quotes and space unchanged, and the target
    // "_self" is not passed on.
    EXPECT_EQ(launched, (std::vector<std::string>{"xdg-open", "https://example.com/?q='a b'"}));
    // The launcher holds a pointer to the local list, so it has to be removed before launched goes
    // out of scope.
    Velmora::Platform::Linux::SetProgramLauncher(nullptr, nullptr);
}
