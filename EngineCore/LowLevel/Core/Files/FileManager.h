// The engine's asynchronous file service, reached through the kernel: it preloads files into a
// fixed memory budget, checks packs, writes files and refills the buffers of streamed files on its
// worker thread, and owns the list of open packs that File::OpenForLoad searches newest first.
#pragma once

#include <atomic>
#include <cstdio>

#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "EngineCore/LowLevel/Core/Containers/Queue.h"
#include "EngineCore/LowLevel/Core/Containers/StringHashMap.h"
#include "EngineCore/LowLevel/Core/Memory/Buffer.h"
#include "EngineCore/LowLevel/Core/Strings/StaticString.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"
#include "EngineCore/LowLevel/Core/Threads/Thread.h"

namespace Velmora {
namespace EngineCore {

class File;
class PakFile;

class FileManager : public Thread {
public:
    // One request: a preload, a pack check or a write.
    struct FileEntry {
        enum Flag : u32 {
            kFlagFailed = 0x01,
            kFlagDone = 0x02,
            kFlagCallerOwned = 0x04,
            kFlagWriteReady = 0x08,
            kFlagCancelled = 0x10
        };

        FileEntry();
        explicit FileEntry(const String& name);
        // Closes the handle and releases both buffers.
        ~FileEntry();
        FileEntry(const FileEntry&) = delete;
        FileEntry& operator=(const FileEntry&) = delete;

        bool HasFlag(u32 flag) const { return (iFlags.load() & flag) != 0; }
        void SetFlags(u32 flags) { iFlags.fetch_or(flags); }
        void ClearFlags(u32 flags) { iFlags.fetch_and(~flags); }

        // Preload and check: the name relative to the work path; write: the path as given.
        String sEntryName;
        std::atomic<u32> iFlags;
        // Preload: the file's bytes (its capacity is the memory reservation); write: the bytes.
        Buffer oFileData;
        // Preload from a pack: the stored bytes, released once the read is over.
        Buffer oPakData;
        // Check: where the pack starts inside the file; write: nonzero appends.
        u32 iParam;
        // Preload found on disk: the handle the worker opened.
        FILE* pFileHandle;
        // Preload: the file's size; 0 not known yet, kNotFound when nothing has it.
        u32 iFileLength;
        // Preload: the size stored in the pack; 0 for a file on disk.
        u32 iPakLength;
        // Preloaded file: opens so far, up to 255; 0 protects it from eviction.
        u32 iUseCount;
        // Main thread only: the entry holds one of the in-flight reservations.
        bool bInFlight;
    };

    static constexpr u32 kNotFound = 0xFFFFFFFFu;
    static constexpr u32 kQueueCapacity = 128;
    // Seconds without work after which the worker pauses until the next request.
    static constexpr double kIdleSeconds = 10.0;
    // Longest path the worker builds; longer ones are not found.
    static constexpr u32 kPathCapacity = 1024;

    // A monotonic clock in seconds, for the idle pause.
    typedef double (*IdleClock)();

    FileManager();
    // Stops the worker, deletes the packs and every request the manager owns.
    ~FileManager() override;
    FileManager(const FileManager&) = delete;
    FileManager& operator=(const FileManager&) = delete;

    // Requests; each starts or wakes the worker. False when the queue is full.
    bool PreloadFile(const String& name);
    bool ValidateFile(const String& name, u32 offset);
    // Queues an empty write that the caller fills through GetPendingWrite and marks ready.
    bool WriteFile(const String& path);
    bool WriteFile(const String& path, const Buffer& data);
    // Queues a caller-owned entry; once written it gets kFlagDone, and kFlagFailed when the write
    // could not be performed.
    bool WriteFile(FileEntry* entry);
    // Registers a streaming file whose buffer the worker keeps filling.
    void AddStreamFile(File* file);

    bool IsFilePreloaded(const String& name) const;
    bool IsFilePreloading(const String& name) const;
    FileEntry* GetPreloadingFile(const String& name) const;
    FileEntry* GetPreloadedFile(const String& name) const;
    bool IsFileValidated(const String& name) const;
    bool IsFileValidating(const String& name) const;
    FileEntry* GetValidatingFile(const String& name) const;
    FileEntry* GetValidatedFile(const String& name) const;
    bool IsFileWriting(const String& path) const;
    FileEntry* GetPendingWrite(const String& path) const;
    bool IsFileRejected(const String& name) const;

