// The cache manager's file operations: files the game creates, uploads and local saves of cached
// files, removal of entries, cleaning of the cache folder and what may stay in it.
#include <sys/stat.h>

#include <cstring>
#include <ctime>

#include "ClientCore/Cache/CacheManager.h"
#include "ClientCore/Network/HTTP/HTTPConnectionManager.h"
#include "ClientCore/Network/NetworkManager.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Files/FileUtils.h"
#include "EngineCore/LowLevel/Core/Files/PakFile.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace ClientCore {

using namespace EngineCore;

namespace {

const char kCacheManagerFilesSourcePath[] = "ClientCore/Cache/CacheManager_Files.cpp";
const char kLocalFilePrefix[] = "file://";
constexpr u32 kLocalFilePrefixLength = 7;
// First four bytes of every file CreateCacheFile writes. IsCacheFileValid accepts a file on this
// tag alone, and readers skip it through the entry's iHeaderSize of 4.
const char kCacheEngineTag[] = "YEC2";
const char kLine[] = "========================================";
// Files untouched for longer than this are dropped, whatever their header's day says.
constexpr std::time_t kMaxAgeSeconds = 31 * 24 * 3600;

// Callers test the result for null and go on without the file manager.
FileManager* CacheFileManager() { return Kernel::GetInstance()->GetFileManager(); }

// The kinds whose entries may own an open pak file, which CleanCurrentCache must release before
// the entries go.
bool IsPackFileKind(u16 kind) { return kind == CacheEntry::kKindPack || kind == CacheEntry::kKindUpdatePack; }

// Goes by the modification time, and a file that cannot be examined counts as too old, so
// IsCacheFileValid refuses it.
bool IsModifiedTooLongAgo(const String& path) {
    struct stat info;
    if (stat(path.GetText(), &info) != 0) return true;
    return std::time(nullptr) - info.st_mtime > kMaxAgeSeconds;
}

// Only a whole ".." segment counts: "a/../b" is found, "a..b" and "..." are not.
bool HasParentSegment(const String& path) {
    const char* text = path.GetText();
    for (const char* at = text; (at = std::strstr(at, "..")) != nullptr; at += 2) {
        // The test for the start of the text comes first, so at[-1] is read only when a character
        // precedes the match.
        const bool startsSegment = at == text || at[-1] == '/';
        const bool endsSegment = at[2] == 0 || at[2] == '/';
        if (startsSegment && endsSegment) return true;
    }
    return false;
}

// The folder part of a path ("" without a '/').
String FolderOf(const String& path) {
    const u32 slash = path.FindLastOf("/");
    // A slash at index 0 is kept, so "/x" gives "/" and not the empty string that stands for a
    // path without a folder.
    return slash == kInvalidIndex ? String() : path.Left(slash == 0 ? 1 : slash);
}

// Form encoding: letters and digits stay, a space becomes '+', any other byte "%XX".
void FormEncode(const Buffer& data, Buffer& out) {
    static const char kHex[] = "0123456789ABCDEF";
    // Room for the worst case, where each byte becomes three. "a b/" encodes to "a+b%2F".
    out.Reserve(data.GetSize() * 3);
    for (u32 i = 0; i < data.GetSize(); ++i) {
        const u8 c = data.GetData()[i];
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (plain) {
            out.AddData(1, &c);
        } else if (c == ' ') {
            out.AddData(1, "+");
        } else {
            const char escaped[3] = {'%', kHex[c >> 4], kHex[c & 15]};
            out.AddData(3, escaped);
        }
    }
}

}  // namespace

