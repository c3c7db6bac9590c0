// Cache entries: kinds, progress, the hand-over of received data to the disk writer, and making a
// finished file available to the engine (a pack loaded, a file preloaded).
#include "ClientCore/Cache/CacheEntry.h"

#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GameFactory.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Files/PakFile.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace ClientCore {

using namespace EngineCore;

namespace {

// Takes a cache entry from received bytes to a file the engine can use. Data waits in aBuffers
// until WriteFile hands the oldest buffer to the file manager through one reused write record.
// Each call queues at most one write, so it must be called repeatedly. Once the entry is complete
// and nothing is left to write, LoadFile opens a pack or preloads a file; GetProgressRatio drives
// both steps for a complete entry. iReceived holds either a byte count or one of two sentinels,
// kNotStarted and kFailed. The game's entry owns its file entries and frees them.
const char kCacheEntrySourcePath[] = "ClientCore/Cache/CacheEntry.cpp";
constexpr int kLogCategoryTransfer = 102;
// The game option that asks for packs to be checked deeply before they load.
constexpr u32 kOptionValidatePacks = 42;

FileManager* GetFileManager() { return Kernel::GetInstance()->GetFileManager(); }

bool IsPackKind(u16 kind) { return kind == CacheEntry::kKindPack || kind == CacheEntry::kKindUpdatePack; }

// Only the first game is asked. Without a game factory or a game the answer is false, and packs
// load without the deep check.
bool MustValidatePacks() {
    const GameFactory* games = Kernel::GetInstance()->GetGameFactory();
    return games && games->GetGameCount() > 0 && games->GetGameAt(0) &&
           games->GetGameAt(0)->GetOption(kOptionValidatePacks) != 0;
}

}  // namespace

const char* const CacheEntry::kTemporaryPrefix = "Velmora@@Cache@@Temp";

// The header starts out stale, so the first write makes the file anew. The counts start at
// kNotStarted, so progress reads -1 and not 0.
CacheEntry::CacheEntry()
    : iFlags(kFlagHeaderStale),
      iKind(kKindFile),
      iHeaderDay(0),
      iHeaderSize(0),
      pWriteRecord(nullptr),
      iReceived(kNotStarted),
      iExpected(0),
      iSent(kNotStarted),
      iSendTotal(0),
      pPakFile(nullptr),
      bResumePending(false),
      bLengthPending(false),
      iResumeFrom(0) {}

CacheEntry::~CacheEntry() {
    if (pWriteRecord) {
        if (FileManager* files = GetFileManager()) {
            // The queue was given this very record, so pending writes of the path are withdrawn,
            // one per call, before it is freed.
            while (files->RemoveWriteFile(sLocalPath)) {
            }
        }
        Free(pWriteRecord);
    }
    DestroyBuffers();
}

// The order decides: a name with the temporary prefix that ends in ".ypk" is still a pack.
CacheEntry::Kind CacheEntry::KindOfName(const String& name) {
    if (name.EndsBy(String(".ypk"))) return kKindPack;
    int start = 0, end = 0;
    // Exactly two digits must follow the "s" at the end of the name: "data.s07" matches, "data.s7"
    // does not.
    if (name.FindFirstMatching("(%.s%d%d)$", start, end, 0, kInvalidIndex)) return kKindUpdatePack;
    if (name.BeginsBy(String(kTemporaryPrefix))) return kKindTemporary;
    return kKindFile;
}

void CacheEntry::SetProgress(u32 received, u32 expected, bool last) {
    iReceived = received;
    iExpected = expected;
    if (last)
        SetFlags(kFlagLastChunk);
    else
        ClearFlags(kFlagLastChunk);
}

void CacheEntry::SetSendProgress(u32 sent, bool done) {
    iSent = sent;
    if (done)
        SetFlags(kFlagSendDone);
    else
        ClearFlags(kFlagSendDone);
}

// More than a getter: polling it on a complete entry also advances the writing and, with load set,
// the loading.
float CacheEntry::GetProgressRatio(bool load) {
    if (HasFlag(kFlagCanceled)) return -1.0f;
    // While a write is pending, a complete entry falls through to the byte count below and so
    // stays at 0.99 or less.
    if (HasFlag(kFlagComplete) && !WriteFile()) {
        if (iReceived == kFailed) return -2.0f;
        if (!load) return 1.0f;
        if (!HasFlag(kFlagLoaded) && LoadFile()) SetFlags(kFlagLoaded);
        // Tested again because LoadFile may just have failed the entry.
        if (iReceived == kFailed) return -2.0f;
        return HasFlag(kFlagLoaded) ? 1.0f : 0.99f;
    }
    if (iReceived == kNotStarted) return -1.0f;
    if (iReceived == kFailed) return -2.0f;
    if (iExpected == 0) return 0.0f;
    const float ratio = static_cast<float>(iReceived) / static_cast<float>(iExpected);
    // 1 is reserved for a finished file: 995 of 1000 bytes gives 0.99, not 0.995.
    return ratio > 0.99f ? 0.99f : ratio;
}

