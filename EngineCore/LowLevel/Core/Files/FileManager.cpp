// FileManager: construction, the main-thread requests, queries and withdrawals, the preloaded set
// with its budget and eviction, and the per-frame hand-over to the worker.
#include "EngineCore/LowLevel/Core/Files/FileManager.h"

#include <time.h>
#include <unistd.h>

#include <cstring>

#include "EngineCore/LowLevel/Core/Files/File.h"
#include "EngineCore/LowLevel/Core/Files/FileContext.h"
#include "EngineCore/LowLevel/Core/Files/PakFile.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Passed as the source tag to the allocator in NewEntry.
const char* const kFileManagerSourcePath = "EngineCore/LowLevel/Core/FileManager";
// Ceiling for FileEntry::iUseCount. OpenPreloadedFile stops counting here, so a heavily opened
// file stays within the range that EvictOne accepts.
constexpr u32 kMaxUseCount = 255;

// Merges both fields of the timespec into one reading: 5 s and 250000000 ns give 5.25. The
// monotonic clock is not moved by changes to the system time, so differences between readings stay
// usable for the idle pause.
double MonotonicSeconds() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}
}  // namespace

// A fresh entry has no flags, so it is neither done nor ready. Its zero iFileLength means the size
// is not known yet, and its zero iUseCount keeps it from eviction.
FileManager::FileEntry::FileEntry()
    : iFlags(0), iParam(0), pFileHandle(nullptr), iFileLength(0), iPakLength(0), iUseCount(0), bInFlight(false) {}

FileManager::FileEntry::FileEntry(const String& name) : FileEntry() { sEntryName = name; }

FileManager::FileEntry::~FileEntry() {
    // FinishCurrentPreload closes the handle of a completed preload and nulls it, so this closes
    // handles of entries that are destroyed before that point.
    if (pFileHandle) std::fclose(pFileHandle);
    pFileHandle = nullptr;
    oFileData.Realloc(0);
    oPakData.Realloc(0);
    sEntryName.Empty();
}

// The thread is not started here; WakeWorker does that on the first request. The limits fixed
// above are 32 MiB for all preloaded data, less than 24 MiB for a single file and eight preloads
// holding reservations at once.
FileManager::FileManager()
    : oPreloadQueue(kQueueCapacity),
      oValidateQueue(kQueueCapacity),
      oWriteQueue(kQueueCapacity),
      pCurrentPreload(nullptr),
      pCurrentValidate(nullptr),
      pCurrentWrite(nullptr),
      bWriteDone(false),
      iPreloadedSize(0),
      iPreloadsInFlight(0),
      iMaxPreloadedSize(32 * 1024 * 1024),
      iMaxPreloadFileSize(24 * 1024 * 1024),
      iStreamBufferSize(File::kStreamChunkSize),
      iMaxPreloadsInFlight(8),
      pIdleClock(nullptr),
      fIdleSince(0.0) {
    SetName("FileManagerThread");
    SetPriority(-0.5f);
    SetProcessor(1);
    fIdleSince = Now();
}

// Teardown depends on its order. The worker must have stopped before entries are freed, and
// pending writes must be performed before the write queue is destroyed. The current preload and
// check are merely borrowed from their tables, so those pointers are cleared and the tables free
// the entries. The current write is in no table and is freed through DropCurrentWrite.
FileManager::~FileManager() {
    SetWantStop();
    while (IsRunning()) usleep(1000);
    // Writes accepted before the stop still reach their files: a cache file would be left cut short.
    PerformRemainingWrites();
    RemoveAllPakFile();

    pCurrentValidate.store(nullptr);
    DestroyEntries(hValidatedFiles);
    for (u32 i = 0; i < oValidateQueue.GetCount(); ++i) DestroyEntry(*oValidateQueue.ItemAt(i));
    oValidateQueue.RemoveAll();

    pCurrentPreload.store(nullptr);
    {
        Thread::ScopedLock lock(oPreloadMutex);
        DestroyEntries(hPreloadedFiles);
        for (u32 i = 0; i < oPreloadQueue.GetCount(); ++i) DestroyUnlessCallerOwned(*oPreloadQueue.ItemAt(i));
        oPreloadQueue.RemoveAll();
        hRejectedFiles.RemoveAll(true);
    }
    {
        Thread::ScopedLock lock(oWriteMutex);
        DropCurrentWrite();
        for (u32 i = 0; i < oWriteQueue.GetCount(); ++i) DestroyUnlessCallerOwned(*oWriteQueue.ItemAt(i));
        oWriteQueue.RemoveAll();
    }
    RemoveAllStreamFile(true);
}

// --- helpers -------------------------------------------------------------------------------

String FileManager::RelativeName(const String& name) {
    // With a work path of "data/", the name "data/ui/a.bin" becomes "ui/a.bin"; a name without
    // that prefix comes back unchanged. Preloads and checks are keyed by this form, so both
    // spellings reach the same entry.
    const String& workPath = FileContext::GetWorkPath();
    if (!workPath.IsEmpty() && name.BeginsBy(workPath)) return name.Mid(workPath.GetCharCount(), kInvalidIndex);
    return name;
}

// Builds the entry in place in a block from the engine allocator, so it has to be released through
// DestroyEntry and not with delete. Returns null when the allocation fails; PushRequest accepts
// that null and reports it as a refused request.
FileManager::FileEntry* FileManager::NewEntry(const String& name) {
    void* block = Memory::OptimizedMalloc(sizeof(FileEntry), Memory::kCategoryCache, kFileManagerSourcePath, __LINE__);
    return block ? new (block) FileEntry(name) : nullptr;
}