// Creates the entry or reuses the one of that name, then replaces its content. Temporary entries
// keep the bytes in memory; other kinds go to disk behind the tag and are handed to the file
// manager as preloaded.
bool CacheManager::CreateCacheFile(const String& name, const Buffer& data) {
    if (!pGameEntry) return false;
    CacheFileEntry* entry = pGameEntry->GetCacheFile(name);
    if (!entry) {
        if (!Alloc(entry, true, kCacheManagerFilesSourcePath, __LINE__, Memory::kCategoryCache)) return false;
        // Until AddEntry accepts it the entry belongs to this method, which therefore frees it on
        // failure.
        if (!AddEntry(name, entry)) {
            Free(entry);
            return false;
        }
    }
    entry->sName = name;
    entry->iKind = CacheEntry::KindOfName(name);
    entry->sLocalPath = GetCacheFileLocalPath(name);
    FileUtils::ConvertToValidFileName(entry->sLocalPath);
    // A path under the cache folder passes by its prefix; any other must lie in an allowed folder.
    // The refusal is also recorded in the entry: with iReceived at kFailed, both SendCacheFile and
    // the open callback turn it down.
    if (!entry->sLocalPath.BeginsBy(sCachePath) && !IsLocalPathAllowed(entry->sLocalPath)) {
        Log::WarningF(Log::kCategoryNone, "Cache : %s lies outside the allowed folders", entry->sLocalPath.GetText());
        entry->SetFlags(CacheEntry::kFlagComplete | CacheEntry::kFlagLastChunk);
        entry->iReceived = CacheEntry::kFailed;
        return false;
    }
    // A reused entry may come from ResetEntry, which leaves both flags set; while it counted as
    // canceled, SendCacheFile and the open callback would refuse the new content.
    entry->ClearFlags(CacheEntry::kFlagHeaderStale | CacheEntry::kFlagCanceled);
    entry->SetFlags(CacheEntry::kFlagComplete | CacheEntry::kFlagLastChunk);
    // Held to the end of the method, because the open callback copies from these buffers under the
    // same lock.
    Thread::ScopedLock lock(entry->oLock);
    // The list may be empty or end in a null slot; either way the last slot holds a buffer
    // afterwards.
    if (entry->aBuffers.IsEmpty() || !entry->aBuffers[entry->aBuffers.GetCount() - 1]) {
        Buffer* buffer = nullptr;
        if (!Alloc(buffer, true, kCacheManagerFilesSourcePath, __LINE__, Memory::kCategoryCache)) return false;
        if (entry->aBuffers.IsEmpty())
            entry->aBuffers.Add(buffer);
        else
            entry->aBuffers[entry->aBuffers.GetCount() - 1] = buffer;
    }
    Buffer& last = *entry->aBuffers[entry->aBuffers.GetCount() - 1];
    // Both counts are those of the content alone: 10 bytes of data give a 14-byte file, yet
    // iReceived and iExpected stay 10.
    entry->iReceived = data.GetSize();
    entry->iExpected = data.GetSize();
    last.SetDataSize(0);
    if (entry->iKind == CacheEntry::kKindTemporary) {
        last.AddData(data.GetSize(), data.GetData());
        return true;
    }
    if (!bFolderCreated) CreateCacheFolder();
    // Besides telling readers how much to skip, the value 4 marks a file the game made:
    // SendCacheFile tests it before a local save.
    entry->iHeaderSize = 4;
    last.Reserve(data.GetSize() + 4);
    last.AddData(4, kCacheEngineTag);
    last.AddData(data.GetSize(), data.GetData());
    FileUtils::WriteFileSafely(entry->sLocalPath, last.GetData(), last.GetSize());
    // The preloaded bytes include the tag, as the file does, so ReadCachedContent can use one
    // offset for both sources.
    if (FileManager* files = CacheFileManager())
        files->AddPreloadedFile(entry->sLocalPath, last.GetSize(), last.GetData(), true);
    entry->SetFlags(CacheEntry::kFlagLoaded);
    last.SetDataSize(0);
    return true;
}

// Prefers the preloaded copy to the file on disk and leaves the header out in both cases. For a
// preloaded file, an open that leaves the buffer empty still counts as success, so empty content
// is no failure.
bool CacheManager::ReadCachedContent(const CacheEntry& entry, Buffer& out) const {
    out.SetDataSize(0);
    FileManager* files = CacheFileManager();
    if (files && files->GetPreloadedFile(entry.sLocalPath))
        return files->OpenPreloadedFile(entry.sLocalPath, &out, entry.iHeaderSize, 0) || out.GetSize() == 0;
    return out.LoadFromFile(entry.sLocalPath.GetText(), entry.iHeaderSize, 0);
}

