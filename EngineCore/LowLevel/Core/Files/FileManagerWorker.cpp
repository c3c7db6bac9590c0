// FileManager's worker thread: locates and reads preloads, checks packs, performs writes and
// refills the buffers of streamed files. It reports back through entry flags and bWriteDone only;
// the main thread picks the results up in Update.
#include <unistd.h>

#include <cstring>

#include "EngineCore/LowLevel/Core/Files/CaseInsensitiveLookup.h"
#include "EngineCore/LowLevel/Core/Files/File.h"
#include "EngineCore/LowLevel/Core/Files/FileContext.h"
#include "EngineCore/LowLevel/Core/Files/FileManager.h"
#include "EngineCore/LowLevel/Core/Files/FileUtils.h"
#include "EngineCore/LowLevel/Core/Files/PakFile.h"

namespace Velmora {
namespace EngineCore {

namespace {
constexpr u32 kSleepMicroseconds = 1000;

// Largest piece the worker reads from a disk file at once.
constexpr u32 kReadChunkSize = 262144;

// prefix + name into out; false (out unchanged) when it does not fit.
template <u32 N>
bool BuildPath(StaticString<N>& out, const char* prefix, const char* name) {
    const size_t prefixLength = std::strlen(prefix);
    if (prefixLength + std::strlen(name) + 1 > N) return false;
    out = prefix;
    if (prefixLength == 0) out = name;
    else out += name;
    return true;
}
}  // namespace

// A stream whose buffer is full gives no work, yet its reader may drain it at any moment with no
// request to wake a paused worker: the worker stays awake while streams are registered.
bool FileManager::HasStreamFiles() {
    Thread::ScopedLock lock(oStreamListMutex);
    return aStreamFiles.GetCount() > 0;
}

int FileManager::Run() {
    if (GetWantStop()) return 0;
    while (!GetWantStop()) {
        bool worked = false;
        if (!GetWantStop()) worked = ProcessAsyncLoad() || worked;
        if (!GetWantStop()) worked = ProcessAsyncValidate() || worked;
        if (!GetWantStop()) worked = ProcessAsyncWrite() || worked;
        if (!GetWantStop()) worked = ProcessAsyncStream() || worked;
        usleep(kSleepMicroseconds);
        // Read after this turn's steps and before the lock: a request or a hand-over that came
        // after the steps rearms the clock at this reading or later, so the worker stays awake.
        const double now = Now();
        {
            // A request rearms the clock under the same lock, so it either sees the pause
            // request and resumes the worker, or the worker sees the new reading and stays awake.
            // (Lock order: oIdleMutex, then oStreamListMutex.)
            Thread::ScopedLock lock(oIdleMutex);
            if (worked)
                fIdleSince = now;
            else if (now - fIdleSince > kIdleSeconds && !HasStreamFiles())
                SetWantPause();
        }
        CheckWantPause();
    }
    return 0;
}

// --- preloads ------------------------------------------------------------------------------

template <typename Ask>
bool FileManager::WorkerWalkPacks(const String& name, Ask ask) {
    if (name.GetLength() > kPathCapacity) return false;
    sPreloadFileName = name.GetText();
    for (u32 i = aPakFiles.GetCount(); i-- > 0 && !GetWantStop();) {
        PakFile& pak = *aPakFiles[i];
        const String& friendly = pak.GetFriendlyName();
        if (!friendly.IsEmpty()) {
            // A friendly name too long for the buffers routes nothing.
            if (friendly.GetLength() + 1 > kPathCapacity) continue;
            sPackFriendlyName = friendly.GetText();
            sPackName = friendly.GetText();
            sPackName += "/";
            if (sPreloadFileName.FindFirst(sPackName.GetBuffer()) == kInvalidIndex) continue;
            const u32 at = sPreloadFileName.FindFirst(sPackFriendlyName.GetBuffer());
            if (at != kInvalidIndex) {
                const StaticString<kPathCapacity> rest(sPreloadFileName.GetBuffer() + at + friendly.GetCharCount() + 1);
                sPreloadFileName = rest.GetBuffer();
            }
        }
        if (ask(pak)) return true;
    }
    return false;
}

// Opens prefix + name; an empty file is closed again and left to the packs. True when a file was
// found, ending the disk search.
bool FileManager::OpenOnDisk(const char* prefix, const char* name, FileEntry& entry) {
    if (!BuildPath(sPreloadFileName, prefix, name)) return false;
    FILE* file = std::fopen(sPreloadFileName.GetBuffer(), "rb");
    String onDisk;
    if (!file && CaseInsensitiveLookup::Find(String(sPreloadFileName.GetBuffer()), onDisk))
        file = std::fopen(onDisk.GetText(), "rb");
    if (!file) return false;
    entry.iFileLength = _FSIZE(file);
    if (entry.iFileLength == 0)
        std::fclose(file);
    else
        entry.pFileHandle = file;
    return true;
}

// Holds oPreloadMutex.
void FileManager::LocatePreload(FileEntry& entry) {
    const String& workPath = FileContext::GetWorkPath();
    const char* name = entry.sEntryName.GetText();
    const char* slash = std::strchr(name, '/');
    if (!OpenOnDisk(workPath.GetText(), name, entry) && !(slash && OpenOnDisk(workPath.GetText(), slash + 1, entry)))
        OpenOnDisk("", name, entry);
    if (entry.iFileLength == 0) {
        Thread::ScopedLock packs(oPakFileListWorkerMutex);
        WorkerWalkPacks(entry.sEntryName, [this, &entry](PakFile& pak) {
            const String lookup(sPreloadFileName.GetBuffer());
            return pak.GetLengthFile(lookup, entry.iPakLength, entry.iFileLength) && entry.iFileLength != 0;
        });
    }
    if (entry.iFileLength == 0) entry.iFileLength = kNotFound;
}

// Holds oWriteMutex. Writes carry their path as the caller gave it, preloads their name relative
// to the work path.
bool FileManager::IsPreloadBeingWritten(const String& name) const {
    const FileEntry* current = pCurrentWrite.load();
    if (current && RelativeName(current->sEntryName) == name) return true;
    for (u32 i = 0; i < oWriteQueue.GetCount(); ++i) {
        const FileEntry* entry = *oWriteQueue.ItemAt(i);
        if (entry && RelativeName(entry->sEntryName) == name) return true;
    }
    return false;
}

void FileManager::LocatePreloads() {
    Thread::ScopedLock lock(oPreloadMutex);
    for (u32 i = 0; i < oPreloadQueue.GetCount() && !GetWantStop(); ++i) {
        FileEntry* entry = *oPreloadQueue.ItemAt(i);
        if (!entry || entry->iFileLength != 0 || entry->HasFlag(FileEntry::kFlagCancelled)) continue;
        // A file with a pending write is located once the write is over.
        bool writing;
        {
            Thread::ScopedLock write(oWriteMutex);
            writing = IsPreloadBeingWritten(entry->sEntryName);
        }
        if (!writing) LocatePreload(*entry);
    }
}

// Holds oCurrentPreloadMutex. The data's capacity is the size found when the file was located:
// fewer bytes (the file shrank, no pack could deliver), or a file that grew since, fail the read.
void FileManager::ReadPreload(FileEntry& entry) {
    Buffer& data = entry.oFileData;
    bool complete = false;
    if (entry.iPakLength != 0) {
        Thread::ScopedLock packs(oPakFileListWorkerMutex);
        const bool found = WorkerWalkPacks(entry.sEntryName, [this, &entry](PakFile& pak) {
            return pak.StaticOpenFile(sPreloadFileName, &entry.oPakData, &entry.oFileData, 0, 0);
        });
        complete = found && data.GetSize() == entry.iFileLength;
    } else if (entry.pFileHandle) {
        // Straight into the reserved memory: the read allocates nothing.
        while (data.GetSize() < data.GetCapacity()) {
            const u32 room = data.GetCapacity() - data.GetSize();
            const u32 count = room < kReadChunkSize ? room : kReadChunkSize;
            const u32 got = _FREAD(data.GetData() + data.GetSize(), 1, count, entry.pFileHandle, data.GetSize());
            if (got == 0) break;
            data.SetDataSize(data.GetSize() + got);
        }
        u8 extra;
        const bool grew = _FREAD(&extra, 1, 1, entry.pFileHandle, data.GetSize()) != 0;
        complete = !grew && data.GetSize() == entry.iFileLength;
    }
    if (entry.pFileHandle) std::fclose(entry.pFileHandle);
    entry.pFileHandle = nullptr;
    entry.SetFlags(complete ? FileEntry::kFlagDone : FileEntry::kFlagFailed);
}

bool FileManager::ProcessAsyncLoad() {
    LocatePreloads();
    if (!pCurrentPreload.load()) return false;
    if (!oCurrentPreloadMutex.TryLock()) return true;
    FileEntry* entry = pCurrentPreload.load();
    bool worked = false;
    if (entry && !entry->HasFlag(FileEntry::kFlagDone | FileEntry::kFlagFailed) &&
        entry->iFileLength == entry->oFileData.GetCapacity()) {
        ReadPreload(*entry);
        worked = true;
    }
    oCurrentPreloadMutex.Unlock();
    return worked;
}

// --- checks and writes ---------------------------------------------------------------------

bool FileManager::ProcessAsyncValidate() {
    if (!pCurrentValidate.load() || !oCurrentValidateMutex.TryLock()) return false;
    FileEntry* entry = pCurrentValidate.load();
    bool worked = false;
    if (entry && !entry->HasFlag(FileEntry::kFlagDone)) {
        if (PakFile::IsValid(entry->sEntryName, false, entry->iParam, true))
            entry->ClearFlags(FileEntry::kFlagFailed);
        else
            entry->SetFlags(FileEntry::kFlagFailed);
        entry->SetFlags(FileEntry::kFlagDone);
        worked = true;
    }
    oCurrentValidateMutex.Unlock();
    return worked;
}

// A replacement goes to a temporary file renamed over the old one, so a failed write keeps it.
bool FileManager::PerformWrite(const FileEntry& entry) {
    if (entry.sEntryName.IsEmpty()) return false;
    if (entry.iParam != 0) return entry.oFileData.AppendToFile(entry.sEntryName.GetText());
    return FileUtils::WriteFileSafely(entry.sEntryName, entry.oFileData.GetData(), entry.oFileData.GetSize());
}

bool FileManager::PerformReadyWrite(FileEntry& entry) {
    if (!entry.HasFlag(FileEntry::kFlagWriteReady)) return false;
    entry.ClearFlags(FileEntry::kFlagWriteReady);
    if (!PerformWrite(entry)) entry.SetFlags(FileEntry::kFlagFailed);
    return true;
}

bool FileManager::ProcessAsyncWrite() {
    if (!pCurrentWrite.load()) return false;
    Thread::ScopedLock lock(oWriteMutex);
    FileEntry* entry = pCurrentWrite.load();
    if (!entry || bWriteDone.load() || !PerformReadyWrite(*entry)) return false;
    bWriteDone.store(true);
    return true;
}

// --- streams -------------------------------------------------------------------------------

u32 FileManager::ReadDiskChunks(const char* path, Buffer& out, u32& offset, u32& size, bool& exhausted) {
    exhausted = false;
    FILE* file = std::fopen(path, "rb");
    if (!file) return 0;
    const u32 diskSize = _FSIZE(file);
    if (diskSize > size) size = diskSize;
    u32 appended = 0;
    while (out.GetSize() < out.GetCapacity()) {
        const u32 room = out.GetCapacity() - out.GetSize();
        const u32 count = room < kReadChunkSize ? room : kReadChunkSize;
        const u32 got = _FREAD(out.GetData() + out.GetSize(), 1, count, file, offset);
        if (got == 0) {
            exhausted = true;
            break;
        }
        out.SetDataSize(out.GetSize() + got);
        offset += got;
        appended += got;
    }
    std::fclose(file);
    return appended;
}

// Holds the file's lock. The offset passed is nonzero, so the cache never renames here; only its
// answer, the progress and the total size count.
bool FileManager::AskCache(File& file, const String& name, float& progress) {
    String lookup(name);
    u32 offset = 1;
    u32 size = file.iFileSize;
    progress = 0.0f;
    if (!File::pOpenCacheFileCallback(lookup, &file.oStream, &progress, offset, size, File::pOpenCacheFileCallbackOwner))
        return false;
    file.iFileSize = size;
    return true;
}

// Holds oStreamListMutex. The file's own lock is only tried: its owner may hold it while it
// registers the file, which needs the list lock.
bool FileManager::RefillStream(File& file) {
    const u8 flags = file.iStreamFlags;
    const u8 source = flags & File::kStreamFlagSourceMask;
    const bool fromCache = !(flags & File::kStreamFlagFromPack) && source != File::kStreamFlagFromDisk;
    if (fromCache && !File::pOpenCacheFileCallback) return false;
    if (!file.oStreamMutex.TryLock()) return false;
    Buffer& stream = file.oStream;
    const bool room = stream.GetSize() < stream.GetCapacity();
    bool worked = false;
    if (flags & File::kStreamFlagFromPack) {
        if (room) {
            // The worker's own copy: the lookup may rewrite it, the file's path stays the owner's.
            String lookup(file.sPath);
            const u32 before = stream.GetSize();
            u32 size = file.iFileSize;
            if (ReadFromPacks(lookup, &stream, size, file.iStreamOffset, stream.GetCapacity() - before)) {
                file.iFileSize = size;
                file.iStreamOffset += stream.GetSize() - before;
                worked = true;
            } else {
                file.iStreamFlags &= ~File::kStreamFlagStreaming;
            }
        }
    } else if (source == File::kStreamFlagFromDisk) {
        if (room) {
            bool exhausted = false;
            worked = ReadDiskChunks(file.sPath.GetText(), stream, file.iStreamOffset, file.iFileSize, exhausted) > 0;
            if (exhausted) file.iStreamFlags &= ~File::kStreamFlagStreaming;
        }
    } else if (source == File::kStreamFlagCacheDelivers) {
        float progress = 0.0f;
        if (room) worked = AskCache(file, file.sPath, progress);
    } else {
        // The cache is asked without oWriteMutex: its callback takes the cache's lock, under which
        // the main thread withdraws the writes of the entries it removes (oWriteMutex), so the two
        // locks are always taken in that order. Only the read of the file that the cache is still
        // filling shares oWriteMutex with the writes.
        float progress = 0.0f;
        if (AskCache(file, file.sName, progress) && progress > 0.0f && source == File::kStreamFlagSourceMask && room) {
            Thread::ScopedLock writes(oWriteMutex);
            // The size the cache reported stays when its file on disk is still shorter.
            bool exhausted = false;
            worked = ReadDiskChunks(file.sPath.GetText(), stream, file.iStreamOffset, file.iFileSize, exhausted) > 0;
            if (exhausted && progress >= 1.0f) file.iStreamFlags &= ~File::kStreamFlagStreaming;
        }
    }
    file.oStreamMutex.Unlock();
    return worked;
}

bool FileManager::ProcessAsyncStream() {
    Thread::ScopedLock lock(oStreamListMutex);
    bool worked = false;
    for (u32 i = 0; i < aStreamFiles.GetCount() && !GetWantStop();) {
        File* file = aStreamFiles[i];
        if (file && file->bOpened) {
            worked = RefillStream(*file) || worked;
            if (file->iStreamFlags & File::kStreamFlagStreaming) {
                ++i;
                continue;
            }
        }
        aStreamFiles.RemoveAt(i);
        worked = true;
    }
    return worked;
}

}  // namespace EngineCore
}  // namespace Velmora
