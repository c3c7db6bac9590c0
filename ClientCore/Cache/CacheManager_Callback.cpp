// The callbacks the cache gives to each of its transfers: the data callbacks of downloads (files
// and packs), the progress callback of uploads, and the pause and cancel tests.
#include "ClientCore/Cache/CacheManager.h"
#include "ClientCore/Messaging/MessageBuilder.h"
#include "ClientCore/Network/HTTP/HTTPConnectionManager.h"
#include "ClientCore/Network/NetworkManager.h"
#include "EngineCore/LowLevel/Core/Files/FileUtils.h"
#include "EngineCore/LowLevel/Core/Files/PakFile.h"

namespace Velmora {
namespace ClientCore {

using namespace EngineCore;

namespace {

const char kCacheManagerCallbackSourcePath[] = "ClientCore/Cache/CacheManager_Callback.cpp";
// Data piles up in the first buffer until it holds more than this, then goes to disk.
constexpr u32 kWriteThreshold = 262144;
constexpr u32 kPartialContentStatus = 206;

// The answer to a call that consumed data: the count + 3, so that every call bringing data
// answers anew, held below the HTTP layer's own answers (pause and above) so that a count near
// 4 GiB neither wraps onto "finished" nor reads as "keep" or "pause".
unsigned ConsumedAnswer(u32 count) {
    constexpr u32 kLargest = HTTPRequest::kDataPause - 1;
    return count < kLargest - 3 ? count + 3 : kLargest;
}

// Whether a response continues a transfer at the count received: a 206 whose range starts there.
bool ContinuesAt(const char* header, u32 received) {
    const String text(header ? header : "");
    u32 status = 0;
    String range;
    if (!MessageBuilder::ParseHTTPMessage(text, MessageBuilder::StatusCode, &status) || status != kPartialContentStatus ||
        !MessageBuilder::ParseHTTPMessage(text, MessageBuilder::ContentRange, &range))
        return false;
    const u32 start = range.FindFirstOf("0123456789");
    if (start == kInvalidIndex) return false;
    u64 value = 0;
    for (const char* c = range.GetText() + start; *c >= '0' && *c <= '9'; ++c) {
        value = value * 10 + static_cast<u64>(*c - '0');
        if (value > 0xFFFFFFFFu) return false;
    }
    return value == received;
}

// The answer is a fresh copy: what was received of the earlier one is dropped.
void Restart(CacheEntry& entry) {
    {
        Thread::ScopedLock lock(entry.oLock);
        entry.DestroyBuffers();
    }
    entry.iReceived = 0;
    entry.bLengthPending = false;
    entry.SetFlags(CacheEntry::kFlagHeaderStale);
    entry.ClearFlags(CacheEntry::kFlagHeaderChecked);
}

// Stores the data behind the buffered data; false when no buffer could be had.
bool StoreData(CacheEntry& entry, const char* data, u32 size, bool lockAppend) {
    Buffer* last = entry.aBuffers.IsEmpty() ? nullptr : entry.aBuffers[entry.aBuffers.GetCount() - 1];
    if (last && last->GetSize() + size <= CacheEntry::kChunkSize && last->GetSize() + size >= size) {
        if (lockAppend) entry.oLock.Lock();
        const bool added = last->AddData(size, data);
        if (lockAppend) entry.oLock.Unlock();
        if (!added) return false;
    } else {
        Thread::ScopedLock lock(entry.oLock);
        Buffer* buffer = nullptr;
        if (!Alloc(buffer, true, kCacheManagerCallbackSourcePath, __LINE__, Memory::kCategoryCache)) return false;
        if (!buffer->Reserve(size > CacheEntry::kChunkSize ? size : CacheEntry::kChunkSize) ||
            !buffer->AddData(size, data) || entry.aBuffers.Add(buffer) == kInvalidIndex) {
            Free(buffer);
            return false;
        }
    }
    if (entry.aBuffers.GetCount() > 1 && entry.aBuffers[0]->GetSize() == 0) {
        Thread::ScopedLock lock(entry.oLock);
        Buffer* empty = entry.aBuffers[0];
        Free(empty);
        entry.aBuffers.RemoveAt(0);
    }
    return true;
}

// Whether a failing transfer had been delivering the announced content and stopped short of its
// end, with the file's header on disk: the bytes kept are the start of the file.
bool CutShort(const CacheEntry& entry, const char* header) {
    if (entry.iKind == CacheEntry::kKindTemporary || entry.iKind == CacheEntry::kKindStream) return false;
    if (entry.sAddress.IsEmpty() || entry.bLengthPending || entry.HasFlag(CacheEntry::kFlagHeaderStale)) return false;
    if (entry.iReceived == 0 || entry.iReceived >= CacheEntry::kFailed || entry.iReceived >= entry.iExpected)
        return false;
    u32 status = 0;
    MessageBuilder::ParseHTTPMessage(String(header ? header : ""), MessageBuilder::StatusCode, &status);
    return status == 200 || status == kPartialContentStatus;
}

}  // namespace

unsigned CacheManager::ProcessData(const char* data, unsigned size, unsigned total, bool complete,
                                   const char* header, void* entryData, void* managerData, bool pack) {
    CacheEntry* entry = static_cast<CacheEntry*>(entryData);
    CacheManager* manager = static_cast<CacheManager*>(managerData);
    if (!entry || !manager) return HTTPRequest::kDataCannotProcess;
    if (size == HTTPRequest::kSizeBadStatus) {
        entry->iResumeFrom = CutShort(*entry, header) ? entry->iReceived : 0;
        entry->SetFlags(CacheEntry::kFlagComplete);
        entry->SetProgress(CacheEntry::kFailed, CacheEntry::kFailed, true);
        return HTTPRequest::kDataCannotProcess;
    }
    if (entry->HasFlag(CacheEntry::kFlagCanceled)) {
        if (!entry->aBuffers.IsEmpty() && entry->aBuffers[0]) entry->aBuffers[0]->Realloc(0);
        entry->SetProgress(0, 0, false);
        entry->ClearFlags(CacheEntry::kFlagComplete);
        return HTTPRequest::kDataFinished;
    }
    // The first answer after a pause: the rest of the same bytes, or the whole content anew. Part
    // of the content from elsewhere is neither.
    if (entry->bResumePending && header && *header) {
        entry->bResumePending = false;
        if (!ContinuesAt(header, entry->iReceived)) {
            u32 status = 0;
            MessageBuilder::ParseHTTPMessage(String(header), MessageBuilder::StatusCode, &status);
            if (status == kPartialContentStatus) {
                entry->SetFlags(CacheEntry::kFlagComplete);
                entry->SetProgress(CacheEntry::kFailed, CacheEntry::kFailed, true);
                return HTTPRequest::kDataCannotProcess;
            }
            Restart(*entry);
        }
    }

    const String headerText(header ? header : "");
    const u16 kind = entry->iKind;
    const bool onDisk = kind != CacheEntry::kKindTemporary && (pack || kind != CacheEntry::kKindStream);
    if (!entry->HasFlag(CacheEntry::kFlagHeaderChecked) && !headerText.IsEmpty()) {
        if (pack) {
            if (manager->bW3CValidation && entry->CheckCacheHeader(headerText)) {
                if (PakFile::IsValid(entry->sLocalPath, false, entry->iHeaderSize, false)) {
                    entry->ClearFlags(CacheEntry::kFlagHeaderStale);
                    entry->SetFlags(CacheEntry::kFlagComplete);
                    return HTTPRequest::kDataFinished;
                }
                FileUtils::DeleteFile(entry->sLocalPath);
                entry->ClearFlags(CacheEntry::kFlagComplete);
                entry->SetFlags(CacheEntry::kFlagHeaderStale);
            } else if (manager->bW3CValidation) {
                entry->SetFlags(CacheEntry::kFlagHeaderStale);
            } else {
                // Only recorded: the header written with the data needs the announced length.
                entry->CheckCacheHeader(headerText);
            }
        } else if (kind != CacheEntry::kKindTemporary && kind != CacheEntry::kKindStream) {
            const bool current = entry->CheckCacheHeader(headerText);
            if (manager->bW3CValidation) {
                if (current) {
                    entry->ClearFlags(CacheEntry::kFlagHeaderStale);
                    entry->SetFlags(CacheEntry::kFlagComplete);
                    return HTTPRequest::kDataFinished;
                }
                entry->SetFlags(CacheEntry::kFlagHeaderStale);
            }
        }
        // Without an announced length the header says "0", which no partial file matches, until
        // the whole file is on disk.
        u32 status = 0;
        MessageBuilder::ParseHTTPMessage(headerText, MessageBuilder::StatusCode, &status);
        if (onDisk && status != kPartialContentStatus &&
            !MessageBuilder::ParseHTTPMessage(headerText, MessageBuilder::ContentLength, &status)) {
            entry->sContentLength = "0";
            entry->bLengthPending = true;
        }
    }
    // Pausing keeps nothing of this call: the transfer resumes from the count received.
    if (entry->HasFlag(CacheEntry::kFlagPaused) && !entry->HasFlag(CacheEntry::kFlagComplete) && !complete) {
        entry->bResumePending = true;
        return HTTPRequest::kDataPause;
    }

    const u32 before = entry->iReceived >= CacheEntry::kFailed ? 0 : entry->iReceived;
    u32 received = before;
    if (size != 0 && data) {
        const bool dropped = kind == CacheEntry::kKindStream && entry->HasFlag(CacheEntry::kFlagReaderClosed) &&
                             !entry->aBuffers.IsEmpty();
        if (!dropped && !StoreData(*entry, data, size, pack)) return HTTPRequest::kDataKeep;
        if (entry->aBuffers.IsEmpty()) return HTTPRequest::kDataKeep;
        if (onDisk) {
            if (entry->HasFlag(CacheEntry::kFlagHeaderStale)) {
                if (entry->UpdateCacheHeader(manager->iToday, true)) entry->aBuffers[0]->SetDataSize(0);
            } else if (complete || entry->aBuffers[0]->GetSize() > kWriteThreshold) {
                entry->QueueFirstBuffer(true);
            }
            // An earlier part could not be written: the file is lost and so is the transfer.
            if (entry->iReceived == CacheEntry::kFailed) return HTTPRequest::kDataCannotProcess;
        }
        received = before + size;
    }
    entry->SetProgress(received, total, complete);
    entry->ClearFlags(CacheEntry::kFlagComplete);
    if (entry->HasFlag(CacheEntry::kFlagLastChunk) && received >= total) entry->SetFlags(CacheEntry::kFlagComplete);
    if (!entry->HasFlag(CacheEntry::kFlagComplete)) return ConsumedAnswer(received);
    return HTTPRequest::kDataFinished;
}

unsigned CacheManager::CacheProcessFile(const char* data, unsigned size, unsigned total, bool complete,
                                        const char* header, void* entry, void* manager) {
    return ProcessData(data, size, total, complete, header, entry, manager, false);
}

unsigned CacheManager::CacheProcessPackFile(const char* data, unsigned size, unsigned total, bool complete,
                                            const char* header, void* entry, void* manager) {
    return ProcessData(data, size, total, complete, header, entry, manager, true);
}

unsigned CacheManager::CacheSendProcessFile(const char*, unsigned size, unsigned, bool complete, const char*,
                                            void* entryData, void* managerData) {
    CacheEntry* entry = static_cast<CacheEntry*>(entryData);
    CacheManager* manager = static_cast<CacheManager*>(managerData);
    if (!entry) return HTTPRequest::kDataCannotProcess;
    const HTTPConnectionManager* http =
        manager && manager->pNetworkManager ? manager->pNetworkManager->GetHTTPConnectionManager() : nullptr;
    if (http && http->HasHostCallbacks()) {
        entry->SetSendProgress(entry->iSendTotal, true);
    } else if (size == HTTPRequest::kSizeBadStatus) {
        entry->SetSendProgress(CacheEntry::kFailed, false);
        return HTTPRequest::kDataCannotProcess;
    } else {
        entry->SetSendProgress(size, complete || size >= entry->iSendTotal);
    }
    return entry->HasFlag(CacheEntry::kFlagSendDone) ? HTTPRequest::kDataFinished : ConsumedAnswer(size);
}

bool CacheManager::CacheIsFilePaused(void* entry, void*) {
    return entry && static_cast<CacheEntry*>(entry)->HasFlag(CacheEntry::kFlagPaused);
}

bool CacheManager::CacheCanceledFile(void* entry, void*) {
    return !entry || static_cast<CacheEntry*>(entry)->HasFlag(CacheEntry::kFlagCanceled);
}

}  // namespace ClientCore
}  // namespace Velmora