bool CacheManager::SaveToLocalDestination(CacheEntry& entry, const String& destination, const Buffer& data) {
    const String path = destination.Mid(kLocalFilePrefixLength, destination.GetCharCount() - kLocalFilePrefixLength);
    // The nearest folder that exists must lie inside the local roots before any folder is made.
    String folder = FolderOf(path);
    while (!folder.IsEmpty() && !FileUtils::DirectoryExists(folder)) folder = FolderOf(folder);
    // The order matters, as each test stops the ones after it. With only "/data" present,
    // "/data/a/b/c.txt" has "/data" checked first, then "/data/a/b" made, then the full path
    // checked. Parent segments are refused before that, since they could lead out of the folder
    // checked. A relative path with no existing folder is judged by the current directory.
    const bool allowed = !path.IsEmpty() && !HasParentSegment(path) &&
                         IsLocalPathAllowed(folder.IsEmpty() ? String(".") : folder) &&
                         (FolderOf(path).IsEmpty() || FileUtils::CreateDirectory(FolderOf(path))) &&
                         IsLocalPathAllowed(path);
    if (!allowed) Log::WarningF(Log::kCategoryNone, "Cache : cannot save to %s: outside the allowed folders", path.GetText());
    if (!allowed || !FileUtils::WriteFileSafely(path, data.GetData(), data.GetSize())) {
        entry.iSent = CacheEntry::kFailed;
        entry.iSendTotal = CacheEntry::kFailed;
        entry.ClearFlags(CacheEntry::kFlagSendDone);
        return false;
    }
    entry.iSent = data.GetSize();
    entry.iSendTotal = data.GetSize();
    // Set at once, as no transfer callback follows a local save.
    entry.SetFlags(CacheEntry::kFlagSendDone);
    return true;
}

// Saves a complete cached file locally or uploads it. For an upload, true means only that it was
// handed to the HTTP layer; CacheSendProcessFile reports its progress and end later.
bool CacheManager::SendCacheFile(const String& name, const String& destination) {
    CacheFileEntry* entry = FindEntry(name);
    if (!entry || !entry->HasFlag(CacheEntry::kFlagComplete) || entry->HasFlag(CacheEntry::kFlagCanceled) ||
        entry->iReceived == CacheEntry::kFailed)
        return false;
    // May be null: a local save works without it, and uploads test it before they touch the send
    // counts.
    HTTPConnectionManager* http = pNetworkManager ? pNetworkManager->GetHTTPConnectionManager() : nullptr;
    const bool toFile = destination.BeginsBy(String(kLocalFilePrefix));
    if (entry->iKind == CacheEntry::kKindTemporary) {
        Buffer data;
        if (!entry->aBuffers.IsEmpty() && entry->aBuffers[0])
            data.AddData(entry->aBuffers[0]->GetSize(), entry->aBuffers[0]->GetData());
        if (toFile) return SaveToLocalDestination(*entry, destination, data);
        if (!http) return false;
        // The counts are set before sending because CacheSendProcessFile compares its size with
        // iSendTotal; a total of 0 left by ResetEntry would make the first call look like the
        // last.
        entry->iSent = 0;
        entry->iSendTotal = data.GetSize();
        entry->ClearFlags(CacheEntry::kFlagSendDone);
        Buffer encoded;
        FormEncode(data, encoded);
        http->ClearPostBuffer();
        http->AddPostValue(String("QMContent"), encoded, 0);
        http->SendPostMessage(destination, String(), &CacheSendProcessFile, entry, this);
        return true;
    }
    Buffer data;
    ReadCachedContent(*entry, data);
    const int clientType = pNetworkManager ? pNetworkManager->GetClientType() : 0;
    if (toFile) {
        // With client type 0, which also applies without a network manager, only files carrying
        // the four-byte tag may be saved locally; others are marked as failed.
        if (clientType != 0 || entry->iHeaderSize == 4) return SaveToLocalDestination(*entry, destination, data);
        entry->iSent = CacheEntry::kFailed;
        entry->iSendTotal = CacheEntry::kFailed;
        return false;
    }
    if (!http) return false;
    entry->iSent = 0;
    entry->ClearFlags(CacheEntry::kFlagSendDone);
    entry->iSendTotal = data.GetSize();
    const u32 slash = name.FindLastOf("/");
    // The receiver gets the last segment only: "saves/slot1.bin" is sent as "slot1.bin".
    const String fileName = slash == kInvalidIndex ? name : name.Mid(slash + 1, name.GetCharCount() - slash - 1);
    // The entry is the user data of both callbacks, so it must outlive the transfer. It is also
    // the key by which ResetEntry and RemoveCacheFile cancel the connection.
    http->SendBuffer(destination, String(), data, fileName, &CacheSendProcessFile, entry, this, nullptr, nullptr,
                     nullptr, &CacheCanceledFile, entry, this);
    return true;
}