void FileManager::DestroyEntry(FileEntry* entry) {
    if (!entry) return;
    // The destructor is called by hand because the entry was made with placement new. The size
    // given to OptimizedFree matches the one NewEntry asked for.
    entry->~FileEntry();
    Memory::OptimizedFree(entry, sizeof(FileEntry));
}

// Entries queued through WriteFile(FileEntry*) belong to their caller, so cleanup just lets go of
// them. A null entry is accepted, since withdrawn writes leave null slots in their queue.
void FileManager::DestroyUnlessCallerOwned(FileEntry* entry) {
    if (entry && !entry->HasFlag(FileEntry::kFlagCallerOwned)) DestroyEntry(entry);
}

FileManager::FileEntry* FileManager::FindNewest(const EntryQueue& queue, const String& name) {
    // The test runs before the decrement, so the unsigned index cannot wrap: a count of 3 visits
    // 2, 1 and 0, and an empty queue visits nothing.
    for (u32 i = queue.GetCount(); i-- > 0;) {
        FileEntry* entry = *queue.ItemAt(i);
        if (entry && entry->sEntryName == name) return entry;
    }
    return nullptr;
}

FileManager::FileEntry* FileManager::FindOldestLive(EntryQueue& queue, const String& name) {
    for (u32 i = 0; i < queue.GetCount(); ++i) {
        FileEntry* entry = *queue.ItemAt(i);
        if (entry && entry->sEntryName == name && !entry->HasFlag(FileEntry::kFlagCancelled)) return entry;
    }
    return nullptr;
}

// Leaves iPreloadedSize alone. A caller emptying the preload table must correct the total itself,
// as Reset does by zeroing it.
void FileManager::DestroyEntries(EntryTable& table) {
    for (u32 slot = 0; slot < table.GetSlotCount(); ++slot) {
        if (table.IsSlotUsed(slot)) DestroyUnlessCallerOwned(table.GetValueAt(slot));
    }
    table.RemoveAll(true);
}

FileManager::FileEntry* FileManager::FindInTable(const EntryTable& table, const String& name) {
    FileEntry* const* entry = table.Find(name);
    return entry ? *entry : nullptr;
}

// Subtracts the capacity and not the data size, because memory counts from the moment it is
// reserved, before any bytes arrive. It has to run before the buffer is resized or freed, since
// the capacity is the record of what was counted.
void FileManager::ReleaseReservation(FileEntry& entry) {
    const u32 capacity = entry.oFileData.GetCapacity();
    iPreloadedSize -= capacity <= iPreloadedSize ? capacity : iPreloadedSize;
}

// The flag makes a second call harmless. A withdrawn preload gives its place back in
// RemovePreloadingFile, and HandOverNextPreload calls this again when it pops the same entry.
void FileManager::ReleaseInFlight(FileEntry& entry) {
    if (!entry.bInFlight) return;
    entry.bInFlight = false;
    if (iPreloadsInFlight > 0) --iPreloadsInFlight;
}

// The table serves as a set: IsFileRejected looks for the key and ignores the stored value.
void FileManager::RejectName(const String& name) { hRejectedFiles.Add(name, true); }

double FileManager::Now() const {
    const IdleClock clock = pIdleClock.load();
    return clock ? clock() : MonotonicSeconds();
}

// The idle reading is taken again after the swap, because two clocks may count from different
// origins and their readings cannot be compared.
void FileManager::SetIdleClock(IdleClock clock) {
    pIdleClock.store(clock);
    ResetIdleClock();
}

void FileManager::ResetIdleClock() {
    Thread::ScopedLock lock(oIdleMutex);
    fIdleSince = Now();
}

// The idle clock is rearmed before the pause state is examined. In the opposite order the worker
// could decide to pause on the old reading just after the check, and the request would wait in the
// queue with nobody to resume the worker.
void FileManager::WakeWorker() {
    if (!IsRunning()) Start();
    ResetIdleClock();
    // The worker decides to pause under oIdleMutex, so its request is visible here.
    if (IsPaused() || GetWantPause()) Resume();
}

// Takes ownership of the entry. When the queue refuses it, the entry is destroyed here, so the
// caller must not touch it after a false answer.
bool FileManager::PushRequest(EntryQueue& queue, FileEntry* entry) {
    if (!entry) return false;
    if (!queue.Push(entry)) {
        DestroyEntry(entry);
        return false;
    }
    return true;
}

// --- requests ------------------------------------------------------------------------------

bool FileManager::PreloadFile(const String& name) {
    // A finished copy is discarded and the file is read anew, while a request still queued or with
    // the worker is kept and not queued twice. In both cases the worker is woken and the answer is
    // true.
    const String relative = RelativeName(name);
    if (IsFilePreloaded(relative)) {
        RemovePreloadedFile(relative);
        RemoveRejectedFile(relative);
    }
    // A withdrawn request does not count: the file is asked for anew.
    if (!IsPending(oPreloadQueue, hPreloadedFiles, pCurrentPreload.load(), relative, false)) {
        if (oPreloadQueue.IsFull()) return false;
        Thread::ScopedLock lock(oPreloadMutex);
        if (!PushRequest(oPreloadQueue, NewEntry(relative))) return false;
    }
    WakeWorker();
    return true;
}

// Follows PreloadFile: a finished check is repeated, and a pending one is kept along with the
// offset it was queued with.
bool FileManager::ValidateFile(const String& name, u32 offset) {
    const String relative = RelativeName(name);
    if (IsFileValidated(relative)) RemoveValidatedFile(relative);
    if (!IsPending(oValidateQueue, hValidatedFiles, pCurrentValidate.load(), relative, false)) {
        if (oValidateQueue.IsFull()) return false;
        FileEntry* entry = NewEntry(relative);
        // The offset is stored before the entry enters the queue, so no queued check lacks it. A
        // null entry is left for PushRequest to refuse.
        if (entry) entry->iParam = offset;
        if (!PushRequest(oValidateQueue, entry)) return false;
    }
    WakeWorker();
    return true;
}

