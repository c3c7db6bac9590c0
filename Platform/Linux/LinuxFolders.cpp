// The user's folders on Linux, after the XDG base directory rules.
#include "Platform/Linux/LinuxFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

#include "Platform/Linux/LinuxText.h"

namespace Velmora {
namespace Platform {
namespace Linux {

namespace {

std::string GetAccountHomeDirectory() {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    if (size <= 0) size = 16384;
    std::vector<char> buffer(static_cast<size_t>(size));
    struct passwd entry;
    struct passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found) return std::string();
    if (!found->pw_dir || found->pw_dir[0] != '/') return std::string();
    return found->pw_dir;
}

// The home folder followed by relative (which starts with '/'); empty without a home.
std::string GetHomeSubdirectory(const char* relative) {
    const std::string home = GetHomeDirectory();
    if (home.empty()) return home;
    return home == "/" ? std::string(relative) : home + relative;
}

// The variable's folder, else the home folder followed by fallback.
std::string GetBaseDirectory(const char* variable, const char* fallback) {
    const std::string path = GetAbsolutePathVariable(variable);
    return path.empty() ? GetHomeSubdirectory(fallback) : path;
}

}  // namespace

std::string GetHomeDirectory() {
    const std::string path = GetAbsolutePathVariable("HOME");
    return path.empty() ? GetAccountHomeDirectory() : path;
}

std::string GetDataHomeDirectory() { return GetBaseDirectory("XDG_DATA_HOME", "/.local/share"); }

std::string GetConfigHomeDirectory() { return GetBaseDirectory("XDG_CONFIG_HOME", "/.config"); }

std::string GetDocumentsDirectory() { return GetHomeSubdirectory("/Documents"); }

std::string GetPicturesDirectory() { return GetHomeSubdirectory("/Pictures"); }

std::string GetTemporaryDirectory() {
    const std::string path = GetAbsolutePathVariable("TMPDIR");
    return path.empty() ? std::string("/tmp") : path;
}

}  // namespace Linux
}  // namespace Platform
}  // namespace Velmora
