// FileUtils: folder existence, creation, listing and sizes.
#include <dirent.h>
#include <errno.h>
#include <ftw.h>
#include <unistd.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

#include "EngineCore/LowLevel/Core/Files/FileUtils.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Creates, deletes, lists and measures folders. The find and size methods take a FolderListing, a
// snapshot of one folder's entries, and walk it by index; the recursive ones open a further
// listing for each subfolder, so one listing per level is alive at a time. FindFiles and
// FindDirectories append bare names, while FindFilesInDirectory appends paths that begin with the
// given folder. The overloads that take a Pool treat all areas alike.
enum EntryKind { kEntryFile, kEntryFolder, kEntryOther };

// The entries of a folder in alphabetical order; visited from last to first by the callers.
class FolderListing {
public:
    explicit FolderListing(const String& folder) : sFolder(folder) {
        // A failed scandir gives -1, which IsOpen reports; the entry pointer then stays null.
        iCount = scandir(folder.GetText(), &pEntries, nullptr, alphasort);
    }
    // scandir allocates each entry and the array separately, so both are freed. After a failed
    // scan the loop does not run and free ignores the null pointer.
    ~FolderListing() {
        for (int i = 0; i < iCount; ++i) std::free(pEntries[i]);
        std::free(pEntries);
    }
    // A copy would share the entries, and the second destructor would free them again.
    FolderListing(const FolderListing&) = delete;
    FolderListing& operator=(const FolderListing&) = delete;

    bool IsOpen() const { return iCount >= 0; }
    int GetCount() const { return iCount; }
    const char* GetName(int i) const { return pEntries[i]->d_name; }
    bool IsDotOrDotDot(int i) const { return std::strcmp(GetName(i), ".") == 0 || std::strcmp(GetName(i), "..") == 0; }
    String GetPath(int i) const {
        String path = sFolder;
        path += '/';
        path += GetName(i);
        return path;
    }
    // The kind from the listing itself, asking the file system when the listing does not say.
    EntryKind GetKind(int i) const {
        switch (pEntries[i]->d_type) {
            case DT_REG:
                return kEntryFile;
            case DT_DIR:
                return kEntryFolder;
            case DT_UNKNOWN: {
                struct stat info;
                // lstat keeps links out of the file and folder kinds, matching the default case
                // that a link reported by the listing itself falls into.
                if (lstat(GetPath(i).GetText(), &info) != 0) return kEntryOther;
                return S_ISREG(info.st_mode) ? kEntryFile : S_ISDIR(info.st_mode) ? kEntryFolder : kEntryOther;
            }
            default:
                return kEntryOther;
        }
    }

private:
    // A reference, not a copy: the folder string must outlive the listing, because GetPath reads
    // it on each call.
    const String& sFolder;
    struct dirent** pEntries = nullptr;
    int iCount = -1;
};

// The comparison is case-sensitive. For "a.txt" and "txt", the dot is expected at index 5 - 3 - 1
// = 1 and the rest is compared from index 2. The length test comes first because the unsigned
// subtraction would wrap for a shorter name.
bool EndsWithExtension(const char* name, const char* extension, size_t extensionLength) {
    const size_t length = std::strlen(name);
    return length > extensionLength && name[length - extensionLength - 1] == '.' &&
           std::strcmp(name + length - extensionLength, extension) == 0;
}
}  // namespace