// The queued entry has no kFlagWriteReady yet. Until its caller sets that flag, HandOverNextWrite
// stops at it once it reaches the head, and the writes behind it wait too.
bool FileManager::WriteFile(const String& path) {
    if (!IsFileWriting(path)) {
        if (oWriteQueue.IsFull()) return false;
        Thread::ScopedLock lock(oWriteMutex);
        if (!PushRequest(oWriteQueue, NewEntry(path))) return false;
    }
    WakeWorker();
    return true;
}

bool FileManager::WriteFile(const String& path, const Buffer& data) {
    if (!IsFileWriting(path)) {
        if (oWriteQueue.IsFull()) return false;
        FileEntry* entry = NewEntry(path);
        if (!entry) return false;
        // The bytes are copied before the lock is taken, which keeps the copy out of the time
        // oWriteMutex is held. Empty data skips the copy and still queues a ready write.
        if (data.GetSize() > 0 && !entry->oFileData.AddData(data.GetSize(), data.GetData())) {
            DestroyEntry(entry);
            return false;
        }
        entry->SetFlags(FileEntry::kFlagWriteReady);
        Thread::ScopedLock lock(oWriteMutex);
        if (!PushRequest(oWriteQueue, entry)) return false;
    }
    WakeWorker();
    return true;
}

// The entry must stay alive while it is queued or current, because the queue holds the caller's
// own pointer. kFlagCallerOwned stops the manager's cleanup paths from destroying it.
bool FileManager::WriteFile(FileEntry* entry) {
    if (!entry || oWriteQueue.IsFull()) return false;
    {
        Thread::ScopedLock lock(oWriteMutex);
        // An entry may be queued again after an earlier write, so the old result flags are cleared
        // first. Otherwise a stale kFlagDone would look like the completion of this write.
        entry->ClearFlags(FileEntry::kFlagFailed | FileEntry::kFlagDone | FileEntry::kFlagCallerOwned |
                          FileEntry::kFlagWriteReady);
        entry->SetFlags(FileEntry::kFlagCallerOwned | FileEntry::kFlagWriteReady);
        oWriteQueue.Push(entry);
    }
    WakeWorker();
    return true;
}

void FileManager::AddStreamFile(File* file) {
    if (!file) return;
    {
        Thread::ScopedLock lock(oStreamListMutex);
        // The buffer gets its room before the file joins the list, so a file found in the list
        // already has its reservation requested.
        file->GetStream().Reserve(iStreamBufferSize);
        aStreamFiles.AddIfNotPresent(file);
    }
    WakeWorker();
}

// --- queries -------------------------------------------------------------------------------

// A request is finished once it is in its table with kFlagDone and the worker no longer has it;
// it is pending while queued (withdrawn ones included when asked) or still the worker's.
bool FileManager::IsFinished(const EntryTable& table, const FileEntry* current, const String& name) {
    const FileEntry* entry = FindInTable(table, RelativeName(name));
    // Being done is not enough: the worker's current entry keeps its handle and pack bytes until
    // FinishCurrentPreload has run, so it does not count as finished before then.
    return entry && entry != current && entry->HasFlag(FileEntry::kFlagDone);
}

bool FileManager::IsPending(const EntryQueue& queue, const EntryTable& table, const FileEntry* current,
                            const String& name, bool countWithdrawn) {
    const String relative = RelativeName(name);
    for (u32 i = 0; i < queue.GetCount(); ++i) {
        const FileEntry* entry = *queue.ItemAt(i);
        if (entry && entry->sEntryName == relative && (countWithdrawn || !entry->HasFlag(FileEntry::kFlagCancelled)))
            return true;
    }
    const FileEntry* entry = FindInTable(table, relative);
    // An entry in the table can lack kFlagDone without being the current one: AddPreloadedFile
    // called without data reserves memory and clears the flag, so the file counts as pending
    // again.
    return entry && (entry == current || !entry->HasFlag(FileEntry::kFlagDone));
}

// Does not look at the worker's current entry, unlike IsFinished. Between the worker setting
// kFlagDone and the next Update, GetPreloadedFile can therefore return an entry while
// IsFilePreloaded still answers false.
FileManager::FileEntry* FileManager::FindDone(const EntryTable& table, const String& name) {
    FileEntry* entry = FindInTable(table, RelativeName(name));
    return entry && entry->HasFlag(FileEntry::kFlagDone) ? entry : nullptr;
}

bool FileManager::IsFilePreloaded(const String& name) const {
    return IsFinished(hPreloadedFiles, pCurrentPreload.load(), name);
}

bool FileManager::IsFilePreloading(const String& name) const {
    return IsPending(oPreloadQueue, hPreloadedFiles, pCurrentPreload.load(), name, true);
}

FileManager::FileEntry* FileManager::GetPreloadingFile(const String& name) const {
    return FindNewest(oPreloadQueue, RelativeName(name));
}

FileManager::FileEntry* FileManager::GetPreloadedFile(const String& name) const {
    return FindDone(hPreloadedFiles, name);
}

bool FileManager::IsFileValidated(const String& name) const {
    return IsFinished(hValidatedFiles, pCurrentValidate.load(), name);
}

bool FileManager::IsFileValidating(const String& name) const {
    return IsPending(oValidateQueue, hValidatedFiles, pCurrentValidate.load(), name, true);
}