// Takes an entry back to its unstarted state but leaves it in the list. With removed set, the
// complete and last-chunk flags go too, so the entry no longer passes for a finished file.
void CacheManager::ResetEntry(CacheEntry& entry, bool removed) {
    HTTPConnectionManager* http = pNetworkManager ? pNetworkManager->GetHTTPConnectionManager() : nullptr;
    Thread::ScopedLock lock(entry.oLock);
    if (http) http->CancelHTTPConnectionHavingUserData(&entry);
    // A data callback that still arrives sees the canceled flag and ends the transfer without
    // storing anything.
    entry.SetFlags(CacheEntry::kFlagCanceled | CacheEntry::kFlagHeaderStale);
    entry.ClearFlags(CacheEntry::kFlagLoaded | CacheEntry::kFlagPreloadRequested);
    if (removed) entry.ClearFlags(CacheEntry::kFlagLastChunk | CacheEntry::kFlagComplete);
    FileManager* files = CacheFileManager();
    if (files && !entry.sLocalPath.IsEmpty()) {
        files->RemovePreloadedFile(entry.sLocalPath);
        files->RemovePreloadingFile(entry.sLocalPath);
        files->RemoveValidatedFile(entry.sLocalPath);
        files->RemoveValidatingFile(entry.sLocalPath);
        // One path can be queued for writing more than once, so removal repeats until nothing is
        // found.
        while (files->RemoveWriteFile(entry.sLocalPath)) {
        }
        files->RemoveRejectedFile(entry.sLocalPath);
        // Taken out of the queue, the entry's own record is free for the next write.
        if (entry.pWriteRecord) {
            entry.pWriteRecord->ClearFlags(0xFFFFFFFFu);
            entry.pWriteRecord->SetFlags(FileManager::FileEntry::kFlagDone |
                                         FileManager::FileEntry::kFlagCallerOwned);
        }
        entry.ClearFlags(CacheEntry::kFlagWriting);
    }
    entry.iReceived = CacheEntry::kNotStarted;
    entry.iSent = CacheEntry::kNotStarted;
    entry.iExpected = 0;
    entry.iSendTotal = 0;
    entry.bResumePending = false;
    entry.bLengthPending = false;
    entry.DestroyBuffers();
    // Comes after the queued writes are withdrawn, so that none of them recreates the file.
    // Streams and entries flagged kFlagNoHeader keep theirs.
    if (entry.iKind != CacheEntry::kKindStream && !entry.HasFlag(CacheEntry::kFlagNoHeader) &&
        !entry.sLocalPath.IsEmpty())
        FileUtils::DeleteFile(entry.sLocalPath);
}

// Unlike ResetEntry, this drops the entry itself. The transfer is canceled first because it holds
// a pointer to the entry.
bool CacheManager::RemoveCacheFile(const String& name) {
    CacheFileEntry* entry = pGameEntry ? pGameEntry->GetCacheFile(name) : nullptr;
    if (!entry) return false;
    HTTPConnectionManager* http = pNetworkManager ? pNetworkManager->GetHTTPConnectionManager() : nullptr;
    if (http) http->CancelHTTPConnectionHavingUserData(entry);
    if (entry->iKind != CacheEntry::kKindTemporary && !entry->HasFlag(CacheEntry::kFlagNoHeader))
        FileUtils::DeleteFile(entry->sLocalPath);
    // The lock CacheOpenFile holds while it serves a reader, so the entry does not vanish in the
    // middle of an open.
    LockCacheAccess(true);
    pGameEntry->RemoveCacheFile(name);
    LockCacheAccess(false);
    return true;
}

// The argument governs only the sweep of the folder at the end. Entries are reset and dropped
// either way, and ResetEntry deletes their files even when valid ones are to be kept.
void CacheManager::CleanCurrentCache(bool all) {
    FileManager* files = CacheFileManager();
    if (pGameEntry) {
        for (u32 i = 0; i < pGameEntry->GetCacheFileCount(); ++i) {
            CacheFileEntry* entry = pGameEntry->GetCacheFileAt(i);
            if (IsPackFileKind(entry->iKind) && entry->pPakFile && files) {
                for (u32 p = 0; p < files->GetPakFileCount(); ++p) {
                    // The pak file is freed only if the file manager still lists it; otherwise the
                    // entry merely forgets the pointer. The loop ends after the removal, which
                    // changes the list it walks.
                    if (files->GetPakFileAt(p) != entry->pPakFile) continue;
                    files->RemovePakFile(entry->pPakFile);
                    Free(entry->pPakFile);
                    break;
                }
                entry->pPakFile = nullptr;
            }
            // Must precede the removal below: it cancels the transfers that still point at the
            // entries.
            ResetEntry(*entry, false);
        }
        LockCacheAccess(true);
        pGameEntry->RemoveAllCacheEntries();
        LockCacheAccess(false);
    }
    CleanCache(all);
}

