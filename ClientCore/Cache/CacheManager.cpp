// The cache manager: its folder and switches, the game's entry, the entries of names, and the
// requests that fill them from a server or from a local file.
#include "ClientCore/Cache/CacheManager.h"

#include <ctime>

#include "ClientCore/Engine/SystemInfo.h"
#include "ClientCore/Network/HTTP/HTTPConnectionManager.h"
#include "ClientCore/Network/NetworkManager.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Files/File.h"
#include "EngineCore/LowLevel/Core/Files/FileUtils.h"
#include "EngineCore/LowLevel/Core/System/Log.h"
#include "EngineCore/LowLevel/Core/System/SystemUtils.h"

namespace Velmora {
namespace ClientCore {

using namespace EngineCore;

namespace {

// Keeps the running game's table of file entries and fills them from disk, from a local file or
// over HTTP. A request finds or creates its entry under the name, or under the address when there
// is no name, then goes to RequestLocalFile or RequestOverHTTP; the latter hands the entry itself
// to the connection as user data. An entry must therefore outlive its transfer, and SetGameKey
// resets the connections before it frees the table. The flags together with iReceived and
// iExpected tell how far an entry has come. Changes to the table are made under the access lock.
const char kCacheManagerSourcePath[] = "ClientCore/Cache/CacheManager.cpp";
const char kFilePrefix[] = "file://";
constexpr u32 kFilePrefixLength = 7;

// Counts from 0 for January 1 in local time. localtime_r fills the caller's own structure, so
// other threads can't overwrite the result.
int DayOfYearNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_yday;
}

bool IsPackEntryKind(u16 kind) { return kind == CacheEntry::kKindPack || kind == CacheEntry::kKindUpdatePack; }

bool IsRemoteAddress(const String& url) {
    return url.BeginsBy(String("http://")) || url.BeginsBy(String("https://")) || url.BeginsBy(String("ftp://"));
}

// The counters become 1 of 1: equal and not zero, which marks the file as fully received without
// its real size.
void MarkComplete(CacheEntry& entry) {
    entry.SetFlags(CacheEntry::kFlagLastChunk | CacheEntry::kFlagComplete);
    entry.iReceived = 1;
    entry.iExpected = 1;
}

void MarkNotComplete(CacheEntry& entry) {
    entry.ClearFlags(CacheEntry::kFlagLastChunk | CacheEntry::kFlagComplete);
    entry.iReceived = CacheEntry::kNotStarted;
    entry.iExpected = 0;
}

// A failed entry carries the complete flag too, because its transfer is over. To tell failure from
// success, compare iReceived with kFailed, as SendFileRequest does.
void MarkFailed(CacheEntry& entry) {
    entry.SetFlags(CacheEntry::kFlagLastChunk | CacheEntry::kFlagComplete);
    entry.iReceived = CacheEntry::kFailed;
    entry.iExpected = CacheEntry::kFailed;
}

}  // namespace

CacheManager::CacheManager()
    : pNetworkManager(nullptr),
      pKernel(nullptr),
      pGameEntry(nullptr),
      bFolderCreated(false),
      bW3CValidation(true),
      bClearCacheOnQuit(false),
      iToday(DayOfYearNow()),
      bLoadIncomingPack(true),
      bCallbacksInstalled(false) {
    // No network manager is known yet, so this registers no local root; Init does that later.
    SetCachePath(SystemInfo::GetWorkDirectory() += "Cache");
}

CacheManager::~CacheManager() {
    // The callbacks go first, so that neither the kernel nor the file layer can reach the manager
    // while its entries are destroyed. This calls the kernel given to Init, which must still
    // exist.
    InstallCallbacks(false);
    LockCacheAccess(true);
    Free(pGameEntry);
    LockCacheAccess(false);
}

// The pointers are set before InstallCallbacks, which skips the kernel's callbacks when pKernel is
// null.
void CacheManager::Init(NetworkManager* network, Kernel* kernel) {
    pNetworkManager = network;
    pKernel = kernel;
    InstallCallbacks(true);
    if (pNetworkManager && FileUtils::DirectoryExists(sCachePath)) pNetworkManager->AddLocalRoot(sCachePath);
}

void CacheManager::InstallCallbacks(bool install) {
    // A manager that installed nothing must not clear the file layer's callbacks, which are static
    // and may belong to another one.
    if (!install && !bCallbacksInstalled) return;
    void* self = install ? this : nullptr;
    if (pKernel) {
        pKernel->SetCacheAddFileCallback(install ? &CacheAddFile : nullptr, self);
        pKernel->SetCacheDeleteFileCallback(install ? &CacheRemoveFile : nullptr, self);
        pKernel->SetCachePauseFileReceiveCallback(install ? &CachePauseFile : nullptr, self);
        pKernel->SetCacheResumeFileReceiveCallback(install ? &CacheResumeFile : nullptr, self);
        pKernel->SetCacheGetFileStatusCallback(install ? &CacheGetFileStatus : nullptr, self);
        pKernel->SetCacheGetFileSendStatusCallback(install ? &CacheSendFileStatus : nullptr, self);
        pKernel->SetCacheCreateFileCallback(install ? &CacheCreateFile : nullptr, self);
        pKernel->SetCacheSendFileCallback(install ? &CacheSendFile : nullptr, self);
        pKernel->SetCacheClearCallback(install ? &CacheClear : nullptr, self);
    }
    File::SetOpenCacheFileCallback(install ? &CacheOpenFile : nullptr, self);
    File::SetCloseCacheFileCallback(install ? &CacheCloseFile : nullptr, self);
    bCallbacksInstalled = install;
}

void CacheManager::InitGame(const String& gameKey) {
    // Cleaned before the path and the key change, while both still describe the game that is
    // ending.
    if (bClearCacheOnQuit && !sGameKey.IsEmpty()) CleanCurrentCache(true);
    if (pKernel) SetCachePath(String(pKernel->GetWorkPath()) += "Cache");
    SetGameKey(gameKey);
    // The path may be new, so the next entry that has to be fetched creates the folder again.
    bFolderCreated = false;
}

void CacheManager::SetGameKey(const String& gameKey) {
    HTTPConnectionManager* http = pNetworkManager ? pNetworkManager->GetHTTPConnectionManager() : nullptr;
    // Running connections hold entries of the old table as user data, so they are reset before
    // Free destroys that table.
    if (http) http->Reset(true);
    if (bClearCacheOnQuit && !sGameKey.IsEmpty()) CleanCurrentCache(true);
    // The file worker may be looking up an entry, so key and table are exchanged under the lock.
    LockCacheAccess(true);
    sGameKey = gameKey;
    Free(pGameEntry);
    if (Alloc(pGameEntry, true, kCacheManagerSourcePath, __LINE__, Memory::kCategoryCache)) pGameEntry->sName = gameKey;
    LockCacheAccess(false);
}

void CacheManager::SetCachePath(const String& path) {
    if (pNetworkManager && !sCachePath.IsEmpty()) pNetworkManager->RemoveLocalRoot(sCachePath);
    // A path chosen by the user wins over the one passed in. The old root was removed above, while
    // sCachePath still named it.
    sCachePath = sUserCachePath.IsEmpty() ? path : sUserCachePath;
    FileUtils::ConvertToValidDirectoryName(sCachePath);
    sCachePath += "/";
    SystemUtils::SetCurrentUserCacheDirectory(sCachePath);
    // A folder that does not exist yet is registered by CreateCacheFolder once it has been made.
    if (pNetworkManager && FileUtils::DirectoryExists(sCachePath)) pNetworkManager->AddLocalRoot(sCachePath);
}

// sCachePath stays as it is until the next SetCachePath, which then prefers this path.
void CacheManager::SetUserCachePath(const String& path) {
    sUserCachePath = path;
    SystemUtils::SetCurrentUserCacheDirectory(path);
}

// Each call with true needs a matching call with false on the same thread, on early returns too.
void CacheManager::LockCacheAccess(bool lock) {
    if (lock)
        oAccessLock.Lock();
    else
        oAccessLock.Unlock();
}

bool CacheManager::IsTooOld(int day) const {
    // A day later than today is taken to be from last year. With today 20 and day 350, 385 - 350 =
    // 35 is too old; with today 5, 370 - 350 = 20 is not. The wider type keeps the addition from
    // overflowing.
    const long long today = iToday >= day ? iToday : static_cast<long long>(iToday) + 365;
    return today - day > 30;
}

String CacheManager::GetCacheFileLocalPath(const String& name) const {
    if (name.BeginsBy(String(kFilePrefix)))
        return name.Mid(kFilePrefixLength, name.GetCharCount() - kFilePrefixLength);
    String path(sCachePath);
    return path += SystemInfo::ComputeKeyFileName(name);
}

u32 CacheManager::GetCacheFileHeaderSize(const String& name) const {
    const CacheFileEntry* entry = pGameEntry ? pGameEntry->GetCacheFile(name) : nullptr;
    return entry ? entry->iHeaderSize : 0;
}

// Asking about an unknown name creates its entry, which may read and load the file from disk. -1
// means there is no game entry or the new entry could not be made.
float CacheManager::GetCacheFileProgress(const String& name, bool load) {
    if (!pGameEntry) return -1.0f;
    CacheEntry* entry = pGameEntry->GetCacheFile(name);
    if (!entry) entry = AddNewFileEntry(name);
    return entry ? entry->GetProgressRatio(load && bLoadIncomingPack) : -1.0f;
}

// Unlike GetCacheFileProgress, this creates no entry; an unknown name gives -1.
float CacheManager::GetSendCacheFileProgress(const String& name) const {
    const CacheFileEntry* entry = pGameEntry ? pGameEntry->GetCacheFile(name) : nullptr;
    return entry ? entry->GetSendProgressRatio() : -1.0f;
}

bool CacheManager::IsLocalPathAllowed(const String& path) const {
    // Without a network manager there are no roots to check against, so no path is allowed.
    return pNetworkManager && !path.IsEmpty() && pNetworkManager->IsInsideLocalRoot(path);
}

CacheFileEntry* CacheManager::FindEntry(const String& name) const {
    if (!pGameEntry) return nullptr;
    const String& workPath = pKernel ? pKernel->GetWorkPath() : Kernel::GetInstance()->GetWorkPath();
    // With the work path "/data/", the name "/data/a.bin" is looked up as "a.bin". A name equal to
    // the work path is looked up whole, since nothing would remain of it.
    if (!workPath.IsEmpty() && name.BeginsBy(workPath) && name.GetCharCount() > workPath.GetCharCount()) {
        const u32 skip = workPath.GetCharCount();
        return pGameEntry->GetCacheFile(name.Mid(skip, name.GetCharCount() - skip));
    }
    return pGameEntry->GetCacheFile(name);
}

// The file worker looks entries up (CacheOpenFile) under the access lock: the table changes under it.
bool CacheManager::AddEntry(const String& name, CacheFileEntry* entry) {
    LockCacheAccess(true);
    // pGameEntry is not checked here; the caller has to make sure that it exists.
    const bool added = pGameEntry->AddCacheFile(name, entry);
    LockCacheAccess(false);
    return added;
}

void CacheManager::CreateCacheFolder() {
    String folder(sCachePath);
    // The flag takes the result of the creation, so after a failure the next entry that needs the
    // folder tries again.
    folder.TrimRight("/");
    bFolderCreated = FileUtils::CreateDirectory(folder);
    if (bFolderCreated && pNetworkManager) pNetworkManager->AddLocalRoot(folder);
}

// Creates the entry of a name and settles its state from what lies on disk: complete, failed, or
// still to be fetched. The entry joins the table last, when its state is settled. Null means no
// game, no memory, or a name that is already present.
CacheEntry* CacheManager::AddNewFileEntry(const String& name) {
    if (!pGameEntry) return nullptr;
    CacheFileEntry* entry = nullptr;
    if (!Alloc(entry, true, kCacheManagerSourcePath, __LINE__, Memory::kCategoryCache)) return nullptr;
    entry->sName = name;
    entry->iKind = CacheEntry::KindOfName(name);
    entry->sLocalPath = GetCacheFileLocalPath(name);
    FileUtils::ConvertToValidFileName(entry->sLocalPath);

    bool complete = false;
    bool failed = false;
    const bool exists = FileUtils::FileExists(entry->sLocalPath);
    // Temporary and streamed entries ignore a file left on disk and start as not complete.
    if (entry->iKind != CacheEntry::kKindTemporary && entry->iKind != CacheEntry::kKindStream && exists) {
        if (entry->sLocalPath.BeginsBy(sCachePath)) {
            if (entry->LoadCacheHTTPHeader(entry->sLocalPath)) {
                if (static_cast<int>(entry->iHeaderDay) == iToday)
                    entry->ClearFlags(CacheEntry::kFlagHeaderStale);
                else
                    entry->SetFlags(CacheEntry::kFlagHeaderStale);
                // With validation on, a downloaded copy stays incomplete until a request has
                // compared it with the server. With validation off it is used as it is.
                complete = !bW3CValidation;
            } else if (entry->LoadCacheEngineHeader(entry->sLocalPath)) {
                entry->ClearFlags(CacheEntry::kFlagHeaderStale);
                complete = true;
            } else {
                // Both loaders store a size even when they refuse the file. Left in place, it
                // would make readers skip the first bytes of the content.
                entry->iHeaderSize = 0;
            }
        } else if (!IsLocalPathAllowed(entry->sLocalPath)) {
            Log::WarningF(Log::kCategoryNone, "Cache : %s lies outside the allowed folders", entry->sLocalPath.GetText());
            failed = true;
        } else {
            entry->iHeaderSize = 0;
            // An allowed file outside the cache normally has no header: it is then complete as it
            // stands and read from its first byte.
            if (!entry->LoadCacheHTTPHeader(entry->sLocalPath)) {
                entry->iHeaderSize = 0;
                entry->ClearFlags(CacheEntry::kFlagHeaderStale);
                entry->SetFlags(CacheEntry::kFlagNoHeader);
                complete = true;
            }
        }
    }
    if (failed) {
        MarkFailed(*entry);
    } else if (complete) {
        MarkComplete(*entry);
        // A pack is loaded here only while incoming packs are: a pack holding a game is the client's
        // to load. One that does not load stays failed.
        const bool load = bLoadIncomingPack || !IsPackEntryKind(entry->iKind);
        // A file that neither loads nor has a preload under way loses its complete state and is
        // fetched again, unless the load marked it as failed, which the next test keeps.
        if (load && !sGameKey.IsEmpty() && !entry->HasFlag(CacheEntry::kFlagLoaded) && !entry->LoadFile() &&
            !entry->HasFlag(CacheEntry::kFlagPreloadRequested))
            complete = false;
        if (entry->iReceived == CacheEntry::kFailed) {
            MarkFailed(*entry);
            failed = true;
        }
    }
    if (!failed && !complete) {
        MarkNotComplete(*entry);
        if (!bFolderCreated) CreateCacheFolder();
    }
    // With no game running, a pack counts as loaded, which keeps RequestLocalFile from loading it.
    if (IsPackEntryKind(entry->iKind) && sGameKey.IsEmpty()) entry->SetFlags(CacheEntry::kFlagLoaded);
    if (!AddEntry(name, entry)) {
        // The table did not take the entry, so it still belongs to this method.
        Free(entry);
        return nullptr;
    }
    return entry;
}

void CacheManager::SendFileRequest(const String& name, const String& url, const String& headers,
                                   const String& postValues, HTTPRequest::DataCallback callback, void* userData1,
                                   void* userData2, bool stream, bool updatePack) {
    if (url.IsEmpty() || !pGameEntry) return;
    HTTPConnectionManager* http = pNetworkManager ? pNetworkManager->GetHTTPConnectionManager() : nullptr;
    // A caller with its own callback or user data gets the answer directly: no entry is made or
    // changed.
    if (callback || userData1) {
        if (!http) return;
        if (!postValues.IsEmpty()) {
            http->ClearPostBuffer();
            http->AddPostValue(postValues);
            http->SendPostMessage(url, headers, callback, userData1, userData2);
        } else {
            http->SendGetMessage(url, headers, callback, userData1, userData2);
        }
        return;
    }
    const String& key = name.IsEmpty() ? url : name;
    CacheEntry* entry = pGameEntry->GetCacheFile(key);
    if (entry) {
        entry->ClearFlags(CacheEntry::kFlagCanceled | CacheEntry::kFlagReaderClosed);
        {
            Thread::ScopedLock lock(entry->oLock);
            // Runs from the end because RemoveAt shifts what follows. With three buffers it frees
            // 2, then 1, and stops; buffer 0 stays and is merely emptied. With none the body never
            // runs.
            for (u32 i = entry->aBuffers.GetCount(); i-- > 1;) {
                Free(entry->aBuffers[i]);
                entry->aBuffers.RemoveAt(i);
            }
            if (!entry->aBuffers.IsEmpty() && entry->aBuffers[0]) entry->aBuffers[0]->SetDataSize(0);
        }
        // An older transfer of this entry would go on delivering its bytes into the buffers just
        // emptied.
        if (http) http->CancelHTTPConnectionHavingUserData(entry);
    } else {
        entry = AddNewFileEntry(key);
        if (!entry) return;
    }
    // Set before the test below, which has to see the entry as a pack already.
    if (updatePack) entry->iKind = CacheEntry::kKindUpdatePack;
    // A failed download may be asked for again; a finished pack, or a finished file without a name, may not.
    if (entry->HasFlag(CacheEntry::kFlagComplete) && entry->iReceived != CacheEntry::kFailed &&
        (IsPackEntryKind(entry->iKind) || name.IsEmpty()))
        return;
    // The entry is ready for a new transfer from here on; the address alone decides which way it
    // is filled.
    if (!IsRemoteAddress(url))
        RequestLocalFile(*entry, url);
    else
        RequestOverHTTP(*entry, !name.IsEmpty(), url, headers, postValues, stream);
}

String CacheManager::ResolveLocalAddress(const String& url) const {
    String path = url.BeginsBy(String(kFilePrefix)) ? url.Mid(kFilePrefixLength, url.GetCharCount() - kFilePrefixLength)
                                                     : url;
    // The path is tried as given first, then below the kernel's work path, then below the system's
    // work directory. The first existing file wins; an empty result means there is none.
    if (FileUtils::FileExists(path)) return path;
    String candidate(pKernel ? pKernel->GetWorkPath() : Kernel::GetInstance()->GetWorkPath());
    candidate += "/";
    candidate += path;
    if (FileUtils::FileExists(candidate)) return candidate;
    candidate = SystemInfo::GetWorkDirectory();
    candidate += "/";
    candidate += path;
    return FileUtils::FileExists(candidate) ? candidate : String();
}

bool CacheManager::IsMissingLocalFile(const String& url) const {
    return !IsRemoteAddress(url) && ResolveLocalAddress(url).IsEmpty();
}

// Points the entry at the existing file instead of copying it into the cache. The file is taken
// whole, so it has no header to skip.
void CacheManager::RequestLocalFile(CacheEntry& entry, const String& url) {
    const String path = ResolveLocalAddress(url);
    entry.ClearFlags(CacheEntry::kFlagHeaderStale);
    entry.SetFlags(CacheEntry::kFlagNoHeader);
    entry.iHeaderSize = 0;
    if (path.IsEmpty()) {
        // No such file: the entry is left waiting, not failed. IsMissingLocalFile lets a caller
        // find this out beforehand.
        MarkNotComplete(entry);
        return;
    }
    // Tested on the resolved path, since that is the file which will be opened.
    if (!IsLocalPathAllowed(path)) {
        Log::WarningF(Log::kCategoryNone, "Cache : %s lies outside the allowed folders", path.GetText());
        MarkFailed(entry);
        return;
    }
    MarkComplete(entry);
    entry.sLocalPath = path;
    if (entry.iKind == CacheEntry::kKindTemporary) {
        Thread::ScopedLock lock(entry.oLock);
        if (entry.aBuffers.IsEmpty()) {
            Buffer* buffer = nullptr;
            if (Alloc(buffer, true, kCacheManagerSourcePath, __LINE__, Memory::kCategoryCache))
                entry.aBuffers.Add(buffer);
        }
        // A temporary entry holds its bytes in memory, so the whole file goes into its last
        // buffer, under the entry's lock.
        if (!entry.aBuffers.IsEmpty()) entry.aBuffers[entry.aBuffers.GetCount() - 1]->LoadFromFile(path.GetText(), 0, 0);
    }
    if (!entry.HasFlag(CacheEntry::kFlagLoaded) && entry.LoadFile()) entry.SetFlags(CacheEntry::kFlagLoaded);
}

void CacheManager::RequestOverHTTP(CacheEntry& entry, bool hasName, const String& url, const String& headers,
                                   const String& postValues, bool stream) {
    // A preloaded copy of the old file must not be served in place of the new content.
    if (FileManager* files = Kernel::GetInstance()->GetFileManager()) files->RemovePreloadedFile(entry.sLocalPath);
    entry.ClearFlags(CacheEntry::kFlagLoaded | CacheEntry::kFlagPreloadRequested | CacheEntry::kFlagLastChunk |
                     CacheEntry::kFlagComplete | CacheEntry::kFlagHeaderChecked | CacheEntry::kFlagNoHeader);
    // Every new transfer writes its file anew, header first.
    entry.SetFlags(CacheEntry::kFlagHeaderStale);
    // Also forgets any resume still open from an earlier transfer, so this one starts from its
    // first byte.
    entry.iReceived = 0;
    entry.iExpected = 0;
    entry.bResumePending = false;
    entry.bLengthPending = false;
    entry.iResumeFrom = 0;
    // ResumeCutShort repeats this address with a GET, which could not repeat a post, so a post
    // leaves it empty.
    entry.sAddress = postValues.IsEmpty() ? url : String();
    // Has to come before the callback is chosen, because the choice depends on the kind.
    if (stream) entry.iKind = CacheEntry::kKindStream;
    HTTPConnectionManager* http = pNetworkManager ? pNetworkManager->GetHTTPConnectionManager() : nullptr;
    if (!http) return;
    const HTTPRequest::DataCallback callback =
        hasName && !IsPackEntryKind(entry.iKind) ? &CacheProcessFile : &CacheProcessPackFile;
    if (!postValues.IsEmpty()) {
        // Values left from an earlier post would otherwise be sent along with this one.
        http->ClearPostBuffer();
        http->AddPostValue(postValues);
        http->SendPostMessage(url, headers, callback, &entry, this, &CacheIsFilePaused, &entry, this,
                              &CacheCanceledFile, &entry, this);
    } else {
        http->SendGetMessage(url, headers, callback, &entry, this, &CacheIsFilePaused, &entry, this,
                             &CacheCanceledFile, &entry, this);
    }
}

// Just raises a flag; the connection is given CacheIsFilePaused to ask about it. Unknown names are
// ignored.
void CacheManager::PauseFile(const String& name) {
    if (CacheFileEntry* entry = pGameEntry ? pGameEntry->GetCacheFile(name) : nullptr)
        entry->SetFlags(CacheEntry::kFlagPaused);
}

void CacheManager::ResumeFile(const String& name) {
    CacheFileEntry* entry = pGameEntry ? pGameEntry->GetCacheFile(name) : nullptr;
    if (!entry) return;
    entry->ClearFlags(CacheEntry::kFlagPaused);
    // iResumeFrom is nonzero when a failed download kept bytes to continue from; other failures
    // stay failed and need a new request.
    if (entry->iReceived == CacheEntry::kFailed && entry->iResumeFrom != 0) ResumeCutShort(*entry);
}

void CacheManager::ResumeCutShort(CacheEntry& entry) {
    HTTPConnectionManager* http = pNetworkManager ? pNetworkManager->GetHTTPConnectionManager() : nullptr;
    // Leaves the failed state and iResumeFrom untouched, so a later ResumeFile can try again.
    if (!http) return;
    // The bytes kept stay buffered or on disk; the rest is asked for behind them, and an answer that
    // does not continue them starts the file over (ProcessData).
    entry.ClearFlags(CacheEntry::kFlagComplete | CacheEntry::kFlagLastChunk | CacheEntry::kFlagCanceled);
    // The offset is moved before it is cleared: with 4096 bytes kept, iReceived becomes 4096 and
    // is passed as the last argument below, the position to go on from.
    entry.iReceived = entry.iResumeFrom;
    entry.iExpected = 0;
    entry.iResumeFrom = 0;
    // Marks that the next answer has to be checked as a continuation of the bytes kept.
    entry.bResumePending = true;
    const HTTPRequest::DataCallback callback =
        IsPackEntryKind(entry.iKind) ? &CacheProcessPackFile : &CacheProcessFile;
    http->SendGetMessage(entry.sAddress, String(), callback, &entry, this, &CacheIsFilePaused, &entry, this,
                         &CacheCanceledFile, &entry, this, entry.iReceived);
}

}  // namespace ClientCore
}  // namespace Velmora