FileManager::FileEntry* FileManager::GetValidatingFile(const String& name) const {
    return FindNewest(oValidateQueue, RelativeName(name));
}

FileManager::FileEntry* FileManager::GetValidatedFile(const String& name) const {
    return FindDone(hValidatedFiles, name);
}

// The current write has already left the queue, so both places are searched. The path is compared
// as given, without RelativeName, because writes are stored under their full path.
bool FileManager::IsFileWriting(const String& path) const {
    const FileEntry* current = pCurrentWrite.load();
    return (current && current->sEntryName == path) || FindNewest(oWriteQueue, path);
}

FileManager::FileEntry* FileManager::GetPendingWrite(const String& path) const {
    return FindNewest(oWriteQueue, path);
}

bool FileManager::IsFileRejected(const String& name) const {
    return hRejectedFiles.Find(RelativeName(name)) != nullptr;
}

// --- withdrawals ---------------------------------------------------------------------------

bool FileManager::RemovePreloadingFile(const String& name) {
    if (name.IsEmpty()) return false;
    const String relative = RelativeName(name);
    FileEntry* current = pCurrentPreload.load();
    if (current && current->sEntryName == relative) {
        // Taking the lock waits for whoever holds it before the pointer is cleared. The entry
        // itself stays in hPreloadedFiles; the false answer means that no queued request was
        // withdrawn.
        Thread::ScopedLock lock(oCurrentPreloadMutex);
        pCurrentPreload.store(nullptr);
        return false;
    }
    Thread::ScopedLock lock(oPreloadMutex);
    FileEntry* entry = FindOldestLive(oPreloadQueue, relative);
    if (!entry) return false;
    // The memory is returned immediately, although the entry keeps its place in the queue.
    // Emptying the buffer also means that the later ReleaseReservation, when the entry is popped,
    // finds no capacity left to subtract.
    if (!entry->HasFlag(FileEntry::kFlagCallerOwned) && entry->oFileData.GetCapacity() <= iPreloadedSize) {
        ReleaseReservation(*entry);
        entry->oFileData.Realloc(0);
        entry->oPakData.Realloc(0);
    }
    // A withdrawn entry gives its place among the reservations back at once.
    ReleaseInFlight(*entry);
    // The entry is marked and not removed, as it may be in the middle of the queue.
    // HandOverNextPreload destroys it on reaching it, and until then it still takes up one of the
    // queue's places.
    entry->SetFlags(FileEntry::kFlagCancelled);
    return true;
}

// Detaches the entry from the worker, then from the table, then gives back its reservation and
// finally frees it. Freeing it earlier would leave a pointer to dead memory, and
// ReleaseReservation needs the buffer still intact. A caller-owned entry just leaves the table.
bool FileManager::RemovePreloadedFile(const String& name) {
    if (name.IsEmpty()) return EvictOne();
    const String relative = RelativeName(name);
    FileEntry* current = pCurrentPreload.load();
    if (current && current->sEntryName == relative) {
        Thread::ScopedLock lock(oCurrentPreloadMutex);
        pCurrentPreload.store(nullptr);
    }
    FileEntry* entry = FindInTable(hPreloadedFiles, relative);
    if (!entry) return false;
    hPreloadedFiles.Remove(relative);
    if (!entry->HasFlag(FileEntry::kFlagCallerOwned)) {
        ReleaseReservation(*entry);
        DestroyEntry(entry);
    }
    return true;
}

// Least opened first; among equal counts the last in key order, except that of the files opened
// once the first in key order goes (a walk in key order taking the first such file at once). A
// file never opened stays. One pass over the slots, comparing keys only between equal counts.
bool FileManager::EvictOne() {
    u32 choice = kInvalidIndex;
    for (u32 slot = 0; slot < hPreloadedFiles.GetSlotCount(); ++slot) {
        if (!hPreloadedFiles.IsSlotUsed(slot)) continue;
        const FileEntry* entry = hPreloadedFiles.GetValueAt(slot);
        // kFlagDone is required so that memory still waiting for its bytes is not evicted.
        if (!entry->HasFlag(FileEntry::kFlagDone) || entry->HasFlag(FileEntry::kFlagCallerOwned) ||
            entry->iUseCount == 0 || entry->iUseCount > kMaxUseCount)
            continue;
        if (choice != kInvalidIndex) {
            const u32 best = hPreloadedFiles.GetValueAt(choice)->iUseCount;
            if (entry->iUseCount > best) continue;
            if (entry->iUseCount == best) {
                // Example: with "a" and "b" both opened once, "a" goes; with both opened twice,
                // "b" goes. If "a" has two opens and "b" and "c" one each, "b" goes.
                const int order =
                    StringKeyOrder::Compare(hPreloadedFiles.GetKeyAt(slot), hPreloadedFiles.GetKeyAt(choice));
                if (best == 1 ? order > 0 : order < 0) continue;
            }
        }
        choice = slot;
    }
    if (choice == kInvalidIndex) return false;
    // The key is copied because the removal below clears the slot it is stored in.
    const String name = hPreloadedFiles.GetKeyAt(choice);
    return RemovePreloadedFile(name);
}

// Works like RemovePreloadingFile: a check already with the worker is detached and the answer is
// false, while a queued one is marked for HandOverNextValidate to destroy.
bool FileManager::RemoveValidatingFile(const String& name) {
    if (name.IsEmpty()) return false;
    const String relative = RelativeName(name);
    FileEntry* current = pCurrentValidate.load();
    if (current && current->sEntryName == relative) {
        Thread::ScopedLock lock(oCurrentValidateMutex);
        pCurrentValidate.store(nullptr);
        return false;
    }
    FileEntry* entry = FindOldestLive(oValidateQueue, relative);
    if (!entry) return false;
    entry->SetFlags(FileEntry::kFlagCancelled);
    return true;
}

