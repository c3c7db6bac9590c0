// FileUtils: paths, files, whole-file saves and loads, file times.
#include "EngineCore/LowLevel/Core/Files/FileUtils.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "EngineCore/LowLevel/Core/Digests/Crc32.h"
#include "EngineCore/LowLevel/Core/Memory/Buffer.h"
#include "EngineCore/LowLevel/Core/Memory/Memory.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Answers questions about host files and moves whole files between disk and memory. The existence,
// size and time queries share Stat, and file times then pass through ToFileTime into the FileTime
// fields that the comparison and delta methods work on. Saves hand their bytes to WriteFileSafely,
// while the CRC reads the file through _FREAD. No state is kept between calls, so an answer holds
// only for the moment of asking. The size, CRC and time queries set their out parameter only when
// they return true.
const char* const kFileUtilsSourcePath = "EngineCore/LowLevel/Core/FileUtils";

// Follows links, so a link is judged by its target. The info is filled only when this returns
// true.
bool Stat(const String& path, struct stat& info) { return !path.IsEmpty() && stat(path.GetText(), &info) == 0; }

bool ToFileTime(time_t stamp, FileUtils::FileTime& time) {
    struct tm local;
    if (!localtime_r(&stamp, &local)) return false;
    // tm_year counts from 1900, so 124 is stored as 2024. tm_mon already runs from 0 to 11 and is
    // kept that way.
    time.iYear = static_cast<u16>(local.tm_year + 1900);
    time.iMonth = static_cast<u16>(local.tm_mon);
    time.iDayOfWeek = static_cast<u16>(local.tm_wday);
    time.iDay = static_cast<u16>(local.tm_mday);
    time.iHour = static_cast<u16>(local.tm_hour);
    time.iMinute = static_cast<u16>(local.tm_min);
    time.iSecond = static_cast<u16>(local.tm_sec);
    time.iMilliseconds = 0;
    return true;
}

// The compared fields of a FileTime, in order of significance (the day of the week is not one).
void ComparedFields(const FileUtils::FileTime& t, u16 fields[7]) {
    const u16 values[7] = {t.iYear, t.iMonth, t.iDay, t.iHour, t.iMinute, t.iSecond, t.iMilliseconds};
    // The size must come from values: fields is an array parameter, hence a pointer, and its
    // sizeof would be that of a pointer.
    std::memcpy(fields, values, sizeof(values));
}

// The folder part of a path ("." when it has none).
String FolderOf(const String& path) {
    const char* text = path.GetText();
    const char* slash = std::strrchr(text, '/');
    if (!slash) return String(".");
    // The slash of a root entry is itself the folder: "/a.dat" gives "/", where cutting before the
    // slash would leave an empty path. "saves/a.dat" gives "saves".
    if (slash == text) return String("/");
    String folder;
    folder.AddData(static_cast<u32>(slash - text), text);
    return folder;
}
}  // namespace

// The dot is refused too, so "save.dat" is not valid: this checks a bare name, not a path or a
// name with an extension.
bool FileUtils::IsValidFileName(const String& name) {
    for (const char* p = name.GetText(); *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (!letter && !(c >= '0' && c <= '9') && c != '_') return false;
    }
    return true;
}

void FileUtils::ConvertToValidFileName(String& path) {
    if (path.IsEmpty()) return;
    if (path.BeginsBy(String("file://"))) path.RemoveData(0, 7);
    const u32 count = path.GetCharCount();
    if (count <= 1) return;
    if (path.GetText()[count - 1] == '/') path.RemoveData(count - 1, 1);
}

void FileUtils::ConvertToValidDirectoryName(String& path) { ConvertToValidFileName(path); }