float CacheEntry::GetSendProgressRatio() const {
    // Tested first, so a finished send reports 1 even when its total is 0.
    if (HasFlag(kFlagSendDone)) return 1.0f;
    if (iSent == kFailed) return -2.0f;
    if (iSent == kNotStarted) return -1.0f;
    if (iSendTotal == 0) return 0.0f;
    const float ratio = static_cast<float>(iSent) / static_cast<float>(iSendTotal);
    return ratio > 0.99f ? 0.99f : ratio;
}

FileManager::FileEntry* CacheEntry::GetWriteRecord() {
    if (pWriteRecord) return pWriteRecord;
    if (!GetFileManager()) return nullptr;
    if (!Alloc(pWriteRecord, true, kCacheEntrySourcePath, __LINE__, Memory::kCategoryCache)) return nullptr;
    pWriteRecord->sEntryName = sLocalPath;
    // The record starts as done because QueueFirstBuffer accepts only a done record; otherwise the
    // first write would never be queued.
    pWriteRecord->SetFlags(FileManager::FileEntry::kFlagDone | FileManager::FileEntry::kFlagCallerOwned);
    return pWriteRecord;
}

bool CacheEntry::QueueFirstBuffer(bool append) {
    FileManager* files = GetFileManager();
    FileManager::FileEntry* record = GetWriteRecord();
    // A record that is not done still belongs to the writer, so its data must not be replaced.
    if (!files || !record || !record->HasFlag(FileManager::FileEntry::kFlagDone) || aBuffers.IsEmpty()) return false;
    if (FailIfWriteFailed()) return false;
    const Buffer* first = aBuffers[0];
    record->oFileData.SetDataSize(0);
    if (!record->oFileData.AddData(first->GetSize(), first->GetData())) return false;
    // Any non-zero position appends; zero makes the file anew.
    record->iParam = append ? (iReceived == 0 || iReceived >= kFailed ? 1 : iReceived) : 0;
    // If the queue refuses, the buffer keeps its bytes and a later WriteFile call tries again.
    if (!files->WriteFile(record)) return false;
    // The record has its own copy by now. The emptied buffer stays in the array until WriteFile
    // removes it.
    aBuffers[0]->Realloc(0);
    SetFlags(kFlagWriting);
    return true;
}

bool CacheEntry::FailIfWriteFailed() {
    using Record = FileManager::FileEntry;
    if (!pWriteRecord || !pWriteRecord->HasFlag(Record::kFlagDone) || !pWriteRecord->HasFlag(Record::kFlagFailed))
        return false;
    // Cleared so that one failure is not reported twice and the record can serve a new download.
    pWriteRecord->ClearFlags(Record::kFlagFailed);
    {
        Thread::ScopedLock lock(oLock);
        DestroyBuffers();
    }
    // A new request makes the file anew.
    SetFlags(kFlagComplete | kFlagLastChunk | kFlagHeaderStale);
    iReceived = kFailed;
    iExpected = kFailed;
    return true;
}

bool CacheEntry::WriteFile() {
    FileManager* files = GetFileManager();
    if (HasFlag(kFlagWriting) && !(files && files->IsFileWriting(sLocalPath))) ClearFlags(kFlagWriting);
    // These kinds are never written here, so their buffers stay in memory.
    if (iKind == kKindTemporary || iKind == kKindStream) return HasFlag(kFlagWriting);
    // Checked before more data is queued, since appending after a failed write would leave a gap
    // in the file.
    if (!HasFlag(kFlagWriting) && FailIfWriteFailed()) return false;
    {
        Thread::ScopedLock lock(oLock);
        while (!aBuffers.IsEmpty() && (!aBuffers[0] || aBuffers[0]->GetSize() == 0)) {
            Buffer* empty = aBuffers[0];
            Free(empty);
            aBuffers.RemoveAt(0);
        }
    }
    if (HasFlag(kFlagWriting)) return true;
    if (!aBuffers.IsEmpty()) {
        // The header goes first, with the first buffer: the file is made anew.
        if (HasFlag(kFlagHeaderStale) && !HasFlag(kFlagNoHeader)) {
            // The buffer is emptied only on success; otherwise its bytes would be lost before
            // reaching the disk.
            if (UpdateCacheHeader(static_cast<int>(iHeaderDay), true)) aBuffers[0]->Realloc(0);
        } else {
            QueueFirstBuffer(true);
        }
        // True even when nothing could be queued, because the data is still waiting.
        return true;
    }
    // A download that announced no length gets its true length once every byte is on disk.
    if (bLengthPending && HasFlag(kFlagComplete) && HasFlag(kFlagLastChunk) && iReceived < kFailed) {
        // Here iReceived is a real count, as both sentinels are excluded: 5000 bytes give "5000".
        sContentLength = String(iReceived, 10);
        if (UpdateCacheHeader(static_cast<int>(iHeaderDay), true)) bLengthPending = false;
        return true;
    }
    return false;
}