bool FileManager::RemoveValidatedFile(const String& name) {
    if (name.IsEmpty()) return false;
    const String relative = RelativeName(name);
    FileEntry* current = pCurrentValidate.load();
    if (current && current->sEntryName == relative) {
        Thread::ScopedLock lock(oCurrentValidateMutex);
        pCurrentValidate.store(nullptr);
    }
    // No ownership test is needed as for preloads: ValidateFile creates its entries itself, so the
    // manager destroys them.
    FileEntry* entry = FindInTable(hValidatedFiles, relative);
    if (!entry) return false;
    hValidatedFiles.Remove(relative);
    DestroyEntry(entry);
    return true;
}

// Holds oWriteMutex.
void FileManager::DropCurrentWrite() {
    // The pointer is cleared before the entry is destroyed, and bWriteDone is reset so that the
    // next write handed over does not appear finished already.
    FileEntry* current = pCurrentWrite.load();
    pCurrentWrite.store(nullptr);
    bWriteDone.store(false);
    DestroyUnlessCallerOwned(current);
}

// Writes are performed under the same lock, so this waits for one in progress. The answer tells
// whether a queued write was removed; dropping the current one alone yields false.
bool FileManager::RemoveWriteFile(const String& path) {
    Thread::ScopedLock lock(oWriteMutex);
    const FileEntry* current = pCurrentWrite.load();
    if (current && current->sEntryName == path) DropCurrentWrite();
    for (u32 i = 0; i < oWriteQueue.GetCount(); ++i) {
        FileEntry*& slot = *oWriteQueue.ItemAt(i);
        if (!slot || !(slot->sEntryName == path)) continue;
        DestroyUnlessCallerOwned(slot);
        // The slot is nulled because the entry may not be at the head of the queue. Code walking
        // the write queue has to expect null slots, and HandOverNextWrite pops them when they
        // reach the front.
        slot = nullptr;
        return true;
    }
    return false;
}

bool FileManager::RemoveRejectedFile(const String& name) { return hRejectedFiles.Remove(RelativeName(name)); }

void FileManager::RemoveStreamFile(File* file) {
    Thread::ScopedLock lock(oStreamListMutex);
    const u32 index = aStreamFiles.Find(file);
    if (index != kInvalidIndex) aStreamFiles.RemoveAt(index);
}

void FileManager::RemoveStreamFileAt(u32 index) {
    Thread::ScopedLock lock(oStreamListMutex);
    // The list may have shrunk since the caller read GetStreamFileCount, as the lock is released
    // between the two calls; an index past the end is then ignored.
    if (index < aStreamFiles.GetCount()) aStreamFiles.RemoveAt(index);
}

void FileManager::RemoveAllStreamFile(bool releaseStorage) {
    Thread::ScopedLock lock(oStreamListMutex);
    aStreamFiles.RemoveAll(releaseStorage);
}

u32 FileManager::GetStreamFileCount() {
    Thread::ScopedLock lock(oStreamListMutex);
    return aStreamFiles.GetCount();
}

// --- preloaded data ------------------------------------------------------------------------

bool FileManager::AddPreloadedFile(const String& name, u32 size, const void* data, bool evictable) {
    Thread::ScopedLock lock(oPreloadMutex);
    FileEntry* entry = GetPreloadingFile(name);
    // A withdrawn request takes no memory any more.
    if (entry && entry->HasFlag(FileEntry::kFlagCancelled)) entry = nullptr;
    if (!entry) entry = GetPreloadedFile(name);
    return entry && ReservePreload(*entry, size, data, evictable);
}

// Holds oPreloadMutex.
bool FileManager::ReservePreload(FileEntry& entry, u32 size, const void* data, bool evictable) {
    if (size == 0 || size >= iMaxPreloadFileSize) {
        entry.SetFlags(FileEntry::kFlagFailed);
        return false;
    }
    // Zero protects this entry from the eviction loop below, which could otherwise pick and
    // destroy the very file being reserved.
    entry.iUseCount = 0;
    // With 30 MiB held and 4 MiB wanted, the sum of 34 exceeds 32, so files are evicted until it
    // fits or EvictOne finds no candidate. The sum is made in 64 bits so that it cannot wrap.
    while (static_cast<u64>(iPreloadedSize) + size > iMaxPreloadedSize && EvictOne()) {
    }
    // Compares the held total alone, so the budget can be passed by one file. With 30 MiB held and
    // nothing to evict, a 10 MiB file is accepted and the total becomes 40; the next reservation
    // then waits until enough has been released.
    if (iPreloadedSize >= iMaxPreloadedSize) {
        entry.ClearFlags(FileEntry::kFlagFailed);
        return false;
    }
    // The entry's earlier capacity is taken off before the resize, so reserving again counts once:
    // replacing 2 MiB by 3 MiB raises the total by 1.
    ReleaseReservation(entry);
    entry.oFileData.SetDataSize(0);
    if (!entry.oFileData.Realloc(size)) {
        // Out of memory: the entry waits like one over the budget.
        entry.oFileData.Realloc(0);
        entry.ClearFlags(FileEntry::kFlagFailed | FileEntry::kFlagDone);
        return false;
    }
    iPreloadedSize += size;
    if (data) {
        // A copy is stored, so the caller keeps its own data. With kFlagDone set here, the worker
        // has nothing left to read for this entry.
        entry.oFileData.AddData(size, data);
        entry.SetFlags(FileEntry::kFlagDone);
    } else {
        entry.ClearFlags(FileEntry::kFlagDone);
    }
    // One makes the file eligible for eviction as if it had been opened already. Zero shields it
    // until the first OpenPreloadedFile raises the count.
    entry.iUseCount = evictable ? 1 : 0;
    entry.ClearFlags(FileEntry::kFlagFailed);
    return true;
}

