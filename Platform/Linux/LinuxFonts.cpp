// Font files on Linux: the folders fonts are installed in and the search for a font by name.
#include "Platform/Linux/LinuxFonts.h"

#include <dirent.h>
#include <fontconfig/fontconfig.h>
#include <sys/stat.h>

#include <algorithm>
#include <utility>

#include "Platform/Linux/LinuxFolders.h"
#include "Platform/Linux/LinuxText.h"

namespace Velmora {
namespace Platform {
namespace Linux {

namespace {

// One search: the two file names wanted and what was found of them so far.
struct FontSearch {
    // Whole file names with their extensions, compared without regard to case.
    std::string sTrueTypeName;
    std::string sCollectionName;
    // Kept for the whole search, over all folders; empty until a collection is found.
    std::string sCollectionPath;
    // Folders already searched (device, inode), so that linked folders are searched once.
    std::vector<std::pair<dev_t, ino_t>> aVisited;
};

// Searches folder and below; true (with path) as soon as the TrueType file is found, while the
// first collection file found is kept in the search.
bool SearchFolder(const std::string& folder, FontSearch& search, std::string& path) {
    struct stat info;
    if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
    const std::pair<dev_t, ino_t> identity(info.st_dev, info.st_ino);
    // stat follows links, so besides sparing work this ends a loop of links leading back to a
    // parent folder, where the recursion would otherwise go round.
    if (std::find(search.aVisited.begin(), search.aVisited.end(), identity) != search.aVisited.end()) return false;
    search.aVisited.push_back(identity);

    DIR* directory = opendir(folder.c_str());
    if (!directory) return false;
    std::vector<std::string> names;
    while (const dirent* entry = readdir(directory)) {
        const std::string name(entry->d_name);
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(directory);
    // readdir gives no fixed order; sorting makes the same file win on each run when several
    // match.
    std::sort(names.begin(), names.end());

    for (const std::string& name : names) {
        const std::string child = folder + "/" + name;
        // Reuses info, whose identity was copied above. A dangling link fails here and is skipped.
        if (stat(child.c_str(), &info) != 0) continue;
        if (S_ISDIR(info.st_mode)) {
            if (SearchFolder(child, search, path)) return true;
            continue;
        }
        if (!S_ISREG(info.st_mode)) continue;
        if (EqualsIgnoringCase(name.c_str(), search.sTrueTypeName.c_str())) {
            path = child;
            return true;
        }
        // The first collection stays, and the search goes on because a TrueType file found later
        // still wins.
        if (search.sCollectionPath.empty() && EqualsIgnoringCase(name.c_str(), search.sCollectionName.c_str())) {
            search.sCollectionPath = child;
        }
    }
    return false;
}

}  // namespace

const char* GetSystemFontDirectory() { return "/usr/share/fonts"; }

std::string GetUserFontDirectory() {
    const std::string data = GetDataHomeDirectory();
    return data.empty() ? data : data + "/fonts";
}

std::vector<std::string> GetFontDirectories() {
    std::vector<std::string> folders;
    // FindFontFile searches in the order given, so the system's folders come before the user's.
    folders.push_back(GetSystemFontDirectory());
    folders.push_back("/usr/local/share/fonts");
    const std::string user = GetUserFontDirectory();
    if (!user.empty()) folders.push_back(user);
    const std::string home = GetHomeDirectory();
    if (!home.empty()) folders.push_back(home + "/.fonts");
    return folders;
}

// A TrueType file in the last folder beats a collection in the first, since the collection is used
// once all folders are done. path is written on success alone.
bool FindFontFile(const std::vector<std::string>& folders, const char* name, std::string& path) {
    if (!name || !name[0]) return false;
    FontSearch search;
    search.sTrueTypeName = std::string(name) + ".ttf";
    search.sCollectionName = std::string(name) + ".ttc";
    for (const std::string& folder : folders) {
        if (SearchFolder(folder, search, path)) return true;
    }
    if (search.sCollectionPath.empty()) return false;
    path = search.sCollectionPath;
    return true;
}

bool FindDefaultFontSubstitute(const std::vector<std::string>& folders, std::string& path) {
    // Each try goes through all folders, so the second name is looked for when the first is
    // nowhere.
    return FindFontFile(folders, "LiberationSans-Regular", path) || FindFontFile(folders, "DejaVuSans", path);
}

// Compares without spaces and ASCII case, so "DejaVu Sans" equals "dejavusans"; a null name
// matches nothing.
bool FamilyNamesMatch(const char* a, const char* b) {
    if (!a || !b) return false;
    for (;;) {
        while (*a == ' ') ++a;
        while (*b == ' ') ++b;
        // Reached past any spaces: the names match if both end here, so trailing spaces do not
        // count.
        if (!*a || !*b) return !*a && !*b;
        const char ca = (*a >= 'A' && *a <= 'Z') ? static_cast<char>(*a - 'A' + 'a') : *a;
        const char cb = (*b >= 'A' && *b <= 'Z') ? static_cast<char>(*b - 'A' + 'a') : *b;
        if (ca != cb) return false;
        ++a;
        ++b;
    }
}

bool FindFontFileByFamily(const char* name, std::string& path) {
    if (!name || !name[0]) return false;
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return false;
    bool found = false;
    FcPattern* pattern = FcPatternCreate();
    if (pattern && FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name))) {
        // fontconfig expects both substitutions on the pattern before matching.
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        // The match is the nearest font installed, whatever its family, so the family is checked
        // before the file is taken.
        FcPattern* match = FcFontMatch(config, pattern, &result);
        if (match) {
            FcChar8* family = nullptr;
            bool sameFamily = false;
            // A font may carry several family names, for example in different languages; one equal
            // name is enough.
            for (int i = 0; !sameFamily && FcPatternGetString(match, FC_FAMILY, i, &family) == FcResultMatch; ++i)
                sameFamily = FamilyNamesMatch(reinterpret_cast<const char*>(family), name);
            FcChar8* file = nullptr;
            if (sameFamily && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
                // Copied into path because the string belongs to match, which is destroyed below.
                path = reinterpret_cast<const char*>(file);
                found = true;
            }
            FcPatternDestroy(match);
        }
    }
    if (pattern) FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    return found;
}

}  // namespace Linux
}  // namespace Platform
}  // namespace Velmora
