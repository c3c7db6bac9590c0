// CaseInsensitiveLookup: one listing per folder, kept until the next frame, shared by the main
// thread and the file manager's worker under one lock.
#include "EngineCore/LowLevel/Core/Files/CaseInsensitiveLookup.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "EngineCore/LowLevel/Core/Files/FileContext.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "EngineCore/LowLevel/Core/Threads/Thread.h"

namespace Velmora {
namespace EngineCore {

namespace {

// Folder path (with its final '/') -> its entries' names in byte order; an empty list for a folder
// that cannot be read.
typedef std::unordered_map<std::string, std::vector<std::string>> Listings;

Thread::Mutex gLock;

Listings& GetListings() {
    static Listings listings;
    return listings;
}

// The paths whose ambiguity was logged already.
std::set<std::string>& GetReportedPaths() {
    static std::set<std::string> reported;
    return reported;
}

bool Exists(const char* path) {
    struct stat info;
    return stat(path, &info) == 0;
}

bool EqualButForCase(const std::string& a, const char* b, size_t length) {
    if (a.size() != length) return false;
    for (size_t i = 0; i < length; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// Holds gLock.
const std::vector<std::string>& ListFolder(const std::string& folder) {
    Listings& listings = GetListings();
    const Listings::iterator known = listings.find(folder);
    if (known != listings.end()) return known->second;
    std::vector<std::string>& names = listings[folder];
    if (DIR* directory = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(directory)) {
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                names.push_back(entry->d_name);
        }
        closedir(directory);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Holds gLock. real is a folder's path with its final '/': appends the name of its entry that is
// name, or failing that the byte-wise first that is name but for case; false when none is.
// ambiguous is set when several entries differ from name in case only and none is name itself.
bool MatchName(std::string& real, const char* name, size_t length, bool& ambiguous) {
    const std::vector<std::string>& names = ListFolder(real);
    const std::string exact(name, length);
    if (std::binary_search(names.begin(), names.end(), exact)) {
        real += exact;
        return true;
    }
    const std::string* first = nullptr;
    for (const std::string& candidate : names) {
        if (!EqualButForCase(candidate, name, length)) continue;
        if (first) {
            ambiguous = true;
            break;
        }
        first = &candidate;
    }
    if (!first) return false;
    real += *first;
    return true;
}

}  // namespace

bool CaseInsensitiveLookup::Find(const String& path, String& found) {
    if (path.IsEmpty()) return false;
    if (Exists(path.GetText())) {
        found = path;
        return true;
    }
    const String workPath = FileContext::GetWorkPath();
    if (workPath.IsEmpty() || !path.BeginsBy(workPath)) return false;

    std::string real(workPath.GetText());
    if (real.back() != '/') real += '/';
    const char* rest = path.GetText() + workPath.GetCharCount();
    bool ambiguous = false;
    bool matched = true;
    {
        Thread::ScopedLock lock(gLock);
        while (*rest && matched) {
            const char* slash = std::strchr(rest, '/');
            const size_t length = slash ? static_cast<size_t>(slash - rest) : std::strlen(rest);
            const bool special =
                length == 0 || (length == 1 && rest[0] == '.') || (length == 2 && rest[0] == '.' && rest[1] == '.');
            if (special)
                real.append(rest, length);
            else
                matched = MatchName(real, rest, length, ambiguous);
            if (slash) real += '/';
            rest = slash ? slash + 1 : rest + length;
        }
        // Logged below, without the lock: a log callback may do anything.
        ambiguous = matched && ambiguous && GetReportedPaths().insert(path.GetText()).second;
    }
    if (!matched || !Exists(real.c_str())) return false;
    if (ambiguous)
        Log::WarningF(Log::kCategoryLoadSave, "'%s' names several files that differ in case only: '%s' is used",
                      path.GetText(), real.c_str());
    found = real.c_str();
    return true;
}

void CaseInsensitiveLookup::ForgetFolders() {
    Thread::ScopedLock lock(gLock);
    GetListings().clear();
}

}  // namespace EngineCore
}  // namespace Velmora