// The copy replaces whatever out held. For a file of 100 bytes and offset 40, length 0 or 80
// yields 60 bytes and length 10 yields 10. An offset of exactly 100 succeeds with an empty result,
// while 101 fails.
bool FileManager::OpenPreloadedFile(const String& name, Buffer* out, u32 offset, u32 length) {
    FileEntry* entry = GetPreloadedFile(name);
    if (!entry || !out || entry->HasFlag(FileEntry::kFlagFailed)) return false;
    const u32 size = entry->oFileData.GetSize();
    if (offset > size) return false;
    u32 count = size - offset;
    if (length != 0 && length < count) count = length;
    out->SetDataSize(0);
    if (count > 0 && !out->AddData(count, entry->oFileData.GetData() + offset)) return false;
    // Counted after the copy succeeded, so a failed open does not change the eviction order. The
    // step from 0 to 1 also ends the file's protection from eviction.
    if (entry->iUseCount < kMaxUseCount) ++entry->iUseCount;
    return true;
}

// --- per frame -----------------------------------------------------------------------------

void FileManager::ReserveForSizedPreloads() {
    Thread::ScopedLock lock(oPreloadMutex);
    for (u32 i = 0; i < oPreloadQueue.GetCount() && iPreloadsInFlight < iMaxPreloadsInFlight; ++i) {
        FileEntry* entry = *oPreloadQueue.ItemAt(i);
        if (!entry || entry->iFileLength == 0 || entry->HasFlag(FileEntry::kFlagCancelled) ||
            entry->oFileData.GetCapacity() == entry->iFileLength)
            continue;
        if (entry->iFileLength == kNotFound) {
            // Nothing has the file, so it is marked here; HandOverNextPreload pops it at the head
            // and adds its name to the rejected ones.
            entry->SetFlags(FileEntry::kFlagFailed);
            continue;
        }
        if (!ReservePreload(*entry, entry->iFileLength, nullptr, false)) continue;
        if (entry->iPakLength != 0) entry->oPakData.Reserve(entry->iPakLength);
        // An entry can be reserved a second time if its capacity was changed in between, and the
        // flag keeps it from being counted twice.
        if (!entry->bInFlight) {
            entry->bInFlight = true;
            ++iPreloadsInFlight;
        }
    }
}

// Completes the worker's preload: until this clears pCurrentPreload, no further one is handed
// over. On success the entry stays in hPreloadedFiles with its bytes, losing just the pack buffer
// and the handle.
void FileManager::FinishCurrentPreload() {
    FileEntry* current = pCurrentPreload.load();
    if (!current) return;
    if (current->HasFlag(FileEntry::kFlagFailed)) {
        // A short read: later opens go to the other sources.
        const String name = current->sEntryName;
        // The name was copied first because this call destroys the entry that holds it, and
        // RejectName still needs it.
        RemovePreloadedFile(name);
        RejectName(name);
        return;
    }
    if (!current->HasFlag(FileEntry::kFlagDone)) return;
    Thread::ScopedLock lock(oCurrentPreloadMutex);
    current->oPakData.Realloc(0);
    // Data offered by a load before the worker read the file leaves the handle unused.
    if (current->pFileHandle) std::fclose(current->pFileHandle);
    // Nulled so that the entry's destructor does not close the same handle again.
    current->pFileHandle = nullptr;
    pCurrentPreload.store(nullptr);
}

// Moves at most one preload from the queue into the table and to the worker, discarding withdrawn
// and failed ones on the way. The queue is strictly first in, first out: a live head without its
// memory holds back the ones behind it.
void FileManager::HandOverNextPreload(bool& handedOver) {
    Thread::ScopedLock lock(oPreloadMutex);
    while (!pCurrentPreload.load() && !oPreloadQueue.IsEmpty()) {
        FileEntry* entry = *oPreloadQueue.ItemAt(0);
        // A live entry may pass once its size is known and its capacity equals it. With
        // iFileLength 5000 and capacity 0 it waits for ReserveForSizedPreloads; with capacity 5000
        // it is popped.
        if (entry && !entry->HasFlag(FileEntry::kFlagCancelled) && !entry->HasFlag(FileEntry::kFlagFailed) &&
            (entry->iFileLength == 0 || entry->iFileLength != entry->oFileData.GetCapacity()))
            return;
        oPreloadQueue.Pop();
        if (!entry) continue;
        // The place is freed on leaving the queue, not when the read ends, so the eight-entry
        // limit covers queued reservations.
        ReleaseInFlight(*entry);
        const bool cancelled = entry->HasFlag(FileEntry::kFlagCancelled);
        if (cancelled || entry->HasFlag(FileEntry::kFlagFailed)) {
            if (!cancelled) RejectName(entry->sEntryName);
            if (!entry->HasFlag(FileEntry::kFlagCallerOwned)) ReleaseReservation(*entry);
            DestroyUnlessCallerOwned(entry);
        } else if (!hPreloadedFiles.Add(entry->sEntryName, entry)) {
            // A copy of the same name is preloaded already; this one is not needed.
            ReleaseReservation(*entry);
            DestroyUnlessCallerOwned(entry);
        } else {
            // The entry is published after it has entered the table, which owns it from here on.
            // This lock is taken inside oPreloadMutex, the same order as when ReservePreload
            // evicts a file; taking them the other way round elsewhere could deadlock.
            Thread::ScopedLock current(oCurrentPreloadMutex);
            pCurrentPreload.store(entry);
            handedOver = true;
        }
    }
}

