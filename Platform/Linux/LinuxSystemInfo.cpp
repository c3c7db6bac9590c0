// What Linux tells about itself and the machine.
#include "Platform/Linux/LinuxSystemInfo.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <climits>
#include <cstring>

#include "Platform/Linux/LinuxText.h"

namespace Velmora {
namespace Platform {
namespace Linux {

namespace {

// An upper bound for each file read here; a larger one is treated like a file that can't be read.
constexpr size_t kMaxSmallFile = 64 * 1024;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads the decimal number at text; false when there is none or it overflows.
bool ReadNumber(const char*& text, unsigned& value) {
    if (!IsDigit(*text)) return false;
    // The wider type lets the check below see an overflow: number is at most UINT_MAX before each
    // step, so ten times that plus 9 still fits. On overflow value is left unchanged, though text
    // has already moved.
    unsigned long long number = 0;
    while (IsDigit(*text)) {
        number = number * 10 + static_cast<unsigned>(*text - '0');
        if (number > UINT_MAX) return false;
        ++text;
    }
    value = static_cast<unsigned>(number);
    return true;
}

// The value part of an os-release line, its quotes and escapes removed.
std::string UnquoteValue(const std::string& raw) {
    // A value that doesn't begin with a quote is returned as it is, backslashes included.
    if (raw.empty() || (raw[0] != '"' && raw[0] != '\'')) return raw;
    const char quote = raw[0];
    std::string value;
    // Ends at the matching quote and drops what follows it; with no closing quote the rest of the
    // line is the value.
    for (size_t i = 1; i < raw.size() && raw[i] != quote; ++i) {
        // Skips the backslash and takes the next character literally, so an escaped quote doesn't
        // end the value. A backslash that is the last character stays as itself.
        if (quote == '"' && raw[i] == '\\' && i + 1 < raw.size()) ++i;
        value += raw[i];
    }
    return value;
}

}  // namespace

bool ParseKernelRelease(const char* release, unsigned& major, unsigned& minor, unsigned& revision) {
    if (!release) return false;
    // Numbers are collected here and copied out at the end, so a failure halfway leaves the
    // caller's outputs unchanged.
    unsigned numbers[3] = {0, 0, 0};
    const char* text = release;
    if (!ReadNumber(text, numbers[0])) return false;
    // A dot counts only with a digit after it: "6.1.0-18-amd64" gives 6, 1, 0 and "6.x" gives 6,
    // 0, 0. Past this test ReadNumber can fail only by overflow.
    for (int i = 1; i < 3 && text[0] == '.' && IsDigit(text[1]); ++i) {
        ++text;
        if (!ReadNumber(text, numbers[i])) return false;
    }
    major = numbers[0];
    minor = numbers[1];
    revision = numbers[2];
    return true;
}

bool GetKernelVersion(unsigned& major, unsigned& minor, unsigned& revision) {
    struct utsname names;
    if (uname(&names) != 0) return false;
    return ParseKernelRelease(names.release, major, minor, revision);
}

std::string FindOSReleaseValue(const std::string& text, const char* key) {
    const size_t keyLength = std::strlen(key);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = TrimBlanks(text.substr(start, end - start));
        // The '=' must follow the key at once and the key must begin the line, so "NAME" doesn't
        // match "PRETTY_NAME=". The size test keeps line[keyLength] in range. The first match
        // wins, even with an empty value.
        if (line.size() > keyLength && line.compare(0, keyLength, key) == 0 && line[keyLength] == '=') {
            return UnquoteValue(line.substr(keyLength + 1));
        }
        start = end + 1;
    }
    return std::string();
}

std::string GetOSNameFromRelease(const std::string& text) {
    const std::string pretty = FindOSReleaseValue(text, "PRETTY_NAME");
    if (!pretty.empty()) return pretty;
    const std::string name = FindOSReleaseValue(text, "NAME");
    if (name.empty()) return "Linux";
    const std::string version = FindOSReleaseValue(text, "VERSION");
    return version.empty() ? name : name + " " + version;
}

std::string GetOSName() {
    std::string text;
    // If both reads fail, text stays empty and the name becomes "Linux".
    if (!ReadSmallFile("/etc/os-release", kMaxSmallFile, text))
        ReadSmallFile("/usr/lib/os-release", kMaxSmallFile, text);
    return GetOSNameFromRelease(text);
}

std::string GetHostName() {
    char name[HOST_NAME_MAX + 1];
    if (gethostname(name, sizeof(name)) != 0) return std::string();
    // POSIX doesn't promise a terminating null when the name is cut to fit the buffer.
    name[HOST_NAME_MAX] = 0;
    return name;
}

std::string GetHardwareModel() {
    std::string product;
    if (ReadSmallFile("/sys/class/dmi/id/product_name", kMaxSmallFile, product)) {
        // Files in sysfs usually end with a line feed. A name of blanks only falls through to the
        // architecture.
        product = TrimBlanks(product);
        if (!product.empty()) return product;
    }
    struct utsname names;
    if (uname(&names) != 0) return std::string();
    return names.machine;
}

unsigned GetProcessorCount() {
    const long count = sysconf(_SC_NPROCESSORS_ONLN);
    // sysconf answers -1 on failure; callers can rely on at least 1.
    return count < 1 ? 1u : static_cast<unsigned>(count);
}

std::string ReadMachineId(const char* path) {
    std::string text;
    if (!ReadSmallFile(path, kMaxSmallFile, text)) return std::string();
    text = TrimBlanks(text);
    // The length is checked after trimming, so a final line feed is fine, while an identifier with
    // hyphens (36 characters) is refused.
    if (text.size() != 32) return std::string();
    for (char c : text) {
        if (!IsDigit(c) && !(c >= 'a' && c <= 'f')) return std::string();
    }
    return text;
}

std::string GetMachineId() {
    const std::string id = ReadMachineId("/etc/machine-id");
    // The second file is also tried when the first exists but holds no valid identifier.
    return id.empty() ? ReadMachineId("/var/lib/dbus/machine-id") : id;
}

}  // namespace Linux
}  // namespace Platform
}  // namespace Velmora