    bool RemovePreloadingFile(const String& name);
    // An empty name evicts the least used file that has been opened.
    bool RemovePreloadedFile(const String& name);
    bool RemoveValidatingFile(const String& name);
    bool RemoveValidatedFile(const String& name);
    bool RemoveWriteFile(const String& path);
    bool RemoveRejectedFile(const String& name);
    void RemoveStreamFile(File* file);
    void RemoveStreamFileAt(u32 index);
    void RemoveAllStreamFile(bool releaseStorage);
    u32 GetStreamFileCount();

    // Reserves memory for a queued or preloaded file and, with data, stores a copy of it.
    bool AddPreloadedFile(const String& name, u32 size, const void* data, bool evictable);
    // Copies the preloaded bytes from offset (length 0: to the end) into out.
    bool OpenPreloadedFile(const String& name, Buffer* out, u32 offset, u32 length);

    // Takes ownership of a loaded pack (made with Alloc, category 0); later packs are searched
    // first. Drops every preloaded file.
    void AddPakFile(PakFile* pak);
    // Takes the pack out of the list without deleting it.
    void RemovePakFile(PakFile* pak);
    void RemovePakFileAt(u32 index);
    void RemoveAllPakFile();
    u32 GetPakFileCount() const { return aPakFiles.GetCount(); }
    // No bound check: the caller keeps the index below the count.
    PakFile* GetPakFileAt(u32 index) { return aPakFiles[index]; }
    const PakFile* GetPakFileAt(u32 index) const { return aPakFiles[index]; }
    // Whether a pack of the list refused to lay out a plug-in in that folder (PakFile).
    bool IsPluginFolderRefused(const String& folder);

    // Reads name from the newest pack that has it (a whole entry, or a range of a raw entry); on
    // success name becomes the entry's name inside that pack. reserved is not used.
    bool OpenFileInPackFile(String& name, Buffer* out, u32& size, char** reserved, u32 offset, u32 length);
    // The CRC the newest pack that records one gives for name; 0 when none does.
    u32 GetCRCInPackFile(const String& name);
    // The size of name in the newest pack that has it; 0 when none has it.
    u32 GetSizeInPackFile(const String& name);

    // Taken by PakFile around each raw read of pack bytes, innermost of all the locks.
    Thread::Mutex& GetPakFileReadMutex() { return oPakFileReadMutex; }

    // The per-frame hand-over of finished work and of the next requests to the worker.
    void Update();
    // Drops every request and every preloaded file; the rejected names, the packs and the writes
    // made ready stay.
    void Reset();
    void DumpFileManager();

    // Replaces the idle pause's clock (null: the monotonic clock).
    void SetIdleClock(IdleClock clock);

    u32 GetPreloadedSize() const { return iPreloadedSize; }
    u32 GetPreloadsInFlight() const { return iPreloadsInFlight; }
    u32 GetMaxPreloadedSize() const { return iMaxPreloadedSize; }
    u32 GetMaxPreloadFileSize() const { return iMaxPreloadFileSize; }
    u32 GetStreamBufferSize() const { return iStreamBufferSize; }

protected:
    int Run() override;

private:
    // By entry name; the slots have no order, so a walk whose order shows sorts them by key.
    typedef StringHashMap<FileEntry*, Memory::kCategoryCache> EntryTable;
    typedef Queue<FileEntry*, Memory::kCategoryCache> EntryQueue;

    // Worker steps; each answers whether it did work.
    bool ProcessAsyncLoad();
    bool ProcessAsyncValidate();
    bool ProcessAsyncWrite();
    bool ProcessAsyncStream();
    bool HasStreamFiles();
    void LocatePreloads();
    bool IsPreloadBeingWritten(const String& name) const;
    void LocatePreload(FileEntry& entry);
    bool OpenOnDisk(const char* prefix, const char* name, FileEntry& entry);
    void ReadPreload(FileEntry& entry);
    bool PerformWrite(const FileEntry& entry);
    // Performs the entry when it is ready (kFlagFailed when it could not be written); true when it
    // was ready. Holds oWriteMutex.
    bool PerformReadyWrite(FileEntry& entry);
    // A performed write's warning, and kFlagDone for a caller-owned entry. Holds oWriteMutex.
    void ReportWrite(FileEntry& entry);
    void PerformRemainingWrites();
    // Appends the file at path from offset to out up to its capacity, advancing offset; size
    // grows to the file's size. exhausted: a read came back empty while there was room.
    static u32 ReadDiskChunks(const char* path, Buffer& out, u32& offset, u32& size, bool& exhausted);
    bool AskCache(File& file, const String& name, float& progress);
    // One refill of a streamed file; true when it counted as work.
    bool RefillStream(File& file);

