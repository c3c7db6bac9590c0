// The player's packs: the default pack of the resource folder, the loading, data and options packs
// and the environment document beside a pack.
#include "Player/Linux/PlayerPacks.h"

#include <dirent.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace Velmora {
namespace Player {
namespace Linux {

namespace {

const char* const kStartupPackName = "KVEStartup.ypk";
const char* const kOptionsPackName = "KVEOptions.ypk";

bool Opens(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    std::fclose(file);
    return true;
}

// The "file://" URL of a file: its folder absolute and canonical, so that every spelling of one
// pack gives one URL (the client keys a game's work folder by it); the name stays as it is, so that
// a link is still known as one.
std::string FileURL(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    char* real = realpath(folder.c_str(), nullptr);
    if (!real) return "file://" + path;
    std::string canonical = real;
    std::free(real);
    if (canonical.back() != '/') canonical += '/';
    return "file://" + canonical + (slash == std::string::npos ? path : path.substr(slash + 1));
}

bool IsPackName(const std::string& name) {
    const size_t size = name.size();
    return size > 4 && name[size - 4] == '.' && strcasecmp(name.c_str() + size - 3, "ypk") == 0;
}

}  // namespace

std::string FindCustomYPK(const std::string& folder) {
    DIR* directory = opendir(folder.empty() ? "." : folder.c_str());
    if (!directory) return "";
    // Folders list their names in no fixed order: the packs are sorted, so that the same one wins
    // on every machine.
    std::vector<std::string> packs;
    while (const dirent* entry = readdir(directory)) {
        const std::string name = entry->d_name;
        if (name != kStartupPackName && name != kOptionsPackName && IsPackName(name)) packs.push_back(name);
    }
    closedir(directory);
    if (packs.empty()) return "";
    return *std::min_element(packs.begin(), packs.end());
}

std::string ResourceRoot() {
    std::vector<char> path(4096);
    for (;;) {
        const ssize_t size = readlink("/proc/self/exe", path.data(), path.size());
        if (size < 0) return "";
        if (static_cast<size_t>(size) < path.size()) {
            const std::string program(path.data(), static_cast<size_t>(size));
            return program.substr(0, program.rfind('/')) + "/../Resources/";
        }
        path.resize(path.size() * 2);
    }
}

bool ChoosePacks(const LaunchSettings& settings, const std::string& resourceRoot, PackChoice& choice, std::FILE* out) {
    choice = PackChoice();
    choice.sRoot = resourceRoot;
    choice.iMode = settings.iMode;
    std::string packPath = settings.sPackPath;
    if (!packPath.empty()) {
        // A pack that opens makes its folder the root; a bare name leaves the root as it is.
        const size_t slash = packPath.rfind('/');
        if (Opens(packPath) && slash != std::string::npos) choice.sRoot = packPath.substr(0, slash + 1);
    } else {
        packPath = FindCustomYPK(choice.sRoot);
    }
    const bool hasPack = !packPath.empty();

    std::string triedLast;
    if (hasPack) {
        const std::string startup = choice.sRoot + kStartupPackName;
        if (Opens(startup)) choice.sLoadingPackURL = FileURL(startup);
        triedLast = packPath;
        if (!Opens(triedLast)) triedLast = choice.sRoot + packPath;
        // A pack that opens nowhere passes as it is given: it may be a URL.
        choice.sDataPackURL = Opens(triedLast) ? FileURL(triedLast) : packPath;
    }

    if (settings.bHasEnvironment) {
        choice.bHasEnvironment = true;
        choice.sEnvironment = settings.sEnvironment;
    } else if (triedLast.size() >= 4) {
        const std::string beside = triedLast.substr(0, triedLast.size() - 3) + "xml";
        if (Opens(beside)) {
            choice.bHasEnvironment = true;
            choice.sEnvironment = FileURL(beside);
        }
    }

    if (choice.iMode != kModePlay || !hasPack) {
        const std::string candidates[] = {kOptionsPackName, choice.sRoot + kOptionsPackName,
                                          PlayerDataFolder() + kOptionsPackName};
        bool found = false;
        for (const std::string& path : candidates) {
            if (!Opens(path)) continue;
            choice.sDataPackURL = FileURL(path);
            found = true;
            break;
        }
        if (!found) {
            std::fputs("cant find data Pack\n", out);
            return false;
        }
        if (!hasPack) {
            choice.iMode = kModeOptions;
            std::fputs("Option Panel mode\n", out);
        }
    }

    if (hasPack) {
        std::fprintf(out, "root : %s\n", choice.sRoot.c_str());
        std::fprintf(out, "Loading Pack : %s\n", choice.sLoadingPackURL.c_str());
        std::fprintf(out, "Data Pack : %s\n", choice.sDataPackURL.c_str());
    }
    return true;
}

}  // namespace Linux
}  // namespace Player
}  // namespace Velmora
