// Host file-system services: path clean-up and confinement, existence, sizes, times and CRCs of
// files, folder creation and listing, whole-file saves and loads, and the persistent-storage
// interface, which has no storage device on this platform.
#pragma once

#include <cstdio>

#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"

namespace Velmora {
namespace EngineCore {

class Buffer;

class FileUtils {
public:
    // A local date and time; month 0 to 11, day of week 0 (Sunday) to 6.
    struct FileTime {
        u16 iYear;
        u16 iMonth;
        u16 iDayOfWeek;
        u16 iDay;
        u16 iHour;
        u16 iMinute;
        u16 iSecond;
        u16 iMilliseconds;
    };

    // Storage areas; on this platform all of them are the plain file system.
    enum Pool : u32 { kPoolEngine = 0, kPoolCacheAndConfiguration = 1, kPoolPlayerSaves = 2 };

    // Letters, digits and '_' only (the empty name is valid).
    static bool IsValidFileName(const String& name);
    // Drops a leading "file://" and one trailing '/' (a one-character path stays).
    static void ConvertToValidFileName(String& path);
    static void ConvertToValidDirectoryName(String& path);
    // Joins root and an outside name into out, refusing names that could leave root: empty names,
    // absolute names, ".." parts, backslashes, ':' and control characters. "." parts and
    // repeated '/' are dropped.
    static bool ConfinePath(const String& root, const String& name, String& out);

    static bool FileExists(const String& path);
    static bool GetFileSize(const String& path, u32& size);
    // The size of a regular file (a link to one included); false for a folder, a pipe, a device or
    // a socket, whose reading could wait for ever, and for a missing path.
    static bool GetRegularFileSize(const String& path, u64& size);
    static bool ComputeFileCrc32(const String& path, u32& crc);
    // Removes a file (or a link); a folder is left as it is, with a warning, and gives false.
    static bool DeleteFile(const String& path);
    static bool DeleteFile(Pool pool, const String& path);
    static bool CopyFile(const String& from, const String& to, bool overwrite);
    // Opens the path for writing, creating or truncating it (false for an unknown pool).
    static bool FileWritable(Pool pool, const String& path);
    // Whether the path could be written without changing anything now: an existing file must be
    // writable, a new one needs a writable folder.
    static bool CanWriteFile(const String& path);
    // Writes size bytes to a temporary file beside path and renames it over path once every byte
    // is on disk, so that a failed write leaves the previous file as it was. The temporary file's
    // name tells which process wrote it and stays within the folder's name limit (a long target
    // name is cut in it). The first save of the process into a folder removes the temporary files
    // there whose process no longer runs.
    static bool WriteFileSafely(const String& path, const void* data, u32 size);
    // Removes the temporary files that saves into the folder left when their process was killed or
    // crashed, never one of a running process; returns how many were removed.
    static u32 RemoveStaleTemporaryFiles(const String& folder);
    static bool SaveFileBuffer(Pool pool, const String& path, const Buffer& buffer);
    static bool LoadFileBuffer(Pool pool, const String& path, Buffer& buffer);

    static bool GetFileCreationTime(const String& path, FileTime& time);
    static bool GetFileLastAccessTime(const String& path, FileTime& time);
    static bool GetFileLastWriteTime(const String& path, FileTime& time);
    static int CompareFileTime(const FileTime& a, const FileTime& b);
    static int CompareFileTime(const FileTime& a, const FileTime& b, const FileTime& tolerance);
    static int DeltaFileTime(const FileTime& a, const FileTime& b);
    static int DeltaFileTimeFromNow(const FileTime& time);

    static bool DirectoryExists(const String& path);
    static bool DirectoryExists(Pool pool, const String& path);
    // Creates the folder and its missing parents; true when the folder exists afterwards.
    static bool CreateDirectory(const String& path);
    static bool CreateDirectory(Pool pool, const String& path);
    static bool DeleteDirectory(const String& path, bool recursive);
    static bool DeleteDirectory(Pool pool, const String& path, bool recursive);
    static bool CopyDirectoryContent(const String& from, const String& to, bool overwrite);
    static bool GetDirectoryFreeSpace(const String& path, u32* freeSpace);
    // The find operations append names (never clearing out) and are true when they appended any.
    static bool FindFiles(const String& pattern, Array<String>& out);
    static bool FindDirectories(const String& folder, Array<String>& out);
    static bool FindFilesInDirectory(Pool pool, const String& folder, const String& mask, bool recursive,
                                     Array<String>& out);
    static bool GetDirectorySize(Pool pool, const String& folder, u32& size);

    static bool SetPersistentPoolProductID(const String& text);
    static bool SetPersistentPoolProductName(const String& text);
    static bool SetPersistentPoolSavedataTitle(const String& text);
    static bool SetPersistentPoolSavedataDetails(const String& text);
    static bool SetPersistentPoolUserID(u32 id);
    static bool SetPersistentPoolProductParentalLevel(u8 level);
    static bool SetPersistentPoolNuiSkeletonTrackingID(u32 id);
    static bool SetPersistentPoolFailIfExists(bool failIfExists);
    static bool IsPersistentPoolManagerRunning();
    static bool IsPersistentPoolBusy();
    static bool ClearPersistentPoolLastOperationResult();
    static u32 GetPersistentPoolLastOperationResult();
    static u32 GetPersistentPoolLastOperationMissingSpace();
    static void ClosePersistentPoolDevice();
    static bool CheckPersistentPoolDevice();
    static bool CheckPersistentPoolStorageSpace(const String& name);
    static bool CheckPersistentPoolStorageWriteAccess();
    static bool CheckPersistentPoolFileExistence(const String& name);
    static bool CheckPersistentPoolFileValidity(const String& name);
    static bool HasPersistentPoolManager();
    static bool StartPersistentPoolManager(bool start);
    static void UpdatePersistentPoolManager();
    static void UpdatePersistentPool();
};

// Size of an open C file (its position is kept); 0 for a null stream.
u32 _FSIZE(FILE* file);
// Reads count items of size bytes from offset; returns the items read.
u32 _FREAD(void* buffer, u32 size, u32 count, FILE* file, u32 offset);

}  // namespace EngineCore
}  // namespace Velmora