// Follows links, so a link to a folder counts as a folder.
bool FileUtils::DirectoryExists(const String& path) {
    struct stat info;
    return !path.IsEmpty() && stat(path.GetText(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool FileUtils::DirectoryExists(Pool, const String& path) { return DirectoryExists(path); }

bool FileUtils::CreateDirectory(const String& path) {
    if (path.IsEmpty()) return false;
    if (DirectoryExists(path)) return true;
    const char* text = path.GetText();
    const u32 count = path.GetCharCount();
    u32 index = 0;
    // Starts behind the drive or root part, so that "C:" or the empty text before a leading slash
    // is not passed to mkdir.
    if (count >= 2 && text[1] == ':')
        index = 3;
    else if (text[0] == '/' || text[0] == '\\')
        index = 1;
    // Makes one folder per separator and the last one at index == count. For "/a/b" the prefixes
    // are "/a" at index 2 and "/a/b" at index 4.
    for (; index <= count; ++index) {
        if (index < count && text[index] != '/' && text[index] != '\\') continue;
        if (index == 0) continue;
        const String prefix = path.Left(index);
        // Parents that exist already give EEXIST, which is expected. Other errors are logged but
        // do not stop the loop; the final DirectoryExists decides the result.
        if (mkdir(prefix.GetText(), 0755) != 0 && errno != EEXIST) {
            Log::WarningF(Log::kCategoryDebug, "Could not create directory: '%s' (errno: %d)", prefix.GetText(), errno);
        }
    }
    return DirectoryExists(path);
}

bool FileUtils::CreateDirectory(Pool, const String& path) { return CreateDirectory(path); }
namespace {
// Removes what nftw visits, contents before their folder; links are removed, never followed.
int RemoveVisited(const char* path, const struct stat*, int, struct FTW*) { return remove(path) == 0 ? 0 : -1; }
}  // namespace

// Without recursive, only an empty folder goes.
bool FileUtils::DeleteDirectory(const String& path, bool recursive) {
    if (path.IsEmpty() || !DirectoryExists(path)) return false;
    if (!recursive) return rmdir(path.GetText()) == 0;
    // FTW_DEPTH visits contents first, since a folder must be empty to be removed, and FTW_PHYS
    // keeps the walk from leaving the tree through links. The first failed removal stops the walk,
    // with earlier entries already gone.
    return nftw(path.GetText(), RemoveVisited, 16, FTW_DEPTH | FTW_PHYS) == 0;
}

bool FileUtils::DeleteDirectory(Pool, const String& path, bool recursive) { return DeleteDirectory(path, recursive); }
bool FileUtils::CopyDirectoryContent(const String&, const String&, bool) { return false; }
bool FileUtils::GetDirectoryFreeSpace(const String&, u32*) { return false; }

bool FileUtils::FindFiles(const String& pattern, Array<String>& out) {
    if (pattern.IsEmpty()) return false;
    const char* text = pattern.GetText();
    const u32 count = pattern.GetCharCount();
    const char* slash = std::strrchr(text, '/');
    const String folder = slash ? pattern.Left(static_cast<u32>(slash - text)) : String(".");
    const bool filtered = text[count - 1] != '*';
    const String filter = filtered && count >= 3 ? pattern.Mid(count - 3, 3) : String();
    FolderListing listing(folder);
    if (!listing.IsOpen()) return false;
    bool appended = false;
    for (int i = listing.GetCount() - 1; i >= 0; --i) {
        const char* name = listing.GetName(i);
        const size_t length = std::strlen(name);
        bool take;
        if (!filtered && name[0] != '.') {
            take = true;
        } else {
            // Accepts names with a dot before their last three characters, and under a filter
            // those three must match: "a.txt" has its dot at index 1. Without a filter only names
            // with a leading dot get here, so "." and ".." are dropped by the length test.
            take = length >= 4 && name[length - 4] == '.' &&
                   (!filtered || std::strcmp(name + length - 3, filter.GetText()) == 0);
        }
        if (take) {
            out.Add(String(name));
            appended = true;
        }
    }
    return appended;
}

bool FileUtils::FindDirectories(const String& folder, Array<String>& out) {
    if (!DirectoryExists(folder)) return false;
    FolderListing listing(folder);
    if (!listing.IsOpen()) return false;
    bool appended = false;
    for (int i = listing.GetCount() - 1; i >= 0; --i) {
        // DirectoryExists needs the full path, as a bare name would be looked up in the current
        // folder. Links to folders are included here.
        if (listing.IsDotOrDotDot(i) || !DirectoryExists(listing.GetPath(i))) continue;
        out.Add(String(listing.GetName(i)));
        appended = true;
    }
    return appended;
}

// Appends matching files and, if recursive, descends into subfolders with the same mask and out
// array. Links are neither files nor folders to GetKind, so they are skipped and a link back to a
// parent cannot cause endless recursion.
bool FileUtils::FindFilesInDirectory(Pool pool, const String& folder, const String& mask, bool recursive,
                                     Array<String>& out) {
    if (folder.IsEmpty()) return false;
    FolderListing listing(folder);
    if (!listing.IsOpen()) return false;
    const char* maskText = mask.GetText();
    const u32 maskCount = mask.GetCharCount();
    const char* dot = std::strrchr(maskText, '.');
    // The extension follows the last dot: "*.sav" filters on "sav". A mask without a dot or ending
    // in '*', such as "*.*", accepts all files.
    const bool filtered = dot && !(maskCount > 0 && maskText[maskCount - 1] == '*');
    const char* extension = filtered ? dot + 1 : "";
    const size_t extensionLength = std::strlen(extension);
    bool appended = false;
    for (int i = listing.GetCount() - 1; i >= 0; --i) {
        if (listing.IsDotOrDotDot(i)) continue;
        const EntryKind kind = listing.GetKind(i);
        if (kind == kEntryFile) {
            if (filtered && !EndsWithExtension(listing.GetName(i), extension, extensionLength)) continue;
            out.Add(listing.GetPath(i));
            appended = true;
        } else if (kind == kEntryFolder && recursive) {
            // The recursive call stands before the ||, because short-circuiting would otherwise
            // skip the remaining subfolders once something was appended.
            appended = FindFilesInDirectory(pool, listing.GetPath(i), mask, recursive, out) || appended;
        }
    }
    return appended;
}

bool FileUtils::GetDirectorySize(Pool pool, const String& folder, u32& size) {
    if (!DirectoryExists(folder)) return false;
    FolderListing listing(folder);
    if (!listing.IsOpen()) return false;
    u32 total = 0;
    for (int i = 0; i < listing.GetCount(); ++i) {
        if (listing.IsDotOrDotDot(i)) continue;
        const String path = listing.GetPath(i);
        u32 part = 0;
        // Folders are tested first, because GetFileSize succeeds on them too and would add the
        // size of the folder entry instead of its contents.
        if (DirectoryExists(path)) {
            // A subfolder that cannot be listed adds nothing and does not fail the whole sum.
            if (GetDirectorySize(pool, path, part)) total += part;
        } else if (GetFileSize(path, part)) {
            total += part;
        }
    }
    size = total;
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
