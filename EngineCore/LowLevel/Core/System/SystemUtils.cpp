// The engine's questions to the operating system and the machine, answered through the Linux
// platform layer.
#include "EngineCore/LowLevel/Core/System/SystemUtils.h"

#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "EngineCore/LowLevel/Core/Digests/Md5.h"
#include "EngineCore/LowLevel/Core/Strings/TextSearch.h"
#include "Platform/Linux/LinuxFolders.h"
#include "Platform/Linux/LinuxFonts.h"
#include "Platform/Linux/LinuxLocale.h"
#include "Platform/Linux/LinuxSystemInfo.h"
#include "Platform/Linux/LinuxText.h"
#include "Platform/Linux/LinuxURL.h"

namespace Velmora {
namespace EngineCore {

namespace Platform = Velmora::Platform::Linux;
using Platform::EqualsIgnoringCase;

namespace {

// Mixed into every device identifier, so that this engine's identifiers are its own.
const char kIdentifierSalt[] = "vLm0r";

// Both tables of these pairs are scanned from the top and the first match wins. SetLanguage
// compares the two-letter table with only the first two characters of a lower-cased text, so a
// code there must be lower case and exactly two characters long.
struct LanguageCode {
    const char* szCode;
    SystemUtils::Language eLanguage;
};

// The languages of the two-letter codes, in the order they are tested.
const LanguageCode kTwoLetterCodes[] = {
    {"al", SystemUtils::kLanguageAlbanian},  {"ar", SystemUtils::kLanguageArabic},
    {"bg", SystemUtils::kLanguageBulgarian}, {"ca", SystemUtils::kLanguageCatalan},
    {"cs", SystemUtils::kLanguageCzech},     {"da", SystemUtils::kLanguageDanish},
    {"nl", SystemUtils::kLanguageDutch},     {"fi", SystemUtils::kLanguageFinnish},
    {"fr", SystemUtils::kLanguageFrench},    {"de", SystemUtils::kLanguageGerman},
    {"el", SystemUtils::kLanguageGreek},     {"he", SystemUtils::kLanguageHebrew},
    {"hu", SystemUtils::kLanguageHungarian}, {"is", SystemUtils::kLanguageIcelandic},
    {"it", SystemUtils::kLanguageItalian},   {"ja", SystemUtils::kLanguageJapanese},
    {"ko", SystemUtils::kLanguageKorean},    {"no", SystemUtils::kLanguageNorwegian},
    {"pl", SystemUtils::kLanguagePolish},    {"ro", SystemUtils::kLanguageRomanian},
    {"ru", SystemUtils::kLanguageRussian},   {"sh", SystemUtils::kLanguageSerboCroatian},
    {"sk", SystemUtils::kLanguageSlovak},    {"es", SystemUtils::kLanguageSpanish},
    {"sv", SystemUtils::kLanguageSwedish},   {"th", SystemUtils::kLanguageThai},
    {"tr", SystemUtils::kLanguageTurkish},   {"ur", SystemUtils::kLanguageUrdu},
};

// Locale codes besides the two-letter ones, each compared as a whole. Norwegian locales on
// Linux are named after its two written forms, Bokmål and Nynorsk.
const LanguageCode kLocaleCodes[] = {
    {"en", SystemUtils::kLanguageEnglish},
    {"pt-pt", SystemUtils::kLanguagePortuguese},
    {"pt_pt", SystemUtils::kLanguagePortuguese},
    {"pt", SystemUtils::kLanguagePortuguese},
    {"pt-br", SystemUtils::kLanguageBrazilianPortuguese},
    {"pt_br", SystemUtils::kLanguageBrazilianPortuguese},
    {"zh", SystemUtils::kLanguageSimplifiedChinese},
    {"zh-Hans", SystemUtils::kLanguageSimplifiedChinese},
    {"zh_CN", SystemUtils::kLanguageSimplifiedChinese},
    {"zh-Hant", SystemUtils::kLanguageTraditionalChinese},
    {"zh_TW", SystemUtils::kLanguageTraditionalChinese},
    {"nb", SystemUtils::kLanguageNorwegian},
    {"nn", SystemUtils::kLanguageNorwegian},
};

// The position plus one is the month number. The names must stay English, because __DATE__ spells
// months that way whatever the locale.
const char* const kMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Process-wide state behind the static methods. No lock guards it, so a call that fills or sets a
// value must not overlap with other calls that use it.
bool bInitialized = false;
SystemUtils::Language eLanguage = SystemUtils::kLanguageUnknown;
bool bWakeLock = true;
// Flags of their own, because an empty name or model counts as an answer and is not asked for
// again.
bool bDeviceNameRead = false;
bool bDeviceModelRead = false;
char aDeviceName[255] = "";
char aDeviceModel[255] = "";
// From here on an empty buffer means "not known yet", so a query that gave nothing is repeated at
// the next call. The cache folder is the exception: only its setter fills it.
char aDeviceUniqueIdentifier[255] = "";
char aSystemName[255] = "";
char aHomeDirectory[512] = "";
char aTemporaryDirectory[512] = "";
char aCacheDirectory[512] = "";
char aEngineBuild[16] = "";
void* pJavaVM = nullptr;
void* pNaClModuleInstance = nullptr;

// Copies as much of text as fits, cut before a character that does not fit whole.
template <size_t N>
void CopyName(char (&buffer)[N], const char* text) {
    // One byte is kept for the terminator, so a buffer of 255 takes at most 254 bytes. If a
    // two-byte UTF-8 character starts at index 253, the byte at 254 is a continuation byte, length
    // steps back to 253 and the whole character is dropped.
    size_t length = 0;
    while (text[length] && length < N - 1) ++length;
    if (text[length]) {
        // Back off the continuation bytes of the character that was cut, then its first byte.
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
    }
    std::memcpy(buffer, text, length);
    buffer[length] = 0;
}

// Copies a path whole; a path that does not fit leaves the buffer empty (a cut path would name
// another folder).
template <size_t N>
void CopyPath(char (&buffer)[N], const std::string& path) {
    // The strict comparison leaves room for the terminator: with N = 512 a path of 511 bytes is
    // kept, while one of 512 gives length 0 and thus an empty, unknown folder.
    const size_t length = path.size() < N ? path.size() : 0;
    std::memcpy(buffer, path.data(), length);
    buffer[length] = 0;
}

// Output and result of the folder queries: a known folder goes to path.
bool GiveFolder(const char* folder, String& path) {
    // An empty text stands for an unknown folder; returning before the assignment leaves the
    // caller's path as it was.
    if (!folder[0]) return false;
    path = folder;
    return true;
}

bool GiveFolder(const std::string& folder, String& path) { return GiveFolder(folder.c_str(), path); }

// Compares whole codes only, so "de" is found but "de_DE" is not; LanguageOfLocale deals with the
// region part.
SystemUtils::Language FindLocaleCode(const char* code) {
    for (const LanguageCode& entry : kTwoLetterCodes) {
        if (EqualsIgnoringCase(code, entry.szCode)) return entry.eLanguage;
    }
    for (const LanguageCode& entry : kLocaleCodes) {
        if (EqualsIgnoringCase(code, entry.szCode)) return entry.eLanguage;
    }
    return SystemUtils::kLanguageUnknown;
}

// The language of a locale code: the whole code, else its language part ("en" of "en_US").
SystemUtils::Language LanguageOfLocale(const std::string& code) {
    // The whole code goes first because the region can decide the language: "pt_BR" is found as
    // Brazilian Portuguese, while its first part alone would give Portuguese. "fr_CA" has no entry
    // of its own, so it is cut at the separator and found as "fr".
    const SystemUtils::Language language = FindLocaleCode(code.c_str());
    if (language != SystemUtils::kLanguageUnknown) return language;
    const size_t separator = code.find_first_of("_-");
    if (separator == std::string::npos) return language;
    return FindLocaleCode(code.substr(0, separator).c_str());
}

// The same text gives the same identifier on every run. Changing the salt, its place before the
// text or the digest would change all identifiers, both those made from the machine and those set
// by SetDeviceUniqueIdentifier.
String DeviceIdentifierOf(const char* text) {
    String salted(kIdentifierSalt);
    salted += text;
    return Md5::Compute(salted);
}

}  // namespace

bool SystemUtils::Init() {
    bInitialized = true;
    return bInitialized;
}

// Does nothing before Init or when called a second time. Cached folders, names and the language
// are kept, so they are still there after another Init.
void SystemUtils::Shutdown() {
    if (!bInitialized) return;
    Platform::ReapStartedPrograms();
    bInitialized = false;
}

bool SystemUtils::GetCurrentUserHomeDirectory(String& path) {
    // Asks the platform only while the buffer is empty, so a home folder that changes after the
    // first successful call is not noticed.
    if (!aHomeDirectory[0]) CopyPath(aHomeDirectory, Platform::GetHomeDirectory());
    return GiveFolder(aHomeDirectory, path);
}

bool SystemUtils::GetCurrentUserDocumentsDirectory(String& path) {
    return GiveFolder(Platform::GetDocumentsDirectory(), path);
}

bool SystemUtils::GetCurrentUserPicturesDirectory(String& path) {
    return GiveFolder(Platform::GetPicturesDirectory(), path);
}

bool SystemUtils::GetCurrentUserFontsDirectory(String& path) {
    return GiveFolder(Platform::GetUserFontDirectory(), path);
}

bool SystemUtils::GetCurrentUserApplicationDataDirectory(String& path) {
    return GiveFolder(Platform::GetDataHomeDirectory(), path);
}

bool SystemUtils::GetCurrentUserPreferencesDirectory(String& path) {
    return GiveFolder(Platform::GetConfigHomeDirectory(), path);
}

bool SystemUtils::GetCurrentUserTemporaryDirectory(String& path) {
    if (!aTemporaryDirectory[0]) CopyPath(aTemporaryDirectory, Platform::GetTemporaryDirectory());
    return GiveFolder(aTemporaryDirectory, path);
}

// Never asks the platform: the result is false until SetCurrentUserCacheDirectory has stored a
// folder.
bool SystemUtils::GetCurrentUserCacheDirectory(String& path) { return GiveFolder(aCacheDirectory, path); }

void SystemUtils::SetCurrentUserCacheDirectory(const String& path) {
    std::string folder(path.GetText());
    // Removes a single separator, so "/var/tmp/" is stored as "/var/tmp". An empty path, or a lone
    // "/", ends up empty and leaves no cache folder.
    if (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
    CopyPath(aCacheDirectory, folder);
}

bool SystemUtils::GetSystemFontsDirectory(String& path) { return GiveFolder(Platform::GetSystemFontDirectory(), path); }

// GetSystemFontFilePath compares the requested name with this one to decide whether a substitute
// is allowed, so changing it also moves that fallback to another font.
const char* SystemUtils::GetDefaultSystemFontName() { return "Arial"; }

bool SystemUtils::GetSystemFontFilePath(String& path, const String& name) {
    const std::vector<std::string> folders = Platform::GetFontDirectories();
    std::string found;
    // Each search runs only when the ones before it failed, and the condition holds only when all
    // of them did. The order matters: an exact file name beats the substitute, and the family
    // search comes last.
    if (!Platform::FindFontFile(folders, name.GetText(), found) &&
        !(EqualsIgnoringCase(name.GetText(), GetDefaultSystemFontName()) &&
          Platform::FindDefaultFontSubstitute(folders, found)) &&
        !Platform::FindFontFileByFamily(name.GetText(), found))
        return false;
    path = found.c_str();
    return true;
}

u32 SystemUtils::GetType() { return kOSTypeLinux; }

bool SystemUtils::GetVersion(u32& major, u32& minor, u32& revision) {
    // Read into locals first, so the caller's three numbers stay unchanged when the kernel version
    // cannot be read.
    unsigned numbers[3];
    if (!Platform::GetKernelVersion(numbers[0], numbers[1], numbers[2])) return false;
    major = numbers[0];
    minor = numbers[1];
    revision = numbers[2];
    return true;
}

const char* SystemUtils::GetVersionString() {
    if (!aSystemName[0]) CopyName(aSystemName, Platform::GetOSName().c_str());
    return aSystemName;
}

void SystemUtils::SetVersionString(const char* /*text*/) {}

const char* SystemUtils::GetEngineBuildString() {
    // __DATE__ and __TIME__ are fixed when this source file is compiled, so the text moves on only
    // when this file is built again.
    if (!aEngineBuild[0]) FormatBuildString(__DATE__, __TIME__, aEngineBuild);
    return aEngineBuild;
}

// Fills the array exactly: 8 date digits, a dot, 6 time digits and the terminator make 16. Both
// inputs must have the full fixed layout, since they are read at fixed offsets without a length
// check.
void SystemUtils::FormatBuildString(const char* date, const char* time, char (&text)[16]) {
    int month = 0;
    for (int i = 0; i < 12; ++i) {
        if (std::strncmp(date, kMonthNames[i], 3) == 0) month = i + 1;
    }
    const char monthDigits[2] = {static_cast<char>('0' + month / 10), static_cast<char>('0' + month % 10)};
    // Year, month and day in output order, so that build texts sort by time. In "Mmm dd yyyy" the
    // day starts at offset 4 and the year at offset 7.
    const char* const sources[] = {date + 7, monthDigits, date + 4};
    const int counts[] = {4, 2, 2};
    char* out = text;
    for (int part = 0; part < 3; ++part) {
        // __DATE__ pads a one-digit day with a space, so " 5" has to become "05" to keep the width
        // fixed.
        for (int i = 0; i < counts[part]; ++i) *out++ = sources[part][i] == ' ' ? '0' : sources[part][i];
    }
    *out++ = '.';
    // Dropping the two colons leaves six digits: "14:03:09" becomes "140309".
    for (int i = 0; i < 8; ++i) {
        if (time[i] != ':') *out++ = time[i];
    }
    *out = 0;
}

SystemUtils::Language SystemUtils::GetLanguage() {
    // Detection happens only while the language is unknown, so a language that was set or found
    // earlier wins over later locale changes.
    if (eLanguage == kLanguageUnknown) eLanguage = LanguageOfLocale(Platform::GetUserLanguageCode());
    return eLanguage;
}

void SystemUtils::SetLanguage(Language language) { eLanguage = language; }

// Looks at the first two characters for the language, then searches the rest for a region or
// script where that matters. A null, empty or unmatched code leaves the language unknown, and the
// next GetLanguage then takes it from the user's locale.
void SystemUtils::SetLanguage(const char* code) {
    eLanguage = kLanguageUnknown;
    if (!code || !code[0]) return;
    std::string text(code);
    // The comparisons and searches below are case-sensitive and use lower-case text, so "zh-Hant"
    // must first become "zh-hant".
    for (char& c : text) c = TextSearch::ToLower(c);
    for (const LanguageCode& entry : kTwoLetterCodes) {
        if (text.compare(0, 2, entry.szCode) == 0) {
            eLanguage = entry.eLanguage;
            return;
        }
    }
    // These three languages have variants and so are not in the two-letter table. "en-GB" contains
    // "gb" and gives British English, "pt_BR" contains "br" and gives Brazilian Portuguese;
    // without such a mark the general form is chosen.
    if (text.compare(0, 2, "en") == 0) {
        eLanguage = text.find("gb") != std::string::npos ? kLanguageBritishEnglish : kLanguageEnglish;
    } else if (text.compare(0, 2, "pt") == 0) {
        eLanguage = text.find("br") != std::string::npos ? kLanguageBrazilianPortuguese : kLanguagePortuguese;
    } else if (text.compare(0, 2, "zh") == 0) {
        const bool traditional = text.find("tw") != std::string::npos || text.find("hant") != std::string::npos;
        eLanguage = traditional ? kLanguageTraditionalChinese : kLanguageSimplifiedChinese;
    }
}

bool SystemUtils::GetLocalTime(LocalTime& time) {
    const std::time_t now = std::time(nullptr);
    struct tm local;
    if (!localtime_r(&now, &local)) return false;
    // The fields of tm already count years from 1900, months from 0 and weekdays from Sunday, as
    // LocalTime does, so they are copied without an offset.
    time.iYearsSince1900 = static_cast<u16>(local.tm_year);
    time.iMonth = static_cast<u16>(local.tm_mon);
    time.iDayOfWeek = static_cast<u16>(local.tm_wday);
    time.iDayOfMonth = static_cast<u16>(local.tm_mday);
    time.iHours = static_cast<u16>(local.tm_hour);
    time.iMinutes = static_cast<u16>(local.tm_min);
    time.iSeconds = static_cast<u16>(local.tm_sec);
    // std::time gives whole seconds, so there is no fraction to report.
    time.iMilliseconds = 0;
    return true;
}

s64 SystemUtils::GetTimestamp() { return static_cast<s64>(std::time(nullptr)); }

const char* SystemUtils::GetDeviceUniqueIdentifier() {
    // An identifier set by SetDeviceUniqueIdentifier or made earlier is returned as it is, and the
    // machine is not asked.
    if (aDeviceUniqueIdentifier[0]) return aDeviceUniqueIdentifier;
    const std::string machine = Platform::GetMachineId();
    // The temporary String lives until the end of the full expression, so its text stays valid
    // while CopyName reads it. Without a machine identifier the buffer stays empty and the next
    // call tries again.
    if (!machine.empty()) CopyName(aDeviceUniqueIdentifier, DeviceIdentifierOf(machine.c_str()).GetText());
    return aDeviceUniqueIdentifier;
}

void SystemUtils::SetDeviceUniqueIdentifier(const char* text) {
    // An empty text is ignored rather than digested, so it cannot replace an identifier already in
    // use.
    if (!text || !text[0]) return;
    CopyName(aDeviceUniqueIdentifier, DeviceIdentifierOf(text).GetText());
}

const char* SystemUtils::GetDeviceModel() {
    // Goes through the setter, which cuts the text to the buffer and marks it as read. A model set
    // by the host beforehand therefore keeps the platform from being asked; GetDeviceName works
    // the same way.
    if (!bDeviceModelRead) SetDeviceModel(Platform::GetHardwareModel().c_str());
    return aDeviceModel;
}

const char* SystemUtils::GetDeviceName() {
    if (!bDeviceNameRead) SetDeviceName(Platform::GetHostName().c_str());
    return aDeviceName;
}

// Overwrites the buffer that GetDeviceName hands out, so a pointer obtained earlier shows the new
// name. Null changes nothing, while an empty text is stored as the name.
void SystemUtils::SetDeviceName(const char* text) {
    if (!text) return;
    CopyName(aDeviceName, text);
    bDeviceNameRead = true;
}

void SystemUtils::SetDeviceModel(const char* text) {
    if (!text) return;
    CopyName(aDeviceModel, text);
    bDeviceModelRead = true;
}

u32 SystemUtils::GetDeviceProcessorCount() { return Platform::GetProcessorCount(); }

u32 SystemUtils::GetDeviceVideoMemorySize() { return 0; }

const char* SystemUtils::GetDeviceVideoDriverVersionString() { return ""; }

void* SystemUtils::GetJavaVM() { return pJavaVM; }

void SystemUtils::SetJavaVM(void* vm) { pJavaVM = vm; }

void* SystemUtils::GetNaClModuleInstance() { return pNaClModuleInstance; }

void SystemUtils::SetNaClModuleInstance(void* instance) { pNaClModuleInstance = instance; }

void* SystemUtils::GetSPURSInstance() { return nullptr; }

const char* SystemUtils::GetBlackBerryWindowGroupID() { return ""; }

// Only records the setting for GetWakeLock to give back; no system call is made here.
void SystemUtils::SetWakeLock(bool enabled) { bWakeLock = enabled; }

bool SystemUtils::GetWakeLock() { return bWakeLock; }

void SystemUtils::SetUserInterfaceRotation(s32 /*degrees*/) {}

bool SystemUtils::GetClipboardText(String& /*text*/) { return false; }

void SystemUtils::SetClipboardText(const String& /*text*/) {}

void SystemUtils::DisplayFatalErrorMessage(u32 /*message*/, u32 /*detail*/) {}

void SystemUtils::ShowVirtualKeyboard(bool /*show*/) {}

bool SystemUtils::OpenURI(const String& url, const String& /*target*/) { return Platform::OpenURL(url.GetText()); }

}  // namespace EngineCore
}  // namespace Velmora