    // OpenFileInPackFile without its unlocked look at the list, for the worker.
    bool ReadFromPacks(String& name, Buffer* out, u32& size, u32 offset, u32 length);
    // Walks the packs newest first with the worker's routing, the name being rewritten in
    // sPreloadFileName, until ask(pack) answers true. The caller holds the worker's list lock.
    template <typename Ask>
    bool WorkerWalkPacks(const String& name, Ask ask);
    // The main-thread walk: ask(pack, lookup name) until it answers true.
    template <typename Ask>
    bool WalkPacks(const String& name, String& lookup, Ask ask);

    static String RelativeName(const String& name);
    static FileEntry* NewEntry(const String& name);
    static void DestroyEntry(FileEntry* entry);
    static void DestroyUnlessCallerOwned(FileEntry* entry);
    static FileEntry* FindNewest(const EntryQueue& queue, const String& name);
    // The oldest queued entry with the name that was not withdrawn.
    static FileEntry* FindOldestLive(EntryQueue& queue, const String& name);
    static FileEntry* FindInTable(const EntryTable& table, const String& name);
    static bool IsFinished(const EntryTable& table, const FileEntry* current, const String& name);
    static bool IsPending(const EntryQueue& queue, const EntryTable& table, const FileEntry* current,
                          const String& name, bool countWithdrawn);
    static FileEntry* FindDone(const EntryTable& table, const String& name);
    // Destroys the entries of table that are not caller-owned and empties it, giving its slots back.
    static void DestroyEntries(EntryTable& table);
    // Takes an entry's data reservation off the total, never below zero.
    void ReleaseReservation(FileEntry& entry);
    void ReleaseInFlight(FileEntry& entry);
    bool ReservePreload(FileEntry& entry, u32 size, const void* data, bool evictable);
    bool EvictOne();
    void DropPreloadedFiles();
    void RejectName(const String& name);
    bool PushRequest(EntryQueue& queue, FileEntry* entry);
    // Starts the worker when needed, rearms the idle clock and resumes a paused worker.
    void WakeWorker();
    void ResetIdleClock();
    double Now() const;
    void ReserveForSizedPreloads();
    void FinishCurrentPreload();
    void HandOverNextPreload(bool& handedOver);
    void FinishCurrentValidate();
    void HandOverNextValidate(bool& handedOver);
    // False while the current write is still being performed.
    bool FinishCurrentWrite();
    void HandOverNextWrite(bool& handedOver);
    void DropCurrentWrite();
    void DumpEntryLine(const FileEntry& entry);

    EntryTable hPreloadedFiles;
    EntryQueue oPreloadQueue;
    EntryTable hValidatedFiles;
    EntryQueue oValidateQueue;
    EntryQueue oWriteQueue;
    Array<File*, Memory::kCategoryCache> aStreamFiles;
    StringHashMap<bool, Memory::kCategoryCache> hRejectedFiles;
    Array<PakFile*, Memory::kCategoryCache> aPakFiles;

    // Changes of aPakFiles hold both list locks, the main-thread one first.
    Thread::Mutex oPakFileListMutex;
    Thread::Mutex oPakFileListWorkerMutex;
    Thread::Mutex oPakFileReadMutex;
    Thread::Mutex oPreloadMutex;
    Thread::Mutex oCurrentPreloadMutex;
    Thread::Mutex oCurrentValidateMutex;
    Thread::Mutex oWriteMutex;
    Thread::Mutex oStreamListMutex;
    // Guards the idle decision against a request arriving at the same moment.
    Thread::Mutex oIdleMutex;

    // Changed by the main thread under their locks; the worker glances at them before locking.
    std::atomic<FileEntry*> pCurrentPreload;
    std::atomic<FileEntry*> pCurrentValidate;
    std::atomic<FileEntry*> pCurrentWrite;
    std::atomic<bool> bWriteDone;

    u32 iPreloadedSize;
    u32 iPreloadsInFlight;
    const u32 iMaxPreloadedSize;
    const u32 iMaxPreloadFileSize;
    const u32 iStreamBufferSize;
    const u32 iMaxPreloadsInFlight;

    std::atomic<IdleClock> pIdleClock;
    // Clock reading of the last request or of the worker's last work (under oIdleMutex).
    double fIdleSince;

    // The worker's own storage.
    StaticString<kPathCapacity> sPreloadFileName;
    StaticString<kPathCapacity> sPackFriendlyName;
    StaticString<kPathCapacity> sPackName;
};

}  // namespace EngineCore
}  // namespace Velmora
