// How the kernel and the file layer reach the cache: the kernel's nine cache callbacks and the
// file layer's open and close callbacks, each with the cache manager as its user data.
#include "ClientCore/Cache/CacheManager.h"
#include "ClientCore/Network/NetworkManager.h"
#include "EngineCore/Kernel/Kernel.h"

namespace Velmora {
namespace ClientCore {

using namespace EngineCore;

namespace {

// Stream data is moved only while the reader has at least this much room.
constexpr u32 kMinStreamRoom = 32768;

// The file layer's names may carry folders in front of the cache name: the work path, then
// leading segments one by one, are dropped until an entry is found.
CacheFileEntry* FindOpenedEntry(const CacheManager& manager, const String& name) {
    CacheFileEntry* entry = manager.FindEntry(name);
    CacheGameEntry* game = manager.GetGameEntry();
    String rest(name);
    while (!entry && game) {
        const u32 slash = rest.FindFirstOf("/");
        if (slash == kInvalidIndex) break;
        rest = rest.Mid(slash + 1, rest.GetCharCount() - slash - 1);
        entry = game->GetCacheFile(rest);
    }
    return entry;
}

// Moves buffered stream data into the reader's buffer, oldest first.
void MoveStreamData(CacheEntry& entry, Buffer& target) {
    target.Reserve(CacheEntry::kChunkSize);
    u32 room = target.GetCapacity() - target.GetSize();
    if (room <= kMinStreamRoom) return;
    Thread::ScopedLock lock(entry.oLock);
    // A first buffer an earlier read emptied goes before the data behind it: only a call that
    // brings bytes would drop it otherwise, and the last one may bring none.
    while (entry.aBuffers.GetCount() > 1 && (!entry.aBuffers[0] || entry.aBuffers[0]->GetSize() == 0)) {
        Free(entry.aBuffers[0]);
        entry.aBuffers.RemoveAt(0);
    }
    if (entry.aBuffers.IsEmpty() || !entry.aBuffers[0] || entry.aBuffers[0]->GetSize() == 0) return;
    Buffer* first = entry.aBuffers[0];
    if (room < first->GetSize()) {
        target.AddData(room, first->GetData());
        first->RemoveLeft(room);
        return;
    }
    target.AddData(first->GetSize(), first->GetData());
    room -= first->GetSize();
    if (room > 0 && entry.aBuffers.GetCount() > 1) {
        Buffer* second = entry.aBuffers[1];
        const u32 count = second->GetSize() < room ? second->GetSize() : room;
        if (count > 0) {
            target.AddData(count, second->GetData());
            second->RemoveLeft(count);
        }
    }
    if (entry.HasFlag(CacheEntry::kFlagComplete) && entry.aBuffers.GetCount() >= 2) {
        Free(first);
        entry.aBuffers.RemoveAt(0);
    } else {
        first->SetDataSize(0);
    }
}

bool OpenEntry(CacheManager& manager, String& name, Buffer* target, float* ratio, u32& headerSize, u32& size) {
    CacheGameEntry* game = manager.GetGameEntry();
    if (!game || game->GetCacheFileCount() == 0) return false;
    CacheFileEntry* entry = FindOpenedEntry(manager, name);
    if (!entry || entry->HasFlag(CacheEntry::kFlagCanceled) || entry->iReceived == CacheEntry::kFailed) return false;
    entry->ClearFlags(CacheEntry::kFlagReaderClosed);
    const float wanted = ratio ? *ratio : 1.0f;
    const float progress = entry->GetProgressRatio(true);
    if (!entry->HasFlag(CacheEntry::kFlagComplete) && progress < wanted) return false;
    // A whole-file reader waits until the last bytes are on disk.
    if (wanted > 0.0f && entry->iKind != CacheEntry::kKindTemporary && entry->iKind != CacheEntry::kKindStream &&
        entry->WriteFile())
        return false;
    if (ratio) *ratio = progress;
    switch (entry->iKind) {
        case CacheEntry::kKindTemporary:
            if (target) {
                target->SetDataSize(0);
                Thread::ScopedLock lock(entry->oLock);
                for (u32 i = 0; i < entry->aBuffers.GetCount(); ++i) {
                    const Buffer* buffer = entry->aBuffers[i];
                    if (buffer && buffer->GetSize() > 0) target->AddData(buffer->GetSize(), buffer->GetData());
                }
            }
            headerSize = entry->iHeaderSize;
            size = entry->iExpected;
            return true;
        case CacheEntry::kKindStream:
            if (target && !entry->aBuffers.IsEmpty()) MoveStreamData(*entry, *target);
            size = entry->iExpected;
            return true;
        default:
            size = entry->iExpected;
            if (headerSize == 0) {
                headerSize = entry->iHeaderSize;
                name = entry->sLocalPath;
            }
            return true;
    }
}

CacheManager* Manager(void* manager) { return static_cast<CacheManager*>(manager); }

}  // namespace

void CacheManager::CacheAddFile(const String& name, const String& url, const String& postValues, bool stream,
                                void* manager) {
    CacheManager* self = Manager(manager);
    if (!self || url.IsEmpty()) return;
    const String validUrl = self->pNetworkManager ? self->pNetworkManager->BuildValidUrl(url, String()) : url;
    self->SendFileRequest(name.IsEmpty() ? url : name, validUrl, String(), postValues, nullptr, nullptr, nullptr,
                          stream, name.IsEmpty());
}

bool CacheManager::CacheRemoveFile(const String& name, void* manager) {
    CacheManager* self = Manager(manager);
    CacheFileEntry* entry = self ? self->FindEntry(name) : nullptr;
    if (!entry) return false;
    self->ResetEntry(*entry, true);
    return true;
}

void CacheManager::CachePauseFile(const String& name, void* manager) {
    if (Manager(manager) && !name.IsEmpty()) Manager(manager)->PauseFile(name);
}

void CacheManager::CacheResumeFile(const String& name, void* manager) {
    if (Manager(manager) && !name.IsEmpty()) Manager(manager)->ResumeFile(name);
}

float CacheManager::CacheGetFileStatus(const String& name, void* manager) {
    if (!Manager(manager) || name.IsEmpty()) return -1.0f;
    return Manager(manager)->GetCacheFileProgress(name, true);
}

float CacheManager::CacheSendFileStatus(const String& name, void* manager) {
    if (!Manager(manager) || name.IsEmpty()) return -1.0f;
    return Manager(manager)->GetSendCacheFileProgress(name);
}

bool CacheManager::CacheCreateFile(const String& name, const Buffer& data, void* manager) {
    return Manager(manager) && Manager(manager)->CreateCacheFile(name, data);
}

bool CacheManager::CacheSendFile(const String& name, const String& destination, void* manager) {
    return Manager(manager) && Manager(manager)->SendCacheFile(name, destination);
}

void CacheManager::CacheClear(void* manager) {
    if (Manager(manager)) Manager(manager)->CleanCurrentCache(true);
}

bool CacheManager::CacheOpenFile(String& name, Buffer* target, float* ratio, u32& headerSize, u32& size,
                                 void* manager) {
    CacheManager* self = Manager(manager);
    if (!self) return false;
    self->LockCacheAccess(true);
    const bool served = OpenEntry(*self, name, target, ratio, headerSize, size);
    self->LockCacheAccess(false);
    return served;
}

bool CacheManager::CacheCloseFile(const String& name, void* manager) {
    CacheFileEntry* entry = Manager(manager) ? Manager(manager)->FindEntry(name) : nullptr;
    if (!entry) return false;
    entry->SetFlags(CacheEntry::kFlagReaderClosed);
    return true;
}

}  // namespace ClientCore
}  // namespace Velmora