bool CacheEntry::LoadFile() {
    if (!HasFlag(kFlagComplete) || WriteFile()) return false;
    if (iKind == kKindTemporary || iKind == kKindStream) return true;
    FileManager* files = GetFileManager();
    if (IsPackKind(iKind)) {
        // Validation runs across several calls: the first requests it, later ones return false
        // until the pack is validated or rejected. A rejected pack goes on to fail below.
        if (files && MustValidatePacks() && !files->IsFileValidated(sLocalPath) && !files->IsFileRejected(sLocalPath)) {
            if (!files->IsFileValidating(sLocalPath)) files->ValidateFile(sLocalPath, iHeaderSize);
            return false;
        }
        PakFile* pak = nullptr;
        String gameEntry;
        const bool rejected = files && files->IsFileRejected(sLocalPath);
        // A rejected pack is never opened. iHeaderSize is passed because the cache's own header
        // precedes the pack's content.
        if (rejected || !Alloc(pak, true, kCacheEntrySourcePath, __LINE__, Memory::kCategoryCache) ||
            !pak->LoadPakFile(sLocalPath, false, &gameEntry, String("gam"), iHeaderSize, false)) {
            Free(pak);
            iReceived = kFailed;
            Log::MessageF(kLogCategoryTransfer, "Packfile : %s failed to load from cache", sName.GetText());
            return false;
        }
        // Only an update pack may contain a game; any other pack with one fails the entry.
        if (!gameEntry.IsEmpty() && iKind != kKindUpdatePack) {
            Free(pak);
            iReceived = kFailed;
            Log::MessageF(kLogCategoryTransfer, "Packfile failed : %s contains a Game.", sName.GetText());
            return false;
        }
        Log::MessageF(kLogCategoryTransfer, "Packfile : %s loaded from cache", sName.GetText());
        // Routing is set before the pack is listed: the file manager's worker reads it from then on.
        pak->SetFriendlyName(sName.GetCharCount() > 4 ? sName.Left(sName.GetCharCount() - 4) : String());
        pak->SetUsePakSystem(true);
        pPakFile = pak;
        if (files) files->AddPakFile(pak);
        return true;
    }
    if (!files) return true;
    // The flag keeps repeated polling from requesting the preload again. A refused request leaves
    // it clear, so the next call retries.
    if (!HasFlag(kFlagPreloadRequested)) {
        if (files->PreloadFile(sLocalPath)) SetFlags(kFlagPreloadRequested);
        return HasFlag(kFlagPreloadRequested) && !files->IsFilePreloading(sLocalPath);
    }
    return !files->IsFilePreloading(sLocalPath);
}

void CacheEntry::DestroyBuffers() {
    for (u32 i = 0; i < aBuffers.GetCount(); ++i) Free(aBuffers[i]);
    aBuffers.RemoveAll(true);
}

u32 CacheEntry::GetBufferedSize() const {
    u32 size = 0;
    for (u32 i = 0; i < aBuffers.GetCount(); ++i) size += aBuffers[i] ? aBuffers[i]->GetSize() : 0;
    return size;
}

u32 CacheEntry::GetBufferedCapacity() const {
    u32 size = 0;
    for (u32 i = 0; i < aBuffers.GetCount(); ++i) size += aBuffers[i] ? aBuffers[i]->GetCapacity() : 0;
    return size;
}

// --- the game's entry ---------------------------------------------------------------------

CacheGameEntry::~CacheGameEntry() { RemoveAllCacheEntries(); }

CacheFileEntry* CacheGameEntry::GetCacheFileAt(u32 index) {
    return index < hFiles.GetCount() ? hFiles.GetValueAt(index) : nullptr;
}

const CacheFileEntry* CacheGameEntry::GetCacheFileAt(u32 index) const {
    return index < hFiles.GetCount() ? hFiles.GetValueAt(index) : nullptr;
}

CacheFileEntry* CacheGameEntry::GetCacheFile(const String& name) {
    u32 index = 0;
    return hFiles.SearchIndex(name, index) ? hFiles.GetValueAt(index) : nullptr;
}

const CacheFileEntry* CacheGameEntry::GetCacheFile(const String& name) const {
    u32 index = 0;
    return hFiles.SearchIndex(name, index) ? hFiles.GetValueAt(index) : nullptr;
}

void CacheGameEntry::RemoveCacheFile(const String& name) {
    u32 index = 0;
    if (!hFiles.SearchIndex(name, index)) return;
    CacheFileEntry* entry = hFiles.GetValueAt(index);
    // Removed from the table before it is freed, so the table never holds a dangling pointer.
    hFiles.RemoveAt(index);
    Free(entry);
}

void CacheGameEntry::RemoveAllCacheEntries() {
    // The table holds plain pointers, so the entries are freed before it is emptied.
    for (u32 i = 0; i < hFiles.GetCount(); ++i) {
        CacheFileEntry* entry = hFiles.GetValueAt(i);
        Free(entry);
    }
    hFiles.RemoveAll(true);
}

}  // namespace ClientCore
}  // namespace Velmora