void FileManager::FinishCurrentValidate() {
    FileEntry* current = pCurrentValidate.load();
    if (!current || !current->HasFlag(FileEntry::kFlagDone)) return;
    // Unlike a preload, a failed check is acted on once kFlagDone is set as well. The name is
    // copied since RemoveValidatedFile destroys the entry.
    if (current->HasFlag(FileEntry::kFlagFailed)) {
        const String name = current->sEntryName;
        RejectName(name);
        RemoveValidatedFile(name);
        return;
    }
    Thread::ScopedLock lock(oCurrentValidateMutex);
    pCurrentValidate.store(nullptr);
}

// Pops until one check has been handed over or the queue is empty. Withdrawn, failed and duplicate
// ones are destroyed here, because after the pop nothing else refers to them.
void FileManager::HandOverNextValidate(bool& handedOver) {
    while (!pCurrentValidate.load() && !oValidateQueue.IsEmpty()) {
        FileEntry* entry = *oValidateQueue.ItemAt(0);
        oValidateQueue.Pop();
        if (!entry) continue;
        if (entry->HasFlag(FileEntry::kFlagCancelled)) {
            DestroyEntry(entry);
        } else if (entry->HasFlag(FileEntry::kFlagFailed)) {
            RejectName(entry->sEntryName);
            DestroyEntry(entry);
        } else if (!hValidatedFiles.Add(entry->sEntryName, entry)) {
            DestroyEntry(entry);
        } else {
            Thread::ScopedLock lock(oCurrentValidateMutex);
            pCurrentValidate.store(entry);
            handedOver = true;
        }
    }
}

bool FileManager::FinishCurrentWrite() {
    FileEntry* current = pCurrentWrite.load();
    if (!current) return true;
    // The worker's signal is read without the lock, so a frame does not wait for a write that is
    // still running.
    if (!bWriteDone.load()) return false;
    Thread::ScopedLock lock(oWriteMutex);
    // Read again under the lock, since the first look was made without it.
    current = pCurrentWrite.load();
    if (!current) return true;
    ReportWrite(*current);
    DropCurrentWrite();
    return true;
}

// Holds oWriteMutex.
void FileManager::ReportWrite(FileEntry& entry) {
    if (entry.HasFlag(FileEntry::kFlagFailed))
        Log::WarningF(Log::kCategoryLoadSave, "Could not write file '%s'", entry.sEntryName.GetText());
    if (entry.HasFlag(FileEntry::kFlagCallerOwned)) {
        // The ready mark goes before kFlagDone is set, so a caller that sees the entry done does
        // not find it still marked for writing.
        entry.ClearFlags(FileEntry::kFlagWriteReady);
        entry.SetFlags(FileEntry::kFlagDone);
    }
}

// The worker has stopped: the current write unless the worker performed it, then every queued
// write that is ready, in arrival order (one that was never made ready has nothing to write).
void FileManager::PerformRemainingWrites() {
    Thread::ScopedLock lock(oWriteMutex);
    FileEntry* current = pCurrentWrite.load();
    // The order of the test matters: a write the worker already performed is merely reported, and
    // PerformReadyWrite is not run for it again.
    if (current && (bWriteDone.load() || PerformReadyWrite(*current))) ReportWrite(*current);
    for (u32 i = 0; i < oWriteQueue.GetCount(); ++i) {
        FileEntry* entry = *oWriteQueue.ItemAt(i);
        if (entry && PerformReadyWrite(*entry)) ReportWrite(*entry);
    }
}

void FileManager::HandOverNextWrite(bool& handedOver) {
    Thread::ScopedLock lock(oWriteMutex);
    while (!oWriteQueue.IsEmpty() && !*oWriteQueue.ItemAt(0)) oWriteQueue.Pop();
    if (oWriteQueue.IsEmpty()) return;
    FileEntry* entry = *oWriteQueue.ItemAt(0);
    // An unready head stops the hand-over, which keeps writes in arrival order even when later
    // ones are ready.
    if (!entry->HasFlag(FileEntry::kFlagWriteReady)) return;
    pCurrentWrite.store(entry);
    oWriteQueue.Pop();
    handedOver = true;
}

// Finishing comes before handing over in each pair, so a place freed in this frame is filled in
// the same frame. Reservations come first because HandOverNextPreload accepts a live entry only
// once its memory is there.
void FileManager::Update() {
    bool handedOver = false;
    ReserveForSizedPreloads();
    FinishCurrentPreload();
    HandOverNextPreload(handedOver);
    FinishCurrentValidate();
    HandOverNextValidate(handedOver);
    if (FinishCurrentWrite() && !pCurrentWrite.load()) HandOverNextWrite(handedOver);
    // Every hand-over rearms the idle clock as a request does: a worker about to pause, its steps
    // having run before the hand-over, either sees the new reading or is resumed here.
    if (handedOver) WakeWorker();
}

