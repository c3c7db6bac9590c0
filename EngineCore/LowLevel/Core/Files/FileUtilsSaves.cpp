// FileUtils: whole-file saves through a temporary file beside the target, and the removal of the
// temporary files that saves of processes no longer running left behind.
#include "EngineCore/LowLevel/Core/Files/FileUtils.h"

#include <dirent.h>
#include <errno.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <unordered_set>

#include "EngineCore/LowLevel/Core/System/Log.h"
#include "EngineCore/LowLevel/Core/Threads/Thread.h"

namespace Velmora {
namespace EngineCore {

namespace {

// A save writes "<target>.tmp-<boot>-<pid>-<start>-XXXXXX" (the last six characters are
// mkstemp's): the first 8 hex digits of the kernel's boot id, the writer's process id and its
// start time in clock ticks since boot. A process id reused by another process comes with
// another start time, and one of an earlier boot with another boot marker. The target's name is
// cut, at a character's start, when the whole would pass the longest name the folder allows.
const char kTemporaryMarker[] = ".tmp-";
constexpr u32 kBootMarkerLength = 8;
constexpr u32 kUniqueSuffixLength = 6;
constexpr u32 kStartTimeField = 22;  // of /proc/<pid>/stat

struct Writer {
    char aBoot[kBootMarkerLength + 1];
    long iPid;
    unsigned long long iStart;
};

bool ReadBootMarker(char marker[kBootMarkerLength + 1]) {
    FILE* file = std::fopen("/proc/sys/kernel/random/boot_id", "r");
    if (!file) return false;
    char text[64] = {};
    const bool read = std::fgets(text, sizeof(text), file) != nullptr;
    std::fclose(file);
    if (!read) return false;
    for (u32 i = 0; i < kBootMarkerLength; ++i) {
        if (!std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
        marker[i] = text[i];
    }
    marker[kBootMarkerLength] = 0;
    return true;
}

// The state letter and start time of a process; false when it cannot be examined.
bool ReadProcess(long pid, char& state, unsigned long long& start) {
    char path[64];
    std::snprintf(path, sizeof(path), "/proc/%ld/stat", pid);
    FILE* file = std::fopen(path, "r");
    if (!file) return false;
    char line[1024];
    const size_t length = std::fread(line, 1, sizeof(line) - 1, file);
    std::fclose(file);
    line[length] = 0;
    // The command name, in parentheses, may hold anything: fields are counted from its end,
    // where field 3 (the state) follows the first space.
    const char* field = std::strrchr(line, ')');
    if (!field || field[1] != ' ') return false;
    state = field[2];
    for (u32 number = 2; number < kStartTimeField && field; ++number) field = std::strchr(field + 1, ' ');
    if (!field || !std::isdigit(static_cast<unsigned char>(field[1]))) return false;
    start = std::strtoull(field + 1, nullptr, 10);
    return true;
}

bool DescribeSelf(Writer& self) {
    char state;
    self.iPid = static_cast<long>(getpid());
    return ReadBootMarker(self.aBoot) && ReadProcess(self.iPid, state, self.iStart);
}

// Reads decimal digits up to the terminator; false for none or for a number too long to be one.
bool ReadNumber(const char*& text, char terminator, unsigned long long& value) {
    const char* start = text;
    value = 0;
    while (std::isdigit(static_cast<unsigned char>(*text)) && text - start < 20) value = value * 10 + (*text++ - '0');
    if (text == start || *text != terminator) return false;
    ++text;
    return true;
}

// The writer named by what follows the marker in a temporary file's name.
bool ParseWriter(const char* text, Writer& writer) {
    for (u32 i = 0; i < kBootMarkerLength; ++i) {
        if (!std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
        writer.aBoot[i] = text[i];
    }
    writer.aBoot[kBootMarkerLength] = 0;
    text += kBootMarkerLength;
    if (*text++ != '-') return false;
    unsigned long long pid;
    if (!ReadNumber(text, '-', pid) || pid == 0 || pid > 0x7FFFFFFF || !ReadNumber(text, '-', writer.iStart))
        return false;
    writer.iPid = static_cast<long>(pid);
    return std::strlen(text) == kUniqueSuffixLength;
}

// A writer is gone when it ran in another boot, when no process has its id, when the process of
// that id started at another time, or when it has ended and only waits to be reaped. A process
// that cannot be examined counts as running.
bool IsWriterGone(const Writer& writer, const char* boot) {
    if (std::strcmp(writer.aBoot, boot) != 0) return true;
    if (kill(static_cast<pid_t>(writer.iPid), 0) != 0 && errno == ESRCH) return true;
    char state;
    unsigned long long start;
    if (!ReadProcess(writer.iPid, state, start)) return false;
    return start != writer.iStart || state == 'Z' || state == 'X';
}

// Splits a path into its folder ("." when it has none) and the offset of its last component.
u32 SplitPath(const String& path, String& folder) {
    const char* text = path.GetText();
    const char* slash = std::strrchr(text, '/');
    if (!slash) {
        folder = ".";
        return 0;
    }
    folder.Empty();
    folder.AddData(slash == text ? 1 : static_cast<u32>(slash - text), text);
    return static_cast<u32>(slash + 1 - text);
}

// The writer of a folder entry that is a save's temporary file: what follows the entry's last
// marker (the characters mkstemp adds hold no '.').
bool ParseTemporaryName(const char* name, Writer& writer) {
    const char* marker = nullptr;
    for (const char* found = std::strstr(name, kTemporaryMarker); found;
         found = std::strstr(found + 1, kTemporaryMarker))
        marker = found;
    return marker && ParseWriter(marker + sizeof(kTemporaryMarker) - 1, writer);
}

// Removes the folder's temporary files whose writer is gone, counting them; false when the folder
// cannot be listed.
bool RemoveStaleTemporaryFilesIn(const String& folder, const char* boot, u32& removed) {
    removed = 0;
    DIR* directory = opendir(folder.GetText());
    if (!directory) return false;
    while (const dirent* item = readdir(directory)) {
        Writer writer;
        if (!ParseTemporaryName(item->d_name, writer) || !IsWriterGone(writer, boot)) continue;
        String stale = folder;
        stale += "/";
        stale += item->d_name;
        if (unlink(stale.GetText()) == 0) {
            Log::MessageF(Log::kCategoryDebug, "Removed the temporary file of an interrupted save: '%s'",
                          stale.GetText());
            ++removed;
        }
    }
    closedir(directory);
    return true;
}

// The folders this process has saved into, as their paths were written. Each is listed for stale
// temporary files once, at the first save into it: those that matter were left by runs that ended
// before, and a save of this run removes its own temporary file when it fails. The lock is taken
// because the file manager's worker saves too. Made at the first save and never destroyed, so that
// a save from an object destroyed at exit finds it still there.
struct CleanedFolders {
    Thread::Mutex oLock;
    std::unordered_set<std::string> oPaths;
};

CleanedFolders* GetCleanedFolders() {
    static CleanedFolders* const folders = new (std::nothrow) CleanedFolders();
    return folders;
}

void RemoveStaleTemporaryFilesOnce(const String& folder, const char* boot) {
    CleanedFolders* cleaned = GetCleanedFolders();
    const std::string key(folder.GetText());
    if (cleaned) {
        Thread::ScopedLock lock(cleaned->oLock);
        if (cleaned->oPaths.count(key) != 0) return;
    }
    u32 removed;
    if (!RemoveStaleTemporaryFilesIn(folder, boot, removed) || !cleaned) return;
    Thread::ScopedLock lock(cleaned->oLock);
    cleaned->oPaths.insert(key);
}

// The longest file name the folder allows.
long NameLimit(const String& folder) {
    const long limit = pathconf(folder.GetText(), _PC_NAME_MAX);
    return limit > 0 ? limit : NAME_MAX;
}

// How many bytes of the name to keep before a suffix so that both fit the limit; a cut never
// splits a UTF-8 character.
u32 KeptNameLength(const char* name, u32 length, long limit, u32 suffixLength) {
    const long room = limit - static_cast<long>(suffixLength);
    if (static_cast<long>(length) <= room) return length;
    u32 kept = room > 0 ? static_cast<u32>(room) : 0;
    while (kept > 0 && (static_cast<unsigned char>(name[kept]) & 0xC0) == 0x80) --kept;
    return kept;
}

}  // namespace

u32 FileUtils::RemoveStaleTemporaryFiles(const String& folder) {
    char boot[kBootMarkerLength + 1];
    u32 removed = 0;
    if (!folder.IsEmpty() && ReadBootMarker(boot)) RemoveStaleTemporaryFilesIn(folder, boot, removed);
    return removed;
}

bool FileUtils::WriteFileSafely(const String& path, const void* data, u32 size) {
    if (path.IsEmpty() || (size > 0 && !data)) return false;
    String folder;
    const u32 nameStart = SplitPath(path, folder);
    char suffix[96];
    Writer self;
    const bool described = DescribeSelf(self);
    if (described) RemoveStaleTemporaryFilesOnce(folder, self.aBoot);
    const int suffixLength =
        described ? std::snprintf(suffix, sizeof(suffix), "%s%s-%ld-%llu-XXXXXX", kTemporaryMarker, self.aBoot,
                                  self.iPid, self.iStart)
                  : std::snprintf(suffix, sizeof(suffix), "%sXXXXXX", kTemporaryMarker);
    if (suffixLength < 0 || static_cast<size_t>(suffixLength) >= sizeof(suffix)) return false;
    const char* target = path.GetText() + nameStart;
    const u32 kept = KeptNameLength(target, static_cast<u32>(std::strlen(target)), NameLimit(folder),
                                    static_cast<u32>(suffixLength));
    char name[4096];
    const int length =
        std::snprintf(name, sizeof(name), "%.*s%s", static_cast<int>(nameStart + kept), path.GetText(), suffix);
    if (length < 0 || static_cast<size_t>(length) >= sizeof(name)) return false;
    bool written = false;
    const int descriptor = mkstemp(name);
    if (descriptor >= 0) {
        FILE* file = fdopen(descriptor, "wb");
        if (!file) {
            close(descriptor);
        } else {
            written = size == 0 || std::fwrite(data, 1, size, file) == size;
            written = std::fflush(file) == 0 && written;
            written = fsync(descriptor) == 0 && written;
            written = std::fclose(file) == 0 && written;
        }
        // Keep the permissions the file had, or give a new one the usual ones.
        struct stat info;
        const mode_t mode = stat(path.GetText(), &info) == 0 ? (info.st_mode & 07777) : 0644;
        written = written && chmod(name, mode) == 0 && std::rename(name, path.GetText()) == 0;
        if (!written) std::remove(name);
    }
    return written;
}

}  // namespace EngineCore
}  // namespace Velmora