// Works on the folder's contents, not on entries, so it also reaches files left by earlier runs.
void CacheManager::CleanCache(bool all) {
    Array<String> names;
    String pattern(sCachePath);
    FileUtils::FindFiles(pattern += "*", names);
    for (u32 i = 0; i < names.GetCount(); ++i) {
        String path(sCachePath);
        path += names[i];
        if (FileUtils::DirectoryExists(path)) continue;
        if (!all && IsCacheFileValid(path)) continue;
        FileUtils::DeleteFile(path);
        // A cached file may have a companion folder named after it with "0" appended, "a.pak" and
        // "a.pak0"; it goes with the file, contents included.
        String folder(path);
        folder += "0";
        if (FileUtils::DirectoryExists(folder)) FileUtils::DeleteDirectory(folder, true);
    }
}

bool CacheManager::IsCacheFileValid(const String& path) const {
    Buffer bytes;
    if (!bytes.LoadFromFile(path.GetText(), 0, CacheEntry::kHeaderReadSize) || bytes.GetSize() < 4) return false;
    const u8* data = bytes.GetData();
    // Tagged files do not age: neither the day nor the modification time is looked at.
    if (std::memcmp(data, kCacheEngineTag, 4) == 0) return true;
    if (std::memcmp(data, "QMC2", 4) != 0 || bytes.GetSize() < 10) return false;
    // The day is stored low byte first: E8 03 00 00 reads as 1000.
    const u32 day = static_cast<u32>(data[4]) | static_cast<u32>(data[5]) << 8 | static_cast<u32>(data[6]) << 16 |
                    static_cast<u32>(data[7]) << 24;
    if (IsTooOld(static_cast<int>(day)) || IsModifiedTooLongAgo(path)) return false;
    const u32 size = static_cast<u32>(data[8]) | static_cast<u32>(data[9]) << 8;
    // The header must end in a line feed inside the bytes read. For a size of 64, byte 63 is
    // tested; the range tests come first and keep that index within the buffer.
    return size >= 1 && size <= 254 && size <= bytes.GetSize() && data[size - 1] == 0x0A;
}

// Adds up sizes on disk, headers included, whether or not an entry knows the file. Files whose
// size cannot be read are left out.
int CacheManager::GetCurrentCacheSize() const {
    Array<String> names;
    String pattern(sCachePath);
    FileUtils::FindFiles(pattern += "*", names);
    u32 total = 0;
    for (u32 i = 0; i < names.GetCount(); ++i) {
        String path(sCachePath);
        path += names[i];
        u32 size = 0;
        if (FileUtils::GetFileSize(path, size)) total += size;
    }
    return static_cast<int>(total);
}

// Reports memory held in buffers, not file sizes: a file CreateCacheFile has written to disk shows
// 0 bytes of data. Without a game entry the totals are all 0.
void CacheManager::DumpCacheContent() const {
    Log::Message(Log::kCategoryNone, kLine);
    Log::Message(Log::kCategoryNone, "== Dumping Cache Content");
    Log::Message(Log::kCategoryNone, kLine);
    u32 count = 0, size = 0, capacity = 0;
    for (u32 i = 0; pGameEntry && i < pGameEntry->GetCacheFileCount(); ++i) {
        const CacheFileEntry* entry = pGameEntry->GetCacheFileAt(i);
        Log::MessageF(Log::kCategoryNone, "%s : %d/%d", entry->sName.GetText(),
                      static_cast<int>(entry->GetBufferedSize()), static_cast<int>(entry->GetBufferedCapacity()));
        ++count;
        size += entry->GetBufferedSize();
        capacity += entry->GetBufferedCapacity();
    }
    Log::Message(Log::kCategoryNone, kLine);
    Log::MessageF(Log::kCategoryNone, "Cache file count : %d", static_cast<int>(count));
    Log::MessageF(Log::kCategoryNone, "Cache file data size : %d", static_cast<int>(size));
    Log::MessageF(Log::kCategoryNone, "Cache file alloc size : %d", static_cast<int>(capacity));
    Log::Message(Log::kCategoryNone, kLine);
}

}  // namespace ClientCore
}  // namespace Velmora