// Splits name at '/', checks each part and collects the accepted ones in relative, which is joined
// to root at the end. With root "data", "a/./b//c" gives "data/a/b/c". A refusal leaves out as it
// was.
bool FileUtils::ConfinePath(const String& root, const String& name, String& out) {
    const u32 count = name.GetCharCount();
    const char* text = name.GetText();
    // A length that differs from strlen means a NUL inside the name; system calls would stop there
    // and use another name than the one checked.
    if (count == 0 || std::strlen(text) != count || text[0] == '/') return false;
    String relative;
    for (u32 start = 0; start <= count;) {
        u32 end = start;
        while (end < count && text[end] != '/') ++end;
        const u32 length = end - start;
        const char* part = text + start;
        if (length == 2 && part[0] == '.' && part[1] == '.') return false;
        for (u32 i = 0; i < length; ++i) {
            // Unsigned, because with a signed char the bytes of UTF-8 letters would be negative
            // and fall under the control character test.
            const unsigned char c = static_cast<unsigned char>(part[i]);
            if (c == '\\' || c == ':' || c < 0x20 || c == 0x7F) return false;
        }
        if (length > 0 && !(length == 1 && part[0] == '.')) {
            if (!relative.IsEmpty()) relative += '/';
            relative.AddData(length, part);
        }
        start = end + 1;
    }
    // Names such as "." or "./" have no part left and would mean root itself.
    if (relative.IsEmpty()) return false;
    out = root;
    const u32 rootCount = out.GetCharCount();
    // An empty root gets no slash, which would turn the relative result into an absolute path.
    if (rootCount > 0 && out.GetText()[rootCount - 1] != '/') out += '/';
    out += relative;
    return true;
}

// True for anything that exists, folders included; DirectoryExists tells those apart.
bool FileUtils::FileExists(const String& path) {
    struct stat info;
    return Stat(path, info);
}

bool FileUtils::GetFileSize(const String& path, u32& size) {
    struct stat info;
    if (!Stat(path, info)) return false;
    size = static_cast<u32>(info.st_size);
    return true;
}

bool FileUtils::GetRegularFileSize(const String& path, u64& size) {
    struct stat info;
    if (!Stat(path, info) || !S_ISREG(info.st_mode)) return false;
    size = static_cast<u64>(info.st_size);
    return true;
}

bool FileUtils::ComputeFileCrc32(const String& path, u32& crc) {
    u32 size;
    if (!GetFileSize(path, size)) return false;
    FILE* file = std::fopen(path.GetText(), "rb");
    if (!file) return false;
    u8* block = nullptr;
    if (!AllocArray(block, size, false, kFileUtilsSourcePath, __LINE__, 0)) {
        std::fclose(file);
        return false;
    }
    // An empty file needs no read and counts as complete. A short read, for example of a file that
    // shrank after its size was taken, gives false and leaves crc untouched.
    const bool complete = size == 0 || _FREAD(block, 1, size, file, 0) == size;
    if (complete) crc = Crc32::Compute(size, block, 0);
    FreeArray(block, false);
    std::fclose(file);
    return complete;
}

bool FileUtils::DeleteFile(const String& path) {
    if (path.IsEmpty()) return false;
    if (unlink(path.GetText()) == 0) return true;
    struct stat info;
    // Runs only after unlink failed, to explain the failure. lstat looks at the entry itself, so a
    // link to a folder is not reported as a folder.
    if (lstat(path.GetText(), &info) == 0 && S_ISDIR(info.st_mode))
        Log::WarningF(Log::kCategoryLoadSave, "Could not delete file '%s': it is a folder", path.GetText());
    return false;
}

bool FileUtils::DeleteFile(Pool, const String& path) { return DeleteFile(path); }
bool FileUtils::CopyFile(const String&, const String&, bool) { return false; }

// Success leaves an empty file at path, so an existing file loses its content; CanWriteFile asks
// without touching it.
bool FileUtils::FileWritable(Pool pool, const String& path) {
    if (pool > kPoolPlayerSaves || path.IsEmpty()) return false;
    FILE* file = std::fopen(path.GetText(), "wb");
    if (!file) return false;
    std::fclose(file);
    return true;
}

bool FileUtils::CanWriteFile(const String& path) {
    if (path.IsEmpty()) return false;
    struct stat info;
    if (stat(path.GetText(), &info) == 0) {
        // The folder must be writable even for an existing file, because a save creates a
        // temporary file beside it and renames that over it.
        return S_ISREG(info.st_mode) && access(path.GetText(), W_OK) == 0 &&
               access(FolderOf(path).GetText(), W_OK) == 0;
    }
    // errno still holds the result of stat here and must be tested before access can change it.
    // Only a missing path counts as a new file; other stat errors give false.
    return errno == ENOENT && access(FolderOf(path).GetText(), W_OK) == 0;
}