// The worker's pointers are cleared under their locks before the tables are emptied, as the
// entries they point to are freed with them.
void FileManager::Reset() {
    {
        Thread::ScopedLock lock(oCurrentPreloadMutex);
        pCurrentPreload.store(nullptr);
    }
    {
        Thread::ScopedLock lock(oCurrentValidateMutex);
        pCurrentValidate.store(nullptr);
    }
    RemoveAllStreamFile(true);
    {
        Thread::ScopedLock lock(oPreloadMutex);
        DestroyEntries(hPreloadedFiles);
        for (u32 i = 0; i < oPreloadQueue.GetCount(); ++i) DestroyUnlessCallerOwned(*oPreloadQueue.ItemAt(i));
        oPreloadQueue.RemoveAll();
    }
    DestroyEntries(hValidatedFiles);
    for (u32 i = 0; i < oValidateQueue.GetCount(); ++i) DestroyEntry(*oValidateQueue.ItemAt(i));
    oValidateQueue.RemoveAll();
    {
        // Writes are not the game's: their bytes belong to their callers (the download cache, whose
        // file would lose a part), so the current one and every ready one are kept. Only an empty
        // write that nobody made ready goes.
        Thread::ScopedLock lock(oWriteMutex);
        for (u32 i = 0; i < oWriteQueue.GetCount(); ++i) {
            FileEntry*& slot = *oWriteQueue.ItemAt(i);
            if (!slot || slot->HasFlag(FileEntry::kFlagWriteReady) || slot->HasFlag(FileEntry::kFlagCallerOwned))
                continue;
            DestroyEntry(slot);
            // Withdrawn writes leave a null slot, as in RemoveWriteFile, so the order of the
            // remaining ones is unchanged.
            slot = nullptr;
        }
    }
    // DestroyEntries and the queue walk do not adjust the counters, so they are zeroed once, after
    // all preload entries are gone.
    iPreloadedSize = 0;
    iPreloadsInFlight = 0;
}

// Drops every preloaded file that the manager owns (a new pack may hold other versions). The
// reservations of queued preloads stay counted: their memory is still held.
void FileManager::DropPreloadedFiles() {
    {
        Thread::ScopedLock lock(oCurrentPreloadMutex);
        pCurrentPreload.store(nullptr);
    }
    for (u32 slot = 0; slot < hPreloadedFiles.GetSlotCount(); ++slot) {
        if (!hPreloadedFiles.IsSlotUsed(slot)) continue;
        FileEntry* entry = hPreloadedFiles.GetValueAt(slot);
        if (entry->HasFlag(FileEntry::kFlagCallerOwned)) continue;
        ReleaseReservation(*entry);
        // The slot still holds the pointer after this. It is not read again, and RemoveAll below
        // empties the table.
        DestroyEntry(entry);
    }
    hPreloadedFiles.RemoveAll(true);
}

// --- diagnostics ---------------------------------------------------------------------------

void FileManager::DumpEntryLine(const FileEntry& entry) {
    Log::MessageF(Log::kCategoryNone, "%s\t\t\tAlloc size : %d", entry.sEntryName.GetText(),
                  static_cast<int>(entry.oFileData.GetCapacity() + entry.oPakData.GetCapacity()));
}

namespace {
void DumpTitle(const char* title) {
    const char* const line = "========================================";
    Log::Message(Log::kCategoryNone, line);
    Log::Message(Log::kCategoryNone, title);
    Log::Message(Log::kCategoryNone, line);
}

// Calls line(key, value) for each pair of table, keys in StringKeyOrder.
template <typename Table, typename Line>
void DumpInKeyOrder(const Table& table, Line line) {
    // The slots of a hash table have no meaningful order, so their indices are sorted by key and
    // the table itself is left untouched.
    Array<u32, Memory::kCategoryCache> slots;
    table.GetUsedSlotsInKeyOrder(slots);
    for (u32 slot : slots) line(table.GetKeyAt(slot), table.GetValueAt(slot));
}
}  // namespace

// Logs the preloads, the checks and the rejected names, each queue in arrival order and each table
// in key order. Writes, streamed files and packs are not listed.
void FileManager::DumpFileManager() {
    DumpTitle("Waiting for Preload :");
    {
        Thread::ScopedLock lock(oPreloadMutex);
        for (u32 i = 0; i < oPreloadQueue.GetCount(); ++i) {
            const FileEntry* entry = *oPreloadQueue.ItemAt(i);
            if (entry) DumpEntryLine(*entry);
        }
    }
    if (pCurrentPreload.load()) {
        DumpTitle("Current :");
        Thread::ScopedLock lock(oCurrentPreloadMutex);
        // Read again under the lock and tested for null, since the look that decided on the title
        // was made without it.
        const FileEntry* current = pCurrentPreload.load();
        if (current) DumpEntryLine(*current);
    }
    DumpTitle("Preloaded file :");
    DumpInKeyOrder(hPreloadedFiles, [this](const String&, const FileEntry* entry) { DumpEntryLine(*entry); });
    DumpTitle("Waiting for Validate :");
    for (u32 i = 0; i < oValidateQueue.GetCount(); ++i) {
        const FileEntry* entry = *oValidateQueue.ItemAt(i);
        if (entry) Log::Message(Log::kCategoryNone, entry->sEntryName.GetText());
    }
    if (pCurrentValidate.load()) {
        DumpTitle("Current :");
        Thread::ScopedLock lock(oCurrentValidateMutex);
        const FileEntry* current = pCurrentValidate.load();
        if (current) Log::Message(Log::kCategoryNone, current->sEntryName.GetText());
    }
    DumpTitle("Validated file :");
    DumpInKeyOrder(hValidatedFiles, [](const String&, const FileEntry* entry) {
        Log::Message(Log::kCategoryNone, entry->sEntryName.GetText());
    });
    DumpTitle("Rejected file :");
    DumpInKeyOrder(hRejectedFiles,
                   [](const String& name, bool) { Log::MessageF(Log::kCategoryNone, "%s", name.GetText()); });
}

}  // namespace EngineCore
}  // namespace Velmora
