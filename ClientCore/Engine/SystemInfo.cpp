// The client's system questions: descriptions, folders, the game's folder key, preferences and
// cache file names.
#include "ClientCore/Engine/SystemInfo.h"

#include <cstdlib>
#include <cstring>

#include "ClientCore/Engine/Config.h"
#include "EngineCore/LowLevel/Core/Digests/Crc32.h"
#include "EngineCore/LowLevel/Core/System/SystemUtils.h"

namespace Velmora {
namespace ClientCore {

using namespace EngineCore;

// A malloc copy owned by this class: SetAppKey frees and replaces it, and null means that no key
// is set.
char* SystemInfo::szAppKey = nullptr;

namespace {

const char kNotAvailable[] = "N/A";

// base followed by relative; empty when base is unknown or the root, so that nothing is ever
// made directly under "/".
String FolderBelow(bool known, const String& base, const char* relative) {
    if (!known || base.IsEmpty() || base == String("/")) return String();
    String folder(base);
    folder += relative;
    return folder;
}

// Only composes the path: a base of "/home/u/.config" gives
// "/home/u/.config/Quellmark/Player/Preferences.cfg". An empty result tells the callers to leave
// the store alone.
String PreferencesFile() {
    String base;
    const bool known = SystemUtils::GetCurrentUserPreferencesDirectory(base);
    return FolderBelow(known, base, "/Quellmark/Player/Preferences.cfg");
}

bool HasLineEnd(const char* text) { return std::strpbrk(text, "\r\n") != nullptr; }

// Whether name can be stored as the key of one line and found again.
bool IsStorableName(const char* name) {
    // The null and empty tests come first because the later ones read the text.
    return name && name[0] && name[0] != '[' && !std::strchr(name, '=') && !HasLineEnd(name);
}

bool WritePreference(const char* name, const String& value) {
    // Refused before the file is touched, so a bad name or value leaves the stored preferences as
    // they are.
    if (!IsStorableName(name) || HasLineEnd(value.GetText())) return false;
    const String file = PreferencesFile();
    if (file.IsEmpty()) return false;
    Config preferences(true, file);
    // Save runs only once the store has taken the value; a result of 0 or less counts as a failed
    // write.
    return preferences.SetStringValue(String(name), value) && preferences.Save() > 0;
}

}  // namespace

unsigned SystemInfo::GetNumberOfProcessors() { return 1; }

String SystemInfo::GetProcessorType(unsigned) { return String(kNotAvailable); }

String SystemInfo::GetProcessorSpeed(unsigned) { return String(kNotAvailable); }

String SystemInfo::GetTotalRAM() { return String(kNotAvailable); }

String SystemInfo::GetDisplaySettings() { return String(kNotAvailable); }

String SystemInfo::GetOSVersion() {
    // Left unset on purpose of the out-parameters: they are read only when GetVersion succeeds.
    u32 major;
    u32 minor;
    u32 revision;
    String text;
    if (SystemUtils::GetVersion(major, minor, revision)) {
        text.Format("Linux (%u.%u.%u)", major, minor, revision);
    } else {
        text = "Linux";
    }
    return text;
}

String SystemInfo::GetEngineDirectory() {
    String base;
    const bool known = SystemUtils::GetCurrentUserApplicationDataDirectory(base);
    return FolderBelow(known, base, "/Quellmark/Player/");
}

String SystemInfo::GetWorkDirectory() {
    String base;
    const bool known = SystemUtils::GetCurrentUserApplicationDataDirectory(base);
    return FolderBelow(known, base, "/Quellmark/");
}

void SystemInfo::SetAppKey(const String& key) {
    std::free(szAppKey);
    // Cleared at once, so that an empty key or a failed allocation leaves no key instead of a
    // pointer to freed memory.
    szAppKey = nullptr;
    if (key.IsEmpty()) return;
    // One byte more for the terminator: a key of "abc" takes 4 bytes.
    const size_t size = std::strlen(key.GetText()) + 1;
    szAppKey = static_cast<char*>(std::malloc(size));
    if (szAppKey) std::memcpy(szAppKey, key.GetText(), size);
}

String SystemInfo::GetAppKey() { return szAppKey ? String(szAppKey) : String(); }

bool SystemInfo::GetIntRegKey(int, const char*, const char* name, int& value) {
    const String file = PreferencesFile();
    // True even without a file or a name, so the result does not tell whether anything was read;
    // callers put their default in value beforehand.
    if (file.IsEmpty() || !name) return true;
    Config preferences(true, file);
    preferences.GetIntValue(String(name), value);
    return true;
}

bool SystemInfo::WriteIntRegKey(int, const char*, const char* name, int value) {
    String text;
    // Stored as decimal text, so integers pass through the same checks and file as strings.
    text.Format("%i", value);
    return WritePreference(name, text);
}

bool SystemInfo::GetStringRegKey(int, const char*, const char* name, String& value) {
    const String file = PreferencesFile();
    if (file.IsEmpty() || !name) return true;
    Config preferences(true, file);
    preferences.GetStringValue(String(name), value);
    return true;
}

bool SystemInfo::WriteStringRegKey(int, const char*, const char* name, const String& value) {
    return WritePreference(name, value);
}

bool SystemInfo::GetProxySettings(String*, int*) { return false; }

String SystemInfo::ComputeKeyFileName(const String& text) {
    const u32 count = text.GetCharCount();
    const char* bytes = text.GetText();
    u32 first = 0;
    u32 second = 0;
    // Half of one byte would be 0, so a single byte goes whole into the first sum and the second
    // stays 0.
    if (count == 1) {
        first = Crc32::Compute(1, bytes);
    } else if (count >= 2) {
        // An odd count gives its extra byte to the second part: for "abcde" half is 2, and the
        // sums cover "ab" and "cde".
        const u32 half = count / 2;
        first = Crc32::Compute(half, bytes);
        second = Crc32::Compute(count - half, bytes + half);
    }
    String name;
    // Zero padding keeps each name at 17 characters; an empty text gives sixteen zeros and the
    // "1". Another split or format would no longer find files cached under the present names.
    name.Format("%.8x%.8x1", first, second);
    return name;
}

}  // namespace ClientCore
}  // namespace Velmora