// The pool plays no part: saves in all areas replace their target through WriteFileSafely.
bool FileUtils::SaveFileBuffer(Pool, const String& path, const Buffer& buffer) {
    return WriteFileSafely(path, buffer.GetData(), buffer.GetSize());
}

bool FileUtils::LoadFileBuffer(Pool, const String& path, Buffer& buffer) {
    return !path.IsEmpty() && buffer.LoadFromFile(path.GetText(), 0, 0);
}

bool FileUtils::GetFileCreationTime(const String& path, FileTime& time) {
    struct stat info;
    return Stat(path, info) && ToFileTime(info.st_ctime, time);
}

bool FileUtils::GetFileLastAccessTime(const String& path, FileTime& time) {
    struct stat info;
    return Stat(path, info) && ToFileTime(info.st_atime, time);
}

bool FileUtils::GetFileLastWriteTime(const String& path, FileTime& time) {
    struct stat info;
    return Stat(path, info) && ToFileTime(info.st_mtime, time);
}

int FileUtils::CompareFileTime(const FileTime& a, const FileTime& b) {
    u16 fa[7], fb[7];
    ComparedFields(a, fa);
    ComparedFields(b, fb);
    for (int i = 0; i < 7; ++i) {
        if (fa[i] != fb[i]) return fa[i] < fb[i] ? -1 : 1;
    }
    return 0;
}

// Each field has its own tolerance, and the first field outside it decides. Nothing carries
// between fields: with a tolerance of 2 seconds and 0 minutes, 10:00:05 equals 10:00:04, but
// 10:01:00 is later than 10:00:59.
int FileUtils::CompareFileTime(const FileTime& a, const FileTime& b, const FileTime& tolerance) {
    u16 fa[7], fb[7], ft[7];
    ComparedFields(a, fa);
    ComparedFields(b, fb);
    ComparedFields(tolerance, ft);
    for (int i = 0; i < 7; ++i) {
        const int d = int(fa[i]) - int(fb[i]);
        if (d < -int(ft[i])) return -1;
        if (d > int(ft[i])) return 1;
    }
    return 0;
}

// A weighted difference kept as the engine has always computed it: a day counts 25200 and a
// year 365 such days; the month is ignored.
int FileUtils::DeltaFileTime(const FileTime& a, const FileTime& b) {
    // Positive when a is the later one. One day and one hour later gives 25200 + 3600 = 28800.
    return (int(a.iYear) - int(b.iYear)) * 9198000 + (int(a.iDay) - int(b.iDay)) * 25200 +
           (int(a.iHour) - int(b.iHour)) * 3600 + (int(a.iMinute) - int(b.iMinute)) * 60 +
           (int(a.iSecond) - int(b.iSecond));
}

int FileUtils::DeltaFileTimeFromNow(const FileTime& time) {
    FileTime now = {};
    ToFileTime(std::time(nullptr), now);
    // The reference lies one day back, so a time equal to the present gives 25200. On the first of
    // a month the day becomes 0, which still fits the u16.
    now.iDay = static_cast<u16>(now.iDay - 1);
    return DeltaFileTime(time, now);
}

u32 _FSIZE(FILE* file) {
    if (!file) return 0;
    const off_t position = ftello(file);
    if (fseeko(file, 0, SEEK_END) != 0) return 0;
    const off_t size = ftello(file);
    fseeko(file, position, SEEK_SET);
    return size < 0 ? 0 : static_cast<u32>(size);
}

// Seeks from the start of the file, so the earlier position does not matter. Only whole items
// count: with 10 bytes left and a size of 4, the result is 2.
u32 _FREAD(void* buffer, u32 size, u32 count, FILE* file, u32 offset) {
    if (!file || fseeko(file, static_cast<off_t>(offset), SEEK_SET) != 0) return 0;
    return static_cast<u32>(std::fread(buffer, size, count, file));
}

}  // namespace EngineCore
}  // namespace Velmora
